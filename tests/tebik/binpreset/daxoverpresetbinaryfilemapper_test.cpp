/*
 * Checks how a crossover preset tree becomes a binary image and is read back. The tests start from
 * a default preset or from richPreset, export it, and then follow offsets stored in the image to
 * the record they want to inspect: the root block at 60 leads to the outputs, and an output leads
 * to its filter slots and limiters. Round trips compare trees and images, while other tests change
 * a valid image or tree and expect a certain result or an exception. Log output is tested by
 * swapping the Qt message handler during an export.
 */
#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/da/daxoverpresetbinaryfilemapper.h"
#include "tebik/binpreset/demohardwareflags.h"
#include "tebik/binpreset/tkro/tkrotaps.h"
#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/filters/iirfilter.h"
#include "tebik/dsp/filters/itemfilters.h"
#include "tkrotestsupport.h"

#include <gtest/gtest.h>

using namespace TkroTest;
using Tebik::TIAddr;
using Tebik::TreeItem;

namespace {

const QString kDevice = QStringLiteral("device");
const QString kOutput = QStringLiteral("output");

std::unique_ptr<Tebik::PresetBinaryFileMapperInterface> mapper()
{
    return repository().createBinaryMapper(4000);
}

// The returned item belongs to the preset, so it must not be used after the preset is gone.
TreeItem *output(Tebik::DPreset &preset, int i)
{
    return preset.item(TIAddr{kDevice, kOutput, i});
}

// Adds a filter after those already present and makes it active. The order matters for space: an
// order of 6 takes three biquad slots of the output, 8 takes four.
TreeItem *addFilter(TreeItem *out, int order, double frequency)
{
    TreeItem *f = out->addChild(QStringLiteral("filter"));
    f->setChildValue(QStringLiteral("order"), order);
    f->setChildValue(QStringLiteral("active"), true);
    f->setChildValue(QStringLiteral("frequency"), frequency);
    return f;
}

// Fills a two-output preset with values that differ by output, so that swapped records show up in
// a comparison. Tests rely on some of the numbers, such as the 8 ohm impedance and the peak
// threshold of 40 V.
std::unique_ptr<Tebik::DPreset> richPreset()
{
    auto preset = newPreset(4000);
    TreeItem *device = preset->deviceItem();
    preset->setChildCount(TIAddr{kDevice}, kOutput, 2);
    device->setChildValue(QStringLiteral("name"), QStringLiteral("Two-way"));
    device->setChildValue(QStringLiteral("auto-pre-delay"), true);
    device->setChildBinaryValue(QStringLiteral("xover-type"), 3);
    // Index 3 stands for 96000 Hz, as the sample rate test confirms.
    device->setChildBinaryValue(QStringLiteral("samplerate"), 3);
    TreeItem *meta = device->child(QStringLiteral("speaker-meta"));
    meta->setChildValue(QStringLiteral("product-line-id"), QStringLiteral("PL-9"));
    meta->setChildValue(QStringLiteral("product-line-name"), QStringLiteral("Line Nine"));
    meta->setChildValue(QStringLiteral("speaker-component-id"), QStringLiteral("C-12"));
    meta->setChildValue(QStringLiteral("speaker-component-name"), QStringLiteral("Twelve"));
    meta->setChildValue(QStringLiteral("preset-id"), QStringLiteral("P-1"));
    meta->setChildValue(QStringLiteral("preset-display-name"), QStringLiteral("Show"));
    meta->setChildValue(QStringLiteral("description"), QString(200, QLatin1Char('d')));
    // Both nominal bands are needed for an export, and these two give them different values.
    meta->child(QStringLiteral("nominal-band"), 0)->setValue(45);
    meta->child(QStringLiteral("nominal-band"), 1)->setValue(18000);

    for (int o = 0; o < 2; ++o) {
        TreeItem *out = output(*preset, o);
        out->setChildValue(QStringLiteral("delay"), 100 + o);
        out->setChildValue(QStringLiteral("gain"), -2.0 - o);
        out->setChildValue(QStringLiteral("impedance"), 8.0);
        out->setChildValue(QStringLiteral("mute"), o == 0);
        // The first argument differs by output, 30 and 31, so the two outputs carry different tap
        // sets.
        out->setChildValue(QStringLiteral("fir"), QVariant::fromValue(taps(30 + o, 0.01f)));
        out->setChildBinaryValue(QStringLiteral("fir-latency"), 7);
        out->child(QStringLiteral("speaker-channel-meta"))
            ->setChildBinaryValue(QStringLiteral("speaker-channel-category"), 3 + o);
        out->setChildCount(QStringLiteral("eq"), 4);
        for (int j = 0; j < 4; ++j)
            fillEq(out->child(QStringLiteral("eq"), j), j + o);
        addFilter(out, 4, 800.0);
        addFilter(out, 3, 120.0);
        // The peak limiter at index 0 gets two bands and the RMS limiter at index 1 gets four,
        // which covers both a partly used and a fuller band list.
        TreeItem *peak = out->child(QStringLiteral("band-peaklimiter"), 0);
        peak->setChildCount(QStringLiteral("eq"), 2);
        fillEq(peak->child(QStringLiteral("eq"), 0), 2);
        fillEq(peak->child(QStringLiteral("eq"), 1), 6);
        peak->setChildValue(QStringLiteral("threshold-vpk"), 40.0);
        peak->setChildValue(QStringLiteral("lookahead"), true);
        peak->setChildValue(QStringLiteral("hold-time"), 12.0);
        peak->setChildBinaryValue(QStringLiteral("attack-rate"), 5);
        TreeItem *rms = out->child(QStringLiteral("band-rmslimiter"), 1);
        rms->setChildCount(QStringLiteral("eq"), 4);
        for (int j = 0; j < 4; ++j)
            fillEq(rms->child(QStringLiteral("eq"), j), j + 1);
        // This limiter is given its threshold directly as power, whereas the peak limiter above is
        // given a voltage that the export converts.
        rms->setChildBinaryValue(QStringLiteral("powerthreshold"), 250);
        rms->setChildValue(QStringLiteral("active"), true);
    }
    return preset;
}

// Values the image does not keep, or keeps only as power into the load.
QMap<QString, QString> comparable(const Tebik::DPreset &preset)
{
    // Both trees of a comparison pass through this filter, so the keys dropped are the same on
    // either side. The peak threshold has a test of its own.
    QMap<QString, QString> values = flatten(preset);
    for (auto it = values.begin(); it != values.end();) {
        // erase returns the iterator after the removed entry, so the loop advances by itself only
        // when an entry is kept.
        if (it.key().contains(QLatin1String("threshold-vpk")) || it.key().contains(QLatin1String("/input[")))
            it = values.erase(it);
        else
            ++it;
    }
    return values;
}

} // namespace

