/*
 * Drives a UserPresetContext through setPreset and setDeviceTypeId and checks both of its sides:
 * the values it answers under /context addresses and the addresses it announces through
 * valueChanged. The first test uses a bare context. The others use the fixture's mUserContext,
 * which is also given to user presets, so a base value can be read through a user preset's own
 * context address.
 */
#include "userpresetfixture.h"

#include "tebil/devpresets/userpresets/userpresetcontext.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/tree/treeitem.h"

#include <QPointer>
#include <QSignalSpy>

using namespace DevPresetTest;

namespace {

QList<Tebik::TIAddr> announced(const QSignalSpy &spy)
{
    QList<Tebik::TIAddr> result;
    // Keeps the order of emission, so comparing the result with a list also checks the order of
    // the announcements.
    for (const QList<QVariant> &call : spy)
        result.append(call.at(0).value<Tebik::TIAddr>());
    return result;
}

} // namespace

TEST(UserPresetContext, ANewContextAnswersNothing)
{
    const Tebil::UserPresetContext context;
    for (const char *a : {"/context/input-types", "/context/base-preset", "/context/user-amp",
                          "/context/base-preset/device/name"}) {
        EXPECT_FALSE(context.hasValue(addr(a))) << a;
        EXPECT_FALSE(context.value(addr(a)).isValid()) << a;
    }
    // With no id set, the type id is null and its vendorId is 0xFF, not 0.
    EXPECT_EQ(context.deviceTypeId().vendorId, 0xFF);
    EXPECT_TRUE(context.deviceTypeId().isNull());
}

TEST_F(UserPresets, TheBasePresetIsAnnouncedAndAnswersItsValues)
{
    auto base = basePreset(3, 2);
    setInputTypes(*base, {3, 0, 12});
    // setPreset takes over the ownership and leaves base empty. The QPointer still knows the
    // object for the comparison below and turns null once it is deleted.
    QPointer<Tebik::DPreset> watched(base.get());
    QSignalSpy spy(mUserContext.get(), &Tebik::PresetContext::valueChanged);

    mUserContext->setPreset(std::move(base));

    EXPECT_EQ(announced(spy), (QList<Tebik::TIAddr>{addr("/context/base-preset"), addr("/context/input-types")}));
    const auto types = mUserContext->value(addr("/context/input-types")).value<QList<Tebik::Inputtype>>();
    EXPECT_EQ(types, (QList<Tebik::Inputtype>{Tebik::Inputtype(3), Tebik::Inputtype(0), Tebik::Inputtype(12)}));
    EXPECT_EQ(mUserContext->value(addr("/context/base-preset")).value<Tebik::DPreset *>(), watched.data());
    EXPECT_EQ(mUserContext->value(addr("/context/base-preset/device/name")).toString(), QStringLiteral("Base"));
    EXPECT_TRUE(mUserContext->hasValue(addr("/context/base-preset/device/input[2]/gain")));
    // The base has 3 inputs, so index 2 is the last one that resolves.
    EXPECT_FALSE(mUserContext->hasValue(addr("/context/base-preset/device/input[3]/gain")));
    EXPECT_FALSE(mUserContext->hasValue(addr("/context/something-else")));

    // A user preset reaches the base's values through its own context addresses.
    auto user = userPreset();
    EXPECT_EQ(user->value(addr("/context/base-preset/device/name")).toString(), QStringLiteral("Base"));

    // Replacing the base deletes the previous copy.
    mUserContext->setPreset(basePreset(1, 1));
    EXPECT_TRUE(watched.isNull());
    // Each of the two setPreset calls announces the base preset and the input types, 2 + 2 = 4.
    EXPECT_EQ(spy.count(), 4);
}

TEST_F(UserPresets, TheDeviceTypeIdIsAnnouncedOnlyWhenItChanges)
{
    mUserContext->setPreset(basePreset(1, 1));
    // Created after setPreset, so the announcements of the base preset are not counted.
    QSignalSpy spy(mUserContext.get(), &Tebik::PresetContext::valueChanged);
    const Tebik::DeviceSpecMini id(4, Tebik::DeviceTypeId(65), {1});

    mUserContext->setDeviceTypeId(id);
    mUserContext->setDeviceTypeId(id);

    EXPECT_EQ(announced(spy), QList<Tebik::TIAddr>{addr("/context/user-amp")});
    EXPECT_EQ(mUserContext->deviceTypeId(), id);
    // Only the last list differs, {2} instead of {1}, and that already counts as a change.
    mUserContext->setDeviceTypeId(Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(65), {2}));
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(UserPresets, AUserAmplifierIsADeviceTypeWithoutAmplifierRouting)
{
    mUserContext->setPreset(basePreset(1, 1));
    // 176 drives its own amplifier channels; 65 has no amplifier power table, so the user brings the amplifier.
    mUserContext->setDeviceTypeId(Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(176), {1}));
    EXPECT_FALSE(mUserContext->value(addr("/context/user-amp")).toBool());
    mUserContext->setDeviceTypeId(Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(65), {1}));
    EXPECT_TRUE(mUserContext->value(addr("/context/user-amp")).toBool());
}
