#include "tebik/config/presettreefunctions.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"

#include "testutil.h"

#include <QDir>
#include <QSignalSpy>

#include <functional>
#include <memory>

using Tebik::DPreset;
using Tebik::TIAddr;
using Tebik::TIBAList;

namespace {

TIAddr addr(const char *text)
{
    return TIAddr::fromString(QString::fromLatin1(text));
}

TIBAList patterns(const char *text)
{
    return TIBAList::fromString(QString::fromLatin1(text));
}

// Presets of configuration type 6500 from the embedded descriptions.
class PresetTreeFunctions : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Tebil::DCRUniversal::clearRegistrations();
        sRepo = new Tebil::DCRUniversal();
    }
    static void TearDownTestSuite()
    {
        delete sRepo;
        sRepo = nullptr;
    }

    //! A preset with the given outputs, each holding eqPerOutput EQ bands whose
    //! gains are base + output index + band index / 10.
    static std::unique_ptr<DPreset> preset(int outputs, int eqPerOutput, double base)
    {
        std::unique_ptr<DPreset> p = sRepo->createOwnedPreset(6500);
        p->setChildCount(addr("/device"), QStringLiteral("output"), outputs);
        for (int o = 0; o < outputs; ++o) {
            const TIAddr output = addr("/device").child(QStringLiteral("output"), o);
            p->setChildCount(output, QStringLiteral("eq"), eqPerOutput);
            for (int e = 0; e < eqPerOutput; ++e)
                p->setValue(output.child(QStringLiteral("eq"), e).child(QStringLiteral("gain")), base + o + e / 10.0);
        }
        return p;
    }

    static QList<double> eqGains(const DPreset &p)
    {
        QList<double> gains;
        const QVariantList values = Tebik::valuesUnder(p, patterns("/device/output[*]/eq[*]/gain"));
        for (const QVariant &v : values)
            gains << v.toDouble();
        return gains;
    }

    static Tebil::DCRUniversal *sRepo;
};
Tebil::DCRUniversal *PresetTreeFunctions::sRepo = nullptr;

// Names of the signals a preset emits, in order.
class SignalLog
{
public:
    explicit SignalLog(DPreset &p)
    {
        QObject::connect(&p, &DPreset::presetAboutToChange, &mContext, [this] { mNames << QStringLiteral("about"); });
        QObject::connect(&p, &DPreset::presetChanged, &mContext, [this] { mNames << QStringLiteral("changed"); });
        QObject::connect(&p, &DPreset::structureChanged, &mContext,
                         [this](const TIAddr &parent, Tebik::ChangeType type, const TIAddr &rel) {
                             mNames << QStringLiteral("structure %1 %2 %3").arg(parent.toString()).arg(int(type)).arg(rel.toString());
                         });
    }
    QStringList mNames;

private:
    QObject mContext;
};

} // namespace

TEST_F(PresetTreeFunctions, CopyValues)
{
    const std::unique_ptr<DPreset> source = preset(2, 2, 1.0);
    const std::unique_ptr<DPreset> target = preset(2, 2, -5.0);
    Tebik::copyPresetValuesUnder(*source, *target, patterns("/device/output[1]/eq[*]/gain"));
    EXPECT_EQ(eqGains(*target), (QList<double>{-5.0, -4.9, 2.0, 2.1}));

    source->setValue(addr("/device/input[0]/gain"), -12.5);
    source->setValue(addr("/device/input[0]/delay"), 480);
    Tebik::copyValuesBetween(*source, addr("/device/input[0]"), *target, addr("/device/output[1]"),
                             {addr("/gain"), addr("/delay")});
    EXPECT_EQ(target->value(addr("/device/output[1]/gain")).toDouble(), -12.5);
    EXPECT_EQ(target->value(addr("/device/output[1]/delay")).toInt(), 480);
    EXPECT_THROW(Tebik::copyValuesBetween(*source, TIAddr(), *target, TIAddr(), {addr("/device/output[1]/eq[5]/gain")}),
                 Tebik::ChildNotFoundError);
}

