#pragma once

#include "zuv/dadui/sync/devicecommanddialog.h"

class QDoubleSpinBox;
class QListView;
class QPushButton;
class QTimer;

namespace Tebil {
class BsaChannelListModel;
} // namespace Tebil

namespace Zuv::Dad {

/*!
 * Tests the DSP channels of a mapped beam-steered speaker one at a time: a
 * chosen channel is tested at once, the auto scan steps through them at the
 * set interval, and closing ends the test on the device.
 */
class BsaChannelTestDialog : public DeviceCommandDialog
{
    Q_OBJECT

public:
    explicit BsaChannelTestDialog(QWidget *parent = nullptr);
    ~BsaChannelTestDialog() override;

    void setMappedDevice(Tebil::AbstractMappedDevice *mapped);
    //! Aims the dialog and brings it to the front, restored when it was hidden or minimised.
    void showForDevice(Tebil::AbstractMappedDevice *mapped);
    void done(int result) override;

    QTimer *autoScanTimer() const { return mTimer; }
    //! A DSP or channel number as the command carries it: its low 8 bits.
    static quint8 channelTestByte(int number) { return quint8(number & 0xFF); }

private:
    void updateEnabled();
    void onChannelSelected();
    void setAutoScanRunning(bool running);
    void setAutoScanInterval(double seconds);
    void selectNextChannel();

    Tebil::BsaChannelListModel *mModel;
    QListView *mList;
    QPushButton *mScanButton;
    QDoubleSpinBox *mIntervalBox;
    QTimer *mTimer;
};

} // namespace Zuv::Dad
