/*
 * Exercises the rules that change the number, kind and order of a preset's outputs and the maps
 * that must follow such a change. Most tests shape a preset, mark its outputs where moves matter,
 * call one rule and read the result back from the tree. The later tests set child counts directly
 * and then rebuild the maps, because the maps are derived from those counts. The last one takes
 * the hardware outputs from an amplifier in the shared context, which has to be set before the
 * preset is made.
 */
#include "tebil/devpresets/devpresetlayout.h"
#include "tebil/devpresets/rules/outputstructure.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/signal/inputtype.h"
#include "tebik/preset/tree/treeitem.h"

#include "devpresetfixture.h"
#include "testutil.h"

using namespace DevPresetTest;
using Tebik::TIAddr;

namespace {

// 'v' or 'p' per output, in order.
QString kinds(const Tebik::DPreset &p)
{
    QString result;
    for (int i = 0; i < Tebik::deviceOutputCount(p); ++i)
        result += p.value(Tebik::deviceOutputAddr(i).child(QStringLiteral("virtual"))).toBool() ? QLatin1Char('v')
                                                                                                : QLatin1Char('p');
    return result;
}

// Marks each output by its gain so that moves can be followed.
void markOutputs(Tebik::DPreset &p)
{
    // Marks start at 1, so a 0 read back later can only belong to an output added after the
    // marking.
    for (int i = 0; i < Tebik::deviceOutputCount(p); ++i)
        p.item(Tebik::deviceOutputAddr(i).child(QStringLiteral("gain")))->setValue(double(i + 1));
}

QList<int> marks(const Tebik::DPreset &p)
{
    return Tebil::childIntValues(p, patterns("/device/output[*]/gain"));
}

} // namespace

TEST_F(DevPresets, PhysicalOutputCountAbsorbsVirtualOutputsBeforeAppending)
{
    struct Row
    {
        const char *from;
        int target;
        const char *to;
        bool derived; // new outputs were appended and the derived values recomputed
    };
    // With enough virtual outputs the total stays the same: vppv to 4 turns both virtual ones
    // physical. Going down to 1 keeps the first physical output and makes the second virtual. In
    // vvp and pvv the virtual output next to the block is converted, which keeps the physical ones
    // together. Only pp has nothing to convert and must append two.
    for (const Row &row : {Row{"vppv", 4, "pppp", false}, Row{"vppv", 1, "vpvv", false}, Row{"pp", 4, "pppp", true},
                           Row{"vvp", 2, "vpp", false}, Row{"pvv", 2, "ppv", false}}) {
        auto p = preset(6500);
        // Analog1 is the sole available input, so recomputed outputs can be told from untouched
        // ones, which still read User1.
        mContext->set("available-inputs", QVariant::fromValue(QList<Tebik::Inputtype>{Tebik::Inputtype::Analog1}));
        shapeOutputs(*p, row.from);
        Tebil::setPhysicalOutputCount(*p, row.target);
        EXPECT_EQ(kinds(*p), QString::fromLatin1(row.to)) << row.from << " " << row.target;
        // After appending, the outputs that were already there change as well: pp to 4 gives
        // Analog1 four times.
        const int expectedType = row.derived ? int(Tebik::Inputtype::Analog1) : int(Tebik::Inputtype::User1);
        for (int type : Tebil::childEnumValues(*p, patterns("/device/output[*]/inputtype")))
            EXPECT_EQ(type, expectedType) << row.from << " " << row.target;
    }
}

TEST_F(DevPresets, PhysicalOutputsAreInsertedInsideTheBlock)
{
    struct Row
    {
        const char *from;
        int after;
        QList<int> marks; // 0 marks the new output
        const char *to;
    };
    // The position is held inside the physical block: -1 inserts in front of it, and 5 in vppv
    // lands at index 3, behind the last physical output. In vv there is no block, so the new
    // output goes to the end.
    for (const Row &row : {Row{"pp", 0, {1, 0, 2}, "ppp"}, Row{"pp", -1, {0, 1, 2}, "ppp"},
                           Row{"vppv", 5, {1, 2, 3, 0, 4}, "vpppv"}, Row{"vv", 0, {1, 2, 0}, "vvp"}}) {
        auto p = preset(6500);
        shapeOutputs(*p, row.from);
        markOutputs(*p);
        Tebil::insertPhysicalOutput(*p, row.after);
        EXPECT_EQ(marks(*p), row.marks) << row.from << " " << row.after;
        EXPECT_EQ(kinds(*p), QString::fromLatin1(row.to));
    }
    auto p = preset(6500);
    shapeOutputs(*p, "pv");
    markOutputs(*p);
    // Appending means behind the last physical output, not at the end of the list, so the virtual
    // output moves from index 1 to 2.
    Tebil::appendPhysicalOutput(*p);
    EXPECT_EQ(marks(*p), (QList<int>{1, 0, 2}));
}

