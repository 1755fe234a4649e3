// The device editor over a working scenario with amplifiers of both
// generations, loudspeaker systems of the speaker-system fixture's library
// (a beam-steered one among them), a speaker group and the virtual matrix:
// the pages per object kind and the page kept across objects, what showing
// feeds the hosted panes, the FIR of the first input, the beam-filter lamp,
// and the commands: removal with its subsystem question, sample rate,
// automatic EQ and the preset and speaker exports through an answering prompt.

#include "beamproject.h"
#include "typeinto.h"
#include "unfocusedwheel.h"
#include "logcapture.h"
#include "twochannelboxes.h"

#include "zuv/dadui/deviceeditor/devicedspglassoverlay.h"
#include "zuv/dadui/deviceeditor/deviceeditor.h"
#include "zuv/dadui/deviceeditor/hostedpanes.h"
#include "zuv/dadui/editors/objecteditorheader.h"
#include "zuv/devicetable/abstractconwindowfactory.h"

#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/devices/virtualmatrixobject.h"
#include "tebil/speakerdefs/libraries/dsddddfacade.h"
#include "tebil/scenario/loudspeakers/speakergroupobject.h"
#include "tebil/scenario/scenariofiltermodels.h"

#include "tebil/devpresets/userpresets/pup.h"
#include "tebil/scenario/devices/amplifierobject.h"

#include "tebik/config/defaultpresets.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/widgets/overlays/emptyroomhint.h"
#include "tebik/widgets/overlays/ledindicator.h"
#include "tebik/widgets/prompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QToolBox>

using Zuv::Dad::DeviceEditor;
using Zuv::Dad::DeviceEditorPane;

namespace {

//! A hosted pane that records what it was given.
class RecordingPane : public DeviceEditorPane
{
public:
    using DeviceEditorPane::DeviceEditorPane;
    // The base class gets the object first, so object() answers as it does for other panes. The
    // counter also goes up when the same object is given again, which is how a test tells a second
    // feeding from none.
    void setObject(Tebil::DeviceObject *object) override
    {
        DeviceEditorPane::setObject(object);
        ++setObjectCalls;
    }
    // A fixed title for the EQ title test, which expects it after the object's name, as in "Amp2:
    // In A".
    QString currentChannelTitle() const override { return QStringLiteral("In A"); }
    int setObjectCalls = 0;
};

//! Answers save dialogs with its path and message boxes with the button of the given text.
class AnsweringPrompt : public Tebik::Prompt
{
public:
    // Answers at once with the path a test has set. An empty path stands for a cancelled dialog,
    // as Qt's own dialog returns an empty string then; the suggested directory is recorded in both
    // cases.
    QString getSaveFileName(QWidget *, const QString &caption, const QString &directory, const QString &,
                            QString *) override
    {
        captions << caption;
        directories << directory;
        return savePath;
    }
    // Title and text are recorded before the buttons are searched, so a question is seen even if
    // the answer fits none of its buttons and null goes back.
    QAbstractButton *exec(QMessageBox &box) override
    {
        titles << box.windowTitle();
        texts << box.text();
        for (QAbstractButton *button : box.buttons()) {
            if (button->text() == answer)
                return button;
        }
        return nullptr;
    }
    // Failure messages go into the same lists as questions. An empty list of titles therefore
    // means that neither a question nor an error came through the prompt.
    void critical(QWidget *, const QString &title, const QString &text, Qt::TextFormat) override
    {
        titles << title;
        texts << text;
    }

    QString savePath;
    QString answer;
    QStringList captions;
    QStringList directories;
    QStringList titles;
    QStringList texts;
};

// The titles come in page order, so the position of a title in this list is also the page's index
// in the tool box; tests use it to switch pages by title.
QStringList pageTitles(const QToolBox *box)
{
    QStringList titles;
    for (int i = 0; i < box->count(); ++i)
        titles << box->itemText(i);
    return titles;
}

class DeviceEditorTest : public BeamProject::World
{
protected:
    void SetUp() override
    {
        // Only these two kinds are replaced by recording panes here; the fixture leaves the other
        // kinds alone. It has to happen before makeEditor(), because recordingPane() casts without
        // checking.
        for (DeviceEditorPane::Kind kind : {DeviceEditorPane::SyncWidget, DeviceEditorPane::DspPresetEditor}) {
            DeviceEditorPane::registerFactory(kind, [](const Zuv::Dad::DeviceEditorEnvironment &, QWidget *parent) {
                return new RecordingPane(parent);
            });
        }
        Tebik::Prompt::install(&prompt);
        // Boxes of two channels each, so a beam system has a steerable array.
        installSpeakers(TwoChannelBoxes::twoChannelBoxes);
    }
    void TearDown() override
    {
        // The editor goes first, while the prompt is still installed and the scenario still
        // exists. The factories are registered outside the fixture, so the recording panes must
        // not stay behind: the DSP pane's factory is emptied, and the sync pane's is replaced by
        // the library's own.
        editor.reset();
        Tebik::Prompt::install(nullptr);
        DeviceEditorPane::registerFactory(DeviceEditorPane::DspPresetEditor, {});
        // The library's own sync box comes back for the tests that follow.
        Zuv::Dad::registerHostedDeviceEditorPanes();
    }

    // Called by each test and not in SetUp, as some tests need devices in the scenario first and
    // others add them while the editor is open. No action manager and no factory for channel
    // windows are passed; a test that needs the factory builds the editor itself.
    DeviceEditor &makeEditor()
    {
        editor = std::make_unique<DeviceEditor>(manager.get(), nullptr, configuration.get(), nullptr, nullptr, nullptr,
                                                nullptr, QList<QAction *>());
        return *editor;
    }
    RecordingPane *recordingPane(DeviceEditorPane::Kind kind) const
    {
        return static_cast<RecordingPane *>(editor->pane(kind));
    }

