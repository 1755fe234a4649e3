// The controller toolbar over the real sync manager of a simulated amplifier
// found on loopback UDP: which actions it offers in which state, recalls with
// the discard question, user presets stored, reverted and deleted on the
// amplifier, preset files exported, read back and imported, the preset list
// as text and the sample rate. Boxes and file dialogs are answered through
// the prompt seam.
#include "zlineconfixture.h"
#include "typeinto.h"

#include "zuv/zlinecon/toolbar.h"

#include "tebik/binpreset/infolists/xoverpresetinfolist.h"
#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/binpreset/presetlookups.h"
#include "tebik/config/presetxmlreader.h"
#include "tebik/device/device.h"
#include "tebik/device/presets/freeslotsource.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/device/presets/presetuploadscheduler.h"
#include "tebik/widgets/inputs/lineedit.h"
#include "tebik/widgets/prompt.h"
#include "tebil/devices/abstractsyncmanager.h"
#include "tebil/devices/synccategory.h"
#include "tebil/devices/syncmanageramp2.h"

#include "roundtrip.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHelpEvent>
#include <QMainWindow>
#include <QMenu>
#include <QScopeGuard>
#include <QStatusBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>

using namespace LineConTest;
using Tebil::AbstractSyncManager;
using Tebil::SyncCategory;
using ZlineCon::Toolbar;

namespace {

//! Answers the toolbar's boxes and file dialogs as told and keeps what it was shown.
class ToolbarPrompt : public Tebik::Prompt
{
public:
    // Installing in the constructor puts the prompt in place before SetUp makes the toolbar, since
    // the fixture holds the prompt as a member.
    ToolbarPrompt() { Tebik::Prompt::install(this); }
    // Taking the prompt out again leaves no pointer to a destroyed object installed for the next
    // test.
    ~ToolbarPrompt() override { Tebik::Prompt::install(nullptr); }

    // Title and text are joined by " / ", so a test compares both in one string. The format goes
    // to the same position in formats as the text in criticals: formats.value(1) belongs to
    // criticals.value(1).
    void critical(QWidget *, const QString &title, const QString &text, Qt::TextFormat format) override
    {
        criticals << title + " / " + text;
        formats << format;
    }
    // Shows no window and returns at once. QMessageBox::button() gives nullptr if the box has no
    // button of the kind set in answer, so a test must set one that the box it expects offers. The
    // buttons' texts of successive boxes pile up in one list.
    QAbstractButton *exec(QMessageBox &box) override
    {
        boxes << box.windowTitle() + " / " + box.text();
        for (QAbstractButton *b : box.buttons())
            buttonTexts << b->text();
        return box.button(answer);
    }
    // Returns savePath as it stands, without the suffix of the chosen filter: a test that sets
    // "Late Show!" thereby checks that the toolbar adds ".tvdp" itself.
    QString getSaveFileName(QWidget *, const QString &caption, const QString &directory, const QString &filter,
                            QString *selectedFilter) override
    {
        dialogs << caption;
        suggested << directory;
        filters << filter;
        // The filters come in one string parted by ";;". With "User Presets (*.tvdp);;Binary for
        // Debugging (*.bin)" a chosenFilter of 0 selects the first and 1 the second; an index
        // beyond the last gives an empty string.
        if (selectedFilter)
            *selectedFilter = filter.split(QStringLiteral(";;")).value(chosenFilter);
        return savePath;
    }
    QString getOpenFileName(QWidget *, const QString &caption, const QString &directory, const QString &filter) override
    {
        dialogs << caption;
        suggested << directory;
        filters << filter;
        return openPath;
    }

    // These lists grow through the whole test. A test reads the newest entry with last(), counts
    // on from the earlier ones with value(0), value(1) and so on, or clears the list before the
    // step it looks at.
    QStringList criticals;
    QList<Qt::TextFormat> formats;
    QStringList boxes;
    QStringList buttonTexts;
    QStringList dialogs;
    QStringList suggested;
    QStringList filters;
    // Cancel is the answer unless a test sets another, so an unexpected discard question does not
    // let the recall through.
    QMessageBox::StandardButton answer = QMessageBox::Cancel;
    QString savePath;
    QString openPath;
    int chosenFilter = 0;
};

// Message types as they stand in a command's header, used to count what reached the simulated
// amplifier and to choose what it refuses.
constexpr int RecallMessage = 4;
constexpr int DeleteMessage = 5;
constexpr int DeviceDataMessage = 2;

// The type alone is not enough: a header of the same type with the REQ flag set is left out, so
// that it does not disturb the counts of writes.
bool isWriteOf(const Tebik::BasicHeader &h, int type)
{
    return h.type() == type && !h.testFlag(Tebik::BasicHeader::REQ);
}

// Runs the toolbar against the first simulated amplifier. A test works on the toolbar's widgets
// and actions and then looks at three places: the amplifier's own state through amp(0), the host's
// view through sync and syncer, and the boxes and dialogs kept by prompt. What travels over UDP
// takes time, so results are awaited with waitUntil, while proof that nothing was sent comes from
// a round trip followed by a look at the amplifier.
class ToolbarTest : public LineConFixture
{
protected:
    // The order matters: the device must be found and in sync before the toolbar is made, or the
    // first checks of enabled() would see the greyed state of a link still being set up. A failed
    // ASSERT ends SetUp early and skips the test's body, but TearDown still runs.
    void SetUp() override
    {
        LineConFixture::SetUp();
        // The toolbar needs no custom controls: their categories stay out of the overall state.
        watcher.reset();
        cus.reset();
        QStandardPaths::setTestModeEnabled(true);
        // Paths remembered by an earlier test would change the folders suggested in the file
        // dialogs, so both settings start out absent.
        QSettings().remove(QLatin1String(Toolbar::UserPresetPathKey));
        QSettings().remove(QLatin1String(Toolbar::CsvReportPathKey));
        sync = qobject_cast<Tebil::SyncManagerAmp2 *>(deviceManager.syncManagerFor(device(0)));
        ASSERT_TRUE(sync);
        // The categories are held before the wait, and TearDown releases the same set.
        sync->holdCategories(held);
        ASSERT_TRUE(awaitInSync());
        syncer = device(0)->presetListSyncer();
        ASSERT_TRUE(syncer);
        // The toolbar works on the same live preset that the tests reach through sync->preset(),
        // so a value set there shows up in the toolbar as well.
        toolbar = std::make_unique<Toolbar>(sync->preset(), sync, &repository(), &tableAction);
        toolbar->show();
    }
    // Takes things down in the reverse order of SetUp: the toolbar uses the sync manager and its
    // preset, so it goes while both still exist, and the base fixture comes last.
    void TearDown() override
    {
        toolbar.reset();
        // The free-slot source is set for the whole program, not for one toolbar, so one left in
        // place by a test would carry over into the next.
        Tebik::setFreeSlotSource(nullptr);
        // The pointer is still null if SetUp ended before a sync manager was found.
        if (sync)
            sync->releaseCategories(held);
        LineConFixture::TearDown();
    }

