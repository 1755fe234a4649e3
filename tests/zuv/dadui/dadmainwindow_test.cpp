// The array designer's window over the beam project's amplifier world, with
// its settings in a temporary folder and its dialogs answered by a scripted
// prompt: the tabs and menus with and without the developer view, every
// connection between editors, views and the window, the title of the open
// project, the selection flow into the views, the rigging plot and the export
// actions, the taskbar progress, the add actions, the drops, the project
// dialogs of the "File" menu, the report written as PDF, scripted results read
// from JSON files written here, and the rescue points described from and
// restored out of real scenario files.

#include "archivefixture.h"
#include "beamproject.h"
#include "project/projecttestsupport.h"
#include "twochannelboxes.h"
#include "postedevents.h"
#include "waituntil.h"

#include "zuv/dadui/delayalignment/delayalignmentanalyser.h"
#include "zuv/dadui/delayalignment/delayalignmentwidget.h"
#include "zuv/dadui/audience/listenerobjecteditor.h"
#include "zuv/dadui/autoeq/autoeqdialog.h"
#include "zuv/dadui/autoeq/autoeqeditor.h"
#include "zuv/dadui/deviceeditor/deviceeditor.h"
#include "zuv/dadui/editors/objecteditorheader.h"
#include "zuv/dadui/mainwindow/dadmainwindow.h"
#include "zuv/dadui/presetlib/presetlibraryeditor.h"
#include "zuv/dadui/presetlib/presetlimiterviewer.h"
#include "zuv/dadui/project/scenarioeditor.h"
#include "zuv/dadui/project/scenariopropertiesdialog.h"
#include "zuv/dadui/rigging/riggingplot.h"
#include "zuv/dadui/scripted/picknumberdialog.h"
#include "zuv/dadui/mappingdata.h"
#include "zuv/dadui/sideviewwidget.h"
#include "zuv/dadui/spectrum.h"
#include "zuv/dadui/topviewplotcontrol.h"
#include "zuv/dadui/topviewwidget.h"
#include "zuv/devicetable/abstractconwindowfactory.h"
#include "zuv/tools/definitions/dsdmanagerwindow.h"
#include "zuv/tools/restorerescuepointdialog.h"

#include "tebik/preset/util/appdatadir.h"
#include "tebik/preset/util/asyncfuture.h"
#include "tebik/preset/util/filenames.h"
#include "tebik/widgets/eq/eqtablemodels.h"
#include "tebik/widgets/overlays/extendedbusyanimation.h"
#include "tebik/widgets/plots/curveplot.h"
#include "tebik/widgets/plots/qwtcompat.h"
#include "tebil/scenario/audience/listenerobject.h"

#include "tebik/preset/util/appdatadir.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebik/widgets/eq/eqtablemodels.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/systemprojectmanager.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/loudspeakers/speakergroupobject.h"
#include "tebil/simulation/simulation.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include <QAbstractItemView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QMimeData>
#include <QScreen>
#include <QSignalSpy>
#include <QSpinBox>
#include <QSplitter>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWidgetItem>
#include <QWindow>

#include <functional>

using Zuv::Dad::DadMainWindow;
using Zuv::Dad::DeviceEditor;

namespace {

QStringList tabTitles(const QTabWidget *tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

QStringList menuTitles(QMenuBar *bar)
{
    QStringList titles;
    for (QAction *action : bar->actions())
        titles << action->text();
    return titles;
}

//! The window's view of the application: its name and how often it was asked to the front.
class RaisingFactory : public Zuv::Sui::AbstractConWindowFactory
{
public:
    // The name reappears in the "View" menu as "Open Tarvos Test".
    QString applicationName() const override { return QStringLiteral("Tarvos Test"); }
    void raiseMainWindow() override { ++raised; }
    bool isSupportedDevice(const Tebik::DeviceData &, const QByteArrayList &) const override { return false; }
    int raised = 0;
};

//! The entries of a menu, a separator as an empty text and a submenu by its title.
QStringList entryTexts(const QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions())
        texts << (action->isSeparator() ? QString() : action->text());
    return texts;
}

QMenu *menuOf(QMenuBar *bar, const QString &title)
{
    // The title is compared with its mnemonic, so callers pass "&File", not "File". An unknown
    // title gives null, which entry() below accepts.
    for (QAction *action : bar->actions()) {
        if (action->text() == title)
            return action->menu();
    }
    return nullptr;
}

QAction *entry(QMenu *menu, const QString &text)
{
    // A null menu counts as an empty one, so a wrong menu title ends in the failure message below.
    // That failure does not stop the test: the caller gets null and must not trigger it.
    for (QAction *action : menu ? menu->actions() : QList<QAction *>()) {
        if (action->text() == text)
            return action;
    }
    ADD_FAILURE() << "no entry " << text.toStdString();
    return nullptr;
}

//! Runs statements on a closed scenario file.
void changeScenarioFile(const QString &path, const QStringList &statements)
{
    // A name of its own keeps this connection apart from the default one and from those the
    // scenario code opens.
    const QString connection = QStringLiteral("dadmainwindow-edit");
    {
        // The inner block destroys the database handle and its queries before removeDatabase()
        // runs; Qt warns of a connection still in use if any of them is alive by then.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        for (const QString &statement : statements) {
            QSqlQuery query(db);
            EXPECT_TRUE(query.exec(statement)) << query.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

void writeJson(const QString &path, const QJsonObject &content)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is flushed and closed by its destructor on return, so the code under test reads
    // complete JSON.
    file.write(QJsonDocument(content).toJson());
}

class DadMainWindowTest : public BeamProject::World
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so nothing is written outside the
        // temporary folder.
        ASSERT_TRUE(appData.isValid());
        // Set before the project manager and the window are built, so that they start with the
        // temporary folder in place.
        Tebik::setAppDataDirOverride(appData.path());
        projects = std::make_unique<Tebil::SystemProjectManager>(manager.get());
        installSpeakers(TwoChannelBoxes::twoChannelBoxes);
        // Building the world counts as a change; the tests start from a saved state.
        projects->setProjectDirty(false);
    }
    void TearDown() override
    {
        // The window goes first because it was given plain pointers to the project manager and to
        // the world's manager. The project manager follows while the world it works on still
        // exists.
        window.reset();
        projects.reset();
        // The developer view and the folder override belong to no object of this fixture and would
        // carry over into the next test.
        DeviceEditor::setDeveloperView(false);
        Tebik::setAppDataDirOverride(QString());
    }
    // Builds the window under test and keeps it in the fixture. A second call destroys the first
    // window, so references from an earlier call, and to the widgets in it, are dead afterwards.
    DadMainWindow &makeWindow(bool developerView, Zuv::Sui::AbstractConWindowFactory *factory = nullptr,
                              Zuv::Dad::DsdManagerWindow *dsdManager = nullptr)
    {
        // Set before construction, because the window decides on its tabs, menus and actions as it
        // is built.
        DeviceEditor::setDeveloperView(developerView);
        // Destroys the old window before the new one is made; make_unique alone would have both
        // alive on the same managers for a while.
        window.reset();
        window = std::make_unique<DadMainWindow>(manager.get(), dsdManager, nullptr, factory, configuration.get(),
                                                 projects.get(), nullptr);
        return *window;
    }
    // Adds a plain speaker system that is not beam-steered. The result is null if the row holds
    // another type, so the tests assert on it.
    Tebil::LoudspeakerSystemObject *addLine(const QString &name = QStringLiteral("Line"))
    {
        // The model answers with an id, which has to be turned into a row before the object can be
        // fetched.
        const int id = devices->addSpeakerSystem(QStringLiteral("sd.line"), QString(), name, 0);
        return qobject_cast<Tebil::LoudspeakerSystemObject *>(devices->deviceObjectAt(devices->rowOfId(id)));
    }
    // Takes the type as a number: 0 is a listener position, 1 a rectangular area.
    Tebil::ListenerObject *addListener(int type)
    {
        Tebil::ListenerObjectsModel *listeners = manager->listenerObjectsModel();
        listeners->createObject(type);
        // Relies on the model appending new objects, so the last row is the one just made.
        return listeners->listenerObjectAt(listeners->rowCount() - 1);
    }
    // The title of the tab in front, which reads better in a failure than an index.
    QString currentTab() const { return window->editorTabs()->tabText(window->editorTabs()->currentIndex()); }
    QMenu *menu(const QString &title) const { return menuOf(window->menuBar(), title); }

    DaduiProjectTest::ProjectSettings settings;
    // Answers the dialogs from queues: "files" for file dialogs, "answers" for message boxes. It
    // records captions, proposed paths and boxes for the checks. A file dialog that finds no file
    // queued counts as cancelled, so answers must be queued before the action is triggered.
    DaduiProjectTest::ScriptedPrompt prompt;
    // Holds the files the user would choose, apart from the application's own data folder.
    QTemporaryDir files;
    // Declared before the window, so even without TearDown() it would be destroyed after it.
    std::unique_ptr<Tebil::SystemProjectManager> projects;
    std::unique_ptr<DadMainWindow> window;
};

TEST_F(DadMainWindowTest, TabsAndMenusFollowTheDeveloperView)
{
    DadMainWindow &plain = makeWindow(false);
    EXPECT_EQ(tabTitles(plain.editorTabs()),
              QStringList({"Scenario", "Audience", "Device", "Subsystem", "Preset Lib"}));
    EXPECT_EQ(menuTitles(plain.menuBar()), QStringList({"&File", "&View"}));
    // Without the developer view these actions do not exist at all, so code using them has to
    // expect null.
    EXPECT_EQ(plain.exportBinaryAction(), nullptr);
    EXPECT_EQ(plain.limiterViewerAction(), nullptr);
    // Holds for a missing action as well as for one that was made but not added to the spectrum.
    EXPECT_FALSE(plain.spectrum()->actions().contains(plain.spectrum()->spkAction()));
    EXPECT_EQ(tabTitles(plain.viewTabs()), QStringList({"Side View", "Spectrum", "Delay Alignment"}));

    // Destroys the plain window; "plain" must not be used from here on.
    DadMainWindow &dev = makeWindow(true);
    // "Routing (DEV)" takes index 3 and moves "Subsystem" and "Preset Lib" to 4 and 5. Tests that
    // address those two by index therefore use the plain window.
    EXPECT_EQ(tabTitles(dev.editorTabs()),
              QStringList({"Scenario", "Audience", "Device", "Routing (DEV)", "Subsystem", "Preset Lib"}));
    EXPECT_EQ(menuTitles(dev.menuBar()), QStringList({"&File", "&View", "&Developer"}));
    ASSERT_TRUE(dev.spectrum()->spkAction());
    EXPECT_TRUE(dev.spectrum()->actions().contains(dev.spectrum()->spkAction()));
    EXPECT_EQ(dev.spectrum()->spkAction()->text(), QStringLiteral("Export Curves to SPK from..."));
}

