/*
 * Tests the checksum, the file header and the bounds-checked views that turn stored offsets into
 * records inside an in-memory image. A small schemer reserves regions in order and supplies the
 * header values, and a two-field device block leads on to an input array and a text field. Data is
 * written through these views and then read back from the bytes through the stored offsets alone.
 * The bounds tests plant raw offsets instead, so that a record ends exactly at the image end or
 * just past it.
 */
#include "tebik/binpreset/abstractaddressschemer.h"
#include "tebik/binpreset/binarycrc.h"
#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/extendedbinaryfile.h"

#include "testutil.h"

#include <functional>

using namespace Tebik;

namespace {

#pragma pack(push, 1)
struct tTestDevice
{
    quint32 inputsOffset;
    quint32 nameOffset;
};
struct tTestInput
{
    quint16 gain;
    quint16 delay;
};
#pragma pack(pop)

class TestDeviceBlock : public StructWrapperBase<tTestDevice>
{
public:
    using StructWrapperBase::StructWrapperBase;
    // The array start is read from the image at each call, and element() checks the result. With
    // inputsOffset 68, input 1 lies at 68 + 4 = 72.
    StructWrapperBase<tTestInput> input(int i) const
    {
        return element<StructWrapperBase<tTestInput>>(record()->inputsOffset, i);
    }
};

// Header, device block, two inputs, a name.
class TestSchemer : public AbstractAddressSchemer
{
public:
    explicit TestSchemer(quint32 crc = 0)
        : mCrc(crc)
    {
        // The order of these calls is the layout. Behind the 60-byte header the device block
        // starts at 60, the inputs at 68, the name at 76 and the tail at 100, which ends the image
        // at 104.
        mDevice = reserveRegion(sizeof(tTestDevice));
        mInputs = reserveRegion(2 * sizeof(tTestInput));
        mName = reserveRegion(24);
        mTail = reserveRegion(1); // rounded up to 4
    }
    quint8 inputCount() const override { return 2; }
    quint8 outputCount() const override { return 3; }
    // Several of these values equal the header byte they end up in, such as 52 for byte 52, so a
    // swapped field is visible in the hex check.
    quint8 word48() const override { return 0xAB; }
    quint8 byte59() const override { return 59; }
    quint8 byte58() const override { return 58; }
    quint8 inputEqBandCount() const override { return 52; }
    quint8 outputEqBandCount() const override { return 53; }
    quint8 byte54() const override { return 54; }
    quint8 limiterCount() const override { return 55; }
    quint32 deviceBlockOffset() const override { return mDevice; }
    quint32 nameOffset() const override { return mName; }
    quint32 auxOffset() const override { return 0; }
    quint32 crcLength() const override { return mCrc == 1 ? imageSize() : mCrc; }

    quint32 mCrc, mDevice, mInputs, mName, mTail;
};

using TestFile = ExtendedBinaryFile<TestSchemer, TestDeviceBlock>;

void putU32(QByteArray &bytes, int offset, quint32 value)
{
    bytes.replace(offset, 4, QByteArray(reinterpret_cast<const char *>(&value), 4));
}

QByteArray headerOnly(quint32 deviceBlockOffset, int length, quint32 headerOffset = 0)
{
    QByteArray bytes(length, '\0');
    putU32(bytes, 0, headerOffset);
    putU32(bytes, 24, deviceBlockOffset);
    return bytes;
}

// A call that doesn't throw yields the text "no exception", which fails the comparison with a
// readable message. Exceptions of other types pass through.
std::string messageOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const Exception &e) {
        return e.what();
    }
    return "no exception";
}

} // namespace

TEST(ImageFileCrc, CheckValueAndEmpty)
{
    EXPECT_EQ(crc16CcittFalse(QByteArray("123456789")), 0x29B1);
    EXPECT_EQ(crc16CcittFalse(QByteArray()), 0xFFFF);
}