    // Returns false if the state is not reached within ms milliseconds, so callers wrap it in
    // ASSERT_TRUE. The toolbar offers its preset actions in this state alone, which is why tests
    // wait here before they trigger the next one.
    bool awaitInSync(int ms = 8000)
    {
        return waitUntil([&] { return sync->overallLinkState() == AbstractSyncManager::InSync; }, ms);
    }
    // Finds a child by its object name in the form. Name and type must both match, otherwise the
    // result is nullptr: renaming a widget in the form means changing the name here too.
    template<typename T>
    T *part(const char *name) const
    {
        return toolbar->findChild<T *>(QString::fromLatin1(name));
    }
    QComboBox *selector() const { return part<QComboBox>("presetSelector"); }
    Tebik::LineEdit *presetNameEdit() const { return part<Tebik::LineEdit>("presetNameEdit"); }
    Tebik::LineEdit *deviceNameEdit() const { return part<Tebik::LineEdit>("deviceNameEdit"); }

    //! Which of the six user-preset and file actions are enabled, as "SROD EI" letters or "-".
    QString enabled() const
    {
        // The result has six characters in a fixed order, so a position tells which action is
        // meant even where it is greyed: "S--DEI" means that Revert and Overwrite are greyed and
        // the other four can be used.
        QString s;
        const QList<QPair<QAction *, QChar>> actions = {
            {toolbar->saveToNewAction(), 'S'},    {toolbar->revertAction(), 'R'},
            {toolbar->overwriteAction(), 'O'},    {toolbar->deleteAction(), 'D'},
            {toolbar->exportPresetAction(), 'E'}, {toolbar->importPresetAction(), 'I'}};
        for (const auto &a : actions)
            s += a.first->isEnabled() ? a.second : QChar('-');
        return s;
    }

    /*!
     * Why each of the six is greyed, as its tool tip says: "R: reason" for each greyed one, joined by " | ".
     * An enabled one whose tip still gives a reason shows as "R enabled: reason".
     */
    std::string reasons() const
    {
        QStringList result;
        const QList<QPair<QAction *, QChar>> actions = {
            {toolbar->saveToNewAction(), 'S'},    {toolbar->revertAction(), 'R'},
            {toolbar->overwriteAction(), 'O'},    {toolbar->deleteAction(), 'D'},
            {toolbar->exportPresetAction(), 'E'}, {toolbar->importPresetAction(), 'I'}};
        for (const auto &a : actions) {
            // An action without a tip of its own gives its text, shortened, as its tool tip.
            const QString own = QAction(a.first->text()).toolTip();
            // QAction makes its default tip from the text by dropping "..." and mnemonic marks:
            // "Export Current Preset to File..." gives "Export Current Preset to File". Comparing
            // with a fresh action of the same text tells that default from a reason, without
            // repeating Qt's rule here.
            const QString tip = a.first->toolTip() == own ? QString() : a.first->toolTip();
            // A greyed action is listed even without a reason, then as "R: " with nothing after
            // it, so a forgotten reason fails the comparison. An enabled one without a tip of its
            // own adds nothing, and six of those give an empty string.
            if (!a.first->isEnabled())
                result << QStringLiteral("%1: %2").arg(a.second).arg(tip);
            else if (!tip.isEmpty())
                result << QStringLiteral("%1 enabled: %2").arg(a.second).arg(tip);
        }
        return result.join(QStringLiteral(" | ")).toStdString();
    }

    //! Stores the live preset as a new user preset through the name edit and waits until it is active.
    void saveAsNew(const QString &name)
    {
        // The count is taken before anything is sent, because the wait below looks for exactly one
        // entry more: with one preset stored before, it waits for two.
        const int before = amp(0).presetList().entries().size();
        toolbar->beginSaveToNew();
        presetNameEdit()->setText(name);
        QTest::keyClick(presetNameEdit(), Qt::Key_Return);
        // The list grows, the new preset becomes active and the link settles in separate steps, so
        // all of them are awaited together. The active index is tested before it is dereferenced,
        // since it can be empty meanwhile. As in any googletest helper, a failed ASSERT leaves
        // this function but not the test that called it.
        ASSERT_TRUE(waitUntil(
            [&] {
                return amp(0).presetList().entries().size() == before + 1 && syncer->activeIndex()
                       && syncer->presetInfoList().name(*syncer->activeIndex()) == name && !syncer->activeDirty()
                       && sync->overallLinkState() == AbstractSyncManager::InSync;
            },
            8000))
            << amp(0).presetList().entries().size() << " " << before << " active "
            << (syncer->activeIndex() ? syncer->presetInfoList().name(*syncer->activeIndex()).toStdString() : "none")
            << " dirty " << syncer->activeDirty() << " link " << sync->overallLinkState();
    }

