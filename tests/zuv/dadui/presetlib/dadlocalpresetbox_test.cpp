// The "Local" box over a beam-steered system of the speaker world with the
// real local preset model: the selector's rows with their icons and marks,
// the menu's entries by the reference, naming new presets and renames, and
// deleting a preset with its fallbacks.
#include "../sync/speakerworld.h"
#include "typeinto.h"
#include "unfocusedwheel.h"
#include "../sync/syncwidgetsupport.h"

#include "zuv/dadui/presetlib/dadlocalpresetbox.h"

#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/scenarioui/localuserpresetmodel.h"

#include "tebik/widgets/style/globalstyleparams.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTest>

namespace {

using Zuv::Dad::DadLocalPresetBox;
using ZuvTest::waitUntil;

// Searches the whole tree of descendants by type and object name. The result is null when either
// does not match, and the tests dereference it at once, so the names here must be those the box
// gives its widgets.
template<class W>
W *child(QWidget &widget, const char *name)
{
    return widget.findChild<W *>(QString::fromLatin1(name));
}

// Each test starts with one speaker system, a local preset model set to it and a box showing both,
// without any stored preset. The tests act through the menu and the line edit and then check three
// places: the box's texts, the model's presets and the system's live preset.
class LocalBox : public SpeakerWorld::World
{
protected:
    void SetUp() override
    {
        system = addSystem();
        ASSERT_NE(system, nullptr);
        connected = std::make_unique<Tebil::SystemConnectedDevicesModel>(&deviceManager, &cusManager, manager.get(),
                                                                         configuration.get());
        // The model takes the device mapper out of the connected-devices model, so that one has to
        // be built first.
        local = std::make_unique<Tebil::LocalUserPresetModel>(manager->presetsModel(), connected->deviceMapper(),
                                                              configuration->dsdPresetLibFacade().get());
        // The model knows its device before the box is built on it, so the box starts from a model
        // that is already set up.
        local->setDevice(system);
        makeBox();
    }

    // Kept apart from SetUp because a test that destroys the box calls it again. It also refreshes
    // the two widget pointers, which would otherwise still point into the old box.
    void makeBox()
    {
        box = std::make_unique<DadLocalPresetBox>();
        box->setModels(manager.get(), local.get());
        box->setDatabaseDevice(system);
        selector = child<QComboBox>(*box, "selector");
        nameEdit = child<QLineEdit>(*box, "nameEdit");
    }

    //! The menu's visible entries, separators left out.
    QStringList visibleEntries() const
    {
        QStringList texts;
        for (QAction *action : box->menu()->actions()) {
            if (action->isVisible() && !action->isSeparator())
                texts << action->text();
        }
        return texts;
    }

