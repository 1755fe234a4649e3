// The channel commands of the line controller over the real sync manager of a
// simulated amplifier on loopback UDP, a crossover preset model that knows two
// speaker presets, and channel preset files written and read back: the menus
// and their enabled states, copy and paste, save and load, delete and
// duplicate, each arriving at the device in one submission.
#include "zlineconfixture.h"

#include "archivefixture.h"

#include "zuv/zlinecon/channel/actionmanager.h"
#include "zuv/zlinecon/channel/channeldialogs.h"

#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/binpreset/infolists/xoverpresetinfolist.h"
#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/config/presetxmlreader.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebil/devices/synccategory.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/devpresets/lists/speakerpresetupload.h"
#include "tebil/devpresets/lists/xoverpresetlistmodel.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/tables/logicalchannelmimedata.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace LineConTest;
using Tebik::deviceInputAddr;
using Tebik::deviceOutputAddr;
using ZlineCon::ActionManager;
using ZlineCon::ChannelDialogs;

namespace {

// Triggers the QActions of ActionManager and reads the outcome in three places: the sync manager's
// preset, the questions logged by the scripted dialogs, and the live preset held by the simulated
// amplifier. The fixture fills the amplifier before SetUp connects to it, and the manager is built
// only once the preset is in sync. A test sets the answer fields of ScriptedDialogs and
// ScriptedPrompt first, triggers an action, then checks what they were asked. Routing is written
// as one channel number per output, with 255 for an output that carries none. The settings key and
// the clipboard outlive a single test, so the key is cleared for each one and clipboard tests set
// their own start.
const Tebik::XoverPresetId WideTop{QStringLiteral("wide"), QStringLiteral("top"), QStringLiteral("line")};
// The three ids stand in the order preset, speaker component, product line, so this is preset
// "cardioid" of component "sub" in "line".
const Tebik::XoverPresetId Sub{QStringLiteral("cardioid"), QStringLiteral("sub"), QStringLiteral("line")};
// Never added to the preset model. The tests write its preset id over a valid reference, and that
// one field is enough to make the reference unresolvable.
const Tebik::XoverPresetId Unknown{QStringLiteral("gone"), QStringLiteral("gone"), QStringLiteral("gone")};

QString tag(const char *t)
{
    return QString::fromLatin1(t);
}

//! Answers the paste and output dialogs as the test says and keeps what it was asked.
class ScriptedDialogs : public ChannelDialogs
{
public:
    // Logs the question before answering, so a cancelled dialog leaves a trace too. The speaker
    // state is 0 when the copied speaker preset can be applied, 1 when that preset is unknown and
    // 2 when the target cannot get enough outputs.
    std::optional<PasteChoices> choosePasteSettings(const QString &title, int speakerState, QWidget *) override
    {
        pasteTitles << title;
        speakerStates << speakerState;
        return paste;
    }
    // With no callback set it returns an empty address, which the manager takes as a cancelled
    // dialog. The callback may edit the working preset before it returns the channel's address.
    Tebik::TIAddr arrangeOutputs(Tebik::DPreset &work, const Tebik::XoverPresetInfoProvider &, const Tebik::TIAddr &channel,
                                 QWidget *) override
    {
        arranged << channel;
        return arrange ? arrange(work, channel) : Tebik::TIAddr();
    }

    // An empty optional is a cancelled dialog, and that is the state each test starts with.
    std::optional<PasteChoices> paste;
    // Plays the user who places the outputs by hand: it changes the routing in the preset it is
    // given and returns where the channel is.
    std::function<Tebik::TIAddr(Tebik::DPreset &, const Tebik::TIAddr &)> arrange;
    QStringList pasteTitles;
    QList<int> speakerStates;
    QList<Tebik::TIAddr> arranged;
};

//! Answers file dialogs and message boxes, and keeps what they were asked.
class ScriptedPrompt : public Tebik::Prompt
{
public:
    void critical(QWidget *, const QString &title, const QString &text, Qt::TextFormat) override { criticals << title + " / " + text; }
    // The box is never shown. The button is found by its exact text, and a text that matches none
    // gives null, as if no button had been chosen.
    QAbstractButton *exec(QMessageBox &box) override
    {
        boxes << box.windowTitle() + " / " + box.text();
        for (QAbstractButton *button : box.buttons()) {
            if (button->text() == clickText)
                return button;
        }
        return nullptr;
    }
    // The returned path may lack the suffix, which is how a test sees whether the save command
    // completes it.
    QString getSaveFileName(QWidget *, const QString &caption, const QString &directory, const QString &filter,
                            QString *selectedFilter) override
    {
        asked << caption + " | " + directory + " | " + filter;
        // The caller may pass null when it has no interest in the filter. Otherwise the offered
        // filter counts as the chosen one.
        if (selectedFilter)
            *selectedFilter = filter;
        return savePath;
    }
    // An empty path, the default, stands for a cancelled file dialog.
    QString getOpenFileName(QWidget *, const QString &caption, const QString &directory, const QString &filter) override
    {
        asked << caption + " | " + directory + " | " + filter;
        return openPath;
    }

