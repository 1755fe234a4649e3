// The array designer's window over the beam project's amplifier world: the
// tabs and menus with and without the developer view, the title of the open
// project, the selection flow into the views, the rigging plot and the export
// actions, the taskbar progress, the amplifier-add action, the drops, and the
// rescue points described from real scenario files.

#include "beamproject.h"
#include "twochannelboxes.h"

#include "zuv/dadui/audience/listenerobjecteditor.h"
#include "zuv/dadui/autoeq/autoeqdialog.h"
#include "zuv/dadui/autoeq/autoeqeditor.h"
#include "zuv/dadui/deviceeditor/deviceeditor.h"
#include "zuv/dadui/editors/objecteditorheader.h"
#include "zuv/dadui/mainwindow/dadmainwindow.h"
#include "zuv/dadui/rigging/riggingplot.h"
#include "zuv/dadui/topviewwidget.h"
#include "zuv/dadui/sideviewwidget.h"
#include "zuv/dadui/spectrum.h"

#include "tebik/preset/util/appdatadir.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebik/widgets/eq/eqtablemodels.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/systemprojectmanager.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QMimeData>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>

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

class DadMainWindowTest : public BeamProject::World
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(appData.isValid());
        Tebik::setAppDataDirOverride(appData.path());
        projects = std::make_unique<Tebil::SystemProjectManager>(manager.get());
        installSpeakers(TwoChannelBoxes::twoChannelBoxes);
    }
    void TearDown() override
    {
        window.reset();
        projects.reset();
        DeviceEditor::setDeveloperView(false);
        Tebik::setAppDataDirOverride(QString());
    }
    DadMainWindow &makeWindow(bool developerView)
    {
        DeviceEditor::setDeveloperView(developerView);
        window = std::make_unique<DadMainWindow>(manager.get(), nullptr, nullptr, nullptr, configuration.get(),
                                                 projects.get(), nullptr);
        return *window;
    }

    QTemporaryDir appData;
    std::unique_ptr<Tebil::SystemProjectManager> projects;
    std::unique_ptr<DadMainWindow> window;
};

TEST_F(DadMainWindowTest, TabsAndMenusFollowTheDeveloperView)
{
    DadMainWindow &plain = makeWindow(false);
    EXPECT_EQ(tabTitles(plain.editorTabs()),
              QStringList({"Scenario", "Audience", "Device", "Subsystem", "Preset Lib"}));
    EXPECT_EQ(menuTitles(plain.menuBar()), QStringList({"&File", "&View"}));
    EXPECT_EQ(plain.exportBinaryAction(), nullptr);
    EXPECT_EQ(tabTitles(plain.viewTabs()), QStringList({"Side View", "Spectrum", "Delay Alignment"}));

    DadMainWindow &dev = makeWindow(true);
    EXPECT_EQ(tabTitles(dev.editorTabs()),
              QStringList({"Scenario", "Audience", "Device", "Routing (DEV)", "Subsystem", "Preset Lib"}));
    EXPECT_EQ(menuTitles(dev.menuBar()), QStringList({"&File", "&View", "&Developer"}));
}

TEST_F(DadMainWindowTest, TitleFollowsTheProjectAndItsChanges)
{
    DadMainWindow &w = makeWindow(false);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("DAD"));
    EXPECT_FALSE(w.saveProjectAction()->isEnabled());
    projects->setProjectDirty(true);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("(unsaved) - DAD"));
    projects->setProjectFnam(QDir(appData.path()).filePath(QStringLiteral("Hall.tvp")));
    projects->setProjectDirty(false);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Hall - DAD"));
    EXPECT_TRUE(w.saveProjectAction()->isEnabled());
    projects->setProjectDirty(true);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Hall* - DAD"));
}