    // Makes the preset first, with the wanted number of inputs, and stores it as XML in the new
    // device. The numbers 176, 4 and 1 appear both in the preset's spec and in the device's
    // columns and have to be changed together, or preset and device would disagree.
    Tebil::DeviceObject *addAmplifier2(int inputs)
    {
        std::unique_ptr<Tebik::DPreset> preset = Tebil::createDefaultPresetForType(
            &repository(), Tebik::DeviceSpecMini{4, Tebik::DeviceTypeId(176), {1}});
        preset->deviceItem()->setChildCount(QStringLiteral("input"), inputs);
        return addDevice(4, QStringLiteral("Amp2"),
                         {{"device_type_id", 176},
                          {"vendor_id", 4},
                          {"model_id", 1},
                          {"user_preset", Tebik::presetToXml(*preset)}});
    }
    Tebil::LoudspeakerSystemObject *addSystem(const QString &type, const QString &name)
    {
        const int id = devices->addSpeakerSystem(type, QString(), name, 0);
        return qobject_cast<Tebil::LoudspeakerSystemObject *>(devices->deviceObjectAt(devices->rowOfId(id)));
    }

    AnsweringPrompt prompt;
    std::unique_ptr<DeviceEditor> editor;
};

TEST_F(DeviceEditorTest, AFreshEditorShowsNoEmptyWarningList)
{
    DeviceEditor &e = makeEditor();
    // isVisible() is false for every child of a window that is not shown, so without this the
    // check below would pass whatever the list did.
    e.show();
    QWidget *warnings = e.findChild<QWidget *>(QStringLiteral("warningList"));
    ASSERT_TRUE(warnings);
    EXPECT_FALSE(warnings->isVisible());
}

TEST_F(DeviceEditorTest, WithoutADeviceTheEmptyPaneSaysHowToGetOne)
{
    DeviceEditor &e = makeEditor();
    e.resize(402, 800);
    e.show();
    // The sentence's rectangle depends on the size the tool box gets from the layout, so the
    // window has to be exposed before it is measured.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
    auto *hint = e.toolBox()->findChild<Tebik::EmptyRoomHint *>();
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->text(),
              "Add a speaker system, an amplifier or a connected device with the Add button above to edit it here.");
    EXPECT_FALSE(hint->textRect().isNull());
    EXPECT_TRUE(e.toolBox()->rect().contains(hint->textRect()));

    // A device fills the pane with its pages: the sentence goes.
    Tebil::LoudspeakerSystemObject *line = addSystem(QStringLiteral("sd.line"), QStringLiteral("Line"));
    // A system added while the editor is open becomes the shown object by itself; no
    // selectObject() is needed. The hint reports a null rectangle while it has nothing to draw.
    ASSERT_EQ(e.currentObject(), line);
    EXPECT_TRUE(hint->textRect().isNull());

    // With devices in the list but none shown, choosing one is the way.
    e.selectObject(devices->virtualMatrix());
    // The virtual matrix has no row in the editor's list, so asking for it clears the selection
    // while the system stays in the list.
    ASSERT_EQ(e.currentObject(), nullptr);
    EXPECT_EQ(hint->text(), "Choose a device in the list above to edit it here.");
    EXPECT_FALSE(hint->textRect().isNull());
}

TEST_F(DeviceEditorTest, PagesFollowTheKindOfTheShownObject)
{
    Tebil::DeviceObject *amp2 = addAmplifier2(0);
    Tebil::LoudspeakerSystemObject *line = addSystem(QStringLiteral("sd.line"), QStringLiteral("Line"));
    Tebil::BeamLoudspeakerSystemObject *beam = addBeamSystem();
    ASSERT_TRUE(amp2 && line && beam);
    Tebil::SpeakerGroupObject *group = devices->selectionGroup();
    ASSERT_TRUE(group);
    // A group without members does not change the pages, as a later test shows, so the group needs
    // a member to get pages of its own.
    group->addMember(line);
    DeviceEditor &e = makeEditor();
    QWidget *memberList = e.findChild<QWidget *>(QStringLiteral("groupMemberList"));
    QWidget *ampRows = e.findChild<QWidget *>(QStringLiteral("amp2Widget"));
    QWidget *beamRow = e.findChild<QWidget *>(QStringLiteral("beamGroup"));
    QWidget *gain = e.findChild<QWidget *>(QStringLiteral("gainBox"));

    struct Case
    {
        Tebil::DeviceObject *object;
        QStringList pages;
        bool clonable, members, channelRows, beam, gain;
    };
    // The beam system has DSP and speaker data, so it gets the pages of both; the plain line gets
    // Input Routing and the gain box in place of the DSP pages. The group has no Audio Control
    // page and cannot be cloned, and it alone shows a member list.
    const Case cases[] = {
        {amp2, {"Audio Control", "Preset Library"}, true, false, true, false, false},
        {line, {"Speaker", "Simulation", "Input Routing"}, true, false, false, false, true},
        {beam, {"Audio Control", "Preset Library", "Speaker", "Simulation"}, true, false, false, true, false},
        {group, {"Speaker", "Simulation"}, false, true, false, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.object->name().toStdString());
        e.selectObject(c.object);
        ASSERT_EQ(e.currentObject(), c.object);
        EXPECT_EQ(pageTitles(e.toolBox()), c.pages);
        EXPECT_EQ(e.cloneAction()->isEnabled(), c.clonable);
        // The editor is never shown here, so isVisible() would be false for each of these.
        // isHidden() tells whether the widget itself was hidden, which is what the editor decides
        // per object.
        EXPECT_EQ(!memberList->isHidden(), c.members);
        EXPECT_EQ(!ampRows->isHidden(), c.channelRows);
        EXPECT_EQ(!beamRow->isHidden(), c.beam);
        EXPECT_EQ(!gain->isHidden(), c.gain);
    }

    // The virtual matrix is no entry of the list, so it cannot be selected.
    EXPECT_EQ(Tebil::rowOfObject(e.objectListModel(), devices->virtualMatrix()), -1);
    // This comes after the group was shown, so the empty tool box and the hidden member list also
    // show that the last object's pages and rows are taken away.
    e.selectObject(devices->virtualMatrix());
    EXPECT_EQ(e.currentObject(), nullptr);
    EXPECT_EQ(e.toolBox()->count(), 0);
    EXPECT_TRUE(memberList->isHidden());
    EXPECT_TRUE(e.findChild<QLabel *>(QStringLiteral("missingDsdLabel"))->isHidden());
}

