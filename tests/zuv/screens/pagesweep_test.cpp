// Every page the demo content reaches, judged like every other window of the
// program: each tab and section of the array designer with each kind of
// object, each audience shape, the automatic EQ and beam-steering dialogs,
// the line controller's dialogs and the Designer's tabs. Earlier rounds mended
// cut controls one page at a time, and each look found the next ones in a
// page no test opened; here each test keeps the list of the pages it must
// reach, so that a page which drops out of the walk fails instead of going
// unseen.
#include "demowindows.h"
#include "pagechecks.h"
#include "pagesweep.h"
#include "screenshots.h"
#include "textfit.h"
#include "waituntil.h"

#include "tebik/device/device.h"
#include "tebik/widgets/overlays/extendedbusyanimation.h"
#include "tebik/widgets/prompt.h"
#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/devices/virtualmatrixobject.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/loudspeakers/speakergroupobject.h"
#include "tebil/speakerdefs/systems/dadenums.h"
#include "zuv/app/mainwindow/systemmanagerwindow.h"
#include "zuv/dadui/audience/listenerobjecteditor.h"
#include "zuv/dadui/audience/lisoaveragepage.h"
#include "zuv/dadui/autoeq/applyautoeqwidget.h"
#include "zuv/dadui/autoeq/autoeqdialog.h"
#include "zuv/dadui/autoeq/autoeqeditor.h"
#include "zuv/dadui/beamsteering/beamsteeringdialog.h"
#include "zuv/dadui/beamsteering/optimizersettingsgroup.h"
#include "zuv/dadui/deviceeditor/deviceeditor.h"
#include "zuv/dadui/deviceeditor/vmpreseteditor.h"
#include "zuv/dadui/mainwindow/dadmainwindow.h"
#include "zuv/dadui/project/excitationspectracleanupdialog.h"
#include "zuv/dadui/scenariodialogs/addspeakersystemdialog.h"
#include "zuv/dadui/topviewplotcontrol.h"
#include "zuv/dadui/topviewwidget.h"
#include "zuv/designer/eqeditor.h"
#include "zuv/designer/plots/plotgroup.h"
#include "zuv/designer/project/projectmanagementui.h"
#include "zuv/designer/window/hmxdeveloperwindow.h"
#include "zuv/tools/signalflow/signalflowdiagram1xn.h"
#include "zuv/tools/signalflow/signalflowelement.h"
#include "zuv/tools/signalflow/signalflowwindow.h"
#include "zuv/zlinecon/channel/tablogicalchannel.h"
#include "zuv/zlinecon/eq/amp2eqtablemodel.h"
#include "zuv/zlinecon/controllerwindow.h"
#include "zuv/zlinecon/dashboard/tabmain.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLayout>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QTabWidget>
#include <QTimer>
#include <QTableView>
#include <QTest>
#include <QToolBox>
#include <QWizard>

#include <qwt_plot.h>
#include <qwt_scale_map.h>

#include <functional>

#include <gtest/gtest.h>