    //! Streams a change of the live preset, which the device marks as modified.
    void modifyLivePreset()
    {
        const TIAddr mute = Tebik::deviceOutputAddr(1).child(QStringLiteral("mute"));
        // The opposite of the present value, fixed once: setting a value that is already there
        // would be no change and would not mark the preset as modified.
        const bool changed = !sync->preset()->value(mute).toBool();
        sync->preset()->setValue(mute, changed);
        // The preset the device sends after a store or a recall can still be on its way, and takes the place of
        // the live one with the change: the change is made again on the preset that came.
        ASSERT_TRUE(waitUntil(
            [&] {
                // Both conditions are needed. If the value is still the changed one and just the
                // modified mark is missing, the device's answer is on its way and waiting is
                // enough; if the old value is back, the change was overwritten and must be made
                // again.
                if (!syncer->activeDirty() && sync->preset()->value(mute).toBool() != changed)
                    sync->preset()->setValue(mute, changed);
                return syncer->activeDirty() && sync->overallLinkState() == AbstractSyncManager::InSync;
            },
            8000))
            << "dirty " << syncer->activeDirty() << " link " << sync->overallLinkState();
    }

    // One set serves both holding and releasing, so that SetUp and TearDown cannot drift apart.
    const QSet<int> held{SyncCategory::Connection, SyncCategory::PresetList, SyncCategory::DeviceData,
                         SyncCategory::XoverPresetList, SyncCategory::Preset};
    // Stands in for the action that the toolbar's owner hands in. It is declared before the
    // toolbar, so it outlives it: members are destroyed in reverse order.
    QAction tableAction{QStringLiteral("Device Table")};
    ToolbarPrompt prompt;
    // Removed with its contents when the fixture goes, so tests may leave their exported files
    // behind.
    QTemporaryDir dir;
    // Neither sync nor syncer is owned here: both belong to the objects they were fetched from and
    // are valid until the base fixture's TearDown.
    Tebil::SyncManagerAmp2 *sync = nullptr;
    Tebik::PresetListSyncer *syncer = nullptr;
    std::unique_ptr<Toolbar> toolbar;
};

} // namespace

TEST_F(ToolbarTest, TheFormTheMenuAndTheSampleRates)
{
    EXPECT_EQ(toolbar->objectName(), "ZlineCon__Toolbar");
    EXPECT_EQ(deviceNameEdit()->text(), device(0)->name());
    // One more than the 22 characters a preset name may have, as the next test shows.
    EXPECT_EQ(presetNameEdit()->maxLength(), 23);
    auto *button = part<QPushButton>("presetMenuButton");
    EXPECT_TRUE(button->text().isEmpty());
    QStringList menu;
    for (QAction *a : button->menu()->actions())
        menu << (a->isSeparator() ? QStringLiteral("|") : a->text());
    // The order and the grouping by separators are part of the check, and the last entry is the
    // action passed to the constructor.
    EXPECT_EQ(menu, QStringList({"Save to New User Preset", "Revert to this Preset", "Overwrite this User Preset",
                                 "Delete this User Preset", "|", "Export Current Preset to File...",
                                 "Import Preset from File...", "Export List to Textfile...", "|", "Device Table"}));
    // The stack has two pages: "page" with the preset selector and "page_2" with the edit for a
    // new preset's name.
    EXPECT_EQ(part<QStackedWidget>("presetStack")->currentWidget()->objectName(), "page");

    auto *rates = part<QComboBox>("srSelector");
    ASSERT_EQ(rates->count(), 2);
    EXPECT_EQ(rates->itemText(0), "48 kHz");
    // The item's data is the number that goes into the live preset's samplerate, while the text is
    // for display.
    EXPECT_EQ(rates->itemData(0).toDouble(), 48000.0);
    EXPECT_EQ(rates->itemText(1), "96 kHz");
    EXPECT_EQ(rates->itemData(1).toDouble(), 96000.0);
}

TEST_F(ToolbarTest, NamesTypedOnBeyondWhatTheDeviceKeepsSaySo)
{
    const struct
    {
        Tebik::LineEdit *edit;
        const char *kept;
        const char *why;
    } fields[] = {{presetNameEdit(), "Main Hall Upper Left H", "A name has at most 22 characters."},
                  {deviceNameEdit(), "Main Hall Upper Left Hang Array", "A name has at most 31 characters."}};
    for (const auto &f : fields) {
        SCOPED_TRACE(f.edit->objectName().toStdString());
        // The text has 40 characters, more than either field keeps, so both must cut it: the
        // preset's name after 22, in the middle of "Hang", and the device's after 31, at the end
        // of "Array".
        ZuvTest::typeInto(f.edit, QStringLiteral("Main Hall Upper Left Hang Array Wing 207"));
        EXPECT_EQ(f.edit->text().toStdString(), f.kept);
        EXPECT_EQ(f.edit->toolTip().toStdString(), f.why);
    }
}