    QString clickText;
    QString savePath;
    QString openPath;
    QStringList criticals;
    QStringList boxes;
    QStringList asked;
};

/*!
 * An amplifier whose live preset has four channels and four outputs:
 * "Main" (gain -3 dB, two EQ bands, the 2-channel top preset) on outputs 0
 * and 1, "Low" (the 1-channel sub preset) on output 2, two unused channels,
 * output 3 free.
 */
class Actions : public LineConFixture
{
protected:
    // Everything the amplifier should hold is written here, before SetUp asks for synchronisation,
    // so that the first preset to arrive already has these values.
    Actions()
    {
        // Sends Qt's standard paths to the test locations instead of the user's own.
        QStandardPaths::setTestModeEnabled(true);
        // QSettings persist between tests and even between runs. A path left behind would change
        // the folder and the stored value that the save and load tests compare.
        QSettings().remove(ActionManager::ChannelPresetPathKey);
        live = Tebil::createDefaultPresetForType(&repository(), amp2TypeId());
        // Entry k is the channel feeding output k: outputs 0 and 1 carry channel 0, output 2
        // carries channel 1, and output 3 is free.
        route(*live, {0, 0, 1, 255});
        // These values are the fingerprint that copy, save and load have to carry over. Channel 1
        // keeps a gain of 0.0, so a -3.0 found there can only have come from here.
        live->setValue(inputAddr(0).child(tag("name")), QStringLiteral("Main"));
        live->setValue(inputAddr(0).child(tag("gain")), -3.0);
        live->setValue(inputAddr(0).child(tag("delay192")), 480);
        live->setValue(inputAddr(0).child(tag("colour")), QColor(200, 10, 20));
        live->setValue(inputAddr(0).child(tag("inputtype")), 2);
        // The two bands are created before their values are written, and the tests compare this
        // count on the target channel.
        live->setChildCount(inputAddr(0), tag("eq"), 2);
        live->setValue(eqAddr(0, 0).child(tag("frequency")), 250.0);
        live->setValue(eqAddr(0, 1).child(tag("frequency")), 4000.0);
        live->setValue(eqAddr(0, 1).child(tag("gain")), -2.0);
        live->setValue(inputAddr(1).child(tag("name")), QStringLiteral("Low"));
        Tebil::writeSpeakerPresetRef(*live, inputAddr(0).child(tag("speaker-preset-ref")), WideTop);
        Tebil::writeSpeakerPresetRef(*live, inputAddr(1).child(tag("speaker-preset-ref")), Sub);
        amp(0).setLivePreset(*live);

        Tebik::XoverPresetInfoList known;
        // The number of channel categories in an info is the number of outputs the preset needs:
        // two here, one for the next.
        known.addInfo(info(WideTop, 2));
        known.addInfo(info(Sub, 1));
        // Own infos are those of the device itself. Presets listed here need no upload, unlike the
        // ones a library adds later.
        xovers.setOwnPresetInfos(known);
        Tebik::Prompt::install(&prompt);
    }
    // The prompt is a member and dies right after this body, so the installed pointer has to be
    // taken back first.
    ~Actions() override { Tebik::Prompt::install(nullptr); }

    void SetUp() override
    {
        LineConFixture::SetUp();
        // The cast gives null when the device has a manager of another kind, and the assertion
        // then ends the setup before anything uses it.
        sync = qobject_cast<Tebil::SyncManagerAmp2 *>(deviceManager.syncManagerFor(device(0)));
        ASSERT_TRUE(sync);
        // Holding the categories is what asks for the connection and the preset. TearDown releases
        // the same two.
        sync->holdCategories({Tebil::SyncCategory::Connection, Tebil::SyncCategory::Preset});
        // Synchronisation runs over UDP in the event loop, so the preset may be used only after
        // this wait, which gives up after 8000 ms.
        ASSERT_TRUE(waitUntil([&] { return sync->linkState(Tebil::SyncCategory::Preset) == Tebil::AbstractSyncManager::InSync; }, 8000));
        // Proves that the preset came from the amplifier and is not a default one made locally.
        ASSERT_EQ(preset().value(inputAddr(0).child(tag("name"))).toString(), "Main");
        // The manager gets plain pointers to members of the fixture, so these must outlive it.
        manager = std::make_unique<ActionManager>(sync, &repository(), &xovers, &library, nullptr);
        manager->setChannelDialogs(&dialogs);
    }
    void TearDown() override
    {
        // The manager goes first because it works on the sync manager and the lists. The
        // categories are released while the sync manager still exists, and only then does the base
        // class clean up.
        manager.reset();
        if (sync)
            sync->releaseCategories({Tebil::SyncCategory::Connection, Tebil::SyncCategory::Preset});
        LineConFixture::TearDown();
    }