namespace {

using ScreenTest::hallDevice;
using ScreenTest::mainWindow;
using ScreenTest::PageSweep;
using ScreenTest::withPages;

//! The array designer's tabs that are not current while the Device tab and the side view are.
const std::initializer_list<const char *> arrayDesignerOtherTabs = {"Scenario",   "Audience", "Subsystem",
                                                                    "Preset Lib", "Spectrum", "Delay Alignment"};

//! The array designer with \a object in its Device tab, once the tab shows it; false (and a failure) where not.
bool showInDeviceTab(Zuv::Dad::DadMainWindow *dad, const QString &label, Tebil::DeviceObject *object)
{
    EXPECT_TRUE(object) << label.toStdString();
    if (!object)
        return false;
    dad->showDeviceObject(object);
    Zuv::Dad::DeviceEditor *editor = dad->deviceEditor();
    const bool shown = ZuvTest::waitUntil([editor, object] { return editor->currentObject() == object; }, 10000);
    EXPECT_TRUE(shown) << label.toStdString();
    return shown;
}

//! The array designer with \a object in its Device tab, each section of the tab.
void judgeDeviceSections(PageSweep &sweep, Zuv::Dad::DadMainWindow *dad, const QString &label,
                         Tebil::DeviceObject *object)
{
    if (!showInDeviceTab(dad, label, object))
        return;
    Zuv::Dad::DeviceEditor *editor = dad->deviceEditor();
    QToolBox *box = editor->toolBox();
    sweep.setValues(PageSweep::Values::EachAtItsWidest);
    for (int section = 0; section < box->count(); ++section) {
        if (!box->isItemEnabled(section))
            continue;
        box->setCurrentIndex(section);
        sweep.judge(QStringLiteral("array-designer-device-%1-%2").arg(label, box->itemText(section)), dad);
    }
    sweep.setValues(PageSweep::Values::AsTheyAre);
}

//! The array designer with \a object in its Device tab: every tab, then each section of the tab.
void judgeDeviceObject(PageSweep &sweep, Zuv::Dad::DadMainWindow *dad, const QString &label,
                       Tebil::DeviceObject *object)
{
    if (!showInDeviceTab(dad, label, object))
        return;
    sweep.judgeEveryTab(QStringLiteral("array-designer-") + label, dad);
    judgeDeviceSections(sweep, dad, label, object);
}

/*!
 * A click on \a system in the plan view in its Select mode (Shift held), as
 * the mouse gives it: over it, down and up again, and away, which ends the
 * mode. False where the system lies outside the view.
 */
bool selectInPlan(Zuv::Dad::TopViewWidget *plan, Tebil::LoudspeakerSystemObject *system)
{
    const QVector3D at = system->position();
    const QPoint pos(qRound(plan->canvasMap(QwtPlot::xBottom).transform(at.x())),
                     qRound(plan->canvasMap(QwtPlot::yLeft).transform(at.y())));
    QWidget *canvas = plan->canvas();
    if (!canvas->rect().contains(pos))
        return false;
    plan->setMode(Tebil::Dad::UiMode::Select);
    for (const auto &[type, button, buttons] :
         {std::make_tuple(QEvent::MouseMove, Qt::NoButton, Qt::MouseButtons(Qt::NoButton)),
          std::make_tuple(QEvent::MouseButtonPress, Qt::LeftButton, Qt::MouseButtons(Qt::LeftButton)),
          std::make_tuple(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::MouseButtons(Qt::NoButton))}) {
        QMouseEvent event(type, pos, canvas->mapToGlobal(pos), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    }
    // The pointer moves off the loudspeaker and leaves the plan: the pages after are judged without its hover
    // label.
    const QPoint away(canvas->width() - 2, canvas->height() - 2);
    QMouseEvent off(QEvent::MouseMove, away, canvas->mapToGlobal(away), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &off);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(plan, &leave);
    return true;
}

/*!
 * Clicks \a add as a user adds rows to \a model, each click once the row of
 * the last one has come, until the window lets the user add no more (the
 * button disabled): the table at the most rows it offers. False where a
 * click adds nothing or the rows never end.
 */
bool addRowsUntilDisabled(QAbstractButton *add, const QAbstractItemModel *model)
{
    for (int clicks = 0; clicks < 100; ++clicks) {
        if (!add->isEnabled())
            return true;
        const int before = model->rowCount();
        add->click();
        if (!ZuvTest::waitUntil([&] { return model->rowCount() > before || !add->isEnabled(); }, 10000))
            return false;
    }
    return false;
}

QAction *actionOfText(const QList<QAction *> &actions, const QString &text)
{
    for (QAction *action : actions)
        if (action->text() == text)
            return action;
    return nullptr;
}

} // namespace

/*!
 * The array designer with the demo hall: every tab with each kind of object
 * in the Device tab (the hall's line array, beam column and virtual matrix, a
 * speaker group of the plan's Select mode and an amplifier of the Add menu,
 * the column identified as the demo column) and every section of that tab;
 * the Audience tab with each object of its Add menu; the automatic EQ before
 * and after its recompute; the beam steering of the column with its advanced
 * settings hidden and shown, each section of those settings with its rows
 * in sight, and the optimiser's analyser they show, before and after a run
 * of the optimiser.
 */
TEST(PageSweep, ArrayDesignerWithEachKindOfObject)
{
    QStringList expected;
    for (const char *kind : {"Main Array", "Side Column", "Speaker Group", "Speaker Group of two", "Amplifier",
                             "Side Column linked"})
        expected << withPages(QStringLiteral("array-designer-") + QLatin1String(kind), arrayDesignerOtherTabs);
    expected << withPages(QStringLiteral("array-designer-Virtual Matrix"),
                          {"Scenario", "Audience", "Device", "Preset Lib", "Spectrum", "Delay Alignment"});
    const struct
    {
        const char *kind;
        std::initializer_list<const char *> sections;
    } devicePages[] = {
        {"Main Array", {"Speaker", "Simulation", "Input Routing"}},
        {"Side Column", {"Audio Control", "Preset Library", "Speaker", "Simulation"}},
        {"Speaker Group", {"Audio Control", "Speaker", "Simulation"}},
        {"Speaker Group of two", {"Speaker", "Simulation"}},
        {"Amplifier", {"Audio Control", "Preset Library"}},
        {"Side Column linked", {"Audio Control", "Preset Library", "Speaker", "Simulation"}},
        {"Speaker System", {"Speaker", "Simulation", "Input Routing"}},
    };
    for (const auto &kind : devicePages)
        for (const char *section : kind.sections)
            expected << QStringLiteral("array-designer-device-%1-%2")
                            .arg(QLatin1String(kind.kind), QLatin1String(section));
    for (const char *audience : {"Listener Position", "Audience Area (Rectangular)", "Audience Area (Trapezoidal)",
                                 "Audience Area (Right Trapezoidal)", "Audience Area (Circular Sector)",
                                 "Audience Area (Annular Sector)", "Averaging Group"})
        expected << QStringLiteral("array-designer-audience-") + QLatin1String(audience);
    expected << QStringLiteral("array-designer-audience-Averaging Group filled")
             << QStringLiteral("array-designer-audience-Averaging Group with every object")
             << QStringLiteral("auto-eq-dialog-most target bands") << QStringLiteral("array-designer-subsystem-most bands")
             << QStringLiteral("array-designer-Preset Lib searched")
             << QStringLiteral("array-designer-Main Array-Simulation On")
             << QStringLiteral("array-designer-Main Array-Simulation Off");
    expected << withPages(QStringLiteral("auto-eq-dialog"), {"Apply to DSPs"})
             << withPages(QStringLiteral("auto-eq-dialog-recomputed"), {"Model Curve"})
             << withPages(QStringLiteral("steer-beams"), {"SPL Distribution", "Directivity"})
             << withPages(QStringLiteral("steer-beams-advanced"),
                          {"SPL Distribution", "Directivity", "Global Optimizer", "Local Optimizer"})
             << QStringLiteral("steer-beams-analyser") << QStringLiteral("steer-beams-analyser-after Run MOM")
             << QStringLiteral("array-designer-add-speaker-system")
             << QStringLiteral("array-designer-subsystem-My Demo Two-Way 12 Subsystem")
             << QStringLiteral("array-designer-subsystem-new");
    PageSweep sweep(expected);

    Zuv::Dad::DadMainWindow *dad = ScreenTest::arrayDesignerWithAFreshDemoHall();
    ASSERT_TRUE(dad);
    dad->show();
    // The speakers' measurements loaded: the pages as they are then, not under the busy overlay.
    EXPECT_TRUE(ZuvTest::waitUntil([dad] { return !dad->loadingOverlay()->isBusy(); }, 30000));
    Tebil::ScenarioDbManager *scenario = mainWindow->scenarioDatabase();
    Tebil::DevicesModel *devices = scenario->devicesModel();

    judgeDeviceObject(sweep, dad, QStringLiteral("Main Array"), hallDevice(QStringLiteral("Main Array")));
    // The simulation switched on and off from the plan view's strip, as a user does on any page: its colour
    // scale shows beside the plan and the window keeps its size, at its smallest too.
    {
        auto *signal = dad->topView()->plotControl()->findChild<QComboBox *>(QStringLiteral("signalBox"));
        ASSERT_TRUE(signal);
        signal->setCurrentIndex(signal->findData(2));
        EXPECT_TRUE(ScreenTest::awaitSimulatedLevels(dad));
        sweep.judge(QStringLiteral("array-designer-Main Array-Simulation On"), dad);
        signal->setCurrentIndex(signal->findData(1));
        sweep.judge(QStringLiteral("array-designer-Main Array-Simulation Off"), dad);
    }
    // The Preset Lib tab with its search typed in, as a user looks for a preset.
    {
        QTabWidget *tabs = dad->editorTabs();
        const int current = tabs->currentIndex();
        int presetLib = -1;
        for (int tab = 0; tab < tabs->count(); ++tab)
            if (tabs->tabText(tab).remove(QLatin1Char('&')) == QLatin1String("Preset Lib"))
                presetLib = tab;
        ASSERT_GE(presetLib, 0) << "no Preset Lib tab";
        tabs->setCurrentIndex(presetLib);
        sweep.setValues(PageSweep::Values::EachAtItsWidest);
        sweep.judge(QStringLiteral("array-designer-Preset Lib searched"), dad);
        sweep.setValues(PageSweep::Values::AsTheyAre);
        tabs->setCurrentIndex(current);
    }
    judgeDeviceObject(sweep, dad, QStringLiteral("Side Column"), hallDevice(QStringLiteral("Side Column")));

    // "Steer Beams..." of the column, with its advanced settings hidden and then shown.
    {
        const auto [steer, advanced] = ScreenTest::beamSteeringButtons(dad);
        ASSERT_TRUE(steer && advanced);
        const bool wasAdvanced = advanced->isChecked();
        advanced->setChecked(false);
        QWidget *dialog = sweep.judgeOpenedAtRest(QStringLiteral("steer-beams"), [steer] { steer->click(); }, true);
        ASSERT_TRUE(dialog);
        // Shown as a user shows them, with the dialog open: the dialog keeps its size and place.
        advanced->click();
        sweep.judgeEveryTabAtRest(QStringLiteral("steer-beams-advanced"), dialog);
        // Each section of the optimiser's settings, its rows in sight or scrolled with the settings as a whole,
        // never in a box of their own.
        auto *settings = dialog->findChild<Zuv::Dad::OptimizerSettingsGroup *>();
        ASSERT_TRUE(settings);
        QToolBox *sections = settings->toolBox;
        // What follows each section's rows: the next section's title, and below the last the settings after the
        // tool box.
        const QList<QAbstractButton *> titles =
            sections->findChildren<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly);
        ASSERT_EQ(titles.size(), sections->count());
        QLayoutItem *afterSections = settings->layout()->itemAt(settings->layout()->indexOf(sections) + 1);
        ASSERT_TRUE(afterSections && afterSections->widget());
        for (int section = 0; section < sections->count(); ++section) {
            sections->setCurrentIndex(section);
            QString shot = QStringLiteral("steer-beams-advanced");
            if (section > 0) {
                shot += QLatin1Char('-') + sections->itemText(section);
                sweep.judge(shot, dialog);
            }
            ScreenTest::expectNoProblems(ScreenTest::formRowsOutOfSight(shot, sections->widget(section), settings));
            const QWidget *next = section + 1 < sections->count() ? titles.at(section + 1) : afterSections->widget();
            ScreenTest::expectNoProblems(ScreenTest::emptyBelowRows(shot, sections->widget(section), next, 24));
        }
        sections->setCurrentIndex(0);
        // The optimiser's analyser, which the Diagnostics section shows, beside the dialog.
        QPushButton *analyse = settings->analyserButton;
        ASSERT_TRUE(analyse && analyse->isVisible());
        sweep.judgeOpened(QStringLiteral("steer-beams-analyser"), [analyse] { analyse->click(); });
        // Once "Run MOM" has rated a result, the analyser's rating curves run behind their legend.
        auto *steering = qobject_cast<Zuv::Dad::BeamsteeringDialog *>(dialog);
        auto *run = dialog->findChild<QPushButton *>(QStringLiteral("runOptimizerButton"));
        ASSERT_TRUE(steering && run && run->isEnabled());
        run->click();
        ASSERT_TRUE(ZuvTest::waitUntil(
            [steering] { return steering->syncState() != Zuv::Dad::BeamsteeringDialog::Computing; }, 120000))
            << "MOM never finished";
        EXPECT_EQ(steering->syncState(), Zuv::Dad::BeamsteeringDialog::InSync);
        sweep.judgeOpened(QStringLiteral("steer-beams-analyser-after Run MOM"), [analyse] { analyse->click(); });
        dialog->hide();
        advanced->setChecked(wasAdvanced);
    }

