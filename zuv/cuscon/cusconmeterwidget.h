#pragma once

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebil/devices/syncmanageramp2.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QSpacerItem;
class QwtScaleWidget;

namespace Tebik {
class LevelMeter;
class MonitoringData;
} // namespace Tebik

/*!
 * The level of one channel of a device under a dB scale, and below it one
 * thinner bar per output that the device's live preset routes from that
 * channel, each coloured as muted when the preset mutes it. The bars are
 * placed by hand under the scale so that they line up with its -60 and 0
 * marks; the layout only reserves their height. Shows data only while the
 * device's preset contains the channel.
 */
class CusConMeterWidget : public QWidget
{
    Q_OBJECT
    // Design pixels, scaled when used.
    Q_PROPERTY(int widthMainMeter MEMBER mWidthMainMeter)
    Q_PROPERTY(int widthOutMeter MEMBER mWidthOutMeter)
    Q_PROPERTY(int spacingMain MEMBER mSpacingMain)
    Q_PROPERTY(int spacingOuts MEMBER mSpacingOuts)

public:
    struct OutputBar
    {
        Tebik::LevelMeter *meter;
        Tebik::TIAddr address;
    };

    explicit CusConMeterWidget(QWidget *parent = nullptr);
    ~CusConMeterWidget() override;

    void setAddress(const Tebik::TIAddr &address);
    //! The manager whose live preset tells the routing and the mutes; null for none.
    void setSyncManager(Tebil::SyncManagerAmp2 *manager);
    void showMonitoringData(const QList<float> &inputLevels, const QList<float> &outputLevels,
                            const Tebik::MonitoringData &data);

    const Tebik::TIAddr &address() const { return mAddress; }
    Tebil::SyncManagerAmp2 *syncManager() const { return mSyncManager; }
    //! Has an address that the manager's preset contains.
    bool isMeterEnabled() const { return mMeterEnabled; }
    Tebik::LevelMeter *mainBar() const { return mMainBar; }
    const QList<OutputBar> &outputBars() const { return mOutputBars; }
    QwtScaleWidget *scale() const { return mScale; }
    //! The height the layout reserves under the scale for the bars.
    int reservedBarHeight() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Tebik::DPreset *livePreset() const;
    void rebuild();
    void layoutBars();
    void updateMuteStyles();

    int mWidthMainMeter = 22;
    int mWidthOutMeter = 6;
    int mSpacingMain = 3;
    int mSpacingOuts = 1;

    QwtScaleWidget *mScale;
    Tebik::LevelMeter *mMainBar;
    QList<OutputBar> mOutputBars;
    Tebik::TIAddr mAddress;
    QPointer<Tebil::SyncManagerAmp2> mSyncManager;
    //! The preset whose signals reach this widget.
    QPointer<Tebik::DPreset> mConnectedPreset;
    bool mMeterEnabled = false;
    QSpacerItem *mSpacer;
};
