#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QWidget>

class QAction;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace Tebik {
class RowWiseHoverTableView;
}

namespace Tebil {
class DeviceObject;
class ListenerObject;
class Scenario;
class ScenarioDbManager;
} // namespace Tebil

namespace Zuv::Dad {

/*!
 * The page that shows the scenario as a whole: its title and description,
 * the audience objects and the devices, the buttons that add either kind
 * and the way into the scenario properties. Only title and description are
 * edited here; the rest is handed to the main window through its actions
 * and the double-click signals.
 */
class ScenarioEditor : public QWidget
{
    Q_OBJECT

public:
    ScenarioEditor(Tebil::ScenarioDbManager *manager, const QList<QAction *> &addObjectActions,
                   const QList<QAction *> &addDeviceActions, QAction *propertiesAction, QWidget *parent = nullptr);
    ~ScenarioEditor() override;

    QLineEdit *nameEdit() const { return mNameEdit; }
    QPlainTextEdit *descriptionEdit() const { return mDescriptionEdit; }
    QTableView *listenerTable() const { return mListenerTable; }
    Tebik::RowWiseHoverTableView *devicesTable() const { return mDevicesTable; }
    QPushButton *addObjectButton() const { return mAddObjectButton; }
    QPushButton *addDeviceButton() const { return mAddDeviceButton; }
    QPushButton *propertiesButton() const { return mPropertiesButton; }

    //! The tooltip of a device row's status icon: what the device's
    //! diagnostics say, worst first; empty when they raise nothing.
    static QString deviceStatusToolTip(const QModelIndex &index);

public Q_SLOTS:
    //! Loads title and description from the scenario row.
    void updateWidgets();

Q_SIGNALS:
    void deviceDoubleClicked(Tebil::DeviceObject *obj);
    void listenerDoubleClicked(Tebil::ListenerObject *obj);

private:
    void writeValue(const QString &column, const QVariant &value);
    void loadWidget(const QString &column);

    Tebil::ScenarioDbManager *mManager;
    Tebil::Scenario *mScenario;
    QLineEdit *mNameEdit;
    QPlainTextEdit *mDescriptionEdit;
    QTableView *mListenerTable;
    Tebik::RowWiseHoverTableView *mDevicesTable;
    QPushButton *mAddObjectButton;
    QPushButton *mAddDeviceButton;
    QPushButton *mPropertiesButton;
    QSortFilterProxyModel *mListenerSort;
    QSortFilterProxyModel *mDeviceSort;
    QMap<QString, QWidget *> mWidgets;
    bool mUpdating = false;
    bool mWriting = false;
};

} // namespace Zuv::Dad