TEST_F(DadMainWindowTest, TitleFollowsTheProjectAndItsChanges)
{
    DadMainWindow &w = makeWindow(false);
    // No file and no change: just the application's name.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("DAD"));
    projects->setProjectDirty(true);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("(unsaved) - DAD"));
    // Only the name is set and no file is written. The title takes the base name, so folder and
    // extension disappear.
    projects->setProjectFnam(QDir(appData.path()).filePath(QStringLiteral("Hall.tvp")));
    projects->setProjectDirty(false);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Hall - DAD"));
    projects->setProjectDirty(true);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Hall* - DAD"));
}

TEST_F(DadMainWindowTest, TheFrontTabDecidesHighlightRiggingPlotAndExports)
{
    const int id = devices->addSpeakerSystem(QStringLiteral("sd.line"), QString(), QStringLiteral("Line"), 0);
    auto *line = qobject_cast<Tebil::LoudspeakerSystemObject *>(devices->deviceObjectAt(devices->rowOfId(id)));
    // The cast gives null for any other type of device, and the lines below dereference the
    // object.
    ASSERT_TRUE(line);
    // The developer view is needed because exportBinaryAction() is null without it.
    DadMainWindow &w = makeWindow(true);
    // One call brings the Device tab to the front, selects the object there and passes it on to
    // both views and the rigging plot.
    w.showDeviceObject(line);
    EXPECT_EQ(w.editorTabs()->currentWidget(), w.deviceEditor());
    EXPECT_EQ(w.topView()->currentObject(), line);
    EXPECT_EQ(w.sideView()->currentObject(), line);
    EXPECT_FALSE(w.riggingPlot()->isHidden());
    // Visibility and object are checked apart, as a visible plot could still show an earlier
    // system.
    EXPECT_EQ(w.riggingPlot()->object(), line);
    // A system that is not beam-steered has neither a preset nor an XGLC export.
    EXPECT_FALSE(w.exportXglcAction()->isEnabled());
    EXPECT_FALSE(w.exportBinaryAction()->isEnabled());

    // Tab 0 is the Scenario tab, which has no current object, so both highlights are withdrawn.
    w.editorTabs()->setCurrentIndex(0);
    EXPECT_EQ(w.topView()->currentObject(), nullptr);
    EXPECT_EQ(w.sideView()->currentObject(), nullptr);
    EXPECT_TRUE(w.riggingPlot()->isHidden());
    // The plot is not merely hidden: it lets go of the object too, so it keeps no pointer to a
    // system that may be deleted later.
    EXPECT_EQ(w.riggingPlot()->object(), nullptr);
    EXPECT_FALSE(w.exportXglcAction()->isEnabled());
    EXPECT_FALSE(w.exportXmlAction()->isEnabled());
}

TEST_F(DadMainWindowTest, AGreyedXglcExportSaysWhyForTheObjectShownOrNone)
{
    const int id = devices->addSpeakerSystem(QStringLiteral("sd.line"), QString(), QStringLiteral("Line"), 0);
    auto *line = qobject_cast<Tebil::LoudspeakerSystemObject *>(devices->deviceObjectAt(devices->rowOfId(id)));
    // The second system is beam-steered but has no XGLC data, so it is refused for another reason
    // than the line.
    Tebil::BeamLoudspeakerSystemObject *beam = addBeamSystem();
    ASSERT_TRUE(line && beam);
    DadMainWindow &w = makeWindow(true);
    // The menu shows the reasons its entries give.
    EXPECT_TRUE(menu("&File")->toolTipsVisible());
    QAction *xglc = w.exportXglcAction();

    // First reason: the wrong kind of system, named by its object name.
    w.showDeviceObject(line);
    EXPECT_FALSE(xglc->isEnabled());
    EXPECT_EQ(xglc->toolTip(),
              QString::fromUtf8("\"Line\" is not a beam-steered speaker system: only those export to XGLC."));

    // The world's beam-steered boxes describe no XGLC box.
    w.showDeviceObject(beam);
    // Guards the premise: if the fixture's boxes became exportable, the text expected below would
    // no longer be the right one.
    ASSERT_FALSE(beam->isXglcExportable());
    EXPECT_FALSE(xglc->isEnabled());
    EXPECT_EQ(xglc->toolTip(), QString::fromUtf8("The setup of \"Beam\" names no XGLC box type and filter."));

    // Third reason: with no object shown, the text tells the user where to choose one.
    w.editorTabs()->setCurrentIndex(0);
    EXPECT_FALSE(xglc->isEnabled());
    EXPECT_EQ(xglc->toolTip(),
              QString::fromUtf8("Choose a beam-steered speaker system on the Device tab to export it."));
}

TEST_F(DadMainWindowTest, ListenerObjectsChosenInTheViewsOpenOnTheAudienceTab)
{
    Tebil::ListenerObjectsModel *listeners = manager->listenerObjectsModel();
    // Both objects exist before the window is made, so the editor has to pick up what the model
    // already holds.
    const int areaId = listeners->createObject(Tebil::ListenerObject::RectangleArea);
    const int spotId = listeners->createObject(Tebil::ListenerObject::Position);
    Tebil::ListenerObject *area = listeners->listenerObjectAt(listeners->rowOfId(areaId));
    Tebil::ListenerObject *spot = listeners->listenerObjectAt(listeners->rowOfId(spotId));
    DadMainWindow &w = makeWindow(false);
    Zuv::Dad::ListenerObjectEditor *editor = w.listenerObjectEditor();
    ASSERT_TRUE(editor);
    // Audience is tab 1 with and without the developer view.
    EXPECT_EQ(w.editorTabs()->widget(1), editor);

    // The choice goes from the view to the window, which opens the object in the editor; from
    // there the highlight comes back to both views, the one that sent it included.
    w.topView()->emitListenerSelected(spot);
    EXPECT_EQ(w.editorTabs()->currentWidget(), editor);
    EXPECT_EQ(editor->currentObject(), spot);
    EXPECT_EQ(w.topView()->currentObject(), spot);
    EXPECT_EQ(w.sideView()->currentObject(), spot);

    // A double click in the side view takes the same way while the Audience tab is already in
    // front.
    Q_EMIT w.sideView()->listenerDoubleClicked(area);
    EXPECT_EQ(editor->currentObject(), area);
    EXPECT_EQ(w.topView()->currentObject(), area);

    // Choosing in the editor's own selector moves the views' highlight along.
    editor->header()->setCurrentIndex(listeners->rowOfId(spotId));
    EXPECT_EQ(w.sideView()->currentObject(), spot);
    // Leaving the tab clears the highlight, although the editor may keep its own selection.
    w.editorTabs()->setCurrentIndex(0);
    EXPECT_EQ(w.topView()->currentObject(), nullptr);

    // The window's new-object actions fill the add menu; the distribution export sits in the File menu.
    QMenu *add = editor->header()->addButton()->menu();
    ASSERT_TRUE(add);
    EXPECT_EQ(add->actions().first()->text(), QStringLiteral("... new Listener Position"));
    // The editor's own clone action comes last, after the actions the window supplies.
    EXPECT_EQ(add->actions().last(), editor->cloneAction());
    QMenu *file = w.menuBar()->actions().first()->menu();
    EXPECT_TRUE(file->actions().contains(editor->exportAction()));
    EXPECT_TRUE(editor->exportAction()->isEnabled());
    // Entry 0 makes a position and entry 1 is a separator, so entry 2 is the rectangular area.
    add->actions().at(2)->trigger();
    ASSERT_TRUE(editor->currentObject());
    // The new object also becomes the current one, without a further selection.
    EXPECT_EQ(editor->currentObject()->objectType(), int(Tebil::ListenerObject::RectangleArea));
    // The two objects made at the start and the one from the menu.
    EXPECT_EQ(listeners->rowCount(), 3);
}

TEST_F(DadMainWindowTest, TheSubsystemTabFeedsTheSpectrumAndAnswersTheOtherEditors)
{
    Tebil::ListenerObjectsModel *listeners = manager->listenerObjectsModel();
    const int areaId = listeners->createObject(Tebil::ListenerObject::RectangleArea);
    // Named before the subsystem is made, as the name of the area goes into the name of the
    // subsystem.
    listeners->listenerObjectAt(listeners->rowOfId(areaId))->setValue(QStringLiteral("name"), QStringLiteral("Floor"));
    DadMainWindow &w = makeWindow(false);
    Zuv::Dad::AutoEqEditor *autoEqs = w.autoEqEditor();
    ASSERT_TRUE(autoEqs);
    // Index 3 holds for the plain window only; the developer view puts the routing tab there.
    EXPECT_EQ(w.editorTabs()->widget(3), autoEqs);

    // A subsystem made on the Audience tab is shown on its own tab, with its target and bands in the spectrum.
    w.showListenerObject(listeners->listenerObjectAt(listeners->rowOfId(areaId)));
    // The button works on the area shown in the editor, so the area has to be selected first.
    w.listenerObjectEditor()->createAutoEqButton()->click();
    EXPECT_EQ(w.editorTabs()->currentWidget(), autoEqs);
    ASSERT_TRUE(autoEqs->currentObject());
    EXPECT_EQ(autoEqs->currentObject()->name(), QStringLiteral("Subsystem for Floor"));
    EXPECT_TRUE(w.spectrum()->targetCurve()->isVisible());
    // The spectrum edits the very model of the subsystem, not a copy. The cast brings both
    // pointers to one type for the comparison.
    EXPECT_EQ(w.spectrum()->model(), static_cast<QAbstractItemModel *>(autoEqs->currentEqModel()));
    // On leaving the tab the spectrum must drop the target curve and the model, or it would go on
    // showing and editing bands of an object that is out of sight.
    w.editorTabs()->setCurrentWidget(w.listenerObjectEditor());
    EXPECT_FALSE(w.spectrum()->targetCurve()->isVisible());
    EXPECT_EQ(w.spectrum()->model(), nullptr);

    // The device editor's request opens the dialog of the subsystem editor.
    Tebil::AutoEqObject *object = autoEqs->currentObject();
    // Only the signal is sent, so the check covers the window's connection from one editor to the
    // other.
    Q_EMIT w.deviceEditor()->autoEqDialogRequested(object);
    EXPECT_TRUE(autoEqs->dialog()->isVisible());
    EXPECT_EQ(autoEqs->dialog()->object(), object);
    // Closed again, so the dialog does not lie over the steps below.
    autoEqs->dialog()->reject();

    // "create some Audience" leads to the Audience tab's add menu.
    w.editorTabs()->setCurrentWidget(autoEqs);
    QMenu *add = w.listenerObjectEditor()->header()->addButton()->menu();
    bool popped = false;
    // The menu runs its own event loop while it is open, so the emit below does not return before
    // the menu closes. The timer fires inside that loop, notes that the menu is visible and closes
    // it; without it the test would hang.
    QTimer::singleShot(0, add, [&] {
        popped = add->isVisible();
        add->close();
    });
    Q_EMIT autoEqs->createAudienceRequested();
    // Already true right after the emit, which shows that the menu was open during the call.
    EXPECT_TRUE(popped);
    EXPECT_EQ(w.editorTabs()->currentWidget(), w.listenerObjectEditor());
}

