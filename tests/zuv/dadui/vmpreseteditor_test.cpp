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

#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>
#include <QToolBox>

#include <algorithm>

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

/*!
 * A channel's page shows every band of its EQ table: the table is as high as
 * its rows, without a scroll bar, and the editor asks for the page's whole
 * height, also once bands are added, so that at its minimum the page does
 * not scroll in the tool box's box of its own (the device editor's page
 * around the editor scrolls instead).
 */
TEST_F(VmPresetEditorTest, AChannelPageShowsEveryBandAndTheEditorAsksForItsRoom)
{
    setOutputs(2);
    editor.setVirtualMatrix(vm);
    ASSERT_EQ(editor.pages().size(), 2);
    Zuv::Dad::VirtualMatrixChannelEditor *channel = editor.pages().first();
    auto *table = channel->findChild<QTableView *>(QStringLiteral("eqTableView"));
    ASSERT_TRUE(table);
    auto *area = qobject_cast<QScrollArea *>(channel->parentWidget()->parentWidget());
    ASSERT_TRUE(area) << "the tool box's box of the page";
    editor.show();
    // At the least height it asks for, as wide as the column gives it.
    // The layouts' requests, then the scroll bars shown or hidden by the new sizes, one round each.
    const auto settle = [] {
        for (int level = 0; level < 8; ++level)
            QCoreApplication::sendPostedEvents();
    };
    const auto atItsMinimum = [this, &settle] {
        settle();
        editor.resize(std::max(editor.width(), editor.sizeHint().width()), editor.minimumSizeHint().height());
        editor.layout()->activate();
        settle();
        return editor.height();
    };
    const int before = atItsMinimum();
    for (int band = 0; band < 6; ++band)
        channel->addEqButton()->click();
    ASSERT_EQ(channel->model()->rowCount(), 6);
    EXPECT_GT(atItsMinimum(), before);
    EXPECT_FALSE(area->verticalScrollBar()->isVisible()) << "the page scrolls in the tool box";
    EXPECT_FALSE(table->verticalScrollBar()->isVisible());
    EXPECT_GE(table->viewport()->height(), table->verticalHeader()->length()) << "bands cut off";
}

} // namespace
