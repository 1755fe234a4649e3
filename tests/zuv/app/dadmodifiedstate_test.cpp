// The array designer's modified state, row by row of its contract (see
// Tebil::SystemProjectManager): the demo hall in the program's window, with
// the plan view simulating, takes one user action; once everything the action
// started has run, the title and the modified flag say whether the project
// changed. A changed project, saved under a new name and opened again, comes
// back unmodified; an unchanged one is left by the next "Open Project..."
// without a question.
#include "demohallwindow.h"

#include "tebik/widgets/eq/eqtablemodels.h"
#include "zuv/dadui/audience/listenerobjecteditor.h"
#include "zuv/dadui/autoeq/applyautoeqwidget.h"
#include "zuv/dadui/autoeq/autoeqdialog.h"
#include "zuv/dadui/autoeq/autoeqeditor.h"
#include "zuv/dadui/editors/objecteditorheader.h"
#include "zuv/dadui/deviceeditor/vmpreseteditor.h"
#include "zuv/dadui/rigging/riggingsubeditor.h"

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <ostream>

namespace {

class DadModifiedState : public AppTest::DemoHallWindow
{
public:
    // The rows' actions, each as a user takes it in the window.

    void openAndCloseAutoEq()
    {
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
    void simulationOffAndOn()
    {
        auto *signal = dad->findChild<QComboBox *>(QStringLiteral("signalBox"));
        signal->setCurrentIndex(signal->findData(1));
        ASSERT_EQ(signal->currentText(), QStringLiteral("Simulation Off"));
        ASSERT_TRUE(settled());
        signal->setCurrentIndex(signal->findData(2));
        ASSERT_EQ(signal->currentText(), QStringLiteral("Simulation On"));
    }
    //! Every object in each editor's selector, every editor tab and every view tab.
    void selectObjectsAndTabs()
    {
        for (QWidget *editor : {static_cast<QWidget *>(dad->deviceEditor()),
                                static_cast<QWidget *>(dad->listenerObjectEditor()),
                                static_cast<QWidget *>(dad->autoEqEditor())}) {
            dad->editorTabs()->setCurrentWidget(editor);
            auto *header = editor->findChild<Zuv::Dad::ObjectEditorHeader *>(QStringLiteral("headerWidget"));
            ASSERT_TRUE(header);
            for (int row = 0; row < header->objectSelector()->count(); ++row)
                header->objectSelector()->setCurrentIndex(row);
        }
        for (QTabWidget *tabs : {dad->editorTabs(), dad->viewTabs()}) {
            for (int tab = 0; tab < tabs->count(); ++tab)
                tabs->setCurrentIndex(tab);
        }
        dad->showDeviceObject(loudspeakerSystem(QStringLiteral("Main Array")));
    }
    void generateReport()
    {
        const QString path = QDir(files.path()).filePath(QStringLiteral("report.pdf"));
        prompt.saveAnswer = path;
        fileEntry(QStringLiteral("Generate Report..."))->trigger();
        EXPECT_GT(QFileInfo(path).size(), 0);
    }

    void moveListenerPositionX() { editNewPosition(dad->listenerObjectEditor()->xBox(), 2.5); }
    void moveListenerPositionY() { editNewPosition(dad->listenerObjectEditor()->yBox(), -1.5); }
    void moveListenerPositionZ() { editNewPosition(dad->listenerObjectEditor()->zBox(), 0.75); }
    void aimListenerPosition() { editNewPosition(dad->listenerObjectEditor()->phiBox(), 45.0); }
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
        for (Zuv::Dad::RiggingSubEditor *editor : dad->deviceEditor()->findChildren<Zuv::Dad::RiggingSubEditor *>()) {
            if (editor->isVisible())
                rigging = editor;
        }
        ASSERT_TRUE(rigging);
        QComboBox *angle = nullptr;
        for (int row = 1; row < rigging->rowCount() && !angle; ++row) {
            auto *choices = qobject_cast<QComboBox *>(rigging->angleWidget(row));
            if (choices && choices->isEnabled() && choices->count() >= 2)
                angle = choices;
        }
        ASSERT_TRUE(angle) << "no splay angle of the main array can be changed";
        const QString before = angle->currentText();
        angle->setCurrentIndex(angle->currentIndex() > 0 ? angle->currentIndex() - 1 : 1);
        ASSERT_NE(angle->currentText(), before);
    }
    //! On the "Subsystem" tab, the main array's output in the virtual matrix: "Add EQ", the new band's gain.
    void editEq()
    {
        dad->showAutoEqObject(scenario()->autoEqsModel()->autoEqAt(0));
        Tebik::EqTableModel *eq = dad->autoEqEditor()->currentEqModel();
        ASSERT_TRUE(eq);
        const int bands = eq->rowCount();
        dad->autoEqEditor()->vmChannelEditor()->addEqButton()->click();
        ASSERT_EQ(eq->rowCount(), bands + 1);
        const QModelIndex gain = eq->index(bands, eq->columnRangeOfTag(QStringLiteral("gain")).first);
        ASSERT_TRUE(eq->flags(gain) & Qt::ItemIsEditable);
        ASSERT_TRUE(eq->setData(gain, -3.0));
    }
    void addAudienceArea() { addListenerObject(QStringLiteral("... new Audience Area (Rectangular)")); }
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
        dialog->tabs()->setCurrentIndex(1);
        Zuv::Dad::ApplyAutoEqWidget *page = dialog->applyPage();
        page->findChild<QPushButton *>(QStringLiteral("recomputeButton"))->click();
        ASSERT_TRUE(ZuvTest::waitUntil([page] { return !page->isIirComputing(); }, 60000));
        auto *buttons = page->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
    }