TEST_F(PresetTreeFunctions, CopyChildrenReplacesOneFamily)
{
    const std::unique_ptr<DPreset> source = preset(2, 3, 1.0);
    const std::unique_ptr<DPreset> target = preset(1, 1, -5.0);
    SignalLog log(*target);
    Tebik::copyChildren(*source, addr("/device/output[1]"), *target, addr("/device/output[0]"), QStringLiteral("eq"));
    EXPECT_EQ(eqGains(*target), (QList<double>{2.0, 2.1, 2.2}));
    EXPECT_EQ(log.mNames.size(), 1);
    EXPECT_TRUE(log.mNames.value(0).startsWith(QStringLiteral("structure /device[0]/output[0]")));
}

TEST_F(PresetTreeFunctions, CopyMatchingSubtreesBracketsTheChange)
{
    const std::unique_ptr<DPreset> source = preset(2, 1, 1.0);
    const std::unique_ptr<DPreset> target = preset(2, 3, -5.0);
    SignalLog log(*target);
    Tebik::copyMatchingSubtrees(*source, *target, patterns("/device/output[*]/eq[*]"));
    EXPECT_EQ(eqGains(*target), (QList<double>{1.0, 2.0}));
    ASSERT_EQ(log.mNames.size(), 4);
    EXPECT_EQ(log.mNames.first(), QStringLiteral("about"));
    EXPECT_EQ(log.mNames.last(), QStringLiteral("changed"));
    EXPECT_TRUE(log.mNames.at(1).startsWith(QStringLiteral("structure /device[0]/output[0] %1").arg(int(Tebik::Add))));
}

TEST_F(PresetTreeFunctions, CopyMatchingSubtreesLosesNothingWhenAParentIsMissing)
{
    const std::unique_ptr<DPreset> source = preset(3, 2, 1.0);
    const std::unique_ptr<DPreset> target = preset(2, 2, -5.0);
    SignalLog log(*target);
    EXPECT_THROW(Tebik::copyMatchingSubtrees(*source, *target, patterns("/device/output[*]/eq[*]")),
                 Tebik::ChildNotFoundError);
    EXPECT_EQ(eqGains(*target), (QList<double>{-5.0, -4.9, -4.0, -3.9})) << "target unchanged";
    EXPECT_TRUE(log.mNames.isEmpty());
}

TEST_F(PresetTreeFunctions, CopyWithinOnePreset)
{
    const std::unique_ptr<DPreset> p = preset(2, 2, 1.0);
    Tebik::copyMatchingSubtrees(*p, *p, patterns("/device/output[*]/eq[*]"));
    EXPECT_EQ(eqGains(*p), (QList<double>{1.0, 1.1, 2.0, 2.1}));
    EXPECT_EQ(Tebik::copyChildrenMatching(*p, *p, patterns("/device/output[*]"), QStringLiteral("eq")), 0);
    EXPECT_EQ(eqGains(*p), (QList<double>{1.0, 1.1, 2.0, 2.1}));
}

TEST_F(PresetTreeFunctions, CopyChildrenMatchingPairsByPosition)
{
    const struct
    {
        int sourceOutputs;
        int targetOutputs;
        int result;
        QList<double> gains;
    } cases[] = {
        {3, 2, 2, {1.0, 1.1, 2.0, 2.1}},
        {2, 3, 1, {1.0, 1.1, 2.0, 2.1, -3.0}},
        {2, 2, 0, {1.0, 1.1, 2.0, 2.1}},
    };
    for (const auto &c : cases) {
        const std::unique_ptr<DPreset> source = preset(c.sourceOutputs, 2, 1.0);
        const std::unique_ptr<DPreset> target = preset(c.targetOutputs, 1, -5.0);
        EXPECT_EQ(Tebik::copyChildrenMatching(*source, *target, patterns("/device/output[*]"), QStringLiteral("eq")),
                  c.result);
        EXPECT_EQ(eqGains(*target), c.gains) << c.sourceOutputs << "/" << c.targetOutputs;
    }
}

