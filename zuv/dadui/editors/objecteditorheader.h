#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractItemModel;
class QAction;
class QComboBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QValidator;

namespace Tebil {
class AbstractPersistentObject;
class AdaptDecorationColourProxyModel;
} // namespace Tebil

namespace Zuv::Dad {

class WidgetModelConnector;

/*!
 * The header row of the DAD object editors: picks the edited object, renames
 * it in place, offers the editor's add actions and asks for the removal of
 * the current object. Selecting, adding and removing are left to the editor
 * that owns the header; the header only reports them.
 */
class ObjectEditorHeader : public QWidget
{
    Q_OBJECT

public:
    explicit ObjectEditorHeader(QWidget *parent = nullptr);
    ~ObjectEditorHeader() override;

    //! Called once by the owning editor: binds the name, lists the objects of column and offers the add actions.
    void setup(WidgetModelConnector *connector, QAbstractItemModel *objects, int column,
               const QList<QAction *> &addActions);
    //! The selector's current object; null without one.
    QObject *currentObject() const;
    void setCurrentIndex(int row);
    //! Selects the object's row in the objects model; objects of other models are ignored.
    void selectObject(Tebil::AbstractPersistentObject *object);
    //! Null removes the validator. A name it refuses, or a key typed beyond what it keeps, says \a why.
    void setNameValidator(QValidator *validator, std::function<QString(const QString &name)> why = {});
    //! Why an object that is not read-only still may not be removed; asked when Remove greys for it.
    void setRemovalRefusal(std::function<QString(Tebil::AbstractPersistentObject *object)> why);

    QComboBox *objectSelector() const { return mObjectSelector; }
    QPushButton *editButton() const { return mEditButton; }
    QPushButton *addButton() const { return mAddButton; }
    QPushButton *removeButton() const { return mRemoveButton; }
    QLineEdit *nameEdit() const { return mNameEdit; }
    QStackedWidget *nameStack() const { return mNameStack; }

    bool eventFilter(QObject *watched, QEvent *event) override;

public Q_SLOTS:
    //! Rename needs an object that may change; remove needs one that may go.
    void updateButtons();

Q_SIGNALS:
    void objectSelected(int row);
    void removeRequested();

private:
    QStackedWidget *mNameStack;
    QComboBox *mObjectSelector;
    QPushButton *mEditButton;
    QPushButton *mAddButton;
    QPushButton *mRemoveButton;
    QLineEdit *mNameEdit;
    std::function<QString(const QString &)> mNameRefusal;
    std::function<QString(Tebil::AbstractPersistentObject *)> mRemovalRefusal;
    QPointer<WidgetModelConnector> mConnector;
    Tebil::AdaptDecorationColourProxyModel *mProxy = nullptr;
    QMenu *mAddMenu = nullptr;
};

} // namespace Zuv::Dad