TEST_F(DadMainWindowTest, TheFrontTabDecidesHighlightRiggingPlotAndExports)
{
    const int id = devices->addSpeakerSystem(QStringLiteral("sd.line"), QString(), QStringLiteral("Line"), 0);
    auto *line = qobject_cast<Tebil::LoudspeakerSystemObject *>(devices->deviceObjectAt(devices->rowOfId(id)));
    ASSERT_TRUE(line);
    DadMainWindow &w = makeWindow(true);
    w.showDeviceObject(line);
    EXPECT_EQ(w.editorTabs()->currentWidget(), w.deviceEditor());
    EXPECT_EQ(w.topView()->currentObject(), line);
    EXPECT_EQ(w.sideView()->currentObject(), line);
    EXPECT_FALSE(w.riggingPlot()->isHidden());
    EXPECT_EQ(w.riggingPlot()->object(), line);
    // A system that is not beam-steered has neither a preset nor an XGLC export.
    EXPECT_FALSE(w.exportXglcAction()->isEnabled());
    EXPECT_FALSE(w.exportBinaryAction()->isEnabled());

    w.editorTabs()->setCurrentIndex(0);
    EXPECT_EQ(w.topView()->currentObject(), nullptr);
    EXPECT_EQ(w.sideView()->currentObject(), nullptr);
    EXPECT_TRUE(w.riggingPlot()->isHidden());
    EXPECT_EQ(w.riggingPlot()->object(), nullptr);
    EXPECT_FALSE(w.exportXglcAction()->isEnabled());
    EXPECT_FALSE(w.exportXmlAction()->isEnabled());
}

TEST_F(DadMainWindowTest, ListenerObjectsChosenInTheViewsOpenOnTheAudienceTab)
{
    Tebil::ListenerObjectsModel *listeners = manager->listenerObjectsModel();
    const int areaId = listeners->createObject(Tebil::ListenerObject::RectangleArea);
    const int spotId = listeners->createObject(Tebil::ListenerObject::Position);
    Tebil::ListenerObject *area = listeners->listenerObjectAt(listeners->rowOfId(areaId));
    Tebil::ListenerObject *spot = listeners->listenerObjectAt(listeners->rowOfId(spotId));
    DadMainWindow &w = makeWindow(false);
    Zuv::Dad::ListenerObjectEditor *editor = w.listenerObjectEditor();
    ASSERT_TRUE(editor);
    EXPECT_EQ(w.editorTabs()->widget(1), editor);

    w.topView()->emitListenerSelected(spot);
    EXPECT_EQ(w.editorTabs()->currentWidget(), editor);
    EXPECT_EQ(editor->currentObject(), spot);
    EXPECT_EQ(w.topView()->currentObject(), spot);
    EXPECT_EQ(w.sideView()->currentObject(), spot);

    Q_EMIT w.sideView()->listenerDoubleClicked(area);
    EXPECT_EQ(editor->currentObject(), area);
    EXPECT_EQ(w.topView()->currentObject(), area);

    // Choosing in the editor's own selector moves the views' highlight along.
    editor->header()->setCurrentIndex(listeners->rowOfId(spotId));
    EXPECT_EQ(w.sideView()->currentObject(), spot);
    w.editorTabs()->setCurrentIndex(0);
    EXPECT_EQ(w.topView()->currentObject(), nullptr);

    // The window's new-object actions fill the add menu; the distribution export sits in the File menu.
    QMenu *add = editor->header()->addButton()->menu();
    ASSERT_TRUE(add);
    EXPECT_EQ(add->actions().first()->text(), QStringLiteral("... new Listener Position"));
    EXPECT_EQ(add->actions().last(), editor->cloneAction());
    QMenu *file = w.menuBar()->actions().first()->menu();
    EXPECT_TRUE(file->actions().contains(editor->exportAction()));
    EXPECT_TRUE(editor->exportAction()->isEnabled());
    add->actions().at(2)->trigger();
    ASSERT_TRUE(editor->currentObject());
    EXPECT_EQ(editor->currentObject()->objectType(), int(Tebil::ListenerObject::RectangleArea));
    EXPECT_EQ(listeners->rowCount(), 3);
}