    //! A listener position added, and the project saved under "tour-hall2" and opened again.
    void savedWithNewPosition()
    {
        addListenerPosition();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(settled());
        saveAndReopen(QStringLiteral("tour-hall2"));
    }

protected:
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
        return positions.size() == 1 ? positions.first() : nullptr;
    }
    QDoubleSpinBox *deviceEditorBox(const char *name) const
    {
        return dad->deviceEditor()->findChild<QDoubleSpinBox *>(QString::fromLatin1(name));
    }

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
        ASSERT_EQ(dad->listenerObjectEditor()->currentObject(), position);
        nudge(box, by);
    }
    //! The header's edit button, the new name typed, Return.
    static void rename(Zuv::Dad::ObjectEditorHeader *header, const QString &name)
    {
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
        EXPECT_TRUE(autoEq);
        if (!autoEq)
            return nullptr;
        dad->showAutoEqObject(autoEq);
        dad->autoEqEditor()->findChild<QPushButton *>(QStringLiteral("applyAsIirButton"))->click();
        Zuv::Dad::AutoEqDialog *dialog = dad->autoEqEditor()->dialog();
        EXPECT_TRUE(dialog->isVisible());
        const bool ready = ZuvTest::waitUntil([autoEq] { return autoEq->isModelCurveReady(); }, 60000);
        EXPECT_TRUE(ready) << "the model curve was never computed";
        return ready ? dialog : nullptr;
    }
};

using Action = void (DadModifiedState::*)();

struct StateRow
{
    const char *name;
    //! Whether the action changes the project.
    bool marks;
    Action action;
    //! Brings the hall to where the row starts, unmodified; none starts from the hall as opened.
    Action start = nullptr;
};

void PrintTo(const StateRow &row, std::ostream *out)
{
    *out << row.name;
}

class DadModifiedStateRow : public DadModifiedState, public ::testing::WithParamInterface<StateRow>
{
};

