#include "hmxtestsupport.h"
#include "testutil.h"

#include "tebik/binpreset/hmx/hmxpresetbinaryfilemapper.h"
#include "tebik/binpreset/hmx/hmxuserpresetbinaryfilemapper.h"
#include "tebik/dsp/filters/iirfilter.h"
#include "tebik/dsp/filters/itemfilters.h"

#include <QtEndian>

#include <cmath>

using HmxBin::UserPresetBinaryFileMapper;
using Tebik::DPreset;
using Tebik::TreeItem;

namespace {

const Tebik::PresetDescription *userDescription() { return &HmxTest::descriptions().user; }

struct Image
{
    QByteArray bytes;

    quint8 u8(int at) const { return quint8(bytes.at(at)); }
    quint16 u16(int at) const { return qFromLittleEndian<quint16>(bytes.constData() + at); }
    quint32 u32(int at) const { return qFromLittleEndian<quint32>(bytes.constData() + at); }
    int device() const { return int(u32(24)); }
    int output(int o) const { return int(u32(device() + 8)) + 60 * o; }
    int outputEq(int o, int j) const { return int(u32(output(o) + 4)) + 12 * j; }
    quint16 eqFlags(int o, int j) const { return u16(outputEq(o, j) + 4); }
    quint8 filterFlags(int o, int j) const { return u8(int(u32(output(o) + 8)) + 8 * j + 7); }
};

void set(TreeItem *item, const QString &tag, const QVariant &value, int n = 0)
{
    item->child(tag, n)->setValue(value);
}

void fillEq(TreeItem *eq, int n)
{
    eq->setChildBinaryValue(QStringLiteral("eqtype"), n % 11);
    set(eq, QStringLiteral("frequency"), 200.5 + 100 * n);
    set(eq, QStringLiteral("gain"), -6.0 + 0.5 * n);
    set(eq, QStringLiteral("quality"), 1.25 + 0.25 * n);
    set(eq, QStringLiteral("active"), n % 2 == 1);
}

TreeItem *addFilter(TreeItem *output, int order, bool active, double frequency = 1000.0)
{
    TreeItem *f = output->addChild(QStringLiteral("filter"));
    f->setChildBinaryValue(QStringLiteral("filtertype"), 0);
    f->setChildBinaryValue(QStringLiteral("characteristic"), 2);
    set(f, QStringLiteral("order"), order);
    set(f, QStringLiteral("frequency"), frequency);
    set(f, QStringLiteral("active"), active);
    return f;
}

void addLimiters(TreeItem *output, bool withAmp)
{
    TreeItem *peak = output->addChild(QStringLiteral("peaklimiter"));
    set(peak, QStringLiteral("powerthreshold"), 300.0);
    set(peak, QStringLiteral("active"), true);
    TreeItem *rms = output->addChild(QStringLiteral("rmslimiter"));
    set(rms, QStringLiteral("timeconstant"), 40.0);
    set(rms, QStringLiteral("release-rate"), 3.5);
    set(rms, QStringLiteral("powerthreshold"), 150.0);
    set(rms, QStringLiteral("active"), true);
    if (withAmp) {
        output->addChild(QStringLiteral("maxw"))->setValue(400.0);
        output->addChild(QStringLiteral("impedance"))->setValue(6.5);
        output->addChild(QStringLiteral("extgain"))->setValue(28.5);
    }
}

class HmxUserMapper : public ::testing::Test
{
protected:
    std::unique_ptr<DPreset> preset = HmxTest::newPreset(userDescription(), 6501);
    const UserPresetBinaryFileMapper mapper{userDescription()};

