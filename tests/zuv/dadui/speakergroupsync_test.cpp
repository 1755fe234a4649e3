// The sync mechanism of speaker groups over beam systems of the
// speaker-system fixture's library in a working scenario's selection group:
// the two-page binding of the group gain, the sync model's texts, alignment
// and size hints, the dialog's OK button and its write, and the member list
// with its sync-state role.

#include "beamproject.h"

#include "zuv/dadui/deviceeditor/speakergroupmemberlistmodel.h"
#include "zuv/dadui/deviceeditor/speakergroupsync.h"

#include "tebil/dbui/widgetmodelconnector.h"
#include "tebil/scenario/loudspeakers/speakergroupobject.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/tables/rowwisehovertableview.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QStackedWidget>

namespace {

// The input gain inside a member's DSP preset. The tests write it here per member, and the group
// reads and writes the same value under its key calc.in.gain.
const Tebik::TIAddr inputGain{QStringLiteral("device"), QStringLiteral("input"), 0, QStringLiteral("gain")};

// Checks how one value of a group is shown, compared and brought into line across two beam
// systems. While the members agree, the bound widget edits the value for both; once they differ,
// the sync dialog lists the members and copies the value of the chosen one to the other. The tests
// make the members differ by writing to one preset, and read the result from the presets and the
// group.
class SpeakerGroupSyncTest : public BeamProject::World
{
protected:
    void SetUp() override
    {
        installSpeakers();
        first = addBeamSystem(QStringLiteral("First"));
        second = addBeamSystem(QStringLiteral("Second"));
        ASSERT_TRUE(first && second);
        // Shows up front that the preset has the gain node, on which the tests that write gains
        // rest.
        ASSERT_TRUE(first->dspPreset()->contains(inputGain));
        group = devices->selectionGroup();
        ASSERT_TRUE(group);
        group->addMember(first);
        group->addMember(second);
    }

