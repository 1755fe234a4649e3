#pragma once

#include <QMetaObject>
#include <QPointer>
#include <QWidget>

#include <cstdint>

class QComboBox;

namespace Tebil {
namespace Cus {
class ConnectionModel;
} // namespace Cus
} // namespace Tebil

//! The creator's page of a level-meter control: the one device and channel it shows.
class CusConDefinitionWidgetMeter : public QWidget
{
    Q_OBJECT

public:
    explicit CusConDefinitionWidgetMeter(QWidget *parent = nullptr);
    ~CusConDefinitionWidgetMeter() override;

    //! The meter's connections; one without any gets a connection to the first input of no device.
    void setConnectionModel(Tebil::Cus::ConnectionModel *model);
    Tebil::Cus::ConnectionModel *connectionModel() const;

Q_SIGNALS:
    void replaceDeviceRequested(uint32_t uniqueId);

private:
    void syncFromModel();
    void refillChannels();
    void selectByData(QComboBox *box, const QVariant &value);
    void onDeviceChosen(int index);
    void onChannelChosen(int index);

    QComboBox *mDeviceSelector;
    QComboBox *mChannelSelector;
    QPointer<Tebil::Cus::ConnectionModel> mModel;
    QMetaObject::Connection mDataConnection;
    bool mUpdating = false;
};