TEST_P(DadModifiedStateRow, TitleAndFlagTellWhetherTheProjectChanged)
{
    const StateRow &row = GetParam();
    if (row.start) {
        (this->*row.start)();
        if (HasFatalFailure())
            return;
        ASSERT_FALSE(projects->projectDirty());
    }
    const QString title = projects->currentProjectTitle();
    ASSERT_EQ(dad->windowTitle(), title + QStringLiteral(" - DAD"));

    (this->*row.action)();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(settled()) << "the window never came to rest";
    const QString expectedTitle = title + QLatin1String(row.marks ? "* - DAD" : " - DAD");
    EXPECT_EQ(projects->projectDirty(), row.marks);
    EXPECT_EQ(dad->windowTitle(), expectedTitle);

    if (row.marks) {
        prompt.questions.clear();
        saveAndReopen(QStringLiteral("tour-hall3"));
        if (HasFatalFailure())
            return;
        EXPECT_FALSE(projects->projectDirty());
        EXPECT_EQ(dad->windowTitle(), QStringLiteral("tour-hall3 - DAD"));
    }
    // The next "Open Project..." asks nothing about the project in the window.
    prompt.questions.clear();
    prompt.openAnswer.clear();
    fileEntry(QStringLiteral("Open Project..."))->trigger();
    EXPECT_TRUE(prompt.questions.isEmpty()) << prompt.questions.value(0).text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Contract, DadModifiedStateRow,
    ::testing::Values(
        StateRow{"AutoEqOpenedAndClosed", false, &DadModifiedState::openAndCloseAutoEq},
        StateRow{"SteerBeamsOpenedAndCancelled", false, &DadModifiedState::openAndCancelSteerBeams},
        StateRow{"SimulationOffAndOn", false, &DadModifiedState::simulationOffAndOn},
        StateRow{"ObjectsAndTabsSelected", false, &DadModifiedState::selectObjectsAndTabs},
        StateRow{"ReportGenerated", false, &DadModifiedState::generateReport},
        StateRow{"ListenerPositionMovedInX", true, &DadModifiedState::moveListenerPositionX,
                 &DadModifiedState::savedWithNewPosition},
        StateRow{"ListenerPositionMovedInY", true, &DadModifiedState::moveListenerPositionY,
                 &DadModifiedState::savedWithNewPosition},
        StateRow{"ListenerPositionMovedInZ", true, &DadModifiedState::moveListenerPositionZ,
                 &DadModifiedState::savedWithNewPosition},
        StateRow{"ListenerPositionAimed", true, &DadModifiedState::aimListenerPosition,
                 &DadModifiedState::savedWithNewPosition},
        StateRow{"ListenerPositionRenamed", true, &DadModifiedState::renameListenerPosition,
                 &DadModifiedState::savedWithNewPosition},
        StateRow{"AudienceAreaMoved", true, &DadModifiedState::moveAudienceArea},
        StateRow{"LoudspeakerSystemMoved", true, &DadModifiedState::moveLoudspeakerSystem},
        StateRow{"LoudspeakerSystemRenamed", true, &DadModifiedState::renameLoudspeakerSystem},
        StateRow{"GainChanged", true, &DadModifiedState::changeGain},
        StateRow{"SplayAngleChanged", true, &DadModifiedState::changeSplayAngle},
        StateRow{"EqEdited", true, &DadModifiedState::editEq},
        StateRow{"ListenerPositionAdded", true, &DadModifiedState::addListenerPosition},
        StateRow{"AudienceAreaAdded", true, &DadModifiedState::addAudienceArea},
        StateRow{"LoudspeakerSystemAdded", true, &DadModifiedState::addSubwoofer},
        StateRow{"AudienceAreaRemoved", true, &DadModifiedState::removeAudienceArea},
        StateRow{"LoudspeakerSystemRemoved", true, &DadModifiedState::removeLoudspeakerSystem},
        StateRow{"AutoEqApplied", true, &DadModifiedState::applyAutoEq},
        StateRow{"SteeredBeamsApplied", true, &DadModifiedState::steerAndApply}),
    [](const ::testing::TestParamInfo<StateRow> &info) { return std::string(info.param.name); });

} // namespace
