/*
 * Runs a small mapper for an invented device family through the framework base classes, to test
 * what those do for real families. TestSchemer reserves the regions of an image, TestDeviceBlock
 * writes their offsets into the records and reads through them again, and TestMapper moves values
 * between those records and a preset tree. The MapperFramework fixture supplies the tree
 * description and a sample preset. The tests convert that preset to an image, then compare,
 * rename, cut or damage the image; helpers recompute and read its CRC independently of the header
 * classes.
 */
#include "tebik/binpreset/abstractaddressschemer.h"
#include "tebik/binpreset/abstractpresetbinaryfilemapper.h"
#include "tebik/binpreset/binarycrc.h"
#include "tebik/binpreset/recordmapping.h"
#include "tebik/preset/tree/treeitem.h"

#include "testutil.h"

using namespace Tebik;

namespace {

// A small family: a device record, one record per output with its EQ bands, and the name.
#pragma pack(push, 1)
struct tTestDevice
{
    // Offsets count from the start of the image, not from this record: the name test cuts the name
    // out of the image with the same number.
    quint32 outputsOffset;
    quint32 nameOffset;
    quint8 outputCount;
    quint8 reserved[3];
};
struct tTestOutput
{
    // Holds the transformed gain as an unsigned number, so the description's offset has to lift
    // negative values above zero before they are stored.
    quint16 gain;
    quint8 eqCount;
    quint8 reserved;
    quint32 eqOffset;
};
#pragma pack(pop)

// Fixes the band slots per output. All three are reserved even when an output uses fewer, so the
// image size depends on the number of outputs and not on their bands.
constexpr int bandsPerOutput = 3;

class TestSchemer : public AbstractAddressSchemer
{
public:
    // The regions are reserved in the order in which they lie in the image. The name comes last on
    // purpose: a negative extraBytes takes bytes off the end, so the name is the region that no
    // longer fits. A positive value enlarges the name region instead.
    TestSchemer(int outputs, bool withCrc, int extraBytes = 0)
        : mOutputs(quint8(outputs))
        , mWithCrc(withCrc)
    {
        mDevice = reserveRegion(sizeof(tTestDevice));
        mOutputRecords = reserveRegion(quint64(outputs) * sizeof(tTestOutput));
        for (int o = 0; o < outputs; ++o)
            mEq.append(reserveRegion(bandsPerOutput * sizeof(tBiquad)));
        // Negative values are held at zero here, because the sum is unsigned; the shortening
        // follows separately. With -8 the region is still reserved with 24 bytes and the image
        // size is then cut by 8.
        mName = reserveRegion(24 + quint64(qMax(0, extraBytes)));
        if (extraBytes < 0)
            mImageSize -= quint32(-extraBytes); // a schemer that gets its own size wrong
    }
    quint8 outputCount() const override { return mOutputs; }
    quint8 outputEqBandCount() const override { return bandsPerOutput; }
    quint32 deviceBlockOffset() const override { return mDevice; }
    quint32 nameOffset() const override { return mName; }
    // A length of zero means that no byte is covered, and the header then stores 0xFFFF, the start
    // value of CRC-16/CCITT-FALSE.
    quint32 crcLength() const override { return mWithCrc ? imageSize() : 0; }

    quint8 mOutputs;
    bool mWithCrc;
    quint32 mDevice = 0, mOutputRecords = 0, mName = 0;
    QList<quint32> mEq;
};

using OutputView = StructWrapperBase<tTestOutput>;

class TestDeviceBlock : public StructWrapperBase<tTestDevice>
{
public:
    using StructWrapperBase::StructWrapperBase;

    // Copies the schemer's offsets into the records. The device record must be filled first, since
    // output() finds its record through outputsOffset, and band() in turn needs the eqOffset set
    // here. The method is const because it changes the viewed bytes and not the view. The band
    // counts are left to fillBinary().
    void layout(const TestSchemer &schemer) const
    {
        record()->outputsOffset = schemer.mOutputRecords;
        record()->nameOffset = schemer.mName;
        record()->outputCount = schemer.mOutputs;
        for (int o = 0; o < schemer.mOutputs; ++o) {
            output(o)->eqOffset = schemer.mEq.at(o);
        }
    }
    // The field takes 23 characters and a closing zero byte; a longer name is cut and a shorter
    // one is padded with zeros, as the rename test checks.
    void setName(const QString &name) const { setTextAt(record()->nameOffset, 24, name, true); }
    QString name() const { return textAt(record()->nameOffset, 24); }
    OutputView output(int o) const { return element<OutputView>(record()->outputsOffset, o); }
    // Looks up the output record on each call, so a changed eqOffset takes effect at once.
    BiquadView band(int o, int b) const { return element<BiquadView>(output(o)->eqOffset, b); }
};

using TestFile = ExtendedBinaryFile<TestSchemer, TestDeviceBlock>;

class TestMapper : public AbstractPresetBinaryFileMapper<TestFile>
{
public:
    TestMapper(const PresetDescription *description, bool withCrc = true, int extraBytes = 0)
        : AbstractPresetBinaryFileMapper(description)
        , mWithCrc(withCrc)
        , mExtraBytes(extraBytes)
    {
    }

protected:
    // Sizes the image from the tree alone. The test options are passed on here, so one mapper
    // class can produce images with a CRC, without one, or with a wrong size.
    TestSchemer buildSchemer(const DPreset &preset) const override
    {
        return TestSchemer(preset.deviceItem()->childCount("output"), mWithCrc, mExtraBytes);
    }