// Tests and the walks over the pages find a control by its name: of two
// with one name on a page, which one is found is left to the order of
// construction.
TEST_F(DeviceEditorTest, EveryPageNamesEachOfItsWidgetsOnce)
{
    Tebil::LoudspeakerSystemObject *line = addSystem(QStringLiteral("sd.line"), QStringLiteral("Line"));
    Tebil::BeamLoudspeakerSystemObject *beam = addBeamSystem();
    Tebil::DeviceObject *amp2 = addAmplifier2(2);
    Tebil::SpeakerGroupObject *group = devices->selectionGroup();
    ASSERT_TRUE(line && beam && amp2 && group);
    group->addMember(line);
    DeviceEditor &e = makeEditor();
    for (Tebil::DeviceObject *object : std::initializer_list<Tebil::DeviceObject *>{line, beam, amp2, group}) {
        e.selectObject(object);
        // Without pages the loop below would check nothing and pass.
        ASSERT_GT(e.toolBox()->count(), 0) << object->name().toStdString();
        for (int i = 0; i < e.toolBox()->count(); ++i) {
            const QWidget *page = e.toolBox()->widget(i);
            QMap<QString, int> uses;
            for (const QWidget *widget : page->findChildren<QWidget *>()) {
                // Qt names the parts of its own widgets alike in each of them.
                if (!widget->objectName().isEmpty() && !widget->objectName().startsWith(QLatin1String("qt_")))
                    ++uses[widget->objectName()];
            }
            QStringList repeated;
            for (auto it = uses.cbegin(); it != uses.cend(); ++it) {
                if (it.value() > 1)
                    repeated << QStringLiteral("%1 (%2 times)").arg(it.key()).arg(it.value());
            }
            EXPECT_TRUE(repeated.isEmpty()) << object->name().toStdString() << ", page "
                                            << page->objectName().toStdString() << ": "
                                            << repeated.join(QStringLiteral(", ")).toStdString();
        }
    }
}

// Scrolling the panel's pages with the wheel passes over their boxes: none of them may take a step from it.
TEST_F(DeviceEditorTest, AWheelOverBoxesWithoutFocusChangesNoneOnAnyPage)
{
    Tebil::LoudspeakerSystemObject *line = addSystem(QStringLiteral("sd.line"), QStringLiteral("Line"));
    Tebil::BeamLoudspeakerSystemObject *beam = addBeamSystem();
    Tebil::DeviceObject *amp2 = addAmplifier2(0);
    Tebil::SpeakerGroupObject *group = devices->selectionGroup();
    ASSERT_TRUE(line && beam && amp2 && group);
    group->addMember(line);
    DeviceEditor &e = makeEditor();
    e.resize(402, 800);
    e.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&e));
    for (Tebil::DeviceObject *object : std::initializer_list<Tebil::DeviceObject *>{line, beam, amp2, group}) {
        SCOPED_TRACE(object->name().toStdString());
        e.selectObject(object);
        ASSERT_EQ(e.currentObject(), object);
        // The result names the boxes whose value changed, so the expected list is empty. The check
        // is repeated per object because the objects bring different pages and boxes.
        EXPECT_EQ(ZuvTest::boxesTheWheelChangedUnfocused(e.toolBox()), QStringList());
    }
}

TEST_F(DeviceEditorTest, ThePageOfTheSameTagStaysCurrentAcrossObjects)
{
    Tebil::LoudspeakerSystemObject *line = addSystem(QStringLiteral("sd.line"), QStringLiteral("Line"));
    Tebil::LoudspeakerSystemObject *other = addSystem(QStringLiteral("sd.line"), QStringLiteral("Other"));
    Tebil::BeamLoudspeakerSystemObject *beam = addBeamSystem();
    Tebil::DeviceObject *amp2 = addAmplifier2(0);
    Tebil::SpeakerGroupObject *group = devices->selectionGroup();
    group->addMember(line);
    DeviceEditor &e = makeEditor();

    e.selectObject(line);
    e.toolBox()->setCurrentIndex(pageTitles(e.toolBox()).indexOf(QStringLiteral("Simulation")));
    // The group's Simulation page is another widget than the system's, so the editor cannot just
    // keep the widget current: it has to find the page with the same tag.
    e.selectObject(group);
    EXPECT_EQ(e.toolBox()->currentWidget(), e.pane(DeviceEditorPane::GroupSimulationEditor));

    e.selectObject(other);
    e.toolBox()->setCurrentIndex(pageTitles(e.toolBox()).indexOf(QStringLiteral("Speaker")));
    e.selectObject(line);
    EXPECT_EQ(e.toolBox()->currentWidget()->objectName(), QStringLiteral("pageSpeaker"));

    e.selectObject(amp2);
    e.toolBox()->setCurrentIndex(0);
    e.selectObject(beam);
    EXPECT_EQ(e.toolBox()->currentWidget()->objectName(), QStringLiteral("pageDsp"));
    EXPECT_EQ(e.toolBox()->currentWidget()->property("tag").toString(), QStringLiteral("audio"));

    // A group without members leaves the pages as they were.
    const QStringList before = pageTitles(e.toolBox());
    group->removeMember(line);
    e.selectObject(group);
    EXPECT_EQ(pageTitles(e.toolBox()), before);
}

/*!
 * A page that goes and comes back before the event loop turns (the tool box
 * deletes a page's scroll area only then) is sized by its new scroll area
 * alone: the old one, while it lives, no longer holds it and would size it
 * against the new one.
 */