TEST_F(ToolbarTest, ActionsFollowLinkStateUserPresetModificationAndFreeSlots)
{
    // No stored preset is active; an unknown free-slot count leaves saving and importing open.
    EXPECT_EQ(enabled(), "S---EI");
    // A source that answers 0 means that the device is known to be full, unlike no source at all,
    // where the count is unknown. Saving and importing need a slot and close; exporting needs none
    // and stays open.
    Tebik::setFreeSlotSource([](const Tebik::PresetListSyncer *) { return 0; });
    toolbar->updateActions();
    EXPECT_EQ(enabled(), "----E-");
    Tebik::setFreeSlotSource(nullptr);
    toolbar->updateActions();

    saveAsNew(QStringLiteral("Mine"));
    EXPECT_EQ(selector()->currentText(), "Mine");
    EXPECT_EQ(enabled(), "S--DEI") << "a user preset can be deleted; nothing to revert or overwrite";
    modifyLivePreset();
    // The toolbar may follow the modified mark a little later than the syncer shows it, so the
    // letters are awaited.
    ASSERT_TRUE(waitUntil([&] { return enabled() == "SRODEI"; }, 5000)) << enabled().toStdString();
    EXPECT_EQ(selector()->currentText(), "Mine*");

    // Naming a new preset closes the six; Escape brings the selector back and sends nothing.
    const int stored = amp(0).presetList().entries().size();
    toolbar->beginSaveToNew();
    EXPECT_EQ(part<QStackedWidget>("presetStack")->currentWidget()->objectName(), "page_2");
    EXPECT_TRUE(presetNameEdit()->text().startsWith("Preset ")) << presetNameEdit()->text().toStdString();
    // The suggested name is wholly selected, so the first key typed replaces it.
    EXPECT_EQ(presetNameEdit()->selectedText(), presetNameEdit()->text());
    EXPECT_EQ(enabled(), "------");
    // Writing the list to a text file leaves the presets alone, so it is not closed together with
    // the six.
    EXPECT_TRUE(toolbar->exportListAction()->isEnabled());
    QTest::keyClick(presetNameEdit(), Qt::Key_Escape);
    EXPECT_FALSE(toolbar->isNamingNewPreset());
    EXPECT_EQ(part<QStackedWidget>("presetStack")->currentWidget()->objectName(), "page");
    EXPECT_EQ(enabled(), "SRODEI");
    // A store set off meanwhile would reach the amplifier before a command sent now.
    ASSERT_TRUE(ZuvTest::roundTrip(device(0)));
    EXPECT_EQ(amp(0).presetList().entries().size(), stored);

    // Out of sync only the list export stays.
    sync->setItemState(SyncCategory::Connection, AbstractSyncManager::Unreadable);
    // One category that is not in sync is enough to take the overall state out of sync. The state
    // is set by hand, the simulated amplifier itself keeps running.
    EXPECT_EQ(enabled(), "------");
    EXPECT_TRUE(toolbar->exportListAction()->isEnabled());
    EXPECT_TRUE(tableAction.isEnabled());
}

TEST_F(ToolbarTest, EachGreyedPresetEntrySaysWhyUntilItCanBeUsed)
{
    const std::string noneActive = "R: No preset of the device's list is active.";
    const std::string noUser = "No user preset is active.";
    const std::string noSlot = "The device has no free user preset slot: delete a user preset first.";
    const std::string unchanged = "The active preset has no unsaved changes.";
    // Gives what reasons() returns when the same reason greys all six: all("x") is "S: x | R: x |
    // O: x | D: x | E: x | I: x".
    const auto all = [](const std::string &reason) {
        return "S: " + reason + " | R: " + reason + " | O: " + reason + " | D: " + reason + " | E: " + reason
               + " | I: " + reason;
    };
    // noneActive already begins with its letter "R: ", while the other reasons are bare and get
    // theirs here. Saving, exporting and importing are open at this point and so do not appear.
    EXPECT_EQ(reasons(), noneActive + " | O: " + noUser + " | D: " + noUser);
    Tebik::setFreeSlotSource([](const Tebik::PresetListSyncer *) { return 0; });
    toolbar->updateActions();
    EXPECT_EQ(reasons(), "S: " + noSlot + " | " + noneActive + " | O: " + noUser + " | D: " + noUser + " | I: " + noSlot);
    Tebik::setFreeSlotSource(nullptr);
    toolbar->updateActions();

    saveAsNew(QStringLiteral("Mine"));
    // The preset just stored equals the live one, so there is nothing to revert or to overwrite;
    // the reason is now the missing change and no longer the missing user preset.
    EXPECT_EQ(reasons(), "R: " + unchanged + " | O: " + unchanged);
    modifyLivePreset();
    ASSERT_TRUE(waitUntil([&] { return enabled() == "SRODEI"; }, 5000)) << enabled().toStdString();
    EXPECT_EQ(reasons(), "") << "an entry that can be used gives no reason";

    toolbar->beginSaveToNew();
    EXPECT_EQ(reasons(), all("The new preset is being named: finish or cancel that first."));
    QTest::keyClick(presetNameEdit(), Qt::Key_Escape);
    EXPECT_EQ(reasons(), "");

    sync->setItemState(SyncCategory::Connection, AbstractSyncManager::Unreadable);
    const std::string inSync = "Waits until the device is in sync.";
    EXPECT_EQ(reasons(), all(inSync));
    // The menu shows the reason where the pointer rests on the greyed entry, as the window system asks for it.
    QMenu *menu = part<QPushButton>("presetMenuButton")->menu();
    ASSERT_TRUE(menu);
    // The menu has to be shown first, so that its entries are laid out and actionGeometry() gives
    // the place where the entry really is.
    menu->popup(QPoint(0, 0));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    const QPoint at = menu->actionGeometry(toolbar->overwriteAction()).center();
    // The event carries the position twice, within the menu and on the screen. It is sent straight
    // to the menu, which spares the test from moving the pointer and waiting for the tip's delay.
    QHelpEvent help(QEvent::ToolTip, at, menu->mapToGlobal(at));
    QApplication::sendEvent(menu, &help);
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text().toStdString(), inSync);
    // The tool tip is one for the whole application, so it is hidden before the next test can find
    // it.
    QToolTip::hideText();
    menu->hide();
}

