/*
 * Carries values both ways between editor widgets and the columns of one persistent object. The
 * bind functions record a widget per column and connect its change signal to
 * onWidgetValueChanged(), which writes to the object. The object's somethingChanged signal comes
 * back through onObjectChanged(), which reloads the widget. Both directions share the flags
 * mUpdating and mWriting, which stop one from setting off the other. Column names are kept without
 * the prefix, which is added when the object is accessed.
 */
#include "tebil/dbui/widgetmodelconnector.h"

#include "tebik/widgets/editors/uipresetconnector.h"
#include "tebik/widgets/guihelpers.h"
#include "tebil/db/persistence/abstractpersistentobject.h"
#include "tebil/db/persistence/scenariodbcontext.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDebug>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSpinBox>

namespace Zuv::Dad {

WidgetModelConnector::WidgetModelConnector(QObject *parent)
    : QObject(parent)
{
}

WidgetModelConnector::~WidgetModelConnector() = default;

void WidgetModelConnector::registerWidget(const QString &column, QWidget *widget, Setter setter)
{
    mWidgets.insert(column, widget);
    if (setter)
        mSetters.insert(widget, std::move(setter));
    connect(widget, &QObject::destroyed, this, [this, column, widget]() {
        // The setter is keyed by address: a later widget at the same address
        // must not inherit it.
        mSetters.remove(widget);
        // The column may have been bound to another widget since.
        const auto it = mWidgets.constFind(column);
        // The QPointer is already null when destroyed is emitted, so a null entry counts as this
        // widget's own. An entry holding another live widget is a newer binding and stays.
        if (it != mWidgets.constEnd() && (!it.value() || it.value() == widget))
            unbind(column);
    });
}

void WidgetModelConnector::bindCheckable(const QString &column, QAbstractButton *button)
{
    // toggled also fires when the button is set from code, so loading it relies on mUpdating to
    // keep the value from being written back.
    bind<QAbstractButton>(column, button, &QAbstractButton::toggled,
                          [](QAbstractButton *b) { return QVariant(b->isChecked()); });
}

void WidgetModelConnector::bindComboBox(const QString &column, QComboBox *box)
{
    Tebik::setUseData(box);
    // With no current item the data is an invalid QVariant, which goes on to the write like any
    // other value.
    bind<QComboBox>(column, box, QOverload<int>::of(&QComboBox::currentIndexChanged),
                    [](QComboBox *b) { return b->currentData(Qt::UserRole); });
}

void WidgetModelConnector::bindDoubleSpinBox(const QString &column, QDoubleSpinBox *box)
{
    bindCustomDoubleSpinBox(column, box, [](QDoubleSpinBox *b) { return QVariant(b->value()); }, {});
}

void WidgetModelConnector::bindCustomDoubleSpinBox(const QString &column, QDoubleSpinBox *box,
                                                   std::function<QVariant(QDoubleSpinBox *)> reader, Setter writer)
{
    // Reader and writer have to undo each other. If the reader divides by 100, a typed 50 is
    // stored as 0.5, and the writer must show 0.5 as 50 again.
    bind<QDoubleSpinBox>(column, box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), std::move(reader),
                         std::move(writer));
}

void WidgetModelConnector::bindSpinBox(const QString &column, QSpinBox *box)
{
    bind<QSpinBox>(column, box, QOverload<int>::of(&QSpinBox::valueChanged),
                   [](QSpinBox *b) { return QVariant(b->value()); });
}

void WidgetModelConnector::bindLineEdit(const QString &column, QLineEdit *edit)
{
    bind<QLineEdit>(column, edit, &QLineEdit::editingFinished, [](QLineEdit *e) { return QVariant(e->text()); });
}

void WidgetModelConnector::bindReadOnlyLineEdit(const QString &column, QLineEdit *edit)
{
    edit->setReadOnly(true);
    // Entered directly, without signal connections. Nothing is written from this widget, and its
    // entry stays with a null pointer once it is destroyed, so users of mWidgets have to test for
    // null.
    mWidgets.insert(column, edit);
}

void WidgetModelConnector::bindDisplay(const QString &column, QWidget *widget, Setter setter)
{
    registerWidget(column, widget, std::move(setter));
}

