#pragma once

#include "tebil/db/persistence/abstractpersistentobject.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>

#include <functional>

class QAbstractButton;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;

namespace Zuv::Dad {

/*!
 * Binds editor widgets to the columns of one persistent object: a user edit
 * writes the column, a change of the column from any source reloads the
 * widget. Switching to another object of the same kind keeps every binding.
 *
 * Two guards keep the directions apart: while widgets are loaded their change
 * signals are ignored, and while an edit is written the widget being typed
 * into is not reloaded by the notifications of its own write.
 */
class WidgetModelConnector : public QObject
{
    Q_OBJECT

public:
    using Setter = std::function<void(QWidget *, const QVariant &)>;

    explicit WidgetModelConnector(QObject *parent = nullptr);
    ~WidgetModelConnector() override;

    /*!
     * Binds \a widget to \a column: \a changed of the widget writes
     * getter(widget) to the column. Without a setter the widget is loaded
     * through Tebik::setEditorValue. A destroyed widget unbinds itself.
     */
    template <typename W, typename Signal>
    void bind(const QString &column, W *widget, Signal changed, std::function<QVariant(W *)> getter,
              Setter setter = {})
    {
        registerWidget(column, widget, std::move(setter));
        connect(widget, changed, this,
                [this, column, widget, getter]() { onWidgetValueChanged(column, getter(widget)); });
    }

    void bindCheckable(const QString &column, QAbstractButton *button);
    //! Reads and writes the items' Qt::UserRole data, not their index.
    void bindComboBox(const QString &column, QComboBox *box);
    void bindDoubleSpinBox(const QString &column, QDoubleSpinBox *box);
    //! A spin box whose value the reader takes and whose reload the writer does (it may show something else).
    void bindCustomDoubleSpinBox(const QString &column, QDoubleSpinBox *box,
                                 std::function<QVariant(QDoubleSpinBox *)> reader, Setter writer);
    void bindSpinBox(const QString &column, QSpinBox *box);
    //! Writes when editing finishes, not on every key.
    void bindLineEdit(const QString &column, QLineEdit *edit);
    //! Makes the line edit read-only; it only shows the column.
    void bindReadOnlyLineEdit(const QString &column, QLineEdit *edit);
    //! A widget that only shows the column through \a setter; nothing is ever written.
    void bindDisplay(const QString &column, QWidget *widget, Setter setter);

    /*!
     * Shows \a object's columns under \a prefix ("" for its own columns, or a
     * column group's prefix with its dot). Does not load the widgets:
     * follow it with updateWidgets().
     */
    void setObject(Tebil::AbstractPersistentObject *object, const QString &prefix = QString());
    Tebil::AbstractPersistentObject *object() const { return mObject; }
    QString prefix() const { return mPrefix; }

    //! Loads every bound widget from the object; never writes to it.
    void updateWidgets();
    void updateWidget(QWidget *widget);
    void unbind(const QString &column);

private:
    void registerWidget(const QString &column, QWidget *widget, Setter setter);
    bool hasLiveObject() const;
    void setWidgetValue(QWidget *widget, const QVariant &value);
    void loadWidget(QWidget *widget, const QString &column);
    void onWidgetValueChanged(const QString &column, const QVariant &value);
    void onObjectChanged(const QString &column);

    QPointer<Tebil::AbstractPersistentObject> mObject;
    QHash<QString, QPointer<QWidget>> mWidgets;
    QHash<const QWidget *, Setter> mSetters;
    QString mPrefix;
    bool mUpdating = false;
    bool mWriting = false;
};

} // namespace Zuv::Dad