    // The virtual matrix has no row in the Device tab's list nor in the Scenario tab's: its channel is edited
    // with the subsystem that feeds it.
    Tebil::AutoEqObject *autoEq = scenario->autoEqsModel()->autoEqAt(0);
    ASSERT_TRUE(autoEq);
    dad->showAutoEqObject(autoEq);
    sweep.judgeEveryTab(QStringLiteral("array-designer-Virtual Matrix"), dad);

    // The subsystem's "Auto EQ...", before and after its recompute. The dialog closes when devices come or go,
    // so it comes before the added ones.
    {
        Zuv::Dad::AutoEqDialog *dialog = ScreenTest::openedAutoEqDialog(dad, autoEq);
        ASSERT_TRUE(dialog);
        dialog->tabs()->setCurrentIndex(0);
        sweep.judgeEveryTab(QStringLiteral("auto-eq-dialog"), dialog);
        // The target with as many bands as "Add EQ" gives it.
        {
            QWidget *target = dialog->tabs()->widget(0);
            auto *add = target->findChild<QPushButton *>(QStringLiteral("addEqButton"));
            auto *bands = target->findChild<QTableView *>(QStringLiteral("eqTableView"));
            ASSERT_TRUE(add && bands);
            ASSERT_TRUE(addRowsUntilDisabled(add, bands->model())) << "the target takes bands without end";
            // More than a dialog on the screen can show: the table scrolls them, the judge sees that it shows enough.
            // Each band's values typed at their widest, its editor open.
            sweep.setValues(PageSweep::Values::EachAtItsWidest);
            sweep.judge(QStringLiteral("auto-eq-dialog-most target bands"), dialog);
            sweep.setValues(PageSweep::Values::AsTheyAre);
        }

        Zuv::Dad::ApplyAutoEqWidget *apply = dialog->applyPage();
        dialog->tabs()->setCurrentWidget(apply);
        auto *recompute = apply->findChild<QPushButton *>(QStringLiteral("recomputeButton"));
        auto *result = apply->findChild<QTableView *>(QStringLiteral("eqTable"));
        auto *kinds = apply->findChild<QComboBox *>(QStringLiteral("applyToSelector"));
        ASSERT_TRUE(recompute && result && kinds);
        // The bands are found for the IIR kinds of target.
        kinds->setCurrentIndex(Zuv::Dad::ApplyAutoEqWidget::VirtualMatrix);
        // Once the model curve is through: the target's values typed and given back, and another source object
        // chosen and the first again, started its computation anew, a simulation of the hall for each source.
        ASSERT_TRUE(ZuvTest::waitUntil([recompute] { return recompute->isVisible() && recompute->isEnabled(); },
                                       60000));
        recompute->click();
        ASSERT_TRUE(ZuvTest::waitUntil(
            [apply, result] { return !apply->isIirComputing() && result->model()->rowCount() > 0; }, 60000));
        sweep.judgeEveryTab(QStringLiteral("auto-eq-dialog-recomputed"), dialog);
        // OK writes the bands found into the virtual matrix channel.
        auto *buttons = apply->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        ASSERT_TRUE(buttons);
        buttons->button(QDialogButtonBox::Ok)->click();
        EXPECT_TRUE(ZuvTest::waitUntil([dialog] { return !dialog->isVisible(); }, 10000)) << "the dialog stays open";
    }