// Overwrite and Revert each say in the status line what they did: otherwise only the "*" went from the
// preset's name, and nothing said the device took it.
TEST_F(ToolbarTest, OverwritingOrRevertingTheActiveUserPresetSaysSoInTheStatusLine)
{
    QMainWindow window;
    // The window becomes the toolbar's parent and would delete it along with itself, although the
    // fixture's unique_ptr owns it. The guard below is declared after the window and so runs
    // before the window's destructor, even when an ASSERT ends the test early.
    window.setCentralWidget(toolbar.get());
    // The fixture deletes the toolbar itself.
    const auto release = qScopeGuard([&] { toolbar->setParent(nullptr); });
    window.show();
    saveAsNew(QStringLiteral("Mine"));
    struct {
        QAction *action;
        QString said;
    } cases[] = {{toolbar->overwriteAction(), QStringLiteral("The user preset \"Mine\" is overwritten.")},
                 {toolbar->revertAction(), QStringLiteral("Reverted to the stored preset \"Mine\".")}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.said.toStdString());
        // Cleared on each pass, so that a message left over from before cannot satisfy the wait
        // below.
        window.statusBar()->clearMessage();
        // Each pass needs a change of its own: the overwrite of the first pass leaves the preset
        // unmodified, and Revert would be greyed.
        modifyLivePreset();
        ASSERT_TRUE(waitUntil([&] { return enabled() == "SRODEI"; }, 5000)) << enabled().toStdString();
        ASSERT_EQ(selector()->currentText(), "Mine*");

        c.action->trigger();
        EXPECT_TRUE(waitUntil([&] { return window.statusBar()->currentMessage() == c.said; }, 8000))
            << window.statusBar()->currentMessage().toStdString();
        // The message alone does not prove the result, so the modified mark must also be gone from
        // both the syncer and the selector's text.
        EXPECT_TRUE(waitUntil([&] { return !syncer->activeDirty() && selector()->currentText() == "Mine"; }, 8000))
            << selector()->currentText().toStdString();
    }
}

TEST_F(ToolbarTest, ADiscardQuestionGuardsAModifiedPresetAndRevertAndDeleteAskNothing)
{
    saveAsNew(QStringLiteral("One"));
    saveAsNew(QStringLiteral("Two"));
    modifyLivePreset();
    // Compared with the count after the cancelled switch, so recalls sent earlier in the test do
    // not matter.
    const int recalls = commands(0, [](const Tebik::BasicHeader &h) { return isWriteOf(h, RecallMessage); });

    prompt.answer = QMessageBox::Cancel;
    selector()->setCurrentIndex(selector()->findText(QStringLiteral("One")));
    // The whole list is compared, which also proves that one choice in the selector asks one
    // question.
    EXPECT_EQ(prompt.boxes, QStringList({"Discard Changes to Current Preset? / Switching Preset will irrevocably "
                                         "discard the unsaved changes made to the current preset."}));
    EXPECT_TRUE(prompt.buttonTexts.contains("Switch Preset and Discard Changes"));
    EXPECT_EQ(selector()->currentText(), "Two*") << "the active preset stays selected";
    // A recall sent meanwhile would reach the amplifier before a command sent now.
    ASSERT_TRUE(ZuvTest::roundTrip(device(0)));
    EXPECT_EQ(commands(0, [](const Tebik::BasicHeader &h) { return isWriteOf(h, RecallMessage); }), recalls);

    // The same choice is made again, now with the other answer. This works because the cancelled
    // attempt put the selector back on "Two", so choosing "One" is a change of index once more.
    prompt.answer = QMessageBox::Discard;
    selector()->setCurrentIndex(selector()->findText(QStringLiteral("One")));
    ASSERT_TRUE(waitUntil(
        [&] { return syncer->activeIndex() && syncer->presetInfoList().name(*syncer->activeIndex()) == "One"; }, 8000));
    ASSERT_TRUE(awaitInSync());
    EXPECT_EQ(selector()->currentText(), "One");

    // Revert recalls the selected preset again, without a question.
    modifyLivePreset();
    // The list still holds the two discard questions from above; once emptied, it tells whether
    // Revert asked anything.
    prompt.boxes.clear();
    toolbar->revertAction()->trigger();
    ASSERT_TRUE(waitUntil([&] { return !syncer->activeDirty(); }, 8000));
    EXPECT_TRUE(prompt.boxes.isEmpty());

    // Delete erases the active user preset.
    ASSERT_TRUE(awaitInSync());
    // "One" is active since the switch, so it is the one erased and "Two" remains.
    toolbar->deleteAction()->trigger();
    ASSERT_TRUE(waitUntil([&] { return amp(0).presetList().entries().size() == 1; }, 8000));
    EXPECT_EQ(amp(0).presetList().entries().first().name, "Two");
    EXPECT_EQ(commands(0, [](const Tebik::BasicHeader &h) { return isWriteOf(h, DeleteMessage); }), 1);
}

TEST_F(ToolbarTest, ARejectedRecallIsReportedInABox)
{
    saveAsNew(QStringLiteral("One"));
    saveAsNew(QStringLiteral("Two"));
    // The simulated amplifier refuses recalls and takes everything else. It is set after both
    // presets are stored, so that it meets the recall from the selector below.
    amp(0).refuseBusy = [](const Tebik::BasicHeader &h) { return isWriteOf(h, RecallMessage); };
    // The active preset is unmodified, so no discard question comes first and the first box is the
    // one about the failure.
    selector()->setCurrentIndex(selector()->findText(QStringLiteral("One")));
    ASSERT_TRUE(waitUntil([&] { return !prompt.boxes.isEmpty(); }, 8000));
    EXPECT_TRUE(prompt.boxes.first().startsWith("Preset Recall Failed / Preset recall was rejected by"))
        << prompt.boxes.first().toStdString();

    // Aborted and timed-out recalls go to the link state only.
    const struct
    {
        Tebik::AbstractRequest::FailureReason reason;
        bool box;
    } cases[] = {{Tebik::AbstractRequest::Aborted, false},
                 {Tebik::AbstractRequest::TimedOut, false},
                 {Tebik::AbstractRequest::Rejected, true},
                 {Tebik::AbstractRequest::Error, true}};
    for (const auto &c : cases) {
        prompt.boxes.clear();
        // Called directly, since a refusal by the amplifier covers one of the four reasons at
        // most. The boxes are cleared on each pass, so the size is that of this call alone.
        toolbar->showRecallError(nullptr, c.reason);
        EXPECT_EQ(prompt.boxes.size(), c.box ? 1 : 0) << c.reason;
    }
}

