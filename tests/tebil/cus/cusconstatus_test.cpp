// The status of a controller in the overview of all controllers and the style
// source of the custom-control tables.
#include "tebil/cus/cusconstatus.h"

#include <gtest/gtest.h>

using Tebil::Cus::DefinitionState;
using Tebil::Cus::TextTone;

namespace {

// Runs every listed state through the text, tone, open and clone functions. The value 42 matches
// no listed state and must fall back to an empty text, the plain tone and no actions.
TEST(CusConStatus, EveryStateHasItsTextToneAndActions)
{
    const struct
    {
        DefinitionState state;
        const char *text;
        TextTone tone;
        // Expected with a device present; the loop checks the case without one separately.
        bool canOpen;
        // Differs from canOpen for Offline, where a controller can be cloned though its window
        // cannot open.
        bool canClone;
    } cases[] = {
        {DefinitionState::Empty, "Empty", TextTone::Weak, false, false},
        {DefinitionState::CtlsComplete, "2 of 3 Devices Ready", TextTone::SemiAlert, true, true},
        {DefinitionState::Inconsistent, "Definition Inconsistent", TextTone::Alert, false, false},
        {DefinitionState::Complete, "Ready (3 Devices)", TextTone::Plain, true, true},
        {DefinitionState::PartiallyOffline, "2 of 3 Devices Ready", TextTone::SemiAlert, true, true},
        {DefinitionState::Offline, "Offline", TextTone::Weak, false, true},
        {DefinitionState::BeingErased, "Being Erased", TextTone::Weak, false, false},
        {DefinitionState::Erased, "Deleted", TextTone::Weak, false, false},
        {DefinitionState(42), "", TextTone::Plain, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.state));
        // Three devices in total, two of them ready. The Complete text uses just the total, so it
        // says 3 although 2 is passed.
        EXPECT_EQ(Tebil::Cus::definitionStateText(c.state, 3, 2), QString::fromLatin1(c.text));
        EXPECT_EQ(Tebil::Cus::definitionStateTone(c.state), c.tone);
        EXPECT_EQ(Tebil::Cus::canOpenController(c.state, true), c.canOpen);
        // No device, no controller window, whatever the state says.
        EXPECT_FALSE(Tebil::Cus::canOpenController(c.state, false));
        EXPECT_EQ(Tebil::Cus::canCloneForEditing(c.state), c.canClone);
    }
    // One device is named in the singular.
    EXPECT_EQ(Tebil::Cus::definitionStateText(DefinitionState::Complete, 1, 1), QStringLiteral("Ready (1 Device)"));
    EXPECT_EQ(Tebil::Cus::definitionStateText(DefinitionState::PartiallyOffline, 1, 0),
              QStringLiteral("0 of 1 Device Ready"));
}

// The style source is shared by the whole process, so the order matters: initial values, installed
// source, then reset.
TEST(CusConStyle, InitialColoursUntilASourceIsInstalledAndAgainAfterIt)
{
    using Tebil::Cus::foregroundOf;
    // An invalid variant as foreground leaves the text colour to the view.
    EXPECT_FALSE(foregroundOf(TextTone::Plain).isValid());
    EXPECT_EQ(foregroundOf(TextTone::Weak).value<QColor>(), QColor(Qt::gray));
    EXPECT_EQ(foregroundOf(TextTone::Alert).value<QColor>(), QColor(Qt::red));
    // Without a source there is no size hint, whatever the number passed.
    EXPECT_FALSE(Tebil::Cus::itemViewTextSize(10).isValid());

    Tebil::Cus::StyleSource source;
    source.alertColour = [] { return QColor(9, 8, 7); };
    source.weakColour = [] { return QColor(); }; // no colour yet: the initial one stays
    // Depends on its argument, so the QSize(20, 3) expected for 10 shows that the number is passed
    // through.
    source.itemViewTextSize = [](int n) { return QSize(2 * n, 3); };
    Tebil::Cus::setStyleSource(source);
    EXPECT_EQ(foregroundOf(TextTone::Alert).value<QColor>(), QColor(9, 8, 7));
    EXPECT_EQ(foregroundOf(TextTone::Weak).value<QColor>(), QColor(Qt::gray));
    // This source sets no colour for the tone, so the initial orange must still apply.
    EXPECT_EQ(Tebil::Cus::toneColour(TextTone::SemiAlert), QColor(255, 140, 0));
    EXPECT_EQ(Tebil::Cus::itemViewTextSize(10), QSize(20, 3));

    // An empty source brings back the initial colours; without this step the lambdas would stay
    // installed for later tests in the process.
    Tebil::Cus::setStyleSource({});
    EXPECT_EQ(foregroundOf(TextTone::Alert).value<QColor>(), QColor(Qt::red));
}

} // namespace