    TreeItem *device() const { return preset->deviceItem(); }
    TreeItem *output(int o) const { return device()->child(QStringLiteral("output"), o); }
    void setCount(const QString &tag, int n) { preset->setChildCount({QStringLiteral("device")}, tag, n); }
};

TEST_F(HmxUserMapper, ImageHasTwoLimitersAndNoCoefficients)
{
    setCount(QStringLiteral("input"), 2);
    setCount(QStringLiteral("output"), 3);
    const Image image{mapper.treeToBinary(*preset)};
    EXPECT_EQ(image.u32(8), 1u) << "format version";
    EXPECT_EQ(image.u32(28), 6501u);
    EXPECT_EQ(image.u8(52), 20);
    EXPECT_EQ(image.u8(53), 32);
    EXPECT_EQ(image.u8(55), 2);
    EXPECT_EQ(image.u8(56), 2);
    EXPECT_EQ(image.u8(57), 3);
    EXPECT_EQ(image.u8(59), 0);
    EXPECT_EQ(image.u16(50) & 0x8000, 0x8000);
    EXPECT_EQ(int(image.u32(16)) + 24, image.bytes.size()) << "the image ends with the name field";
    EXPECT_EQ(int(image.u32(image.device() + 16)), image.bytes.size());
}

TEST_F(HmxUserMapper, EveryChangedItemReadsBack)
{
    set(device(), QStringLiteral("name"), QStringLiteral("Evening"));
    TreeItem *base = device()->child(QStringLiteral("base"));
    set(base, QStringLiteral("preset-idx"), 7);
    setCount(QStringLiteral("input"), 2);
    setCount(QStringLiteral("stereo-link"), 1);
    set(device(), QStringLiteral("stereo-link"), true);
    setCount(QStringLiteral("output"), 2);
    for (int i = 0; i < 2; ++i) {
        TreeItem *in = device()->child(QStringLiteral("input"), i);
        set(in, QStringLiteral("gain"), -4.5 - i);
        set(in, QStringLiteral("delay"), 33 + i);
        set(in, QStringLiteral("mute"), true);
        fillEq(in->addChild(QStringLiteral("eq")), i);
        fillEq(in->addChild(QStringLiteral("eq")), i + 3);
    }
    for (int o = 0; o < 2; ++o) {
        TreeItem *out = output(o);
        set(out, QStringLiteral("post-fir-delay"), 12 + o);
        set(out, QStringLiteral("gain"), 2.5 - o);
        set(out, QStringLiteral("active"), true);
        set(out, QStringLiteral("mute"), true);
        set(out, QStringLiteral("phase-inversion"), true);
        fillEq(out->addChild(QStringLiteral("eq")), 5 + o);
        addFilter(out, 3, true, 800.5);
        addFilter(out, 2, false, 90.0);
    }
    addLimiters(output(0), true);

    const QByteArray image = mapper.treeToBinary(*preset);
    EXPECT_EQ(Image{image}.u8(47), 7) << "base preset index";
    auto back = mapper.binaryToTree(image);
    EXPECT_EQ(back->configTypeId(), 6501);
    const QMap<QString, QString> expected = HmxTest::flatten(*preset);
    const QMap<QString, QString> actual = HmxTest::flatten(*back);
    EXPECT_EQ(actual, expected);
    EXPECT_EQ(back->deviceItem()->child(QStringLiteral("base"))->childValue(QStringLiteral("preset-idx")).toInt(), 7);
}

TEST_F(HmxUserMapper, LimiterPairMakesTheOutputConfigurable)
{
    setCount(QStringLiteral("output"), 3);
    addLimiters(output(0), true);
    addLimiters(output(1), false);
    output(2)->addChild(QStringLiteral("peaklimiter"));

    const Image image{mapper.treeToBinary(*preset)};
    EXPECT_EQ(image.u16(image.output(0) + 56) & 0x0600, 0x0600);
    EXPECT_EQ(image.u16(image.output(1) + 56) & 0x0600, 0x0200) << "no amplifier without maxw";
    EXPECT_EQ(image.u16(image.output(2) + 56) & 0x0600, 0x0000);
    const int peak0 = int(image.u32(image.output(0) + 16));
    EXPECT_EQ(image.u16(peak0 + 8), 300);
    EXPECT_EQ(image.u8(peak0 + 10), 1);
    const int rms0 = int(image.u32(image.output(0) + 20));
    EXPECT_EQ(image.u16(rms0 + 4), 40);
    EXPECT_EQ(image.u16(rms0 + 6), 350);
    EXPECT_EQ(image.u16(rms0 + 8), 150);
    EXPECT_EQ(image.bytes.mid(int(image.u32(peak0)), 12), QByteArray(12, '\0')) << "band filters stay empty";

    auto back = mapper.binaryToTree(image.bytes);
    const QStringList limiterTags{QStringLiteral("extgain"), QStringLiteral("maxw"), QStringLiteral("impedance"),
                                  QStringLiteral("peaklimiter"), QStringLiteral("rmslimiter")};
    for (const QString &tag : limiterTags) {
        EXPECT_EQ(back->deviceItem()->child(QStringLiteral("output"), 0)->childCount(tag), 1) << tag.toStdString();
        EXPECT_EQ(back->deviceItem()->child(QStringLiteral("output"), 2)->childCount(tag), 0) << tag.toStdString();
    }
    TreeItem *read = back->deviceItem()->child(QStringLiteral("output"), 0);
    EXPECT_DOUBLE_EQ(read->childValue(QStringLiteral("maxw")).toDouble(), 400.0);
    EXPECT_DOUBLE_EQ(read->childValue(QStringLiteral("impedance")).toDouble(), 6.5);
    EXPECT_DOUBLE_EQ(read->child(QStringLiteral("rmslimiter"))->childValue(QStringLiteral("release-rate")).toDouble(), 3.5);
}

struct LimiterCountCase
{
    const char *name;
    quint8 limiterCount;
    const char *error; // null: reads
};

class HmxUserMapperLimiterCount : public ::testing::TestWithParam<LimiterCountCase>
{
};

TEST_P(HmxUserMapperLimiterCount, OnlyNoneOrAPairIsRead)
{
    const LimiterCountCase &c = GetParam();
    auto preset = HmxTest::newPreset(userDescription(), 6501);
    addLimiters(preset->deviceItem()->child(QStringLiteral("output")), true);
    const UserPresetBinaryFileMapper mapper(userDescription());
    QByteArray image = mapper.treeToBinary(*preset);
    image[55] = char(c.limiterCount);
    if (!c.error) {
        auto back = mapper.binaryToTree(image);
        const int expected = c.limiterCount == 2 ? 1 : 0;
        EXPECT_EQ(back->deviceItem()->child(QStringLiteral("output"))->childCount(QStringLiteral("peaklimiter")),
                  expected);
        return;
    }
    try {
        mapper.binaryToTree(image);
        FAIL() << "limiter count " << int(c.limiterCount) << " accepted";
    } catch (const Tebik::TreeImportFailure &e) {
        EXPECT_EQ(e.message(), QString::fromLatin1(c.error));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Counts, HmxUserMapperLimiterCount,
    ::testing::Values(LimiterCountCase{"None", 0, nullptr}, LimiterCountCase{"Pair", 2, nullptr},
                      LimiterCountCase{"Three", 3, "Unsupported number of limiters in User Preset: 3"}),
    [](const ::testing::TestParamInfo<LimiterCountCase> &info) { return std::string(info.param.name); });

TEST_F(HmxUserMapper, FullPresetImageIsRefused)
{
    const HmxBin::PresetBinaryFileMapper fullMapper(&HmxTest::descriptions().full);
    auto full = HmxTest::newPreset(&HmxTest::descriptions().full, 6500);
    try {
        mapper.binaryToTree(fullMapper.treeToBinary(*full));
        FAIL() << "full preset image accepted";
    } catch (const Tebik::TreeImportFailure &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Unsupported number of limiters in User Preset: 4"));
    }
}

// A full preset whose output 0 has special filters of the given maximum orders, and one ordinary filter.
std::unique_ptr<DPreset> basePreset(const QList<int> &specialMaxOrders)
{
    auto base = HmxTest::newPreset(&HmxTest::descriptions().full, 6500);
    TreeItem *out = base->deviceItem()->child(QStringLiteral("output"));
    TreeItem *ordinary = addFilter(out, 2, true);
    set(ordinary, QStringLiteral("max-order"), 8);
    for (int maxOrder : specialMaxOrders) {
        TreeItem *f = addFilter(out, 2, false);
        set(f, QStringLiteral("is-special"), true);
        set(f, QStringLiteral("max-order"), maxOrder);
    }
    return base;
}

TEST_F(HmxUserMapper, SpecialFiltersOfTheBasePresetSizeTheSections)
{
    auto base = basePreset({4, 10});
    preset->setContext(std::make_shared<HmxTest::BasePresetContext>(base.get()));
    TreeItem *out = output(0);
    fillEq(out->addChild(QStringLiteral("eq")), 1);
    TreeItem *designed = addFilter(out, 4, true, 1200.0); // two sections
    addFilter(out, 2, false);

    const Image image{mapper.treeToBinary(*preset)};
    EXPECT_EQ(image.eqFlags(0, 0) & 0xC000, 0xC000) << "the EQ comes first";
    const auto design = Tebik::crossoverIirFromItem(designed, 48000.0);
    ASSERT_EQ(design->sections().size(), 2u);
    for (int k = 0; k < 2; ++k) {
        const Tebik::BiquadParam &section = design->sections().at(std::size_t(k))->param();
        const int at = image.outputEq(0, 1 + k);
        EXPECT_EQ(image.u16(at + 4), quint16(0x9000 | (section.eqtype << 8))) << "section " << k;
        EXPECT_EQ(image.u16(at + 8), quint16(std::lround(section.frequency * 2)));
        EXPECT_EQ(image.u32(at), quint32(std::lround(section.quality * 400)));
    }
    for (int j = 3; j <= 7; ++j)
        EXPECT_EQ(image.eqFlags(0, j), 0x8000) << "record " << j << " in use, not designed";
    EXPECT_EQ(image.eqFlags(0, 8), 0);
    EXPECT_EQ(image.filterFlags(0, 0) & 0x03, 0x03);
    EXPECT_EQ(image.filterFlags(0, 1) & 0x03, 0x02);

    auto back = mapper.binaryToTree(image.bytes);
    EXPECT_EQ(back->deviceItem()->child(QStringLiteral("output"))->childCount(QStringLiteral("eq")), 1);
    EXPECT_EQ(back->deviceItem()->child(QStringLiteral("output"))->childCount(QStringLiteral("filter")), 2);
}

TEST_F(HmxUserMapper, WithoutBasePresetOnlyTheFilterRecordsAreWritten)
{
    addFilter(output(0), 4, true);
    const Image image{mapper.treeToBinary(*preset)};
    EXPECT_EQ(image.eqFlags(0, 0), 0);
    EXPECT_EQ(image.filterFlags(0, 0) & 0x03, 0x03);
}

TEST_F(HmxUserMapper, SurplusSpecialBaseFiltersAreSkipped)
{
    auto base = basePreset({4, 6});
    preset->setContext(std::make_shared<HmxTest::BasePresetContext>(base.get()));
    addFilter(output(0), 2, false);
    const Image image{mapper.treeToBinary(*preset)};
    EXPECT_EQ(image.eqFlags(0, 0), 0x8000);
    EXPECT_EQ(image.eqFlags(0, 1), 0x8000);
    EXPECT_EQ(image.eqFlags(0, 2), 0) << "nothing for base filters without a user filter";
}

} // namespace
