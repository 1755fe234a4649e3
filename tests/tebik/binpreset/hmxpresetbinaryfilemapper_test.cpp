/*
 * Writes preset trees to binary images with the Hmx mapper, reads them back, and compares either
 * the flattened trees or single fields of the image. The helpers at the top build trees with
 * known, off-default values, and Image follows the offsets stored in the bytes, so layout checks
 * do not depend on the mapper's own reader. The round-trip tests run for types 6500 and 6401; the
 * fixture tests start from a fresh 6500 preset and change one aspect of it. Failure tests either
 * patch bytes of a good image before reading or build a tree the writer has to refuse. The last
 * test goes through the repository, which needs the family's mappers registered first.
 */
#include "hmxtestsupport.h"
#include "logcapture.h"
#include "testutil.h"

#include "tebik/binpreset/binarycrc.h"
#include "tebik/binpreset/hmx/hmxpresetbinaryfilemapper.h"
#include "tebik/binpreset/hmx/hmxregistration.h"
#include "tebik/binpreset/hmx/hmxuserpresetbinaryfilemapper.h"
#include "tebik/binpreset/mappermath.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/dsp/filters/iirfilter.h"
#include "tebik/dsp/filters/itemfilters.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstring>

using HmxBin::PresetBinaryFileMapper;
using Tebik::DPreset;
using Tebik::TreeItem;

namespace {

const Tebik::PresetDescription *full() { return &HmxTest::descriptions().full; }
const Tebik::PresetDescription *module() { return &HmxTest::descriptions().module; }

// Reads fields of a written image by their documented offsets.
struct Image
{
    // Accessors below take absolute byte positions and do no range check of their own, so a test
    // has to keep within the image.
    QByteArray bytes;

    quint8 u8(int at) const { return quint8(bytes.at(at)); }
    quint16 u16(int at) const { return qFromLittleEndian<quint16>(bytes.constData() + at); }
    // Multi-byte fields are little-endian and are read from raw bytes, so a field needs no
    // alignment and the result is the same on any host.
    quint32 u32(int at) const { return qFromLittleEndian<quint32>(bytes.constData() + at); }
    void setU8(int at, quint8 v) { bytes[at] = char(v); }
    // Offsets stored in the image count from its start, not from the record holding them. To reach
    // EQ 2 of output 1, take the device offset at 24, the output table offset at device + 8, add
    // 60 for the second record, read the EQ table offset at + 4 of it, and add 2 * 12.
    int device() const { return int(u32(24)); }
    int output(int o) const { return int(u32(device() + 8)) + 60 * o; }
    int input(int i) const { return int(u32(device() + 4)) + 28 * i; }
    int outputEq(int o, int j) const { return int(u32(output(o) + 4)) + 12 * j; }
    // The flag word sits at + 4 of a 12-byte EQ record; zero there means the slot is unused.
    quint16 eqFlags(int o, int j) const { return u16(outputEq(o, j) + 4); }
    // A band record starts with the offset of its own EQ record; its settings follow from + 4 on.
    int peakBand(int o, int j) const { return int(u32(output(o) + 16)) + 12 * j; }
    int rmsBand(int o, int j) const { return int(u32(output(o) + 20)) + 12 * j; }
};

// Gives a repeatable pattern with differing neighbours, so swapped or shifted coefficients show
// up. With scale 0.3 the first two values are 0 and 0.3 - 0.125 = 0.175; the pattern repeats after
// 39 entries.
Tebik::FloatVector taps(int count, float scale)
{
    Tebik::FloatVector v;
    for (int i = 0; i < count; ++i)
        v.append(scale * float(i % 13) - 0.125f * float(i % 3));
    return v;
}

// Derives each value from n, so an EQ can be recognised again in the image. For n = 4 that is type
// 4, 1100.5 Hz, -6 dB, quality 1.5 and active. The steps are coarse enough to survive storage:
// gain is kept in tenths of a dB, so -6 dB becomes -60 + 800 = 740.
void fillEq(TreeItem *eq, int n, bool special)
{
    eq->setChildBinaryValue(QStringLiteral("eqtype"), n % 11);
    eq->setChildValue(QStringLiteral("frequency"), 100.5 + 250 * n);
    eq->setChildValue(QStringLiteral("gain"), -12.0 + 1.5 * n);
    eq->setChildValue(QStringLiteral("quality"), 0.5 + 0.25 * n);
    eq->setChildValue(QStringLiteral("active"), n % 2 == 0);
    // Not every description has this tag on an EQ, so the flag is dropped where it is not allowed.
    if (eq->description()->allowsChild(QStringLiteral("is-special")))
        eq->setChildValue(QStringLiteral("is-special"), special);
}

void set(TreeItem *item, const QString &tag, const QVariant &value, int n = 0)
{
    item->child(tag, n)->setValue(value);
}

// Lets one setup routine serve both descriptions: a tag that the item's description lacks is
// skipped instead of being looked up.
void setIfAllowed(TreeItem *item, const QString &tag, const QVariant &value)
{
    if (item->description()->allowsChild(tag))
        set(item, tag, value);
}

// The order is what the filter uses now, while maxOrder sets how many EQ records a special filter
// takes: max-order 4 takes two, even when the order is 2 or the filter is inactive.
TreeItem *addFilter(TreeItem *output, int passType, int characteristic, int order, double frequency, bool active,
                    bool special, int maxOrder = 0)
{
    TreeItem *f = output->addChild(QStringLiteral("filter"));
    f->setChildBinaryValue(QStringLiteral("filtertype"), passType);
    f->setChildBinaryValue(QStringLiteral("characteristic"), characteristic);
    set(f, QStringLiteral("order"), order);
    set(f, QStringLiteral("frequency"), frequency);
    set(f, QStringLiteral("active"), active);
    set(f, QStringLiteral("is-special"), special);
    // Zero means the caller does not care, and max-order then stays as addChild left it.
    if (maxOrder > 0)
        set(f, QStringLiteral("max-order"), maxOrder);
    return f;
}

// Differences every read-back has by design: the device gain is never written,
// and the crossover type always reads as "Custom".
QMap<QString, QString> comparable(const DPreset &preset)
{
    QMap<QString, QString> map = HmxTest::flatten(preset);
    map.remove(QStringLiteral("/device[0]/gain[0]"));
    map.remove(QStringLiteral("/device[0]/xover-type[0]"));
    return map;
}

// Compares in two passes, because looking up the expected keys alone would not reveal items that
// reading invented. Failures are non-fatal, so one run lists every differing path.
void expectSameTrees(const QMap<QString, QString> &expected, const QMap<QString, QString> &actual)
{
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (!actual.contains(it.key()))
            ADD_FAILURE() << "missing after reading: " << it.key().toStdString();
        else
            EXPECT_EQ(actual.value(it.key()), it.value()) << it.key().toStdString();
    }
    for (auto it = actual.cbegin(); it != actual.cend(); ++it) {
        if (!expected.contains(it.key()))
            ADD_FAILURE() << "extra after reading: " << it.key().toStdString();
    }
}

