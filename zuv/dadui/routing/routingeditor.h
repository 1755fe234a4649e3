#pragma once

#include <QWidget>

class QComboBox;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;

namespace Tebil {
class DevicesModel;
class RoutingModel;
class ScenarioDbManager;
} // namespace Tebil

namespace Zuv::Dad {

/*!
 * The developer's raw view of the scenario's routing: every route as a row
 * with port combos and a remove button, and a "New Connection" row that
 * joins any output to any input. Nothing checks duplicates or port
 * compatibility here; the per-device editor is the careful way.
 */
class RoutingEditor : public QWidget
{
    Q_OBJECT

public:
    explicit RoutingEditor(Tebil::ScenarioDbManager *manager, QWidget *parent = nullptr);
    ~RoutingEditor() override;

private:
    void buildForm();
    //! Refills the port combo with the ports of the device chosen in the device combo.
    void fillPorts(QComboBox *deviceBox, QComboBox *portBox, bool outputs);
    void updateAddEnabled();
    void addConnection();

    Tebil::RoutingModel *mRouting;
    Tebil::DevicesModel *mDevices;
    QSortFilterProxyModel *mTableModel = nullptr;
    QTableView *mTable = nullptr;
    QComboBox *mOutDevBox = nullptr;
    QComboBox *mOutPortBox = nullptr;
    QComboBox *mInDevBox = nullptr;
    QComboBox *mInPortBox = nullptr;
    QPushButton *mAddButton = nullptr;
};

} // namespace Zuv::Dad
