#pragma once

#include <QWidget>

#include <cstdint>

class CusConChannelConnector;
class QAbstractItemModel;

namespace Tebil {
namespace Cus {
class ConnectionModel;
class DeviceSelectionModel;
} // namespace Cus
} // namespace Tebil

//! The creator's page that connects a Gain, Delay or Mute control to device channels.
class CusConConnectorWidgetMulti : public QWidget
{
    Q_OBJECT

public:
    explicit CusConConnectorWidgetMulti(QWidget *parent = nullptr);
    ~CusConConnectorWidgetMulti() override;

    //! Once, after construction.
    void setDeviceSelection(Tebil::Cus::DeviceSelectionModel *devices);
    //! Once: the devices the whole definition names (CusConChannelConnector::setNamedDevices).
    void setNamedDevices(QAbstractItemModel *named);
    //! The shown control's connections; null clears the page.
    void setConnectionModel(Tebil::Cus::ConnectionModel *model);
    Tebil::Cus::ConnectionModel *connectionModel() const;

Q_SIGNALS:
    void replaceDeviceRequested(uint32_t uniqueId);

private:
    CusConChannelConnector *mConnector;
};