TEST(XoverImage, AreaStartsWithTwoOutputs)
{
    // One entry per output, both zero, so no tap data takes up room. The local name hides the taps
    // function used by richPreset.
    QVector<quint16> taps{0, 0};
    const DAXoverBin::AddressSchemer s(repository().presetDescription(4000), taps);
    // The last start is also the image size, as nothing follows it. The step from 644 to 1412 is
    // 768 bytes, which is 2 outputs with 32 slots of 12 bytes each.
    const QVector<quint32> expected{60, 100, 204, 612, 620, 644, 1412, 1460, 1508, 1556, 1748, 1940};
    EXPECT_EQ(s.areaStarts(), expected);
    EXPECT_EQ(s.imageSize(), 1940u);
    EXPECT_EQ(s.outputEqBandCount(), 32);
    EXPECT_EQ(s.limiterCount(), 4);
    EXPECT_EQ(s.inputCount(), 0);
}

TEST(XoverImage, DefaultAndChangedPresetsSurviveARoundTrip)
{
    for (bool rich : {false, true}) {
        std::unique_ptr<Tebik::DPreset> preset = rich ? richPreset() : newPreset(4000);
        const QByteArray image = mapper()->treeToBinary(*preset);
        // Bytes 8 and 28 hold the version and the configuration type.
        EXPECT_EQ(fieldAt<quint32>(image, 8), 0u);
        EXPECT_TRUE(fieldAt<quint16>(image, 50) & 0x8000);
        EXPECT_EQ(fieldAt<quint32>(image, 28), 4000u);
        const std::unique_ptr<Tebik::DPreset> back = mapper()->binaryToTree(image);
        EXPECT_EQ(differences(comparable(*preset), comparable(*back)), QStringList()) << "rich " << rich;
        // Exporting the imported tree again must give the same bytes. This also covers the peak
        // threshold, which comparable leaves out of the tree comparison.
        EXPECT_EQ(mapper()->treeToBinary(*back), image) << "rich " << rich;
    }
}