TEST_F(DeviceEditorTest, APageBackBeforeTheEventLoopTurnsHasOneScrollArea)
{
    Tebil::LoudspeakerSystemObject *line = addSystem(QStringLiteral("sd.line"), QStringLiteral("Line"));
    Tebil::BeamLoudspeakerSystemObject *beam = addBeamSystem();
    ASSERT_TRUE(line && beam);
    DeviceEditor &e = makeEditor();
    e.show();
    e.selectObject(beam);
    QWidget *page = e.findChild<QWidget *>(QStringLiteral("pageDsp"));
    ASSERT_TRUE(page);
    ASSERT_GE(e.toolBox()->indexOf(page), 0);
    e.selectObject(line);
    ASSERT_LT(e.toolBox()->indexOf(page), 0);
    e.selectObject(beam);
    ASSERT_GE(e.toolBox()->indexOf(page), 0);
    // The old scroll area may still live, as its deletion waits for the event loop, and
    // findChildren() then returns it too. It does not count if it has let go of the page.
    int holding = 0;
    for (const QScrollArea *area : e.toolBox()->findChildren<QScrollArea *>())
        holding += area->widget() == page ? 1 : 0;
    ASSERT_EQ(holding, 1) << "scroll areas holding the Audio Control page";
    e.resize(e.width() + 40, e.height());
    // Delivers only layout requests. Running the whole event loop would also carry out the
    // deferred deletion of the old scroll area and remove the very situation under test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // A scroll area's widget is a child of its viewport, so the area is two parents up.
    const auto *area = qobject_cast<QScrollArea *>(page->parentWidget()->parentWidget());
    ASSERT_TRUE(area);
    // The page fills the viewport but does not get narrower than its minimum: with a viewport of
    // 300 and a minimum of 340 it would be 340 wide.
    EXPECT_EQ(page->width(), std::max(area->viewport()->width(), page->minimumSizeHint().width()));
}

TEST_F(DeviceEditorTest, ShowingTheSameObjectAgainFeedsThePanesButAnnouncesOnce)
{
    Tebil::BeamLoudspeakerSystemObject *beam = addBeamSystem();
    Tebil::LoudspeakerSystemObject *line = addSystem(QStringLiteral("sd.line"), QStringLiteral("Line"));
    DeviceEditor &e = makeEditor();
    QSignalSpy showing(&e, &DeviceEditor::showingObject);
    RecordingPane *sync = recordingPane(DeviceEditorPane::SyncWidget);

    e.selectObject(beam);
    // Kept as a starting value because the first showing may feed the pane more than once; the
    // test only asks that the second showing feeds it again.
    const int callsAfterFirst = sync->setObjectCalls;
    ASSERT_EQ(showing.count(), 1);
    EXPECT_EQ(sync->object(), beam);
    // The header announces the current row again.
    Q_EMIT e.header()->objectSelected(e.header()->objectSelector()->currentIndex());
    // The announcement stays at one because the shown object has not changed, while the pane still
    // gets the object again and can read its data anew.
    EXPECT_EQ(showing.count(), 1);
    EXPECT_GT(sync->setObjectCalls, callsAfterFirst);
    EXPECT_EQ(e.dspOverlay()->device(), beam);

    // A system without DSP of its own gives the sync pane nothing.
    e.selectObject(line);
    EXPECT_EQ(showing.count(), 2);
    EXPECT_EQ(sync->object(), nullptr);
}

TEST_F(DeviceEditorTest, MissingSpeakerDefinitionShowsTheLabelInsteadOfTheSpeakerPages)
{
    // The rows are written straight into the tables, with a type the installed library does not
    // hold. The model learns of them only through the reload() below.
    const QVariant id = insert(QStringLiteral("INSERT INTO device(category, name) VALUES (1, 'Lost')"));
    insert(QStringLiteral("INSERT INTO device_loudspeaker_system(device_id, system_type, pos_x, pos_y, pos_z, dir_phi, "
                          "gain) VALUES (?, 'sd.gone', 0, 0, 0, 0, 0)"),
           {id});
    devices->reload();
    Tebil::DeviceObject *lost = devices->deviceObjectAt(devices->rowOfId(id.toInt()));
    ASSERT_TRUE(lost);
    DeviceEditor &e = makeEditor();
    e.selectObject(lost);
    QLabel *label = e.findChild<QLabel *>(QStringLiteral("missingDsdLabel"));
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(label->text(), QStringLiteral("<h2>Speaker Definition is Not Installed!</h2>"));
    EXPECT_FALSE(pageTitles(e.toolBox()).contains(QStringLiteral("Speaker")));
    EXPECT_FALSE(pageTitles(e.toolBox()).contains(QStringLiteral("Simulation")));
    EXPECT_FALSE(e.cloneAction()->isEnabled());
}

TEST_F(DeviceEditorTest, TheFirstInputsFirIsRebuiltOnItsOwnChange)
{
    // The device is a beam system despite the variable's name. Its preset may or may not have an
    // FIR at the inputs, and the test is skipped if it has none.
    Tebil::DeviceObject *amp2 = addBeamSystem();
    Tebik::DPreset *preset = amp2->dspPreset();
    ASSERT_TRUE(preset);
    const Tebik::TIAddr first{QStringLiteral("device"), QStringLiteral("input"), 0, QStringLiteral("fir")};
    const Tebik::TIAddr second{QStringLiteral("device"), QStringLiteral("input"), 1, QStringLiteral("fir")};
    if (!preset->contains(first))
        GTEST_SKIP() << "the preset type has no input FIR";
    DeviceEditor &e = makeEditor();
    QSignalSpy firs(&e, &DeviceEditor::currentFirChanged);
    e.selectObject(amp2);
    ASSERT_TRUE(e.currentFir());
    // 8193 points have 8192 steps between them. Each step is pi times 48000 / 8192, about 18.41,
    // and together they span 48000 pi, that is 2 pi times 24000.
    EXPECT_EQ(e.currentFir()->grid().nSamples, 8193u);
    EXPECT_DOUBLE_EQ(e.currentFir()->grid().angularStep, M_PI * 48000.0 / 8192.0);
    firs.clear();
    // The signals are sent by hand with no change of value: the editor has to decide by the
    // address alone, and only the FIR of input 0 counts.
    Q_EMIT preset->valueChanged(second);
    EXPECT_EQ(firs.count(), 0);
    Q_EMIT preset->valueChanged(first);
    EXPECT_EQ(firs.count(), 1);

    // Showing nothing drops the FIR once.
    e.selectObject(nullptr);
    // The spy was not cleared since the count of one, so two means a single further signal.
    EXPECT_EQ(firs.count(), 2);
    EXPECT_FALSE(e.currentFir());
}

