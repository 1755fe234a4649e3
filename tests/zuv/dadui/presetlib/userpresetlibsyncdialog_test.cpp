// The user preset library sync dialog: the refusals worded from the plan's
// errors, and whole runs against a simulated beam-steering array of the
// speaker world whose one-box cluster has two failure modes, with a primary
// preset and its fallback preset in the scenario.
#include "../sync/speakerworld.h"

#include "zuv/dadui/presetlib/userpresetlibsyncdialog.h"

#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/scenarioui/localuserpresetmodel.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

namespace {

using Tebik::PresetInfoList;
using Tebil::Dad::PresetLibPlanError;
using Zuv::Dad::UserPresetLibSyncDialog;
using ZuvTest::waitUntil;

// Shared by the two tests that disturb a run at the storing of a preset: one has the array refuse
// this command type, the other withholds the answer to it.
constexpr quint8 StoreCommandType = 6;

// Finds a widget by object name at any depth, or null when name or type do not match; callers use
// the result unchecked.
template<class W>
W *child(QWidget &widget, const char *name)
{
    return widget.findChild<W *>(QString::fromLatin1(name));
}

QString page(UserPresetLibSyncDialog &dialog)
{
    return child<QStackedWidget>(dialog, "stackedWidget")->currentWidget()->objectName();
}

TEST(UserPresetLibSyncRefusals, EveryPlanErrorIsWordedWithItsArguments)
{
    struct Case
    {
        PresetLibPlanError error;
        QString title;
        QString message;
    };
    // Each error is a code followed by its arguments. For TooManyPresets these are the count, the
    // maximum and the bank: "255", "254", "regular" gives the title with "Regular" and the text
    // "255 presets cannot fit in regular preset bank (maximum: 254)". Preset names are user text
    // and must be escaped, hence the markup around P that comes back as &lt;b&gt;. Code 9 stands
    // for a code without wording of its own.
    const Case cases[] = {
        {{PresetLibPlanError::NoPresets, {}}, "No Presets to Sync",
         "<p>No presets match the current device specification.</p>"},
        {{PresetLibPlanError::MissingFallbacks, {"<b>P</b> (failure mode: a)", "Q (failure mode: b)"}},
         "Project State Inconsistent",
         "<p><b>Cannot sync:</b> The following presets reference missing or deleted fallback presets:</p>"
         "<ul><li>&lt;b&gt;P&lt;/b&gt; (failure mode: a)</li><li>Q (failure mode: b)</li></ul>"
         "<p>Please regenerate fallbacks or remove associations.</p>"},
        {{PresetLibPlanError::TooManyPresets, {"255", "254", "regular"}}, "Too Many Regular Presets",
         "<p><b>Cannot sync:</b> 255 presets cannot fit in regular preset bank (maximum: 254)</p><p>Please reduce "
         "the number of presets.</p>"},
        {{PresetLibPlanError::TooManyPresets, {"300", "254", "fallback"}}, "Too Many Fallback Presets",
         "<p><b>Cannot sync:</b> 300 presets cannot fit in fallback preset bank (maximum: 254)</p><p>Please reduce "
         "the number of presets.</p>"},
        {{9, {}}, "Unknown Error", "<p>An unknown validation error occurred.</p>"},
    };
    for (const Case &c : cases) {
        const UserPresetLibSyncDialog::Refusal refusal = UserPresetLibSyncDialog::refusalOf(c.error);
        EXPECT_EQ(refusal.title, c.title);
        // Compared as std::string so that a mismatch prints as readable text.
        EXPECT_EQ(refusal.message.toStdString(), c.message.toStdString());
    }
}

TEST(UserPresetLibSyncTexts, PhasesAndReasonsHaveTheirWords)
{
    // Phase number, the text of phaseText, then the shorter one of phaseName. The second is what
    // the failure page puts after "Phase:", as the refused preset below shows with phase 1. Number
    // 5 lies past the last phase and checks the fallback wording of both functions.
    const QList<std::tuple<int, QString, QString>> phases{
        {0, "Resetting device user preset library...", "Resetting device library"},
        {1, "Uploading regular presets...", "Uploading regular presets"},
        {2, "Uploading fallback presets...", "Uploading fallback presets"},
        {3, "Configuring fallback mappings...", "Configuring mappings"},
        {4, "Refreshing preset list...", "Refreshing preset list"},
        {5, "Synchronizing...", "Unknown phase"},
    };
    for (const auto &p : phases) {
        EXPECT_EQ(UserPresetLibSyncDialog::phaseText(std::get<0>(p)), std::get<1>(p));
        EXPECT_EQ(UserPresetLibSyncDialog::phaseName(std::get<0>(p)), std::get<2>(p));
    }
    using Reason = Tebik::AbstractRequest::FailureReason;
    // The second argument is a device error code. Only the Error reason puts it into words;
    // Rejected gets a 3 here as well and its text does not mention it.
    EXPECT_EQ(UserPresetLibSyncDialog::reasonText(Reason::Aborted, 0), QStringLiteral("Sync cancelled by user"));
    EXPECT_EQ(UserPresetLibSyncDialog::reasonText(Reason::Rejected, 3),
              QStringLiteral("Device rejected the sync request"));
    EXPECT_EQ(UserPresetLibSyncDialog::reasonText(Reason::TimedOut, 0),
              QStringLiteral("Device connection lost during sync"));
    EXPECT_EQ(UserPresetLibSyncDialog::reasonText(Reason::Error, 3),
              QStringLiteral("Internal error: %1").arg(Tebik::deviceErrorCodeText(Tebik::DeviceErrorCode(3))));
    // A reason without wording gives an empty string, unlike an unknown phase, which gets a
    // generic text.
    EXPECT_TRUE(UserPresetLibSyncDialog::reasonText(Reason(7), 0).isEmpty());
}

// Tests call prepare first and build the dialog afterwards, because the dialog takes the local
// model and the mapped speaker that prepare fills in.
class LibrarySync : public SpeakerWorld::World
{
protected:
    //! The local model of the linked system; with a primary preset and its fallback for mode "a" when asked.
    bool prepare(bool withPresets)
    {
        // Linking comes first: the local model below is given the linked system as its device, and
        // the dialog needs the mapped speaker.
        mapped = link();
        if (!mapped)
            return false;
        local = std::make_unique<Tebil::LocalUserPresetModel>(manager->presetsModel(), mapper,
                                                              configuration->dsdPresetLibFacade().get());
        local->setDevice(system);
        if (!withPresets)
            return true;
        // The primary is stored through the local model, then fetched back from its list. Exactly
        // one entry is demanded, so that first() is surely the preset just stored and the counts
        // of 1 expected later hold.
        local->saveDeviceStateAs(QStringLiteral("Primary"));
        const QList<Tebil::PresetObject *> stored = local->scenarioPresets();
        if (stored.size() != 1)
            return false;
        primary = stored.first();
        // Mode "a" is what the device must later report as FirstModeCode in its fallback mapping.
        fallback = manager->presetsModel()->createFallbackPreset(primary, QStringLiteral("a"));
        return fallback != nullptr;
    }