// A preset with a value off its default in every item the image carries.
void changeEverything(DPreset &preset)
{
    TreeItem *device = preset.deviceItem();
    // Tells the two descriptions apart by what they allow. The name hides the function full() for
    // the rest of this function.
    const bool full = device->description()->allowsChild(QStringLiteral("hardwareoutput"));
    set(device, QStringLiteral("name"), QStringLiteral("Changed"));
    set(device, QStringLiteral("samplerate"), QStringLiteral("96000"));
    set(device, QStringLiteral("analog-gain"), -10.5);
    set(device, QStringLiteral("aes-gain"), 12.5);
    set(device, QStringLiteral("ultimo-gain"), -20.0);
    set(device, QStringLiteral("auto-pre-delay"), false);
    set(device, QStringLiteral("fallback-to-analog"), true);
    set(device, QStringLiteral("fallback-to-aes"), true);

    const Tebik::TIAddr deviceAddr{QStringLiteral("device")};
    preset.setChildCount(deviceAddr, QStringLiteral("input"), 2);
    if (full) {
        // Reading derives the number of links from the number of inputs, so two inputs have to go
        // with one link here or the trees would differ in their keys.
        preset.setChildCount(deviceAddr, QStringLiteral("stereo-link"), 1);
        set(device, QStringLiteral("stereo-link"), true);
    }
    for (int i = 0; i < 2; ++i) {
        TreeItem *in = device->child(QStringLiteral("input"), i);
        set(in, QStringLiteral("gain"), -6.5 + i);
        set(in, QStringLiteral("delay"), 100 + i);
        in->child(QStringLiteral("inputtype"))->setBinaryValue(3 + i);
        set(in, QStringLiteral("mute"), true);
        set(in, QStringLiteral("phase-inversion"), true);
        // The special EQ is added first on purpose: the writer puts special EQs ahead of ordinary
        // ones, so on an output another order in the tree would come back rearranged and fail the
        // comparison.
        fillEq(in->addChild(QStringLiteral("eq")), 1 + i, true);
        fillEq(in->addChild(QStringLiteral("eq")), 2 + i, false);
        fillEq(in->addChild(QStringLiteral("eq")), 3 + i, false);
    }

    if (full)
        preset.setChildCount(deviceAddr, QStringLiteral("output"), 2);
    // Taken after the output count is changed, since the list is a snapshot and would miss outputs
    // added later. Without the full description the count stays as the preset came.
    const QList<TreeItem *> outputs = device->children(QStringLiteral("output"));
    for (int o = 0; o < outputs.size(); ++o) {
        TreeItem *out = outputs.at(o);
        set(out, QStringLiteral("gain"), -3.5 - o);
        set(out, QStringLiteral("delay"), 200 + o);
        set(out, QStringLiteral("post-fir-delay"), 50);
        set(out, QStringLiteral("pre-fir-delay"), 150 + o);
        set(out, QStringLiteral("measurement-id"), 7 + o);
        set(out, QStringLiteral("impedance"), 8.0);
        set(out, QStringLiteral("maxv"), 12.34);
        set(out, QStringLiteral("maxw"), 500.0);
        set(out, QStringLiteral("extgain"), 32.5);
        // Values depend on o wherever possible, so that a mix-up between two output records is
        // noticed.
        out->child(QStringLiteral("inputtype"))->setBinaryValue(5 + o);
        set(out, QStringLiteral("mute"), true);
        set(out, QStringLiteral("phase-inversion"), true);
        set(out, QStringLiteral("ignoredbypowerlimiter"), true);
        out->child(QStringLiteral("limiter-type"))->setBinaryValue(1);
        setIfAllowed(out, QStringLiteral("is-special"), true);
        setIfAllowed(out, QStringLiteral("limiter-configurable"), true);
        setIfAllowed(out, QStringLiteral("is-user-amp"), true);
        // Output 0 gets 16 coefficients and output 1 gets 8; further outputs get none, which also
        // covers an empty list next to filled ones.
        const int tapCount = o < 2 ? 16 / (o + 1) : 0;
        if (tapCount > 0)
            set(out, QStringLiteral("fir"), QVariant::fromValue(taps(tapCount, 0.01f * float(o + 1))));

        fillEq(out->addChild(QStringLiteral("eq")), 4 + o, true);
        fillEq(out->addChild(QStringLiteral("eq")), 5 + o, false);
        fillEq(out->addChild(QStringLiteral("eq")), 6 + o, false);
        // The special filter is left to the full description, and it comes before the ordinary
        // one, as in the slot order of the image.
        if (full)
            addFilter(out, 0, 3, 2, 2500.0, true, true, 4);
        TreeItem *f = addFilter(out, 1, 2, 4, 150.5, true, false);
        if (full)
            set(f, QStringLiteral("max-order"), 6);

        for (int j = 0; j < 2; ++j) {
            // The two bands and their EQs already exist in a new preset, so they are looked up and
            // changed rather than added.
            TreeItem *peak = out->child(QStringLiteral("band-peaklimiter"), j);
            fillEq(peak->child(QStringLiteral("eq")), 7 + j, false);
            set(peak, QStringLiteral("attack-rate"), 150.0 + j);
            set(peak, QStringLiteral("release-rate"), 12.5);
            set(peak, QStringLiteral("threshold-vpk"), 40.0); // 100 W into 8 ohms
            set(peak, QStringLiteral("active"), true);
            set(peak, QStringLiteral("lookahead"), false);
            TreeItem *rms = out->child(QStringLiteral("band-rmslimiter"), j);
            fillEq(rms->child(QStringLiteral("eq")), 8 + j, false);
            set(rms, QStringLiteral("timeconstant"), 30.0 + j);
            set(rms, QStringLiteral("release-rate"), 7.25);
            set(rms, QStringLiteral("powerthreshold"), 800.0 + j);
            set(rms, QStringLiteral("active"), true);
        }

        TreeItem *x = out->child(QStringLiteral("crossover-fir"));
        set(x, QStringLiteral("active"), true);
        set(x, QStringLiteral("low-pass-only"), true);
        set(x, QStringLiteral("use-optimizer"), true);
        x->child(QStringLiteral("equalize-measurement"))->setBinaryValue(2); // "Off"
        // The two entries of characteristic, order and frequency get different values, so swapping
        // index 0 and 1 would be caught.
        x->child(QStringLiteral("characteristic"), 0)->setBinaryValue(2);
        x->child(QStringLiteral("characteristic"), 1)->setBinaryValue(3);
        x->child(QStringLiteral("order"), 0)->setBinaryValue(3);
        x->child(QStringLiteral("order"), 1)->setBinaryValue(5);
        x->child(QStringLiteral("frequency"), 0)->setValue(80.5);
        x->child(QStringLiteral("frequency"), 1)->setValue(2000.0);
        set(x, QStringLiteral("target-delay"), 12.3);
        set(x, QStringLiteral("smoothing-oct-fraction"), 6);
        set(x, QStringLiteral("algorithm-id"), 3);
        set(x, QStringLiteral("target-spl"), 20.5); // the image keeps it in one byte
        if (tapCount > 0)
            set(x, QStringLiteral("taps"), tapCount);
    }

    if (full) {
        // One hardware output is mapped and the other is not; -1 stands for no output map and has
        // its own encoding in the image.
        preset.setChildCount(deviceAddr, QStringLiteral("hardwareoutput"), 2);
        set(device->child(QStringLiteral("hardwareoutput"), 0), QStringLiteral("output-map"), 1);
        set(device->child(QStringLiteral("hardwareoutput"), 0), QStringLiteral("phase-inversion"), true);
        set(device->child(QStringLiteral("hardwareoutput"), 1), QStringLiteral("output-map"), -1);
    }
}

