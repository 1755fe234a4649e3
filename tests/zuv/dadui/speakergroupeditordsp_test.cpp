// The DSP page of a speaker group of beam systems of the speaker-system
// fixture's library (speaker DSP presets with input EQ and FIR), and of one
// with a system without DSP: which sections show, the sync texts, the
// subsystem message and its links, and an emptied group.

#include "beamproject.h"
#include "logcapture.h"

#include "zuv/dadui/deviceeditor/speakergroupeditordsp.h"

#include "tebil/scenario/loudspeakers/speakergroupobject.h"

#include "tebik/preset/tree/dpreset.h"

#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTableView>

using Zuv::Dad::SpeakerGroupEditorDsp;

namespace {

class GroupDspTest : public BeamProject::World
{
protected:
    void SetUp() override
    {
        installSpeakers();
        first = addBeamSystem(QStringLiteral("First"));
        second = addBeamSystem(QStringLiteral("Second"));
        group = devices->selectionGroup();
        group->addMember(first);
        group->addMember(second);
        page = std::make_unique<SpeakerGroupEditorDsp>(manager.get());
        page->show();
    }

    Tebil::BeamLoudspeakerSystemObject *first = nullptr;
    Tebil::BeamLoudspeakerSystemObject *second = nullptr;
    Tebil::SpeakerGroupObject *group = nullptr;
    std::unique_ptr<SpeakerGroupEditorDsp> page;
};

TEST_F(GroupDspTest, SectionsFollowWhatTheMembersShare)
{
    QSignalSpy states(page.get(), &Zuv::Dad::DeviceEditorPane::uiStateChanged);
    page->setGroup(group);
    EXPECT_TRUE(page->isEnabled());
    EXPECT_EQ(states.count(), 1);
    const int bands = group->eqBandCount();
    EXPECT_EQ(!page->eqStack()->isHidden(), bands > 0);
    EXPECT_FALSE(page->beamStack()->isHidden()) << "same height and rigging";
    ASSERT_TRUE(group->allMembersHaveInputFir());
    EXPECT_FALSE(page->firLabel()->isHidden());
    EXPECT_FALSE(page->resetFirButton()->isHidden());

    // Another height hides the beam section.
    second->setValue(QStringLiteral("ls.pos_z"), 7.0);
    EXPECT_TRUE(page->beamStack()->isHidden());

    // Members in different subsystems: no automatic EQ, a way to the simulation page.
    first->setValue(QStringLiteral("ls.auto_eq_id"), 101);
    second->setValue(QStringLiteral("ls.auto_eq_id"), 102);
    EXPECT_EQ(page->firLabel()->text(), QStringLiteral("FIR"));
    EXPECT_FALSE(page->noAutoEqMessage()->isHidden());
    QSignalSpy simulation(page.get(), &Zuv::Dad::DeviceEditorPane::simulationTabRequested);
    Q_EMIT page->noAutoEqMessage()->linkActivated(QStringLiteral("#"));
    EXPECT_EQ(simulation.count(), 1);

    // One subsystem no automatic EQ has: the link only logs.
    second->setValue(QStringLiteral("ls.auto_eq_id"), 101);
    EXPECT_TRUE(page->noAutoEqMessage()->isHidden());
    EXPECT_EQ(page->firLabel()->text(), QStringLiteral("FIR (set via <a href=\"#\">Auto EQ</a>)"));
    QSignalSpy requests(page.get(), &Zuv::Dad::DeviceEditorPane::autoEqDialogRequestedFor);
    ZuvTest::LogCapture log;
    Q_EMIT page->firLabel()->linkActivated(QStringLiteral("#"));
    EXPECT_EQ(requests.count(), 0);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Auto EQ for id")));
}

TEST_F(GroupDspTest, DifferentEqsOfferTheSyncWithTheBandCount)
{
    page->setGroup(group);
    const int bands = group->eqBandCount();
    if (bands == 0)
        GTEST_SKIP() << "the speaker DSP preset has no input EQ";
    const Tebik::TIAddr firstBandGain{QStringLiteral("device"), QStringLiteral("input"), 0, QStringLiteral("eq"), 0,
                                      QStringLiteral("gain")};
    ASSERT_TRUE(second->dspPreset()->contains(firstBandGain));
    second->dspPreset()->setValue(firstBandGain, 3.0);
    group->updateEqSyncState();
    ASSERT_FALSE(group->value(QStringLiteral("calc.eq_sync_state")).toBool());
    EXPECT_EQ(page->eqStack()->currentIndex(), 0);
    EXPECT_EQ(page->syncEqButton()->text(), QStringLiteral("Sync %1 EQs in Group...").arg(bands));
    EXPECT_EQ(page->currentEqModel(), nullptr);
}

TEST_F(GroupDspTest, AMemberWithoutDspHidesEqAndFir)
{
    const int id = devices->addSpeakerSystem(QStringLiteral("sd.line"), QString(), QStringLiteral("Plain"), 0);
    group->addMember(qobject_cast<Tebil::LoudspeakerSystemObject *>(devices->deviceObjectAt(devices->rowOfId(id))));
    page->setGroup(group);
    EXPECT_TRUE(page->eqStack()->isHidden());
    EXPECT_TRUE(page->firLabel()->isHidden());
    EXPECT_TRUE(page->resetFirButton()->isHidden());
    EXPECT_TRUE(page->noAutoEqMessage()->isHidden());
}

/*!
 * The tool box gives the page the height of the editor's column, more than
 * its rows need on a large screen: the rows keep together at the top, as
 * high as they ask to be, instead of spreading the room between them.
 */
TEST_F(GroupDspTest, ATallPageKeepsItsRowsTogetherAtTheTop)
{
    page->setGroup(group);
    const int needed = page->sizeHint().height();
    page->resize(page->sizeHint().width(), needed + 600);
    page->layout()->activate();
    const QWidget *rows[] = {page->beamStack(), page->gainStack(), page->firLabel(), page->resetFirButton(),
                             page->eqStack()};
    for (const QWidget *row : rows) {
        if (row->isHidden())
            continue;
        EXPECT_LE(row->geometry().bottom(), needed) << row->objectName().toStdString();
        EXPECT_LE(row->height(), std::max(row->sizeHint().height(), row->minimumSizeHint().height()))
            << row->objectName().toStdString();
    }
}

/*!
 * However low the editor's column makes the page, the group's EQ table
 * shows every band, as a channel's table does: the page around it scrolls
 * as a whole rather than the table in a box of its own.
 */
TEST_F(GroupDspTest, AtItsSmallestTheEqTableShowsEveryBand)
{
    page->setGroup(group);
    const int bands = group->eqBandCount();
    if (bands == 0)
        GTEST_SKIP() << "the speaker DSP preset has no input EQ";
    ASSERT_EQ(page->eqStack()->currentIndex(), 1) << "the members' EQs agree";
    auto *table = page->findChild<QTableView *>(QStringLiteral("eqTable"));
    ASSERT_TRUE(table);
    ASSERT_EQ(table->model()->rowCount(), bands);
    page->resize(page->minimumSizeHint());
    page->layout()->activate();
    const int last = bands - 1;
    EXPECT_LE(table->rowViewportPosition(last) + table->rowHeight(last), table->viewport()->height())
        << "a table of " << table->height() << " px for " << bands << " bands";
    EXPECT_EQ(table->rowViewportPosition(0), 0);
}

TEST_F(GroupDspTest, AnEmptyGroupDisablesThePageAndKeepsItsContents)
{
    page->setGroup(group);
    const bool firShown = !page->firLabel()->isHidden();
    group->removeMember(first);
    group->removeMember(second);
    EXPECT_FALSE(page->isEnabled());
    EXPECT_EQ(!page->firLabel()->isHidden(), firShown);
}

} // namespace