TEST_F(PresetTreeFunctions, PresetsEqualUnderComparesInDepth)
{
    const std::unique_ptr<DPreset> a = preset(2, 2, 1.0);
    const std::unique_ptr<DPreset> b = preset(2, 2, 1.0);
    const TIBAList outputs = patterns("/device/output[*]");
    EXPECT_TRUE(Tebik::presetsEqualUnder(*a, *b, outputs));

    b->setValue(addr("/device/input[0]/gain"), 3.0);
    EXPECT_TRUE(Tebik::presetsEqualUnder(*a, *b, outputs)) << "a difference outside the matched items";
    b->setValue(addr("/device/output[1]/eq[1]/quality"), 2.0);
    EXPECT_FALSE(Tebik::presetsEqualUnder(*a, *b, outputs)) << "a difference below a matched item";
    EXPECT_TRUE(Tebik::presetsEqualUnder(*a, *b, patterns("/device/output[*]/eq[*]/gain")));

    const std::unique_ptr<DPreset> c = preset(2, 3, 1.0);
    EXPECT_FALSE(Tebik::presetsEqualUnder(*a, *c, patterns("/device/output[*]/eq[*]/gain")))
        << "different address lists";
    EXPECT_FALSE(Tebik::presetsEqualUnder(*a, *c, patterns("/device/output[0]"))) << "different child counts";
}

TEST_F(PresetTreeFunctions, QueriesAndWrites)
{
    const std::unique_ptr<DPreset> p = preset(2, 2, 1.0);
    EXPECT_EQ(Tebik::valuesUnder(*p, patterns("/device/output[*]/eq[0]/gain")), (QVariantList{1.0, 2.0}));
    EXPECT_TRUE(Tebik::valuesUnder(*p, patterns("/device/output[5]/gain")).isEmpty());

    int calls = 0;
    EXPECT_TRUE(Tebik::anyValueMatches(*p, patterns("/device/output[*]/eq[*]/gain"), [&calls](const QVariant &v) {
        ++calls;
        return v.toDouble() > 1.05;
    }));
    EXPECT_EQ(calls, 2) << "stops at the first match";
    EXPECT_FALSE(Tebik::anyValueMatches(*p, patterns("/device/output[*]/eq[*]/gain"),
                                        [](const QVariant &v) { return v.toDouble() > 100; }));
    EXPECT_FALSE(Tebik::anyValueMatches(*p, patterns("/device/output[7]/gain"), {}));
    EXPECT_THROW(Tebik::anyValueMatches(*p, patterns("/device/output[*]/gain"), {}), std::bad_function_call);

    EXPECT_EQ(Tebik::treeItemAt(nullptr, addr("/device/output[0]")), nullptr);
    EXPECT_EQ(Tebik::treeItemAt(p.get(), TIAddr()), nullptr);
    EXPECT_EQ(Tebik::treeItemAt(p.get(), addr("/device/output[2]")), nullptr);
    ASSERT_NE(Tebik::treeItemAt(p.get(), addr("/device/output[1]")), nullptr);
    EXPECT_EQ(Tebik::treeItemAt(p.get(), addr("/device/output[1]"))->xmlTag(), QStringLiteral("output"));

    EXPECT_EQ(Tebik::presetValueText(nullptr, addr("/device/input[0]/gain"), "none"), QStringLiteral("none"));
    EXPECT_EQ(Tebik::presetValueText(p.get(), TIAddr(), "none"), QStringLiteral("none"));
    EXPECT_EQ(Tebik::presetValueText(p.get(), addr("/device/output[2]/gain"), "none"), QStringLiteral("none"));
    EXPECT_EQ(Tebik::presetValueText(p.get(), addr("/device/output[1]/eq[0]/gain"), "none"), QStringLiteral("2"));

    QSignalSpy changes(p.get(), &DPreset::valueChanged);
    EXPECT_FALSE(Tebik::setPresetValueIfPresent(*p, addr("/device/input[9]/gain"), 3.0));
    EXPECT_EQ(changes.count(), 0);
    EXPECT_TRUE(Tebik::setPresetValueIfPresent(*p, addr("/device/input[0]/gain"), 3.0));
    EXPECT_EQ(p->value(addr("/device/input[0]/gain")).toDouble(), 3.0);
    EXPECT_THROW(Tebik::setPresetValueIfPresent(*p, addr("/device/input[0]/gain"), 300.0), Tebik::IllegalItemData)
        << "values are not clamped";

    Tebik::setAllValuesUnder(*p, patterns("/device/output[*]/eq[*]/gain"), -6.0);
    EXPECT_EQ(eqGains(*p), (QList<double>{-6.0, -6.0, -6.0, -6.0}));
}

