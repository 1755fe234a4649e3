#pragma once

#include "tebik/preset/tree/tiaddr.h"

#include <QMultiHash>
#include <QObject>
#include <QPointer>

namespace Tebik {
class Delay192Editor;
class DPreset;
class FancySlider;
} // namespace Tebik

namespace Tebil::Cus {
class DeviceWatcher;
struct CusValueAddress;
} // namespace Tebil::Cus

namespace ZlineCon {

/*!
 * Shows beside a channel's own gain and delay what the device really
 * applies with its custom controls added: a marker at the total gain on the
 * channel's gain sliders, and the total delay (held at the device limit,
 * with the excess) on its 192-kHz delay editors. Widgets register under
 * their channel's address and are forgotten once destroyed.
 */
class YurelCusConConnector : public QObject
{
    Q_OBJECT

public:
    //! Neither the watcher nor the preset is owned.
    YurelCusConConnector(Tebil::Cus::DeviceWatcher *watcher, Tebik::DPreset *preset, QObject *parent = nullptr);

    void connectGainSlider(Tebik::FancySlider *slider, const Tebik::TIAddr &channel);
    void connectDelay192Editor(Tebik::Delay192Editor *editor, const Tebik::TIAddr &channel);

    //! Registered entries, destroyed widgets not yet met included.
    int gainSliderEntries() const { return mGainSliders.size(); }
    int delayEditorEntries() const { return mDelayEditors.size(); }

private:
    void updateGainSlider(Tebik::FancySlider *slider, const Tebik::TIAddr &channel) const;
    void updateDelay192Editor(Tebik::Delay192Editor *editor, const Tebik::TIAddr &channel) const;
    void onCusConValuesChanged(const Tebil::Cus::CusValueAddress &changed);
    void updateAll();
    void onPresetValueChanged(const Tebik::TIAddr &address);

    QPointer<Tebil::Cus::DeviceWatcher> mWatcher;
    QPointer<Tebik::DPreset> mPreset;
    QMultiHash<Tebik::TIAddr, QPointer<Tebik::FancySlider>> mGainSliders;
    QMultiHash<Tebik::TIAddr, QPointer<Tebik::Delay192Editor>> mDelayEditors;
};

} // namespace ZlineCon