struct TypeCase
{
    const char *name;
    int configType;
    // A function rather than a pointer to the description, so the description is fetched while the
    // test runs and not when the parameter list is put together.
    const Tebik::PresetDescription *(*description)();
};

class HmxMapperRoundTrip : public ::testing::TestWithParam<TypeCase>
{
};

// An untouched preset has to survive as well, because its empty lists and default values take
// other paths than the filled ones.
TEST_P(HmxMapperRoundTrip, DefaultPresetReadsBack)
{
    const TypeCase &c = GetParam();
    const PresetBinaryFileMapper mapper(c.description());
    auto preset = HmxTest::newPreset(c.description(), c.configType);
    const QByteArray image = mapper.treeToBinary(*preset);
    auto back = mapper.binaryToTree(image);
    EXPECT_EQ(back->configTypeId(), c.configType);
    // A default 100 dB target level does not fit the image's one byte.
    QMap<QString, QString> expected = comparable(*preset);
    QMap<QString, QString> actual = comparable(*back);
    // The target level is removed from both sides, since a mismatch there is expected. keys()
    // returns a copy, which is why entries can be removed from the map inside the loop.
    for (auto *map : {&expected, &actual}) {
        for (const QString &key : map->keys()) {
            if (key.endsWith(QLatin1String("/target-spl[0]")))
                map->remove(key);
        }
    }
    expectSameTrees(expected, actual);
    EXPECT_EQ(back->deviceItem()->childValue(QStringLiteral("xover-type")).toInt(), 4) << "always Custom";
}

