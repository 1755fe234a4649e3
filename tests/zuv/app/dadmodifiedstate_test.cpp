// The array designer's modified state, row by row of its contract (see
// Tebil::SystemProjectManager): the demo hall in the program's window, with
// the plan view simulating, takes one user action; once everything the action
// started has run, the title and the modified flag say whether the project
// changed. A changed project, saved under a new name and opened again, comes
// back unmodified and with the change in it, read from the scenario's models;
// an unchanged one is left by the next "Open Project..." without a question,
// and nothing it stores changed.
#include "demohallwindow.h"

#include "tebik/curves/spkwriter.h"
#include "tebik/preset/signal/biquadparam.h"
#include "tebik/widgets/eq/eqtablemodels.h"
#include "tebil/db/models/measurementlistmodel.h"
#include "tebik/widgets/inputs/cautiouscombobox.h"
#include "tebik/widgets/inputs/cautiousspinbox.h"
#include "tebik/widgets/inputs/frequencydoublespinbox.h"
#include "tebil/scenario/audience/listeneraverage.h"
#include "tebil/scenario/devices/amplifier2object.h"
#include "tebil/scenario/devices/routingmodel.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/loudspeakers/speakergroupobject.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/speakerdefs/rigging/riggingsummary.h"
#include "zuv/dadui/audience/lisoareageompages.h"
#include "zuv/dadui/audience/lisoaveragepage.h"
#include "zuv/dadui/audience/listenerobjecteditor.h"
#include "zuv/dadui/autoeq/applyautoeqwidget.h"
#include "zuv/dadui/autoeq/autoeqdialog.h"
#include "zuv/dadui/autoeq/autoeqeditor.h"
#include "zuv/dadui/autoeq/modelcurvewidget.h"
#include "zuv/dadui/deviceeditor/speakergroupeditorsimulation.h"
#include "zuv/dadui/deviceeditor/vmpreseteditor.h"
#include "zuv/dadui/editors/objecteditorheader.h"
#include "zuv/dadui/project/excitationspectracleanupdialog.h"
#include "zuv/dadui/project/scenarioeditor.h"
#include "zuv/dadui/project/scenariopropertiesdialog.h"
#include "zuv/dadui/rigging/riggablespeakereditor.h"
#include "zuv/dadui/rigging/riggingsubeditor.h"
#include "zuv/dadui/routing/routingeditor.h"
#include "zuv/dadui/topviewwidget.h"

#include <QCheckBox>
#include <QCryptographicHash>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QToolBox>
#include <QToolButton>

#include <complex>
#include <vector>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// Holds the actions and the readers that the table of rows below combines. Both are plain member
// functions without parameters, public so that the table can take pointers to them. An action
// returns void, which lets it use ASSERT; a reader returns text lines, so that two states can be
// compared and their difference printed. A few actions named in the table come from the base
// class.
class DadModifiedState : public AppTest::DemoHallWindow
{
public:
    // The rows' actions, each as a user takes it in the window.

