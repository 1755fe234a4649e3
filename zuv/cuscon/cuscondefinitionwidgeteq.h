#pragma once

#include <QPersistentModelIndex>
#include <QPointer>
#include <QWidget>

#include <cstdint>

class CusConChannelConnector;
class QLabel;
class QSpinBox;

namespace Tebil {
namespace Cus {
class ConnectionModel;
class DefinitionModel;
class DeviceSelectionModel;
class VirtualCusCon;
} // namespace Cus
} // namespace Tebil

//! The creator's page of a parametric EQ control: its band count and its channels.
class CusConDefinitionWidgetEq : public QWidget
{
    Q_OBJECT

public:
    explicit CusConDefinitionWidgetEq(QWidget *parent = nullptr);
    ~CusConDefinitionWidgetEq() override;

    //! Once, when the creator is built; nothing is owned.
    void setDefinitionModel(Tebil::Cus::DefinitionModel *model, Tebil::Cus::VirtualCusCon *cusCon,
                            Tebil::Cus::DeviceSelectionModel *devices);
    //! Shows the EQ control of that row of the definition model.
    void setControl(int row);
    //! The shown control's connections; null clears the tables.
    void setConnectionModel(Tebil::Cus::ConnectionModel *model);
    Tebil::Cus::ConnectionModel *connectionModel() const;

Q_SIGNALS:
    void replaceDeviceRequested(uint32_t uniqueId);

private:
    void onBandCountEdited(int nBands);
    void updateWarning();

    QSpinBox *mBandsBox = nullptr;
    QLabel *mResetWarning = nullptr;
    CusConChannelConnector *mConnector = nullptr;
    QPointer<Tebil::Cus::DefinitionModel> mModel;
    QPointer<Tebil::Cus::VirtualCusCon> mCusCon;
    QPersistentModelIndex mControl;
    bool mUpdating = false;
};