TEST_F(PresetTreeFunctions, RemoveItem)
{
    const std::unique_ptr<DPreset> p = preset(3, 0, 0.0);
    p->setValue(addr("/device/output[2]/gain"), 7.0);
    QSignalSpy structure(p.get(), &DPreset::structureChanged);
    p->removeItem(addr("/device/output[1]"));
    EXPECT_EQ(p->childCount(addr("/device"), QStringLiteral("output")), 2);
    EXPECT_EQ(p->value(addr("/device/output[1]/gain")).toDouble(), 7.0);
    ASSERT_EQ(structure.count(), 1);
    EXPECT_EQ(structure.at(0).at(1).value<Tebik::ChangeType>(), Tebik::Remove);

    EXPECT_THROW(p->removeItem(addr("/device/output[4]")), Tebik::ChildNotFoundError);
    EXPECT_THROW(p->removeItem(addr("/device/input[3]/gain")), Tebik::ChildNotFoundError);
    EXPECT_THROW(p->removeItem(TIAddr()), Tebik::ChildNotFoundError);
    p->removeItem(addr("/device/output[0]"));
    EXPECT_THROW(p->removeItem(addr("/device/output[0]")), Tebik::IllegalChildArraySizeError) << "below the minimum";
    EXPECT_EQ(p->childCount(addr("/device"), QStringLiteral("output")), 1);
}

TEST_F(PresetTreeFunctions, CrossoverTypeAndSampleRateCodes)
{
    const std::unique_ptr<DPreset> p = preset(1, 0, 0.0);
    EXPECT_EQ(Tebik::presetXoverType(p.get()), 0);
    EXPECT_EQ(Tebik::presetSampleRateCode(p.get()), 1);
    p->setValue(addr("/device/xover-type"), 3); // IIR
    p->setValue(addr("/device/samplerate"), 96000);
    EXPECT_EQ(Tebik::presetXoverType(p.get()), 3);
    EXPECT_EQ(Tebik::presetSampleRateCode(p.get()), 3);

    const std::unique_ptr<DPreset> amp = sRepo->createOwnedPreset(4002);
    EXPECT_EQ(Tebik::presetXoverType(amp.get()), 0);
    EXPECT_EQ(Tebik::presetSampleRateCode(amp.get()), 0);
    EXPECT_EQ(Tebik::presetXoverType(nullptr), 0);
    EXPECT_EQ(Tebik::presetSampleRateCode(nullptr), 0);

    EXPECT_EQ(Tebik::inputsAndOutputsPattern(), patterns("/device/input[*],/device/output[*]"));
    EXPECT_EQ(Tebik::inputsAndOutputsPattern().size(), 2);
}

TEST_F(PresetTreeFunctions, PresetValueFlagFallsBackWithoutAValueAndNeverThrows)
{
    const std::unique_ptr<DPreset> p = preset(2, 1, 0.0);
    p->setValue(addr("/device/output[0]/mute"), true);
    p->setValue(addr("/device/output[1]/mute"), false);
    p->setValue(addr("/device/output[0]/fir"), QVariant::fromValue(Tebik::FloatVector{1.f}));
    const struct
    {
        const DPreset *preset;
        const char *address;
        bool fallback;
        bool expected;
    } rows[] = {
        {nullptr, "/device/output[0]/mute", true, true},
        {nullptr, "/device/output[0]/mute", false, false},
        {p.get(), "", true, true},
        {p.get(), "/device/output[5]/mute", true, true},
        {p.get(), "/device/output[0]/nothing-here", true, true},
        {p.get(), "/device/output[0]/mute", false, true},
        {p.get(), "/device/output[1]/mute", true, false},
        {p.get(), "/device/output[0]/fir", true, false},
    };
    for (const auto &row : rows) {
        const TIAddr address = *row.address ? addr(row.address) : TIAddr();
        EXPECT_NO_THROW(EXPECT_EQ(Tebik::presetValueFlag(row.preset, address, row.fallback), row.expected)
                        << row.address << " " << row.fallback);
    }
}