    // Matches the exact text and ignores visibility, so hidden entries are found too. Most texts
    // carry the preset's name: after a rename from Alpha to Beta the entry has to be asked for as
    // Rename "Beta"..., and the old text gives null.
    QAction *entry(const QString &text) const
    {
        for (QAction *action : box->menu()->actions()) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    //! Names a new preset through the menu, ending with Return.
    void saveNew(const QString &name)
    {
        // Relies on the save entry being the first action of the menu. Triggering it opens the
        // edit with a proposed name, which the next line replaces.
        box->menu()->actions().first()->trigger();
        nameEdit->setText(name);
        QTest::keyClick(nameEdit, Qt::Key_Return);
    }

    // Returns the first preset of that name, or null. Tests use the null to show that nothing was
    // created or that a delete went through.
    Tebil::PresetObject *presetNamed(const QString &name) const
    {
        for (Tebil::PresetObject *preset : local->scenarioPresets()) {
            if (preset->value(QStringLiteral("name")).toString() == name)
                return preset;
        }
        return nullptr;
    }

    QString page() const { return child<QStackedWidget>(*box, "presetNameStack")->currentWidget()->objectName(); }

    // Stands in for the user at message boxes: it gives the button text set in answer and records
    // the titles and texts shown.
    SyncWidgetSupport::RecordingPrompt prompt;
    // Declared before the box, so it is destroyed after it and the box never outlives the model it
    // was given.
    std::unique_ptr<Tebil::LocalUserPresetModel> local;
    std::unique_ptr<DadLocalPresetBox> box;
    // Both widgets belong to the box. Once the box is reset these pointers are stale until makeBox
    // runs again.
    QComboBox *selector = nullptr;
    QLineEdit *nameEdit = nullptr;
};

TEST_F(LocalBox, WithoutAReferenceOnlySavingANewPresetIsOffered)
{
    // An index of -1 is the combo box's state without a current row, and only then does it show
    // the placeholder text checked next.
    EXPECT_EQ(selector->currentIndex(), -1);
    EXPECT_EQ(selector->placeholderText(), QStringLiteral("<No Local Preset reference>"));
    EXPECT_EQ(visibleEntries(), QStringList{QStringLiteral("Save UI state to new Local Preset...")});
    // The box is never shown in this test, so isVisible would be false for every child. isHidden
    // tells whether the button itself was hidden.
    EXPECT_FALSE(child<QPushButton>(*box, "filterButton")->isHidden()) << "a speaker system";
    EXPECT_EQ(selector->property("blockPos").toString(), QStringLiteral("right"));
    // Without a device the box drops the filter button, and the selector loses the property that
    // joined it to a neighbour on the right.
    box->setDatabaseDevice(nullptr);
    EXPECT_TRUE(child<QPushButton>(*box, "filterButton")->isHidden());
    EXPECT_TRUE(selector->property("blockPos").toString().isEmpty());
}

TEST_F(LocalBox, ANewPresetBecomesTheReferenceAndItsEntriesFollowTheModifiedState)
{
    box->menu()->actions().first()->trigger();
    EXPECT_EQ(box->editMode(), DadLocalPresetBox::NewPreset);
    EXPECT_EQ(page(), QStringLiteral("pageEdit"));
    // The proposed name holds the current date and time, so only its shape can be checked: "Preset
    // 12-34-56 12:34" would match.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Preset \\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d$")).match(nameEdit->text()).hasMatch());
    // Escape has to lead back to the selector page, end the edit mode and leave the library empty;
    // the three checks cover each of these.
    QTest::keyClick(nameEdit, Qt::Key_Escape);
    EXPECT_EQ(page(), QStringLiteral("pageSelector"));
    EXPECT_EQ(box->editMode(), DadLocalPresetBox::None);
    EXPECT_TRUE(local->scenarioPresets().isEmpty()) << "Escape creates nothing";

    saveNew(QStringLiteral("Alpha"));
    EXPECT_EQ(page(), QStringLiteral("pageSelector"));
    ASSERT_NE(presetNamed(QStringLiteral("Alpha")), nullptr);
    ASSERT_GE(selector->currentIndex(), 0);
    EXPECT_EQ(selector->currentText(), QStringLiteral("Alpha"));
    // The order counts as well as the texts, since the list is compared in the order of the menu's
    // actions.
    EXPECT_EQ(visibleEntries(), (QStringList{"Save UI state to new Local Preset...", "Revert UI to \"Alpha\"",
                                             "Overwrite \"Alpha\" with UI state", "Delete \"Alpha\"",
                                             "Rename \"Alpha\"..."}));
    EXPECT_TRUE(entry("Delete \"Alpha\"")->isEnabled());
    EXPECT_TRUE(entry("Rename \"Alpha\"...")->isEnabled());
    EXPECT_FALSE(entry("Revert UI to \"Alpha\"")->isEnabled()) << "not modified";
    EXPECT_FALSE(entry("Overwrite \"Alpha\" with UI state")->isEnabled());
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    // QIcon has no equality operator, so the cache keys are compared. That works as long as the
    // style hands out the same shared icon each time it is asked for the same name and index.
    EXPECT_EQ(selector->itemIcon(selector->currentIndex()).cacheKey(), style->icon(QStringLiteral("user"), 0).cacheKey());

    // A changed parameter marks the reference and allows revert and overwrite.
    const Tebik::TIAddr gain{QStringLiteral("device"), QStringLiteral("input"), 0, QStringLiteral("gain")};
    // The new gain is derived from the current one, so it differs whatever the default is.
    system->dspPreset()->setValue(gain, system->dspPreset()->value(gain).toDouble() - 3.0);
    // Brings the modified flag up to date at once. The assertion after it separates a system that
    // missed the change from a box that failed to show it.
    system->updatePresetModified();
    ASSERT_TRUE(system->isPresetModified());
    EXPECT_TRUE(waitUntil([&] { return selector->currentText() == QStringLiteral("Alpha*"); }, 2000))
        << selector->currentText().toStdString();
    EXPECT_TRUE(entry("Revert UI to \"Alpha\"")->isEnabled());
    EXPECT_TRUE(entry("Overwrite \"Alpha\" with UI state")->isEnabled());
    // After overwriting, the stored preset equals the live state again, so the asterisk has to go.
    entry("Overwrite \"Alpha\" with UI state")->trigger();
    EXPECT_TRUE(waitUntil([&] { return selector->currentText() == QStringLiteral("Alpha"); }, 2000));
}

TEST_F(LocalBox, AWheelPassingOverTheSelectorLoadsNoOtherPreset)
{
    saveNew(QStringLiteral("Alpha"));
    Tebil::PresetObject *alpha = presetNamed(QStringLiteral("Alpha"));
    ASSERT_NE(alpha, nullptr);
    saveNew(QStringLiteral("Other"));
    // Saving made "Other" the reference, so Alpha is loaded again by its row, and the wait lets
    // the selector catch up.
    local->loadPreset(local->rowOfPreset(alpha));
    ASSERT_TRUE(waitUntil([&] { return selector->currentText() == QStringLiteral("Alpha"); }, 2000));
    // With a single row the wheel could not change anything and the test would pass without
    // proving its point.
    ASSERT_GT(selector->count(), 1);
    box->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box.get()));
    // The helper lists the boxes whose value changed under the wheel without having focus; the
    // list has to be empty.
    EXPECT_EQ(ZuvTest::boxesTheWheelChangedUnfocused(box.get()), QStringList());
    // The live name would have become "Other" if a preset had been loaded behind the selector's
    // back.
    EXPECT_EQ(system->dspPreset()->value(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}).toString(),
              QStringLiteral("Alpha"));
}