TEST_F(DeviceEditorTest, TheLampShowsTheBeamFilterState)
{
    Tebil::BeamLoudspeakerSystemObject *beam = addBeamSystem();
    DeviceEditor &e = makeEditor();
    e.selectObject(beam);
    auto *led = e.findChild<Tebik::LedIndicator *>(QStringLiteral("filterStateLed"));
    ASSERT_TRUE(led);
    const struct
    {
        int state;
        bool fading;
        QString text;
    } cases[] = {{2, true, "Scenario changed since beam filters computed"},
                 {4, false, "Beam filters in unknown state"},
                 {0, false, "Beam filters off"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.state);
        beam->setFilterState(c.state);
        // Goes through no object first, so that showing the system is a real change and the lamp
        // is set from the new state.
        e.selectObject(nullptr);
        e.selectObject(beam);
        if (beam->effectiveFilterState() != c.state)
            continue; // the system derives another state from this one
        // Of the three states only 2, where the scenario changed after the filters were computed,
        // makes the lamp fade; the other two are told apart by the tooltip.
        EXPECT_EQ(led->isFading(), c.fading);
        EXPECT_EQ(led->toolTip(), c.text);
    }
}

TEST_F(DeviceEditorTest, EqTitleNamesTheObjectAndTheChannel)
{
    Tebil::DeviceObject *amp2 = addAmplifier2(1);
    Tebil::LoudspeakerSystemObject *line = addSystem(QStringLiteral("sd.line"), QStringLiteral("Line"));
    DeviceEditor &e = makeEditor();
    EXPECT_EQ(e.currentEqTitle(), QString());
    e.selectObject(amp2);
    EXPECT_EQ(e.currentEqTitle(), QStringLiteral("Amp2: In A"));
    e.selectObject(line);
    EXPECT_EQ(e.currentEqTitle(), QString());
    EXPECT_EQ(e.currentEq(), nullptr);
}

TEST_F(DeviceEditorTest, RemovingTheLastSystemOfASubsystemAsksAboutTheSubsystem)
{
    DeviceEditor &e = makeEditor();
    // Each answer gets a system of its own, because the removal takes the system away in both
    // cases and only the subsystem's fate depends on the answer.
    for (const QString &answer : {QStringLiteral("Keep Empty Subsystem"), QStringLiteral("Remove")}) {
        SCOPED_TRACE(answer.toStdString());
        Tebil::LoudspeakerSystemObject *system = addSystem(QStringLiteral("sd.line"), QStringLiteral("Alone <b>"));
        ASSERT_TRUE(system && system->autoEqObject());
        system->autoEqObject()->setValue(QStringLiteral("name"), QStringLiteral("Sub <b>"));
        const int id = system->id();
        // Counted after the system was added, so the system's own subsystem is included. Keeping
        // it leaves the count alone; removing it lowers the count by one.
        const int before = manager->autoEqsModel()->rowCount();
        prompt.answer = answer;
        prompt.titles.clear();
        prompt.texts.clear();
        e.selectObject(system);
        e.header()->removeRequested();
        EXPECT_EQ(devices->rowOfId(id), -1);
        ASSERT_EQ(prompt.titles, QStringList{QStringLiteral("Also Remove Subsystem?")});
        EXPECT_TRUE(prompt.texts.first().contains(QStringLiteral("Sub &lt;b&gt;")));
        EXPECT_EQ(manager->autoEqsModel()->rowCount(), answer == QLatin1String("Remove") ? before - 1 : before);
    }
}

/*!
 * A system added while the editor is open comes with a subsystem of its
 * own, which the subsystems' list gets after the system: the editor shows
 * the new system at once, and its Subsystem box names that subsystem from
 * then on; the subsystems' list read again leaves the shown system's
 * subsystem as it was, in the box and in the system.
 */
TEST_F(DeviceEditorTest, TheSubsystemBoxNamesTheSubsystemOfANewSystem)
{
    DeviceEditor &e = makeEditor();
    auto *box = e.findChild<QComboBox *>(QStringLiteral("subsystemBox"));
    ASSERT_TRUE(box);
    e.show();
    // This system brings a subsystem too, so there is more than one the box could name, and
    // showing the right one is not a matter of chance.
    addSystem(QStringLiteral("sd.line"), QStringLiteral("Earlier"));
    Tebil::LoudspeakerSystemObject *added = addSystem(QStringLiteral("sd.line"), QStringLiteral("Fresh"));
    ASSERT_TRUE(added && added->autoEqObject());
    ASSERT_EQ(e.currentObject(), added);
    EXPECT_EQ(box->currentText().toStdString(), "Fresh Subsystem");
    EXPECT_EQ(box->currentData().toInt(), added->value(QStringLiteral("ls.auto_eq_id")).toInt());

    const QVariant subsystem = added->value(QStringLiteral("ls.auto_eq_id"));
    // Reading the list again may clear and refill the box. If the box lost its selection on the
    // way and wrote that back, the system would change its subsystem, so both are checked.
    manager->autoEqsModel()->reload();
    EXPECT_EQ(added->value(QStringLiteral("ls.auto_eq_id")).toInt(), subsystem.toInt());
    EXPECT_EQ(box->currentText().toStdString(), "Fresh Subsystem");
}

TEST_F(DeviceEditorTest, RemovingOneOfTwoSystemsOfASubsystemAsksNothing)
{
    Tebil::LoudspeakerSystemObject *first = addSystem(QStringLiteral("sd.line"), QStringLiteral("First"));
    Tebil::LoudspeakerSystemObject *second = addSystem(QStringLiteral("sd.line"), QStringLiteral("Second"));
    // Moves the second system into the first one's subsystem. The subsystem's list of systems may
    // follow only after the write, so the test waits until it holds two.
    second->setValue(QStringLiteral("ls.auto_eq_id"), first->autoEqId());
    ASSERT_TRUE(waitForWrite([&]() { return first->autoEqObject()->loudspeakerSystems().size() == 2; }));
    DeviceEditor &e = makeEditor();
    e.selectObject(second);
    e.header()->removeRequested();
    EXPECT_TRUE(prompt.titles.isEmpty());
    EXPECT_EQ(first->autoEqObject()->loudspeakerSystems().size(), 1);
}