    Tebil::MappedSpeaker *mapped = nullptr;
    // Holds pointers into the base fixture's objects. As a member of the derived class it is
    // destroyed before the members of the base.
    std::unique_ptr<Tebil::LocalUserPresetModel> local;
    Tebil::PresetObject *primary = nullptr;
    Tebil::PresetObject *fallback = nullptr;
};

TEST_F(LibrarySync, WithoutPresetsNothingCanBeStartedAndCancelCloses)
{
    ASSERT_TRUE(bound);
    ASSERT_TRUE(prepare(false));
    UserPresetLibSyncDialog dialog(local.get(), mapped);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Sync Preset  Library to Device..."));
    EXPECT_EQ(page(dialog), QStringLiteral("setupPage"));
    // The dialog is not shown yet, so only isHidden tells an explicitly hidden widget from one
    // whose parent is merely not visible.
    EXPECT_TRUE(child<QWidget>(dialog, "summaryWidget")->isHidden());
    EXPECT_FALSE(child<QLabel>(dialog, "errorLabel")->isHidden());
    EXPECT_EQ(child<QLabel>(dialog, "errorLabel")->text(),
              QStringLiteral("<h3>No Presets to Sync</h3><p>No presets match the current device specification.</p>"));
    EXPECT_FALSE(child<QPushButton>(dialog, "startButton")->isEnabled());
    dialog.show();
    child<QPushButton>(dialog, "cancelButton")->click();
    // The visibility is the real proof of closing: Rejected is also the result a dialog starts
    // with, so the next check alone would pass without any click.
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST_F(LibrarySync, TheLibraryGoesToTheDeviceWithItsFallbackMapping)
{
    ASSERT_TRUE(bound);
    ASSERT_TRUE(prepare(true));
    UserPresetLibSyncDialog dialog(local.get(), mapped);
    // When the plan is refused, the summary is hidden and the error label holds the reason, which
    // is printed here.
    ASSERT_FALSE(child<QWidget>(dialog, "summaryWidget")->isHidden()) << child<QLabel>(dialog, "errorLabel")->text().toStdString();
    EXPECT_EQ(child<QLabel>(dialog, "regularCountLabel")->text(), QStringLiteral("1"));
    EXPECT_EQ(child<QLabel>(dialog, "fallbackCountLabel")->text(), QStringLiteral("1"));
    EXPECT_EQ(child<QLabel>(dialog, "componentCountLabel")->text(), QStringLiteral("1"));
    EXPECT_TRUE(child<QLabel>(dialog, "errorLabel")->isHidden());
    dialog.show();
    child<QPushButton>(dialog, "startButton")->click();
    // The state and the page change within the click itself, before any answer from the array can
    // be processed.
    EXPECT_EQ(dialog.runState(), UserPresetLibSyncDialog::Running);
    EXPECT_EQ(page(dialog), QStringLiteral("syncingPage"));
    ASSERT_TRUE(waitUntil([&] { return dialog.runState() == UserPresetLibSyncDialog::Done; }, 10000));
    EXPECT_EQ(page(dialog), QStringLiteral("reportPage"));
    // On a failed run the message with phase and reason is printed along with the wrong title.
    EXPECT_EQ(child<QLabel>(dialog, "resultTitle")->text(), QStringLiteral("Preset Library Sync Complete"))
        << child<QLabel>(dialog, "resultMessage")->text().toStdString();
    EXPECT_EQ(child<QLabel>(dialog, "resultMessage")->text(),
              QStringLiteral("<p>Successfully uploaded:</p><ul><li>1 regular presets</li><li>1 fallback "
                             "presets</li><li>1 component mappings</li></ul>"));

    // The two slots differ only in the last argument, 0 for the regular preset and 16 for the
    // fallback. The checks below need both presets stored there and the mapping to join exactly
    // these two.
    const PresetInfoList::Index regularSlot(0, false, 0);
    const PresetInfoList::Index fallbackSlot(0, false, 16);
    EXPECT_TRUE(array->presetStore().contains(regularSlot));
    EXPECT_TRUE(array->presetStore().contains(fallbackSlot));
    ASSERT_EQ(array->fallbackMapping().size(), 1);
    EXPECT_EQ(array->fallbackMapping().first().primary, regularSlot);
    EXPECT_EQ(array->fallbackMapping().first().fallback, fallbackSlot);
    EXPECT_EQ(array->fallbackMapping().first().deviceSpec, QList<quint16>{SpeakerWorld::FirstModeCode});
    child<QPushButton>(dialog, "closeButton")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(LibrarySync, ARefusedPresetEndsOnTheFailurePageWithThePhase)
{
    ASSERT_TRUE(bound);
    ASSERT_TRUE(prepare(true));
    // Must be in place before the click. The reset of phase 0 still goes through, and the first
    // preset stored in phase 1 is refused, so the message names "Uploading regular presets".
    array->refuseType = qMakePair(StoreCommandType, quint16(3));
    UserPresetLibSyncDialog dialog(local.get(), mapped);
    child<QPushButton>(dialog, "startButton")->click();
    ASSERT_TRUE(waitUntil([&] { return dialog.runState() == UserPresetLibSyncDialog::Done; }, 10000));
    EXPECT_EQ(child<QLabel>(dialog, "resultTitle")->text(), QStringLiteral("Preset Library Sync Failed"));
    // Put together from phaseName of the phase that failed and reasonText of the refusal, followed
    // by a fixed warning, since the device library was already reset when the run stopped.
    EXPECT_EQ(child<QLabel>(dialog, "resultMessage")->text().toStdString(),
              "<p><b>Phase:</b> Uploading regular presets</p><p><b>Reason:</b> Device rejected the "
              "sync request</p><p>The user preset library on the device may be in an inconsistent "
              "state. Please try again or reset the device.</p>");
}

TEST_F(LibrarySync, WhileRunningTheWindowStaysAndCancelAbortsToTheFailurePage)
{
    ASSERT_TRUE(bound);
    ASSERT_TRUE(prepare(true));
    // The filter is false for the store command only, so the run waits at its first preset and
    // stays in Running while the test tries to close the window.
    host.setAnswerFilter([](const Tebik::BasicHeader &command) { return command.type() != StoreCommandType; });
    UserPresetLibSyncDialog dialog(local.get(), mapped);
    dialog.show();
    child<QPushButton>(dialog, "startButton")->click();
    ASSERT_EQ(dialog.runState(), UserPresetLibSyncDialog::Running);
    // close returns false when the dialog ignores the close event.
    EXPECT_FALSE(dialog.close()) << "the title-bar close is refused";
    // Escape arrives through reject and not through the close event, so it needs its own check
    // that a running dialog stays open.
    dialog.reject();
    EXPECT_TRUE(dialog.isVisible());
    child<QPushButton>(dialog, "abortButton")->click();
    // No waiting here: the abort has to end the run within the click, although the store command
    // was never answered.
    ASSERT_EQ(dialog.runState(), UserPresetLibSyncDialog::Done);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(child<QLabel>(dialog, "resultMessage")->text().contains(QStringLiteral("Sync cancelled by user")));
    EXPECT_TRUE(dialog.close()) << "after the end the window closes";
    // Takes the filter out before the dialog and the fixture are torn down.
    host.setAnswerFilter({});
}

} // namespace