TEST_F(DadMainWindowTest, TheSubsystemTabFeedsTheSpectrumAndAnswersTheOtherEditors)
{
    Tebil::ListenerObjectsModel *listeners = manager->listenerObjectsModel();
    const int areaId = listeners->createObject(Tebil::ListenerObject::RectangleArea);
    listeners->listenerObjectAt(listeners->rowOfId(areaId))->setValue(QStringLiteral("name"), QStringLiteral("Floor"));
    DadMainWindow &w = makeWindow(false);
    Zuv::Dad::AutoEqEditor *autoEqs = w.autoEqEditor();
    ASSERT_TRUE(autoEqs);
    EXPECT_EQ(w.editorTabs()->widget(3), autoEqs);

    // A subsystem made on the Audience tab is shown on its own tab, with its target and bands in the spectrum.
    w.showListenerObject(listeners->listenerObjectAt(listeners->rowOfId(areaId)));
    w.listenerObjectEditor()->createAutoEqButton()->click();
    EXPECT_EQ(w.editorTabs()->currentWidget(), autoEqs);
    ASSERT_TRUE(autoEqs->currentObject());
    EXPECT_EQ(autoEqs->currentObject()->name(), QStringLiteral("Subsystem for Floor"));
    EXPECT_TRUE(w.spectrum()->targetCurve()->isVisible());
    EXPECT_EQ(w.spectrum()->model(), static_cast<QAbstractItemModel *>(autoEqs->currentEqModel()));
    w.editorTabs()->setCurrentWidget(w.listenerObjectEditor());
    EXPECT_FALSE(w.spectrum()->targetCurve()->isVisible());
    EXPECT_EQ(w.spectrum()->model(), nullptr);

    // The device editor's request opens the dialog of the subsystem editor.
    Tebil::AutoEqObject *object = autoEqs->currentObject();
    Q_EMIT w.deviceEditor()->autoEqDialogRequested(object);
    EXPECT_TRUE(autoEqs->dialog()->isVisible());
    EXPECT_EQ(autoEqs->dialog()->object(), object);
    autoEqs->dialog()->reject();

    // "create some Audience" leads to the Audience tab's add menu.
    w.editorTabs()->setCurrentWidget(autoEqs);
    QMenu *add = w.listenerObjectEditor()->header()->addButton()->menu();
    bool popped = false;
    QTimer::singleShot(0, add, [&] {
        popped = add->isVisible();
        add->close();
    });
    Q_EMIT autoEqs->createAudienceRequested();
    EXPECT_TRUE(popped);
    EXPECT_EQ(w.editorTabs()->currentWidget(), w.listenerObjectEditor());
}

TEST_F(DadMainWindowTest, TaskbarShowsRoundedPercentAndTheAmplifierIsOffered)
{
    DadMainWindow &w = makeWindow(false);
    w.setBeamsteeringProgress(0.456, Tebik::WinTaskbarButton::Normal);
    EXPECT_EQ(w.taskbarButton()->value(), 46);
    EXPECT_EQ(w.taskbarButton()->progressState(), Tebik::WinTaskbarButton::Normal);

    ASSERT_EQ(w.deviceAddActions().size(), 3);
    EXPECT_EQ(w.deviceAddActions().at(2)->text(), QStringLiteral("... XW315K"));
}

TEST_F(DadMainWindowTest, OnlyOneLocalDefinitionOrProjectIsAcceptedAsDrop)
{
    const auto mime = [](const QList<QUrl> &urls) {
        auto data = std::make_unique<QMimeData>();
        data->setUrls(urls);
        return data;
    };
    const QUrl tvsd = QUrl::fromLocalFile(QStringLiteral("/tmp/box.TVSD"));
    const QUrl tvp = QUrl::fromLocalFile(QStringLiteral("/tmp/hall.tvp"));
    const struct
    {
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
    for (const auto &c : cases)
        EXPECT_EQ(DadMainWindow::acceptsDrop(mime(c.urls).get()), c.accepted);
}

TEST_F(DadMainWindowTest, RescuePointsAreDescribedFromTheirFiles)
{
    QDir dir(appData.path());
    const QString good = dir.filePath(QStringLiteral("dad-2024-01-31T12_00_00"));
    ASSERT_TRUE(manager->writeProject(good));
    const QString odd = dir.filePath(QStringLiteral("dad-garbled"));
    QFile junk(odd);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a scenario");
    junk.close();

    QString restored;
    Zuv::Dad::DadRescuePointHelper helper(manager.get(), [&](const QString &path) { restored = path; });
    const Zuv::Sui::RescuePointInfo info = helper.inspect(good);
    EXPECT_EQ(info.timeStamp, QDateTime(QDate(2024, 1, 31), QTime(12, 0, 0)));
    EXPECT_EQ(info.state, Zuv::Sui::RescuePointState::Understood);
    EXPECT_FALSE(info.details.isEmpty());

    const Zuv::Sui::RescuePointInfo bad = helper.inspect(odd);
    EXPECT_FALSE(bad.timeStamp.isValid());
    EXPECT_EQ(bad.state, Zuv::Sui::RescuePointState::Unreadable);
    EXPECT_EQ(bad.displayName, QStringLiteral("?"));
    EXPECT_EQ(bad.details, QStringLiteral("-"));
    // Both files are free again once described.
    EXPECT_TRUE(QFile::remove(odd));
    helper.restore(good);
    EXPECT_EQ(restored, good);
}

} // namespace