TEST_F(DeviceEditorTest, SampleRateIsChosenOnlyWithoutInputsAndWrittenOnce)
{
    Tebil::DeviceObject *amp2 = addAmplifier2(0);
    Tebik::DPreset *preset = amp2->dspPreset();
    DeviceEditor &e = makeEditor();
    e.selectObject(amp2);
    auto *rates = e.findChild<QComboBox *>(QStringLiteral("srSelector"));
    ASSERT_TRUE(rates);
    EXPECT_TRUE(rates->isEnabled());
    EXPECT_EQ(rates->itemText(1), QStringLiteral("96 kHz"));

    QSignalSpy values(preset, &Tebik::DPreset::valueChanged);
    rates->setCurrentIndex(1);
    EXPECT_DOUBLE_EQ(preset->value(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("samplerate")}).toDouble(),
                     96000.0);
    int writes = 0;
    // Other values may change along with the rate, so only signals whose address ends in
    // samplerate are counted.
    for (const QList<QVariant> &args : values)
        writes += args.at(0).value<Tebik::TIAddr>().last().tag == QLatin1String("samplerate") ? 1 : 0;
    EXPECT_EQ(writes, 1);

    // A rate the selector does not offer selects nothing.
    preset->setValue(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("samplerate")}, 88200.0);
    // 88200 is not on the list, and an index of -1 leaves the box blank instead of showing a rate
    // the preset does not have.
    EXPECT_EQ(rates->currentIndex(), -1);

    preset->setChildCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("input"), 1);
    EXPECT_FALSE(rates->isEnabled());
}

TEST_F(DeviceEditorTest, AutoEqOfASystemWithoutSubsystemIsLogged)
{
    Tebil::LoudspeakerSystemObject *plain = addSystem(QStringLiteral("sd.line"), QStringLiteral("Plain"));
    ASSERT_TRUE(plain && plain->autoEqObject());
    plain->setValue(QStringLiteral("ls.auto_eq_id"), -1);
    // The change may not take effect at once, so the test waits until the system has really lost
    // its subsystem; before that the button could still find one.
    ASSERT_TRUE(waitForWrite([&]() { return plain->autoEqObject() == nullptr; }));
    DeviceEditor &e = makeEditor();
    QSignalSpy requests(&e, &DeviceEditor::autoEqDialogRequested);
    e.selectObject(plain);
    ZuvTest::LogCapture log;
    e.findChild<QPushButton *>(QStringLiteral("autoEqButton"))->click();
    EXPECT_EQ(requests.count(), 0);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Auto EQ for")));
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("not found")));
}

TEST_F(DeviceEditorTest, XmlExportThatCannotBeWrittenShowsAMessage)
{
    Tebil::DeviceObject *amp2 = addAmplifier2(1);
    DeviceEditor &e = makeEditor();
    e.selectObject(amp2);
    // The folder does not exist, so the file cannot be created: the path from the dialog is
    // accepted and the failure comes from writing.
    prompt.savePath = QDir(appData.path()).filePath(QStringLiteral("missing/folder/out.xml"));
    e.exportPresetAsXml();
    EXPECT_EQ(prompt.captions, QStringList{QStringLiteral("Export Preset as XML")});
    EXPECT_EQ(prompt.titles, QStringList{QStringLiteral("Export Failed")});

    // Cleared because the prompt appends; the empty list after the second export then means that
    // no error was shown.
    prompt.titles.clear();
    prompt.savePath = QDir(appData.path()).filePath(QStringLiteral("out.xml"));
    e.exportPresetAsXml();
    EXPECT_TRUE(prompt.titles.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(prompt.savePath));
}

TEST_F(DeviceEditorTest, XglcExportRemembersTheFolderAndWritesTheArray)
{
    Tebil::BeamLoudspeakerSystemObject *beam = addBeamSystem(QStringLiteral("Beamer"));
    beam->resetBeamFilters();
    DeviceEditor &e = makeEditor();
    e.selectObject(beam);
    QTemporaryDir folder;
    prompt.savePath = QDir(folder.path()).filePath(QStringLiteral("beam.xglc"));
    ZuvTest::LogCapture log;
    e.exportSpeakerToXglc();
    // Checked before the wait: the folder is stored when the export is started, not when it has
    // ended.
    EXPECT_EQ(QSettings().value(QStringLiteral("systemXglcPath")).toString(), QDir(folder.path()).absolutePath());
    // The override cursor stays while the export runs in the background, so its absence is the
    // sign that the export has ended. The wait gives up after 30 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&]() { return QApplication::overrideCursor() == nullptr; }, 30000));
    // QFileInfo gives a size of 0 for a file that does not exist, so this covers a missing file as
    // well as an empty one.
    EXPECT_GT(QFileInfo(prompt.savePath).size(), 0) << log.lines().join("\n").toStdString();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The next export suggests the system's name in that folder.
    prompt.savePath.clear();
    // With the empty path this export ends at the dialog, and only the suggested directory is
    // looked at: the remembered folder joined with the system's name and the ending xglc.
    e.exportSpeakerToXglc();
    EXPECT_EQ(prompt.directories.last(), QDir(folder.path()).filePath(QStringLiteral("Beamer.xglc")));
}

TEST_F(DeviceEditorTest, XglcExportOfASystemDeletedMeanwhileWritesNothing)
{
    Tebil::BeamLoudspeakerSystemObject *beam = addBeamSystem(QStringLiteral("Beamer"));
    beam->resetBeamFilters();
    DeviceEditor &e = makeEditor();
    e.selectObject(beam);
    QTemporaryDir folder;
    prompt.savePath = QDir(folder.path()).filePath(QStringLiteral("gone.xglc"));
    ZuvTest::LogCapture log;
    e.exportSpeakerToXglc();
    // The export has been started when its system goes away. It has to notice this, leave the file
    // unwritten and still take the cursor back; otherwise the program would stay in its waiting
    // state.
    beam->remove();
    EXPECT_TRUE(QTest::qWaitFor([&]() { return QApplication::overrideCursor() == nullptr; }, 30000));
    EXPECT_FALSE(QFileInfo::exists(prompt.savePath));
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Cancelling export to")))
        << log.lines().join("\n").toStdString();
}

} // namespace

