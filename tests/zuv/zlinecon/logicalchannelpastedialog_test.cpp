// The question which groups of a channel's settings a paste applies, with
// the choices kept in an INI file of a temporary user settings location.
#include "zuv/zlinecon/channel/logicalchannelpastedialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using ZlineCon::LogicalChannelPasteDialog;

namespace {

// The seven boxes that choose a setting. "Mute after pasting" is left out because it does not
// count towards enabling Apply.
const QStringList settingBoxTexts = {"EQ", "Gain", "Delay", "Name and colour", "Polarity", "Speaker Preset", "Input"};

class PasteDialogTest : public ::testing::Test
{
protected:
    // Runs once before the first test. QSettings::setPath() does not affect QSettings objects that
    // already exist, so the redirection has to come before any is created.
    static void SetUpTestSuite()
    {
        settingsDir = std::make_unique<QTemporaryDir>();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir->path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settingsDir->path());
    }
    // Removes the whole group, so each test starts as on first use whatever the test before it
    // stored.
    void SetUp() override { QSettings().remove(QStringLiteral("LogicalChannelPasteDialog")); }

    // Looks the box up by its exact text. An unknown text is recorded with ADD_FAILURE, since the
    // fatal assertions need a function returning void, and null is returned.
    static QCheckBox *box(const QDialog &dialog, const QString &text)
    {
        for (QCheckBox *b : dialog.findChildren<QCheckBox *>()) {
            if (b->text() == text)
                return b;
        }
        ADD_FAILURE() << "no box " << text.toStdString();
        return nullptr;
    }
    static QPushButton *button(const QDialog &dialog, const QString &text)
    {
        for (QPushButton *b : dialog.findChildren<QPushButton *>()) {
            if (b->text() == text)
                return b;
        }
        ADD_FAILURE() << "no button " << text.toStdString();
        return nullptr;
    }

    // Shared by the whole suite; the directory is deleted together with this pointer when the
    // program ends.
    static std::unique_ptr<QTemporaryDir> settingsDir;
};
std::unique_ptr<QTemporaryDir> PasteDialogTest::settingsDir;

} // namespace

TEST_F(PasteDialogTest, FirstUseChecksEverythingAndApplyFollowsTheSettingBoxes)
{
    LogicalChannelPasteDialog dialog(QStringLiteral("Paste Settings..."), 0);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Paste Settings...");
    // The seven setting boxes and the mute box.
    ASSERT_EQ(dialog.findChildren<QCheckBox *>().size(), 8);
    for (QCheckBox *b : dialog.findChildren<QCheckBox *>())
        EXPECT_TRUE(b->isChecked() && b->isEnabled()) << b->text().toStdString();
    QPushButton *apply = button(dialog, "Apply");
    ASSERT_TRUE(apply);
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_TRUE(apply->isDefault());
    // Eight tags from six boxes: "Delay" and "Name and colour" give two each. "Speaker Preset"
    // gives none and is read through isSpeakerPresetChecked().
    EXPECT_EQ(dialog.pasteTags(), QStringList({"bypass-eq", "gain", "delay192", "bypass-delay", "name", "colour",
                                               "phase-inversion", "inputtype"}));

    // The mute box stays checked here, and Apply must go off all the same.
    for (const QString &text : settingBoxTexts)
        box(dialog, text)->setChecked(false);
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_TRUE(dialog.pasteTags().isEmpty());
    // Muting alone is no setting to apply.
    box(dialog, "Mute after pasting")->setChecked(false);
    // Switched off and on again, so that a change of the mute box is also seen to leave Apply
    // disabled.
    box(dialog, "Mute after pasting")->setChecked(true);
    EXPECT_FALSE(apply->isEnabled());
    // Each box in turn is the only setting checked, which shows that any one of them is enough.
    // Clearing it again returns to the empty state for the next.
    for (const QString &text : settingBoxTexts) {
        box(dialog, text)->setChecked(true);
        EXPECT_TRUE(apply->isEnabled()) << text.toStdString();
        box(dialog, text)->setChecked(false);
        EXPECT_FALSE(apply->isEnabled()) << text.toStdString();
    }
    box(dialog, "Delay")->setChecked(true);
    EXPECT_EQ(dialog.pasteTags(), QStringList({"delay192", "bypass-delay"}));
    EXPECT_FALSE(dialog.isEqChecked());
    EXPECT_FALSE(dialog.isSpeakerPresetChecked());
    EXPECT_TRUE(dialog.isMuteAfterPastingChecked());
}