TEST_F(ToolbarTest, OnlyAChangedDeviceNameIsSent)
{
    // Counts the writes of device data that have reached the amplifier so far; a difference
    // between two calls tells what was sent in between.
    const auto writes = [&] {
        return commands(0, [](const Tebik::BasicHeader &h) { return isWriteOf(h, DeviceDataMessage); });
    };
    const int before = writes();
    const QString name = device(0)->name();
    deviceNameEdit()->setText(name);
    // The signal is emitted by hand, as if the user had finished editing, so the test needs
    // neither keyboard focus nor an active window.
    Q_EMIT deviceNameEdit()->editingFinished();
    // A write sent meanwhile would reach the amplifier before a command sent now.
    ASSERT_TRUE(ZuvTest::roundTrip(device(0)));
    EXPECT_EQ(writes(), before);

    deviceNameEdit()->setText(QStringLiteral("Stage Left"));
    // Cancelling must put the device's name back into the field, as the text typed before would
    // otherwise stay there unsent.
    Q_EMIT deviceNameEdit()->editingCancelled();
    EXPECT_EQ(deviceNameEdit()->text(), name) << "Escape shows the device's name again";

    deviceNameEdit()->setText(QStringLiteral("Stage Left"));
    Q_EMIT deviceNameEdit()->editingFinished();
    ASSERT_TRUE(waitUntil([&] { return device(0)->name() == "Stage Left"; }, 8000));
    EXPECT_EQ(deviceNameEdit()->text(), "Stage Left");
}

TEST_F(ToolbarTest, TheNameTypedLastIsTheOneTheDeviceKeeps)
{
    // Typed back before the device took the new name: the device still bears the old one, which the field then
    // holds again, while the new one is on its way.
    const QString name = device(0)->name();
    // Nothing is awaited between the two edits. Comparing the second name with the device's
    // present one would find them equal and send nothing, and the device would end up as "Stage
    // Left"; so the toolbar must also reckon with the name still on its way.
    deviceNameEdit()->setText(QStringLiteral("Stage Left"));
    Q_EMIT deviceNameEdit()->editingFinished();
    deviceNameEdit()->setText(name);
    Q_EMIT deviceNameEdit()->editingFinished();
    ASSERT_TRUE(ZuvTest::roundTrip(device(0)));
    ASSERT_TRUE(awaitInSync());
    // Checked after the round trip and the sync, when both names have had their turn, so that a
    // late "Stage Left" would show in the device or in the field.
    EXPECT_EQ(device(0)->name().toStdString(), name.toStdString());
    EXPECT_EQ(deviceNameEdit()->text().toStdString(), name.toStdString());
}

TEST_F(ToolbarTest, ANameBeingEditedIsNotSentWhenTheToolbarGoes)
{
    const auto writes = [&] {
        return commands(0, [](const Tebik::BasicHeader &h) { return isWriteOf(h, DeviceDataMessage); });
    };
    toolbar->activateWindow();
    // A widget gets the keyboard focus only in the active window. Without it the edit would have
    // no focus to lose and the test would pass without checking anything.
    ASSERT_TRUE(QTest::qWaitForWindowActive(toolbar.get()));
    deviceNameEdit()->setFocus();
    ASSERT_TRUE(deviceNameEdit()->hasFocus());
    deviceNameEdit()->setText(QStringLiteral("Half Typed"));
    // Taken after the text is set and before the toolbar goes, so that a write caused by the
    // teardown alone makes the difference.
    const int before = writes();
    // The teardown takes the edit's focus (its editingFinished) after the
    // toolbar itself is gone.
    toolbar.reset();
    // A write sent meanwhile would reach the amplifier before a command sent now.
    ASSERT_TRUE(ZuvTest::roundTrip(device(0)));
    EXPECT_EQ(writes(), before);
    EXPECT_NE(device(0)->name(), "Half Typed");
}