TEST_F(LocalBox, RenamingChangesThePresetAndTheLiveNameOnlyForANewAcceptableName)
{
    saveNew(QStringLiteral("Alpha"));
    Tebil::PresetObject *alpha = presetNamed(QStringLiteral("Alpha"));
    ASSERT_NE(alpha, nullptr);
    saveNew(QStringLiteral("Other"));
    ASSERT_NE(presetNamed(QStringLiteral("Other")), nullptr);
    local->loadPreset(local->rowOfPreset(alpha));
    ASSERT_TRUE(waitUntil([&] { return selector->currentText() == QStringLiteral("Alpha"); }, 2000));
    const Tebik::TIAddr liveName{QStringLiteral("device"), QStringLiteral("name")};

    struct Case
    {
        // The cases share one preset and run in order. The first three leave it named Alpha, so
        // "Beta", the one that renames it, has to come last.
        const char *typed;
        const char *expected;
    };
    // The same name, an empty one and one with blanks around it change nothing; the validator's pattern
    // refuses the last two.
    for (const Case &c : {Case{"Alpha", "Alpha"}, Case{"", "Alpha"}, Case{" Beta", "Alpha"}, Case{"Beta", "Beta"}}) {
        SCOPED_TRACE(c.typed);
        // The entry is looked up afresh in each pass through the preset's present name, because
        // its text changes with that name.
        entry(QStringLiteral("Rename \"%1\"...").arg(alpha->value(QStringLiteral("name")).toString()))->trigger();
        EXPECT_EQ(box->editMode(), DadLocalPresetBox::Rename);
        nameEdit->setText(QString::fromLatin1(c.typed));
        // A line edit with a validator does not emit this signal for text the validator refuses.
        // Emitting it by hand brings the empty and the blank-led name to the box's own handling.
        Q_EMIT nameEdit->editingFinished();
        // The edit mode ends even when the name was turned down.
        EXPECT_EQ(box->editMode(), DadLocalPresetBox::None);
        EXPECT_EQ(alpha->value(QStringLiteral("name")).toString().toStdString(), c.expected);
    }
    // Alpha is the loaded reference, so its new name has to reach the live preset too.
    EXPECT_EQ(system->dspPreset()->value(liveName).toString(), QStringLiteral("Beta"));
}

TEST_F(LocalBox, ANameTypedOnBeyondWhatThePresetKeepsSaysSo)
{
    box->menu()->actions().first()->trigger();
    ZuvTest::typeInto(nameEdit, QStringLiteral("Main Hall Upper Left Hang Array Wing 207"));
    // Exactly 22 characters are left: "Main Hall Upper Left" has 20, the blank is the 21st and the
    // H the 22nd.
    EXPECT_EQ(nameEdit->text().toStdString(), "Main Hall Upper Left H");
    EXPECT_EQ(nameEdit->toolTip().toStdString(), "A name has at most 22 characters.");
}