TEST(XoverImage, PeakThresholdStoredAsPowerIntoTheLoad)
{
    auto preset = richPreset();
    QByteArray image = mapper()->treeToBinary(*preset);
    // Positions are read from the image instead of being fixed here: the root block at 60 holds
    // the offset of the outputs, and output 0 holds the offset of its peak limiter at 16.
    const int outputs = int(fieldAt<quint32>(image, 60 + 8));
    const int peak = int(fieldAt<quint32>(image, outputs + 16));
    // The power is the peak voltage squared over twice the load: 40 * 40 / (2 * 8) = 100. The
    // import goes the other way, and the root of 100 * 2 * 8 is exactly 40, so rounding to a whole
    // number loses nothing here.
    EXPECT_EQ(fieldAt<quint16>(image, peak + 8), 100); // 40 V into 8 ohms
    EXPECT_EQ(quint8(image.at(peak + 11)), 12);
    EXPECT_EQ(quint8(image.at(peak + 10)), 0x02);
    const auto back = mapper()->binaryToTree(image);
    EXPECT_DOUBLE_EQ(back->item(TIAddr{kDevice, kOutput, 0, QStringLiteral("band-peaklimiter"), 0})
                         ->childValue(QStringLiteral("threshold-vpk"))
                         .toDouble(),
                     40.0);

    // A band with its own power threshold stores it and ignores the voltage.
    TreeItem *band = output(*preset, 0)->child(QStringLiteral("band-peaklimiter"), 0);
    // The band has no power threshold of its own by default, so the child is added first. The
    // offset peak stays valid after the new export because no count has changed.
    band->addChild(QStringLiteral("powerthreshold"))->setBinaryValue(777);
    image = mapper()->treeToBinary(*preset);
    EXPECT_EQ(fieldAt<quint16>(image, peak + 8), 777);
}

TEST(XoverImage, FilterSectionsAreDesignedAtThePresetSampleRate)
{
    for (int rateIndex : {1, 3}) { // 48000 and 96000 Hz
        auto preset = newPreset(4000);
        preset->deviceItem()->setChildBinaryValue(QStringLiteral("samplerate"), rateIndex);
        TreeItem *out = output(*preset, 0);
        // One EQ band takes slot 0 and pushes the filter's sections to slots 1 to 3. An error in
        // the slot order would therefore be noticed.
        out->setChildCount(QStringLiteral("eq"), 1);
        // 15000 Hz stays below half of either sample rate, 24000 and 48000 Hz.
        const TreeItem *filter = addFilter(out, 6, 15000.0);
        const QByteArray image = mapper()->treeToBinary(*preset);

        const double fs = Tebik::sampleRateOf(preset.get());
        EXPECT_DOUBLE_EQ(fs, rateIndex == 1 ? 48000.0 : 96000.0);
        // The expected sections are designed here from the same item and rate, so the test checks
        // that the mapper uses the preset's rate and not a fixed one.
        const std::unique_ptr<Tebik::IirFilter> design = Tebik::crossoverIirFromItem(filter, fs);
        const Tebik::PresetDescription *d = repository().presetDescription(4000);
        // The inner read finds the outputs through the root block (60 + 8 = 68), and the outer one
        // finds the slots of output 0.
        const int slots = int(fieldAt<quint32>(image, int(fieldAt<quint32>(image, 68)) + 8));
        ASSERT_EQ(design->sections().size(), 3u);
        for (int k = 0; k < 3; ++k) {
            const Tebik::BiquadParam &p = design->sections().at(std::size_t(k))->param();
            // Slots are 12 bytes long, with the quality at 0, the flags at 4 and the frequency at
            // 8. Section 0 sits at slots + 12.
            const int at = slots + 12 * (1 + k);
            EXPECT_EQ(fieldAt<quint16>(image, at + 8),
                      quint16(d->itemDescription(QStringLiteral("frequency"))->binaryValue(p.frequency)));
            EXPECT_EQ(fieldAt<quint32>(image, at),
                      quint32(d->itemDescription(QStringLiteral("quality"))->binaryValue(p.quality)));
            // The low four bits of the type go into bits 8 to 11, so type 4 would give 0x9400.
            EXPECT_EQ(fieldAt<quint16>(image, at + 4), 0x9000 | ((p.eqtype & 0x0F) << 8));
        }
    }
}

