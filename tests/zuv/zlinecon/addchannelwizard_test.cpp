// The add-channel wizard: its working copy and pages, finishing into the
// live preset of a simulated amplifier on loopback UDP, the drops it takes,
// the speaker library files it refuses with their messages, and closing when
// the device's preset leaves sync. The routing page is a small page of the
// test that routes the channel's outputs as the real one places them.
#include "zlineconfixture.h"

#include "archivefixture.h"
#include "listfacade.h"
#include "looseamp.h"
#include "sqlexec.h"
#include "waituntil.h"

#include "zuv/zlinecon/wizard/addchannelwizard.h"
#include "zuv/zlinecon/wizard/channelroutingpage.h"
#include "zuv/zlinecon/wizard/wizardpagerouting.h"
#include "zuv/zlinecon/wizard/wizardpagepreset.h"
#include "zuv/zlinecon/xoverpresets/dddbrowser.h"
#include "zuv/zlinecon/xoverpresets/xoverpresetfinder.h"
#include "zuv/zlinecon/xoverpresets/xoverpresetfindervariants.h"

#include "tebik/binpreset/da/channelrouting.h"
#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/config/presettreefunctions.h"
#include "tebil/db/dbmanager.h"
#include "tebil/devices/presetprovider.h"
#include "tebil/devpresets/lists/xoverpresetmimedata.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"
#include "tebil/speakerdefs/libraries/dsddddfacade.h"
#include "tebil/devices/synccategory.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/mock/amp2mockdevice.h"
#include "tebik/widgets/overlays/extendedbusyanimation.h"
#include "tebik/widgets/prompt.h"

#include <QAbstractButton>
#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QDragEnterEvent>
#include <QDir>
#include <QFile>
#include <QJsonObject>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QUrl>

using namespace LineConTest;
using Tebik::XoverPresetId;
using ZlineCon::AddChannelWizardDirect;

namespace {

// Takes a channel from the wizard's working copy through its preset and routing pages into the
// live preset and on to the amplifier. The Wizard fixture replaces the registered routing page
// with one that is always complete and routes when accepted, so a test that needs the real page
// puts the registered factory back before it creates its wizard. WizardPrompt answers boxes and
// dialogs and logs their texts, which the refusal tests compare. The WizardUploads tests do
// without that fixture and build a loose amplifier with a firmware version of their choice.
// Libraries are written to temporary folders before the wizard opens them.
QString tag(const char *t)
{
    return QString::fromLatin1(t);
}

// The ids stand in the order preset, speaker component, product line.
const XoverPresetId TwoWay{QStringLiteral("two"), QStringLiteral("top"), QStringLiteral("yx.line")};

//! The 2-way preset as the device would list it at position 3.
Tebik::XoverPresetInfoList::Info twoWayOnDevice()
{
    // Only the ids and the location are filled in. Names and channel categories stay empty.
    Tebik::XoverPresetInfoList::Info info;
    info.productLineId = TwoWay.productLineId;
    info.speakerComponentId = TwoWay.speakerComponentId;
    info.presetId = TwoWay.presetId;
    info.location = Tebik::PresetInfoList::Index(3, false, 0);
    return info;
}

//! Routes the channel's outputs for its speaker preset, muted, and says where the channel is.
class TestRoutingPage : public ZlineCon::ChannelRoutingPage
{
public:
    // Keeps plain pointers to the wizard's working copy and to the list model, so the page must
    // not outlive them.
    TestRoutingPage(Tebik::DPreset *work, const Tebik::TIAddr &channel, Tebil::XoverPresetListModel *model)
        : mWork(work), mChannel(channel), mModel(model)
    {
    }
    Tebik::TIAddr acceptChannel() override
    {
        // The preset info is looked up only now, because the channel gets its speaker reference
        // after the page was made. The final true mutes the assigned outputs.
        Tebil::assignOutputsForXover(*mWork, mChannel, Tebil::xoverPresetInfoOfChannel(*mWork, mChannel, *mModel), true);
        return mChannel;
    }
    // An empty reason means that nothing is missing, so this page never holds back the finish
    // button.
    QString incompleteReason() const override { return QString(); }

    // Static because the pages are created inside the wizard, out of a test's reach. Each new
    // TestRoutingPages clears the list.
    static inline QList<bool> defaultsSeen;

private:
    Tebik::DPreset *mWork;
    Tebik::TIAddr mChannel;
    Tebil::XoverPresetListModel *mModel;
};

//! Test routing pages for the wizards made while it lives.
struct TestRoutingPages
{
    // The current factory is stored by the initialiser before the body replaces it. The other way
    // round, the test page would be kept as the one to restore.
    TestRoutingPages()
        : registered(ZlineCon::routingPageFactory())
    {
        TestRoutingPage::defaultsSeen.clear();
        ZlineCon::setRoutingPageFactory([](Tebik::DPreset *work, const Tebik::TIAddr &channel,
                                           Tebil::XoverPresetListModel *model, bool setDefaults, bool) {
            // Notes whether the wizard asked for default settings: true for a new channel, false
            // for an existing one.
            TestRoutingPage::defaultsSeen << setDefaults;
            return new TestRoutingPage(work, channel, model);
        });
    }
    // Puts the registered page back, so later tests in the same process get the real one.
    ~TestRoutingPages() { ZlineCon::setRoutingPageFactory(registered); }
    // A copy would restore the factory when it is destroyed, while the first object is still in
    // use.
    TestRoutingPages(const TestRoutingPages &) = delete;
    TestRoutingPages &operator=(const TestRoutingPages &) = delete;