TEST_F(DadMainWindowTest, TaskbarShowsRoundedPercentAndTheAmplifierIsOffered)
{
    DadMainWindow &w = makeWindow(false);
    // 0.456 is 45.6 percent and is rounded to 46; cutting it off would give 45.
    w.setBeamsteeringProgress(0.456, Tebik::WinTaskbarButton::Normal);
    EXPECT_EQ(w.taskbarButton()->value(), 46);
    EXPECT_EQ(w.taskbarButton()->progressState(), Tebik::WinTaskbarButton::Normal);

    // Asserted because at(2) below is out of range for a shorter list.
    ASSERT_EQ(w.deviceAddActions().size(), 3);
    EXPECT_EQ(w.deviceAddActions().at(2)->text(), QStringLiteral("... XW315K"));
}

TEST_F(DadMainWindowTest, OnlyOneLocalDefinitionOrProjectIsAcceptedAsDrop)
{
    // The caller keeps the returned pointer until the end of its expression, which is long enough
    // for acceptsDrop().
    const auto mime = [](const QList<QUrl> &urls) {
        auto data = std::make_unique<QMimeData>();
        data->setUrls(urls);
        return data;
    };
    // The upper-case ending shows that the suffix is compared without regard to case. The files do
    // not exist, so the decision is made by the URL alone.
    const QUrl tvsd = QUrl::fromLocalFile(QStringLiteral("/tmp/box.TVSD"));
    const QUrl tvp = QUrl::fromLocalFile(QStringLiteral("/tmp/hall.tvp"));
    const struct
    {
        // Two files that are each welcome alone are refused together; so are an unknown ending, a
        // project that is not a local file, and an empty list.
        QList<QUrl> urls;
        bool accepted;
    } cases[] = {
        {{tvsd}, true},
        {{tvp}, true},
        {{tvsd, tvp}, false},
        {{QUrl::fromLocalFile(QStringLiteral("/tmp/notes.txt"))}, false},
        {{QUrl(QStringLiteral("https://example.invalid/hall.tvp"))}, false},
        {{}, false},
    };
    // The check is static, so it needs no window.
    for (const auto &c : cases)
        EXPECT_EQ(DadMainWindow::acceptsDrop(mime(c.urls).get()), c.accepted);
}

TEST_F(DadMainWindowTest, RescuePointsAreDescribedFromTheirFiles)
{
    QDir dir(appData.path());
    // The name carries the time with underscores in place of colons: T12_00_00 is read as
    // 12:00:00.
    const QString good = dir.filePath(QStringLiteral("dad-2024-01-31T12_00_00"));
    ASSERT_TRUE(manager->writeProject(good));
    const QString odd = dir.filePath(QStringLiteral("dad-garbled"));
    QFile junk(odd);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a scenario");
    // Closed before the inspection, so the junk is on disk and this handle cannot block the
    // removal below.
    junk.close();

    QString restored;
    // The helper does not load anything itself; restoring goes through the callback, which here
    // only records the path.
    Zuv::Dad::DadRescuePointHelper helper(manager.get(), [&](const QString &path) { restored = path; });
    // Taken before the first inspection, as the list to come back to.
    const QStringList connections = QSqlDatabase::connectionNames();
    const Zuv::Sui::RescuePointInfo info = helper.inspect(good);
    // The file was written a moment ago, so this time can come from its name only, not from the
    // file system.
    EXPECT_EQ(info.timeStamp, QDateTime(QDate(2024, 1, 31), QTime(12, 0, 0)));
    EXPECT_EQ(info.state, Zuv::Sui::RescuePointState::Understood);
    EXPECT_FALSE(info.details.isEmpty());

    // An unreadable file is still described rather than left out: no time, and placeholders for
    // its name and details.
    const Zuv::Sui::RescuePointInfo bad = helper.inspect(odd);
    EXPECT_FALSE(bad.timeStamp.isValid());
    EXPECT_EQ(bad.state, Zuv::Sui::RescuePointState::Unreadable);
    EXPECT_EQ(bad.displayName, QStringLiteral("?"));
    EXPECT_EQ(bad.details, QStringLiteral("-"));
    // Both files are free again once described: no connection stays open.
    EXPECT_EQ(QSqlDatabase::connectionNames(), connections);
    // On Windows a file that is still open cannot be removed, so success also shows that the
    // handle is gone.
    EXPECT_TRUE(QFile::remove(odd));
    // The path is passed on unchanged to the callback.
    helper.restore(good);
    EXPECT_EQ(restored, good);
}

