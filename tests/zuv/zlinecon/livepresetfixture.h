#pragma once
// The line controller's world with the amplifier's live preset in sync and
// held, edited as the window's dialogs do it: a copy that the live preset
// takes over in one step. Every output starts unrouted.

#include "zlineconfixture.h"

#include "tebil/devices/synccategory.h"
#include "tebil/devices/syncmanageramp2.h"

#include <functional>

namespace LineConTest {

//! Output k plays the slot of the channel; a negative channel unroutes it.
inline void routeOutput(Tebik::DPreset &preset, int output, int channel, int slot)
{
    const Tebik::TIAddr address = Tebik::deviceOutputAddr(output);
    preset.setValue(address.child(QStringLiteral("input-ref")), channel < 0 ? 255 : channel);
    preset.setValue(address.child(QStringLiteral("speaker-component-channel-id")), std::max(slot, 0));
}

class LivePresetFixture : public LineConFixture
{
protected:
    explicit LivePresetFixture(int channels)
        : mChannels(channels)
    {
    }

    void SetUp() override
    {
        LineConFixture::SetUp();
        sync = qobject_cast<Tebil::SyncManagerAmp2 *>(deviceManager.syncManagerFor(device(0)));
        ASSERT_TRUE(sync);
        hold = Tebil::SyncCategoryHold({Tebil::SyncCategory::Preset}, sync);
        ASSERT_TRUE(waitUntil(
            [&] { return sync->linkState(Tebil::SyncCategory::Preset) == Tebil::AbstractSyncManager::InSync; },
            8000));
        live = sync->preset();
        rewrite([this](Tebik::DPreset &p) {
            p.setChildCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("input"), mChannels);
            for (int k = 0; k < 4; ++k)
                routeOutput(p, k, -1, 0);
        });
    }
    void TearDown() override
    {
        hold = Tebil::SyncCategoryHold();
        LineConFixture::TearDown();
    }

    void rewrite(const std::function<void(Tebik::DPreset &)> &edit)
    {
        const std::unique_ptr<Tebik::DPreset> work(live->clone());
        edit(*work);
        live->assign(*work, true);
    }

    Tebil::SyncManagerAmp2 *sync = nullptr;
    Tebik::DPreset *live = nullptr;
    Tebil::SyncCategoryHold hold;

private:
    int mChannels;
};

} // namespace LineConTest