// Complements the default case: a field that the mapper forgot would read back as its default and
// differ from the changed value here. The few header checks pin the layout itself, which a pure
// round trip cannot, as writer and reader could be wrong in the same way.
TEST_P(HmxMapperRoundTrip, EveryChangedItemReadsBack)
{
    const TypeCase &c = GetParam();
    const PresetBinaryFileMapper mapper(c.description());
    auto preset = HmxTest::newPreset(c.description(), c.configType);
    changeEverything(*preset);
    const QByteArray image = mapper.treeToBinary(*preset);
    const Image view{image};
    EXPECT_EQ(view.u32(8), 4u) << "format version";
    EXPECT_EQ(view.u32(28), quint32(c.configType));
    EXPECT_EQ(view.u16(50) & 0x8000, 0x8000);
    EXPECT_EQ(view.u16(view.device() + 36), 0) << "the device gain is never written";

    auto back = mapper.binaryToTree(image);
    expectSameTrees(comparable(*preset), comparable(*back));

    // Writing what was read gives the same image again, but for the crossover type and so the CRC.
    auto masked = [&](QByteArray bytes) {
        // Bytes 44 and 45 hold the header CRC, and device + 46 and + 47 the crossover type. The
        // CRC covers the device record, so a different crossover type changes it too, and both
        // have to be blanked before comparing.
        for (int at : {44, 45, view.device() + 46, view.device() + 47})
            bytes[at] = 0;
        return bytes;
    };
    EXPECT_EQ(masked(mapper.treeToBinary(*back)), masked(image));
}

INSTANTIATE_TEST_SUITE_P(Types, HmxMapperRoundTrip,
                         ::testing::Values(TypeCase{"Type6500", 6500, &full}, TypeCase{"Type6401", 6401, &module}),
                         [](const ::testing::TestParamInfo<TypeCase> &info) { return std::string(info.param.name); });

class HmxMapper : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture object for each test, so changes to the preset do not leak
    // from one test into the next.
    std::unique_ptr<DPreset> preset = HmxTest::newPreset(full(), 6500);
    const PresetBinaryFileMapper mapper{full()};

    TreeItem *device() const { return preset->deviceItem(); }
    TreeItem *output(int o) const { return device()->child(QStringLiteral("output"), o); }
    void setOutputs(int n) { preset->setChildCount({QStringLiteral("device")}, QStringLiteral("output"), n); }
    void setInputs(int n) { preset->setChildCount({QStringLiteral("device")}, QStringLiteral("input"), n); }
};

// A virtual output is left out of both the count and the table, and later outputs move up. Three
// outputs with the middle one virtual leave two records.
TEST_F(HmxMapper, VirtualOutputsGetNoRecord)
{
    setOutputs(3);
    for (int o = 0; o < 3; ++o)
        set(output(o), QStringLiteral("gain"), -1.0 - o);
    set(output(1), QStringLiteral("virtual"), true);
    const Image image{mapper.treeToBinary(*preset)};
    EXPECT_EQ(image.u8(57), 2);
    // Gain is stored in tenths of a dB with 800 added: -1 dB gives -10 + 800 = 790, and the third
    // output's -3 dB gives 770.
    EXPECT_EQ(image.u16(image.output(0) + 42), 790);
    EXPECT_EQ(image.u16(image.output(1) + 42), 770) << "the third output follows the first";

    auto back = mapper.binaryToTree(image.bytes);
    ASSERT_EQ(back->deviceItem()->childCount(QStringLiteral("output")), 2);
    EXPECT_DOUBLE_EQ(back->deviceItem()->child(QStringLiteral("output"), 1)->childValue(QStringLiteral("gain")).toDouble(),
                     -3.0);
}

// Output 0 gets coefficients, a gain and an EQ before it is switched off, so the zeros checked
// below prove that the writer drops real content and not just defaults.
TEST_F(HmxMapper, OutputSwitchedOffKeepsOnlyMuteAndInputTypeAndReadsBack)
{
    setOutputs(2);
    output(0)->child(QStringLiteral("inputtype"))->setBinaryValue(HmxBin::inputTypeOff);
    set(output(0), QStringLiteral("fir"), QVariant::fromValue(taps(10, 0.1f)));
    set(output(0), QStringLiteral("gain"), -5.0);
    fillEq(output(0)->addChild(QStringLiteral("eq")), 1, false);
    set(output(1), QStringLiteral("fir"), QVariant::fromValue(taps(4, 0.1f)));

    const Image image{mapper.treeToBinary(*preset)};
    const int out0 = image.output(0);
    EXPECT_EQ(image.u16(out0 + 56), 0x0002) << "only the mute bit";
    EXPECT_EQ(image.u8(out0 + 58), HmxBin::inputTypeOff);
    EXPECT_EQ(image.u16(out0 + 54), 0) << "no coefficients although the list is not empty";
    // The range includes the gain at + 42, which would hold -50 + 800 = 750 if the -5 dB were
    // written.
    for (int at = 36; at < 54; ++at)
        EXPECT_EQ(image.u8(out0 + at), 0) << "output field at " << at;
    for (int j = 0; j < 32; ++j)
        EXPECT_EQ(image.eqFlags(0, j), 0) << "EQ record " << j;
    for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(image.bytes.mid(image.peakBand(0, j) + 4, 8), QByteArray(8, '\0'));
        EXPECT_EQ(image.bytes.mid(int(image.u32(image.peakBand(0, j))), 12), QByteArray(12, '\0'));
        EXPECT_EQ(image.bytes.mid(int(image.u32(image.rmsBand(0, j))), 12), QByteArray(12, '\0'));
    }
    // Only the four coefficients of output 1 count; the ten of the switched-off output are left
    // out of the total.
    EXPECT_EQ(image.u16(image.device() + 44), 4) << "total coefficients";
    // Output 0 contributes no words to the coefficient block, so both outputs point at the same
    // place.
    EXPECT_EQ(image.u32(out0), image.u32(image.output(1)));

    // Empty band filters of a switched-off output are accepted on reading.
    auto back = mapper.binaryToTree(image.bytes);
    TreeItem *off = back->deviceItem()->child(QStringLiteral("output"), 0);
    EXPECT_EQ(off->childValue(QStringLiteral("inputtype")).toInt(), HmxBin::inputTypeOff);
    EXPECT_TRUE(off->childValue(QStringLiteral("mute")).toBool());
    EXPECT_EQ(off->childCount(QStringLiteral("eq")), 0);
}