TEST_F(DadMainWindowTest, EveryConnectionReachesItsSlot)
{
    Tebil::LoudspeakerSystemObject *line = addLine();
    Tebil::ListenerObject *area = addListener(1);
    // The signal listenerCreated takes a ListenerPosition, so this object is needed in its own
    // type.
    auto *position = qobject_cast<Tebil::ListenerPosition *>(addListener(0));
    ASSERT_TRUE(line && area && position);
    DadMainWindow &w = makeWindow(true);
    Zuv::Dad::ScenarioEditor *scenario = w.scenarioEditor();
    Zuv::Dad::DelayAlignmentWidget *delays = w.delayAlignment();

    // Selections and double clicks anywhere bring the object's editor to the front.
    const struct
    {
        const char *name;
        // A function, so that the signal is sent within the loop, after the window has been put
        // back to its start.
        std::function<void()> send;
        QString tab;
    } cases[] = {
        {"scenario device", [&] { Q_EMIT scenario->deviceDoubleClicked(line); }, "Device"},
        {"scenario listener", [&] { Q_EMIT scenario->listenerDoubleClicked(area); }, "Audience"},
        {"plan device", [&] { Q_EMIT w.topView()->deviceSelected(line); }, "Device"},
        {"plan listener", [&] { Q_EMIT w.topView()->listenerSelected(area); }, "Audience"},
        {"side device", [&] { Q_EMIT w.sideView()->deviceDoubleClicked(line); }, "Device"},
        {"side listener", [&] { Q_EMIT w.sideView()->listenerDoubleClicked(area); }, "Audience"},
        {"delay device", [&] { Q_EMIT delays->deviceDoubleClicked(line); }, "Device"},
        {"delay listener", [&] { Q_EMIT delays->listenerCreated(position); }, "Audience"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Selection and tab are reset before each case, so a result left by the case before cannot
        // pass for this one.
        w.deviceEditor()->selectObject(nullptr);
        w.editorTabs()->setCurrentIndex(0);
        c.send();
        EXPECT_EQ(currentTab(), c.tab);
        // The listener cases must leave the device editor empty, which shows that they did not
        // take the route of the devices.
        EXPECT_EQ(w.deviceEditor()->currentObject(), c.tab == QLatin1String("Device") ? line : nullptr);
    }

    // The device editor's requests leave the window unchanged.
    QSignalSpy upm(&w, &DadMainWindow::upmRequestedForDevice);
    QSignalSpy doctor(&w, &DadMainWindow::deviceDoctorRequested);
    // Null is enough here: the window only passes the request on, and the spies count that it does
    // so once.
    Q_EMIT w.deviceEditor()->upmRequestedForDevice(nullptr);
    Q_EMIT w.deviceEditor()->deviceDoctorRequested(nullptr);
    EXPECT_EQ(upm.count(), 1);
    EXPECT_EQ(doctor.count(), 1);
    Q_EMIT w.deviceEditor()->beamsteeringProgressChanged(0.25, Tebik::WinTaskbarButton::Paused);
    // 0.25 becomes 25 percent, and the state travels along with the value.
    EXPECT_EQ(w.taskbarButton()->value(), 25);
    EXPECT_EQ(w.taskbarButton()->progressState(), Tebik::WinTaskbarButton::Paused);

    // The view's controls steer the analyser, and both start on the same colour scale.
    EXPECT_EQ(w.delayAnalyser()->parent(), &w);
    // The Z axis of the side view's data is its colour scale. If the two differed, one level would
    // have two colours in the two views.
    EXPECT_EQ(w.sideView()->mappingData()->interval(Qt::ZAxis), w.topView()->splLimits());
    const QwtInterval wider(10.0, 140.0);
    // Goes one way here: a change in the plan view is followed by the side view.
    Q_EMIT w.topView()->splLimitsChanged(wider);
    EXPECT_EQ(w.sideView()->mappingData()->interval(Qt::ZAxis), wider);
}

TEST_F(DadMainWindowTest, TheHostedEditorsAndViewsAreTheRealOnes)
{
    DadMainWindow &w = makeWindow(false);
    EXPECT_EQ(w.editorTabs()->widget(0), w.scenarioEditor());
    EXPECT_EQ(w.editorTabs()->widget(4), w.presetLibraryEditor());
    EXPECT_EQ(w.viewTabs()->widget(2), w.delayAlignment());
    // The scenario editor offers the window's add actions and its properties.
    const auto menuTexts = [](QPushButton *button) {
        // A missing button or menu gives an empty list, so the comparison fails with a message
        // instead of a crash.
        return button && button->menu() ? entryTexts(button->menu()) : QStringList();
    };
    EXPECT_EQ(menuTexts(w.scenarioEditor()->addDeviceButton()),
              QStringList({"... Connected Devices", "... Speaker System", "... XW315K"}));
    EXPECT_EQ(menuTexts(w.scenarioEditor()->addObjectButton()),
              QStringList({"... new Listener Position", "", "... new Audience Area (Rectangular)",
                           "... new Audience Area (Trapezoidal)", "... new Audience Area (Right Trapezoidal)",
                           "... new Audience Area (Circular Sector)", "... new Audience Area (Annular Sector)", "",
                           "... new Averaging Group"}));

    // Each audience action makes its kind of listener object.
    Tebil::ListenerObjectsModel *listeners = manager->listenerObjectsModel();
    // The types of all listener objects, sorted, so that the comparison does not depend on the row
    // a new object gets.
    const auto typesOf = [listeners] {
        QList<int> types;
        for (int row = 0; row < listeners->rowCount(); ++row)
            types << listeners->listenerObjectAt(row)->objectType();
        std::sort(types.begin(), types.end());
        return types;
    };
    const struct
    {
        // Actions 1 and 7 are separators and are left out. Action 8, the averaging group, makes
        // type 6.
        int action, type;
    } audienceCases[] = {{0, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {6, 5}, {8, 6}};
    for (const auto &c : audienceCases) {
        SCOPED_TRACE(c.action);
        QList<int> expected = typesOf();
        // Exactly one object of this type is to be added: after a position, for example, the list
        // gains one 0 and is otherwise the same.
        expected << c.type;
        std::sort(expected.begin(), expected.end());
        w.audienceAddActions().at(c.action)->trigger();
        EXPECT_EQ(typesOf(), expected);
    }

    // The amplifier action adds a type-176 amplifier of vendor 4 under its default name.
    const int devicesBefore = devices->rowCount();
    w.deviceAddActions().at(2)->trigger();
    // Makes sure that the row read next exists.
    ASSERT_EQ(devices->rowCount(), devicesBefore + 1);
    Tebil::DeviceObject *added = devices->deviceObjectAt(devicesBefore);
    ASSERT_TRUE(added);
    EXPECT_EQ(added->name(), QStringLiteral("My XW315K"));
    EXPECT_TRUE(qobject_cast<Tebil::Amplifier2Object *>(added));
    // The amplifier has its preset at once, without a connected device.
    EXPECT_TRUE(added->dspPreset());
}

TEST_F(DadMainWindowTest, TheMenusHoldTheirEntriesInOrder)
{
    RaisingFactory factory;
    DadMainWindow &w = makeWindow(true, &factory);
    // The empty texts are separators, so their places are checked too.
    EXPECT_EQ(entryTexts(menu("&File")),
              QStringList({"New Project", "Open Project...", "Save Project", "Save Project as...", "Recent Projects",
                           "", "Restore/Manage Rescue Points...", "", "Generate Report...",
                           "Export current Speaker to XGLC...", "Export Distribution over Audience Area", "",
                           "Install Speaker Definition...",
                           "Manage Speaker Definitions...", "", "Scenario Properties..."}));
    EXPECT_EQ(entryTexts(menu("&Developer")),
              QStringList({"Export current DB Preset to binary...", "Export current DB Preset to xml...",
                           "View Limiter/Preset Details...", "", "Show Delay Alignment Analyser",
                           "Read setup from JSON (HACK!)..."}));
    // The standard keys are used rather than fixed ones, as they differ between platforms.
    EXPECT_EQ(entry(menu("&File"), QStringLiteral("New Project"))->shortcut(), QKeySequence(QKeySequence::New));
    EXPECT_EQ(entry(menu("&File"), QStringLiteral("Open Project..."))->shortcut(), QKeySequence(QKeySequence::Open));
    EXPECT_EQ(w.saveProjectAction()->shortcut(), QKeySequence(QKeySequence::Save));

    // "Open ..." names the application and brings its main window to the front.
    ASSERT_EQ(entryTexts(menu("&View")), QStringList({"Open Tarvos Test"}));
    // The name came from the factory, and the click must go back to the same factory.
    menu("&View")->actions().first()->trigger();
    EXPECT_EQ(factory.raised, 1);

    entry(menu("&File"), QStringLiteral("Scenario Properties..."))->trigger();
    // The dialog is visible after trigger() has returned, so it does not block the window.
    EXPECT_TRUE(w.scenarioPropertiesDialog()->isVisible());
    entry(menu("&Developer"), QStringLiteral("Show Delay Alignment Analyser"))->trigger();
    EXPECT_TRUE(w.delayAnalyser()->isVisible());

    // The limiter viewer opens window-modal and goes when closed.
    entry(menu("&Developer"), QStringLiteral("View Limiter/Preset Details..."))->trigger();
    // Found as a child of the window. The QPointer turns null when the viewer is deleted, where a
    // plain pointer would dangle.
    QPointer<Zuv::Dad::PresetLimiterViewer> viewer = w.findChild<Zuv::Dad::PresetLimiterViewer *>();
    ASSERT_TRUE(viewer);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(viewer->windowModality(), Qt::WindowModal);
    viewer->close();
    // The deletion waits for the event loop, so it is polled instead of checked at once.
    QTRY_VERIFY(viewer.isNull());
}

TEST_F(DadMainWindowTest, TheFileMenuSavesOpensAndStartsProjectsThroughItsDialogs)
{
    // The two project names tell below which file was really loaded: "Other" goes to disk now, and
    // "Hall" with the next save.
    manager->scenario()->setValue(QStringLiteral("name"), QStringLiteral("Other"));
    const QString other = QDir(files.path()).filePath(QStringLiteral("other.tvp"));
    ASSERT_TRUE(manager->writeProject(other));
    manager->scenario()->setValue(QStringLiteral("name"), QStringLiteral("Hall"));
    DadMainWindow &w = makeWindow(false);
    QMenu *file = menu("&File");

    const QString hall = QDir(files.path()).filePath(QStringLiteral("Hall.tvp"));
    // Queued before the trigger, because the dialog is answered while trigger() runs.
    prompt.files << hall;
    entry(file, QStringLiteral("Save Project as..."))->trigger();
    EXPECT_EQ(prompt.fileCaptions.value(0), QStringLiteral("Save Project"));
    EXPECT_TRUE(QFileInfo::exists(hall));
    // A saved project is clean, so the star is absent, and the title has taken the file's name.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Hall - DAD"));
    EXPECT_TRUE(w.saveProjectAction()->isEnabled());

    // Open asks about the unsaved change first, then loads the chosen file.
    projects->setProjectDirty(true);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Hall* - DAD"));
    // Discarding lets the opening go on without writing the change to Hall.tvp.
    prompt.answers << QMessageBox::Discard;
    prompt.files << other;
    entry(file, QStringLiteral("Open Project..."))->trigger();
    // value(1) is the second file dialog of this test. If there was none, value() gives an empty
    // text and the check fails without a crash.
    EXPECT_EQ(prompt.fileCaptions.value(1), QStringLiteral("Load Project"));
    EXPECT_EQ(prompt.titles().value(0), QStringLiteral("Save current project?"));
    EXPECT_EQ(manager->scenario()->name(), QStringLiteral("Other"));
    // The lower-case "other" shows that the title comes from the file name, as the scenario itself
    // is named "Other".
    EXPECT_EQ(w.windowTitle(), QStringLiteral("other - DAD"));

    // The file handed in from outside opens the same way.
    w.openProjectFile(hall, false);
    EXPECT_EQ(manager->scenario()->name(), QStringLiteral("Hall"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Hall - DAD"));

    // The project just opened has no changes, so a new one starts without a question.
    entry(file, QStringLiteral("New Project"))->trigger();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("DAD"));
    // One box in the whole test: only opening over the changed project asked.
    EXPECT_EQ(prompt.boxes.size(), 1);
}

TEST_F(DadMainWindowTest, SavingAProjectThatHasNoFileYetAsksForOne)
{
    DadMainWindow &w = makeWindow(false);
    manager->scenario()->setValue(QStringLiteral("name"), QStringLiteral("Club"));
    // A change without a file is what the title shows as "(unsaved)".
    projects->setProjectDirty(true);
    ASSERT_EQ(w.windowTitle(), QStringLiteral("(unsaved) - DAD"));
    w.show();
    w.activateWindow();
    QApplication::setActiveWindow(&w);
    // Shortcuts reach the active window only, and the window system activates it some time after
    // the request, hence the wait of up to 5 seconds.
    ASSERT_TRUE(ZuvTest::waitUntil([&w] { return QApplication::activeWindow() == &w; }, 5000));

    // Ctrl+S, as a user presses it: the file dialog of "Save Project as..." answers for the missing file.
    ASSERT_TRUE(w.saveProjectAction()->isEnabled());
    const QString club = QDir(files.path()).filePath(QStringLiteral("Club.tvp"));
    // Just one answer is queued; a second file dialog would find none.
    prompt.files << club;
    QTest::keySequence(&w, QKeySequence(QKeySequence::Save));
    // The comparison of the whole list also shows that the dialog came once.
    EXPECT_EQ(prompt.fileCaptions, QStringList{QStringLiteral("Save Project")});
    EXPECT_TRUE(QFileInfo::exists(club));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Club - DAD"));

    // From then on it saves to that file without asking.
    projects->setProjectDirty(true);
    QTest::keySequence(&w, QKeySequence(QKeySequence::Save));
    // Still one caption, so the second save opened no dialog.
    EXPECT_EQ(prompt.fileCaptions.size(), 1);
    // The missing star shows that the second key press did save, and was not simply ignored.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Club - DAD"));
}

TEST_F(DadMainWindowTest, TheFileShortcutsWorkFromTheScenarioPropertiesOnceEachButNotBehindAModalDialog)
{
    DadMainWindow &w = makeWindow(false);
    QMenu *file = menu("&File");
    const QString hall = QDir(files.path()).filePath(QStringLiteral("Hall.tvp"));
    // The project gets its file first, so that saving later needs no dialog that would take the
    // focus away.
    prompt.files << hall;
    entry(file, QStringLiteral("Save Project as..."))->trigger();
    ASSERT_EQ(w.windowTitle(), QStringLiteral("Hall - DAD"));
    // The window that takes the keys: a tool window counts as active while its main window is, before the
    // keys reach it.
    const auto activate = [](QWidget *window) {
        // Returns whether the window became both the active and the focus window. The handle is
        // tested for null because a widget has none until it is created on the screen.
        window->activateWindow();
        return ZuvTest::waitUntil(
            [window] {
                return QApplication::activeWindow() == window && window->windowHandle()
                       && QGuiApplication::focusWindow() == window->windowHandle();
            },
            5000);
    };
    w.show();
    ASSERT_TRUE(activate(&w));

    // The user edits a condition and saves from the properties window, with the field still focused.
    entry(file, QStringLiteral("Scenario Properties..."))->trigger();
    Zuv::Dad::ScenarioPropertiesDialog *properties = w.scenarioPropertiesDialog();
    ASSERT_TRUE(properties->isVisible());
    ASSERT_TRUE(activate(properties));
    // The focus stays in a field for typing, where keys could be taken by the editor instead of
    // the shortcut.
    properties->humidityBox()->setFocus();
    ASSERT_EQ(QApplication::focusWidget()->window(), properties);
    // The new value marks the project as changed, so the save below has something to clear.
    properties->humidityBox()->setValue(properties->humidityBox()->value() - 10.0);
    ASSERT_EQ(w.windowTitle(), QStringLiteral("Hall* - DAD"));
    const auto press = [](const QKeySequence &keys) {
        // The keys go where a user's would, to the focused widget. The check for null does not
        // stop the test, so the call is guarded as well.
        QWidget *target = QApplication::focusWidget();
        EXPECT_TRUE(target);
        if (target)
            QTest::keySequence(target, keys);
    };
    QSignalSpy saved(w.saveProjectAction(), &QAction::triggered);
    press(QKeySequence::Save);
    // One exactly: 0 would mean that the keys were lost, or that two shortcuts claimed them, as Qt
    // triggers neither then; 2 would mean a double save.
    EXPECT_EQ(saved.count(), 1);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Hall - DAD"));

    // Behind a modal dialog nothing fires, and neither inside it.
    ASSERT_TRUE(w.saveProjectAction()->isEnabled());
    // open() shows the dialog and returns at once, while exec() would hold the test here.
    QDialog modal(properties);
    modal.open();
    ASSERT_TRUE(activate(&modal));
    QSignalSpy blocked(w.saveProjectAction(), &QAction::triggered);
    QTest::keySequence(&modal, QKeySequence(QKeySequence::Save));
    // The action is enabled, as asserted above, so only the modal dialog can have kept it from
    // firing.
    EXPECT_EQ(blocked.count(), 0);
    modal.reject();

    // The window's own menus are windows too: one that opens keeps every entry it had.
    const QList<QAction *> fileEntries = file->actions();
    // popup() returns immediately, unlike exec(), so the test can look at the open menu.
    file->popup(w.geometry().center());
    ASSERT_TRUE(ZuvTest::waitUntil([file] { return file->isVisible(); }, 5000));
    EXPECT_EQ(file->actions(), fileEntries) << "the File menu lost entries as it opened";
    file->hide();

    // Each shortcut of the File menu fires its own entry once, in either window; the dialogs they open are
    // cancelled, and the new project comes last. The platform may give "Save Project as..." no keys.
    QList<QAction *> entries;
    // "New Project" stands last because it leaves the Hall project that the others work with.
    for (const char *text : {"Save Project", "Save Project as...", "Open Project...", "New Project"})
        entries << entry(file, QLatin1String(text));
    for (QAction *shortcut : qAsConst(entries)) {
        if (shortcut->shortcut().isEmpty())
            continue;
        // The properties window comes first. "New Project" is therefore pressed there and leaves
        // the loop before the main window's turn.
        for (QWidget *window : {static_cast<QWidget *>(properties), static_cast<QWidget *>(&w)}) {
            SCOPED_TRACE(shortcut->text().toStdString());
            SCOPED_TRACE(window == &w ? "in the main window" : "in the properties window");
            ASSERT_TRUE(activate(window));
            // A spy is a QObject and cannot be copied, so the vector holds pointers. All four
            // entries are watched, to notice keys that fire a wrong one too.
            std::vector<std::unique_ptr<QSignalSpy>> spies;
            for (QAction *each : qAsConst(entries))
                spies.push_back(std::make_unique<QSignalSpy>(each, &QAction::triggered));
            // No file is queued, so a file dialog that opens here is cancelled and changes
            // nothing.
            press(shortcut->shortcut());
            for (int i = 0; i < entries.size(); ++i)
                EXPECT_EQ(spies[size_t(i)]->count(), entries[i] == shortcut ? 1 : 0)
                    << entries[i]->text().toStdString();
            if (shortcut->text() == QLatin1String("New Project"))
                break;
        }
    }
}

TEST_F(DadMainWindowTest, TheReportIsProposedInTheLastFolderAndAFailureKeepsIt)
{
    // The scenario's name becomes the proposed file name, Hall.pdf.
    manager->scenario()->setValue(QStringLiteral("name"), QStringLiteral("Hall"));
    makeWindow(false);
    QAction *report = entry(menu("&File"), QStringLiteral("Generate Report..."));
    // Asked from the same helper for user folders, so the expected path fits the machine the test
    // runs on.
    const QString documents = Tebik::existingUserFolder(QStandardPaths::DocumentsLocation);

    // The first time in the documents folder; the folder is kept after success.
    const QString target = QDir(files.path()).filePath(QStringLiteral("out/Hall.pdf"));
    // The folder is made here, so that the first report has a place to be written to.
    ASSERT_TRUE(QDir(files.path()).mkpath(QStringLiteral("out")));
    prompt.files << target;
    report->trigger();
    EXPECT_EQ(prompt.fileCaptions.value(0), QStringLiteral("Generate Report"));
    // With nothing stored yet, the proposal starts in the documents folder.
    EXPECT_EQ(prompt.fileDirectories.value(0), QDir(documents).filePath(QStringLiteral("Hall.pdf")));
    QFile pdf(target);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    // Only the signature of a PDF is checked, not the contents of the report.
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF-"));
    // The folder is kept, not the file, as the file name follows the scenario.
    EXPECT_EQ(QSettings().value(QStringLiteral("systemReportPath")).toString(), QFileInfo(target).absolutePath());
    // The window says where the report went.
    EXPECT_EQ(window->statusBar()->currentMessage(),
              QStringLiteral("Report written to ") + QDir::toNativeSeparators(target));

    // A folder that cannot be written: the box names the path, the setting stays.
    QFile blocker(QDir(files.path()).filePath(QStringLiteral("plain-file")));
    // An ordinary file stands where the path needs a folder, so writing fails even for a user with
    // all rights.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString impossible = blocker.fileName() + QStringLiteral("/Hall.pdf");
    prompt.files << impossible;
    report->trigger();
    // The proposal is made of the stored folder and the scenario's name, which gives the first
    // target again.
    EXPECT_EQ(prompt.fileDirectories.value(1), target);
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_EQ(prompt.boxes.first().title, QStringLiteral("Failed Generating Report"));
    EXPECT_TRUE(prompt.boxes.first().text.contains(impossible));
    // Plain text, so that a path containing markup characters is shown as it is.
    EXPECT_EQ(prompt.boxes.first().format, Qt::PlainText);
    // Still the folder of the report that succeeded, so one failure does not spoil the next
    // proposal.
    EXPECT_EQ(QSettings().value(QStringLiteral("systemReportPath")).toString(), QFileInfo(target).absolutePath());
    EXPECT_TRUE(window->statusBar()->currentMessage().isEmpty()) << "the earlier report's place is still shown";

    // Cancelled: nothing written, nothing asked.
    report->trigger();
    // No file is queued any more. The count stays at the one box from the failure before.
    EXPECT_EQ(prompt.boxes.size(), 1);
}

TEST_F(DadMainWindowTest, ThePanelsStayPutWhileAStatusMessageComesAndGoes)
{
    manager->scenario()->setValue(QStringLiteral("name"), QStringLiteral("Hall"));
    DadMainWindow &w = makeWindow(false);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Describes the size and place of both tab widgets as text, which makes a difference readable
    // in the failure. Pending events are delivered first, since a layout reacts to a change only
    // when its posted request arrives.
    const auto panels = [&w] {
        ZuvTest::deliverPostedEvents();
        QStringList rects;
        for (QWidget *panel : {static_cast<QWidget *>(w.editorTabs()), static_cast<QWidget *>(w.viewTabs())}) {
            // Mapped to the window, as a position within the parent would miss a parent that
            // moved.
            const QPoint at = panel->mapTo(&w, QPoint());
            rects << QStringLiteral("%1x%2 at %3,%4").arg(panel->width()).arg(panel->height()).arg(at.x()).arg(at.y());
        }
        return rects.join(QStringLiteral("; ")).toStdString();
    };
    // The reference, taken before any message was shown.
    const std::string before = panels();
    QAction *report = entry(menu("&File"), QStringLiteral("Generate Report..."));

    // Written: the window tells where, in a line that takes no room from the panels.
    prompt.files << QDir(files.path()).filePath(QStringLiteral("Hall.pdf"));
    report->trigger();
    // Without a message on show the comparison that follows would prove nothing.
    ASSERT_FALSE(w.statusBar()->currentMessage().isEmpty());
    EXPECT_EQ(panels(), before) << "the message moved the panels";

    // Cancelled: the line goes, the panels stay.
    report->trigger();
    // No file was queued, so the report was cancelled and the earlier message taken away.
    ASSERT_TRUE(w.statusBar()->currentMessage().isEmpty());
    EXPECT_EQ(panels(), before) << "the message's end moved the panels";
}

TEST_F(DadMainWindowTest, ScriptedResultsAreReadIntoOnePickDialog)
{
    DadMainWindow &w = makeWindow(true);
    QAction *read = entry(menu("&Developer"), QStringLiteral("Read setup from JSON (HACK!)..."));
    const QDir dir(files.path());
    // One well-formed result; the files below differ in how they wrap it.
    const QJsonObject result{{"angles", QJsonArray{0.0, 1.0}}, {"delta_z", 0.5}};
    const QString three = dir.filePath(QStringLiteral("three.json"));
    const QString one = dir.filePath(QStringLiteral("one.json"));
    const QString flat = dir.filePath(QStringLiteral("flat.json"));
    const QString mixed = dir.filePath(QStringLiteral("mixed.json"));
    writeJson(three, {{"results", QJsonArray{result, result, result}}});
    writeJson(one, {{"results", QJsonArray{result}}});
    // "results" is an object here where a list is expected.
    writeJson(flat, {{"results", result}});
    // The list starts well and fails at its second element, a number, so the reader has to look at
    // every element before it takes over any.
    writeJson(mixed, {{"results", QJsonArray{result, 3}}});

    prompt.files << three;
    read->trigger();
    EXPECT_EQ(prompt.fileCaptions.value(0), QStringLiteral("Update project state from JSON"));
    // The pointer notices when the dialog deletes itself on closing.
    QPointer<Zuv::Dad::PickNumberDialog> dialog = w.pickResultDialog();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->testAttribute(Qt::WA_DeleteOnClose));
    // Three results are numbered 0 to 2.
    EXPECT_EQ(dialog->spinBox()->maximum(), 2);
    // Here the whole file path is kept, so that the same file is proposed next time; the report
    // keeps just its folder.
    EXPECT_EQ(QSettings().value(QStringLiteral("jsonScriptedDadResultPath")).toString(), three);

    // A second file while the dialog is open: the same dialog, the new results, and it starts at the last file.
    prompt.files << one;
    read->trigger();
    EXPECT_EQ(prompt.fileDirectories.value(1), three);
    // The open dialog is reused. A second one would leave two dialogs choosing from different
    // results.
    EXPECT_EQ(w.pickResultDialog(), dialog.data());
    // A single result leaves 0 as the only choice.
    EXPECT_EQ(dialog->spinBox()->maximum(), 0);
    EXPECT_EQ(QSettings().value(QStringLiteral("jsonScriptedDadResultPath")).toString(), one);

    // Malformed files end in the box and change neither the setting nor the open dialog.
    const QString missing = dir.filePath(QStringLiteral("missing.json"));
    // Three ways to fail: the wrong type, a wrong element, and a file that does not exist.
    for (const QString &bad : {flat, mixed, missing}) {
        SCOPED_TRACE(bad.toStdString());
        // Cleared for each file, so that the count of one below belongs to this file alone.
        prompt.boxes.clear();
        prompt.files << bad;
        read->trigger();
        ASSERT_EQ(prompt.boxes.size(), 1);
        EXPECT_EQ(prompt.boxes.first().title, QStringLiteral("Error while loading JSON results"));
        EXPECT_EQ(prompt.boxes.first().format, Qt::PlainText);
        EXPECT_FALSE(prompt.boxes.first().text.isEmpty());
        // The path is stored after a successful read only, so the next proposal stays at the last
        // good file.
        EXPECT_EQ(QSettings().value(QStringLiteral("jsonScriptedDadResultPath")).toString(), one);
        EXPECT_EQ(dialog->spinBox()->maximum(), 0);
    }

    // Closed, the dialog goes; the next file makes a new one.
    dialog->close();
    QTRY_VERIFY(dialog.isNull());
    // The window gives null and no dangling pointer once the dialog has deleted itself.
    EXPECT_EQ(w.pickResultDialog(), nullptr);
    prompt.files << three;
    read->trigger();
    ASSERT_TRUE(w.pickResultDialog());
    EXPECT_EQ(w.pickResultDialog()->spinBox()->maximum(), 2);
}

TEST_F(DadMainWindowTest, RescuePointsAreListedByStateAndRestoredAsTemporaryProjects)
{
    const QDir rescue(QDir(appData.path()).filePath(QStringLiteral("rescue")));
    // The path "." creates the rescue folder itself.
    ASSERT_TRUE(rescue.mkpath(QStringLiteral(".")));
    // Writes the current scenario under the given name and then changes the closed file by SQL.
    // That gives valid databases with one chosen defect each.
    const auto save = [&](const QString &fileName, const QStringList &changes) {
        const QString path = rescue.filePath(fileName);
        EXPECT_TRUE(manager->writeProject(path));
        if (!changes.isEmpty())
            changeScenarioFile(path, changes);
        return path;
    };
    manager->scenario()->setValue(QStringLiteral("name"), QStringLiteral("Rescued"));
    // Saved while the scenario is named "Rescued", the name that the restore has to bring back.
    const QString good = save(QStringLiteral("dad-2024-01-31T12_00_00"), {});
    // Both version numbers are raised, so the file also says that older readers cannot handle it.
    save(QStringLiteral("dad-2024-02-01T08_00_00"),
         {QStringLiteral("UPDATE scenario SET file_version = 99, bw_compat_version = 99")});
    // The added device refers to the speaker definition "sd.gone", which is not installed.
    save(QStringLiteral("dad-2024-02-02T08_00_00"),
         {QStringLiteral("INSERT INTO device(id, category, name) VALUES (900, 1, 'Gone')"),
          QStringLiteral("INSERT INTO device_loudspeaker_system(device_id, system_type, pos_x, pos_y, pos_z, dir_phi, "
                         "gain) VALUES (900, 'sd.gone', 0, 0, 0, 0, 0)")});
    // Still a proper database, but without the scenario row, and so as unreadable as the junk
    // file.
    save(QStringLiteral("dad-2024-02-03T08_00_00"), {QStringLiteral("DELETE FROM scenario")});
    QFile junk(rescue.filePath(QStringLiteral("dad-garbled")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a scenario");
    junk.close();
    // Another module's rescue point is not listed.
    QFile foreign(rescue.filePath(QStringLiteral("sd-2024-01-01T00_00_00")));
    ASSERT_TRUE(foreign.open(QIODevice::WriteOnly));
    foreign.close();

    // Renamed after the rescue points were written, so that the restore has a visible effect.
    manager->scenario()->setValue(QStringLiteral("name"), QStringLiteral("Current"));
    makeWindow(false);
    // With an unsaved change the restore has to ask first; the answer queued below discards the
    // change.
    projects->setProjectDirty(true);
    QMap<QString, QString> states;
    QMap<QString, QString> names;
    prompt.answers << QMessageBox::Discard;
    // Stands in for the user in the rescue dialog: notes what each row shows, selects the good one
    // and accepts. Its return value is taken as the dialog's result.
    prompt.dialogHandler = [&](QDialog &dialog) {
        auto *view = dialog.findChild<QAbstractItemView *>();
        // This check does not end the lambda, so null is tested again and the dialog rejected. The
        // casts to int give all returns the one type that a lambda needs.
        EXPECT_TRUE(view);
        if (!view)
            return int(QDialog::Rejected);
        auto *model = qobject_cast<Zuv::Sui::RescuePointsModel *>(view->model());
        EXPECT_TRUE(model);
        if (!model)
            return int(QDialog::Rejected);
        // If the good file is missing, -1 makes an invalid index and nothing gets selected.
        int goodRow = -1;
        for (int row = 0; row < model->rowCount(); ++row) {
            const QString fileName = QFileInfo(model->filePath(row)).fileName();
            // The state shows as the row's tool tip.
            states[fileName] =
                model->data(model->index(row, Zuv::Sui::RescuePointsModel::NameColumn), Qt::ToolTipRole).toString();
            names[fileName] = model->data(model->index(row, Zuv::Sui::RescuePointsModel::NameColumn)).toString();
            // The full path is compared, as the displayed name is built from the contents.
            if (model->filePath(row) == good)
                goodRow = row;
        }
        view->selectionModel()->select(model->index(goodRow, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        dialog.accept();
        // accept() has set the result, so this is the code for "accepted".
        return dialog.result();
    };
    entry(menu("&File"), QStringLiteral("Restore/Manage Rescue Points..."))->trigger();

    // A QMap returns its keys sorted, so the order of the rows in the dialog does not matter. The
    // list also shows that the "sd-" file is absent.
    EXPECT_EQ(states.keys(), QStringList({"dad-2024-01-31T12_00_00", "dad-2024-02-01T08_00_00", "dad-2024-02-02T08_00_00",
                                          "dad-2024-02-03T08_00_00", "dad-garbled"}));
    // A usable rescue point has no tool tip.
    EXPECT_EQ(states.value("dad-2024-01-31T12_00_00"), QString());
    EXPECT_EQ(states.value("dad-2024-02-01T08_00_00"),
              QStringLiteral("Rescue point seems to stem from a newer application version"));
    EXPECT_EQ(states.value("dad-2024-02-02T08_00_00"), QStringLiteral("Missing dependencies"));
    EXPECT_EQ(states.value("dad-2024-02-03T08_00_00"), QStringLiteral("Unreadable"));
    EXPECT_EQ(states.value("dad-garbled"), QStringLiteral("Unreadable"));
    EXPECT_TRUE(names.value("dad-2024-01-31T12_00_00").contains(QStringLiteral("Rescued")));

    // The restore asked about the unsaved project and loaded the file as an untitled project.
    EXPECT_EQ(prompt.titles(), QStringList({"Save current project?"}));
    EXPECT_EQ(manager->scenario()->name(), QStringLiteral("Rescued"));
    // The contents are loaded but no project file is set, so the next save does not go into the
    // rescue file.
    EXPECT_FALSE(projects->isWorkingOnProject());
    // Every rescue file is free again.
    EXPECT_TRUE(QFile::remove(rescue.filePath(QStringLiteral("dad-garbled"))));
}

TEST_F(DadMainWindowTest, TheScenarioTabTakesTheSpectrumsCurves)
{
    // A beam-steered system has a preset and an equaliser, which the plain line used elsewhere
    // does not offer for export.
    Tebil::BeamLoudspeakerSystemObject *beam = addBeamSystem();
    ASSERT_TRUE(beam);
    DadMainWindow &w = makeWindow(true);
    w.showDeviceObject(beam);
    // Device editor and spectrum share one model, so a band changed in one shows in the other.
    EXPECT_EQ(w.spectrum()->model(), static_cast<QAbstractItemModel *>(w.deviceEditor()->currentEq()));
    EXPECT_FALSE(w.deviceEditor()->currentEqTitle().isEmpty());
    // The title check above keeps this comparison from passing with two empty texts.
    EXPECT_EQ(w.spectrum()->mainCurve()->title().text(), w.deviceEditor()->currentEqTitle());
    EXPECT_TRUE(w.exportBinaryAction()->isEnabled());
    EXPECT_TRUE(w.exportXmlAction()->isEnabled());

    // The Scenario tab has no equaliser of its own, so the spectrum must end up empty and not keep
    // the curves of the tab before.
    w.editorTabs()->setCurrentIndex(0);
    EXPECT_EQ(w.spectrum()->model(), nullptr);
    EXPECT_FALSE(w.spectrum()->firCurve()->isVisible());
    EXPECT_FALSE(w.spectrum()->targetCurve()->isVisible());
    // The preset exports work on the object shown, and there is none now.
    EXPECT_FALSE(w.exportBinaryAction()->isEnabled());
    EXPECT_FALSE(w.exportXmlAction()->isEnabled());
    EXPECT_FALSE(w.exportXglcAction()->isEnabled());
}

TEST_F(DadMainWindowTest, ADroppedDefinitionIsInstalledAndADroppedProjectOpened)
{
    // Installing a definition goes through this window, so it is passed to makeWindow() below.
    Zuv::Dad::DsdManagerWindow definitions(configuration->speakerLibraryModel(), manager.get());
    manager->scenario()->setValue(QStringLiteral("name"), QStringLiteral("Dropped"));
    const QString project = QDir(files.path()).filePath(QStringLiteral("dropped.tvp"));
    ASSERT_TRUE(manager->writeProject(project));
    // The name in memory differs from the one on disk, so it tells below whether the project was
    // loaded.
    manager->scenario()->setValue(QStringLiteral("name"), QStringLiteral("Before"));
    // Clean, so that opening the dropped project brings no question.
    projects->setProjectDirty(false);
    const QString definition = QDir(files.path()).filePath(QStringLiteral("Dropped.TVSD"));
    // A small but valid archive, whose definition is later looked up by the id "dropped".
    ArchiveFixture::writeArchive(definition, ArchiveFixture::minimalDescriptor(QStringLiteral("dropped")));
    DadMainWindow &w = makeWindow(false, nullptr, &definitions);
    EXPECT_TRUE(w.acceptDrops());

    // Plays the two steps of a drag: the drop is sent only if the entering was accepted, as a real
    // drag would do. The result tells whether the entering was accepted, not whether the drop
    // succeeded. The mime data lives on the stack through both events.
    const auto drop = [&w](const QList<QUrl> &urls) {
        QMimeData mime;
        mime.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent event(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w, &event);
        return true;
    };
    // Refused at the door: nothing is read.
    EXPECT_FALSE(drop({QUrl::fromLocalFile(definition), QUrl::fromLocalFile(project)}));
    EXPECT_FALSE(drop({QUrl::fromLocalFile(QDir(files.path()).filePath(QStringLiteral("notes.txt")))}));
    // Neither refused drop has loaded the project.
    EXPECT_EQ(manager->scenario()->name(), QStringLiteral("Before"));

    ASSERT_TRUE(drop({QUrl::fromLocalFile(definition)}));
    Tebil::SpeakerLibrary *library = configuration->speakerLibraryModel()->library();
    // The installation goes on after the drop event has returned, so the library is asked
    // repeatedly for up to 30 seconds.
    EXPECT_TRUE(ZuvTest::waitUntil(
        [&] { return library->dsdInfoFor(QStringLiteral("dropped")).dsdId == QLatin1String("dropped"); }, 30000));
    // It was installed without an error box or a question.
    EXPECT_TRUE(prompt.boxes.isEmpty());

    ASSERT_TRUE(drop({QUrl::fromLocalFile(project)}));
    // Opening a project is finished when the drop event returns, so no waiting is needed here.
    EXPECT_EQ(manager->scenario()->name(), QStringLiteral("Dropped"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("dropped - DAD"));
}

TEST_F(DadMainWindowTest, TheLoadingOverlayCoversThePlanViewWhileSpeakersLoad)
{
    DadMainWindow &w = makeWindow(false);
    Tebik::ExtendedBusyAnimation *overlay = w.loadingOverlay();
    ASSERT_TRUE(overlay);
    // As a child of the plan view, the overlay moves and hides together with it.
    EXPECT_EQ(overlay->parentWidget(), w.topView());
    EXPECT_EQ(overlay->text(), QStringLiteral("Loading Measurements..."));
    // Nothing is loading as the window opens, so the overlay starts idle.
    EXPECT_FALSE(overlay->isBusy());
    Tebil::SpeakerLibrary *library = manager->speakerLibrary();
    // The signals are sent by hand; this covers the connection without a real load.
    Q_EMIT library->startedLoadingSpeakers();
    EXPECT_TRUE(overlay->isBusy());
    Q_EMIT library->finishedLoadingSpeakers();
    EXPECT_FALSE(overlay->isBusy());
}

TEST_F(DadMainWindowTest, AGroupShowsItsFirstMemberInTheRiggingPlotOnlyWhileTheyShareOneRigging)
{
    Tebil::LoudspeakerSystemObject *front = addLine(QStringLiteral("Front"));
    Tebil::LoudspeakerSystemObject *back = addLine(QStringLiteral("Back"));
    ASSERT_TRUE(front && back);
    // The front system keeps its default height, so the two now differ.
    back->setValue(QStringLiteral("ls.pos_z"), 2.0);
    Tebil::SpeakerGroupObject *group = devices->selectionGroup();
    ASSERT_TRUE(group);
    ASSERT_TRUE(group->addMember(front));
    ASSERT_TRUE(group->addMember(back));
    DadMainWindow &w = makeWindow(false);

    // Different heights: no common rigging to draw.
    w.showDeviceObject(group);
    // The group itself is selected, not one of its members.
    ASSERT_EQ(w.deviceEditor()->currentObject(), group);
    EXPECT_FALSE(group->mayBeDisplayedInPlot());
    EXPECT_TRUE(w.riggingPlot()->isHidden());
    EXPECT_EQ(w.riggingPlot()->object(), nullptr);
    // The plan view still marks the whole group; only the rigging plot needs a common rigging.
    EXPECT_EQ(w.topView()->currentObject(), group);

    // One height for all: the plot draws the first member.
    group->setValue(QStringLiteral("calc.mbrs.ls.pos_z"), 4.0);
    // The group is not selected again: the window has to notice the changed value by itself and
    // bring the plot back.
    ASSERT_TRUE(group->mayBeDisplayedInPlot());
    EXPECT_FALSE(w.riggingPlot()->isHidden());
    // The plot is given a member system, not the group object that stands in the editor.
    EXPECT_EQ(w.riggingPlot()->object(), group->memberSystems().first());
}

TEST_F(DadMainWindowTest, TheWindowOpensInsideTheScreen)
{
    DadMainWindow &w = makeWindow(false);
    w.show();
    // Asked after show(), when the window's screen is known. The available area leaves out task
    // bars, and the frame geometry includes the title bar, so both ends of the comparison are what
    // the user sees.
    const QRect available = w.screen()->availableGeometry();
    EXPECT_TRUE(available.contains(w.frameGeometry()))
        << w.frameGeometry().x() << "," << w.frameGeometry().y() << " " << w.frameGeometry().width() << "x"
        << w.frameGeometry().height();
}

/*!
 * The widest the window's parts get, the Device tab's rigging plot beside a
 * plan view that shows its colour scale with the simulation on, fits the
 * size the window opens at: none of them makes the window grow (and the
 * window system move it) the first time it shows.
 */
TEST_F(DadMainWindowTest, TheFirstSizeHoldsTheRiggingPlotBesideTheSimulatedPlanView)
{
    Tebil::LoudspeakerSystemObject *line = addLine();
    ASSERT_TRUE(line);
    ASSERT_TRUE(addListener(Tebil::ListenerObject::RectangleArea)) << "the colour scale shows over an area";
    DadMainWindow &w = makeWindow(false);
    // Its size as it opens: taken once polished, right before it first shows.
    w.ensurePolished();
    // Kept before anything is switched on, so later growth cannot hide a first size that was too
    // small.
    const QSize first = w.size();
    auto *simulation = qobject_cast<Tebil::Simulation *>(manager->simulation());
    ASSERT_TRUE(simulation);
    simulation->setActive(true);
    w.showDeviceObject(line);
    ASSERT_FALSE(w.riggingPlot()->isHidden());
    // If the colour scale did not show, the least size below would not be the widest case the test
    // is about.
    ASSERT_TRUE(Tebik::QwtCompat::isAxisShown(w.topView(), QwtPlot::yRight));
    // The least size now counts the plot and the scale; if it exceeded the first size, the layout
    // would have to enlarge the window.
    EXPECT_GE(first.width(), w.minimumSizeHint().width());
    EXPECT_GE(first.height(), w.minimumSizeHint().height());
    // Switched off again, so that the teardown does not meet a running simulation.
    simulation->setActive(false);
}

/*!
 * The window's least width is the same on a tab that hides the rigging plot
 * as on the Device tab that shows it beside the plan view: a window made as
 * narrow as it goes does not widen itself when the Device tab comes to the
 * front.
 */
TEST_F(DadMainWindowTest, TheLeastWidthHoldsTheRiggingPlotWhileItIsHidden)
{
    Tebil::LoudspeakerSystemObject *line = addLine();
    ASSERT_TRUE(line);
    DadMainWindow &w = makeWindow(false);
    w.show();
    // The row of the plan view and the rigging plot; in this test's fonts the views' tabs below it may be
    // the wider, so the row is measured besides the window.
    const QWidget *row = w.riggingPlot()->parentWidget();
    ASSERT_TRUE(row);
    // The rigging plot once shown with the line, its axis fitted to it.
    w.showDeviceObject(line);
    // Lets the layout requests of this first showing take effect before anything is measured.
    QApplication::processEvents();
    // One entry for each state, indexed by the bool: 0 with the plot hidden, 1 with it shown. Each
    // QSize is just a pair of widths, the row's in width() and the window's in height().
    QSize least[2];
    for (const bool deviceTab : {false, true}) {
        if (deviceTab)
            w.showDeviceObject(line);
        else
            w.editorTabs()->setCurrentWidget(w.scenarioEditor());
        // The splitters lay out, their handles shown or hidden, once the events the change posted arrive.
        QApplication::processEvents();
        // The state must be the intended one, or two equal measurements would mean nothing.
        ASSERT_EQ(w.riggingPlot()->isHidden(), !deviceTab);
        least[deviceTab] = QSize(row->minimumSizeHint().width(), w.minimumSizeHint().width());
    }
    // The row alone shows a difference that wider tabs below it would cover up in the width of the
    // window.
    EXPECT_EQ(least[false].width(), least[true].width()) << "the row's least width hidden and shown";
    EXPECT_EQ(least[false].height(), least[true].height()) << "the window's least width hidden and shown";
}

/*!
 * A window made as narrow as it goes keeps its size and least size as the
 * simulation shows and hides the plan view's colour scale, on the Device tab
 * beside the rigging plot and on a tab without it: the least width holds the
 * scale while it is hidden.
 */
TEST_F(DadMainWindowTest, TheSimulationSwitchedOnOrOffAtTheSmallestSizeKeepsTheWindowsSize)
{
    Tebil::LoudspeakerSystemObject *line = addLine();
    ASSERT_TRUE(line);
    // An area is needed because without one the simulation has no colour scale to show.
    ASSERT_TRUE(addListener(Tebil::ListenerObject::RectangleArea)) << "the colour scale shows over an area";
    DadMainWindow &w = makeWindow(false);
    w.show();
    auto *simulation = qobject_cast<Tebil::Simulation *>(manager->simulation());
    ASSERT_TRUE(simulation);
    for (const bool deviceTab : {false, true}) {
        if (deviceTab)
            w.showDeviceObject(line);
        else
            w.editorTabs()->setCurrentWidget(w.scenarioEditor());
        // A top-level window cannot be made smaller than its layout's minimum, so asking for a
        // width of 1 gives the least possible one.
        w.resize(1, w.height());
        QApplication::processEvents();
        // Read after the events, so it is the size the window really took.
        const QSize smallest = w.size();
        const int least = w.minimumSizeHint().width();
        // On before off, so both changes are seen, and the next tab starts with the simulation off
        // again.
        for (const bool active : {true, false}) {
            simulation->setActive(active);
            // The scale follows the simulation with a delay, so the test waits for it to appear or
            // vanish; measuring earlier would compare the old state with itself.
            ASSERT_TRUE(ZuvTest::waitUntil(
                [&] { return Tebik::QwtCompat::isAxisShown(w.topView(), QwtPlot::yRight) == active; }, 5000));
            QApplication::processEvents();
            // Checked apart from the least width below: the size tells that the window did not
            // grow now, the hint that it would not do so at the next layout.
            EXPECT_EQ(w.size(), smallest) << (deviceTab ? "Device tab" : "Scenario tab") << ", simulation "
                                          << (active ? "on" : "off");
            EXPECT_EQ(w.minimumSizeHint().width(), least)
                << (deviceTab ? "Device tab" : "Scenario tab") << ", simulation " << (active ? "on" : "off");
        }
    }
}

TEST_F(DadMainWindowTest, ThePlanViewKeepsItsControlStripWholeBesideTheRiggingPlot)
{
    Tebil::LoudspeakerSystemObject *line = addLine();
    ASSERT_TRUE(line);
    DadMainWindow &w = makeWindow(false);
    w.show();
    w.showDeviceObject(line);
    ASSERT_FALSE(w.riggingPlot()->isHidden());
    // The strip lies over the canvas, so a narrow canvas can cut off its right end without
    // changing the strip's own width.
    const QWidget *strip = w.topView()->plotControl();
    const QWidget *canvas = w.topView()->canvas();
    // At the designed size and with the window squeezed as narrow as it goes.
    for (const int width : {w.width(), 1}) {
        w.resize(width, w.height());
        // The plot gets its width from the layout after it is shown, and takes it from the canvas
        // measured below.
        EXPECT_TRUE(ZuvTest::waitUntil([&] { return w.riggingPlot()->isVisible() && w.riggingPlot()->width() > 0; }, 5000));
        QApplication::processEvents();
        // The canvas to the right of the strip's left edge. With a canvas 300 wide and a strip 320
        // wide at x = 10, the room is 290, so 290 pixels are visible and those are compared with
        // the least width.
        const int room = canvas->width() - strip->x();
        EXPECT_GE(std::min(strip->width(), room), strip->minimumSizeHint().width())
            << "window " << w.width() << ", canvas " << canvas->width() << ", strip " << strip->width();
    }
}

/*!
 * However low the window is made, the views' tabs keep the spectrum at the
 * height its level axis title needs, with their tab bar above it: the least
 * height a layout or splitter gives them is their pages' minimum.
 */
TEST_F(DadMainWindowTest, TheViewTabsNeverGoLowerThanTheSpectrumNeeds)
{
    DadMainWindow &w = makeWindow(false);
    // Fonts and style settings are applied when a widget is polished, and the size hints depend on
    // them.
    w.ensurePolished();
    // A QWidgetItem computes the minimum as a layout does, from the size hint, the size policy and
    // any explicit minimum together.
    const int least = QWidgetItem(w.viewTabs()).minimumSize().height();
    // The page and the tab bar lie above each other, so their heights add up.
    const int needed = w.spectrum()->minimumSizeHint().height() + w.viewTabs()->tabBar()->sizeHint().height();
    EXPECT_GE(least, needed) << "the spectrum alone needs " << w.spectrum()->minimumSizeHint().height() << " px";
}

//! The speakers carry a measurement whose load the test holds open.
class DadMainWindowLoadingTest : public DadMainWindowTest
{
protected:
    // Replaces the base set-up as a whole instead of calling it, so the speakers are installed
    // once, with the measurement in their descriptor. The project is not marked clean here, so a
    // test that looks at the title would have to do that itself.
    void SetUp() override
    {
        ASSERT_TRUE(appData.isValid());
        Tebik::setAppDataDirOverride(appData.path());
        projects = std::make_unique<Tebil::SystemProjectManager>(manager.get());
        installSpeakers([](QJsonObject &d) {
            // The same two-channel boxes as in the other tests; only the measurement is added.
            TwoChannelBoxes::twoChannelBoxes(d);
            d[QStringLiteral("measurements")] =
                QJsonArray{QJsonObject{{"measurement_id", "held"}, {"symmetry", "full"}, {"dat_file", "held.dat"}}};
        });
    }
};

TEST_F(DadMainWindowLoadingTest, ALoadStartedBeforeTheWindowIsCoveredAtOnce)
{
    Tebil::SpeakerLibrary *library = manager->speakerLibrary();
    // Its future stays unfinished until complete() is called, which lets the test decide how long
    // the load lasts.
    Tebik::AsyncFuture::Deferred<Tebil::MeasurementPtr> held;
    // Replaces the reading of the data file. The lambda holds a copy of "held", which shares its
    // state with the original, so completing the original ends the load.
    library->setMeasurementLoader([held](const Tebik::JsonObjectJP &, const QString &, bool) {
        return std::optional<QFuture<Tebil::MeasurementPtr>>(held.future());
    });
    // Begins the load before there is a window that could hear the library's start signal.
    const QFuture<Tebil::MeasurementPtr> load = library->measurement(QStringLiteral("sd"), QStringLiteral("held"), false);
    ASSERT_TRUE(library->isLoadingMeasurements());

    DadMainWindow &w = makeWindow(false);
    // The start signal has already gone by, so the window must have asked the library for its
    // state while it was built.
    EXPECT_TRUE(w.loadingOverlay()->isBusy());
    // A null measurement is enough, as only the end of the load matters.
    held.complete(Tebil::MeasurementPtr());
    // The result comes back through the event loop, so the overlay goes a little later than the
    // call.
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return !w.loadingOverlay()->isBusy(); }, 5000));
    EXPECT_TRUE(load.isFinished());
}

} // namespace

/*!
 * The views' least height is what their pages need whatever they show: a
 * level axis that shows more steps (a curve beyond the set range widens it,
 * as a new channel or subsystem may bring) or a side view zoomed out keeps
 * it, so the splitter never takes the plan view's room by itself.
 */
TEST_F(DadMainWindowTest, TheViewTabsLeastHeightStaysWhileTheirAxesShowMoreSteps)
{
    Tebil::ListenerObjectsModel *listeners = manager->listenerObjectsModel();
    listeners->createObject(Tebil::ListenerObject::Position);
    addLine(QStringLiteral("Main L"));
    DadMainWindow &w = makeWindow(false);
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The tabs must sit directly in the splitter; with another parent the cast gives null and the
    // test stops here.
    auto *right = qobject_cast<QSplitter *>(w.viewTabs()->parentWidget());
    ASSERT_TRUE(right);
    // The height the splitter will not go below, read after pending events, as a changed axis
    // tells the layout of its new needs by a posted request.
    const auto least = [&w] {
        ZuvTest::deliverPostedEvents();
        return QWidgetItem(w.viewTabs()).minimumSize().height();
    };
    struct Case
    {
        const char *name;
        std::function<void()> change;
    };
    // The order counts: the first case widens the range from 50 to 120 dB, and the second undoes
    // it, so each tab begins with the same levels.
    const Case cases[] = {
        {"the spectrum's levels over 120 dB", [&w] { w.spectrum()->setSplRange(20.0, 140.0); }},
        {"the spectrum's levels back", [&w] { w.spectrum()->setSplRange(60.0, 110.0); }},
    };
    // Each page is brought to the front in turn, because the spectrum's axis may change while it
    // is visible or while another page covers it.
    for (int tab = 0; tab < w.viewTabs()->count(); ++tab) {
        w.viewTabs()->setCurrentIndex(tab);
        const int before = least();
        // The heights the splitter has given out. They could move even with an unchanged minimum,
        // so they are compared too.
        const QList<int> sizes = right->sizes();
        for (const Case &c : cases) {
            c.change();
            // The name of the case and the tab in front go into the message, as the loops run
            // through several combinations.
            EXPECT_EQ(least(), before) << c.name << ", in front: " << w.viewTabs()->tabText(tab).toStdString();
            EXPECT_EQ(right->sizes(), sizes) << c.name << ", in front: " << w.viewTabs()->tabText(tab).toStdString();
        }
    }
}
