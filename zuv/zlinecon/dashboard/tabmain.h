#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QHBoxLayout;

namespace Tebik {
class DPreset;
class MonitoringData;
} // namespace Tebik

namespace Tebil {
class SyncManagerAmp2;
}

namespace ZlineCon {

class ActionManager;
class EmptyPresetOverlay;
class LogicalChannelControl;
class YurelCusConConnector;

/*!
 * The controller window's "Dashboard": one strip per logical channel in use,
 * in channel order, rebuilt whenever the channel structure of the live preset
 * or the device's crossover preset list changes. While no channel is in use
 * an overlay invites the user to add one.
 */
class TabMain : public QWidget
{
    Q_OBJECT

public:
    //! Nothing is owned.
    TabMain(Tebik::DPreset *preset, Tebil::SyncManagerAmp2 *syncManager, YurelCusConConnector *cusConConnector,
            ActionManager *actionManager, QWidget *parent = nullptr);
    ~TabMain() override;

    void rebuild();
    //! The held peak levels of the device's inputs drive the strips' channel levels.
    void updateMonitoring(const Tebik::MonitoringData &data, const QList<float> &heldLevels);

    const QList<LogicalChannelControl *> &strips() const { return mStrips; }
    EmptyPresetOverlay *overlay() const { return mOverlay; }

Q_SIGNALS:
    void openTabRequested(Tebik::TIAddr channel);
    void inputSettingsRequested();
    void outputSettingsRequested();
    void changeSpeakerPresetRequested(Tebik::TIAddr channel);

private:
    QHBoxLayout *mLayout;
    QList<LogicalChannelControl *> mStrips;
    Tebil::SyncManagerAmp2 *mSyncManager;
    QPointer<Tebik::DPreset> mPreset;
    YurelCusConConnector *mCusConConnector;
    ActionManager *mActionManager;
    EmptyPresetOverlay *mOverlay;
};

} // namespace ZlineCon
