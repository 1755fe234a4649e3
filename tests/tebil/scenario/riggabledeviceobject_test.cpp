// The rigging queries of riggable devices over loudspeaker systems of a real
// speaker archive, and over a stand-in group that reads its keys through the
// group prefixes.

#include "loudspeakerworld.h"
#include "speakersystemfixture.h"

#include "tebil/scenario/loudspeakers/riggabledeviceobject.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include <QJsonArray>
#include <QSqlField>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace Tebil;

namespace {

class RiggableDevice : public LoudspeakerWorld::World
{
};

// One row of the frame table: the system to place and the four answers expected of it.
struct FrameCase
{
    const char *name;
    const char *system;
    // Part ids are written without the library prefix; "fly" here is read back as "sd.fly".
    LoudspeakerWorld::Parts parts;
    // An empty string means no setup, and an id the system does not know is treated the same way.
    const char *setup;
    const char *frame; //!< the carrying frame's id
    // In the cases below 0 goes with flown frames and 1 with ground frames. The default header
    // also answers 0, so the id is needed to tell it from a flown frame.
    int kindWord;
    int baseFrames;
    bool mayTilt;
};

class CarryingFrame : public RiggableDevice, public ::testing::WithParamInterface<FrameCase>
{
};

TEST_P(CarryingFrame, FollowsTheSetup)
{
    const FrameCase &c = GetParam();
    LoudspeakerSystemObject *system = place(c.system, c.parts, c.setup);
    const ComponentHeader frame = system->frameInfo();
    EXPECT_EQ(frame.id(), QString::fromLatin1(c.frame));
    EXPECT_EQ(frame.kindWord(), c.kindWord);
    EXPECT_EQ(system->baseFrameCount(), c.baseFrames);
    EXPECT_EQ(system->mayTilt(), c.mayTilt);
}

// With a setup, the frame is the component at the last element's position: "closed" has three
// elements and reads component 2, "open" has two and reads component 1. If that row is missing,
// the header falls back to the default, but the base frame count and tilt still come from the
// setup. The last case therefore expects an empty id together with 3 and true.
INSTANTIATE_TEST_SUITE_P(
    RiggableDevice, CarryingFrame,
    ::testing::Values(
        // Without a setup the frame is component 0, whatever follows.
        FrameCase{"FreeArrayOnAFlownFrame", "line", {{"fly", 0}, {"box", 0}, {"box", 2}}, "", "sd.fly", 0, 1, false},
        FrameCase{"FreeArrayOnAGroundFrame", "line", {{"stack", 0}, {"box", 0}}, "", "sd.stack", 1, 1, false},
        FrameCase{"UnknownSetupIsNoSetup", "cluster", {{"fly", 0}, {"box", 0}}, "nosuch", "sd.fly", 0, 1, false},
        // A setup of three elements reads component 2.
        FrameCase{"ClosedSetup", "cluster", {{"box", 0}, {"box", 0}, {"fly", 0}}, "closed", "sd.fly", 0, 3, true},
        FrameCase{"OpenSetupThatMayNotTilt", "cluster", {{"box", 0}, {"fly", 0}, {"box", 0}}, "open", "sd.fly", 0, 2,
                  false},
        // Component 0 is no frame: the default header.
        FrameCase{"CabinetWithoutFrame", "single", {{"box", 0}}, "", "", 0, 1, false},
        // An edited file without component rows: the default header, not a throw.
        FrameCase{"NoComponentRows", "line", {}, "", "", 0, 1, false},
        FrameCase{"SetupWithTooFewRows", "cluster", {{"box", 0}}, "closed", "", 0, 3, true}),
    [](const auto &info) { return std::string(info.param.name); });

// Two parts make 0 and 1 the valid indexes, so 2 is the first one past the end. With no parts even
// 0 is refused, unlike frameInfo(), which answers a default header there.
TEST_F(RiggableDevice, ComponentRefOutsideTheComponentsThrows)
{
    LoudspeakerSystemObject *system = place("line", {{"fly", 0}, {"box", 0}});
    EXPECT_NO_THROW(system->componentRef(1));
    EXPECT_THROW(system->componentRef(2), std::out_of_range);
    EXPECT_THROW(system->componentRef(-1), std::out_of_range);
    LoudspeakerSystemObject *empty = place("line", {});
    EXPECT_THROW(empty->componentRef(0), std::out_of_range);
}

// One row of the stacking table; flipped is written to the device, stacked is the expected answer.
struct StackCase
{
    const char *name;
    const char *system;
    LoudspeakerWorld::Parts parts;
    const char *setup;
    bool flipped;
    bool stacked;
};

class Stacking : public RiggableDevice, public ::testing::WithParamInterface<StackCase>
{
};

TEST_P(Stacking, DependsOnExtensibilityFrameAndFlip)
{
    const StackCase &c = GetParam();
    LoudspeakerSystemObject *system = place(c.system, c.parts, c.setup);
    // Written by key after placing and read back through isFlipped(), so a failure separates a
    // lost flip from a wrong stacking rule.
    system->setValue(QStringLiteral("ls.is_flipped"), c.flipped);
    EXPECT_EQ(system->isFlipped(), c.flipped);
    EXPECT_EQ(system->isStacked(), c.stacked);
}

// The closed setup hangs on the same flown frame as the open one, yet counts as stacked, because
// it is not extensible and so its frame is not considered. Flipping it gives false, while flipping
// an extensible system changes nothing.
INSTANTIATE_TEST_SUITE_P(
    RiggableDevice, Stacking,
    ::testing::Values(
        // Extensible systems stand on any frame but a flown one; the flip does not count.
        StackCase{"ExtensibleOnAFlownFrame", "line", {{"fly", 0}, {"box", 0}}, "", false, false},
        StackCase{"ExtensibleOnAFlownFrameFlipped", "line", {{"fly", 0}, {"box", 0}}, "", true, false},
        StackCase{"ExtensibleOnAGroundFrame", "line", {{"stack", 0}, {"box", 0}}, "", false, true},
        StackCase{"OpenSetupOnAFlownFrame", "cluster", {{"box", 0}, {"fly", 0}}, "open", false, false},
        // Others stand unless flipped.
        StackCase{"SingleCabinet", "single", {{"box", 0}}, "", false, true},
        StackCase{"SingleCabinetFlipped", "single", {{"box", 0}}, "", true, false},
        StackCase{"ClosedSetup", "cluster", {{"box", 0}, {"box", 0}, {"fly", 0}}, "closed", false, true},
        StackCase{"ClosedSetupFlipped", "cluster", {{"box", 0}, {"box", 0}, {"fly", 0}}, "closed", true, false}),
    [](const auto &info) { return std::string(info.param.name); });

// The three parts cover the three categories: 0 for a component, 1 for a frame and 2 for an id the
// library does not know.
TEST_F(RiggableDevice, ProxiesReadTheComponentsAndTheirCategory)
{
    LoudspeakerSystemObject *system = place("line", {{"fly", 0}, {"box", 0}, {"nothing", 0}});
    // Set on the component itself and read further down through its proxy, which shows that the
    // proxy reads live values.
    system->component(1)->setValue(QStringLiteral("filter_setting"), 1);
    // Index, full id, category and display name. The unknown part keeps its id but has no name.
    const std::vector<std::tuple<int, QString, int, QString>> expected{
        {0, QStringLiteral("sd.fly"), 1, QStringLiteral("Fly")},
        {1, QStringLiteral("sd.box"), 0, QStringLiteral("Box")},
        {2, QStringLiteral("sd.nothing"), 2, QString()}};
    for (const auto &[index, type, category, name] : expected) {
        const RiggableDeviceObject::ComponentProxyPtr proxy = system->componentRef(index);
        EXPECT_EQ(proxy->owner(), system);
        EXPECT_EQ(proxy->fieldTarget().first, system->component(index));
        // For a real component the key prefix is empty, because the fields sit directly on the
        // component object.
        EXPECT_EQ(proxy->fieldTarget().second, QString());
        EXPECT_EQ(proxy->componentType(), type) << index;
        EXPECT_EQ(proxy->category(), category) << index;
        EXPECT_EQ(proxy->componentInfo().name, name) << index;
        // Frames are no component descriptions.
        EXPECT_EQ(proxy->componentDescription().id(), category == 0 ? type : QString()) << index;
    }
    EXPECT_EQ(system->componentRef(1)->filterSetting(), 1);

    // The handle outlives nothing: once the component is gone it reads nothing.
    RiggableDeviceObject::ComponentProxyPtr proxy = system->componentRef(1);
    // The proxy is still held while its component is deleted. It must notice this and answer null,
    // empty and category 2 instead of following a dangling pointer.
    delete system->component(1);
    EXPECT_EQ(proxy->fieldTarget().first, nullptr);
    EXPECT_EQ(proxy->owner(), nullptr);
    EXPECT_EQ(proxy->componentType(), QString());
    EXPECT_EQ(proxy->category(), 2);
}

// The descriptor normally lists "sub" as a component. A copy of the first frame is given the same
// id, so both lookups succeed and the order of the checks decides the category.
TEST(ComponentCategory, AnIdInBothMapsIsAComponent)
{
    // Component and frame maps may both hold an id; the component wins.
    SpeakerSystemFixture::Library fixture([](QJsonObject &descriptor) {
        QJsonArray frames = descriptor.value("frames").toArray();
        QJsonObject twin = frames.first().toObject();
        // The "~." prefix stands for the library's own id, so the library knows this frame as
        // "sd.sub".
        twin["component_id"] = "~.sub";
        frames.append(twin);
        descriptor["frames"] = frames;
    });
    const SpeakerLibrary &library = fixture.library();
    ASSERT_TRUE(library.hasFrame(QStringLiteral("sd.sub")));
    ASSERT_TRUE(library.hasComponent(QStringLiteral("sd.sub")));
    EXPECT_EQ(componentCategory(&library, QStringLiteral("sd.sub")), 0);
    EXPECT_EQ(componentCategory(&library, QStringLiteral("sd.fly")), 1);
    EXPECT_EQ(componentCategory(&library, QStringLiteral("sd.none")), 2);
    // Without a library nothing can be looked up, so the answer is the same as for an unknown id.
    EXPECT_EQ(componentCategory(nullptr, QStringLiteral("sd.sub")), 2);
}

//! A group stand-in: its system keys and component columns are calculated under the group prefixes.
class GroupStandIn : public RiggableDeviceObject
{
public:
    // Points at the group itself plus a key prefix, where a system's proxy points at a component
    // with an empty prefix.
    struct Proxy : ComponentProxy
    {
        Proxy(GroupStandIn *group, int index)
            : group(group)
            , index(index)
        {
        }
        std::pair<AbstractPersistentObject *, QString> fieldTarget() const override
        {
            // For index 0 the field component_type becomes "calc.cmpts.0.component_type". It
            // reaches calculatedValue() without the leading "calc.".
            return {group, QStringLiteral("calc.cmpts.%1.").arg(index)};
        }
        RiggableDeviceObject *owner() const override { return group; }
        // A plain pointer, so a proxy of this kind must not outlive its group.
        GroupStandIn *group;
        int index;
    };