    // The subsystem's virtual matrix channel with the bands the automatic EQ left and as many more as "Add EQ"
    // gives it, the tab's page scrolling as a whole.
    {
        dad->showAutoEqObject(autoEq);
        Zuv::Dad::VirtualMatrixChannelEditor *channel = dad->autoEqEditor()->vmChannelEditor();
        auto *bands = channel->findChild<QTableView *>(QStringLiteral("eqTableView"));
        ASSERT_TRUE(bands);
        ASSERT_TRUE(addRowsUntilDisabled(channel->addEqButton(), bands->model())) << "the channel takes bands without end";
        const QString most = QStringLiteral("array-designer-subsystem-most bands");
        sweep.setValues(PageSweep::Values::EachAtItsWidest);
        sweep.judge(most, dad);
        sweep.setValues(PageSweep::Values::AsTheyAre);
        ScreenTest::expectNoProblems(ScreenTest::rowsOutOfSight(most, bands, dad->autoEqEditor()->scrollArea()));
    }

    // A speaker group as the plan's Select mode makes it: the column clicked while no loudspeaker is current, then
    // the array beside it.
    {
        auto *column = qobject_cast<Tebil::LoudspeakerSystemObject *>(hallDevice(QStringLiteral("Side Column")));
        auto *array = qobject_cast<Tebil::LoudspeakerSystemObject *>(hallDevice(QStringLiteral("Main Array")));
        ASSERT_TRUE(column && array);
        dad->showDeviceObject(devices->virtualMatrix());
        Zuv::Dad::TopViewWidget *plan = dad->topView();
        const auto groupOf = [devices, dad](int members) -> Tebil::SpeakerGroupObject * {
            Tebil::SpeakerGroupObject *group = nullptr;
            const bool made = ZuvTest::waitUntil(
                [&] {
                    const QList<Tebil::SpeakerGroupObject *> groups = devices->speakerGroups();
                    group = groups.isEmpty() ? nullptr : groups.first();
                    return group && group->memberSystems().size() == members
                           && dad->deviceEditor()->currentObject() == group;
                },
                10000);
            return made ? group : nullptr;
        };
        // Each loudspeaker in view, as the plan's fit button shows them.
        plan->fitAndApply();
        ASSERT_TRUE(selectInPlan(plan, column)) << "the column lies outside the plan view";
        judgeDeviceObject(sweep, dad, QStringLiteral("Speaker Group"), groupOf(1));
        plan->fitAndApply();
        ASSERT_TRUE(selectInPlan(plan, array)) << "the array lies outside the plan view";
        judgeDeviceObject(sweep, dad, QStringLiteral("Speaker Group of two"), groupOf(2));
    }

    // The amplifier of the Devices' Add menu, and the speaker systems that menu offers.
    {
        QAction *amplifier = actionOfText(dad->deviceAddActions(), QStringLiteral("... XW315K"));
        ASSERT_TRUE(amplifier);
        amplifier->trigger();
        Tebil::DeviceObject *added = nullptr;
        ZuvTest::waitUntil([&added] { return (added = hallDevice(QStringLiteral("My XW315K"))) != nullptr; }, 10000);
        judgeDeviceObject(sweep, dad, QStringLiteral("Amplifier"), added);
    }