// Counterpart of the switched-off case: the same zeroed band filter is an error when its output is
// in use, because the flag word no longer marks the record as valid.
TEST_F(HmxMapper, EmptyBandFilterOfAnActiveOutputIsRejected)
{
    Image image{mapper.treeToBinary(*preset)};
    const int bandEq = int(image.u32(image.peakBand(0, 0)));
    image.bytes.replace(bandEq, 12, QByteArray(12, '\0'));
    try {
        mapper.binaryToTree(image.bytes);
        FAIL() << "empty band filter accepted";
    } catch (const Tebik::TreeImportFailure &e) {
        EXPECT_EQ(e.message(), QStringLiteral("EQ is not marked valid"));
    }
}

// The tree itself has to accept the value, otherwise the mapper's own limit would not be reached.
// The stock list ends at value39, so an entry is added to a copy of the base file and a
// description is built from that.
TEST(HmxMapperInputType, AboveThirtyNineIsRefused)
{
    // A description whose input type list has a 41st entry.
    QFile base(HmxTest::zuxPath(QStringLiteral("system_base.zux")));
    ASSERT_TRUE(base.open(QIODevice::ReadOnly));
    QByteArray text = base.readAll();
    const QByteArray last = "<value39>DanteSum5678</value39>";
    // Without this check a changed base file would make the replacement do nothing, and the test
    // would fail later for an unrelated reason.
    ASSERT_TRUE(text.contains(last));
    text.replace(last, last + "<value40>Extra</value40>");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Tebik::PresetDescriptionReader reader;
    // The base file is read before the device file, using the same reader, so that the extended
    // list is in place when the description is built.
    reader.readBaseFile(ZuvTest::writeFile(dir, QStringLiteral("system_base.zux"), text));
    // The preset and the mapper are given its address, so it is declared before them and is
    // destroyed after them.
    Tebik::PresetDescription description;
    reader.readFile(HmxTest::zuxPath(QStringLiteral("dsp.zux")), description);

    auto preset = HmxTest::newPreset(&description, 6500);
    preset->deviceItem()->child(QStringLiteral("output"))->child(QStringLiteral("inputtype"))->setBinaryValue(40);
    const PresetBinaryFileMapper mapper(&description);
    try {
        mapper.treeToBinary(*preset);
        FAIL() << "input type 40 accepted";
    } catch (const Tebik::TreeItemDataOutOfRange &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Illegal value 40 on item of tag inputtype"));
    }
}

