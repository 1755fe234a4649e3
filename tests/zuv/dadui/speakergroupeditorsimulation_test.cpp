// The simulation page of a speaker group of three line systems of the
// speaker-system fixture's library, each with its own subsystem: mute and
// solo of all members, the reset of mixed states, the writes counted per
// member, the subsystem choice and the automatic-EQ request.

#include "beamproject.h"
#include "logcapture.h"

#include "zuv/dadui/deviceeditor/speakergroupeditorsimulation.h"

#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/loudspeakers/speakergroupobject.h"

#include "tebik/widgets/inputs/placeholdercombobox.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>

using Zuv::Dad::SpeakerGroupEditorSimulation;

namespace {

// Drives the simulation page as a user would, by button clicks and combo box choices, and checks
// the result on three line systems in the selection group. SetUp creates the members, puts them in
// the group and builds the page, but does not hand the group over. Each test does that with
// setGroup, so it can first bring the members into the state the page has to read. From then on
// the page must follow member changes by itself.
class GroupSimulationTest : public BeamProject::World
{
protected:
    void SetUp() override
    {
        installSpeakers();
        for (const char *name : {"A", "B", "C"}) {
            const int id =
                devices->addSpeakerSystem(QStringLiteral("sd.line"), QString(), QString::fromLatin1(name), 0);
            members << qobject_cast<Tebil::LoudspeakerSystemObject *>(devices->deviceObjectAt(devices->rowOfId(id)));
        }
        group = devices->selectionGroup();
        for (Tebil::LoudspeakerSystemObject *member : members)
            group->addMember(member);
        page = std::make_unique<SpeakerGroupEditorSimulation>(manager.get());
    }
    void setAll(const char *key, const QVariant &value)
    {
        for (Tebil::LoudspeakerSystemObject *member : members)
            member->setValue(QString::fromLatin1(key), value);
    }

    QList<Tebil::LoudspeakerSystemObject *> members;
    Tebil::SpeakerGroupObject *group = nullptr;
    std::unique_ptr<SpeakerGroupEditorSimulation> page;
};

TEST_F(GroupSimulationTest, MuteAndSoloShowWhileMembersAgree)
{
    setAll("ls.is_mute", true);
    setAll("ls.is_solo", false);
    page->setGroup(group);
    EXPECT_TRUE(page->isEnabled());
    EXPECT_EQ(page->simStateStack()->currentIndex(), 1);
    EXPECT_TRUE(page->muteButton()->isChecked());
    EXPECT_FALSE(page->soloButton()->isChecked());

    // The group is not set again: one member out of three that differs must switch the stack from
    // 1 to 0 through the page's own update.
    members.at(1)->setValue(QStringLiteral("ls.is_mute"), false);
    EXPECT_EQ(page->simStateStack()->currentIndex(), 0);
    // Members 0 and 2 are still muted and member 1 is not, so the reset has to resolve the mixed
    // mute state before the stack can return to 1.
    page->resetButton()->click();
    for (Tebil::LoudspeakerSystemObject *member : members) {
        EXPECT_FALSE(member->isMute());
        EXPECT_FALSE(member->isSolo());
    }
    EXPECT_EQ(page->simStateStack()->currentIndex(), 1);
    EXPECT_FALSE(page->muteButton()->isChecked());
}

TEST_F(GroupSimulationTest, TogglingMuteWritesEachMemberOnce)
{
    setAll("ls.is_mute", false);
    page->setGroup(group);
    // QSignalSpy is a QObject and cannot be copied, so the list holds shared pointers. The spies
    // start after setGroup and count just what the click causes.
    QList<std::shared_ptr<QSignalSpy>> spies;
    for (Tebil::LoudspeakerSystemObject *member : members)
        spies << std::make_shared<QSignalSpy>(member, &Tebil::AbstractPersistentObject::somethingChanged);
    page->muteButton()->click();
    for (int i = 0; i < members.size(); ++i) {
        EXPECT_TRUE(members.at(i)->isMute()) << i;
        int writes = 0;
        // A spy is a list of emissions, each with its arguments. Signals for other keys are left
        // out, and a total of 2 would reveal a second write of the mute value.
        for (const QList<QVariant> &args : *spies.at(i))
            writes += args.at(0).toString() == QLatin1String("ls.is_mute") ? 1 : 0;
        EXPECT_EQ(writes, 1) << i;
    }
    EXPECT_TRUE(page->muteButton()->isChecked());
}

TEST_F(GroupSimulationTest, SubsystemsOfTheMembers)
{
    page->setGroup(group);
    // Every member came with its own subsystem.
    EXPECT_FALSE(page->autoEqButton()->isEnabled());
    EXPECT_EQ(page->subsystemSelector()->currentIndex(), -1);
    EXPECT_EQ(page->subsystemSelector()->placeholderText(), QStringLiteral("Speakers in Different Subsystems"));

    page->subsystemSelector()->setCurrentIndex(0);
    const QVariant chosen = page->subsystemSelector()->currentData();
    for (Tebil::LoudspeakerSystemObject *member : members)
        EXPECT_EQ(member->autoEqId(), chosen.toInt());
    EXPECT_TRUE(page->autoEqButton()->isEnabled());
    QSignalSpy requests(page.get(), &Zuv::Dad::DeviceEditorPane::autoEqDialogRequestedFor);
    page->autoEqButton()->click();
    ASSERT_EQ(requests.count(), 1);

    setAll("ls.auto_eq_id", 999);
    // click() does nothing on a disabled button, so it is enabled by hand to reach the handler
    // with an id that finds no subsystem. The count stays at 1 from the earlier click.
    page->autoEqButton()->setEnabled(true);
    ZuvTest::LogCapture log;
    page->autoEqButton()->click();
    EXPECT_EQ(requests.count(), 1);
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Auto EQ for id")));
}

TEST_F(GroupSimulationTest, AnEmptyGroupDisablesThePage)
{
    for (Tebil::LoudspeakerSystemObject *member : members)
        group->removeMember(member);
    page->setGroup(group);
    EXPECT_FALSE(page->isEnabled());
    page->setGroup(nullptr);
    EXPECT_FALSE(page->isEnabled());
}

} // namespace