TEST(XoverImage, MoreThan32SlotsAreRefused)
{
    auto preset = newPreset(4000);
    TreeItem *out = output(*preset, 0);
    // A filter needs one slot per two orders: 20 bands and three filters of order 8 make 20 + 3 *
    // 4 = 32.
    out->setChildCount(QStringLiteral("eq"), 20);
    addFilter(out, 8, 100.0);
    addFilter(out, 8, 1000.0);
    addFilter(out, 8, 5000.0);
    EXPECT_NO_THROW(mapper()->treeToBinary(*preset)); // exactly 32
    // Order 10 takes five slots instead of four, which brings the total to 33, one too many.
    out->child(QStringLiteral("filter"), 2)->setChildValue(QStringLiteral("order"), 10);
    EXPECT_THROW(mapper()->treeToBinary(*preset), Tebik::TreeExportFailure);
}

TEST(XoverImage, MissingNominalBandsAreRefused)
{
    auto preset = newPreset(4000);
    // The export has no fallback for absent nominal bands, so a tree without them must be refused
    // and not written with made-up values.
    preset->deviceItem()->child(QStringLiteral("speaker-meta"))->clearChildren(QStringLiteral("nominal-band"));
    EXPECT_THROW(mapper()->treeToBinary(*preset), Tebik::TreeExportFailure);
}

TEST(XoverImage, SubBandRecordsByFlag)
{
    auto preset = richPreset();
    const QByteArray image = mapper()->treeToBinary(*preset);
    const int outputs = int(fieldAt<quint32>(image, 60 + 8));
    const int peak = int(fieldAt<quint32>(image, outputs + 16));
    // The limiter record begins with the offset of its sub-band records.
    const int sub = int(fieldAt<quint32>(image, peak));

    const struct
    {
        quint16 flags;
        // richPreset gives this limiter two bands, so one remains when the second is dropped.
        int eqs;           // -1: the import fails
        const char *error;
    } rows[] = {
        {0x4000, 1, ""}, // bit 15 clear: no item, whatever else is set
        {0x8000, -1, "EQ is not marked as an EQ"},
    };
    for (const auto &row : rows) {
        QByteArray bytes = image;
        // The flags word of the second sub-band record: records are 12 bytes long and the word is
        // 4 bytes in.
        setFieldAt<quint16>(bytes, sub + 12 + 4, row.flags);
        setFieldAt<quint32>(bytes, 8, 7); // any version reads alike
        if (row.eqs < 0) {
            try {
                mapper()->binaryToTree(bytes);
                ADD_FAILURE() << "read";
            } catch (const Tebik::TreeImportFailure &e) {
                EXPECT_EQ(e.message(), QLatin1String(row.error));
            }
        } else {
            const auto back = mapper()->binaryToTree(bytes);
            EXPECT_EQ(back->item(TIAddr{kDevice, kOutput, 0, QStringLiteral("band-peaklimiter"), 0})
                          ->childCount(QStringLiteral("eq")),
                      row.eqs);
        }
    }
}