// State 0 means the speaker preset can be applied; 1 and 2 each switch the box off and disable it,
// with a warning of their own.
TEST_F(PasteDialogTest, UnavailableSpeakerPresetIsOffWithItsWarningAndStoredOff)
{
    const struct
    {
        int state;
        QString warning;
    } cases[] = {
        {0, QString()},
        {1, "Speaker preset is not available on the target device or in local library"},
        {2, "Speaker preset cannot be applied due to the unavailable outputs"},
    };
    for (const auto &c : cases) {
        // Each round ends with Apply, which stores the choices; without this, the next round would
        // start from them instead of from first use.
        QSettings().remove(QStringLiteral("LogicalChannelPasteDialog"));
        LogicalChannelPasteDialog dialog(QStringLiteral("Load Settings from a.tvch..."), c.state);
        QCheckBox *speaker = box(dialog, "Speaker Preset");
        EXPECT_EQ(speaker->isChecked(), c.state == 0) << c.state;
        EXPECT_EQ(speaker->isEnabled(), c.state == 0) << c.state;
        EXPECT_EQ(dialog.isSpeakerPresetChecked(), c.state == 0) << c.state;
        // The label is recognised by its "isWarning" property, not by its text, because it exists
        // in state 0 as well and is empty there.
        QLabel *warning = nullptr;
        for (QLabel *l : dialog.findChildren<QLabel *>()) {
            if (l->property("isWarning").toBool())
                warning = l;
        }
        ASSERT_TRUE(warning);
        EXPECT_EQ(warning->text(), c.warning) << c.state;
        EXPECT_TRUE(warning->wordWrap());
        // Apply can be clicked in all three states, since the other setting boxes are still
        // checked.
        QTest::mouseClick(button(dialog, "Apply"), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        QSettings settings;
        // The forced "off" is stored like a choice of the user, while the mute choice is stored as
        // on.
        EXPECT_EQ(settings.value("LogicalChannelPasteDialog/speaker").toBool(), c.state == 0) << c.state;
        EXPECT_TRUE(settings.value("LogicalChannelPasteDialog/muteOn").toBool());
    }
}

// Three dialogs in a row: the first stores its choices, the second reads them, changes them and is
// cancelled, and the third must find what the first one stored.
TEST_F(PasteDialogTest, OnlyAcceptStoresTheChoices)
{
    {
        LogicalChannelPasteDialog dialog(QStringLiteral("Paste Settings..."), 0);
        box(dialog, "Gain")->setChecked(false);
        box(dialog, "Mute after pasting")->setChecked(false);
        QTest::mouseClick(button(dialog, "Apply"), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    {
        LogicalChannelPasteDialog dialog(QStringLiteral("Paste Settings..."), 0);
        EXPECT_FALSE(box(dialog, "Gain")->isChecked());
        EXPECT_FALSE(dialog.isMuteAfterPastingChecked());
        EXPECT_TRUE(dialog.isEqChecked());
        // Both changes are the reverse of what is stored, so either one would show in the third
        // dialog if Cancel saved it.
        box(dialog, "Gain")->setChecked(true);
        box(dialog, "EQ")->setChecked(false);
        QTest::mouseClick(button(dialog, "Cancel"), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    LogicalChannelPasteDialog dialog(QStringLiteral("Paste Settings..."), 0);
    EXPECT_FALSE(box(dialog, "Gain")->isChecked());
    EXPECT_TRUE(box(dialog, "EQ")->isChecked());
    // The restored choice also takes effect in the tags, not just in the look of the box.
    EXPECT_FALSE(dialog.pasteTags().contains("gain"));
}