// The tree mixes the kinds on purpose. Expected slots: 0 and 1 hold the EQs with n = 2 and 3, 2
// and 3 the special filter, 4 to 6 the EQs with n = 1, 4 and 5, 7 and 8 the sections of the active
// order 4 filter, and 9 is free. Within a kind the tree order is kept.
TEST_F(HmxMapper, EqSlotsHoldSpecialEqsThenSpecialSectionsThenOrdinaryEqsThenOrdinarySections)
{
    TreeItem *out = output(0);
    fillEq(out->addChild(QStringLiteral("eq")), 1, false); // ordinary C, before the specials in the tree
    fillEq(out->addChild(QStringLiteral("eq")), 2, true);  // special A
    addFilter(out, 0, 2, 2, 1000.0, false, false);         // neither special nor active: no record
    addFilter(out, 0, 2, 2, 500.0, false, true, 4);        // special, inactive: two records in use
    fillEq(out->addChild(QStringLiteral("eq")), 3, true);  // special B
    fillEq(out->addChild(QStringLiteral("eq")), 4, false); // ordinary D
    fillEq(out->addChild(QStringLiteral("eq")), 5, false); // ordinary E
    TreeItem *hp = addFilter(out, 1, 2, 4, 150.0, true, false);

    const Image image{mapper.treeToBinary(*preset)};
    auto eqGain = [&](int j) { return image.u16(image.outputEq(0, j) + 6); };
    // Repeats the gain formula of fillEq in stored form, so an EQ is identified by its n:
    // gainOf(2) is (-12 + 3) * 10 + 800 = 710.
    auto gainOf = [](int n) { return quint16((-12.0 + 1.5 * n) * 10 + 800); };
    // 0x8000 marks a slot in use, 0x4000 a true EQ and 0x0001 a special one. The mask leaves out
    // the other bits, such as type and active state.
    EXPECT_EQ(image.eqFlags(0, 0) & 0xC001, 0xC001);
    EXPECT_EQ(eqGain(0), gainOf(2));
    EXPECT_EQ(eqGain(1), gainOf(3));
    EXPECT_EQ(image.eqFlags(0, 2), 0x8001) << "in use, special, not designed";
    EXPECT_EQ(image.eqFlags(0, 3), 0x8001);
    EXPECT_EQ(eqGain(4), gainOf(1));
    EXPECT_EQ(eqGain(5), gainOf(4));
    EXPECT_EQ(eqGain(6), gainOf(5));
    EXPECT_EQ(image.eqFlags(0, 4) & 0xC001, 0xC000);

    // The active ordinary filter's designed sections.
    const auto design = Tebik::crossoverIirFromItem(hp, 48000.0);
    ASSERT_EQ(design->sections().size(), 2u);
    for (int k = 0; k < 2; ++k) {
        const Tebik::BiquadParam &section = design->sections().at(std::size_t(k))->param();
        const int at = image.outputEq(0, 7 + k);
        // A designed section carries 0x1000 in place of the EQ bit 0x4000, with its type in the
        // bits from 8 up. Frequency is kept in steps of 0.5 Hz and quality in steps of 1/400, so a
        // quality of 0.5 is stored as 200.
        EXPECT_EQ(image.u16(at + 4), quint16(0x9000 | (section.eqtype << 8))) << "section " << k;
        EXPECT_EQ(image.u16(at + 8), quint16(std::lround(section.frequency * 2)));
        EXPECT_EQ(image.u32(at), quint32(std::lround(section.quality * 400)));
    }
    EXPECT_EQ(image.eqFlags(0, 9), 0);

    // Sections are not EQs: reading gives back the five EQs and the three filters.
    auto back = mapper.binaryToTree(image.bytes);
    TreeItem *read = back->deviceItem()->child(QStringLiteral("output"));
    EXPECT_EQ(read->childCount(QStringLiteral("eq")), 5);
    // The count includes the filter that got no EQ record, so filters cannot be rebuilt from the
    // slots; they have to be stored elsewhere in the image.
    EXPECT_EQ(read->childCount(QStringLiteral("filter")), 3);
}

struct OverflowCase
{
    const char *name;
    // One special filter is added per entry, and each takes half its max-order in records.
    QList<int> specialMaxOrders;
    bool fits;
};

class HmxMapperEqSlots : public ::testing::TestWithParam<OverflowCase>
{
};