    // A speaker system of the Add menu's dialog, as the dialog adds it: in its Device tab with each section, its
    // Subsystem box naming the subsystem it came with, and that subsystem in the Subsystem tab.
    {
        QAction *speaker = actionOfText(dad->deviceAddActions(), QStringLiteral("... Speaker System"));
        ASSERT_TRUE(speaker);
        auto *dialog = qobject_cast<Zuv::Dad::AddSpeakerSystemDialog *>(sweep.judgeOpenedAtRest(
            QStringLiteral("array-designer-add-speaker-system"), [speaker] { speaker->trigger(); }, true));
        ASSERT_TRUE(dialog);
        QAbstractItemView *systems = dialog->systemLibraryList();
        const QModelIndexList offered = systems->model()->match(systems->model()->index(0, 0), Qt::DisplayRole,
                                                                QStringLiteral("Demo Two-Way 12"), 1, Qt::MatchExactly);
        ASSERT_FALSE(offered.isEmpty()) << "the dialog does not offer the demo two-way system";
        systems->selectionModel()->select(offered.first(), QItemSelectionModel::ClearAndSelect);
        dialog->buttonBox()->button(QDialogButtonBox::Ok)->click();
        Tebil::DeviceObject *added = nullptr;
        ZuvTest::waitUntil(
            [&added] { return (added = hallDevice(QStringLiteral("My Demo Two-Way 12"))) != nullptr; }, 10000);
        ASSERT_TRUE(added) << "no system added";
        judgeDeviceSections(sweep, dad, QStringLiteral("Speaker System"), added);
        auto *subsystemBox = dad->deviceEditor()->findChild<QComboBox *>(QStringLiteral("subsystemBox"));
        ASSERT_TRUE(subsystemBox);
        EXPECT_EQ(subsystemBox->currentText().toStdString(), "My Demo Two-Way 12 Subsystem");
        auto *system = qobject_cast<Tebil::LoudspeakerSystemObject *>(added);
        ASSERT_TRUE(system && system->autoEqObject());
        dad->showAutoEqObject(system->autoEqObject());
        sweep.judge(QStringLiteral("array-designer-subsystem-My Demo Two-Way 12 Subsystem"), dad);
    }

    // A subsystem of the Subsystem tab's Add menu, as the tab shows it new.
    {
        Tebil::AutoEqsModel *subsystems = scenario->autoEqsModel();
        const int before = subsystems->rowCount();
        dad->autoEqEditor()->newSubsystemAction()->trigger();
        ASSERT_TRUE(ZuvTest::waitUntil([subsystems, before] { return subsystems->rowCount() > before; }, 10000));
        dad->showAutoEqObject(subsystems->autoEqAt(subsystems->rowCount() - 1));
        sweep.judge(QStringLiteral("array-designer-subsystem-new"), dad);
    }

    // Each object of the Audience tab's Add menu, as the tab shows it once added.
    {
        Tebil::ListenerObjectsModel *listeners = scenario->listenerObjectsModel();
        Zuv::Dad::ListenerObjectEditor *editor = dad->listenerObjectEditor();
        for (QAction *add : dad->audienceAddActions()) {
            if (add->isSeparator())
                continue;
            const QString kind = add->text().remove(QStringLiteral("... new "));
            const int before = listeners->rowCount();
            add->trigger();
            ASSERT_TRUE(ZuvTest::waitUntil(
                [&] { return listeners->rowCount() > before && editor->currentObject(); }, 10000))
                << kind.toStdString();
            dad->showListenerObject(editor->currentObject());
            // Its place and size typed at their widest.
            sweep.setValues(PageSweep::Values::EachAtItsWidest);
            sweep.judge(QStringLiteral("array-designer-audience-") + kind, dad);
            sweep.setValues(PageSweep::Values::AsTheyAre);
        }
        // The averaging group as it comes, empty, and filled by the first of its presets: nothing left empty
        // between its rows, and every member in its table.
        auto *average = editor->findChild<Zuv::Dad::LisoAveragePage *>();
        ASSERT_TRUE(average && average->isVisible()) << "the last object added is no averaging group";
        const QString empty = QStringLiteral("array-designer-audience-Averaging Group");
        auto *presets = average->findChild<QWidget *>(QStringLiteral("presetButtonsWidget"));
        ASSERT_TRUE(presets);
        ScreenTest::expectNoProblems(ScreenTest::emptyBandBetween(empty, average->addButton(), presets, 12));
        QTableView *members = average->membersTable();
        average->allAreasButton()->click();
        ASSERT_TRUE(ZuvTest::waitUntil([members] { return members->model()->rowCount() > 4; }, 10000))
            << "the group holds too few audiences to show the table's rows";
        const QString filled = empty + QStringLiteral(" filled");
        sweep.judge(filled, dad);
        auto *form = editor->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
        ScreenTest::expectNoProblems(ScreenTest::rowsOutOfSight(filled, members, form));
        // And with every object "Add Object" offers.
        ASSERT_TRUE(addRowsUntilDisabled(average->addButton(), members->model())) << "the group takes objects without end";
        const QString every = empty + QStringLiteral(" with every object");
        sweep.judge(every, dad);
        ScreenTest::expectNoProblems(ScreenTest::rowsOutOfSight(every, members, form));
    }