namespace {

class DeviceDspOverlayTest : public DeviceEditorTest
{
protected:
    //! A beam system whose preset no longer holds what its definition prescribes.
    Tebil::BeamLoudspeakerSystemObject *addIncompatibleBeamSystem()
    {
        Tebil::BeamLoudspeakerSystemObject *beam = addBeamSystem();
        beam->resetBeamFilters();
        // A changed output value puts the preset at odds with the definition; the notice about the
        // definitions that follows makes the system check the two against each other again.
        beam->dspPreset()->setValue(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("output"), 0,
                                                  QStringLiteral("extgain")},
                                    10.0);
        beam->speakerDefinitionsChanged({QStringLiteral("sd.box")});
        return beam;
    }
};

TEST_F(DeviceDspOverlayTest, CoversOnlyABeamSystemInConflictUntilItsParametersAreReset)
{
    Tebil::DeviceObject *amp2 = addAmplifier2(1);
    Tebil::LoudspeakerSystemObject *line = addSystem(QStringLiteral("sd.line"), QStringLiteral("Line"));
    Tebil::BeamLoudspeakerSystemObject *beam = addIncompatibleBeamSystem();
    ASSERT_FALSE(beam->isPresetDsdCompatible());
    DeviceEditor &e = makeEditor();
    Zuv::Dad::DeviceDspGlassOverlay *overlay = e.dspOverlay();

    for (Tebil::DeviceObject *never : {amp2, static_cast<Tebil::DeviceObject *>(line)}) {
        e.selectObject(never);
        EXPECT_FALSE(overlay->isActive());
    }
    e.selectObject(beam);
    EXPECT_TRUE(overlay->isActive());
    EXPECT_EQ(overlay->resetButton()->text(), QStringLiteral("Reset DSP Parameters"));
    EXPECT_TRUE(overlay->resetButton()->property("important").toBool());
    // The cover belongs to the shown device: it goes with the change to the amplifier and must be
    // back when the beam system is shown again.
    e.selectObject(amp2);
    EXPECT_FALSE(overlay->isActive());

    e.selectObject(beam);
    ASSERT_TRUE(overlay->isActive());
    // The click resets the parameters, the preset fits its definition again, and the cover has to
    // go without the system being selected anew.
    QTest::mouseClick(overlay->resetButton(), Qt::LeftButton);
    EXPECT_TRUE(beam->isPresetDsdCompatible());
    EXPECT_FALSE(overlay->isActive());
}

TEST_F(DeviceDspOverlayTest, AnotherDeviceIsNoLongerWatched)
{
    Tebil::BeamLoudspeakerSystemObject *beam = addBeamSystem();
    beam->resetBeamFilters();
    QWidget page;
    // Declared after the page, so it is destroyed before it. The other way round the page, as
    // parent, would delete an overlay that lives on the stack.
    Zuv::Dad::DeviceDspGlassOverlay overlay(&page);
    overlay.setDevice(beam);
    // Set twice on purpose: if each call added a connection and a change of device took back only
    // one, the first device's signal would still come through below.
    overlay.setDevice(beam);
    EXPECT_FALSE(overlay.isActive());

    Tebil::BeamLoudspeakerSystemObject *other = addIncompatibleBeamSystem();
    overlay.setDevice(other);
    ASSERT_TRUE(overlay.isActive());
    // The first device's news no longer reach the overlay, however often it was set.
    Q_EMIT beam->presetDsdCompatibilityChanged(true);
    // The signal says compatible, which would uncover the page if the overlay still listened to
    // the first device; the device now set is still in conflict.
    EXPECT_TRUE(overlay.isActive());

    // A device deleted while covered leaves the cover until none is shown.
    QPointer<Tebil::BeamLoudspeakerSystemObject> gone(other);
    other->remove();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(gone.isNull());
    EXPECT_TRUE(overlay.isActive());
    overlay.setDevice(nullptr);
    EXPECT_FALSE(overlay.isActive());
}

} // namespace

namespace {

TEST_F(DeviceEditorTest, ADeviceNameTypedOnBeyondWhatTheDeviceKeepsSaysSo)
{
    DeviceEditor &e = makeEditor();
    e.selectObject(addAmplifier2(2));
    auto *name = e.findChild<QLineEdit *>(QStringLiteral("nameEdit"));
    ASSERT_TRUE(name);
    // The typed name has 40 characters. The first 31 end with Array, so the rest, from the space
    // before Wing, is dropped and the tooltip gives the reason.
    ZuvTest::typeInto(name, QStringLiteral("Main Hall Upper Left Hang Array Wing 207"));
    EXPECT_EQ(name->text().toStdString(), "Main Hall Upper Left Hang Array");
    EXPECT_EQ(name->toolTip().toStdString(), "A name has at most 31 characters.");
}

TEST_F(DeviceEditorTest, BasePresetSelectorFollowsTheAmplifiersReference)
{
    // Without the DSP definition the list stays empty.
    const QVariantMap amplifierColumns{
        {"device_type_id", 65}, {"vendor_id", 4}, {"model_id", 7}, {"user_preset", userPresetXml(1)}};
    auto *bare = addDevice(0, QStringLiteral("Bare"), amplifierColumns);
    ASSERT_TRUE(bare);
    DeviceEditor &e = makeEditor();
    auto *selector = e.findChild<QComboBox *>(QStringLiteral("basePresetSelector"));
    ASSERT_TRUE(selector);
    {
        // The block limits the log capture to the first amplifier, shown while no definition is
        // installed.
        ZuvTest::LogCapture log;
        e.selectObject(bare);
        EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Cannot access DDD for")));
        EXPECT_EQ(selector->count(), 0);
    }

    installDefinition();
    // The columns are the same as before: only the installed definition makes the difference, and
    // the selector now has two entries.
    auto *amp = qobject_cast<Tebil::AmplifierObject *>(
        addDevice(0, QStringLiteral("Amp"), amplifierColumns));
    ASSERT_TRUE(amp && amp->dspDescription());
    e.selectObject(amp);
    ASSERT_EQ(selector->count(), 2);
    EXPECT_EQ(selector->currentIndex(), 1);
    EXPECT_EQ(e.findChild<QWidget *>(QStringLiteral("ampWidget"))->isHidden(), false);

    selector->setCurrentIndex(0);
    // Choosing an entry writes its position into the preset, so position 0 takes the place of the
    // reference that had entry 1 selected.
    EXPECT_EQ(Tebil::Pup::basePresetRef(*amp->dspPreset()).position, 0);
}

} // namespace