// Twenty EQs leave twelve of the 32 slots. Max-orders 10, 10 and 4 take 5 + 5 + 2 = 12 and just
// fit; 10, 10 and 6 take 13, and three tens take 15, so the writer has to throw rather than cut
// records off.
TEST_P(HmxMapperEqSlots, NeverMoreThanThirtyTwoRecords)
{
    const OverflowCase &c = GetParam();
    auto preset = HmxTest::newPreset(full(), 6500);
    TreeItem *out = preset->deviceItem()->child(QStringLiteral("output"));
    for (int i = 0; i < 20; ++i)
        fillEq(out->addChild(QStringLiteral("eq")), i, false);
    for (int maxOrder : c.specialMaxOrders)
        addFilter(out, 0, 2, 2, 1000.0, true, true, maxOrder);
    const PresetBinaryFileMapper mapper(full());
    if (c.fits) {
        const Image image{mapper.treeToBinary(*preset)};
        // A filled last slot shows that the table is really used to its end.
        EXPECT_NE(image.eqFlags(0, 31), 0);
    } else {
        EXPECT_THROW(mapper.treeToBinary(*preset), Tebik::TreeExportFailure);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Counts, HmxMapperEqSlots,
    ::testing::Values(OverflowCase{"ExactlyThirtyTwo", {10, 10, 4}, true},
                      OverflowCase{"ThirtyThree", {10, 10, 6}, false},
                      OverflowCase{"ThirtyFive", {10, 10, 10}, false}),
    [](const ::testing::TestParamInfo<OverflowCase> &info) { return std::string(info.param.name); });

// The image stores the peak threshold as whole watts, derived from the voltage and the output's
// impedance: 40 V into 8 ohms is 40 * 40 / (2 * 8) = 100 W. Reading turns the power back into a
// voltage, so the impedance has to be right on both ways.
TEST_F(HmxMapper, PeakThresholdGoesThroughPowerAndBack)
{
    set(output(0), QStringLiteral("impedance"), 8.0);
    TreeItem *band0 = output(0)->child(QStringLiteral("band-peaklimiter"), 0);
    set(band0, QStringLiteral("threshold-vpk"), 40.0);
    TreeItem *band1 = output(0)->child(QStringLiteral("band-peaklimiter"), 1);
    // This item is optional and missing from a new preset, so it is added instead of looked up.
    band1->addChild(QStringLiteral("powerthreshold"))->setValue(250.0);

    const Image image{mapper.treeToBinary(*preset)};
    EXPECT_EQ(image.u16(image.peakBand(0, 0) + 8), 100);
    EXPECT_EQ(image.u16(image.peakBand(0, 1) + 8), 250) << "a power threshold wins over the voltage";

    auto back = mapper.binaryToTree(image.bytes);
    TreeItem *read = back->deviceItem()->child(QStringLiteral("output"));
    EXPECT_DOUBLE_EQ(read->child(QStringLiteral("band-peaklimiter"), 0)->childValue(QStringLiteral("threshold-vpk")).toDouble(),
                     40.0);
    // The power item is not restored as such; 250 W into 8 ohms comes back as a voltage of about
    // 63.25 V. The tolerance allows for rounding.
    EXPECT_NEAR(read->child(QStringLiteral("band-peaklimiter"), 1)->childValue(QStringLiteral("threshold-vpk")).toDouble(),
                Tebik::peakVoltageFromPower(250, 8.0), 0.05);
}

// Two outputs are needed here, because only the second one shows whether scrambling restarts per
// output or runs on from the first.
TEST_F(HmxMapper, CoefficientsAreScrambledWithTheirOwnCrc)
{
    setOutputs(2);
    const Tebik::FloatVector first = taps(5, 0.3f);
    const Tebik::FloatVector second = taps(3, -0.7f);
    set(output(0), QStringLiteral("fir"), QVariant::fromValue(first));
    set(output(1), QStringLiteral("fir"), QVariant::fromValue(second));
    const Image image{mapper.treeToBinary(*preset)};

    const int out1 = image.output(1);
    ASSERT_EQ(image.u16(out1 + 54), 3);
    QVector<quint32> words;
    for (int i = 0; i < 3; ++i)
        words.append(image.u32(int(image.u32(out1)) + 4 * i));
    // The CRC is taken over the stored bytes, that is after scrambling: 3 coefficients of 4 bytes
    // give 12.
    EXPECT_EQ(image.u16(out1 + 36),
              Tebik::crc16CcittFalse(image.bytes.mid(int(image.u32(out1)), 12)));
    // Scrambling is its own inverse, so the same call recovers the coefficients as long as it
    // starts at the output's first word.
    Tebik::scrambleWords(words);
    for (int i = 0; i < 3; ++i) {
        float tap = 0;
        // Copies the bit pattern; a numeric conversion of the word would give another value, and a
        // pointer cast would break the aliasing rules.
        std::memcpy(&tap, &words[i], 4);
        EXPECT_EQ(tap, second.at(i)) << "each output's words are scrambled from the seed on";
    }
    // The first output's 5 coefficients take 20 bytes, and the second's follow without a gap. All
    // 8 together take the 32 bytes that end the image.
    EXPECT_EQ(image.u32(out1), image.u32(image.output(0)) + 20);
    EXPECT_EQ(int(image.u32(image.device() + 16)) + 32, image.bytes.size());

    auto back = mapper.binaryToTree(image.bytes);
    EXPECT_EQ(back->deviceItem()->child(QStringLiteral("output"), 0)->childValue(QStringLiteral("fir")).value<Tebik::FloatVector>(),
              first);
}

// Each list fits 16 bits by itself, but the device record holds their sum in 16 bits. 40000 +
// 30000 = 70000 is too much, while 40000 + 25535 = 65535 is the largest total that still fits.
TEST_F(HmxMapper, CoefficientsBeyondTheSixteenBitTotalAreRefused)
{
    setOutputs(2);
    set(output(0), QStringLiteral("fir"), QVariant::fromValue(taps(40000, 0.5f)));
    set(output(1), QStringLiteral("fir"), QVariant::fromValue(taps(30000, 0.5f)));
    EXPECT_THROW(mapper.treeToBinary(*preset), Tebik::TreeExportFailure);
    set(output(1), QStringLiteral("fir"), QVariant::fromValue(taps(25535, 0.5f)));
    EXPECT_NO_THROW(mapper.treeToBinary(*preset));
}

// Coefficients are set so that the image has bytes behind the part covered by the header CRC,
// which patching must leave untouched.
TEST_F(HmxMapper, PatchNameKeepsTheHeaderCrcValid)
{
    set(output(0), QStringLiteral("fir"), QVariant::fromValue(taps(8, 0.2f)));
    const QByteArray image = mapper.treeToBinary(*preset);
    const QByteArray patched = mapper.patchName(image, QStringLiteral("Renamed"));
    Image view{patched};
    // The CRC runs from the start of the image to the coefficient block, with its own two bytes
    // counted as zero; hence the blanking below.
    const int crcLength = int(view.u32(view.device() + 16));
    QByteArray covered = patched.left(crcLength);
    covered[44] = 0;
    covered[45] = 0;
    EXPECT_EQ(view.u16(44), Tebik::crc16CcittFalse(covered));
    EXPECT_EQ(patched.mid(crcLength), image.mid(crcLength));
    EXPECT_EQ(mapper.binaryToTree(patched)->deviceItem()->childValue(QStringLiteral("name")).toString(),
              QStringLiteral("Renamed"));

    // A long name keeps a terminator, so the image still reads.
    const QByteArray longName = mapper.patchName(image, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"));
    // The name field is 24 bytes long. Of the 30 characters given, at most 23 can be kept, as the
    // last byte has to stay zero.
    EXPECT_EQ(Image{longName}.u8(int(Image{longName}.u32(16)) + 23), 0);
    EXPECT_NO_THROW(mapper.binaryToTree(longName));

    try {
        // The length check comes before any field is read, so a cut header gives a clear message.
        mapper.patchName(image.left(59), QStringLiteral("x"));
        FAIL() << "short image accepted";
    } catch (const Tebik::TreeImportFailure &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Filesize too small (59, expected >60)"));
    }
}

TEST_F(HmxMapper, PatchNameLeavesAForeignCrcAlone)
{
    QByteArray image = mapper.treeToBinary(*preset);
    // XOR with a nonzero value is sure to change the byte, so the stored CRC cannot match by
    // chance.
    image[44] = char(image.at(44) ^ 0x5A);
    const QByteArray patched = mapper.patchName(image, QStringLiteral("Other"));
    EXPECT_EQ(patched.mid(44, 2), image.mid(44, 2)) << "a CRC that did not match is not made to match";
}

// The link bits are one byte, and how many of them count depends on the inputs. Three inputs give
// two links: bit 0 is clear, bit 1 is set, and bit 3 must be ignored.
TEST_F(HmxMapper, StereoLinksFollowTheInputCount)
{
    setInputs(3);
    Image image{mapper.treeToBinary(*preset)};
    // The image is edited without renewing its CRC, and the read below still has to go through.
    image.setU8(image.device() + 49, 0x0A); // bits 1 and 3
    auto back = mapper.binaryToTree(image.bytes);
    TreeItem *read = back->deviceItem();
    ASSERT_EQ(read->childCount(QStringLiteral("stereo-link")), 2);
    EXPECT_FALSE(read->childValue(QStringLiteral("stereo-link"), 0).toBool());
    EXPECT_TRUE(read->childValue(QStringLiteral("stereo-link"), 1).toBool());
}

// The map is a single unsigned byte, so -1 is written as 0xFF and has to be turned back into -1
// rather than read as 255.
TEST_F(HmxMapper, HardwareOutputWithoutOutputMapIsStoredAsFF)
{
    set(device()->child(QStringLiteral("hardwareoutput")), QStringLiteral("output-map"), -1);
    const Image image{mapper.treeToBinary(*preset)};
    EXPECT_EQ(image.u8(int(image.u32(image.device() + 20))), 0xFF);
    auto back = mapper.binaryToTree(image.bytes);
    EXPECT_EQ(back->deviceItem()->child(QStringLiteral("hardwareoutput"))->childValue(QStringLiteral("output-map")).toInt(),
              -1);
}

TEST_F(HmxMapper, UnexpectedCrossoverFirChildIsLoggedAndSkipped)
{
    output(0)->child(QStringLiteral("crossover-fir"))->addChild(QStringLiteral("eq"));
    // Has to exist before the write, or the warning would be logged without being captured.
    ZuvTest::LogCapture log;
    QByteArray image;
    EXPECT_NO_THROW(image = mapper.treeToBinary(*preset));
    EXPECT_FALSE(image.isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("Ignoring unexpected item with tag \"eq\" on crossover-fir")));
}

// Covers two kinds of failure: errors raised while the tree is built are replaced by one general
// message, while errors about the image keep their own text. Each case damages a separate copy of
// the same good image.
TEST_F(HmxMapper, BadImagesFailCleanly)
{
    const QByteArray good = mapper.treeToBinary(*preset);

    // Tree errors become one message.
    Image noInputs{good};
    // Byte 56 is the number of inputs. The image stays well formed, so the failure comes from the
    // tree and not from a bounds check.
    noInputs.setU8(56, 0);
    try {
        mapper.binaryToTree(noInputs.bytes);
        FAIL() << "image without inputs accepted";
    } catch (const Tebik::TreeImportFailure &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Failed to build tree."));
    }

    // Image errors pass unchanged.
    Image truncated{good.left(int(Image{good}.u32(16)) + 10)};
    try {
        mapper.binaryToTree(truncated.bytes);
        FAIL() << "truncated image accepted";
    } catch (const Tebik::TreeImportFailure &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("out of bounds"))) << e.message().toStdString();
    }

    Image farOutputs{good};
    // An offset close to the 32-bit limit: adding one 60-byte record in 32 bits would wrap around
    // to 44, which lies inside the image. The read has to throw all the same.
    qToLittleEndian<quint32>(0xFFFFFFF0u, farOutputs.bytes.data() + farOutputs.device() + 8);
    EXPECT_THROW(mapper.binaryToTree(farOutputs.bytes), Tebik::TreeImportFailure);

    Image manyTaps{good};
    // 65535 coefficients would need 262140 bytes, far more than follow in this image.
    qToLittleEndian<quint16>(0xFFFF, manyTaps.bytes.data() + manyTaps.output(0) + 54);
    EXPECT_THROW(mapper.binaryToTree(manyTaps.bytes), Tebik::TreeImportFailure);
}