    // Builds the entry a device would list for a preset. The names just repeat the ids, since the
    // tests find presets by id.
    static Tebik::XoverPresetInfoList::Info info(const Tebik::XoverPresetId &id, int channels)
    {
        Tebik::XoverPresetInfoList::Info i;
        i.productLineId = id.productLineId;
        i.speakerComponentId = id.speakerComponentId;
        i.presetId = id.presetId;
        i.productLineName = QStringLiteral("Line");
        i.speakerComponentName = id.speakerComponentId;
        i.presetDisplayName = id.presetId;
        // Two channels give the categories 0 and 1. Their number decides how many outputs a
        // channel needs.
        for (int c = 0; c < channels; ++c)
            i.channelCategories << c;
        return i;
    }
    //! The outputs' "input-ref" values in order.
    static void route(Tebik::DPreset &p, const QList<int> &refs)
    {
        // Outputs beyond the end of the list keep their old channel, so the lists in these tests
        // name all four.
        for (int k = 0; k < refs.size(); ++k)
            p.setValue(deviceOutputAddr(k).child(tag("input-ref")), refs.at(k));
    }
    // The loop runs over the outputs the preset really has, so comparing the result with a
    // four-entry list also checks their number.
    static QList<int> routing(const Tebik::DPreset &p)
    {
        QList<int> refs;
        for (int k = 0; k < p.childCount(Tebik::TIAddr{tag("device")}, tag("output")); ++k)
            refs << p.value(deviceOutputAddr(k).child(tag("input-ref"))).toInt();
        return refs;
    }
    // One flag per output in output order, in step with the routing list: entry 2 is the mute of
    // the output that entry 2 there assigns.
    static QList<bool> mutes(const Tebik::DPreset &p)
    {
        QList<bool> result;
        for (int k = 0; k < p.childCount(Tebik::TIAddr{tag("device")}, tag("output")); ++k)
            result << p.value(deviceOutputAddr(k).child(tag("mute"))).toBool();
        return result;
    }

    // A reference to the sync manager's local preset, so writing through it edits what the
    // commands work on. It says nothing yet about the device, for which there is deviceHas.
    Tebik::DPreset &preset() const { return *sync->preset(); }
    QVariant value(int channel, const char *t) const { return preset().value(inputAddr(channel).child(tag(t))); }
    //! Whether the amplifier's own live preset reached the state.
    bool deviceHas(const std::function<bool(const Tebik::DPreset &)> &check)
    {
        // The check runs again and again until it holds or 8000 ms have passed, so it must have no
        // side effects. The null test covers an amplifier that holds no live preset.
        return waitUntil([&] { return amp(0).livePreset() && check(*amp(0).livePreset()); }, 8000);
    }
    // QAction ignores a trigger while it is disabled, so without the check a greyed command would
    // only show up later as a puzzling wrong value. A failed assertion leaves this helper but not
    // the calling test.
    void trigger(QAction *action)
    {
        ASSERT_TRUE(action);
        ASSERT_TRUE(action->isEnabled()) << action->text().toStdString();
        action->trigger();
    }
    // Dereferences without a check, so the channel must be one the manager has actions for, 0 to 9
    // here.
    const ZlineCon::ChannelActions &actionsOf(int channel) const { return *manager->channelActions(inputAddr(channel)); }

    std::unique_ptr<Tebik::DPreset> live;
    Tebil::XoverPresetListModel xovers;
    Tebil::SpeakerLibrary library{&repository()};
    Tebil::SyncManagerAmp2 *sync = nullptr;
    ScriptedDialogs dialogs;
    ScriptedPrompt prompt;
    // Declared after the lists, the library and the scripted answers it points to, so it would be
    // destroyed before them even without the reset in TearDown.
    std::unique_ptr<ActionManager> manager;
    QTemporaryDir dir;
};

} // namespace

TEST_F(Actions, OneMenuPerChannelSlotOfTheDescription)
{
    // Slots are numbered 0 to 9, which makes 10 the first address past the end. Such an address
    // gives an empty menu and null actions.
    EXPECT_EQ(manager->channelSlots(), 10);
    EXPECT_TRUE(manager->actionsFor(inputAddr(10)).isEmpty());
    EXPECT_EQ(manager->copyAction(inputAddr(10)), nullptr);
    EXPECT_EQ(manager->pasteAction(inputAddr(10)), nullptr);

    // The first and the last slot stand for the whole range.
    for (const int channel : {0, 9}) {
        const QList<QAction *> menu = manager->actionsFor(inputAddr(channel));
        ASSERT_EQ(menu.size(), 8);
        QStringList texts;
        // A separator is shown as a dash, so that its position in the menu is compared along with
        // the texts.
        for (QAction *action : menu)
            texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
        EXPECT_EQ(texts, (QStringList{"Copy Settings", "Paste Settings...", "-", "Save Channel as file...",
                                      "Load channel from file...", "-", "Delete Channel", "Duplicate Channel"}));
        // The menu holds the very action objects the accessors return, so enabling one of them
        // changes both.
        EXPECT_EQ(menu.at(0), manager->copyAction(inputAddr(channel)));
        EXPECT_EQ(menu.at(1), manager->pasteAction(inputAddr(channel)));
    }
    EXPECT_NE(manager->actionsFor(inputAddr(0)).at(2), manager->actionsFor(inputAddr(1)).at(2))
        << "each channel has separators of its own";
}