    // The column identified as the demo column: its Device tab shows the device's own sections too.
    {
        ScreenTest::SideColumnLinkedToTheDemoColumn hall;
        ASSERT_TRUE(hall.linked) << "no side column linked to the demo column";
        judgeDeviceObject(sweep, hall.dad, QStringLiteral("Side Column linked"), hall.column);
    }
    dad->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * The dialogs of the demo amplifier's line controller: its input and output
 * settings, and the pages of a new channel's wizard.
 */
TEST(PageSweep, LineControllerDialogsOfTheDemoAmplifier)
{
    PageSweep sweep(QStringList{} << withPages(QStringLiteral("line-controller-DEMO Amp"), {"1/2: Example Channel"})
                                  << QStringLiteral("line-controller-DEMO Amp-channel-most bands")
                                  << withPages(QStringLiteral("line-controller-DEMO Amp-input-settings"),
                                               {"Gain Sensitivity"})
                                  << QStringLiteral("line-controller-DEMO Amp-output-settings")
                                  << QStringLiteral("line-controller-DEMO Amp-add-channel")
                                  << QStringLiteral("line-controller-DEMO Amp-add-channel-preset")
                                  << QStringLiteral("line-controller-DEMO Amp-add-channel-routing"));
    ZlineCon::ControllerWindow *controller = ScreenTest::lineControllerOf(QStringLiteral("DEMO Amp"));
    ASSERT_TRUE(controller);
    Tebik::Device *amplifier = ScreenTest::demoDevice(QStringLiteral("DEMO Amp"));
    ASSERT_TRUE(amplifier);
    // The window with each of its pages, and a channel with as many EQ bands as "Add EQ" gives it, each with the
    // widest values; the device as it was again afterwards, for the windows after.
    sweep.setValues(PageSweep::Values::EachAtItsWidest);
    sweep.judgeEveryTab(QStringLiteral("line-controller-DEMO Amp"), controller);
    // The device name typed over and given back renamed the device twice: the windows after find it by its name.
    EXPECT_TRUE(ZuvTest::waitUntil(
        [amplifier] { return amplifier->name() == QLatin1String("DEMO Amp") && ScreenTest::inSync(amplifier); },
        20000))
        << "the amplifier is named \"" << amplifier->name().toStdString() << "\"";
    {
        auto *channel = qobject_cast<ZlineCon::TabLogicalChannel *>(controller->tabWidget()->widget(1));
        ASSERT_TRUE(channel) << "no channel page";
        controller->tabWidget()->setCurrentWidget(channel);
        QAbstractItemModel *bands = channel->eqModel();
        const int before = bands->rowCount();
        // The table shows the bands as its columns.
        ASSERT_TRUE(addRowsUntilDisabled(channel->addEqButton(), bands))
            << "the channel takes bands without end";
        const QString most = QStringLiteral("line-controller-DEMO Amp-channel-most bands");
        sweep.judgeAtRest(most, controller);
        sweep.setValues(PageSweep::Values::AsTheyAre);
        while (bands->rowCount() > before)
            ASSERT_TRUE(bands->removeRows(bands->rowCount() - 1, 1));
        controller->tabWidget()->setCurrentIndex(0);
    }
    ZlineCon::TabMain *dashboard = controller->dashboard();
    // Each dialog once it has the device's settings.
    sweep.judgeOpenedAtRest(QStringLiteral("line-controller-DEMO Amp-input-settings"),
                            [dashboard] { Q_EMIT dashboard->inputSettingsRequested(); });
    sweep.judgeOpenedAtRest(QStringLiteral("line-controller-DEMO Amp-output-settings"),
                            [dashboard] { Q_EMIT dashboard->outputSettingsRequested(); });
    // A new channel: the wizard as it opens, with the first speaker preset chosen, and its routing page.
    QPushButton *add = controller->addChannelButton();
    auto *wizard = qobject_cast<QWizard *>(
        sweep.judgeOpenedAtRest(QStringLiteral("line-controller-DEMO Amp-add-channel"), [add] { add->click(); }, true));
    ASSERT_TRUE(wizard);
    ASSERT_TRUE(ScreenTest::chooseFirstSpeakerPreset(wizard));
    sweep.judge(QStringLiteral("line-controller-DEMO Amp-add-channel-preset"), wizard);
    ASSERT_TRUE(ScreenTest::clickOnceEnabled(wizard->button(QWizard::NextButton)));
    sweep.judge(QStringLiteral("line-controller-DEMO Amp-add-channel-routing"), wizard);
    wizard->close();
    controller->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

namespace {

//! The pages of every tab of the Designer, and the pages of the tabs inside them (its outputs), as \a prefix.
QStringList designerPages(const QString &prefix)
{
    return QStringList{} << prefix + QStringLiteral("Inputs") << withPages(prefix + QStringLiteral("Speakers"), {"Out 2"})
                         << withPages(prefix + QStringLiteral("Crossover"), {"Out 2"})
                         << prefix + QStringLiteral("EQ / Gain") << withPages(prefix + QStringLiteral("Limiter"), {"Out 2"});
}

//! Each tab of the Designer at rest, and the tabs inside each, named after \a prefix and their tabs.
void judgeDesignerTabs(PageSweep &sweep, HmxDeveloperWindow *designer, const QString &prefix)
{
    QTabWidget *tabs = designer->configurationTabs();
    const int current = tabs->currentIndex();
    for (int tab = 0; tab < tabs->count(); ++tab) {
        tabs->setCurrentIndex(tab);
        const QString name = prefix + tabs->tabText(tab).remove(QLatin1Char('&'));
        sweep.judgeAtRest(name, designer);
        sweep.judgeInnerTabs(name, designer, tabs->widget(tab));
    }
    tabs->setCurrentIndex(current);
}

//! The Designer's tab of this text made current; null where there is none.
QWidget *designerTab(HmxDeveloperWindow *designer, const QString &text)
{
    QTabWidget *tabs = designer->configurationTabs();
    for (int tab = 0; tab < tabs->count(); ++tab)
        if (tabs->tabText(tab).remove(QLatin1Char('&')) == text) {
            tabs->setCurrentIndex(tab);
            return tabs->widget(tab);
        }
    return nullptr;
}

//! The tables of \a page's shown EQ editors with as many rows as their add buttons give.
void fillShownEqEditors(QWidget *page, const QString &name)
{
    int filled = 0;
    for (EqEditor *editor : page->findChildren<EqEditor *>()) {
        if (!editor->isVisible() || !editor->addButton()->isVisible())
            continue;
        EXPECT_TRUE(addRowsUntilDisabled(editor->addButton(), editor->tableView()->model()))
            << name.toStdString() << ": " << editor->addButton()->text().toStdString() << " adds without end";
        ++filled;
    }
    EXPECT_GT(filled, 0) << name.toStdString() << ": no table to fill";
}

//! A click on the check box in \a box's title, as the user checks or unchecks the box.
void clickTitleCheckBox(QGroupBox *box)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.textAlignment = box->alignment();
    option.lineWidth = 1;
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxCheckBox | QStyle::SC_GroupBoxLabel;
    option.state |= box->isChecked() ? QStyle::State_On : QStyle::State_Off;
    const QRect check = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxCheckBox, box);
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, check.center());
}

