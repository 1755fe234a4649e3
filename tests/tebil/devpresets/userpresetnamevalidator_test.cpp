/*
 * Checks which names the validator accepts for a user preset, alone and with the preset list of a
 * PresetListDevice attached. setPresetList switches between these states: with a list, names on
 * the device and the device's own character rules count as well. The tests also cover when changed
 * is emitted and what remains after the device is destroyed.
 */
#include "tebil/devpresets/userpresets/userpresetnamevalidator.h"

#include "presetlistdevice.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

using DevPresetTest::PresetListDevice;

namespace {

QValidator::State check(const QValidator &validator, const QString &text)
{
    // validate takes its text and position by non-const reference and may change them, so it gets
    // copies.
    QString input = text;
    int pos = 0;
    return validator.validate(input, pos);
}

// Built from the code point, so it does not depend on the encoding of the source file.
const QString kE = QString(QChar(0xE9));

} // namespace

TEST(UserPresetNameValidator, NamesOfOneTo22PrintableCharactersWithoutOuterBlanks)
{
    const Tebil::UserPresetNameValidator validator;
    const std::pair<QString, bool> cases[] = {
        {QStringLiteral("A"), true},
        {QString(22, QLatin1Char('x')), true},
        {QStringLiteral("Live Set 2"), true},
        {QStringLiteral("~!#$%&*()"), true},
        {QString(23, QLatin1Char('x')), false},
        {QStringLiteral(" Live"), false},
        {QStringLiteral("Live "), false},
        {QString(), false},
        {QStringLiteral("Caf") + kE, false},
    };
    // Only Acceptable counts as true; Intermediate and Invalid both count as false here.
    for (const auto &c : cases)
        EXPECT_EQ(check(validator, c.first) == QValidator::Acceptable, c.second) << qPrintable(c.first);
}

TEST(UserPresetNameValidator, ABlankTypedAtTheLastPlaceStaysAndIsDroppedFromTheNameTaken)
{
    const Tebil::UserPresetNameValidator validator;
    const QString letters21(21, QLatin1Char('x'));
    // 21 letters and a blank fill the 22 places. The state is Intermediate, so an input field lets
    // the blank stand, but the name cannot be confirmed. A second blank makes 23 characters, which
    // is Invalid.
    EXPECT_EQ(check(validator, letters21 + " "), QValidator::Intermediate);
    EXPECT_EQ(check(validator, letters21 + "  "), QValidator::Invalid);
    QString typed = letters21 + " ";
    validator.fixup(typed);
    EXPECT_EQ(typed, letters21);
}

TEST(UserPresetNameValidator, ANamePresentOnTheDeviceCannotBeConfirmed)
{
    PresetListDevice amp(QStringLiteral("Amp 1"));
    amp.answerList({"Live", "Talk"});
    Tebil::UserPresetNameValidator validator;
    validator.setPresetList(amp.syncer);

    // Intermediate rather than Invalid, so that the user can type on from "Live" to a longer name
    // that is still free. The comparison is case-sensitive: "live" is another name.
    EXPECT_EQ(check(validator, QStringLiteral("Live")), QValidator::Intermediate);
    EXPECT_EQ(check(validator, QStringLiteral("live")), QValidator::Acceptable);
    EXPECT_EQ(check(validator, QStringLiteral("Talk 2")), QValidator::Acceptable);
    // The device's own rules: this type allows no asterisk.
    EXPECT_EQ(check(validator, QStringLiteral("A*B")), QValidator::Invalid);
    EXPECT_EQ(check(validator, QStringLiteral("Caf") + kE), QValidator::Invalid);

    // Detached, the names on the device no longer count, and U+00C0 to U+00FF are allowed.
    validator.setPresetList(nullptr);
    EXPECT_EQ(check(validator, QStringLiteral("Live")), QValidator::Acceptable);
    EXPECT_EQ(check(validator, QStringLiteral("A*B")), QValidator::Acceptable);
    EXPECT_EQ(check(validator, QStringLiteral("Caf") + kE), QValidator::Acceptable);
}

TEST(UserPresetNameValidator, FollowsTheAttachedListOnly)
{
    PresetListDevice amp(QStringLiteral("Amp 1"));
    PresetListDevice other(QStringLiteral("Amp 2"));
    Tebil::UserPresetNameValidator validator;
    QSignalSpy changed(&validator, &QValidator::changed);

    validator.setPresetList(amp.syncer);
    // Attaching may emit changed more than once, so only a lower bound is checked and the spy is
    // cleared before the exact counts.
    EXPECT_GE(changed.count(), 1);
    changed.clear();
    validator.setPresetList(amp.syncer); // the same list again changes nothing
    EXPECT_EQ(changed.count(), 0);

    amp.answerList({"Live"});
    EXPECT_EQ(changed.count(), 1);

    validator.setPresetList(other.syncer);
    // Cleared after the switch, so a count above 0 could only come from the detached list of amp.
    changed.clear();
    amp.answerList({"Live", "Talk"});
    EXPECT_EQ(changed.count(), 0);
    // "Live" is on amp only, and the attached list of other has received no answer.
    EXPECT_EQ(check(validator, QStringLiteral("Live")), QValidator::Acceptable);
}

TEST(UserPresetNameValidator, ADeviceThatGoesAwayLeavesThePatternCheck)
{
    auto amp = std::make_unique<PresetListDevice>(QStringLiteral("Amp 1"));
    amp->answerList({"Live"});
    Tebil::UserPresetNameValidator validator;
    validator.setPresetList(amp->syncer);
    ASSERT_EQ(check(validator, QStringLiteral("Live")), QValidator::Intermediate);

    amp.reset();

    // The validator must notice the destruction and drop its pointer by itself; nobody detached
    // the list.
    EXPECT_EQ(validator.presetList(), nullptr);
    EXPECT_EQ(check(validator, QStringLiteral("Live")), QValidator::Acceptable);
    // Detaching once more, with the list already gone, must change nothing.
    validator.setPresetList(nullptr);
    EXPECT_EQ(check(validator, QStringLiteral("Live")), QValidator::Acceptable);
}