    void fillTree(DPreset &preset, TestFile &file) const override
    {
        FileBlock header = file.header();
        preset.setConfigTypeId(int(header.presetTypeId()));
        const TestDeviceBlock device = file.deviceBlock();
        TreeItem *deviceItem = preset.deviceItem();
        deviceItem->setChildValue("name", device.name());
        // Creates the output items before the loop asks for them by index.
        deviceItem->setChildCount("output", device->outputCount);
        for (int o = 0; o < device->outputCount; ++o) {
            TreeItem *out = deviceItem->child("output", o);
            const OutputView rec = device.output(o);
            out->setChildBinaryValue("gain", rec->gain);
            // Drops bands that a new output may already have, so that the tree ends up with
            // exactly eqCount of them.
            out->clearChildren("eq");
            for (int b = 0; b < rec->eqCount; ++b)
                readBiquad(out->addChild("eq"), device.band(o, b));
        }
    }

    void fillBinary(const DPreset &preset, TestFile &file) const override
    {
        // The offsets in the records must already be in place, because each setter below finds its
        // target through them.
        const TestDeviceBlock device = file.deviceBlock();
        device.setName(preset.deviceItem()->childValue("name").toString());
        const QList<TreeItem *> outputs = preset.deviceItem()->children("output");
        for (int o = 0; o < outputs.size(); ++o) {
            const TreeItem *out = outputs.at(o);
            const OutputView rec = device.output(o);
            // The transform is applied by hand, as the counterpart of setChildBinaryValue() in
            // fillTree(); both use the factor and offset of the gain description.
            rec->gain = quint16(out->child("gain")->description()->binaryValue(out->childValue("gain")));
            const QList<TreeItem *> bands = out->children("eq");
            // The count has to be stored with the bands: fillTree() reads only as many slots as it
            // says and ignores the rest.
            rec->eqCount = quint8(bands.size());
            for (int b = 0; b < bands.size(); ++b)
                writeBiquad(bands.at(b), device.band(o, b));
        }
        FileBlock header = file.header();
        header.setPresetTypeId(quint32(preset.configTypeId()));
        header.setFormatVersion(3);
        // Adds the flag to those already in the header instead of replacing them.
        header.setHeaderFlags(header.headerFlags() | FileBlock::completeFlag);
    }

private:
    bool mWithCrc;
    int mExtraBytes;
};

// Owns the description that presets and mappers point to. As a fixture member it outlives the
// locals of a test body, which those pointers rely on.
class MapperFramework : public ::testing::Test
{
protected:
    MapperFramework()
    {
        description.setName(QStringLiteral("test"));
        description.setRootTag(QStringLiteral("configuration"));
        description.setHasRoutingMatrix(false);
        add("configuration", QMetaType::QString, QVariant());
        add("device", QMetaType::QString, QVariant());
        // The limit is replaced after add() has set its wide default of 1e6.
        add("name", QMetaType::QString, QStringLiteral("Preset"))->maximum = 24;
        add("output", QMetaType::QString, QVariant());
        // This one description serves both the output gain and the gain of an EQ band, since
        // children are connected by tag.
        add("gain", QMetaType::Double, 0.0, 10.0, 500.0);
        add("eq", QMetaType::QString, QVariant());
        add("eqtype", QMetaType::Int, 1);
        add("frequency", QMetaType::Double, 1000.0);
        add("quality", QMetaType::Double, 0.7, 1000.0);
        add("active", QMetaType::Bool, true);
        description.connectChild("configuration", "device", 1, 1);
        description.connectChild("device", "name", 1, 1);
        description.connectChild("device", "output", 0, 4);
        description.connectChild("output", "gain", 1, 1);
        description.connectChild("output", "eq", 0, bandsPerOutput + 1);
        for (const char *tag : {"eqtype", "gain", "frequency", "quality", "active"})
            description.connectChild("eq", tag, 1, 1);
    }