TEST_F(Actions, PasteActionsFollowTheClipboard)
{
    // Another test may have left a channel on the clipboard, so plain text sets a known start
    // without anything to paste.
    QGuiApplication::clipboard()->setText(QStringLiteral("plain"));
    EXPECT_FALSE(actionsOf(3).pasteSettingsAction->isEnabled());
    // One copy has to enable paste in each of the ten slots, the source channel included.
    trigger(actionsOf(0).copySettingsAction);
    for (int channel = 0; channel < 10; ++channel)
        EXPECT_TRUE(actionsOf(channel).pasteSettingsAction->isEnabled()) << channel;
    // The cast needs the mime data object itself. Its formats or its text alone would not do.
    const auto *data = qobject_cast<const Tebik::LogicalChannelMimeData *>(QGuiApplication::clipboard()->mimeData());
    ASSERT_TRUE(data);
    EXPECT_EQ(data->text(), "<Channel 1/2: Main>");
    EXPECT_EQ(data->channelAddr(), inputAddr(0));

    // Foreign content has to grey the actions again, so they follow each change of the clipboard
    // and not just their own copy command.
    QGuiApplication::clipboard()->setText(QStringLiteral("plain again"));
    EXPECT_FALSE(actionsOf(0).pasteSettingsAction->isEnabled());
}

TEST_F(Actions, DuplicateNeedsAsManyFreeOutputsAsTheChannelUses)
{
    const QString threeForOne =
        QStringLiteral("A copy needs as many free outputs as this channel uses (3); the device has 1 free.");
    const struct
    {
        // Counting both sides explains the expected flags. With {0, 0, 1, 255} channel 0 uses two
        // outputs and one is free, so no copy; channel 1 uses one, so a copy fits; channel 2 uses
        // none and needs none.
        QList<int> refs;
        QList<bool> enabled; // channels 0, 1, 2
        // One manager sees the rows in turn, so their order is part of the test: the count in the
        // tip has to go from 3 to 2 and back to 3, and the last row has to remove the tip again.
        QString reason;      // channel 0's tool tip
    } cases[] = {
        {{0, 0, 255, 255}, {true, true, true}, QString()},   // two free: two outputs yes, none yes
        {{0, 0, 0, 255}, {false, true, true}, threeForOne},  // one free: three outputs no
        {{0, 0, 1, 255}, {false, true, true},                // one free: one output yes
         QStringLiteral("A copy needs as many free outputs as this channel uses (2); the device has 1 free.")},
        {{0, 0, 0, 255}, {false, true, true}, threeForOne},
        {{0, 0, 255, 255}, {true, true, true}, QString()},   // the reason goes with the greying
    };
    for (const auto &c : cases) {
        // The routing is changed in a clone and assigned as a whole, so the actions never see a
        // half-changed routing between two outputs.
        std::unique_ptr<Tebik::DPreset> changed = preset().clone();
        route(*changed, c.refs);
        preset().assign(*changed);
        // The states are read without waiting, so the actions must be brought up to date while the
        // assignment is still running.
        for (int channel = 0; channel < 3; ++channel)
            EXPECT_EQ(actionsOf(channel).duplicateChannelAction->isEnabled(), c.enabled.at(channel))
                << channel << " with " << c.refs.size();
        QAction *duplicate = actionsOf(0).duplicateChannelAction;
        // An action without a tip of its own gives its text as its tool tip.
        EXPECT_EQ(duplicate->toolTip().toStdString(),
                  (c.reason.isEmpty() ? duplicate->text() : c.reason).toStdString());
    }
}

TEST_F(Actions, PasteAppliesTheCopyTimeValuesInOneSubmission)
{
    trigger(actionsOf(0).copySettingsAction);
    // The source changes after the copy. Only values captured at copy time can still give -3.0 and
    // "Main" on the target.
    preset().setValue(inputAddr(0).child(tag("gain")), 0.0);
    preset().setValue(inputAddr(0).child(tag("name")), QStringLiteral("Changed"));

    // The second flag is off and leaves out the speaker preset. The list names the single settings
    // to take over.
    dialogs.paste = ChannelDialogs::PasteChoices{true, false, true, {"gain", "name", "colour", "delay192"}};
    trigger(actionsOf(1).pasteSettingsAction);
    EXPECT_EQ(dialogs.pasteTitles, QStringList{"Paste Settings..."});
    // The top preset needs two outputs; channel 1 has one, and output 3 is free.
    EXPECT_EQ(dialogs.speakerStates, QList<int>{0});
    EXPECT_EQ(value(1, "gain").toDouble(), -3.0);
    EXPECT_EQ(value(1, "name").toString(), "Main");
    EXPECT_EQ(value(1, "delay192").toInt(), 480);
    EXPECT_EQ(value(1, "colour").value<QColor>(), QColor(200, 10, 20));
    // The bands come as a set: the target must end up with the source's two, not with the source's
    // bands added to its own.
    EXPECT_EQ(preset().childCount(inputAddr(1), tag("eq")), 2);
    EXPECT_EQ(preset().value(eqAddr(1, 1).child(tag("frequency"))).toDouble(), 4000.0);
    EXPECT_EQ(Tebil::speakerPresetRefKey(*preset().item(inputAddr(1).child(tag("speaker-preset-ref")))), Sub)
        << "the speaker preset was not chosen";
    // Channel 1 feeds output 2 only, so only the third flag may change. Main's outputs keep
    // playing.
    EXPECT_EQ(mutes(preset()), (QList<bool>{false, false, true, false})) << "only the pasted channel's output";
    // Name and mute are checked in the same state of the device, because one submission has to
    // bring both.
    EXPECT_TRUE(deviceHas([](const Tebik::DPreset &p) {
        return p.value(inputAddr(1).child(tag("name"))).toString() == "Main" && mutes(p).at(2);
    }));
}

