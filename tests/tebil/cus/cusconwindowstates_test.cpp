// The controller window's lamp and overlay by state, and the detailed status
// over a real synchroniser of simulated amplifiers.
#include "tebil/cus/cusconwindowstates.h"

#include "syncerfixture.h"

using namespace SyncerTest;
using Tebil::Cus::SyncLedLook;
using Tebil::Cus::SyncLossReason;

namespace {

using Kind = SyncLedLook::Kind;
using Colour = SyncLedLook::Colour;

// One row pairs the two states given to syncLedLook with the whole look it has to return. The tip
// doubles as the label printed when kind or colour differs.
struct LedCase
{
    DefinitionState definition;
    ValueState value;
    Kind kind;
    Colour colour;
    const char *toolTip;
};

TEST(CusConWindowStates, TheLampFollowsTheDefinitionAndValueStates)
{
    // The definition state decides first: Offline or Erased with InSync does not show as in sync.
    // Among usable definitions the value state picks the colour, and missing devices turn Solid
    // into Split: CmdsQueued is Solid when Complete but Split when CtlsComplete. OutOfSync stays
    // Solid when partially offline and only its tip differs, while a conflict pulses in both
    // cases. The last row casts 9 to ValueState and expects Unchanged with an empty tip.
    const LedCase cases[] = {
        {DefinitionState::Complete, ValueState::OutOfSync, Kind::Solid, Colour::OutOfSync, "Out of Sync"},
        {DefinitionState::Complete, ValueState::Syncing, Kind::Solid, Colour::Syncing, "Synchronizing..."},
        {DefinitionState::Complete, ValueState::CmdsQueued, Kind::Solid, Colour::Syncing, "Synchronizing..."},
        {DefinitionState::Complete, ValueState::InSync, Kind::Solid, Colour::InSync, "In Sync"},
        {DefinitionState::Complete, ValueState::InSyncConflict, Kind::Pulse, Colour::OutOfSync, "Device State Conflict"},
        {DefinitionState::CtlsComplete, ValueState::InSyncConflict, Kind::Pulse, Colour::OutOfSync,
         "Device State Conflict"},
        {DefinitionState::PartiallyOffline, ValueState::OutOfSync, Kind::Solid, Colour::OutOfSync,
         "Out of Sync / Partially Offline"},
        {DefinitionState::CtlsComplete, ValueState::CmdsQueued, Kind::Split, Colour::Syncing,
         "Synchronizing / Partially Offline"},
        {DefinitionState::PartiallyOffline, ValueState::InSync, Kind::Split, Colour::InSync,
         "In Sync / Partially Offline"},
        {DefinitionState::Offline, ValueState::InSync, Kind::Solid, Colour::OutOfSync, "Offline"},
        {DefinitionState::Empty, ValueState::InSync, Kind::Solid, Colour::MeterBackground, "Unusable State"},
        {DefinitionState::Inconsistent, ValueState::InSync, Kind::Solid, Colour::MeterBackground, "Unusable State"},
        {DefinitionState::BeingErased, ValueState::OutOfSync, Kind::Solid, Colour::MeterBackground, "Unusable State"},
        {DefinitionState::Erased, ValueState::InSync, Kind::Solid, Colour::MeterBackground, "Unusable State"},
        {DefinitionState::Complete, ValueState(9), Kind::Unchanged, Colour::MeterBackground, ""},
    };
    for (const LedCase &c : cases) {
        const SyncLedLook look = Tebil::Cus::syncLedLook(c.definition, c.value);
        EXPECT_EQ(look.kind, c.kind) << c.toolTip << int(c.definition) << int(c.value);
        EXPECT_EQ(look.colour, c.colour) << c.toolTip;
        EXPECT_EQ(look.toolTip, QString::fromLatin1(c.toolTip));
    }
    // A null synchroniser is accepted and gives the same lamp as an unusable definition, so only
    // the tip tells the two apart.
    const SyncLedLook gone = Tebil::Cus::syncLedLook(nullptr);
    EXPECT_EQ(gone.kind, Kind::Solid);
    EXPECT_EQ(gone.colour, Colour::MeterBackground);
    EXPECT_EQ(gone.toolTip, "No Connection");
}

// Each member of the change may be unset, which leaves that part of the overlay as it is.
// EXPECT_FALSE(c.active) therefore asks for "no value", whereas EXPECT_EQ(c.active, false) asks
// for a value that lowers the overlay; swapping the two forms changes what is checked.
TEST(CusConWindowStates, OnlyOutOfSyncAndConflictRaiseTheOverlayAndOnlySyncedStatesLowerIt)
{
    const auto change = [](DefinitionState d, ValueState v, SyncLossReason r = SyncLossReason::Unknown) {
        return Tebil::Cus::syncOverlayChange(d, v, r);
    };
    auto c = change(DefinitionState::Complete, ValueState::OutOfSync);
    EXPECT_EQ(c.active, true);
    EXPECT_EQ(c.message, QStringLiteral("Software lost Synchronization with Devices"));
    EXPECT_EQ(c.buttonText, QStringLiteral("Synchronize"));
    EXPECT_EQ(c.buttonEnabled, true);
    // A known reason replaces the general message of the OutOfSync state.
    EXPECT_EQ(change(DefinitionState::CtlsComplete, ValueState::OutOfSync, SyncLossReason::UnreadableFormat).message,
              QStringLiteral("CusCon cannot be Loaded:\nIncompatible Format"));

    // Syncing neither raises nor lowers the overlay. One that is already up gets a new text and a
    // disabled button, and the button keeps its caption because buttonText is unset.
    c = change(DefinitionState::PartiallyOffline, ValueState::Syncing);
    EXPECT_FALSE(c.active);
    EXPECT_EQ(c.message, QStringLiteral("Synchronizing..."));
    EXPECT_EQ(c.buttonEnabled, false);
    EXPECT_FALSE(c.buttonText);

    for (ValueState v : {ValueState::InSync, ValueState::CmdsQueued}) {
        c = change(DefinitionState::Complete, v);
        EXPECT_EQ(c.active, false);
        EXPECT_FALSE(c.message);
        // The button is made visible again here, which undoes the false that an Inconsistent
        // definition sets.
        EXPECT_EQ(c.buttonVisible, true);
    }

    c = change(DefinitionState::Complete, ValueState::InSyncConflict);
    EXPECT_EQ(c.active, true);
    EXPECT_EQ(c.message, QStringLiteral("Values are in Conflict among Devices"));
    EXPECT_EQ(c.buttonText, QStringLiteral("Resolve Conflict"));

    // With a Complete definition OutOfSync would raise the overlay, but Offline takes precedence
    // over the value state.
    c = change(DefinitionState::Offline, ValueState::OutOfSync);
    EXPECT_FALSE(c.active) << "an offline controller keeps the overlay as it was";
    EXPECT_EQ(c.message, QStringLiteral("All devices belonging to this Controller are offline"));
    EXPECT_EQ(c.buttonEnabled, false);
    EXPECT_EQ(c.buttonText, QStringLiteral("Synchronize"));

    c = change(DefinitionState::Inconsistent, ValueState::OutOfSync);
    EXPECT_FALSE(c.active);
    EXPECT_EQ(c.message, QStringLiteral("Controller is out of order"));
    EXPECT_EQ(c.buttonVisible, false);
    // InSync would lower the overlay for a Complete definition, so this shows that erasing is
    // looked at before the value state.
    for (DefinitionState d : {DefinitionState::BeingErased, DefinitionState::Erased})
        EXPECT_EQ(change(d, ValueState::InSync).message, QStringLiteral("Controller is being erased..."));

    for (DefinitionState d : {DefinitionState::Empty, DefinitionState(8)}) {
        c = change(d, ValueState::OutOfSync);
        // The whole expression is true as soon as one member holds a value, even a value of false,
        // so all five have to be unset.
        EXPECT_FALSE(c.active || c.message || c.buttonVisible || c.buttonEnabled || c.buttonText);
    }
}

class DetailedStatusTest : public SyncerFixture
{
protected:
    DetailedStatusTest()
        : SyncerFixture(3)
    {
    }
    // The devices are registered before each test body runs, so that a synchroniser made there can
    // find them.
    void SetUp() override { registerDevices(); }
};

TEST_F(DetailedStatusTest, TwoKnownOfThreeInvolvedDevicesLeaveOneUnidentified)
{
    makeSyncer({0, 1});
    // Only two devices are handed over while the definition involves three. The heading and the
    // closing paragraph both rest on this difference, 3 - 2 = 1, so the test stops here if it does
    // not hold.
    ASSERT_EQ(syncer->definition().nDevicesInvolved, 3);
    const QString text = Tebil::Cus::detailedStatusText(*syncer);
    EXPECT_TRUE(text.startsWith(QStringLiteral("<h2>Status: 2 of 3 Devices Ready</h2>"))) << text.toStdString();
    // Sorted by unique id: 0x...91 before 0x...99; each identity's firmware kept with its type.
    const auto identity = [](const Tebik::Device &device) {
        return device.identityString().replace(QStringLiteral(", fw="), QStringLiteral(",\u00a0fw=")).toHtmlEscaped();
    };
    EXPECT_TRUE(text.contains(QStringLiteral("<p>The following devices are found <b>online</b>:</p><ul><li>")
                              + identity(dev(1)) + QStringLiteral("</li><li>") + identity(dev(0))
                              + QStringLiteral("</li></ul>")))
        << text.toStdString();
    // The unidentified device is not counted as offline, and without offline devices that section
    // is left out.
    EXPECT_FALSE(text.contains(QStringLiteral("offline")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("<p><b>1 Device(s)</b> could not be identified yet.</p>")))
        << text.toStdString();
}

} // namespace