TEST_F(ToolbarTest, ExportedPresetsCarryTheirNameAndImportOnlyWhatTheDeviceCanPlay)
{
    saveAsNew(QStringLiteral("Club Setup"));
    QSettings().setValue(QLatin1String(Toolbar::UserPresetPathKey), dir.path());

    // Unmodified: the selector's text is suggested and the preset keeps its name.
    prompt.savePath = dir.filePath(QStringLiteral("kept.tvdp"));
    // The dialog is answered by the prompt inside this call, and the file can be read as soon as
    // trigger() returns.
    toolbar->exportPresetAction()->trigger();
    EXPECT_EQ(prompt.dialogs.last(), "Export User Preset...");
    EXPECT_EQ(prompt.suggested.last(), dir.filePath(QStringLiteral("Club Setup.tvdp")));
    EXPECT_EQ(prompt.filters.last(), "User Presets (*.tvdp);;Binary for Debugging (*.bin)");
    std::unique_ptr<Tebik::DPreset> kept = Tebik::readPresetXmlFile(prompt.savePath, &repository());
    ASSERT_TRUE(kept);
    EXPECT_EQ(Tebik::deviceNameOf(*kept), "Club Setup");
    // The setting takes the full path of the file. The next export still suggests a name in the
    // same folder, so the toolbar uses just the folder part of it.
    EXPECT_EQ(QSettings().value(QLatin1String(Toolbar::UserPresetPathKey)).toString(), prompt.savePath);

    // Modified: "Export from" the device is suggested and the chosen file names the preset, cleaned.
    modifyLivePreset();
    prompt.savePath = dir.filePath(QStringLiteral("Late Show!"));
    toolbar->exportPresetAction()->trigger();
    EXPECT_EQ(prompt.suggested.last(), dir.filePath(QStringLiteral("Export from %1.tvdp").arg(device(0)->name())));
    const QString renamedPath = dir.filePath(QStringLiteral("Late Show!.tvdp"));
    std::unique_ptr<Tebik::DPreset> renamed = Tebik::readPresetXmlFile(renamedPath, &repository());
    ASSERT_TRUE(renamed) << "the chosen filter's suffix was added";
    // The exclamation mark became an underscore in the preset's name, while the file keeps the
    // name the user typed.
    EXPECT_EQ(Tebik::deviceNameOf(*renamed), "Late Show_");

    // The debugging filter writes the binary image.
    prompt.chosenFilter = 1;
    // Again a path without a suffix: the second filter now makes it "image.bin".
    prompt.savePath = dir.filePath(QStringLiteral("image"));
    toolbar->exportPresetAction()->trigger();
    QFile image(dir.filePath(QStringLiteral("image.bin")));
    ASSERT_TRUE(image.open(QIODevice::ReadOnly));
    const QByteArray bytes = image.readAll();
    EXPECT_GT(bytes.size(), 64);
    EXPECT_FALSE(bytes.startsWith("<")) << "an image, not XML";

    // A failed write is reported and not remembered.
    prompt.chosenFilter = 0;
    // The folder does not exist and is not created for the export, so the write must fail.
    prompt.savePath = dir.filePath(QStringLiteral("missing/folder/x.tvdp"));
    toolbar->exportPresetAction()->trigger();
    EXPECT_EQ(prompt.criticals.value(0).toStdString(),
              ("Error Exporting Preset / The preset could not be exported to " + prompt.savePath + ".").toStdString());
    EXPECT_EQ(QSettings().value(QLatin1String(Toolbar::UserPresetPathKey)).toString(), dir.filePath("image.bin"));

    // Import: the first export goes back to the device as another user preset,
    // under a name of its own beside the one it was exported from; a second
    // import takes the next free name.
    ASSERT_TRUE(awaitInSync());
    // One preset is stored here, "Club Setup", so the imports below bring the list to two and then
    // three.
    const int stored = amp(0).presetList().entries().size();
    prompt.openPath = dir.filePath(QStringLiteral("kept.tvdp"));
    toolbar->importPresetAction()->trigger();
    EXPECT_EQ(prompt.dialogs.last(), "Import User Preset...");
    EXPECT_EQ(prompt.filters.last(), "User Presets (*.tvdp)");
    ASSERT_TRUE(waitUntil([&] { return amp(0).presetList().entries().size() == stored + 1; }, 8000));
    // The file holds the name "Club Setup", which the device already has, so a number is added to
    // keep the names apart.
    EXPECT_EQ(amp(0).presetList().entries().last().name, "Club Setup 1");
    // Importing is offered in sync alone, and the first import changes the preset list, so the
    // second has to wait for the link to settle.
    ASSERT_TRUE(awaitInSync());
    toolbar->importPresetAction()->trigger();
    ASSERT_TRUE(waitUntil([&] { return amp(0).presetList().entries().size() == stored + 2; }, 8000));
    EXPECT_EQ(amp(0).presetList().entries().last().name, "Club Setup 2");
}

TEST_F(ToolbarTest, ImportRefusesUnreadableForeignAndUnplayablePresets)
{
    QSettings().setValue(QLatin1String(Toolbar::UserPresetPathKey), dir.path());
    const int stored = amp(0).presetList().entries().size();

    // Not a preset file at all.
    const QString garbage = dir.filePath(QStringLiteral("garbage.tvdp"));
    {
        // The block closes the file, which flushes its content to disk before the import reads it.
        QFile f(garbage);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<configuration><device");
    }
    prompt.openPath = garbage;
    toolbar->importPresetAction()->trigger();
    EXPECT_EQ(prompt.criticals.value(0), "Error Importing Preset / The preset file " + garbage + " could not be read.");
    // A file that cannot be read leaves the remembered path as it was, unlike the readable but
    // unplayable one at the end of this test.
    EXPECT_EQ(QSettings().value(QLatin1String(Toolbar::UserPresetPathKey)).toString(), dir.path());

    // A preset of configuration type 4000 is no user preset.
    const Tebik::PresetDescription *description = repository().presetDescription(4000);
    ASSERT_TRUE(description);
    auto live = std::make_unique<Tebik::DPreset>(description);
    live->setConfigTypeId(4000);
    // The markup in the name shows whether the box takes it as text: the format check below would
    // fail if the name could be drawn in bold.
    live->setValue(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}, QStringLiteral("<b>Live</b>"));
    const QString foreign = dir.filePath(QStringLiteral("live.tvdp"));
    live->save(foreign);
    prompt.openPath = foreign;
    toolbar->importPresetAction()->trigger();
    EXPECT_EQ(prompt.criticals.value(1), "Error Importing Preset / The preset \"<b>Live</b>\" is not of a supported type.");
    EXPECT_EQ(prompt.formats.value(1), Qt::PlainText) << "names from files are never markup";

    // A user preset whose channel plays a speaker preset the device does not hold.
    prompt.savePath = dir.filePath(QStringLiteral("own.tvdp"));
    // An export of the live preset gives a valid file of the right type, so the reference written
    // below is what the import has to object to.
    toolbar->exportPresetAction()->trigger();
    std::unique_ptr<Tebik::DPreset> own = Tebik::readPresetXmlFile(prompt.savePath, &repository());
    ASSERT_TRUE(own);
    // The input must exist before a reference can be written below it.
    own->setChildCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("input"), 1);
    Tebil::writeSpeakerPresetRef(*own, inputAddr(0).child(QStringLiteral("speaker-preset-ref")),
                                 {QStringLiteral("nowhere"), QStringLiteral("spk"), QStringLiteral("yx.line")});
    const QString unplayable = dir.filePath(QStringLiteral("unplayable.tvdp"));
    own->save(unplayable);
    prompt.openPath = unplayable;
    toolbar->importPresetAction()->trigger();
    // The third message of this test: each refused import adds one, which is why the index rises
    // from 0 to 2.
    EXPECT_EQ(prompt.criticals.value(2),
              QStringLiteral("Error Importing Preset / The preset \"%1\" refers to a speaker preset that is not "
                             "found on the device \"%2\".")
                  .arg(Tebik::deviceNameOf(*own), device(0)->name()));
    // This file was read and is of a supported type, so its path is kept although the import was
    // refused.
    EXPECT_EQ(QSettings().value(QLatin1String(Toolbar::UserPresetPathKey)).toString(), unplayable)
        << "the path is remembered all the same";
    // A store sent meanwhile would reach the amplifier before a command sent now.
    ASSERT_TRUE(ZuvTest::roundTrip(device(0)));
    EXPECT_EQ(amp(0).presetList().entries().size(), stored) << "nothing was stored";
}