TEST(HmxMapperRegistration, RepositoryCreatesTheFamilyMappers)
{
    // Has to come before createBinaryMapper is called, as this is what makes the family's mappers
    // known to the repository.
    Tebik::registerHmxBinaryMappers();
    const Tebil::DCRUniversal repository;
    for (int type : {6401, 6500}) {
        auto mapper = repository.createBinaryMapper(type);
        // A fatal check, because the lines below use the pointer.
        ASSERT_TRUE(mapper) << type;
        EXPECT_TRUE(dynamic_cast<PresetBinaryFileMapper *>(mapper.get()));
        // The cast above would also accept a derived class, so the user preset mapper is ruled out
        // separately.
        EXPECT_FALSE(dynamic_cast<HmxBin::UserPresetBinaryFileMapper *>(mapper.get()));
        auto preset = repository.createOwnedPreset(type);
        // Also shows that the mapper was given a description that fits the type, since a preset of
        // that type has to pass through it with its type intact.
        EXPECT_EQ(mapper->binaryToTree(mapper->treeToBinary(*preset))->configTypeId(), type);
    }
    auto user = repository.createBinaryMapper(6501);
    EXPECT_TRUE(dynamic_cast<HmxBin::UserPresetBinaryFileMapper *>(user.get()));
}

} // namespace