//! The boxes of the signal flow whose text breaks where it does not say: a name wrapped before its last word.
QStringList brokenBoxTexts(const QString &name, SignalFlowWindow *flow)
{
    QStringList broken;
    for (SignalFlowDiagram1xn *diagram : flow->diagrams())
        for (SignalFlowElement *box : diagram->allElements()) {
            const QFont font = box->textFont(diagram->viewport()->font());
            const QRectF area = box->textArea(QFontMetrics(diagram->viewport()->font()));
            for (const QString &line : box->text().split(QLatin1Char('\n')))
                if (QFontMetricsF(font).horizontalAdvance(line) > area.width())
                    broken << QStringLiteral("%1: the box \"%2\" wraps \"%3\" in %4 px")
                                  .arg(name, QString(box->text()).replace(QLatin1Char('\n'), QLatin1Char('|')), line)
                                  .arg(area.width());
        }
    return broken;
}

} // namespace

/*!
 * The Designer with the demo speaker module: each tab and each output in it,
 * as the module opens (its crossover off) and in the IIR and an FIR mode of
 * the crossover; the IIR filters of each output, the EQ / Gain tab's bands
 * and the Speakers tab's channel EQ at the most rows they take; the signal
 * flow of the View menu; the plot column with every plot checked.
 */
