#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QTableView;

namespace Tebil {
namespace Cus {
class AbstractCusCon;
class ConnectionModel;
class DeviceSelectionModel;
class Manager;
} // namespace Cus
} // namespace Tebil

//! The devices and channels one control of a controller is connected to.
class CusConConnectionInfoColumn : public QWidget
{
    Q_OBJECT

public:
    explicit CusConConnectionInfoColumn(QWidget *parent = nullptr);
    ~CusConConnectionInfoColumn() override;

    //! None is owned.
    void setCusCon(Tebil::Cus::AbstractCusCon *cusCon, Tebil::Cus::DeviceSelectionModel *devices,
                   Tebil::Cus::Manager *manager);
    //! Shows the connections of control pos; the shown control is not rebuilt.
    void setCtlPos(int pos);

    int ctlPos() const { return mCtlPos; }
    QLabel *heading() const { return mHeading; }
    //! Says what the column shows while no control is chosen; hidden once one is.
    QLabel *note() const { return mNote; }
    QTableView *table() const { return mTable; }
    Tebil::Cus::ConnectionModel *connectionModel() const { return mModel; }

private:
    void rebuild();

    QLabel *mHeading;
    QLabel *mNote;
    QTableView *mTable;
    QPointer<Tebil::Cus::AbstractCusCon> mCusCon;
    Tebil::Cus::DeviceSelectionModel *mDevices = nullptr;
    Tebil::Cus::Manager *mManager = nullptr;
    int mCtlPos = -1;
    Tebil::Cus::ConnectionModel *mModel = nullptr;
};