    GroupStandIn(AbstractPersistentObjectsModel *model, const QSqlRecord &record)
        : RiggableDeviceObject(model, record)
    {
    }

    // Put before the rigging keys: "ls.is_manual_pinpoint" is read as
    // "calc.mbrs.ls.is_manual_pinpoint".
    QString riggingKeyPrefix() const override { return QStringLiteral("calc.mbrs."); }
    SpeakerSystemDescription systemDescription() override
    {
        return speakerLibrary()->systemDescription(QStringLiteral("sd.line"));
    }
    // No setup, so component 0 is taken as the carrying frame.
    QString clusterSetup() override { return QString(); }
    int componentCount() override { return 2; }
    ComponentProxyPtr componentRef(int index) override { return std::make_unique<Proxy>(this, index); }
    bool hasUniqueId() override { return false; }
    double setMountAngle(double angle, int) override { return angle; }

    // Records the requested names in order, so a test can check the route a value took and not
    // just the value.
    QStringList asked;

protected:
    // Answers two names itself and passes the rest to the base class. Names arrive here with
    // "calc." already removed, so the comparisons must leave it out.
    QVariant calculatedValue(const QString &name) override
    {
        asked << name;
        if (name == QLatin1String("mbrs.ls.is_manual_pinpoint"))
            return true;
        if (name == QLatin1String("cmpts.0.component_type"))
            return QStringLiteral("sd.stack");
        return RiggableDeviceObject::calculatedValue(name);
    }
};

// The group has no component objects behind it; its frame is found purely through the calculated
// columns. Component 0 answers "sd.stack", a ground frame, and the line system is extensible, so
// the group counts as stacked.
TEST_F(RiggableDevice, AGroupReadsThroughItsPrefixes)
{
    // The record holds nothing but an id, so the values checked below cannot come from stored
    // columns.
    QSqlRecord record;
    QSqlField idField(QStringLiteral("id"));
    idField.setValue(999);
    record.append(idField);
    GroupStandIn group(devices, record);
    EXPECT_TRUE(group.isManualPinpoint());
    EXPECT_TRUE(group.asked.contains(QStringLiteral("mbrs.ls.is_manual_pinpoint")));
    // The carrying frame comes through the component prefix.
    EXPECT_EQ(group.frameInfo().id(), QStringLiteral("sd.stack"));
    EXPECT_TRUE(group.isStacked());
    EXPECT_EQ(group.maxComponentCount(), 40);
    EXPECT_EQ(group.systemCategory(), 0);
    EXPECT_TRUE(group.isExtensibleSetup());
    EXPECT_FALSE(group.hasOwnDsp());
    EXPECT_FALSE(group.isFlipped());
}

} // namespace