TEST(PageSweep, DesignerTabsWithTheSpeakerModule)
{
    const QString module = QStringLiteral("designer-speaker-module-");
    const QStringList modes{QStringLiteral("IIR"), QStringLiteral("FIR (with speaker compensation)")};
    QStringList expected = designerPages(module);
    for (const QString &mode : modes)
        expected << designerPages(module + mode + QLatin1Char('-'));
    expected << module + QStringLiteral("IIR-Crossover-Out 1-most filters")
             << module + QStringLiteral("IIR-Crossover-Out 2-most filters")
             << module + QStringLiteral("EQ / Gain-most bands") << module + QStringLiteral("Speakers-most bands")
             << module + QStringLiteral("signal-flow") << module + QStringLiteral("every-plot");
    PageSweep sweep(expected);
    HmxDeveloperWindow *designer = ScreenTest::designerWithTheSpeakerModule();
    ASSERT_TRUE(designer);
    // Each tab as the module opens, with the widest values.
    sweep.setValues(PageSweep::Values::EachAtItsWidest);
    judgeDesignerTabs(sweep, designer, module);
    sweep.setValues(PageSweep::Values::AsTheyAre);

    // Each mode of the crossover chosen as a user chooses it, with every tab.
    for (const QString &mode : modes) {
        QWidget *crossover = designerTab(designer, QStringLiteral("Crossover"));
        ASSERT_TRUE(crossover);
        auto *choice = crossover->findChild<QComboBox *>(QStringLiteral("xoverTypeChoice"));
        ASSERT_TRUE(choice);
        const int index = choice->findText(mode);
        ASSERT_GE(index, 0) << mode.toStdString() << " is not offered";
        choice->setCurrentIndex(index);
        Q_EMIT choice->activated(index);
        judgeDesignerTabs(sweep, designer, module + mode + QLatin1Char('-'));
        if (mode != QLatin1String("IIR"))
            continue;
        // The IIR filters of each output, as many as "Add IIR Filter" gives, the remove buttons whole.
        auto *outputs = crossover->findChild<QTabWidget *>();
        ASSERT_TRUE(outputs);
        for (int output = 0; output < outputs->count(); ++output) {
            outputs->setCurrentIndex(output);
            const QString name = module + QStringLiteral("IIR-Crossover-") + outputs->tabText(output) +
                                 QStringLiteral("-most filters");
            fillShownEqEditors(outputs->currentWidget(), name);
            sweep.judgeAtRest(name, designer);
        }
        outputs->setCurrentIndex(0);
    }

    // The master and room EQ with as many bands as their "Add EQ" gives.
    {
        QWidget *bands = designerTab(designer, QStringLiteral("EQ / Gain"));
        ASSERT_TRUE(bands);
        const QString name = module + QStringLiteral("EQ / Gain-most bands");
        fillShownEqEditors(bands, name);
        sweep.setValues(PageSweep::Values::EachAtItsWidest);
        sweep.judgeAtRest(name, designer);
        sweep.setValues(PageSweep::Values::AsTheyAre);
    }

    // The first output's channel EQ in the Speakers tab with as many bands as its "Add EQ" gives, each value at
    // its widest: the demo module's has none.
    {
        QWidget *speakers = designerTab(designer, QStringLiteral("Speakers"));
        ASSERT_TRUE(speakers);
        const QString name = module + QStringLiteral("Speakers-most bands");
        fillShownEqEditors(speakers, name);
        sweep.setValues(PageSweep::Values::EachAtItsWidest);
        sweep.judgeAtRest(name, designer);
        sweep.setValues(PageSweep::Values::AsTheyAre);
    }

    // View > Signal Flow, each box's text broken only where it says.
    {
        QAction *signalFlow = actionOfText(designer->viewActions(), QStringLiteral("Signal Flow"));
        ASSERT_TRUE(signalFlow);
        const QString name = module + QStringLiteral("signal-flow");
        ASSERT_TRUE(sweep.judgeOpenedAtRest(name, [signalFlow] { signalFlow->setChecked(true); }, true));
        ScreenTest::expectNoProblems(brokenBoxTexts(name, designer->signalFlowWindow()));
        signalFlow->setChecked(false);
    }

    // Every plot of the column shown, each box checked as a user checks it, the offset at its widest: the
    // column keeps each plot whole, the phase plot's strip on its canvas.
    {
        PlotGroup *plots = designer->plotGroup();
        // The user waits for the curves that the edits above recompute: the boxes take no click meanwhile.
        ASSERT_TRUE(ZuvTest::waitUntil([plots] { return plots->isEnabled(); }, 20000)) << "the plots stay busy";
        QList<QGroupBox *> checked;
        for (QGroupBox *box : plots->plotBoxes()) {
            if (box->isChecked())
                continue;
            clickTitleCheckBox(box);
            ASSERT_TRUE(box->isChecked()) << box->title().toStdString() << ": the click does not check it";
            checked << box;
        }
        ASSERT_FALSE(checked.isEmpty()) << "every plot is shown already";
        sweep.setValues(PageSweep::Values::EachAtItsWidest);
        sweep.judgeAtRest(module + QStringLiteral("every-plot"), designer);
        sweep.setValues(PageSweep::Values::AsTheyAre);
        // Where the window manager stops the user's drag: no narrower than the column needs.
        EXPECT_GE(designer->minimumWidth(), designer->minimumSizeHint().width())
            << "a window dragged as narrow as it goes cuts the plot column";
        for (QGroupBox *box : checked)
            clickTitleCheckBox(box);
    }
    designer->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * The question the array designer asks when the demo hall's unused excitation
 * spectra are to be removed and it holds none: its sentence whole, its last
 * words together, over its OK.
 */
TEST(PageSweep, ArrayDesignerQuestionsAboutTheDemoHall)
{
    PageSweep sweep({QStringLiteral("array-designer-Remove Unused Spectra")});
    Zuv::Dad::DadMainWindow *dad = ScreenTest::arrayDesignerWithAFreshDemoHall();
    ASSERT_TRUE(dad);
    Tebil::Scenario *scenario = mainWindow->scenarioDatabase()->scenario();
    ASSERT_TRUE(scenario);
    ASSERT_TRUE(Zuv::Dad::ExcitationSpectraCleanupDialog(scenario).unusedSpectrumIds().isEmpty())
        << "the demo hall holds unused spectra";
    delete sweep.judgeOpenedAtRest(QStringLiteral("array-designer-Remove Unused Spectra"), [dad, scenario] {
        (new Zuv::Dad::ExcitationSpectraCleanupDialog(scenario, dad))->show();
    });
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * The questions the Designer asks about the demo speaker module: its
 * measurements' Clean Up, from the first output's Clean Up on the Speakers
 * tab, once it has looked for what is unused; and "Save current project?"
 * when a changed module is to make way for a new project (answered Cancel,
 * so the module stays).
 */
TEST(PageSweep, DesignerQuestionsAboutTheSpeakerModule)
{
    const QString module = QStringLiteral("designer-speaker-module-");
    PageSweep sweep({module + QStringLiteral("Clean Up"), module + QStringLiteral("New Project-box")});
    HmxDeveloperWindow *designer = ScreenTest::designerWithTheSpeakerModule();
    ASSERT_TRUE(designer);
    QWidget *speakers = designerTab(designer, QStringLiteral("Speakers"));
    ASSERT_TRUE(speakers);
    QPushButton *cleanUp = nullptr;
    for (QPushButton *button : speakers->findChildren<QPushButton *>(QStringLiteral("cleanUpButton")))
        if (!cleanUp && button->isVisible())
            cleanUp = button;
    ASSERT_TRUE(cleanUp);
    // Run as the user runs it, its search started by its own loop: judged from inside that loop once the
    // search has ended, then cancelled.
    Tebik::Prompt asked;
    Tebik::Prompt::install(&asked);
    bool judged = false;
    QTimer::singleShot(0, designer, [&] {
        QWidget *dialog = nullptr;
        ZuvTest::waitUntil([&] { return (dialog = QApplication::activeModalWidget()) != nullptr; }, 10000);
        ASSERT_TRUE(dialog) << "Clean Up opened nothing";
        auto *busy = dialog->findChild<Tebik::ExtendedBusyAnimation *>();
        EXPECT_TRUE(busy && ZuvTest::waitUntil([busy] { return !busy->isBusy(); }, 20000));
        sweep.judgeAtRest(module + QStringLiteral("Clean Up"), dialog);
        judged = true;
        qobject_cast<QDialog *>(dialog)->reject();
    });
    cleanUp->click();
    Tebik::Prompt::install(ScreenTest::shots);
    EXPECT_TRUE(judged);

    QAction *newProject = actionOfText(designer->findChildren<QAction *>(), QStringLiteral("New Project"));
    ASSERT_TRUE(newProject);
    designer->projectManagement()->markDirty();
    ScreenTest::shots->setAnswer(QStringLiteral("Cancel"));
    sweep.judgeOpened(module + QStringLiteral("New Project"), [newProject] { newProject->trigger(); });
    ScreenTest::shots->setAnswer(QString());
    EXPECT_EQ(designer->projectManagement()->projectName(), QStringLiteral("speaker-module"));
    designer->projectManagement()->markClean();
    designer->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}