void WidgetModelConnector::setObject(Tebil::AbstractPersistentObject *object, const QString &prefix)
{
    // Set before the early return, so the same object can be shown under another prefix.
    mPrefix = prefix;
    if (object == mObject)
        return;
    // Without this the previous object's changes would still reload widgets that now show the new
    // one.
    if (mObject)
        disconnect(mObject, nullptr, this, nullptr);
    mObject = object;
    if (mObject)
        connect(mObject, &Tebil::AbstractPersistentObject::somethingChanged, this,
                &WidgetModelConnector::onObjectChanged);
}

bool WidgetModelConnector::hasLiveObject() const
{
    // Asked by each public or signal-driven path before it touches the object. loadWidget() does
    // not ask and relies on its callers.
    return Tebil::AbstractPersistentObject::isAlive(mObject);
}

void WidgetModelConnector::updateWidgets()
{
    if (!hasLiveObject())
        return;
    mUpdating = true;
    const auto reset = qScopeGuard([this] { mUpdating = false; });
    // A copy: a setter may bind or unbind while the widgets load.
    const QHash<QString, QPointer<QWidget>> widgets = mWidgets;
    // A QHash has no defined order, so a setter must not count on another widget being loaded
    // already.
    for (auto it = widgets.constBegin(); it != widgets.constEnd(); ++it) {
        // A read-only line edit does not unbind itself when it is destroyed.
        if (it.value())
            setWidgetValue(it.value(), mObject->value(mPrefix + it.key()));
    }
}

void WidgetModelConnector::updateWidget(QWidget *widget)
{
    if (!hasLiveObject() || !widget)
        return;
    for (auto it = mWidgets.constBegin(); it != mWidgets.constEnd(); ++it) {
        if (it.value() == widget) {
            loadWidget(widget, it.key());
            return;
        }
    }
}

void WidgetModelConnector::loadWidget(QWidget *widget, const QString &column)
{
    mUpdating = true;
    const auto reset = qScopeGuard([this] { mUpdating = false; });
    setWidgetValue(widget, mObject->value(mPrefix + column));
}

void WidgetModelConnector::unbind(const QString &column)
{
    const auto it = mWidgets.find(column);
    if (it == mWidgets.end())
        return;
    if (QWidget *widget = it.value()) {
        // This also cuts the destroyed handler, which would have dropped the setter, so the setter
        // is removed here as well.
        disconnect(widget, nullptr, this, nullptr);
        mSetters.remove(widget);
    }
    mWidgets.erase(it);
}

void WidgetModelConnector::setWidgetValue(QWidget *widget, const QVariant &value)
{
    const auto setter = mSetters.constFind(widget);
    if (setter != mSetters.constEnd())
        setter.value()(widget, value);
    else
        Tebik::setEditorValue(widget, value);
}

void WidgetModelConnector::onWidgetValueChanged(const QString &column, const QVariant &value)
{
    if (!hasLiveObject() || mUpdating)
        return;
    // During a reload the widgets echo the old objects' values.
    const Tebil::ScenarioDbContext *context = mObject->dbContext();
    if (context && context->isReloadingModels()) {
        qDebug() << "Omitting reaction to UI signal during model reload:" << column << value;
        return;
    }
    // setValue() can announce the change while it runs. The flag lets onObjectChanged() leave the
    // focused widget alone, so typing is not disturbed.
    mWriting = true;
    const auto reset = qScopeGuard([this] { mWriting = false; });
    const QVariant stored = mObject->setValue(mPrefix + column, value);
    // The object may store something other than what was entered. If 120 were limited to 100, the
    // widgets would all be reloaded, including the focused one, because updateWidgets() does not
    // look at mWriting.
    if (stored != value) {
        qDebug() << "Value cleaned after editing:" << value << "->" << stored;
        updateWidgets();
    }
}

void WidgetModelConnector::onObjectChanged(const QString &column)
{
    if (!hasLiveObject() || !column.startsWith(mPrefix))
        return;
    // With the prefix "a." a change of "a.gain" looks up "gain", while "b.gain" has already been
    // turned away. With an empty prefix the full column name is looked up.
    const auto it = mWidgets.constFind(column.mid(mPrefix.size()));
    if (it == mWidgets.constEnd() || !it.value())
        return;
    QWidget *widget = it.value();
    // Both conditions are needed: other widgets still follow a write, and a focused widget still
    // follows changes that come from elsewhere.
    if (mWriting && Tebik::holdsFocus(widget))
        return;
    loadWidget(widget, it.key());
}

} // namespace Zuv::Dad
