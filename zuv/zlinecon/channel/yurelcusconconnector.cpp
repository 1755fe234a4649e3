/*
 * Works out, per registered widget, the gain or delay that results when a channel's preset value
 * is combined with what the device watcher reports for its custom controls, and hands the result
 * to the widget for display. Signals from the watcher and the preset lead to the two update
 * methods, which read both sources afresh, so no computed total is stored here. Widgets are held
 * through guarded pointers in hashes keyed by channel address. The handlers differ only in which
 * keys they select.
 */
#include "zuv/zlinecon/channel/yurelcusconconnector.h"

// The watcher's header uses the synchroniser's complete type.
#include "tebil/cus/devicesyncer.h"
#include "tebil/cus/devicewatcher.h"
#include "tebik/binpreset/presetlookups.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/widgets/editors/delay192editor.h"
#include "tebik/widgets/editors/fancyslider.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

namespace ZlineCon {

namespace {

// Each tag is used twice: to find the value below a channel, and to recognise that value's address
// when the preset reports a change. Both uses must keep matching.
const QString GainTag = QStringLiteral("gain");
const QString Delay192Tag = QStringLiteral("delay192");
const QString BypassDelayTag = QStringLiteral("bypass-delay");

//! Calls update for each live widget of the entries \a select accepts; dead entries go.
template<class Widget, class Select, class Update>
void visit(QMultiHash<Tebik::TIAddr, QPointer<Widget>> &entries, Select select, Update update)
{
    // Erasing returns the next iterator, so that path must skip the increment. Dead entries are
    // dropped before the key is tested, so a visit for one channel also clears out those of
    // others.
    for (auto it = entries.begin(); it != entries.end();) {
        if (!it.value()) {
            it = entries.erase(it);
            continue;
        }
        if (select(it.key()))
            update(it.value().data(), it.key());
        ++it;
    }
}

// Limits a sample count to what quint32 holds, as a plain cast would wrap: -5 would become
// 4294967291 instead of 0.
quint32 samples(long long n)
{
    return quint32(std::clamp<long long>(n, 0, UINT_MAX));
}

} // namespace

YurelCusConConnector::YurelCusConConnector(Tebil::Cus::DeviceWatcher *watcher, Tebik::DPreset *preset,
                                           QObject *parent)
    : QObject(parent)
    , mWatcher(watcher)
    , mPreset(preset)
{
    if (watcher) {
        connect(watcher, &Tebil::Cus::DeviceWatcher::cusConValuesChanged, this,
                &YurelCusConConnector::onCusConValuesChanged);
        connect(watcher, &Tebil::Cus::DeviceWatcher::cusConDefinitionsChanged, this, &YurelCusConConnector::updateAll);
    }
    if (preset) {
        connect(preset, &Tebik::DPreset::presetChanged, this, &YurelCusConConnector::updateAll);
        connect(preset, &Tebik::DPreset::valueChanged, this, &YurelCusConConnector::onPresetValueChanged);
    }
}

// The marker is set at registration, without waiting for a signal. Registering the same slider
// again adds a second entry.
void YurelCusConConnector::connectGainSlider(Tebik::FancySlider *slider, const Tebik::TIAddr &channel)
{
    if (!slider)
        return;
    mGainSliders.insert(channel, slider);
    updateGainSlider(slider, channel);
}

void YurelCusConConnector::connectDelay192Editor(Tebik::Delay192Editor *editor, const Tebik::TIAddr &channel)
{
    if (!editor)
        return;
    mDelayEditors.insert(channel, editor);
    updateDelay192Editor(editor, channel);
}

void YurelCusConConnector::updateGainSlider(Tebik::FancySlider *slider, const Tebik::TIAddr &channel) const
{
    // Mute-only controls leave the gain as it is.
    if (!mWatcher || mWatcher->levelControlKind(channel) != 2) {
        slider->setMarker(std::nullopt);
        return;
    }
    const double cusGain = mWatcher->gainAndMute(channel).second;
    const Tebik::TIAddr gainAddr = channel.child(GainTag);
    // Without a preset, or without a gain value in it, the marker shows the custom gain alone.
    const double own = mPreset && mPreset->contains(gainAddr) ? mPreset->value(gainAddr).toDouble() : 0.0;
    // The slider counts in 0.1 dB.
    const double marker = std::trunc((own + cusGain) * 10);
    // Clamping happens before the cast because converting a double outside int's range is
    // undefined. Truncation goes towards zero: -3.25 dB plus 1.5 dB gives -17.5 and a marker at
    // -17.
    slider->setMarker(int(std::clamp(marker, double(slider->minimum()), double(slider->maximum()))));
}

void YurelCusConConnector::updateDelay192Editor(Tebik::Delay192Editor *editor, const Tebik::TIAddr &channel) const
{
    if (!mWatcher || !mWatcher->hasDelayControl(channel)) {
        editor->setTotalDelay(std::nullopt, std::nullopt);
        return;
    }
    const long long cus = mWatcher->delaySamples(channel);
    const Tebik::TIAddr bypassAddr = channel.child(BypassDelayTag);
    const Tebik::TIAddr delayAddr = channel.child(Delay192Tag);
    const bool bypass = mPreset && mPreset->contains(bypassAddr) && mPreset->value(bypassAddr).toBool();
    long long own = 0;
    // Stays unlimited unless the preset holds the delay value, whose range supplies the maximum.
    long long limit = LLONG_MAX;
    if (mPreset && mPreset->contains(delayAddr)) {
        own = Tebik::intValueAt(*mPreset, delayAddr, 0);
        limit = static_cast<long long>(std::trunc(mPreset->valueRange(delayAddr).second));
    }
    // Bypass drops only the channel's own delay. With 300 custom samples, 800 own and a limit of
    // 1000, the total is 1100 and the editor gets 1000 and 1100; bypassed, it gets 300 and no
    // second value.
    const long long total = cus + (bypass ? 0 : own);
    if (total > limit)
        editor->setTotalDelay(samples(limit), samples(total));
    else
        editor->setTotalDelay(samples(total), std::nullopt);
}

void YurelCusConConnector::onCusConValuesChanged(const Tebil::Cus::CusValueAddress &changed)
{
    // The selectors below dereference the watcher, which is a guarded pointer and may be null.
    if (!mWatcher)
        return;
    visit(
        mGainSliders, [&](const Tebik::TIAddr &channel) { return mWatcher->isLevelControlled(changed, channel); },
        [this](Tebik::FancySlider *slider, const Tebik::TIAddr &channel) { updateGainSlider(slider, channel); });
    visit(
        mDelayEditors, [&](const Tebik::TIAddr &channel) { return mWatcher->isDelayControlled(changed, channel); },
        [this](Tebik::Delay192Editor *editor, const Tebik::TIAddr &channel) { updateDelay192Editor(editor, channel); });
}

void YurelCusConConnector::updateAll()
{
    const auto all = [](const Tebik::TIAddr &) { return true; };
    visit(mGainSliders, all,
          [this](Tebik::FancySlider *slider, const Tebik::TIAddr &channel) { updateGainSlider(slider, channel); });
    visit(mDelayEditors, all, [this](Tebik::Delay192Editor *editor, const Tebik::TIAddr &channel) {
        updateDelay192Editor(editor, channel);
    });
}

void YurelCusConConnector::onPresetValueChanged(const Tebik::TIAddr &address)
{
    // An empty address has no last element to read the tag from.
    if (address.isEmpty())
        return;
    const QString tag = address.last().tag;
    const Tebik::TIAddr channel = address.parent();
    const auto under = [&channel](const Tebik::TIAddr &registered) { return registered == channel; };
    if (tag == GainTag) {
        visit(mGainSliders, under,
              [this](Tebik::FancySlider *slider, const Tebik::TIAddr &a) { updateGainSlider(slider, a); });
    } else if (tag == Delay192Tag || tag == BypassDelayTag) {
        // Either value alters the total, so both lead to the same recalculation.
        visit(mDelayEditors, under,
              [this](Tebik::Delay192Editor *editor, const Tebik::TIAddr &a) { updateDelay192Editor(editor, a); });
    }
}

} // namespace ZlineCon