TEST_F(Actions, SpeakerStateTellsWhetherThePresetCanBeApplied)
{
    trigger(actionsOf(0).copySettingsAction);
    // Both pastes below are cancelled. Only the state handed to the dialog matters here.
    dialogs.paste.reset();
    // Channel 3 has no outputs; outputs 3 alone is free: too few for the 2-channel top preset.
    trigger(actionsOf(3).pasteSettingsAction);
    // A channel whose speaker preset is unknown offers none.
    preset().setValue(inputAddr(1).child(tag("speaker-preset-ref")).child(tag("preset-id")), Unknown.presetId);
    // The copy is taken after the id was overwritten, so the clipboard holds the unresolvable
    // reference. The target has two outputs of its own, so the 1 comes from the reference and not
    // from a lack of outputs.
    trigger(actionsOf(1).copySettingsAction);
    trigger(actionsOf(0).pasteSettingsAction);
    EXPECT_EQ(dialogs.speakerStates, (QList<int>{2, 1}));
    EXPECT_EQ(value(0, "name").toString(), "Main") << "a cancelled paste changes nothing";
}

TEST_F(Actions, CancelledOutputArrangementAppliesNothing)
{
    // Channel 1 on output 0, Main on 1 and 2: two outputs are free for channel 1, but not as a pair.
    std::unique_ptr<Tebik::DPreset> changed = preset().clone();
    // Channel 1 owns output 0 and output 3 is free. That is enough in number, so the dialog is
    // told 0, but the two are not neighbours and the user has to arrange them.
    route(*changed, {1, 0, 0, 255});
    preset().assign(*changed);
    trigger(actionsOf(0).copySettingsAction);
    dialogs.paste = ChannelDialogs::PasteChoices{true, true, false, {"gain", "name"}};

    // No arrange callback is set yet, so the arrangement dialog counts as cancelled.
    trigger(actionsOf(1).pasteSettingsAction);
    EXPECT_EQ(dialogs.speakerStates, QList<int>{0});
    EXPECT_EQ(dialogs.arranged, QList<Tebik::TIAddr>{inputAddr(1)});
    // Name and gain were chosen as well and need no outputs, yet they are dropped too: a paste is
    // applied as a whole or not at all.
    EXPECT_EQ(value(1, "name").toString(), "Low") << "nothing at all is applied";
    EXPECT_EQ(value(1, "gain").toDouble(), 0.0);

    // Arranged: the outputs the dialog chose carry the channel.
    dialogs.arrange = [](Tebik::DPreset &work, const Tebik::TIAddr &channel) {
        // Gives channel 1 outputs 0 and 3, a split that the command did not choose by itself.
        route(work, {1, 0, 0, 1});
        return channel;
    };
    // The clipboard still holds the copy of Main from above, so only the answer of the arrangement
    // dialog differs from the first attempt.
    trigger(actionsOf(1).pasteSettingsAction);
    EXPECT_EQ(value(1, "name").toString(), "Main");
    // The arranged routing is kept exactly as the dialog left it.
    EXPECT_EQ(routing(preset()), (QList<int>{1, 0, 0, 1}));
    EXPECT_EQ(Tebil::speakerPresetRefKey(*preset().item(inputAddr(1).child(tag("speaker-preset-ref")))), WideTop);
}

TEST_F(Actions, PastedSpeakerPresetRoutesItsOutputsAndNormalisesTheOrder)
{
    std::unique_ptr<Tebik::DPreset> changed = preset().clone();
    // Main loses its outputs before it is copied. The paste must therefore find outputs from the
    // needs of the speaker preset and not from the source's routing.
    route(*changed, {255, 255, 1, 255});
    preset().assign(*changed);
    trigger(actionsOf(0).copySettingsAction);
    // Main, on no outputs now, pasted onto channel 1 with its speaker preset: outputs 0 and 1.
    dialogs.paste = ChannelDialogs::PasteChoices{false, true, false, {"name"}};
    trigger(actionsOf(1).pasteSettingsAction);
    // A neighbouring pair was at hand, so the user is not asked.
    EXPECT_TRUE(dialogs.arranged.isEmpty());
    // Its own output 2 and the free output 3 form the pair; the channel order
    // then follows the outputs, which puts the channel at position 2.
    EXPECT_EQ(routing(preset()), (QList<int>{255, 255, 2, 2}));
    // The channel was pasted at position 1 and is looked up at 2, because the reordering moves its
    // settings together with its routing.
    EXPECT_EQ(value(2, "name").toString(), "Main");
}