// The constructor accepts even an empty image; the size is checked when header() is called. 59
// bytes are refused and 60 are enough.
TEST(ImageFileHeader, SizeCheck)
{
    GenericBinaryFile tooShort(QByteArray(59, '\0'));
    EXPECT_EQ(messageOf([&] { tooShort.header(); }), "Filesize too small (59, expected >60)");
    GenericBinaryFile empty(QByteArray{});
    EXPECT_EQ(messageOf([&] { empty.header(); }), "Filesize too small (0, expected >60)");
    GenericBinaryFile exact(QByteArray(60, '\0'));
    EXPECT_NO_THROW(exact.header());
}

// QByteArray shares its data between copies, so writing through the header must detach first. 252
// is fc in hex, stored little-endian at byte 28.
TEST(ImageFileHeader, CopyNeverAliasesCallersBytes)
{
    QByteArray bytes = headerOnly(60, 64);
    GenericBinaryFile file(bytes);
    file.header().setPresetTypeId(252);
    EXPECT_EQ(bytes, headerOnly(60, 64));
    EXPECT_EQ(file.toByteArray().mid(28, 4), QByteArray::fromHex("fc000000"));
}

TEST(ImageFileWrite, InitHeaderLayoutAndCrc)
{
    const TestSchemer schemer(1);
    EXPECT_EQ(schemer.mDevice, 60u);
    EXPECT_EQ(schemer.mInputs, 68u);
    EXPECT_EQ(schemer.mName, 76u);
    EXPECT_EQ(schemer.imageSize(), 104u);

    TestFile file(schemer.imageSize());
    FileBlock header = file.header();
    // deviceBlock() reads the offset that initHeader() stores, so the header comes first. The
    // checksum goes last because it covers what was written before it.
    header.initHeader(schemer);
    TestDeviceBlock device = file.deviceBlock();
    device->inputsOffset = schemer.mInputs;
    device->nameOffset = schemer.mName;
    device.input(1)->gain = 0x1234;
    device.setTextAt(device->nameOffset, 24, QStringLiteral("Main"));
    header.storeCrc(schemer.crcLength());

    const QByteArray bytes = file.toByteArray();
    EXPECT_EQ(header.payloadSize(), 44u);
    EXPECT_EQ(header.headerOffset(), 0u);
    EXPECT_EQ(header.formatVersion(), 1u);
    EXPECT_EQ(header.deviceBlockOffset(), 60u);
    EXPECT_EQ(header.nameOffset(), 76u);
    EXPECT_EQ(bytes.mid(48, 12), QByteArray::fromHex("ab000000343536370203 3a3b"));
    EXPECT_EQ(bytes.mid(72, 2), QByteArray::fromHex("3412"));
    EXPECT_EQ(bytes.mid(76, 5), QByteArray("Main\0", 5));

    // The checksum field at 44 and 45 lies inside the range it covers and counts as zero there.
    QByteArray zeroCrc = bytes;
    zeroCrc[44] = 0;
    zeroCrc[45] = 0;
    EXPECT_EQ(header.crc(), crc16CcittFalse(zeroCrc));

    // Reading back goes only through stored offsets.
    TestFile reread(bytes);
    EXPECT_EQ(reread.deviceBlock().input(1)->gain, 0x1234);
    EXPECT_EQ(reread.deviceBlock().textAt(reread.deviceBlock()->nameOffset, 24), QStringLiteral("Main"));
}

TEST(ImageFileWrite, NoCrcGivesFfff)
{
    const TestSchemer schemer(0);
    TestFile file(schemer.imageSize());
    file.header().initHeader(schemer);
    file.header().storeCrc(schemer.crcLength());
    // With length 0 no byte is covered and the start value FFFF remains.
    EXPECT_EQ(file.header().crc(), 0xFFFF);
    EXPECT_THROW(file.header().storeCrc(schemer.imageSize() + 1), TreeExportFailure);
}