TEST(XoverImage, HostileImagesAreRefused)
{
    const QByteArray image = mapper()->treeToBinary(*richPreset());
    const struct
    {
        const char *what;
        int offset;
        quint32 value;
        QString message;
    } rows[] = {
        {"speaker metadata offset", 60 + 4, 0xFFFFFF00u, QString()},
        {"output count", 57, 250, QString()},
        {"biquad slots", 53, 33, QStringLiteral("33 biquad slots exceed the 32 the image holds")},
        {"tap offset", 100, 0x7FFFFFF0u, QStringLiteral("arrayPointer<quint32> out of bounds")},
        {"name offset", 60, quint32(image.size() - 4), QStringLiteral("arrayPointer<char> out of bounds")},
    };
    for (const auto &row : rows) {
        QByteArray bytes = image;
        // These two fields are single bytes; a 32-bit write would overwrite their neighbours and
        // test something else.
        if (row.offset == 57 || row.offset == 53)
            bytes[row.offset] = char(row.value);
        else
            setFieldAt<quint32>(bytes, row.offset, row.value);
        try {
            mapper()->binaryToTree(bytes);
            ADD_FAILURE() << row.what << " was read";
        } catch (const Tebik::Exception &e) {
            // A row without a text accepts any Tebik::Exception, whatever it says.
            if (!row.message.isEmpty()) {
                EXPECT_EQ(e.message(), row.message) << row.what;
            }
        }
    }
    // The header is 60 bytes long, so 59 bytes are one short of it and nothing can be read.
    EXPECT_THROW(mapper()->binaryToTree(image.left(59)), Tebik::TreeImportFailure);
}

TEST(XoverImage, DemoHardwareFlags)
{
    // The list in the third argument has to match as a whole: {1} gives 31 for type 176, but {1,
    // 2} gives 1. The first argument counts too, as 2 in place of 1 also gives 1. Bit 0 is set in
    // each row.
    const struct
    {
        Tebik::DeviceSpecMini id;
        quint16 flags;
    } rows[] = {
        {Tebik::DeviceSpecMini(1, Tebik::DeviceTypeId(176), {1}), 31},
        {Tebik::DeviceSpecMini(1, Tebik::DeviceTypeId(177), {2}), 3},
        {Tebik::DeviceSpecMini(1, Tebik::DeviceTypeId(177), {1}), 1},
        {Tebik::DeviceSpecMini(1, Tebik::DeviceTypeId(176), {1, 2}), 1},
        {Tebik::DeviceSpecMini(2, Tebik::DeviceTypeId(176), {1}), 1},
        {Tebik::DeviceSpecMini(), 1},
    };
    for (const auto &row : rows)
        EXPECT_EQ(Tebik::demoHardwareFlags(row.id), row.flags) << qPrintable(row.id.toString());
}

TEST(XoverImage, OnlyUnknownOutputChildrenAreWarnedAbout)
{
    // Static because a lambda used as a Qt message handler cannot capture. It outlives the test,
    // so it is cleared first in case the test is repeated in one process.
    static QStringList warnings;
    warnings.clear();
    auto preset = newPreset(4000);
    TreeItem *out = output(*preset, 0);
    // The export must stay silent about these two children, which would prove nothing if the
    // default output did not have them.
    ASSERT_TRUE(out->hasChild(QStringLiteral("extgain")));
    ASSERT_TRUE(out->hasChild(QStringLiteral("crossover-fir")));
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtWarningMsg)
                warnings << text;
        });
    const QByteArray plain = mapper()->treeToBinary(*preset);
    // The count is noted here but checked later, once the previous handler is back in place.
    const int known = warnings.size();
    // "maxv" belongs to other families' outputs; this one has no field for it.
    out->appendChild(new TreeItem(repository().presetDescription(252)->itemDescription(QStringLiteral("maxv")), false));
    const QByteArray withUnknown = mapper()->treeToBinary(*preset);
    qInstallMessageHandler(previous);
    EXPECT_EQ(known, 0) << qPrintable(warnings.join(QLatin1Char('\n')));
    // The first export adds no warning and the second adds one, so a single entry is left, and it
    // names the foreign tag.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.first().contains(QLatin1String("Ignoring item with tag")));
    EXPECT_TRUE(warnings.first().contains(QLatin1String("maxv")));
    // The unknown child must leave no trace in the image, not even a shifted offset.
    EXPECT_EQ(withUnknown, plain);
}