    // Registers one kind of item with limits wide enough for the sample values, and returns it so
    // that the caller can narrow them.
    TreeItemDescription *add(const char *tag, int type, const QVariant &def, double factor = 1.0,
                             double offset = 0.0)
    {
        TreeItemDescription *d = description.addItemDescription(tag, tag, type);
        d->setDefaultValue(def);
        d->setTransformFactor(factor);
        d->setTransformOffset(offset);
        d->minimum = -1e6;
        d->maximum = 1e6;
        return d;
    }

    // Gives the two outputs different shapes: the first has no EQ, the second has two bands, the
    // last of which keeps its defaults except for the frequency. A mix-up of output or band
    // indexes therefore shows in the comparison.
    std::unique_ptr<DPreset> samplePreset()
    {
        auto preset = std::make_unique<DPreset>(&description);
        preset->setConfigTypeId(6500);
        TreeItem *device = preset->deviceItem();
        device->setChildValue("name", QStringLiteral("Main hall"));
        device->setChildCount("output", 2);
        device->child("output", 0)->setChildValue("gain", -3.5);
        device->child("output", 1)->setChildValue("gain", 6.0);
        TreeItem *band = device->child("output", 1)->addChild("eq");
        band->setChildValue("eqtype", 4);
        band->setChildValue("frequency", 250.0);
        band->setChildValue("gain", -2.0);
        device->child("output", 1)->addChild("eq")->setChildValue("frequency", 8000.0);
        return preset;
    }

    PresetDescription description;
};

// Computes the checksum with its own field, bytes 44 and 45, taken as zero, since the field lies
// inside the covered range. The array is passed by value, so the caller's image keeps its CRC.
quint16 crcWithZeroField(QByteArray bytes, int length)
{
    bytes[44] = 0;
    bytes[45] = 0;
    return crc16CcittFalse(bytes.left(length));
}

quint16 storedCrc(const QByteArray &bytes)
{
    // The low byte comes first: 34 12 reads as 0x1234. Without the quint8 casts a byte from 0x80
    // up could be sign-extended and set all higher bits.
    return quint16(quint8(bytes[44]) | (quint8(bytes[45]) << 8));
}

} // namespace

TEST_F(MapperFramework, TreeToBinaryAndBack)
{
    const TestMapper mapper(&description);
    const auto preset = samplePreset();
    const QByteArray image = mapper.treeToBinary(*preset);

    // Repeats the mapper's layout for two outputs to get the expected size independently of the
    // image.
    const TestSchemer schemer(2, true);
    ASSERT_EQ(image.size(), int(schemer.imageSize()));
    GenericBinaryFile file(image);
    const FileBlock header = file.header();
    // The header takes 60 bytes, and the payload size counts only what follows it.
    EXPECT_EQ(header.payloadSize(), quint32(image.size() - 60));
    EXPECT_EQ(header.presetTypeId(), 6500u);
    EXPECT_EQ(header.formatVersion(), 3u);
    EXPECT_EQ(header.headerFlags() & 0x8000, 0x8000);
    EXPECT_EQ(header.outputCount(), 2);
    EXPECT_EQ(header.outputEqBandCount(), bandsPerOutput);
    EXPECT_EQ(header.crc(), crcWithZeroField(image, image.size()));

    const std::unique_ptr<DPreset> back = mapper.binaryToTree(image);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->configTypeId(), 6500);
    // The returned preset has no QObject parent, so the unique_ptr is its only owner.
    EXPECT_EQ(back->parent(), nullptr);
    EXPECT_TRUE(back->deviceItem()->subtreeEquals(*preset->deviceItem()));
    // Writing the tree again must give the same bytes, which also covers what the comparison of
    // device items leaves out, such as header fields.
    EXPECT_EQ(mapper.treeToBinary(*back), image);
}

TEST_F(MapperFramework, ImageWithoutCrcStoresFfffAndPatchKeepsIt)
{
    const TestMapper mapper(&description, false);
    const QByteArray image = mapper.treeToBinary(*samplePreset());
    // Nothing is covered, so the checksum stays at its start value; renaming must not replace it
    // with a real one.
    EXPECT_EQ(storedCrc(image), 0xFFFF);
    const QByteArray patched = mapper.patchName(image, QStringLiteral("Foyer"));
    EXPECT_EQ(storedCrc(patched), 0xFFFF);
    EXPECT_EQ(mapper.binaryToTree(patched)->deviceItem()->childValue("name").toString(), QStringLiteral("Foyer"));
}