TEST(ImageFileBounds, DeviceBlockOffsets)
{
    const struct
    {
        quint32 offset;
        int length;
        bool byteOk;
        bool blockOk;
    } cases[] = {
        {64, 64, false, false},        // at the image end
        {63, 64, true, false},         // one byte inside, block would not fit
        {56, 64, true, true},          // block ends exactly at the end
        {0xFFFFFFFFu, 64, false, false},
    };
    for (const auto &c : cases) {
        GenericBinaryFile file(headerOnly(c.offset, c.length));
        FileBlock header = file.header();
        // deviceBlockAddress() asks for a single byte, deviceBlock() for the whole 8-byte record.
        // Offset 63 separates the two: byte 63 exists, but 63 + 8 = 71 lies past 64.
        if (c.byteOk) {
            EXPECT_NO_THROW(header.deviceBlockAddress()) << c.offset;
        } else {
            EXPECT_EQ(messageOf([&] { header.deviceBlockAddress(); }), "pointer<uint8[1]> out of bounds")
                << c.offset;
        }
        if (c.blockOk)
            EXPECT_NO_THROW(header.deviceBlock<TestDeviceBlock>()) << c.offset;
        else
            EXPECT_EQ(messageOf([&] { header.deviceBlock<TestDeviceBlock>(); }),
                      "pointer<(anonymous namespace)::tTestDevice> out of bounds")
                << c.offset;
    }
}

TEST(ImageFileBounds, ArrayElementsAndHostileOffsets)
{
    // Device block at 60 points to an input array at 64; the image ends at 72.
    QByteArray bytes = headerOnly(60, 72);
    const quint32 inputs = 64;
    putU32(bytes, 60, inputs);
    TestFile file(bytes);
    TestDeviceBlock device = file.deviceBlock();
    EXPECT_NO_THROW(device.input(1)); // ends exactly at 72
    EXPECT_THROW(device.input(2), TreeImportFailure);
    // 64 - 4 = 60 would still be inside the image, so a negative index is refused for its own
    // sake.
    EXPECT_THROW(device.input(-1), TreeImportFailure);
    EXPECT_THROW(device.element<StructWrapperBase<tTestInput>>(0xFFFFFFFFLL, 0xFFFFFFFFLL), TreeImportFailure);

    // A text field is checked as a whole; nothing is written when it does not fit.
    EXPECT_THROW(device.setTextAt(60, 24, QStringLiteral("x")), TreeImportFailure);
    EXPECT_EQ(file.toByteArray(), bytes);
}

TEST(ImageFileBounds, HeaderOffsetMovesTheBase)
{
    // The header claims to sit 16 bytes into a larger image: stored offsets count from 16 bytes before it.
    QByteArray bytes = headerOnly(80, 72, 16);
    GenericBinaryFile file(bytes);
    FileBlock header = file.header();
    // Stored 80 minus the header offset 16 is byte 64 of the buffer, and the 8-byte block ends
    // exactly at 72.
    EXPECT_EQ(header.deviceBlockAddress(), file.data() + 64);
    EXPECT_NO_THROW(header.deviceBlock<TestDeviceBlock>());
    // 8 is less than 16 and would point in front of the buffer.
    EXPECT_EQ(messageOf([&] { header.pointer<StructWrapperBase<tTestInput>>(8); }),
              "pointer<(anonymous namespace)::tTestInput> out of bounds");
    EXPECT_NO_THROW(header.pointer<StructWrapperBase<tTestInput>>(16));
    // A plain record type gets the plain view.
    const StructWrapperBase<tTestInput> input = header.pointer<tTestInput>(16);
    EXPECT_EQ(reinterpret_cast<uchar *>(input.record()), file.data());
    // 85 becomes byte 69, and 69 + 4 = 73 is one past the end.
    EXPECT_THROW(header.pointer<StructWrapperBase<tTestInput>>(85), TreeImportFailure);
}