TEST_F(Actions, SavedChannelLoadsBackAsANewMutedChannel)
{
    // Slash, colon and question mark are not allowed in file names everywhere. The suggested name
    // replaces each with an underscore, while the channel name inside the file has to stay as it
    // is.
    preset().setValue(inputAddr(0).child(tag("name")), QStringLiteral("A/B: C?"));
    // Only the folder of the remembered path is reused. The file name comes from the channel, so
    // "old" must not appear in the suggestion.
    QSettings().setValue(ActionManager::ChannelPresetPathKey, dir.filePath(QStringLiteral("old.tvch")));
    // Chosen without a suffix, so the command has to append ".tvch" itself.
    const QString path = dir.filePath(QStringLiteral("saved"));
    prompt.savePath = path;
    trigger(actionsOf(0).saveChannelAction);
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(prompt.asked.first(), "Save Channel Preset... | " + dir.filePath(QStringLiteral("A_B_ C_.tvch"))
                                        + " | Channel Presets (*.tvch)");
    EXPECT_TRUE(prompt.criticals.isEmpty());
    const QString saved = path + QStringLiteral(".tvch");
    // The completed path is remembered, not the one that was typed.
    EXPECT_EQ(QSettings().value(ActionManager::ChannelPresetPathKey).toString(), saved);

    // Reads the file with the general preset reader, so its content is checked without the loading
    // code of the manager.
    const std::unique_ptr<Tebik::DPreset> file = Tebik::readPresetXmlFile(saved, &repository());
    ASSERT_TRUE(file);
    EXPECT_EQ(file->configTypeId(), 4003);
    // One input and no outputs: routing and mutes are not part of a channel preset, so loading has
    // to assign outputs anew.
    EXPECT_EQ(file->childCount(Tebik::TIAddr{tag("device")}, tag("input")), 1);
    EXPECT_EQ(file->childCount(Tebik::TIAddr{tag("device")}, tag("output")), 0);

    // Main gives up its outputs: channel 0 is the first unused one, outputs 0 and 1 are free.
    std::unique_ptr<Tebik::DPreset> changed = preset().clone();
    route(*changed, {255, 255, 1, 255});
    preset().assign(*changed);
    prompt.openPath = saved;
    // Returns the preset together with the path it came from. Both are empty when nothing could be
    // loaded.
    auto [loaded, loadedPath] = manager->chooseChannelPresetFile();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loadedPath, saved);
    // The returned address already takes the reordering into account, so it can be used directly
    // on the preset.
    const Tebik::TIAddr added = manager->addChannelFromPreset(*loaded);
    ASSERT_EQ(added, inputAddr(0));
    // The new channel takes outputs 0 and 1. Low still feeds output 2 but moves from position 1 to
    // 2, so its entry changes too.
    EXPECT_EQ(routing(preset()), (QList<int>{0, 0, 2, 255}));
    // Only the outputs given to the new channel are muted. Low on output 2 goes on playing.
    EXPECT_EQ(mutes(preset()), (QList<bool>{true, true, false, false}));
    const int c = added.last().index;
    EXPECT_EQ(value(c, "name").toString(), "A/B: C?");
    EXPECT_EQ(value(c, "gain").toDouble(), -3.0);
    EXPECT_EQ(value(c, "delay192").toInt(), 480);
    EXPECT_EQ(value(c, "inputtype").toInt(), 2);
    EXPECT_EQ(value(c, "colour").value<QColor>(), QColor(200, 10, 20));
    EXPECT_EQ(preset().childCount(added, tag("eq")), 2);
    EXPECT_EQ(preset().value(added.child(tag("eq"), 1).child(tag("gain"))).toDouble(), -2.0);
    EXPECT_EQ(Tebil::speakerPresetRefKey(*preset().item(added.child(tag("speaker-preset-ref")))), WideTop);
    EXPECT_TRUE(deviceHas([&](const Tebik::DPreset &p) {
        return p.value(added.child(tag("name"))).toString() == "A/B: C?";
    }));
}

TEST_F(Actions, OnlyReadableChannelPresetFilesAreLoaded)
{
    // A whole device preset under the suffix of a channel preset: the content decides, not the
    // name.
    const QString global = dir.filePath(QStringLiteral("global.tvch"));
    preset().save(global);
    const QString garbage = dir.filePath(QStringLiteral("garbage.tvch"));
    QFile file(garbage);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The type id is the right one but the XML breaks off, so this must be reported as unreadable
    // and not as the wrong kind of preset.
    file.write("<configuration preset-type-id=\"4003\"><device><input>");
    // Closing writes the buffered bytes to disk before the reader opens the file.
    file.close();
    const QString before = dir.filePath(QStringLiteral("kept.tvch"));
    QSettings().setValue(ActionManager::ChannelPresetPathKey, before);

    const struct
    {
        QString path;
        QString critical;
    } cases[] = {
        {global, "Error Loading Channel Preset / The preset file " + global + " is not a Channel Preset."},
        {garbage, "Error Loading Channel Preset / The preset file " + garbage + " could not be read."},
        {dir.filePath(QStringLiteral("missing.tvch")),
         "Error Loading Channel Preset / The preset file " + dir.filePath(QStringLiteral("missing.tvch"))
             + " could not be read."},
        {QString(), QString()},
    };
    for (const auto &c : cases) {
        // Messages pile up in the prompt, so each case starts with an empty list.
        prompt.criticals.clear();
        prompt.openPath = c.path;
        const auto [loaded, path] = manager->chooseChannelPresetFile();
        EXPECT_FALSE(loaded) << c.path.toStdString();
        EXPECT_TRUE(path.isEmpty());
        // An empty path is a cancelled dialog and must give no message at all.
        EXPECT_EQ(prompt.criticals, c.critical.isEmpty() ? QStringList() : QStringList{c.critical});
    }
    // None of the refused files may replace the remembered path.
    EXPECT_EQ(QSettings().value(ActionManager::ChannelPresetPathKey).toString(), before);

    // Loading into a channel goes through the same check and changes nothing.
    prompt.openPath = global;
    // An answer is ready, so the empty title log below proves that the dialog was never reached.
    dialogs.paste = ChannelDialogs::PasteChoices{true, false, false, {"name"}};
    trigger(actionsOf(1).loadChannelAction);
    EXPECT_TRUE(dialogs.pasteTitles.isEmpty());
    EXPECT_EQ(value(1, "name").toString(), "Low");
}