    Tebil::BeamLoudspeakerSystemObject *first = nullptr;
    Tebil::BeamLoudspeakerSystemObject *second = nullptr;
    Tebil::SpeakerGroupObject *group = nullptr;
};

TEST_F(SpeakerGroupSyncTest, GroupGainShowsTheEditorWhileMembersAgree)
{
    QStackedWidget stack;
    auto *box = new QDoubleSpinBox;
    // The default range of a QDoubleSpinBox, 0 to 99.99, would clamp the gains -4 and -2 used
    // below to 0.
    box->setRange(-100, 100);
    stack.addWidget(box);
    stack.addWidget(new QPushButton(QStringLiteral("Sync Group Gains...")));
    Zuv::Dad::WidgetModelConnector connector;
    // 0 and 1 are the stack pages for agreeing and differing members, so they have to match the
    // order of the two addWidget calls above. The stack owns both widgets.
    Zuv::Dad::bindSyncedDoubleSpinBox(&connector, QStringLiteral("calc.in.gain"), box, &stack, 0, 1);
    connector.setObject(group);
    connector.updateWidgets();
    ASSERT_TRUE(group->value(QStringLiteral("calc.in.gain")).isValid());
    EXPECT_EQ(stack.currentIndex(), 0);

    second->dspPreset()->setValue(inputGain, -4.0);
    connector.updateWidgets();
    EXPECT_EQ(stack.currentIndex(), 1);

    // Editing the group gain writes every member.
    first->dspPreset()->setValue(inputGain, -4.0);
    connector.updateWidgets();
    ASSERT_EQ(stack.currentIndex(), 0);
    box->setValue(-2.0);
    EXPECT_DOUBLE_EQ(first->dspPreset()->value(inputGain).toDouble(), -2.0);
    EXPECT_DOUBLE_EQ(second->dspPreset()->value(inputGain).toDouble(), -2.0);
}

TEST_F(SpeakerGroupSyncTest, ModelTextsAlignmentAndSizes)
{
    Zuv::Dad::SpeakerGroupSyncParamModel height(group, QStringLiteral("mbrs.ls.pos_z"));
    ASSERT_EQ(height.rowCount(), 2);
    EXPECT_EQ(height.columnCount(), 2);
    EXPECT_EQ(height.index(0, 0).data().toString(), QStringLiteral("First"));
    EXPECT_EQ(height.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Device"));
    EXPECT_EQ(height.headerData(0, Qt::Horizontal, Qt::SizeHintRole).toSize(), Tebik::itemViewTextSize(32));
    EXPECT_EQ(height.headerData(1, Qt::Horizontal, Qt::SizeHintRole).toSize(), Tebik::itemViewTextSize(9));
    EXPECT_FALSE(height.headerData(0, Qt::Vertical).isValid());

    Zuv::Dad::SpeakerGroupSyncParamModel eq(group, QStringLiteral("in.eq"));
    // The size hint of the value column depends on the key: 9 for a height, 35 for an EQ.
    EXPECT_EQ(eq.headerData(1, Qt::Horizontal, Qt::SizeHintRole).toSize(), Tebik::itemViewTextSize(35));

    const struct
    {
        const char *key;
        int alignment;
    } cases[] = {{"rigging", Qt::AlignLeft | Qt::AlignVCenter}, {"in.gain", Qt::AlignRight | Qt::AlignVCenter}};
    for (const auto &c : cases) {
        Zuv::Dad::SpeakerGroupSyncParamModel model(group, QString::fromLatin1(c.key));
        EXPECT_EQ(model.index(0, 1).data(Qt::TextAlignmentRole).toInt(), c.alignment) << c.key;
        // An invalid value leaves the alignment of the name column to the view's default.
        EXPECT_FALSE(model.index(0, 0).data(Qt::TextAlignmentRole).isValid()) << c.key;
    }

    // A member leaving the group leaves the model at once.
    group->removeMember(second);
    EXPECT_EQ(height.rowCount(), 1);
}

TEST_F(SpeakerGroupSyncTest, DialogCopiesTheChosenMembersValue)
{
    // The second member is row 1 of the table, so its -6 is the value to be copied and the first
    // member is the one that must change. OK stays disabled until a row is chosen.
    second->dspPreset()->setValue(inputGain, -6.0);
    Zuv::Dad::SpeakerGroupSyncParamDialog dialog(group, QStringLiteral("in.gain"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Sync Gain in Speaker Group..."));
    QPushButton *ok = dialog.buttonBox()->button(QDialogButtonBox::Ok);
    EXPECT_EQ(ok->text(), QStringLiteral("Sync Gain in Group"));
    EXPECT_FALSE(ok->isEnabled());
    dialog.deviceTable()->selectRow(1);
    EXPECT_TRUE(ok->isEnabled());
    // The dialog is not run with exec(); clicking OK accepts it directly, and result() keeps the
    // code.
    ok->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(first->dspPreset()->value(inputGain).toDouble(), -6.0);
    EXPECT_DOUBLE_EQ(group->value(QStringLiteral("calc.in.gain")).toDouble(), -6.0);
}

TEST_F(SpeakerGroupSyncTest, OneMemberSyncsToItself)
{
    // With one member the source is also the target, and its -3 has to come through the sync
    // unchanged.
    group->removeMember(second);
    first->dspPreset()->setValue(inputGain, -3.0);
    Zuv::Dad::SpeakerGroupSyncParamDialog dialog(group, QStringLiteral("in.gain"));
    ASSERT_EQ(dialog.model()->rowCount(), 1);
    dialog.deviceTable()->selectRow(0);
    dialog.accept();
    EXPECT_DOUBLE_EQ(first->dspPreset()->value(inputGain).toDouble(), -3.0);
}

TEST_F(SpeakerGroupSyncTest, MemberListFollowsTheGroup)
{
    Zuv::Dad::SpeakerGroupMemberListModel members(nullptr);
    members.setGroup(group);
    ASSERT_EQ(members.rowCount(), 2);
    // The rows follow the order in which the members joined the group, and the list shrinks below
    // without a new setGroup.
    EXPECT_EQ(members.index(1).data().toString(), QStringLiteral("Second"));
    EXPECT_FALSE(members.index(0).data(Qt::UserRole + 2).isValid()) << "an unmapped member has no sync state";
    group->removeMember(first);
    EXPECT_EQ(members.rowCount(), 1);
}

} // namespace