TEST_F(MapperFramework, PatchNameCutsPadsAndRefreshesCrc)
{
    const TestMapper mapper(&description);
    const QByteArray image = mapper.treeToBinary(*samplePreset());
    const int nameOffset = int(TestSchemer(2, true).mName);

    const QString name30 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234");
    const QByteArray longName = mapper.patchName(image, name30);
    // Of the 30 characters, A to W remain: 23 letters and the closing zero fill the 24 bytes.
    EXPECT_EQ(longName.mid(nameOffset, 24), QByteArray("ABCDEFGHIJKLMNOPQRSTUVW") + QByteArray(1, '\0'));
    EXPECT_EQ(mapper.binaryToTree(longName)->deviceItem()->childValue("name").toString(), name30.left(23));
    EXPECT_EQ(longName.size(), image.size());
    EXPECT_EQ(storedCrc(longName), crcWithZeroField(longName, longName.size()));
    // Makes sure that the CRC really was recomputed and not just carried over.
    EXPECT_NE(storedCrc(longName), storedCrc(image));

    // Renames the image with the long name, so letters left over behind "Bar" would show up: 3
    // characters need 21 zero bytes.
    const QByteArray shortName = mapper.patchName(longName, QStringLiteral("Bar"));
    EXPECT_EQ(shortName.mid(nameOffset, 24), QByteArray("Bar") + QByteArray(21, '\0'));
    EXPECT_EQ(storedCrc(shortName), crcWithZeroField(shortName, shortName.size()));

    // Only the name field and the CRC change.
    QByteArray expected = image;
    // Both replacements keep their length, so the offsets of everything behind them stay valid.
    expected.replace(nameOffset, 24, shortName.mid(nameOffset, 24));
    expected.replace(44, 2, shortName.mid(44, 2));
    EXPECT_EQ(shortName, expected);
}

TEST_F(MapperFramework, PatchNameRejectsShortOrBrokenImages)
{
    const TestMapper mapper(&description);
    try {
        mapper.patchName(QByteArray(10, '\0'), QStringLiteral("x"));
        // FAIL() returns from the test instead of throwing, so the handler below does not catch
        // it.
        FAIL() << "no exception";
    } catch (const TreeImportFailure &e) {
        EXPECT_STREQ(e.what(), "Filesize too small (10, expected >60)");
    }

    // A name field that would run past the image end is refused as a whole.
    QByteArray image = mapper.treeToBinary(*samplePreset());
    GenericBinaryFile file(image);
    // Only 10 bytes remain from this offset to the end, so a field of 24 would reach 14 bytes
    // beyond it.
    TestDeviceBlock(file.header().template deviceBlock<TestDeviceBlock>())->nameOffset = quint32(image.size() - 10);
    EXPECT_THROW(mapper.patchName(file.toByteArray(), QStringLiteral("x")), TreeImportFailure);
}

TEST_F(MapperFramework, HostileImagesFailCleanly)
{
    const TestMapper mapper(&description);
    const QByteArray image = mapper.treeToBinary(*samplePreset());

    // Every truncation fails with an import failure, never reads past the end.
    for (const int length : {0, 59, 60, 63, 80, int(image.size()) - 40, int(image.size()) - 1})
        EXPECT_THROW(mapper.binaryToTree(image.left(length)), TreeImportFailure) << length;

    // An EQ band whose flags were cleared stops the conversion.
    GenericBinaryFile file(image);
    const TestDeviceBlock device = file.header().template deviceBlock<TestDeviceBlock>();
    // The band must belong to the second output: the first has an eqCount of zero, so damage in
    // its slots would never be read.
    device.band(1, 0)->flags = 0x4000;
    try {
        mapper.binaryToTree(file.toByteArray());
        FAIL() << "no exception";
    } catch (const TreeImportFailure &e) {
        EXPECT_STREQ(e.what(), "EQ is not marked valid");
    }
}

TEST_F(MapperFramework, WriterRefusesToLeaveItsImage)
{
    // A schemer that sizes the image 8 bytes short: the name no longer fits.
    const TestMapper mapper(&description, true, -8);
    try {
        mapper.treeToBinary(*samplePreset());
        FAIL() << "no exception";
    } catch (const TreeExportFailure &e) {
        // The name region keeps 16 of its 24 bytes inside the image. The message names the refused
        // access, which shows that the bounds check stopped the write.
        EXPECT_STREQ(e.what(), "pointer<uint8[24]> out of bounds");
    }
}