TEST_F(Actions, LoadingIntoAChannelAppliesTheChosenSettings)
{
    // This path already has its suffix. Opening the same path afterwards works only if the suffix
    // was not appended a second time.
    prompt.savePath = dir.filePath(QStringLiteral("main.tvch"));
    trigger(actionsOf(0).saveChannelAction);
    prompt.openPath = prompt.savePath;
    // All three flags are off, so only the two listed settings may change.
    dialogs.paste = ChannelDialogs::PasteChoices{false, false, false, {"gain", "inputtype"}};
    trigger(actionsOf(1).loadChannelAction);
    // The title shows the file name without its folder.
    EXPECT_EQ(dialogs.pasteTitles, QStringList{"Load Settings from main.tvch..."});
    EXPECT_EQ(value(1, "gain").toDouble(), -3.0);
    EXPECT_EQ(value(1, "inputtype").toInt(), 2);
    EXPECT_EQ(value(1, "name").toString(), "Low");
}

TEST_F(Actions, SaveFailureKeepsTheSetting)
{
    QSettings().setValue(ActionManager::ChannelPresetPathKey, dir.filePath(QStringLiteral("kept.tvch")));
    // The folders do not exist, so the file cannot be created.
    const QString path = dir.filePath(QStringLiteral("no/such/dir/x.tvch"));
    prompt.savePath = path;
    trigger(actionsOf(0).saveChannelAction);
    EXPECT_EQ(prompt.criticals, QStringList{"Error Saving Channel Preset / The preset could not be exported to " + path + "."});
    // The remembered path is updated only after a successful save.
    EXPECT_EQ(QSettings().value(ActionManager::ChannelPresetPathKey).toString(), dir.filePath(QStringLiteral("kept.tvch")));
}

TEST_F(Actions, DeleteAsksThenResetsTheChannelAndNormalisesTheOrder)
{
    // Cancel comes first, and the routing must stay as it was. The same command is then confirmed.
    prompt.clickText = QStringLiteral("Cancel");
    trigger(actionsOf(0).deleteChannelAction);
    ASSERT_EQ(prompt.boxes, QStringList{"Apply Changes? / Delete Channel \"Main\"?"});
    EXPECT_EQ(routing(preset()), (QList<int>{0, 0, 1, 255}));

    prompt.clickText = QStringLiteral("Delete");
    trigger(actionsOf(0).deleteChannelAction);
    // Main's outputs are free; the channel order follows the outputs, so Low moves to position 2.
    EXPECT_EQ(routing(preset()), (QList<int>{255, 255, 2, 255}));
    EXPECT_EQ(value(2, "name").toString(), "Low");
    // The deleted channel is reset, so its name must be gone from every position and not only its
    // outputs released.
    for (int channel = 0; channel < 4; ++channel)
        EXPECT_NE(value(channel, "name").toString(), "Main") << channel;
    EXPECT_TRUE(deviceHas([](const Tebik::DPreset &p) { return routing(p) == QList<int>{255, 255, 2, 255}; }));
}