    // Tests hand this back to the factory setter when they need the real page.
    const ZlineCon::RoutingPageFactory registered;
};

//! Keeps the critical messages it was asked to show; confirms dialogs as told.
class WizardPrompt : public Tebik::Prompt
{
public:
    // Installs itself for the whole process and removes itself when destroyed, so one object at a
    // time should exist and it should live as long as the wizards it answers for.
    WizardPrompt() { Tebik::Prompt::install(this); }
    ~WizardPrompt() override { Tebik::Prompt::install(nullptr); }
    void critical(QWidget *, const QString &title, const QString &text, Qt::TextFormat) override { criticals << title + " / " + text; }
    // Presses the first button without showing the box, or gives null when the box has none.
    QAbstractButton *exec(QMessageBox &box) override
    {
        boxes << box.windowTitle() + " / " + box.text();
        return box.buttons().value(0);
    }
    // The dialog is never shown, only its title is kept. It counts as cancelled unless the test
    // sets the confirm flag.
    int execDialog(QDialog &dialog) override
    {
        dialogs << dialog.windowTitle();
        return confirm ? QDialog::Accepted : QDialog::Rejected;
    }
    QStringList criticals;
    QStringList boxes;
    QStringList dialogs;
    bool confirm = false;
};

//! A preset held by the test, for the scenario amplifier's wizard.
class HeldPreset : public Tebil::PresetProvider
{
public:
    // Takes ownership of the preset, and the pointer given out stays valid as long as the provider
    // lives.
    explicit HeldPreset(std::unique_ptr<Tebik::DPreset> preset) : mPreset(std::move(preset)) {}
    Tebik::DPreset *preset() override { return mPreset.get(); }
    void pushPreset() override { ++pushes; }
    // Always in sync, so a wizard over this provider has no reason to close itself.
    int syncState() override { return PresetInSync; }
    // Reports success before it returns, without any device. The failure callback is never called.
    void reloadPreset(std::function<void()> onSuccess, std::function<void()>) override { onSuccess(); }
    QList<int> inputChoices() override { return {}; }
    int pushes = 0;

private:
    std::unique_ptr<Tebik::DPreset> mPreset;
};

//! Whether the wizard accepts a drag of this data at enter.
bool acceptsDrag(QWidget &wizard, QMimeData &data)
{
    // A drag with the left button at a point inside the widget. No real drag is started.
    QDragEnterEvent event(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // Starts from the ignored state, so acceptance can only come from the wizard's handler.
    event.ignore();
    // Delivered directly, so the handler has finished when the result is read.
    QCoreApplication::sendEvent(&wizard, &event);
    return event.isAccepted();
}

// The caller owns the returned object. Only the paths matter, and the files need not exist.
QMimeData *filesData(const QStringList &paths)
{
    auto *data = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls << QUrl::fromLocalFile(path);
    data->setUrls(urls);
    return data;
}

/*!
 * An amplifier whose live preset has three channels: "A" on output 0, "B"
 * unused, "C" on output 1; outputs 2 and 3 free. The crossover
 * preset list knows the 2-way preset "two" at the preset's sample rate.
 */
class Wizard : public LineConFixture
{
protected:
    Wizard()
    {
        live = Tebil::createDefaultPresetForType(&repository(), amp2TypeId());
        // Three channels, so that an unused one lies between two used ones and compacting has
        // something to remove.
        live->setChildCount(Tebik::TIAddr{tag("device")}, tag("input"), 3);
        const char *names[] = {"A", "B", "C"};
        for (int i = 0; i < 3; ++i)
            live->setValue(inputAddr(i).child(tag("name")), QString::fromLatin1(names[i]));
        // Output 0 carries channel 0, output 1 carries channel 2 and the rest carry none, which
        // gives {0, 2, 255, 255}.
        for (int k = 0; k < Tebik::deviceOutputCount(*live); ++k)
            live->setValue(Tebik::deviceOutputAddr(k).child(tag("input-ref")), k == 0 ? 0 : k == 1 ? 2 : 255);
        amp(0).setLivePreset(*live);

        Tebik::XoverPresetInfoList::Info two;
        two.productLineId = TwoWay.productLineId;
        two.productLineName = QStringLiteral("Line");
        two.speakerComponentId = TwoWay.speakerComponentId;
        two.speakerComponentName = QStringLiteral("Top");
        two.presetId = TwoWay.presetId;
        two.presetDisplayName = QStringLiteral("Two");
        // Two categories mean that the preset needs two outputs, exactly the number that is free.
        two.channelCategories = {3, 7};
        // The rate is taken from the live preset, so a finder that filters by sample rate has no
        // reason to hide this entry.
        two.sampleRate = quint8(Tebik::presetSampleRateCode(live.get()));
        Tebik::XoverPresetInfoList list;
        list.addInfo(two);
        // Own infos are the presets the device itself has, so choosing this one needs no upload.
        facade->presetListModel()->setOwnPresetInfos(list);
    }

    void SetUp() override
    {
        LineConFixture::SetUp();
        sync = qobject_cast<Tebil::SyncManagerAmp2 *>(deviceManager.syncManagerFor(device(0)));
        ASSERT_TRUE(sync);
        // Asks for the connection and the preset. Both are released in TearDown unless a test has
        // already done so.
        sync->holdCategories({Tebil::SyncCategory::Connection, Tebil::SyncCategory::Preset});
        // The wizard copies the preset when it is made, so the device's values must have arrived
        // before any test body runs.
        ASSERT_TRUE(waitUntil([&] { return sync->linkState(Tebil::SyncCategory::Preset) == Tebil::AbstractSyncManager::InSync; }, 8000));
        // Channel 2 being "C" shows that the amplifier's preset was read and not a default one.
        ASSERT_EQ(sync->preset()->value(inputAddr(2).child(tag("name"))).toString(), "C");
    }
    void TearDown() override
    {
        // Null when the setup failed early or when a test released the categories itself.
        if (sync)
            sync->releaseCategories({Tebil::SyncCategory::Connection, Tebil::SyncCategory::Preset});
        LineConFixture::TearDown();
    }

    std::unique_ptr<Tebik::DPreset> live;
    // Shared with the wizards, so the list stays alive for whichever of them goes last.
    std::shared_ptr<ListFacade> facade = std::make_shared<ListFacade>();
    Tebil::SyncManagerAmp2 *sync = nullptr;
    WizardPrompt prompt;
    // Active from the start of each test, so a wizard made here gets the simple routing page
    // unless the test restores the other one.
    const TestRoutingPages pages;
};

} // namespace

TEST_F(Wizard, AddingWorksOnACompactedCopyWithANewChannelAfterTheUsedOnes)
{
    AddChannelWizardDirect wizard(sync, ZlineCon::NewChannel{}, facade, &repository());
    EXPECT_EQ(wizard.windowTitle(), "Add Channel...");
    EXPECT_EQ(wizard.buttonText(QWizard::FinishButton), "Create Channel");
    EXPECT_EQ(wizard.buttonText(QWizard::NextButton), "Next");
    EXPECT_EQ(wizard.button(QWizard::FinishButton)->property("ziz4_style").toString(), "accent");
    // One entry, so the wizard made exactly one routing page.
    EXPECT_EQ(TestRoutingPage::defaultsSeen, QList<bool>({true}));

    // A reference to the wizard's own copy, valid while the wizard lives.
    const Tebik::DPreset &work = *wizard.workPreset();
    // A and C are in use and move to 0 and 1, the unused B is dropped, and the new channel follows
    // at 2. The count is again three, but the channels are not the same.
    EXPECT_EQ(work.childCount(Tebik::TIAddr{tag("device")}, tag("input")), 3);
    EXPECT_EQ(work.value(inputAddr(1).child(tag("name"))).toString(), "C");
    const Tebik::TIAddr channel = inputAddr(2);
    // The new channel starts with defaults of its own: three bands, the third at 5000.
    EXPECT_EQ(work.childCount(channel, tag("eq")), 3);
    EXPECT_DOUBLE_EQ(work.value(channel.child(tag("eq"), 2).child(tag("frequency"))).toDouble(), 5000);
    EXPECT_EQ(work.value(channel.child(tag("inputtype"))).toInt(), 16);
    EXPECT_EQ(sync->preset()->value(inputAddr(1).child(tag("name"))).toString(), "B") << "the live preset is untouched";
    // No speaker preset has been chosen yet, so the first page cannot be left.
    EXPECT_FALSE(wizard.presetPage()->isComplete());
}

TEST_F(Wizard, AGreyedNextSaysWhatTheSpeakerPresetPageStillNeeds)
{
    AddChannelWizardDirect wizard(sync, ZlineCon::NewChannel{}, facade, &repository());
    // A QWizard enters its first page when it is shown, so the buttons have no meaningful state
    // before this.
    wizard.show();
    QAbstractButton *next = wizard.button(QWizard::NextButton);
    const std::string why = "Pick a speaker preset first: a product line, one of its speakers, then one of the "
                            "speaker's presets.";
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(next->toolTip().toStdString(), why);

    // Choosing a preset must enable the button and remove the tip in the same step, with no wait.
    wizard.presetPage()->finder()->selectPreset(TwoWay);
    EXPECT_TRUE(next->isEnabled());
    EXPECT_TRUE(next->toolTip().isEmpty());

    // An empty id clears the selection, and the reason has to come back.
    wizard.presetPage()->finder()->selectPreset(Tebik::XoverPresetId());
    EXPECT_FALSE(next->isEnabled());
    EXPECT_EQ(next->toolTip().toStdString(), why);
}

TEST_F(Wizard, FinishingHandsTheCopyToTheDeviceInOneSubmission)
{
    AddChannelWizardDirect wizard(sync, ZlineCon::NewChannel{}, facade, &repository());
    wizard.show();
    wizard.presetPage()->finder()->selectPreset(TwoWay);
    ASSERT_TRUE(wizard.presetPage()->isComplete());
    // Accepted from the first page, which works because the test's routing page needs no visit.
    wizard.accept();
    // Submitting takes the preset out of sync for a moment, which would normally close the wizard
    // as rejected.
    EXPECT_EQ(wizard.result(), QDialog::Accepted) << "its own submission does not close it as out of sync";
    EXPECT_EQ(wizard.channelAddress(), inputAddr(2));

    // With A at 0 and C at 1 the expected routing is {0, 1, 2, 2}: C's entry changes from 2 to 1
    // by the compacting, and the new channel takes the two free outputs, both muted.
    const auto routedToNewChannel = [](const Tebik::DPreset &p) {
        return p.childCount(Tebik::TIAddr{tag("device")}, tag("input")) == 3
               && p.value(Tebik::deviceOutputAddr(1).child(tag("input-ref"))).toInt() == 1
               && p.value(Tebik::deviceOutputAddr(2).child(tag("input-ref"))).toInt() == 2
               && p.value(Tebik::deviceOutputAddr(3).child(tag("input-ref"))).toInt() == 2
               && p.value(Tebik::deviceOutputAddr(2).child(tag("mute"))).toBool()
               && p.value(Tebik::deviceOutputAddr(3).child(tag("mute"))).toBool()
               && p.value(inputAddr(2).child(tag("speaker-preset-ref")).child(tag("preset-id"))).toString() == "two";
    };
    // The local preset has the result at once. The amplifier's copy needs the wait that follows.
    EXPECT_TRUE(routedToNewChannel(*sync->preset()));
    EXPECT_TRUE(waitUntil([&] { return amp(0).livePreset() && routedToNewChannel(*amp(0).livePreset()); }, 8000));
}

TEST_F(Wizard, TheRegisteredRoutingPageNamesPlacesAndFinishesTheNewChannel)
{
    // Must come before the wizard is created, since the routing page is made in its constructor.
    ZlineCon::setRoutingPageFactory(pages.registered);
    AddChannelWizardDirect wizard(sync, ZlineCon::NewChannel{}, facade, &repository());
    // The cast fails when the test's page is still registered, so it also confirms that the
    // factory was switched.
    auto *routing = qobject_cast<ZlineCon::WizardPageRouting *>(wizard.routingPage());
    ASSERT_TRUE(routing);
    wizard.show();
    wizard.presetPage()->finder()->selectPreset(TwoWay);
    wizard.next();
    ASSERT_EQ(wizard.currentPage(), routing);
    EXPECT_EQ(routing->presetNameLabel()->text(), "Top (Two)");
    // The suggested name is built from the speaker component "Top", not from the preset "Two".
    EXPECT_EQ(routing->nameEdit()->text(), "My Top");
    // Name and outputs are both settled by the defaults, so the channel could be created without
    // touching this page.
    EXPECT_TRUE(wizard.button(QWizard::FinishButton)->isEnabled());

    // "Change" goes back to the speaker preset; the way forward shows the page afresh.
    QTest::mouseClick(routing->changePresetButton(), Qt::LeftButton);
    EXPECT_EQ(wizard.currentPage(), wizard.presetPage());
    wizard.next();
    // Typing goes on after the name, where a click behind its last letter puts the cursor.
    routing->nameEdit()->end(false);
    // Real key events, so the name must reach the channel through the edit field as a user would
    // enter it.
    QTest::keyClicks(routing->nameEdit(), "s");
    wizard.accept();
    EXPECT_EQ(wizard.channelAddress(), inputAddr(2));
    // The full name "My Tops" shows that the suggestion and the typed letter both arrived, after
    // the page had been left and entered again.
    const auto placed = [](const Tebik::DPreset &p) {
        return p.value(inputAddr(2).child(tag("name"))).toString() == "My Tops"
               && p.value(Tebik::deviceOutputAddr(2).child(tag("input-ref"))).toInt() == 2
               && p.value(Tebik::deviceOutputAddr(3).child(tag("input-ref"))).toInt() == 2
               && p.value(Tebik::deviceOutputAddr(2).child(tag("mute"))).toBool();
    };
    EXPECT_TRUE(placed(*sync->preset()));
    EXPECT_TRUE(waitUntil([&] { return amp(0).livePreset() && placed(*amp(0).livePreset()); }, 8000));
}

TEST_F(Wizard, ANewChannelIsNotCreatedWithoutAName)
{
    ZlineCon::setRoutingPageFactory(pages.registered);
    AddChannelWizardDirect wizard(sync, ZlineCon::NewChannel{}, facade, &repository());
    auto *routing = qobject_cast<ZlineCon::WizardPageRouting *>(wizard.routingPage());
    ASSERT_TRUE(routing);
    wizard.show();
    wizard.presetPage()->finder()->selectPreset(TwoWay);
    wizard.next();
    ASSERT_EQ(wizard.currentPage(), routing);
    const struct
    {
        // Spaces alone count as empty. The last row shows that the button and both tips recover
        // once there is a real name.
        const char *name;
        bool creates;
    } cases[] = {{"", false}, {"   ", false}, {"Sub", true}};
    const QString why = QStringLiteral("A channel name cannot be empty.");
    for (const auto &c : cases) {
        // Changing the text updates the button directly, so nothing needs to be waited for.
        routing->nameEdit()->setText(QString::fromLatin1(c.name));
        EXPECT_EQ(wizard.button(QWizard::FinishButton)->isEnabled(), c.creates) << '"' << c.name << '"';
        EXPECT_EQ(routing->nameEdit()->toolTip().toStdString(), c.creates ? std::string() : why.toStdString())
            << '"' << c.name << '"';
        EXPECT_EQ(wizard.button(QWizard::FinishButton)->toolTip().toStdString(),
                  c.creates ? std::string() : why.toStdString())
            << "the greyed button says why, \"" << c.name << '"';
    }
}

TEST_F(Wizard, AFourWayPresetBesideUsedOutputsCannotBeFinished)
{
    // Same component and product line as the 2-way preset, so only the number of outputs makes the
    // difference.
    const XoverPresetId fourWay{QStringLiteral("four"), TwoWay.speakerComponentId, TwoWay.productLineId};
    Tebik::XoverPresetInfoList list;
    Tebik::XoverPresetInfoList::Info four;
    four.productLineId = fourWay.productLineId;
    four.productLineName = QStringLiteral("Line");
    four.speakerComponentId = fourWay.speakerComponentId;
    four.speakerComponentName = QStringLiteral("Top");
    four.presetId = fourWay.presetId;
    four.presetDisplayName = QStringLiteral("Four");
    // Four categories need four outputs, while A and C occupy two of the four.
    four.channelCategories = {1, 2, 3, 4};
    four.sampleRate = quint8(Tebik::presetSampleRateCode(live.get()));
    list.addInfo(four);
    facade->presetListModel()->setOwnPresetInfos(list);

    ZlineCon::setRoutingPageFactory(pages.registered);
    AddChannelWizardDirect wizard(sync, ZlineCon::NewChannel{}, facade, &repository());
    wizard.show();
    wizard.presetPage()->finder()->selectPreset(fourWay);
    // The preset page does not look at free outputs. The shortage shows only on the routing page.
    ASSERT_TRUE(wizard.presetPage()->isComplete());
    wizard.next();
    ASSERT_EQ(wizard.currentPage(), wizard.routingPage());
    EXPECT_FALSE(wizard.routingPage()->isComplete());
    EXPECT_FALSE(wizard.button(QWizard::FinishButton)->isEnabled());
    // Only the beginning is compared, since the particular reason follows the colon.
    const QString tip = wizard.button(QWizard::FinishButton)->toolTip();
    EXPECT_TRUE(tip.startsWith(QStringLiteral("Place the channel on free outputs first: "))) << tip.toStdString();
}

TEST_F(Wizard, ChangingASpeakerNamesTheChannelAndOpensOnItsPreset)
{
    // Written to the live preset before the wizard copies it, so the page can open with this
    // preset selected.
    Tebil::writeSpeakerPresetRef(*sync->preset(), inputAddr(2).child(tag("speaker-preset-ref")), TwoWay);
    // The address is in the live numbering, where C is channel 2. In the working copy the same
    // channel becomes 1.
    AddChannelWizardDirect wizard(sync, ZlineCon::ExistingChannel{inputAddr(2)}, facade, &repository());
    EXPECT_EQ(wizard.windowTitle(), "Set Speaker on \"C\"...");
    EXPECT_EQ(wizard.buttonText(QWizard::FinishButton), "Finish");
    // No defaults for a channel that already has its settings.
    EXPECT_EQ(TestRoutingPage::defaultsSeen, QList<bool>({false}));
    EXPECT_TRUE(wizard.presetPage()->isComplete());
    EXPECT_EQ(wizard.presetPage()->finder()->selectedPresetKey(), TwoWay);
    EXPECT_EQ(wizard.workPreset()->value(inputAddr(1).child(tag("name"))).toString(), "C") << "renumbered, kept";
}

TEST_F(Wizard, OnlyTheDirectWizardTakesSpeakerLibraryFilesAndPresets)
{
    AddChannelWizardDirect direct(sync, ZlineCon::NewChannel{}, facade, &repository());
    // This wizard takes over the provider and its preset. No sync manager is involved, so there is
    // no device to upload to.
    ZlineCon::AddChannelWizardDad dad(std::make_unique<HeldPreset>(Tebil::createDefaultPresetForType(&repository(), amp2TypeId())),
                                      ZlineCon::NewChannel{}, facade);
    const struct
    {
        // Suffixes match in any letter case, an archive with another suffix is refused, and so are
        // two files at once even when each alone would be taken.
        QStringList files;
        bool direct;
    } cases[] = {
        {{"/tmp/X.DDD"}, true}, {{"/tmp/X.Tvsd"}, true}, {{"/tmp/X.zip"}, false},
        {{"/tmp/a.ddd", "/tmp/b.ddd"}, false},
    };
    for (const auto &c : cases) {
        // The mime data is owned here for the length of one case and serves both wizards.
        std::unique_ptr<QMimeData> data(filesData(c.files));
        EXPECT_EQ(acceptsDrag(direct, *data), c.direct) << c.files.join(',').toStdString();
        EXPECT_FALSE(acceptsDrag(dad, *data)) << c.files.join(',').toStdString();
    }
    QMimeData text;
    // A file name as plain text is not a file, so it needs a URL to be accepted.
    text.setText(QStringLiteral("X.ddd"));
    EXPECT_FALSE(acceptsDrag(direct, text));

    // Speaker presets dragged from a finder: only the direct wizard can upload them.
    QTemporaryDir dir;
    const QString path = dir.filePath("presets.ddd");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file must be a real database this time, because it is opened below and not judged by its
    // suffix.
    file.write(ArchiveFixture::makeDdd({176, 4, false, {"p1"}, 0, "yx.line", "c1", ""}));
    file.close();
    std::shared_ptr<Tebil::DbManager> database = Tebil::DbManager::openReadOnly(&repository(), path);
    ASSERT_TRUE(database);
    // Refers to the preset at position 0 of the opened database, which the mime data shares.
    Tebil::XoverPresetMimeData presets(database, {0});
    EXPECT_TRUE(acceptsDrag(direct, presets));
    EXPECT_FALSE(acceptsDrag(dad, presets));
    // A refused drag only shows by its cursor. No message box may appear.
    EXPECT_TRUE(prompt.criticals.isEmpty());
}

TEST_F(Wizard, RefusedSpeakerLibrariesSayWhy)
{
    AddChannelWizardDirect wizard(sync, ZlineCon::NewChannel{}, facade, &repository());
    QTemporaryDir dir;

    // A DDD of a newer file version than this software reads.
    const QString newer = dir.filePath("Newer.ddd");
    {
        // The inner block closes the file before the database driver opens it.
        QFile file(newer);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ArchiveFixture::makeDdd({176, 4, false, {"p1"}, 0, "yx.line", "c1", ""}));
    }
    {
        // A connection of its own name, kept apart from those of the program. The handle has to go
        // out of scope before the connection is removed, or Qt warns that it is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("newer-ddd"));
        db.setDatabaseName(newer);
        ASSERT_TRUE(db.open());
        // One above the highest supported version, 10, so the smallest step beyond the limit is
        // refused.
        TestSql::exec(db, QStringLiteral("UPDATE project_settings SET file_version = 11"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("newer-ddd"));
    // A refused file gives an empty result besides the message.
    EXPECT_FALSE(wizard.openDddFile(newer));
    ASSERT_EQ(prompt.criticals.size(), 1);
    EXPECT_EQ(prompt.criticals.first().toStdString(),
              "DDD Too New for this Software / <p>This DDD cannot be read by this software version:</p><ul><li>DDD "
              "version of \"Newer.ddd\": 11</li><li>DDD version supported by this software: 10</li></ul><p>Please "
              "update Brenholt Tarvos DDD in order to open it.</p>");
    // Cleared after each refusal, so the next comparison sees one message only.
    prompt.criticals.clear();

    const QString garbage = dir.filePath("garbage.ddd");
    {
        QFile file(garbage);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The suffix is right but the content is no database, which gives the general message
        // instead of the one about versions.
        file.write("not a database");
    }
    EXPECT_FALSE(wizard.openDddFile(garbage));
    EXPECT_EQ(prompt.criticals, QStringList({"DDD Unreadable / The selected DDD cannot be used by this software."}));
    prompt.criticals.clear();

    // Definition data files of other device kinds and makers.
    const struct
    {
        int deviceType;
        int vendor;
        // Null marks the one file that must open without any message.
        const char *critical;
    } files[] = {
        {176, 4, nullptr},
        {175, 4, "Speaker Library Unsupported / This Speaker Library is not suitable for this kind of device."},
        {176, 49, "Speaker Library Unsupported / This Speaker Library is not supported in this software version."},
    };
    for (const auto &f : files) {
        // Names the failing row in the output: vendor 49 with device type 176 gives 49176.
        SCOPED_TRACE(f.vendor * 1000 + f.deviceType);
        // Each row gets a file of its own, such as lib4-176.ddd, so no opened database is
        // overwritten by the next one.
        const QString path = dir.filePath(QStringLiteral("lib%1-%2.ddd").arg(f.vendor).arg(f.deviceType));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(ArchiveFixture::makeDdd({f.deviceType, f.vendor, false, {"p1"}, 0, "yx.line", "c1", ""}));
        // Closing puts the whole database on disk before the wizard reads it.
        file.close();
        EXPECT_EQ(bool(wizard.openDddFile(path)), f.critical == nullptr);
        // Joined into one text, so a second message would show up as a difference and a success
        // must give an empty text.
        EXPECT_EQ(prompt.criticals.join('|').toStdString(), f.critical ? f.critical : "");
        prompt.criticals.clear();
    }

    // A definition archive with speaker presets for this device fits; one without has none to offer.
    const QString fitting = dir.filePath("fitting.tvsd");
    // The same presets that were accepted as a bare file, now inside an archive.
    ArchiveFixture::writeArchive(fitting, ArchiveFixture::minimalDescriptor("yx.lib"),
                                 {{"presets.ddd", ArchiveFixture::makeDdd({176, 4, false, {"p1"}, 0, "yx.line", "c1", ""})}});
    EXPECT_TRUE(wizard.openSpeakerLibraryFile(fitting));
    EXPECT_TRUE(prompt.criticals.isEmpty());
    const QString empty = dir.filePath("empty.tvsd");
    // No presets entry is added. The archive can be read but has nothing for the wizard.
    ArchiveFixture::writeArchive(empty, ArchiveFixture::minimalDescriptor("yx.none"));
    EXPECT_FALSE(wizard.openSpeakerLibraryFile(empty));
    EXPECT_EQ(prompt.criticals, QStringList({"No Speaker Presets in TVSD / The file " + empty + " does not contain speaker presets."}));
}

TEST_F(Wizard, ADeletionIsConfirmedFirstAndTheWizardClosesWhenThePresetLeavesSync)
{
    AddChannelWizardDirect wizard(sync, ZlineCon::NewChannel{}, facade, &repository());
    wizard.show();
    const Tebik::XoverPresetInfoList::Info info = twoWayOnDevice();
    // The prompt rejects dialogs by default, so this deletion is cancelled.
    wizard.deletePresets({info});
    EXPECT_EQ(prompt.dialogs, QStringList({"Delete Speaker Presets?"}));
    EXPECT_TRUE(wizard.isEnabled()) << "cancelled: nothing deleted";

    // Called directly while in sync, where it must do nothing. The closing further down comes
    // without such a call.
    wizard.closeIfPresetOutOfSync();
    EXPECT_TRUE(wizard.isVisible()) << "in sync";
    // Released here instead of in TearDown, before the amplifier goes silent.
    sync->releaseCategories({Tebil::SyncCategory::Connection, Tebil::SyncCategory::Preset});
    // From now on the simulated amplifier answers no request.
    host(0).setAnswerFilter([](const Tebik::BasicHeader &) { return false; });
    // A submission that gets no answer is what takes the preset out of sync.
    sync->presetSubmit(0);
    ASSERT_TRUE(waitUntil([&] { return sync->linkState(Tebil::SyncCategory::Preset) != Tebil::AbstractSyncManager::InSync; }, 8000));
    // Waited for separately, since the wizard may react a little after the state has changed.
    EXPECT_TRUE(waitUntil([&] { return !wizard.isVisible(); }, 8000));
    EXPECT_EQ(wizard.result(), QDialog::Rejected);
    // Keeps TearDown from releasing the categories a second time.
    sync = nullptr;
}

TEST_F(Wizard, AFailedDeletionClosesTheWizardAndSaysSo)
{
    AddChannelWizardDirect wizard(sync, ZlineCon::NewChannel{}, facade, &repository());
    wizard.show();
    const Tebik::XoverPresetInfoList::Info info = twoWayOnDevice();
    // This time the question is answered with yes, so the deletion really starts.
    prompt.confirm = true;
    // The amplifier answers nothing any more, so the deletion cannot succeed.
    host(0).setAnswerFilter([](const Tebik::BasicHeader &) { return false; });
    wizard.deletePresets({info});
    // The call returns while the deletion is still running, and the disabled wizard takes no input
    // until it ends.
    EXPECT_FALSE(wizard.isEnabled()) << "busy while deleting";
    EXPECT_EQ(wizard.busyOverlay()->text(), "Deleting Presets...");
    // The failure shows only when the unanswered requests have given up, hence a far longer limit
    // than elsewhere.
    ASSERT_TRUE(waitUntil([&] { return !prompt.boxes.isEmpty(); }, 60000));
    EXPECT_EQ(prompt.boxes, QStringList({"Failed Deleting Presets / Not all of the selected presets could be deleted."}));
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(wizard.result(), QDialog::Rejected);
}

TEST(WizardUploads, OldFirmwareOfTheKnownAmplifiersRefusesEveryUpload)
{
    // No fixture is used here, so the prompt is installed by the test itself and must exist before
    // the wizard can show a message.
    WizardPrompt prompt;
    const auto facade = std::make_shared<ListFacade>();
    const QString refused =
        "Upload Not Supported / This device's firmware does not support speaker library upload. Please update the device firmware.";
    for (const quint8 vendor : {quint8(4), quint8(49)}) {
        LooseAmp old(&repository(), vendor, Tebik::FirmwareVersionNumber(0, 104, 4, 9));
        AddChannelWizardDirect wizard(&old.manager, ZlineCon::NewChannel{}, facade, &repository());
        EXPECT_TRUE(wizard.isUploadUnsupported());
        // The file does not exist, yet the message is about the firmware: that check comes before
        // the file is touched.
        wizard.dropFile(QStringLiteral("/nowhere/X.ddd"));
        EXPECT_EQ(prompt.criticals, QStringList({refused})) << int(vendor);
        prompt.criticals.clear();
    }
    LooseAmp fixed(&repository(), 4, Tebik::FirmwareVersionNumber(0, 104, 5, 0));
    AddChannelWizardDirect wizard(&fixed.manager, ZlineCon::NewChannel{}, facade, &repository());
    EXPECT_FALSE(wizard.isUploadUnsupported());
    // With newer firmware the same missing path gets as far as the file check, which gives a
    // different message.
    wizard.dropFile(QStringLiteral("/nowhere/X.ddd"));
    EXPECT_EQ(prompt.criticals, QStringList({"DDD Unreadable / The selected DDD cannot be used by this software."}))
        << "the file itself is looked at";
}

TEST(WizardUploads, FinishingUploadsASpeakerPresetOnlyTheLibraryHas)
{
    WizardPrompt prompt;
    // Makes the simple routing page available, so the wizard can be accepted without visiting the
    // real one.
    const TestRoutingPages pages;
    QTemporaryDir appData;
    QTemporaryDir builtIn;
    // The library model looks for definitions in this subfolder of the data folder it is given.
    QDir(appData.path()).mkpath("speaker_library");
    QJsonObject descriptor = ArchiveFixture::minimalDescriptor("yx.line");
    // The definition has to list the component that its presets refer to, "c1" of "yx.line".
    descriptor["speaker_components"] = ArchiveFixture::minimalComponents({"yx.line.c1"});
    ArchiveFixture::writeArchive(appData.filePath("speaker_library/yx.line.tvsd"), descriptor,
                                 {{"presets.ddd", ArchiveFixture::makeDdd({176, 4, false, {"p1", "p2"}, 0, "yx.line", "c1", ""})}});
    // The built-in folder is empty, so the definition written above is the only one in the model.
    Tebil::SpeakerLibraryModel library(QDir(appData.path()), &ArchiveFixture::repository(), nullptr,
                                       Tebil::SpeakerLibraryModel::TestPresetBuilder(), builtIn.path());
    LooseAmp amp(&ArchiveFixture::repository(), 4, Tebik::FirmwareVersionNumber(1, 0, 0, 0));
    const XoverPresetId p1{"p1", "c1", "yx.line"};
    // If the device had the preset already, no upload would be needed and the test would show
    // nothing.
    ASSERT_FALSE(amp.manager.xoverPresetInfoList().contains(p1));
    // Starts listening before the wizard exists, so no line of the upload is missed.
    ZuvTest::LogCapture log;
    {
        // The facade joins the amplifier's presets with those of the library, so the finder can
        // offer one that the device lacks. The wizard ends with this block, before the log is
        // read.
        AddChannelWizardDirect wizard(&amp.manager, ZlineCon::NewChannel{},
                                      std::shared_ptr<Tebil::DsdDddFacade>(Tebil::makeSma2Facade(&amp.manager, &library)),
                                      &ArchiveFixture::repository());
        wizard.presetPage()->finder()->setSampleRateFilter(0);
        wizard.presetPage()->finder()->selectPreset(p1);
        ASSERT_TRUE(wizard.presetPage()->isComplete());
        wizard.accept();
        EXPECT_EQ(wizard.result(), QDialog::Accepted) << "finishing does not wait for the upload";
        // The channel already refers to the preset, although the upload may still be under way.
        EXPECT_EQ(amp.manager.preset()->value(wizard.channelAddress().child(tag("speaker-preset-ref")).child(tag("preset-id"))).toString(), "p1");
    }
    // The installed definition's first preset goes to the device while the preset is submitted.
    EXPECT_EQ(log.count(QtDebugMsg, QStringLiteral("DsdId( \"yx.line\" ) 0")), 1) << log.lines().join('\n').toStdString();
}

TEST(WizardUploads, PresetsCopiedInTheBrowserArePastedIntoTheWizardAndReachTheAmplifier)
{
    WizardPrompt prompt;
    QTemporaryDir files;
    const QString archive = files.filePath("file.tvsd");
    // Two presets, so that copying just one of them can be told from copying the whole file.
    const QByteArray presets = ArchiveFixture::makeDdd({176, 4, false, {"f1", "f2"}, 0, "yx.file", "c9", ""});
    ArchiveFixture::writeArchive(archive, ArchiveFixture::minimalDescriptor("yx.file"), {{"presets.ddd", presets}});
    // The browser works on the archive alone and needs no amplifier.
    ZlineCon::DddBrowser browser(
        std::shared_ptr<Tebil::DsdDddFacade>(Tebil::makeDsdFileFacade(&ArchiveFixture::repository(), archive)));
    browser.show();
    auto *file = qobject_cast<ZlineCon::XoverPresetFinderFile *>(browser.finder());
    ASSERT_TRUE(file);
    const XoverPresetId f2{"f2", "c9", "yx.file"};
    // The copy command takes the selection, so only the second preset goes to the clipboard.
    file->selectPreset(f2);
    file->copyAction()->trigger();

    // The place the browser's hint names: the speaker preset list of the amplifier's Add Channel window.
    LooseAmp amp(&ArchiveFixture::repository(), 4, Tebik::FirmwareVersionNumber(1, 0, 0, 0));
    // An empty list facade: the preset can come from nowhere but the clipboard.
    AddChannelWizardDirect wizard(&amp.manager, ZlineCon::NewChannel{}, std::make_shared<ListFacade>(),
                                  &ArchiveFixture::repository());
    auto *onDevice = qobject_cast<ZlineCon::XoverPresetFinderDevice *>(wizard.presetPage()->finder());
    ASSERT_TRUE(onDevice);
    // Enabled by the clipboard content that the browser left, although the wizard was created
    // afterwards.
    ASSERT_TRUE(onDevice->pasteAction()->isEnabled());
    onDevice->pasteAction()->trigger();
    // The paste starts an upload, so the amplifier's list is polled until the preset appears.
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return amp.manager.xoverPresetInfoList().contains(f2); }, 5000));
    // Checked only after the other preset has arrived, when a wrongly copied one would have had
    // its chance to be sent first.
    EXPECT_FALSE(amp.manager.xoverPresetInfoList().contains(XoverPresetId{"f1", "c9", "yx.file"})) << "not copied";
    EXPECT_TRUE(prompt.criticals.isEmpty()) << prompt.criticals.join('\n').toStdString();
    // The clipboard belongs to the whole process, so the presets are removed before another test
    // could paste them.
    QGuiApplication::clipboard()->clear();
}
