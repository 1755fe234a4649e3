#pragma once

#include <QList>
#include <QWidget>

class QAbstractItemModel;
class QAction;
class QComboBox;
class QLineEdit;
class QToolButton;
class QValidator;

namespace Zuv::Dad {

class WidgetModelConnector;

/*!
 * The head of an object editor: the shown object's name, the list of the
 * objects the editor can show, a remove button and a menu of actions. The
 * list's current row decides what the editor shows.
 */
class DeviceObjectHeader : public QWidget
{
    Q_OBJECT

public:
    explicit DeviceObjectHeader(QWidget *parent = nullptr);

    /*!
     * Binds "name" to the name field, lists the model's objects at column
     * (with each object's own icon) and puts the actions into the menu.
     */
    void setup(WidgetModelConnector *connector, QAbstractItemModel *model, int column, const QList<QAction *> &actions);
    //! The role-258 object of the current row; null for none.
    QObject *currentObject() const;
    int currentRow() const;
    void setCurrentRow(int row);
    void setNameValidator(const QValidator *validator);
    //! Name field and remove button only while the connector shows an object.
    void updateEnabled();

    QLineEdit *nameEdit() const { return mNameEdit; }
    QComboBox *objectList() const { return mObjectList; }
    QToolButton *removeButton() const { return mRemoveButton; }
    QToolButton *menuButton() const { return mMenuButton; }

Q_SIGNALS:
    void objectSelected(int row);
    void removeRequested();

private:
    QLineEdit *mNameEdit;
    QComboBox *mObjectList;
    QToolButton *mRemoveButton;
    QToolButton *mMenuButton;
    QAbstractItemModel *mModel = nullptr;
    WidgetModelConnector *mConnector = nullptr;
};

} // namespace Zuv::Dad