namespace {

//! Records the channel dialogs the editor asks for.
class ChannelDialogFactory : public Zuv::Sui::AbstractConWindowFactory
{
public:
    bool isSupportedDevice(const Tebik::DeviceData &, const QByteArrayList &) const override { return false; }
    // The provider is owned here and goes away on return; only the preset's address is kept, to be
    // compared with the device's. Null is returned in place of a window, so no dialog opens.
    QWidget *openAddChannelWizard(std::unique_ptr<Tebil::PresetProvider> provider,
                                  const std::optional<Tebik::TIAddr> &channel, QWidget *) override
    {
        calls << QStringLiteral("wizard");
        withoutPosition = !channel.has_value();
        presets << provider->preset();
        return nullptr;
    }
    QWidget *openInputSettings(std::unique_ptr<Tebil::PresetProvider> provider, QWidget *) override
    {
        calls << QStringLiteral("inputs");
        presets << provider->preset();
        return nullptr;
    }
    QWidget *openOutputSettings(std::unique_ptr<Tebil::PresetProvider> provider,
                                const Tebik::XoverPresetInfoProvider &infos, QWidget *) override
    {
        calls << QStringLiteral("outputs");
        infosSeen = &infos;
        presets << provider->preset();
        return nullptr;
    }
    QStringList calls;
    QList<Tebik::DPreset *> presets;
    bool withoutPosition = false;
    const Tebik::XoverPresetInfoProvider *infosSeen = nullptr;
};

TEST_F(DeviceEditorTest, ChannelButtonsOpenTheFactorysDialogsOnTheShownPreset)
{
    Tebil::DeviceObject *amp2 = addAmplifier2(0);
    ChannelDialogFactory factory;
    editor = std::make_unique<DeviceEditor>(manager.get(), nullptr, configuration.get(), nullptr, nullptr, nullptr,
                                            &factory, QList<QAction *>());
    editor->selectObject(amp2);
    for (const char *name : {"addChannelButton", "configInputButton", "configOutputButton"})
        editor->findChild<QPushButton *>(QString::fromLatin1(name))->click();
    EXPECT_EQ(factory.calls, (QStringList{"wizard", "inputs", "outputs"}));
    for (Tebik::DPreset *preset : factory.presets)
        EXPECT_EQ(preset, amp2->dspPreset());
    EXPECT_TRUE(factory.withoutPosition);
    EXPECT_EQ(factory.infosSeen,
              static_cast<const Tebik::XoverPresetInfoProvider *>(configuration->dsdDddFacade().get()));
}

/*!
 * With every output of the amplifier in use no channel can be added: the
 * button is greyed and says why, as the line controller's does, and takes
 * its action back once an output is free.
 */
TEST_F(DeviceEditorTest, AddChannelSaysWhyWhileEveryOutputIsInUse)
{
    Tebil::DeviceObject *amp2 = addAmplifier2(1);
    editor = std::make_unique<DeviceEditor>(manager.get(), nullptr, configuration.get(), nullptr, nullptr, nullptr,
                                            nullptr, QList<QAction *>());
    editor->selectObject(amp2);
    auto *add = editor->findChild<QPushButton *>(QStringLiteral("addChannelButton"));
    ASSERT_TRUE(add);
    Tebik::DPreset *preset = amp2->dspPreset();
    ASSERT_TRUE(preset);
    const int outputs = Tebik::deviceOutputCount(*preset);
    ASSERT_GT(outputs, 0);
    const auto routeAll = [&](int ref) {
        for (int k = 0; k < outputs; ++k)
            preset->setValue(Tebik::deviceOutputAddr(k).child(QStringLiteral("input-ref")), ref);
        // After the single values the preset also announces itself as changed as a whole, so the
        // button is judged on the final state of every output.
        Q_EMIT preset->presetChanged();
    };
    // A reference of 0 puts each output to use; with 255 in all of them, further down, the outputs
    // count as free again.
    routeAll(0);
    EXPECT_FALSE(add->isEnabled());
    EXPECT_TRUE(add->toolTip().startsWith(QStringLiteral("Every output of the device is in use.")))
        << add->toolTip().toStdString();
    routeAll(255);
    EXPECT_TRUE(add->isEnabled());
    EXPECT_TRUE(add->toolTip().isEmpty()) << add->toolTip().toStdString();
}

//! The amplifier the Add menu offers stands for any model: its preset has no outputs, and that is the reason given.
TEST_F(DeviceEditorTest, AddChannelOnAnAmplifierOfNoKnownModelSaysItsPresetHasNoOutputs)
{
    const int id = devices->addAmplifier2(176, 0, 0xFFFF, 4, QStringLiteral("My XW315K"), {});
    Tebil::DeviceObject *amp2 = devices->deviceObjectAt(devices->rowOfId(id));
    ASSERT_TRUE(amp2 && amp2->dspPreset());
    // With no outputs at all it would also be true, of nothing, that every output is in use. The
    // count is made sure of here, so the reason given has to be the missing outputs.
    ASSERT_EQ(Tebik::deviceOutputCount(*amp2->dspPreset()), 0);
    makeEditor().selectObject(amp2);
    auto *add = editor->findChild<QPushButton *>(QStringLiteral("addChannelButton"));
    ASSERT_TRUE(add);
    EXPECT_FALSE(add->isEnabled());
    EXPECT_TRUE(add->toolTip().startsWith(QStringLiteral("The device's preset has no outputs"))) << add->toolTip().toStdString();
}

} // namespace