TEST_F(Actions, DuplicateAddsAMutedCopyOrSaysWhyNot)
{
    QList<Tebik::TIAddr> muted;
    // The signal is emitted while the command runs, so the list can be read as soon as trigger
    // returns.
    QObject::connect(manager.get(), &ZlineCon::ActionManager::channelStartsMuted,
                     [&](const Tebik::TIAddr &channel) { muted << channel; });
    // Low uses one output and exactly one is free, so the copy just fits.
    trigger(actionsOf(1).duplicateChannelAction);
    // The address is the one after the reordering: the copy starts as channel 2, the first unused
    // one, and ends at position 3 because it feeds output 3.
    EXPECT_EQ(muted, QList<Tebik::TIAddr>{inputAddr(3)}) << "the window tells the user of the muted copy";
    // Low's copy takes the first unused channel and the free output 3; the
    // order then follows the outputs.
    EXPECT_EQ(routing(preset()), (QList<int>{0, 0, 2, 3}));
    EXPECT_EQ(value(2, "name").toString(), "Low");
    EXPECT_EQ(value(3, "name").toString(), "Low");
    EXPECT_EQ(Tebil::speakerPresetRefKey(*preset().item(inputAddr(3).child(tag("speaker-preset-ref")))), Sub);
    EXPECT_EQ(mutes(preset()), (QList<bool>{false, false, false, true})) << "only the copy starts muted";
    EXPECT_TRUE(deviceHas([](const Tebik::DPreset &p) { return routing(p) == QList<int>{0, 0, 2, 3}; }));

    // An unknown speaker preset cannot be placed.
    preset().setValue(inputAddr(0).child(tag("speaker-preset-ref")).child(tag("preset-id")), Unknown.presetId);
    // The preset is a live reference, so an independent copy is needed to compare with after the
    // refused call.
    const std::unique_ptr<Tebik::DPreset> before = preset().clone();
    // Takes the channel out of the preset directly, without a file. An empty address means that
    // nothing was added.
    EXPECT_TRUE(manager->addChannelFromPreset(*Tebil::extractChannelPreset(preset(), inputAddr(0), &repository())).isEmpty());
    EXPECT_EQ(prompt.criticals, QStringList{"Speaker Preset Not Available / The channel preset you are trying to load uses a speaker that is not available."});
    EXPECT_EQ(routing(preset()), routing(*before));

    // No outputs left for the 2-channel top preset.
    prompt.criticals.clear();
    // The valid id is restored, so the speaker is found again and the lack of outputs is the only
    // reason left. All four are in use, and Main's own two do not count as free for a second copy.
    preset().setValue(inputAddr(0).child(tag("speaker-preset-ref")).child(tag("preset-id")), WideTop.presetId);
    EXPECT_TRUE(manager->addChannelFromPreset(*Tebil::extractChannelPreset(preset(), inputAddr(0), &repository())).isEmpty());
    EXPECT_EQ(prompt.criticals, QStringList{"Not Enough Outputs / There are not enough outputs available to load this channel preset."});
}

TEST_F(Actions, ASpeakerPresetOnlyInTheLocalLibraryIsUploadedWhileTheChannelIsAdded)
{
    const QString path = dir.filePath(QStringLiteral("a.tvsd"));
    ArchiveFixture::DddOptions options;
    options.xoverPresets = QStringList{QStringLiteral("P1")};
    options.productLineId = QStringLiteral("libline");
    options.componentId = QStringLiteral("libtop");
    // Packs the speaker presets into a definition archive. The library lists them below under the
    // id "ab".
    ArchiveFixture::writeArchive(path, ArchiveFixture::minimalDescriptor(),
                                 {{QStringLiteral("presets.ddd"), ArchiveFixture::makeDdd(options)}});
    library.loadDescriptor(path);
    ASSERT_TRUE(library.presetDb(QStringLiteral("ab")));
    const QMap<QString, Tebik::XoverPresetInfoList> libraries = library.presetInfoMap();
    ASSERT_TRUE(libraries.contains(QStringLiteral("ab")));
    // Position 0 at each level is the first preset of the first component of the first product
    // line.
    Tebik::XoverPresetInfoList::Key first;
    first.productLine = 0;
    first.component = 0;
    first.preset = 0;
    const Tebik::XoverPresetInfoList::Info libraryPreset = libraries.value(QStringLiteral("ab")).infoAt(first);
    // Without channel categories the preset would need no outputs, and the routing step would
    // prove nothing.
    ASSERT_FALSE(libraryPreset.channelCategories.isEmpty());
    // Adds the library's presets beside the device's own, so the model now knows where each one is
    // stored.
    xovers.setPresetInfos(libraries);

    // Channel 3, unused, refers to the library preset; all outputs are free.
    std::unique_ptr<Tebik::DPreset> changed = preset().clone();
    route(*changed, {255, 255, 255, 255});
    Tebil::writeSpeakerPresetRef(*changed, inputAddr(3).child(tag("speaker-preset-ref")), libraryPreset.idTexts());
    preset().assign(*changed);
    // A record exists only for a preset that the library has and the device lacks.
    const std::optional<Tebil::SpeakerPresetUploadRecord> record =
        Tebil::speakerPresetUploadRecord(preset(), inputAddr(3), xovers);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->dsdId, "ab");
    // The key is the preset id without its last dot-separated part: "a.b.1" would give "a.b".
    EXPECT_EQ(record->keyText, libraryPreset.presetId.section(QLatin1Char('.'), 0, -2));
    EXPECT_EQ(record->infoText, libraryPreset.brandName);
    EXPECT_FALSE(Tebil::speakerPresetUploadRecord(preset(), inputAddr(0), xovers)) << "on the device already";

    // Counted before the channel is added, since the upload starts with that call.
    const int stored = amp(0).presetStore().size();
    const Tebik::TIAddr added =
        manager->addChannelFromPreset(*Tebil::extractChannelPreset(preset(), inputAddr(3), &repository()));
    ASSERT_FALSE(added.isEmpty()) << "the channel does not wait for the upload";
    EXPECT_EQ(Tebil::speakerPresetRefKey(*preset().item(added.child(tag("speaker-preset-ref")))),
              libraryPreset.idTexts());
    // The upload runs on after the call has returned, so growth of the amplifier's store is the
    // proof that it arrived.
    EXPECT_TRUE(waitUntil([&] { return amp(0).presetStore().size() > stored; }, 8000)) << "the preset reaches the device";
    EXPECT_TRUE(prompt.criticals.isEmpty()) << prompt.criticals.join(QStringLiteral("; ")).toStdString();
}
