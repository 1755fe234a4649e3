// The virtual-matrix editors over a working scenario whose virtual matrix is
// given outputs here, titled after the automatic EQs of loudspeaker systems
// of the speaker-system fixture's library: pages and titles, rebuilds on
// structure changes and renames, rebuilds held back during a transition, the
// read-outs without simulated levels, and the EQ list's "Add EQ".

#include "beamproject.h"

#include "zuv/dadui/deviceeditor/vmpreseteditor.h"

#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/devices/virtualmatrixobject.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/widgets/eq/eqtablemodels.h"

#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolBox>

using Zuv::Dad::VmPresetEditor;

namespace {

class VmPresetEditorTest : public BeamProject::World
{
protected:
    void SetUp() override
    {
        installSpeakers();
        for (const char *name : {"Left", "Right"})
            devices->addSpeakerSystem(QStringLiteral("sd.line"), QString(), QString::fromLatin1(name), 0);
        vm = devices->virtualMatrix();
        ASSERT_TRUE(vm && vm->dspPreset());
        editor.init(nullptr, manager.get());
    }
    void setOutputs(int count)
    {
        vm->dspPreset()->setChildCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("output"), count);
    }
    QStringList titles() const
    {
        QStringList list;
        for (int i = 0; i < editor.toolBox()->count(); ++i)
            list << editor.toolBox()->itemText(i);
        return list;
    }

    Tebil::VirtualMatrixObject *vm = nullptr;
    VmPresetEditor editor;
};

TEST_F(VmPresetEditorTest, OnePagePerOutputTitledAfterItsAutomaticEq)
{
    setOutputs(0);
    editor.setVirtualMatrix(vm);
    EXPECT_EQ(editor.toolBox()->count(), 0);
    EXPECT_EQ(editor.currentEqModel(), nullptr);

    QSignalSpy eqChanges(&editor, &Zuv::Dad::DeviceEditorPane::currentEqChanged);
    setOutputs(2);
    ASSERT_EQ(editor.toolBox()->count(), 2);
    EXPECT_EQ(eqChanges.count(), 1);
    Tebil::AutoEqsModel *autoEqs = manager->autoEqsModel();
    EXPECT_EQ(titles(), (QStringList{autoEqs->index(0, 1).data().toString(), autoEqs->index(1, 1).data().toString()}));
    EXPECT_EQ(editor.currentEqModel(), editor.pages().first()->model());

    autoEqs->objectAt(1)->setValue(QStringLiteral("name"), QStringLiteral("Right Side"));
    EXPECT_EQ(titles().value(1), QStringLiteral("Right Side"));

    editor.toolBox()->setCurrentIndex(1);
    EXPECT_EQ(editor.currentEqModel(), editor.pages().at(1)->model());
}

TEST_F(VmPresetEditorTest, RebuildsDuringATransitionRunOnceAfterIt)
{
    setOutputs(1);
    editor.setVirtualMatrix(vm);
    QSignalSpy eqChanges(&editor, &Zuv::Dad::DeviceEditorPane::currentEqChanged);
    {
        Tebil::ScenarioDbContext::TransitionGuard transition(manager.get());
        setOutputs(2);
        setOutputs(3);
        EXPECT_EQ(editor.toolBox()->count(), 1);
        EXPECT_EQ(eqChanges.count(), 0);
    }
    EXPECT_EQ(editor.toolBox()->count(), 3);
    EXPECT_EQ(eqChanges.count(), 1);
}

TEST_F(VmPresetEditorTest, ChannelWithoutSimulationShowsNoSignalAndOff)
{
    setOutputs(1);
    editor.setVirtualMatrix(vm);
    ASSERT_EQ(editor.pages().size(), 1);
    Zuv::Dad::VirtualMatrixChannelEditor *channel = editor.pages().first();
    EXPECT_EQ(channel->channelIndex(), 0);
    EXPECT_EQ(channel->voltageStack()->currentWidget()->objectName(), QStringLiteral("noVoltageDisplay"));
    EXPECT_EQ(channel->digitalSignalBox()->text(), QStringLiteral("Off"));

    // "Add EQ" until the list is full, and again after a removal.
    QPushButton *add = channel->addEqButton();
    int guard = 0;
    while (add->isEnabled() && guard++ < 200)
        add->click();
    ASSERT_FALSE(add->isEnabled());
    Tebik::DynamicEqTableModel *model = channel->model();
    ASSERT_GT(model->rowCount(), 0);
    model->removeRows(model->rowCount() - 1, 1);
    EXPECT_TRUE(add->isEnabled());
}

} // namespace