    void openAndCloseAutoEq()
    {
        // openAutoEq() has already recorded why it failed when it returns null, so the action just
        // ends here.
        Zuv::Dad::AutoEqDialog *dialog = openAutoEq();
        if (!dialog)
            return;
        dialog->close();
        EXPECT_FALSE(dialog->isVisible());
    }
    void openAndCancelSteerBeams()
    {
        Zuv::Dad::BeamsteeringDialog *dialog = openBeamsteering();
        if (!dialog)
            return;
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("cancelButton")), Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
    }
    // Finds the entries by their data, 1 for off and 2 for on, and checks the visible text to make
    // sure those are the ones meant. Ends with the simulation on, so the stored project can be
    // compared with the state before.
    void simulationOffAndOn()
    {
        auto *signal = dad->findChild<QComboBox *>(QStringLiteral("signalBox"));
        signal->setCurrentIndex(signal->findData(1));
        ASSERT_EQ(signal->currentText(), QStringLiteral("Simulation Off"));
        // Lets the switch to off run its course before the switch back; otherwise the two changes
        // could merge into one and the row would test little.
        ASSERT_TRUE(settled());
        signal->setCurrentIndex(signal->findData(2));
        ASSERT_EQ(signal->currentText(), QStringLiteral("Simulation On"));
    }
    //! Every object in each editor's selector, every editor tab and every view tab.
    void selectObjectsAndTabs()
    {
        // The editors are of different classes, hence the casts: an initialiser list needs one
        // common element type.
        for (QWidget *editor : {static_cast<QWidget *>(dad->deviceEditor()),
                                static_cast<QWidget *>(dad->listenerObjectEditor()),
                                static_cast<QWidget *>(dad->autoEqEditor())}) {
            dad->editorTabs()->setCurrentWidget(editor);
            auto *header = editor->findChild<Zuv::Dad::ObjectEditorHeader *>(QStringLiteral("headerWidget"));
            ASSERT_TRUE(header);
            // Setting the index by code selects each object in turn, the way a user would step
            // through the list. None of these selections may write to the project.
            for (int row = 0; row < header->objectSelector()->count(); ++row)
                header->objectSelector()->setCurrentIndex(row);
        }
        for (QTabWidget *tabs : {dad->editorTabs(), dad->viewTabs()}) {
            for (int tab = 0; tab < tabs->count(); ++tab)
                tabs->setCurrentIndex(tab);
        }
        // Ends on a known object instead of whichever one the loops showed last.
        dad->showDeviceObject(loudspeakerSystem(QStringLiteral("Main Array")));
    }
    void generateReport()
    {
        const QString path = QDir(files.path()).filePath(QStringLiteral("report.pdf"));
        prompt.saveAnswer = path;
        fileEntry(QStringLiteral("Generate Report..."))->trigger();
        // The size of a missing file is 0, so this one check covers both a report that was never
        // written and an empty one.
        EXPECT_GT(QFileInfo(path).size(), 0);
    }

    // This and the next three need the one listener position that savedWithNewPosition() puts into
    // the hall; without it editNewPosition() fails at once. The box is fetched before the position
    // is shown, but its value is read afterwards, so the change applies to the value of the new
    // position.
    void moveListenerPositionX() { editNewPosition(dad->listenerObjectEditor()->xBox(), 2.5); }
    void moveListenerPositionY() { editNewPosition(dad->listenerObjectEditor()->yBox(), -1.5); }
    void moveListenerPositionZ() { editNewPosition(dad->listenerObjectEditor()->zBox(), 0.75); }
    void aimListenerPosition() { editNewPosition(dad->listenerObjectEditor()->phiBox(), 45.0); }
    // Works on the position added by the row's start step, as the moves above do.
    void renameListenerPosition()
    {
        dad->showListenerObject(newPosition());
        rename(dad->listenerObjectEditor()->header(), QStringLiteral("Mixing Desk"));
    }
    void moveAudienceArea()
    {
        dad->showListenerObject(listenerObject(QStringLiteral("Stalls")));
        nudge(dad->listenerObjectEditor()->xBox(), 1.0);
    }
    // The new value is relative to the one shown, so the test holds wherever the demo hall places
    // the array.
    void moveLoudspeakerSystem()
    {
        dad->showDeviceObject(loudspeakerSystem(QStringLiteral("Main Array")));
        nudge(deviceEditorBox("xBox"), 1.0);
    }
    void renameLoudspeakerSystem()
    {
        dad->showDeviceObject(loudspeakerSystem(QStringLiteral("Main Array")));
        rename(dad->deviceEditor()->findChild<Zuv::Dad::ObjectEditorHeader *>(QStringLiteral("headerWidget")),
               QStringLiteral("Centre Array"));
    }
    void changeGain()
    {
        dad->showDeviceObject(loudspeakerSystem(QStringLiteral("Main Array")));
        nudge(deviceEditorBox("gainBox"), -3.0);
    }
    //! The first splay angle of the main array that offers another angle, one step further.
    void changeSplayAngle()
    {
        dad->showDeviceObject(loudspeakerSystem(QStringLiteral("Main Array")));
        Zuv::Dad::RiggingSubEditor *rigging = nullptr;
        // The device editor may hold more than one rigging editor; the visible one belongs to the
        // object shown.
        for (Zuv::Dad::RiggingSubEditor *editor : dad->deviceEditor()->findChildren<Zuv::Dad::RiggingSubEditor *>()) {
            if (editor->isVisible())
                rigging = editor;
        }
        ASSERT_TRUE(rigging);
        QComboBox *angle = nullptr;
        // Row 0 is left out and the search stops at the first angle that is enabled and offers a
        // choice. A row whose widget is no combo box gives a null from the cast and is passed
        // over.
        for (int row = 1; row < rigging->rowCount() && !angle; ++row) {
            auto *choices = qobject_cast<QComboBox *>(rigging->angleWidget(row));
            if (choices && choices->isEnabled() && choices->count() >= 2)
                angle = choices;
        }
        ASSERT_TRUE(angle) << "no splay angle of the main array can be changed";
        const QString before = angle->currentText();
        // One step down where possible, otherwise up to entry 1: index 3 becomes 2, and index 0
        // becomes 1. At least two entries were required above, so both results are valid.
        angle->setCurrentIndex(angle->currentIndex() > 0 ? angle->currentIndex() - 1 : 1);
        ASSERT_NE(angle->currentText(), before);
    }
    //! On the "Subsystem" tab, the main array's output in the virtual matrix: "Add EQ", the new band's gain.
    void editEq()
    {
        // Subsystem 0 of the demo hall is the main array's; the other subsystem actions count on
        // the same order.
        dad->showAutoEqObject(scenario()->autoEqsModel()->autoEqAt(0));
        Tebik::EqTableModel *eq = dad->autoEqEditor()->currentEqModel();
        ASSERT_TRUE(eq);
        const int bands = eq->rowCount();
        dad->autoEqEditor()->vmChannelEditor()->addEqButton()->click();
        ASSERT_EQ(eq->rowCount(), bands + 1);
        // The new band is the last row, and its index equals the row count from before: with two
        // bands there, the new one is row 2. The gain column is looked up by its tag, so the test
        // doesn't depend on the column order.
        const QModelIndex gain = eq->index(bands, eq->columnRangeOfTag(QStringLiteral("gain")).first);
        ASSERT_TRUE(eq->flags(gain) & Qt::ItemIsEditable);
        // The band alone would already be a change; the gain makes sure that a value set in it is
        // stored and read back too.
        ASSERT_TRUE(eq->setData(gain, -3.0));
    }
    void addAudienceArea() { addListenerObject(QStringLiteral("... new Audience Area (Rectangular)")); }
    // Removes through the button in the header, as a user does, and counts the rows to be sure
    // that the removal went through without being held up.
    void removeAudienceArea()
    {
        const int before = scenario()->listenerObjectsModel()->rowCount();
        dad->showListenerObject(listenerObject(QStringLiteral("Balcony")));
        dad->listenerObjectEditor()->header()->removeButton()->click();
        ASSERT_EQ(scenario()->listenerObjectsModel()->rowCount(), before - 1);
    }
    //! The side column; its subsystem, empty then, stays (the question is left unanswered).
    void removeLoudspeakerSystem()
    {
        // Counted before the click, and just for loudspeaker systems, because other devices in the
        // list would blur the result.
        const int before = scenario()->devicesModel()->loudspeakerSystems().size();
        dad->showDeviceObject(sideColumn());
        dad->deviceEditor()->findChild<Zuv::Dad::ObjectEditorHeader *>(QStringLiteral("headerWidget"))
            ->removeButton()
            ->click();
        ASSERT_EQ(scenario()->devicesModel()->loudspeakerSystems().size(), before - 1);
    }
    //! "Auto EQ..." of the main array's subsystem, "Recompute", OK into the virtual matrix.
    void applyAutoEq()
    {
        Zuv::Dad::AutoEqDialog *dialog = openAutoEq();
        if (!dialog)
            return;
        // Page 1 applies the equaliser and page 0 holds the model curve, which
        // editSubsystemTarget() uses.
        dialog->tabs()->setCurrentIndex(1);
        Zuv::Dad::ApplyAutoEqWidget *page = dialog->applyPage();
        page->findChild<QPushButton *>(QStringLiteral("recomputeButton"))->click();
        // The filters are computed in the background. Ok before the end would apply a result that
        // isn't there yet, so up to a minute is allowed.
        ASSERT_TRUE(ZuvTest::waitUntil([page] { return !page->isIirComputing(); }, 60000));
        auto *buttons = page->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
    }

    //! A listener position added, and the project saved under "tour-hall2" and opened again.
    void savedWithNewPosition()
    {
        // A start step: it makes the change, then saves and reopens, so that the row begins with
        // the new position in the hall and an unmodified project.
        addListenerPosition();
        // An ASSERT that fails inside a called function returns from that function alone. This
        // check carries the stop on to here, and the test does the same after its own calls.
        if (HasFatalFailure())
            return;
        // What adding the position set off has to be finished before the save, or a late change
        // could miss the file or mark the reopened project.
        ASSERT_TRUE(settled());
        saveAndReopen(QStringLiteral("tour-hall2"));
    }

    // Devices and their pages on the "Device" tab.

    void muteMainArray() { toggleSimulationButton(QStringLiteral("Main Array"), "muteButton"); }
    // Acts on the other system than the mute row, through the same helper and the button beside
    // it.
    void soloSideColumn() { toggleSimulationButton(QStringLiteral("Side Column"), "soloButton"); }
    void turnLoudspeakerSystem()
    {
        dad->showDeviceObject(loudspeakerSystem(QStringLiteral("Main Array")));
        nudge(deviceEditorBox("phiBox"), 15.0);
    }
    //! The side column joins the main array's subsystem through its "Simulation" page.
    void moveSideColumnToTheMainSubsystem()
    {
        // The side column has to be shown first: the page's subsystem box then belongs to it.
        dad->showDeviceObject(sideColumn());
        QWidget *page = showDevicePage("pageSubsystem");
        ASSERT_TRUE(page);
        auto *box = page->findChild<QComboBox *>(QStringLiteral("subsystemBox"));
        ASSERT_TRUE(box);
        const int main = box->findText(QStringLiteral("Main Array Subsystem"));
        ASSERT_GE(main, 0);
        // Guards against a hall in which the column is already a member; choosing the same entry
        // again would change nothing and the row would fail without a clear reason.
        ASSERT_NE(box->currentIndex(), main);
        box->setCurrentIndex(main);
    }
    //! The main array one box shorter, in the count of its "Speaker" page.
    void shortenMainArray()
    {
        Zuv::Dad::RiggableSpeakerEditor *editor = mainArrayRigging();
        ASSERT_TRUE(editor);
        QSpinBox *count = editor->componentCountBox();
        // A spin box that is off or read-only to the user would still take setValue() from code,
        // so this is checked first; nudge() does it for the same reason.
        ASSERT_TRUE(count->isEnabled() && !count->isReadOnly());
        const int before = count->value();
        count->setValue(before - 1);
        // A spin box clamps silently to its range. If the array already had its fewest boxes, the
        // count would stay as it was, and this line would say so.
        ASSERT_EQ(count->value(), before - 1);
    }
    //! The gain of the main array's second box in its rigging rows.
    void changeComponentGain()
    {
        Zuv::Dad::RiggableSpeakerEditor *editor = mainArrayRigging();
        ASSERT_TRUE(editor);
        // Rows count from 0, so index 1 is the second box from the top of the list.
        nudge(editor->subEditor()->gainBox(1), -2.0);
    }
    //! The side column tilted on its "Speaker" page.
    void tiltSideColumn()
    {
        // The tilt box is looked up inside the "Speaker" page of this system, after the page was
        // made current. A missing box arrives at nudge() as null and fails there.
        dad->showDeviceObject(sideColumn());
        QWidget *page = showDevicePage("pageSpeaker");
        ASSERT_TRUE(page);
        nudge(page->findChild<QDoubleSpinBox *>(QStringLiteral("clusterTiltBox")), -5.0);
    }
    //! The gain of the side column's input channel on its "Audio Control" page.
    void changeDspChannelGain()
    {
        dad->showDeviceObject(sideColumn());
        QWidget *page = showDevicePage("pageDsp");
        ASSERT_TRUE(page);
        // This value belongs to the device's DSP row, so the table compares it through
        // presetsStored() and not through devicesStored().
        nudge(page->findChild<QDoubleSpinBox *>(QStringLiteral("channelGainBox")), -2.0);
    }

    //! The plan view's "Select" mode, a click on each loudspeaker system: the selection group holds both.
    void selectBothSystems()
    {
        // Clicks each system at its place in the plan, taking x and y and leaving out the height,
        // then goes back to the default mode. The table uses this as a row that must not mark the
        // project, and the mute row uses it as its first step.
        Zuv::Dad::TopViewWidget *plan = dad->topView();
        plan->setMode(Tebil::Dad::Select);
        const QList<Tebil::LoudspeakerSystemObject *> systems = scenario()->devicesModel()->loudspeakerSystems();
        for (Tebil::LoudspeakerSystemObject *system : systems)
            clickInPlan(QPointF(system->position().x(), system->position().y()));
        plan->setMode(Tebil::Dad::Default);
        const QList<Tebil::SpeakerGroupObject *> groups = scenario()->devicesModel()->speakerGroups();
        ASSERT_EQ(groups.size(), 1);
        // Each click in this mode must add to the group and not replace it: after two clicks on
        // two systems the group has two members.
        ASSERT_EQ(groups.first()->memberCount(), systems.size());
        ASSERT_EQ(dad->deviceEditor()->currentObject(), groups.first()) << "the group is the object the editor shows";
    }
    //! Both systems selected, then "Mute" on the group's "Simulation" page: an edit of the group goes to its members.
    void muteTheSelectionGroup()
    {
        selectBothSystems();
        if (HasFatalFailure())
            return;
        auto *group = qobject_cast<Zuv::Dad::SpeakerGroupEditorSimulation *>(
            dad->deviceEditor()->pane(Zuv::Dad::DeviceEditorPane::GroupSimulationEditor));
        ASSERT_TRUE(group);
        // The page is made current first, because a mouse click needs a visible button.
        dad->deviceEditor()->toolBox()->setCurrentWidget(group);
        ASSERT_TRUE(group->muteButton()->isVisible());
        QTest::mouseClick(group->muteButton(), Qt::LeftButton);
        // The mute is read from each member and not from the group: the group itself is left out
        // of what the project stores, so just the members can carry the change into the file.
        for (Tebil::LoudspeakerSystemObject *system : scenario()->devicesModel()->loudspeakerSystems())
            ASSERT_TRUE(system->value(QStringLiteral("ls.is_mute")).toBool()) << system->name().toStdString();
    }

    //! Add > "... XW315K".
    void addAmplifier()
    {
        // Counts amplifiers alone, so that the check after the trigger can't be met by some other
        // device.
        const int before = scenario()->devicesModel()->amplifier2Objects().size();
        QAction *add = nullptr;
        for (QAction *action : dad->deviceAddActions()) {
            if (action->text() == QLatin1String("... XW315K"))
                add = action;
        }
        ASSERT_TRUE(add);
        add->trigger();
        ASSERT_EQ(scenario()->devicesModel()->amplifier2Objects().size(), before + 1);
    }
    // The start step of the sample rate row. Reopening the project makes the amplifier part of the
    // unmodified state, so the row's mark comes from the rate and not from adding the device.
    void savedWithAmplifier()
    {
        addAmplifier();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(settled());
        saveAndReopen(QStringLiteral("tour-hall2"));
    }
    //! The amplifier's preset at the other sample rate, on its "Audio Control" page.
    void changeAmplifierSampleRate()
    {
        const QList<Tebil::Amplifier2Object *> amplifiers = scenario()->devicesModel()->amplifier2Objects();
        // Exactly one, the amplifier from the start step; the demo hall must bring none of its own
        // for this to hold.
        ASSERT_EQ(amplifiers.size(), 1);
        dad->showDeviceObject(amplifiers.first());
        QWidget *page = showDevicePage("pageDsp");
        ASSERT_TRUE(page);
        auto *rate = page->findChild<QComboBox *>(QStringLiteral("srSelector"));
        ASSERT_TRUE(rate && rate->isEnabled());
        const QString before = rate->currentText();
        // Takes entry 1 when entry 0 is current and entry 0 otherwise, so the selection always
        // moves.
        rate->setCurrentIndex(rate->currentIndex() == 0 ? 1 : 0);
        ASSERT_NE(rate->currentText(), before);
    }

    //! On the developer's "Routing (DEV)" tab, the remove button of the route into the main array's last box.
    void removeRoute()
    {
        // There is no such editor in the ordinary view. The row therefore sets developerView,
        // which has to take effect before the window is made.
        auto *editor = dad->findChild<Zuv::Dad::RoutingEditor *>();
        ASSERT_TRUE(editor) << "the routing editor is the developer view's";
        dad->editorTabs()->setCurrentWidget(editor);
        auto *table = editor->findChild<QTableView *>(QStringLiteral("routingTable"));
        ASSERT_TRUE(table);
        QModelIndex remove;
        const int count = table->model()->rowCount();
        for (int row = 0; row < count && !remove.isValid(); ++row) {
            // Columns 3 and 4 tell where the route goes, the device and its part, and column 6 has
            // the remove button. The loop ends at the first route that matches both texts.
            if (table->model()->index(row, 3).data().toString() == QLatin1String("Main Array")
                && table->model()->index(row, 4).data().toString() == QLatin1String("component.6"))
                remove = table->model()->index(row, 6);
        }
        ASSERT_TRUE(remove.isValid());
        table->scrollTo(remove);
        // The button of a row is made when the row is painted.
        table->grab();
        auto *button = qobject_cast<QPushButton *>(table->indexWidget(remove));
        ASSERT_TRUE(button && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        // The model must have lost one route. The table's own count could lag behind or filter, so
        // the scenario's model is asked.
        ASSERT_EQ(scenario()->routingModel()->rowCount(), count - 1);
    }

    // The scenario as a whole.

    void renameScenario()
    {
        // The name is typed key by key over the selected old one. No Return follows and the focus
        // isn't moved away by hand, so typing alone has to be enough to mark the project.
        dad->editorTabs()->setCurrentWidget(dad->scenarioEditor());
        QLineEdit *name = dad->scenarioEditor()->nameEdit();
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Tour Hall"));
        ASSERT_EQ(name->text(), QStringLiteral("Tour Hall"));
    }
    void describeScenario()
    {
        dad->editorTabs()->setCurrentWidget(dad->scenarioEditor());
        QPlainTextEdit *description = dad->scenarioEditor()->descriptionEdit();
        description->setFocus();
        // Typed at the end, so the description already there is kept and the stored text grows by
        // the new sentence.
        description->moveCursor(QTextCursor::End);
        QTest::keyClicks(description, QStringLiteral(" Seats 800."));
    }
    // Like the next few, a single edit run inside the properties dialog by editProperty(). A
    // failed ASSERT in nudge() ends nudge() alone, but it counts as a fatal failure of the test,
    // which then stops after the action.
    void changeTemperature() { editProperty([](Zuv::Dad::ScenarioPropertiesDialog *d) { nudge(d->temperatureBox(), 5.0); }); }
    void changeHumidity() { editProperty([](Zuv::Dad::ScenarioPropertiesDialog *d) { nudge(d->humidityBox(), -20.0); }); }
    void toggleAirAbsorption()
    {
        editProperty([](Zuv::Dad::ScenarioPropertiesDialog *d) {
            const bool before = d->airAbsorptionBox()->isChecked();
            d->airAbsorptionBox()->click();
            // Compared with the state before instead of a fixed one, so the row holds whatever the
            // demo hall has set.
            ASSERT_NE(d->airAbsorptionBox()->isChecked(), before);
        });
    }
    void changeComplexSummationLimit()
    {
        editProperty([](Zuv::Dad::ScenarioPropertiesDialog *d) { nudge(d->coherentBox(), 100.0); });
    }
    void changeSideViewResolution()
    {
        editProperty([](Zuv::Dad::ScenarioPropertiesDialog *d) { chooseOther(d->resolutionSideViewBox()); });
    }
    void changeInterpolation()
    {
        editProperty([](Zuv::Dad::ScenarioPropertiesDialog *d) { chooseOther(d->interpolationBox()); });
    }
    void chooseExcitationSignal()
    {
        editProperty([](Zuv::Dad::ScenarioPropertiesDialog *d) {
            QComboBox *signal = d->excitationSignalBox();
            const int program = signal->findText(QStringLiteral("IEC 268-1 program"));
            ASSERT_GE(program, 0);
            // The signal must not be the current one already, or choosing it would be no change
            // and the project would rightly stay unmarked.
            ASSERT_NE(signal->currentIndex(), program);
            signal->setCurrentIndex(program);
        });
    }
    //! "Import excitation spectrum..." of a measured spectrum, which the scenario then excites with.
    void importExcitationSpectrum()
    {
        const QString path = QDir(files.path()).filePath(QStringLiteral("band-noise.spk"));
        {
            // The inner block ends the writer's life before the import, so the file is complete
            // when the dialog reads it. The grid and the data vector both have 17 samples; the two
            // numbers belong together and have to be changed together.
            const Tebik::SamplingMetaData grid(48000.0, 17);
            Tebik::SpkWriter writer(path.toStdString(), grid, 1);
            writer.writeData(std::vector<std::complex<float>>(17, std::complex<float>(0.5f, 0.0f)));
        }
        editProperty([this, path](Zuv::Dad::ScenarioPropertiesDialog *d) {
            const int before = d->excitationSignalBox()->count();
            // The answer is set for this one file dialog and cleared right after, so that no later
            // dialog picks up the spectrum's path.
            prompt.openAnswer = path;
            d->importSpectrumAction()->trigger();
            prompt.openAnswer.clear();
            ASSERT_EQ(d->excitationSignalBox()->count(), before + 1);
            // The import does two things: it adds an entry and also selects it. The start step
            // below has to undo the second one to get an unused spectrum.
            EXPECT_EQ(d->excitationSignalBox()->currentText(), QStringLiteral("band-noise"));
        });
        // A file the program couldn't read would show up here as a message box. value(0) gives an
        // empty box when there is none, so building the message can't run past the list.
        EXPECT_TRUE(prompt.boxes.isEmpty()) << prompt.boxes.value(0).text.toStdString();
    }
    //! A spectrum imported, pink noise chosen again, and the project saved under "tour-hall2" and opened again.
    void savedWithUnusedSpectrum()
    {
        importExcitationSpectrum();
        if (HasFatalFailure())
            return;
        // The imported spectrum stays in the project but is no longer the one chosen. That makes
        // it unused, and so a candidate for the cleanup that the row then runs.
        editProperty([](Zuv::Dad::ScenarioPropertiesDialog *d) {
            d->excitationSignalBox()->setCurrentIndex(d->excitationSignalBox()->findText(QStringLiteral("Pink Noise")));
        });
        ASSERT_TRUE(settled());
        saveAndReopen(QStringLiteral("tour-hall2"));
    }
    //! "Remove unused spectra from project...", Ok with every unused spectrum selected.
    void removeUnusedSpectra()
    {
        // A prompt that answers the cleanup dialog itself by pressing Ok and passes other dialogs
        // on to FlowPrompt. It has to do so in execDialog(), because the dialog is run inside the
        // triggered action and the test gets no turn until it's over.
        struct Answering : AppTest::FlowPrompt
        {
            int execDialog(QDialog &dialog) override
            {
                auto *cleanup = qobject_cast<Zuv::Dad::ExcitationSpectraCleanupDialog *>(&dialog);
                if (!cleanup)
                    return FlowPrompt::execDialog(dialog);
                // Read before the click, while the dialog still lists what it offers.
                offered = cleanup->unusedSpectrumIds().size();
                QTest::mouseClick(cleanup->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
                return cleanup->result();
            }
            int offered = 0;
        };
        int offered = 0;
        // The answering prompt lives just as long as this lambda, so the count is copied out
        // before it goes.
        editProperty([&offered](Zuv::Dad::ScenarioPropertiesDialog *d) {
            Answering answering;
            d->removeUnusedSpectraAction()->trigger();
            offered = answering.offered;
        });
        // The answering prompt is gone; the fixture's answers again.
        Tebik::Prompt::install(&prompt);
        ASSERT_EQ(offered, 1);
        // Exactly one spectrum was offered and none is left: the one from the start step was the
        // project's only one.
        ASSERT_EQ(scenario()->scenario()->excitationSpectraModel()->rowCount(), 0);
    }

    // Subsystems on the "Subsystem" tab and in "Auto EQ...".

    void renameSubsystem()
    {
        dad->showAutoEqObject(scenario()->autoEqsModel()->autoEqAt(0));
        rename(dad->autoEqEditor()->header(), QStringLiteral("Stage Subsystem"));
    }
    //! The main array's subsystem equalises the balcony instead of the stalls.
    void changeSubsystemSource()
    {
        // The subsystem is shown first so that the selector belongs to it. The two checks that
        // follow make sure the balcony can be chosen and isn't the source already.
        dad->showAutoEqObject(scenario()->autoEqsModel()->autoEqAt(0));
        QComboBox *source = dad->autoEqEditor()->listenerObjectSelector();
        const int balcony = source->findText(QStringLiteral("Balcony"));
        ASSERT_GE(balcony, 0);
        ASSERT_NE(source->currentIndex(), balcony);
        source->setCurrentIndex(balcony);
    }
    void addSubsystem()
    {
        // The count is taken from the scenario's model and must go up by one, so an action that
        // merely showed another subsystem would not pass.
        const int before = scenario()->autoEqsModel()->rowCount();
        dad->editorTabs()->setCurrentWidget(dad->autoEqEditor());
        dad->autoEqEditor()->newSubsystemAction()->trigger();
        ASSERT_EQ(scenario()->autoEqsModel()->rowCount(), before + 1);
    }
    //! "Auto EQ..." of the main array's subsystem, its target one dB per octave steeper on "Model Curve", closed.
    void steepenSubsystemTarget()
    {
        editSubsystemTarget([](Zuv::Dad::ModelCurveWidget *page) {
            nudge(page->findChild<QDoubleSpinBox *>(QStringLiteral("slopeBox")), -1.0);
        });
    }
    //! As above, "Add EQ" in the target's bands.
    void addSubsystemTargetBand()
    {
        editSubsystemTarget([](Zuv::Dad::ModelCurveWidget *page) {
            // The number of bands is taken inside the dialog, once the page is there, and must go
            // up by one; a button that is switched off would make the click do nothing.
            const int bands = page->eqTableModel()->rowCount();
            auto *add = page->findChild<QPushButton *>(QStringLiteral("addEqButton"));
            ASSERT_TRUE(add && add->isEnabled());
            add->click();
            ASSERT_EQ(page->eqTableModel()->rowCount(), bands + 1);
        });
    }

    // Audience areas and averaging groups on the "Audience" tab.

    void reshapeAudienceArea()
    {
        dad->showListenerObject(listenerObject(QStringLiteral("Stalls")));
        // The length box is searched for on the page for rectangular areas, so the name can't hit
        // a box of another shape's page.
        nudge(dad->listenerObjectEditor()->rectPage()->findChild<QDoubleSpinBox *>(QStringLiteral("lengthBox")), -2.0);
    }
    void renameAudienceArea()
    {
        dad->showListenerObject(listenerObject(QStringLiteral("Balcony")));
        rename(dad->listenerObjectEditor()->header(), QStringLiteral("Gallery"));
    }
    //! "Compute Sound Field" off for the balcony.
    void stopComputingAudienceArea()
    {
        dad->showListenerObject(listenerObject(QStringLiteral("Balcony")));
        // The box must be checked at first, as the demo hall has it; a click then has a known
        // result, and no second click could hide a box that doesn't react.
        QCheckBox *computed = dad->listenerObjectEditor()->isComputedBox();
        ASSERT_TRUE(computed->isChecked());
        QTest::mouseClick(computed, Qt::LeftButton);
        ASSERT_FALSE(computed->isChecked());
    }
    void changeAudienceAreaResolution()
    {
        dad->showListenerObject(listenerObject(QStringLiteral("Stalls")));
        // Which resolution comes next doesn't matter, just that it is another one; chooseOther()
        // checks that.
        chooseOther(dad->listenerObjectEditor()->resolutionBox());
    }
    void addAveragingGroup() { addListenerObject(QStringLiteral("... new Averaging Group")); }
    void savedWithAveragingGroup()
    {
        // The start step of the two averaging group rows. Adding the group would itself mark the
        // project, so it is saved and reopened before the row begins.
        addAveragingGroup();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(settled());
        saveAndReopen(QStringLiteral("tour-hall2"));
    }
    void renameAveragingGroup()
    {
        // Found by the name the program gives a new group; this name has to survive the save and
        // the reopening in the start step.
        dad->showListenerObject(listenerObject(QStringLiteral("Averaging Group")));
        rename(dad->listenerObjectEditor()->header(), QStringLiteral("Whole Audience"));
    }
    //! "All audiences, weighted by area": the group's members become the two areas.
    void reshapeAveragingGroup()
    {
        // The lookup gives a general listener object, and null when there is none. The cast passes
        // null on, so one check covers a missing group and an object of another kind.
        auto *group = qobject_cast<Tebil::ListenerAverage *>(listenerObject(QStringLiteral("Averaging Group")));
        ASSERT_TRUE(group);
        dad->showListenerObject(group);
        // The check below compares counts, so the group has to start with another number of
        // members than the two areas it ends with.
        const int before = group->memberCount();
        QTest::mouseClick(dad->listenerObjectEditor()->averagePage()->allAreasButton(), Qt::LeftButton);
        ASSERT_NE(group->memberCount(), before);
    }

    // What the project stores, read from the scenario's models: one line per object, and lines for its parts.

    QStringList listenersStored() const
    {
        // One line for each object's own record, then indented lines for its geometry and, in an
        // averaging group, for each member with its weight. A change in shape or membership thus
        // shows up even where the object's own row stays the same.
        QStringList lines;
        Tebil::ListenerObjectsModel *listeners = scenario()->listenerObjectsModel();
        for (int row = 0; row < listeners->rowCount(); ++row) {
            Tebil::ListenerObject *object = listeners->listenerObjectAt(row);
            lines << recordText(object->record(QString()));
            for (const QSqlRecord &geometry : object->geometryRecords())
                lines << QStringLiteral("  ") + recordText(geometry);
            if (auto *group = qobject_cast<Tebil::ListenerAverage *>(object)) {
                for (const QPair<Tebil::ListenerObject *, double> &member : group->members())
                    lines << QStringLiteral("  member %1 %2")
                                 .arg(member.first ? member.first->valueAt(2).toString() : QStringLiteral("-"))
                                 .arg(member.second);
            }
        }
        return lines;
    }
    //! Speaker groups left out: selecting devices edits the selection group, which is no change of the scenario.
    QStringList devicesStored() const
    {
        QStringList lines;
        for (Tebil::DeviceObject *device : scenario()->devicesModel()->deviceObjects()) {
            if (qobject_cast<Tebil::SpeakerGroupObject *>(device))
                continue;
            lines << recordText(device->record(QString()));
            // A loudspeaker system gets two more lines: its "ls" record and its configuration. The
            // configuration text has several lines and is joined into one, because difference()
            // compares line by line and should show it as a whole.
            if (auto *system = qobject_cast<Tebil::LoudspeakerSystemObject *>(device)) {
                lines << QStringLiteral("  ") + recordText(system->record(QStringLiteral("ls")));
                lines << QStringLiteral("  ") + system->config().debugText().split(QLatin1Char('\n')).join(QLatin1String(" / "));
            }
        }
        return lines;
    }
    // Takes the text of columns 0 to 5 as displayed. Column 6, which holds the remove button, is
    // no stored value and is left out.
    QStringList routesStored() const
    {
        QStringList lines;
        Tebil::RoutingModel *routes = scenario()->routingModel();
        for (int row = 0; row < routes->rowCount(); ++row) {
            QStringList cells;
            for (int column = 0; column < 6; ++column)
                cells << routes->index(row, column).data().toString();
            lines << cells.join(QLatin1Char('|'));
        }
        return lines;
    }
    //! The scenario's presets, and each device's own: its DSP row.
    QStringList presetsStored() const
    {
        QStringList lines;
        // The checksum stands in for the preset's content, so an edit inside the preset changes
        // its line. It is written as eight hexadecimal digits with leading zeros: 0x1a2b becomes
        // 00001a2b.
        for (Tebil::PresetObject *preset : scenario()->presetsModel()->allPresetObjects())
            lines << QStringLiteral("%1 %2 %3").arg(preset->id()).arg(preset->name()).arg(preset->xmlChecksum(), 8, 16, QLatin1Char('0'));
        for (Tebil::DeviceObject *device : scenario()->devicesModel()->deviceObjects()) {
            // A negative id means that the device has no DSP row to read. Speaker groups are left
            // out here for the same reason as in devicesStored().
            if (device->dspId() >= 0 && !qobject_cast<Tebil::SpeakerGroupObject *>(device))
                lines << device->name() + QLatin1String(": ") + recordText(device->dspRecord());
        }
        return lines;
    }
    // The bands and the members are listed apart from the subsystem's record, so a target band
    // added or a system moved to another subsystem shows up as a line of its own.
    QStringList subsystemsStored() const
    {
        QStringList lines;
        for (Tebil::AutoEqObject *subsystem : scenario()->autoEqsModel()->autoEqObjects()) {
            lines << recordText(subsystem->record(QString()));
            for (const Tebik::EqBand &band : subsystem->parameters().biquads)
                lines << QStringLiteral("  band %1 Hz type %2 %3 dB Q %4 %5")
                             .arg(band.first.frequency)
                             .arg(band.first.eqtype)
                             .arg(band.first.gain)
                             .arg(band.first.quality)
                             .arg(band.second ? QStringLiteral("on") : QStringLiteral("off"));
            QStringList members;
            for (Tebil::LoudspeakerSystemObject *system : subsystem->loudspeakerSystems())
                members << system->name();
            lines << QStringLiteral("  members ") + members.join(QLatin1String(", "));
        }
        return lines;
    }
    QStringList scenarioStored() const
    {
        QStringList lines;
        Tebil::Scenario *row = scenario()->scenario();
        // The columns are named one by one, so a new scenario property is compared just when its
        // column is added here.
        for (const char *column : {"name", "description", "temperature", "humidity", "air_absorption",
                                   "coherent_threshold", "excitation_spectrum", "side_view_resolution",
                                   "interpolation_mode"})
            lines << QStringLiteral("%1=%2").arg(QLatin1String(column), row->value(QLatin1String(column)).toString());
        Tebil::MeasurementListModel *spectra = row->excitationSpectraModel();
        // The imported spectra are listed by name, whether the scenario uses them or not; the
        // cleanup row depends on seeing an unused one disappear.
        for (int r = 0; r < spectra->rowCount(); ++r)
            lines << QStringLiteral("spectrum ") + spectra->nameAt(spectra->rowIdAt(r));
        return lines;
    }
    // For applying steered beams, which is compared over the devices and their presets together.
    QStringList devicesAndPresetsStored() const { return devicesStored() + presetsStored(); }
    //! Everything above: what a row that changes nothing leaves as it was.
    QStringList projectStored() const
    {
        // Rows that must not mark the project are compared over all of this, so a change in a
        // place that nobody expected is found as well. A marking row uses a narrower reader, which
        // shows that the change landed where it belongs.
        return scenarioStored() + listenersStored() + devicesStored() + routesStored() + presetsStored()
               + subsystemsStored();
    }

protected:
    //! The page of the device editor's tool box with the object name, made current; null when it is not offered.
    QWidget *showDevicePage(const char *name) const
    {
        // The pages are matched by object name because their number and order may differ with the
        // kind of device shown. The caller has to show the device first, and to check for null.
        QToolBox *pages = dad->deviceEditor()->toolBox();
        for (int i = 0; i < pages->count(); ++i) {
            if (pages->widget(i)->objectName() == QLatin1String(name)) {
                pages->setCurrentIndex(i);
                return pages->widget(i);
            }
        }
        return nullptr;
    }
    //! The system's "M" or "S" in the "Simulation" section of its "Device" tab, clicked.
    void toggleSimulationButton(const QString &system, const char *button)
    {
        dad->showDeviceObject(loudspeakerSystem(system));
        QWidget *page = showDevicePage("pageSubsystem");
        ASSERT_TRUE(page);
        auto *toggle = page->findChild<QToolButton *>(QString::fromLatin1(button));
        ASSERT_TRUE(toggle && toggle->isVisible());
        // Remembered before the click, so the helper works for a button that starts in either
        // state.
        const bool before = toggle->isChecked();
        QTest::mouseClick(toggle, Qt::LeftButton);
        ASSERT_NE(toggle->isChecked(), before);
    }
    //! The rigging of the main array on its "Speaker" page.
    Zuv::Dad::RiggableSpeakerEditor *mainArrayRigging() const
    {
        // Shows the array and its page before searching, since the search goes by visibility: an
        // editor of another page or device is hidden then. Null when the page isn't offered or no
        // editor is visible.
        dad->showDeviceObject(loudspeakerSystem(QStringLiteral("Main Array")));
        if (!showDevicePage("pageSpeaker"))
            return nullptr;
        for (Zuv::Dad::RiggableSpeakerEditor *editor :
             dad->deviceEditor()->findChildren<Zuv::Dad::RiggableSpeakerEditor *>()) {
            if (editor->isVisible())
                return editor;
        }
        return nullptr;
    }
    //! File > "Scenario Properties...", the edit, the dialog closed.
    template <class Edit>
    void editProperty(Edit edit)
    {
        // The action must return with the dialog open and not wait for it, as the edit runs after
        // the trigger. Closing is no Ok: the edit has to reach the scenario by itself while the
        // dialog is open.
        dad->scenarioPropertiesAction()->trigger();
        Zuv::Dad::ScenarioPropertiesDialog *dialog = dad->scenarioPropertiesDialog();
        ASSERT_TRUE(dialog->isVisible());
        edit(dialog);
        dialog->close();
    }
    //! "Auto EQ..." of the main array's subsystem on its "Model Curve" page, the edit, the dialog closed.
    template <class Edit>
    void editSubsystemTarget(Edit edit)
    {
        // A null dialog has been reported already. The edit is applied to the page directly and
        // the dialog is then closed without Ok, so the target must be stored as it's edited.
        Zuv::Dad::AutoEqDialog *dialog = openAutoEq();
        if (!dialog)
            return;
        dialog->tabs()->setCurrentIndex(0);
        edit(dialog->modelCurvePage());
        dialog->close();
        EXPECT_FALSE(dialog->isVisible());
    }
    //! The next entry of the box, or the first after the last.
    static void chooseOther(QComboBox *box)
    {
        ASSERT_TRUE(box && box->count() >= 2 && box->isEnabled());
        const QString before = box->currentText();
        // Wraps round at the end: with three entries, index 2 is followed by 0. At least two
        // entries are required above, which keeps the result different from the start and the
        // division from being one by zero.
        box->setCurrentIndex((box->currentIndex() + 1) % box->count());
        ASSERT_NE(box->currentText(), before);
    }
    /*!
     * "column=value" for every column of a row that holds a value, as the file
     * gives it back: a flag as 0 or 1, a blob by the start of its digest. An
     * edited object holds its values as they were set, and columns read since
     * that the file leaves empty.
     */
    static QString recordText(const QSqlRecord &record)
    {
        QStringList fields;
        for (int i = 0; i < record.count(); ++i) {
            const QVariant value = record.value(i);
            // Empty columns are skipped, so a column the object knows as null and one it doesn't
            // have at all read the same, before the save and after reopening.
            if (value.isNull())
                continue;
            QString text;
            if (value.userType() == QMetaType::QByteArray)
                text = QStringLiteral("#")
                       + QString::fromLatin1(
                           QCryptographicHash::hash(value.toByteArray(), QCryptographicHash::Sha1).toHex().left(12));
            else if (value.userType() == QMetaType::Bool)
                text = QString::number(int(value.toBool()));
            else
                text = value.toString();
            fields << record.fieldName(i) + QLatin1Char('=') + text;
        }
        return fields.join(QLatin1Char(' '));
    }
    // The first object with that name, or null. The demo hall's objects are addressed by name in
    // this way, so renaming one there breaks the actions that look for it.
    Tebil::ListenerObject *listenerObject(const QString &name) const
    {
        Tebil::ListenerObjectsModel *listeners = scenario()->listenerObjectsModel();
        for (int row = 0; row < listeners->rowCount(); ++row) {
            Tebil::ListenerObject *object = listeners->listenerObjectAt(row);
            if (object->valueAt(2).toString() == name)
                return object;
        }
        return nullptr;
    }
    //! The one listener position of the hall: the one savedWithNewPosition added.
    Tebil::ListenerPosition *newPosition() const
    {
        const QList<Tebil::ListenerPosition *> positions =
            scenario()->listenerObjectsModel()->objectsOf<Tebil::ListenerPosition>();
        // Null also when there is more than one, so that an action never edits a position other
        // than the one it means.
        return positions.size() == 1 ? positions.first() : nullptr;
    }
    // Looks through the whole device editor by name and type, whichever page is current. A name
    // that isn't found gives null, which nudge() reports.
    QDoubleSpinBox *deviceEditorBox(const char *name) const
    {
        return dad->deviceEditor()->findChild<QDoubleSpinBox *>(QString::fromLatin1(name));
    }

    // Changes a box by an amount instead of to a value, and fails if nothing came of it.
    // setValue() clamps to the range and rounds to the decimals shown: a step of 1.0 on a box
    // already at its maximum would leave it where it was.
    static void nudge(QDoubleSpinBox *box, double by)
    {
        ASSERT_TRUE(box);
        ASSERT_TRUE(box->isEnabled() && !box->isReadOnly());
        const double before = box->value();
        box->setValue(before + by);
        ASSERT_NE(box->value(), before);
    }
    void editNewPosition(QDoubleSpinBox *box, double by)
    {
        Tebil::ListenerPosition *position = newPosition();
        ASSERT_TRUE(position);
        dad->showListenerObject(position);
        // Makes sure that the editor really has switched to the new position; otherwise the nudge
        // would go to the object shown before.
        ASSERT_EQ(dad->listenerObjectEditor()->currentObject(), position);
        nudge(box, by);
    }
    //! The header's edit button, the new name typed, Return.
    static void rename(Zuv::Dad::ObjectEditorHeader *header, const QString &name)
    {
        // Edits the name the way a user does: the button opens the field, the old text is selected
        // and typed over, and Return ends the edit. The check reads the selector beside it, which
        // must have taken up the new name.
        ASSERT_TRUE(header);
        header->editButton()->click();
        header->nameEdit()->selectAll();
        QTest::keyClicks(header->nameEdit(), name);
        QTest::keyClick(header->nameEdit(), Qt::Key_Return);
        ASSERT_EQ(header->objectSelector()->currentText(), name);
    }
    void addListenerObject(const QString &text)
    {
        const int before = scenario()->listenerObjectsModel()->rowCount();
        // The action is found by its menu text. Should no text match, nothing is triggered and the
        // count below fails, which is how a renamed menu entry would show.
        for (QAction *action : dad->audienceAddActions()) {
            if (action->text() == text)
                action->trigger();
        }
        ASSERT_EQ(scenario()->listenerObjectsModel()->rowCount(), before + 1);
    }
    //! "Auto EQ..." on the "Subsystem" tab for the main array's subsystem, once its model curve is computed.
    Zuv::Dad::AutoEqDialog *openAutoEq()
    {
        Tebil::AutoEqObject *autoEq = scenario()->autoEqsModel()->autoEqAt(0);
        // EXPECT and an explicit return, because ASSERT works just in functions returning void and
        // this one returns the dialog.
        EXPECT_TRUE(autoEq);
        if (!autoEq)
            return nullptr;
        dad->showAutoEqObject(autoEq);
        dad->autoEqEditor()->findChild<QPushButton *>(QStringLiteral("applyAsIirButton"))->click();
        Zuv::Dad::AutoEqDialog *dialog = dad->autoEqEditor()->dialog();
        EXPECT_TRUE(dialog->isVisible());
        // The curve is computed in the background, so the dialog is visible long before it is of
        // use. On a timeout the caller gets null although the dialog is open, and takes no further
        // step in it.
        const bool ready = ZuvTest::waitUntil([autoEq] { return autoEq->isModelCurveReady(); }, 60000);
        EXPECT_TRUE(ready) << "the model curve was never computed";
        return ready ? dialog : nullptr;
    }
};

using Action = void (DadModifiedState::*)();
using Stored = QStringList (DadModifiedState::*)() const;

// One row of the contract: an action, whether it marks the project, and the reader that shows its
// effect. The last two members have defaults, so that most rows give four values; RouteRemoved has
// to pass a null start to reach the developer flag.
struct StateRow
{
    // Becomes part of the test's name, so it has to be unique in the table and made of letters and
    // digits alone.
    const char *name;
    //! Whether the action changes the project.
    bool marks;
    // Run once, on an unmodified project. It has to leave a fatal failure behind when it couldn't
    // do its work, since the test looks for just that afterwards.
    Action action;
    /*!
     * What the project stores where the action acts: a marking action changes
     * it and the reopened file gives the change back; any other leaves it.
     */
    Stored stored;
    //! Brings the hall to where the row starts, unmodified; none starts from the hall as opened.
    Action start = nullptr;
    //! The window made in the developer view, which has the raw routing editor.
    bool developerView = false;
};

// GoogleTest finds this by the argument's type and uses it to print the parameter; without it a
// failure would show the row as raw bytes.
void PrintTo(const StateRow &row, std::ostream *out)
{
    *out << row.name;
}

//! The lines only one of the two has, "-" before and "+" after.
std::string difference(const QStringList &before, const QStringList &after)
{
    // Serves the failure message alone; whether two states are equal is decided by comparing the
    // lists themselves. Lines {a, b} before and {a, c} after give "- b" and "+ c". Lines that
    // merely changed places appear in neither part.
    QStringList lines;
    for (const QString &line : before) {
        if (!after.contains(line))
            lines << QStringLiteral("- ") + line;
    }
    for (const QString &line : after) {
        if (!before.contains(line))
            lines << QStringLiteral("+ ") + line;
    }
    return lines.join(QLatin1Char('\n')).toStdString();
}

// Joins the actions to the table and sets up the window as the row needs it, in the ordinary or
// the developer view.
class DadModifiedStateRow : public DadModifiedState, public ::testing::WithParamInterface<StateRow>
{
protected:
    void SetUp() override
    {
        // Set before the base class's SetUp() runs, because the view is settled when the window is
        // made.
        developerMode = GetParam().developerView;
        DadModifiedState::SetUp();
    }
    void TearDown() override
    {
        DadModifiedState::TearDown();
        // The developer view is a static setting of the editor class and outlives the window. It
        // is switched off here after each row, so the row after RouteRemoved doesn't start in it.
        Zuv::Dad::DeviceEditor::setDeveloperView(false);
    }
};

// Takes the row through up to four stages: the start step, the action, the save and reopening for
// a marking row, and last another "Open Project...". The row's reader is called before the action,
// after it, and once more on the reopened file, and those lists are compared.
TEST_P(DadModifiedStateRow, TitleAndFlagTellWhetherTheProjectChanged)
{
    const StateRow &row = GetParam();
    if (row.start) {
        (this->*row.start)();
        if (HasFatalFailure())
            return;
        // The start step has to end clean. A mark left over from it would make a marking row pass
        // without its action having done anything.
        ASSERT_FALSE(projects->projectDirty());
    }
    // Title and lines are taken after the start step, so what it added is part of the comparison's
    // base and not of the change.
    const QString title = projects->currentProjectTitle();
    ASSERT_EQ(dad->windowTitle(), title + QStringLiteral(" - DAD"));
    const QStringList before = (this->*row.stored)();

    (this->*row.action)();
    if (HasFatalFailure())
        return;
    // Work started by the action may mark the project late, or not at all. Checking before it has
    // ended could miss a wrong mark as well as a right one.
    ASSERT_TRUE(settled()) << "the window never came to rest";
    // The asterisk stands between the project's title and the program's: after a start step a
    // marking row expects "tour-hall2* - DAD", and a row that changes nothing expects no asterisk.
    const QString expectedTitle = title + QLatin1String(row.marks ? "* - DAD" : " - DAD");
    EXPECT_EQ(projects->projectDirty(), row.marks);
    EXPECT_EQ(dad->windowTitle(), expectedTitle);
    const QStringList after = (this->*row.stored)();

    if (row.marks) {
        EXPECT_NE(after, before) << "the action changed nothing the project stores there";
        prompt.questions.clear();
        // A name other than the "tour-hall2" of the start steps, so the file is a new one and what
        // is read back can't come from the earlier save.
        saveAndReopen(QStringLiteral("tour-hall3"));
        if (HasFatalFailure())
            return;
        EXPECT_FALSE(projects->projectDirty());
        EXPECT_EQ(dad->windowTitle(), QStringLiteral("tour-hall3 - DAD"));
        const QStringList reopened = (this->*row.stored)();
        // Compared with the state after the action and not just with the one before: the file must
        // give back this very change, and lose nothing else the reader covers.
        EXPECT_EQ(reopened, after) << "the reopened file lost the change:\n" << difference(after, reopened);
    } else {
        EXPECT_EQ(after, before) << "the project changed unmarked:\n" << difference(before, after);
    }
    // The next "Open Project..." asks nothing about the project in the window.
    prompt.questions.clear();
    // No file is chosen in the dialog, so the project stays open and the step tests just whether a
    // question comes before it. By now a marking row has been saved and any other was never
    // marked, so both must be left without one.
    prompt.openAnswer.clear();
    fileEntry(QStringLiteral("Open Project..."))->trigger();
    EXPECT_TRUE(prompt.questions.isEmpty()) << prompt.questions.value(0).text.toStdString();
}

using S = DadModifiedState;

// The reader in each row follows from where the change is stored and not from the tab it's made
// on: EqEdited acts on the "Subsystem" tab but changes a preset. Rows with a fifth value edit
// something the demo hall doesn't have at first, which their start step adds, saves and reopens.
INSTANTIATE_TEST_SUITE_P(
    Contract, DadModifiedStateRow,
    ::testing::Values(
        // What computes, looks or selects.
        StateRow{"AutoEqOpenedAndClosed", false, &S::openAndCloseAutoEq, &S::projectStored},
        StateRow{"SteerBeamsOpenedAndCancelled", false, &S::openAndCancelSteerBeams, &S::projectStored},
        StateRow{"SimulationOffAndOn", false, &S::simulationOffAndOn, &S::projectStored},
        StateRow{"ObjectsAndTabsSelected", false, &S::selectObjectsAndTabs, &S::projectStored},
        StateRow{"ReportGenerated", false, &S::generateReport, &S::projectStored},
        StateRow{"DevicesSelectedIntoTheSelectionGroup", false, &S::selectBothSystems, &S::projectStored},
        // Listener positions, audience areas and averaging groups.
        StateRow{"ListenerPositionMovedInX", true, &S::moveListenerPositionX, &S::listenersStored,
                 &S::savedWithNewPosition},
        StateRow{"ListenerPositionMovedInY", true, &S::moveListenerPositionY, &S::listenersStored,
                 &S::savedWithNewPosition},
        StateRow{"ListenerPositionMovedInZ", true, &S::moveListenerPositionZ, &S::listenersStored,
                 &S::savedWithNewPosition},
        StateRow{"ListenerPositionAimed", true, &S::aimListenerPosition, &S::listenersStored,
                 &S::savedWithNewPosition},
        StateRow{"ListenerPositionRenamed", true, &S::renameListenerPosition, &S::listenersStored,
                 &S::savedWithNewPosition},
        StateRow{"AudienceAreaMoved", true, &S::moveAudienceArea, &S::listenersStored},
        StateRow{"AudienceAreaReshaped", true, &S::reshapeAudienceArea, &S::listenersStored},
        StateRow{"AudienceAreaRenamed", true, &S::renameAudienceArea, &S::listenersStored},
        StateRow{"AudienceAreaNoLongerComputed", true, &S::stopComputingAudienceArea, &S::listenersStored},
        StateRow{"AudienceAreaResolutionChanged", true, &S::changeAudienceAreaResolution, &S::listenersStored},
        StateRow{"AveragingGroupRenamed", true, &S::renameAveragingGroup, &S::listenersStored,
                 &S::savedWithAveragingGroup},
        StateRow{"AveragingGroupReshaped", true, &S::reshapeAveragingGroup, &S::listenersStored,
                 &S::savedWithAveragingGroup},
        StateRow{"ListenerPositionAdded", true, &S::addListenerPosition, &S::listenersStored},
        StateRow{"AudienceAreaAdded", true, &S::addAudienceArea, &S::listenersStored},
        StateRow{"AveragingGroupAdded", true, &S::addAveragingGroup, &S::listenersStored},
        StateRow{"AudienceAreaRemoved", true, &S::removeAudienceArea, &S::listenersStored},
        // Loudspeaker systems and other devices.
        StateRow{"LoudspeakerSystemMoved", true, &S::moveLoudspeakerSystem, &S::devicesStored},
        StateRow{"LoudspeakerSystemTurned", true, &S::turnLoudspeakerSystem, &S::devicesStored},
        StateRow{"LoudspeakerSystemRenamed", true, &S::renameLoudspeakerSystem, &S::devicesStored},
        StateRow{"GainChanged", true, &S::changeGain, &S::devicesStored},
        StateRow{"LoudspeakerSystemMuted", true, &S::muteMainArray, &S::devicesStored},
        StateRow{"LoudspeakerSystemSoloed", true, &S::soloSideColumn, &S::devicesStored},
        StateRow{"SplayAngleChanged", true, &S::changeSplayAngle, &S::devicesStored},
        StateRow{"ComponentCountChanged", true, &S::shortenMainArray, &S::devicesStored},
        StateRow{"ComponentGainChanged", true, &S::changeComponentGain, &S::devicesStored},
        StateRow{"ColumnTilted", true, &S::tiltSideColumn, &S::devicesStored},
        StateRow{"SelectionGroupMuted", true, &S::muteTheSelectionGroup, &S::devicesStored},
        StateRow{"LoudspeakerSystemAdded", true, &S::addSubwoofer, &S::devicesStored},
        StateRow{"AmplifierAdded", true, &S::addAmplifier, &S::devicesStored},
        StateRow{"LoudspeakerSystemRemoved", true, &S::removeLoudspeakerSystem, &S::devicesStored},
        StateRow{"RouteRemoved", true, &S::removeRoute, &S::routesStored, nullptr, true},
        // Presets.
        StateRow{"EqEdited", true, &S::editEq, &S::presetsStored},
        StateRow{"DspChannelGainChanged", true, &S::changeDspChannelGain, &S::presetsStored},
        StateRow{"AmplifierSampleRateChanged", true, &S::changeAmplifierSampleRate, &S::presetsStored,
                 &S::savedWithAmplifier},
        StateRow{"AutoEqApplied", true, &S::applyAutoEq, &S::presetsStored},
        StateRow{"SteeredBeamsApplied", true, &S::steerAndApply, &S::devicesAndPresetsStored},
        // Subsystems.
        StateRow{"SubsystemMembersChanged", true, &S::moveSideColumnToTheMainSubsystem, &S::subsystemsStored},
        StateRow{"SubsystemRenamed", true, &S::renameSubsystem, &S::subsystemsStored},
        StateRow{"SubsystemSourceChanged", true, &S::changeSubsystemSource, &S::subsystemsStored},
        StateRow{"SubsystemTargetSteepened", true, &S::steepenSubsystemTarget, &S::subsystemsStored},
        StateRow{"SubsystemTargetBandAdded", true, &S::addSubsystemTargetBand, &S::subsystemsStored},
        StateRow{"SubsystemAdded", true, &S::addSubsystem, &S::subsystemsStored},
        // The scenario's properties.
        StateRow{"ScenarioRenamed", true, &S::renameScenario, &S::scenarioStored},
        StateRow{"ScenarioDescribed", true, &S::describeScenario, &S::scenarioStored},
        StateRow{"TemperatureChanged", true, &S::changeTemperature, &S::scenarioStored},
        StateRow{"HumidityChanged", true, &S::changeHumidity, &S::scenarioStored},
        StateRow{"AirAbsorptionToggled", true, &S::toggleAirAbsorption, &S::scenarioStored},
        StateRow{"ComplexSummationLimitChanged", true, &S::changeComplexSummationLimit, &S::scenarioStored},
        StateRow{"SideViewResolutionChanged", true, &S::changeSideViewResolution, &S::scenarioStored},
        StateRow{"InterpolationChanged", true, &S::changeInterpolation, &S::scenarioStored},
        StateRow{"ExcitationSignalChosen", true, &S::chooseExcitationSignal, &S::scenarioStored},
        StateRow{"ExcitationSpectrumImported", true, &S::importExcitationSpectrum, &S::scenarioStored},
        StateRow{"UnusedExcitationSpectraRemoved", true, &S::removeUnusedSpectra, &S::scenarioStored,
                 &S::savedWithUnusedSpectrum}),
    [](const ::testing::TestParamInfo<StateRow> &info) { return std::string(info.param.name); });

} // namespace