TEST_F(ToolbarTest, ThePresetListIsWrittenAsTabSeparatedText)
{
    saveAsNew(QStringLiteral("First"));
    saveAsNew(QStringLiteral("Second"));
    QSettings().setValue(QLatin1String(Toolbar::CsvReportPathKey), dir.path());
    prompt.savePath = dir.filePath(QStringLiteral("list"));
    toolbar->exportListAction()->trigger();
    EXPECT_EQ(prompt.dialogs.last(), "Export Preset List as Textfile (CSV)...");
    EXPECT_EQ(prompt.suggested.last(), dir.filePath(QStringLiteral("presetlist_%1.csv").arg(device(0)->name())));
    EXPECT_EQ(prompt.filters.last(), "Plain Text (*.csv)");
    QFile file(dir.filePath(QStringLiteral("list.csv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    // One line of headings and one for each of the two user presets; the empty part after the last
    // line break is skipped.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines.at(0), "#\tBank\tIndex\tName");
    // The first column counts the lines from 1, and the bank is written in hexadecimal. Its value
    // is not fixed here, just its form.
    EXPECT_TRUE(lines.at(1).startsWith("1\t0x")) << lines.at(1).toStdString();
    EXPECT_TRUE(lines.at(1).endsWith("\tFirst"));
    EXPECT_TRUE(lines.at(2).endsWith("\tSecond"));
    // The setting still holds a folder here, while the one for user presets takes the path of the
    // file itself.
    EXPECT_EQ(QSettings().value(QLatin1String(Toolbar::CsvReportPathKey)).toString(), dir.path());

    // A folder that cannot take the file: reported, the old setting stays.
    prompt.savePath = dir.filePath(QStringLiteral("missing/list.csv"));
    // The missing folder makes opening the file fail, which must lead to a message and not to a
    // silent loss of the list.
    toolbar->exportListAction()->trigger();
    EXPECT_EQ(prompt.criticals.value(0), "Failed Exporting Preset List / The file \"" + prompt.savePath
                                             + "\" could not be opened for writing.");
}

TEST_F(ToolbarTest, TheSampleRateIsChosenOnlyWhileNoChannelExists)
{
    auto *rates = part<QComboBox>("srSelector");
    Tebik::DPreset *live = sync->preset();
    const TIAddr device{QStringLiteral("device")};
    const TIAddr rate{QStringLiteral("device"), QStringLiteral("samplerate")};
    // The channel count is set on the live preset directly, and the selector follows at once, so
    // nothing is awaited before the next checks.
    live->setChildCount(device, QStringLiteral("input"), 0);
    EXPECT_TRUE(rates->isEnabled());
    EXPECT_TRUE(rates->toolTip().isEmpty());
    rates->setCurrentIndex(1);
    EXPECT_EQ(live->value(rate).toDouble(), 96000.0);
    // The live preset on the host has the new rate immediately; the amplifier gets it over the
    // network, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return amp(0).livePreset()->value(rate).toDouble() == 96000.0; }, 8000));

    // The other direction: a rate that comes in through the preset, and not from the selector,
    // must show there too.
    live->setValue(rate, 48000.0);
    EXPECT_EQ(rates->currentText(), "48 kHz") << "the selector follows the preset";
    live->setChildCount(device, QStringLiteral("input"), 1);
    EXPECT_FALSE(rates->isEnabled()) << "disabled as soon as a channel exists";
    EXPECT_EQ(rates->toolTip().toStdString(),
              "The sample rate is chosen while the device has no channel: delete the channels to change it.");
}

TEST_F(ToolbarTest, WithoutAFreeUserSlotSavingAndImportingSaySoInsteadOfFailingHard)
{
    QSettings().setValue(QLatin1String(Toolbar::UserPresetPathKey), dir.path());
    prompt.savePath = dir.filePath(QStringLiteral("own.tvdp"));
    // The export needs no free slot. It is done first to have a valid file for the import at the
    // end, and the empty list of messages shows that it worked.
    toolbar->exportPresetAction()->trigger();
    ASSERT_TRUE(prompt.criticals.isEmpty());

    // Every user position is taken by uploads already scheduled.
    int reserved = 0;
    // Positions are reserved until the syncer throws. The bound of 256 ends the loop even if it
    // does not; reserved counts the successes, so 255 means that the 256th attempt threw.
    try {
        for (; reserved < 256; ++reserved)
            syncer->scheduleFreeIndex(1);
    } catch (const Tebik::SchedulePresetIdxFailed &) {
    }
    ASSERT_EQ(reserved, 255);

    // With no free-slot source set the count is unknown and saving stays open, so the lack of a
    // slot comes to light when the name is confirmed. The same holds for the import below.
    toolbar->beginSaveToNew();
    presetNameEdit()->setText(QStringLiteral("No Room"));
    QTest::keyClick(presetNameEdit(), Qt::Key_Return);
    EXPECT_EQ(prompt.criticals.value(0),
              QStringLiteral("Error Saving Preset / The device \"%1\" has no free slot for another user preset.")
                  .arg(device(0)->name()));
    // The failed save also closes the name edit, so the user is not left on a page whose name
    // cannot be stored.
    EXPECT_FALSE(toolbar->isNamingNewPreset());

    prompt.openPath = prompt.savePath;
    toolbar->importPresetAction()->trigger();
    EXPECT_EQ(prompt.criticals.value(1),
              QStringLiteral("Error Importing Preset / The device \"%1\" has no free slot for another user preset.")
                  .arg(device(0)->name()));
    // The reservations are made on the host and store nothing, and neither failed attempt sent a
    // preset, so the amplifier's list is still empty.
    EXPECT_TRUE(amp(0).presetList().entries().isEmpty());
}