TEST_F(DevPresets, VirtualOutputsGrowOnEitherSide)
{
    auto p = preset(6500);
    shapeOutputs(*p, "p");
    markOutputs(*p);
    Tebil::prependVirtualOutput(*p);
    Tebil::appendVirtualOutput(*p);
    EXPECT_EQ(kinds(*p), QStringLiteral("vpv"));
    EXPECT_EQ(marks(*p), (QList<int>{0, 1, 0}));

    // Marking again numbers the three outputs 1, 2, 3, so the new ones can be followed too.
    markOutputs(*p);
    Tebil::removeFirstOutput(*p);
    EXPECT_EQ(marks(*p), (QList<int>{2, 3}));
    Tebil::removeLastOutput(*p);
    EXPECT_EQ(marks(*p), (QList<int>{2}));
    // One output must remain, so removing the last one throws.
    EXPECT_THROW(Tebil::removeLastOutput(*p), Tebik::IllegalChildArraySizeError);

    // Six outputs are the most this preset takes. Both calls throw, and the count is still 6
    // afterwards.
    shapeOutputs(*p, "pppppp");
    EXPECT_THROW(Tebil::prependVirtualOutput(*p), Tebik::IllegalChildArraySizeError);
    EXPECT_THROW(Tebil::appendPhysicalOutput(*p), Tebik::IllegalChildArraySizeError);
    EXPECT_EQ(Tebik::deviceOutputCount(*p), 6);
}

TEST_F(DevPresets, RemovingAnOutputRebuildsInputsFromTheRemainingOnes)
{
    auto p = preset(6500);
    setInputTypes(*p, {0, 1});
    setOutputTypes(*p, {0, 1});
    // The removed output was the only one with type 1, so the input of that type goes with it.
    Tebil::removeLastOutput(*p);
    EXPECT_EQ(Tebil::childEnumValues(*p, patterns("/device/input[*]/inputtype")), (QList<int>{0}));
}

TEST_F(DevPresets, HardwareOutputMapFollowsTheLastOutputs)
{
    struct Row
    {
        int outputs, hardware;
        QList<int> maps;
    };
    // Entry k holds outputs - hardware + k, or -1 where that is negative. Six outputs on four
    // hardware outputs give 2, 3, 4, 5; a single output gives 1 - 4 + 3 = 0 in the last entry
    // only.
    for (const Row &row : {Row{6, 4, {2, 3, 4, 5}}, Row{1, 4, {-1, -1, -1, 0}}, Row{2, 2, {0, 1}}}) {
        auto p = preset(6500);
        p->deviceItem()->setChildCount(QStringLiteral("output"), row.outputs);
        p->deviceItem()->setChildCount(QStringLiteral("hardwareoutput"), row.hardware);
        Tebil::resetHardwareOutputMap(*p);
        EXPECT_EQ(Tebil::childIntValues(*p, patterns("/device/hardwareoutput[*]/output-map")), row.maps);
    }
}

TEST_F(DevPresets, OutputMapPointsAtTheLastOutputs)
{
    struct Row
    {
        int outputs;
        QList<int> maps;
    };
    for (const Row &row : {Row{4, {0, 1, 2, 3}}, Row{3, {-1, 0, 1, 2}}, Row{2, {-1, -1, 0, 1}}, Row{1, {-1, -1, -1, 0}}}) {
        auto p = preset(2000);
        p->deviceItem()->setChildCount(QStringLiteral("output"), row.outputs);
        // The map keeps its four entries however many outputs there are, so a smaller output count
        // shows as leading -1 entries.
        ASSERT_EQ(p->childCount(TIAddr{QStringLiteral("device")}, QStringLiteral("output-map")), 4);
        Tebil::rebuildOutputMap(*p);
        EXPECT_EQ(Tebil::childIntValues(*p, patterns("/device/output-map[*]")), row.maps) << row.outputs;
    }
    // A description without the map: nothing to do.
    auto hmx = preset(6500);
    Tebil::rebuildOutputMap(*hmx);
    EXPECT_TRUE(Tebil::childIntValues(*hmx, patterns("/device/output-map[*]")).isEmpty());
}

TEST_F(DevPresets, HardwareOutputsFollowTheAmplifier)
{
    auto p = preset(6500);
    // Each pair holds the output index and the phase inversion for the hardware output at the same
    // position; -1 is stored as it is, and its inversion flag is still written.
    Tebil::applyHardwareRouting(*p, {{2, false}, {-1, true}, {0, true}});
    EXPECT_EQ(Tebil::childIntValues(*p, patterns("/device/hardwareoutput[*]/output-map")), (QList<int>{2, -1, 0}));
    EXPECT_EQ(Tebil::childIntValues(*p, patterns("/device/hardwareoutput[*]/phase-inversion")), (QList<int>{0, 1, 1}));

    for (int deviceType : {65, 154}) {
        const Tebik::AmplifierCharacteristic amplifier(deviceType, Tebik::AmplifierRouting());
        mContext->setAmplifier(&amplifier);
        auto q = preset(6500);
        Tebil::applyAmplifierHardwareOutputs(*q);
        const QList<Tebik::HardwareOutputRoute> routing = amplifier.outputRouting();
        // An amplifier without a routing of its own gets one hardware output per channel, at most
        // 6; otherwise the length of the routing decides.
        const int expected = routing.isEmpty() ? std::min(amplifier.channelLimit(), 6) : int(routing.size());
        EXPECT_EQ(q->childCount(addr("/device"), QStringLiteral("hardwareoutput")), expected) << deviceType;
        EXPECT_EQ(Tebil::maxOutputCount(*q), deviceType == 154 ? 4 : 6);
    }
    // The amplifiers live only inside the loop, so the context must not keep their address when
    // the next preset is made.
    mContext->setAmplifier(nullptr);
    EXPECT_EQ(Tebil::maxOutputCount(*preset(2000)), 4);
}