TEST_F(LocalBox, ANameBeingTypedIsNeitherStoredNorAppliedWhenTheBoxGoes)
{
    saveNew(QStringLiteral("Alpha"));
    Tebil::PresetObject *alpha = presetNamed(QStringLiteral("Alpha"));
    ASSERT_NE(alpha, nullptr);
    // The count and the live name are taken before the loop, so both passes are held against the
    // same starting state.
    const int presets = local->scenarioPresets().size();
    const Tebik::TIAddr liveName{QStringLiteral("device"), QStringLiteral("name")};
    const QString live = system->dspPreset()->value(liveName).toString();

    // A rename and a new preset, each half typed when the box goes.
    for (const char *action : {"Rename \"Alpha\"...", "Save UI state to new Local Preset..."}) {
        SCOPED_TRACE(action);
        // The first pass uses the box from SetUp. The second needs a new one, as the pass before
        // it destroyed the box.
        if (!box)
            makeBox();
        box->show();
        box->activateWindow();
        // A widget holds the keyboard focus only in an active window. Without this wait the edit
        // would have no focus to lose and the teardown would not be put to the test.
        ASSERT_TRUE(QTest::qWaitForWindowActive(box.get()));
        entry(QString::fromLatin1(action))->trigger();
        nameEdit->setFocus();
        ASSERT_TRUE(nameEdit->hasFocus());
        nameEdit->setText(QStringLiteral("Half Typed"));
        // The teardown takes the edit's focus (its editingFinished) after the box itself is gone. A naming
        // finished then would be stored at once; a turn of the event loop delivers whatever it posted.
        box.reset();
        QCoreApplication::processEvents();
        // The first check catches a finished rename, the next two a new preset, and the last a
        // name written to the live preset.
        EXPECT_EQ(alpha->value(QStringLiteral("name")).toString(), QStringLiteral("Alpha"));
        EXPECT_EQ(presetNamed(QStringLiteral("Half Typed")), nullptr);
        EXPECT_EQ(local->scenarioPresets().size(), presets);
        EXPECT_EQ(system->dspPreset()->value(liveName).toString(), live);
    }
}

TEST_F(LocalBox, DeletingThePrimaryOnlyKeepsItsFallbacks)
{
    saveNew(QStringLiteral("Alpha"));
    Tebil::PresetObject *alpha = presetNamed(QStringLiteral("Alpha"));
    ASSERT_NE(alpha, nullptr);
    // Guarded pointers turn null when their object is deleted, which is how the end of the test
    // tells that both fallbacks survived.
    QPointer<Tebil::PresetObject> first = manager->presetsModel()->createFallbackPreset(alpha, QStringLiteral("a"));
    QPointer<Tebil::PresetObject> second = manager->presetsModel()->createFallbackPreset(alpha, QStringLiteral("b"));
    ASSERT_TRUE(first && second);
    // A fallback has its own row in the local model, and the selector marks it with another icon
    // than a primary preset.
    const int fallbackRow = local->rowOfPreset(first);
    ASSERT_GE(fallbackRow, 0);
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    EXPECT_EQ(selector->itemIcon(fallbackRow).cacheKey(), style->icon(QStringLiteral("shield"), 0).cacheKey());

    selector->setCurrentIndex(local->rowOfPreset(alpha));
    // The answer must be set before the entry is triggered, because the prompt is answered while
    // trigger is still running.
    prompt.answer = QStringLiteral("Cancel");
    entry("Delete \"Alpha\"")->trigger();
    ASSERT_EQ(prompt.boxTitles, QStringList{QStringLiteral("Delete \"Alpha\"?")});
    // Only the start of the text is compared; the place the preset is deleted from follows it. The
    // 2 counts the fallbacks a and b.
    EXPECT_TRUE(prompt.boxTexts.first().startsWith(
        QStringLiteral("Irrecoverably delete the preset \"Alpha\" and its 2 fallback preset(s) from ")));
    EXPECT_NE(presetNamed(QStringLiteral("Alpha")), nullptr) << "Cancel deletes nothing";

    prompt.answer = QStringLiteral("Delete Primary Only");
    // Exactly one row may go. Deleting the fallbacks along with the primary would take three.
    const int before = manager->presetsModel()->rowCount();
    QPointer<Tebil::PresetObject> primary = alpha;
    entry("Delete \"Alpha\"")->trigger();
    EXPECT_TRUE(waitUntil([&] { return manager->presetsModel()->rowCount() == before - 1; }, 2000));
    // Objects given to deleteLater may still be alive when the row is gone. Sending the deferred
    // deletes by hand makes the null check that follows reliable.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(primary.isNull());
    EXPECT_TRUE(first && second) << "both fallbacks stay in the library";
}

} // namespace
