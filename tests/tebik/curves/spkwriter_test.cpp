/*
 * Checks the SPK file format from both sides: the writer's bytes against a header assembled by
 * hand, and the reader against that same header, intact, altered or cut short. In the format a
 * 256-byte header is followed by the channels, each holding all real parts and then all imaginary
 * parts as 4-byte floats. The writer emits the header on construction and one channel per
 * writeData call; the reader likewise parses the header on construction and one channel per
 * readChannel call, so failures are tested separately for the two stages.
 */
#include "tebik/curves/spkerrors.h"
#include "tebik/curves/spkreader.h"
#include "tebik/curves/spkwriter.h"

#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

using Tebik::SamplingMetaData;
using Tebik::SpkReader;
using Tebik::SpkWriter;

namespace {
constexpr double kPi = 3.14159265358979323846;

std::vector<std::complex<float>> ramp(std::size_t n, float base)
{
    std::vector<std::complex<float>> v(n);
    // Real and imaginary parts differ in sign and slope, so swapped parts, channels or positions
    // change the values.
    for (std::size_t i = 0; i < n; ++i)
        v[i] = std::complex<float>(base + float(i), -base - 0.5f * float(i));
    return v;
}

// The argument's type picks the overload and with it the width: 1.0 appends eight bytes, a plain 1
// would append four and shift all later fields.
void appendLe(QByteArray &out, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, 8);
    char le[8];
    qToLittleEndian<quint64>(bits, le);
    out.append(le, 8);
}

void appendLe(QByteArray &out, qint32 value)
{
    char le[4];
    qToLittleEndian<qint32>(value, le);
    out.append(le, 4);
}

// The header as laid down byte by byte in the file description.
QByteArray expectedHeader(qint32 n, double sr, quint8 channels)
{
    // The pieces add up to 256 bytes: the count at offset 0, the rate at 4, the channel number at
    // 14, further doubles at 31, 135, 143 and 151, and zeros from 159 on. Nothing is validated, so
    // the reader tests can build bad headers with it.
    QByteArray h;
    appendLe(h, n);
    appendLe(h, sr);
    h.append(2, '\0');
    h.append(char(channels));
    h.append('\0');
    h.append('\1');
    h.append(10, '\0');
    h.append('\1');
    h.append('\1');
    h.append(2, '\0');
    appendLe(h, 1.0);
    h.append(96, '\0');
    appendLe(h, 100.0);
    appendLe(h, 100.0);
    appendLe(h, 1.0);
    h.append(97, '\0');
    return h;
}

std::unique_ptr<std::istream> streamOf(const QByteArray &bytes)
{
    // The size is passed explicitly because the bytes contain zeros, at which a plain C string
    // would end.
    return std::make_unique<std::istringstream>(std::string(bytes.constData(), std::size_t(bytes.size())));
}

std::string readError(const QByteArray &bytes, bool readOneChannel)
{
    try {
        SpkReader reader(streamOf(bytes));
        // Without this call only the header stage runs. Exceptions other than SpkReadError are not
        // caught and fail the test.
        if (readOneChannel)
            reader.readChannel();
    } catch (const Tebik::SpkReadError &e) {
        return e.what();
    }
    return "no error";
}
} // namespace

TEST(SpkWriter, HeaderMatchesLayoutByteForByte)
{
    auto out = std::make_shared<std::ostringstream>();
    SpkWriter writer(out, SamplingMetaData(44100.0, 17), 2);
    writer.writeData(ramp(17, 1.0f));
    writer.writeData(ramp(17, 100.0f));
    const std::string bytes = out->str();
    // 256 bytes of header plus 2 channels * 17 values * 8 bytes = 528.
    ASSERT_EQ(bytes.size(), 528u);
    EXPECT_EQ(QByteArray(bytes.data(), 256), expectedHeader(17, 44100.0, 2));

    // Channel 1: 17 real parts, then 17 imaginary parts.
    const char *ch1 = bytes.data() + 256 + 8 * 17;
    EXPECT_EQ(qFromLittleEndian<float>(ch1), 100.0f);
    // Value 16 of a ramp starting at 100 is 116. The next four bytes start the imaginary parts,
    // with -100.
    EXPECT_EQ(qFromLittleEndian<float>(ch1 + 4 * 16), 116.0f);
    EXPECT_EQ(qFromLittleEndian<float>(ch1 + 4 * 17), -100.0f);
}

TEST(SpkWriter, FileRoundTripWithTwoChannels)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("m.spk");
    const auto ch0 = ramp(8193, 0.25f);
    const auto ch1 = ramp(8193, 7.0f);
    {
        // The inner block ends the writer's life before the file is measured and read back.
        SpkWriter writer(path.toStdString(), SamplingMetaData(48000.0, 8193), 2);
        writer.writeData(ch0);
        writer.writeData(ch1);
    }
    // 256 + 2 * 8193 * 8 = 131344.
    EXPECT_EQ(QFileInfo(path).size(), 131344);

    SpkReader reader(std::make_unique<std::ifstream>(path.toStdString(), std::ios::binary));
    EXPECT_EQ(reader.channels, 2);
    EXPECT_EQ(reader.sampling.sr, 48000.0);
    EXPECT_EQ(reader.sampling.nSamples, 8193u);
    EXPECT_DOUBLE_EQ(reader.sampling.angularStep, 48000.0 * kPi / 8192.0);
    EXPECT_EQ(reader.sampling.offset, 0.0);
    EXPECT_EQ(reader.readChannel(), ch0);
    EXPECT_EQ(reader.readChannel(), ch1);
}

TEST(SpkReader, CountZeroGivesEmptyChannels)
{
    QByteArray bytes = expectedHeader(0, 48000.0, 3);
    SpkReader reader(streamOf(bytes));
    EXPECT_EQ(reader.channels, 3);
    EXPECT_TRUE(reader.readChannel().empty());
}

TEST(SpkReader, HostileHeadersAndShortFilesFail)
{
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool readChannel;
        const char *error;
    };
    QByteArray shortChannel = expectedHeader(4, 48000.0, 1);
    // Four values need 32 bytes.
    shortChannel.append(31, '\x01');
    const Case cases[] = {
        {"above ten million", expectedHeader(10000001, 48000.0, 1), false, "Could not read spk header."},
        {"negative count", expectedHeader(-1, 48000.0, 1), false, "Could not read spk header."},
        {"NaN rate", expectedHeader(4, std::nan(""), 1), false, "Could not read spk header."},
        {"infinite rate", expectedHeader(4, std::numeric_limits<double>::infinity(), 1), false,
         "Could not read spk header."},
        {"truncated header", expectedHeader(4, 48000.0, 1).left(200), false, "Could not read spk header."},
        {"empty", QByteArray(), false, "Could not read spk header."},
        {"header only", expectedHeader(4, 48000.0, 1), true, "Could not read channel."},
        {"ten million announced, none there", expectedHeader(10000000, 48000.0, 1) + QByteArray(64, '\0'),
         true, "Could not read channel."},
        {"one byte short", shortChannel, true, "Could not read channel."},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readError(c.bytes, c.readChannel), c.error) << c.name;
    // Ten million itself is still accepted, one more is not. Construction does not look for the
    // announced data either; their absence shows up when a channel is read.
    EXPECT_EQ(readError(expectedHeader(10000000, 48000.0, 1), false), "no error");
}

TEST(SpkReader, FilesShorterThanTheHeaderFailOnFileStreams)
{
    // A file stream, unlike a string stream, seeks past its end without an error.
    struct Case
    {
        const char *name;
        QByteArray bytes;
        bool readChannel;
        const char *error;
    };
    // The first 20 bytes already hold count, rate and channel number, and a count of 0 needs no
    // channel data. Such a file can therefore be caught only by checking that the header is there
    // in full, which has to happen during construction.
    const Case cases[] = {
        {"count 0, 20 bytes", expectedHeader(0, 48000.0, 1).left(20), false, "Could not read spk header."},
        {"count 4, 200 bytes", expectedHeader(4, 48000.0, 1).left(200), false, "Could not read spk header."},
        {"count 0, whole header", expectedHeader(0, 48000.0, 1), true, "no error"},
        {"count 4, whole header", expectedHeader(4, 48000.0, 1), true, "Could not read channel."},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const Case &c : cases) {
        const QString path = ZuvTest::writeFile(dir, QStringLiteral("h%1.spk").arg(n++), c.bytes);
        std::string error = "no error";
        try {
            SpkReader reader(std::make_unique<std::ifstream>(path.toStdString(), std::ios::binary));
            if (c.readChannel)
                reader.readChannel();
        } catch (const Tebik::SpkReadError &e) {
            error = e.what();
        }
        EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST(SpkWriter, ShortCurveIsRefusedBeforeWriting)
{
    auto out = std::make_shared<std::ostringstream>();
    SpkWriter writer(out, SamplingMetaData(48000.0, 8193), 1);
    // The length is checked before output starts: the stream still holds just the header, and the
    // one announced channel can be written afterwards.
    EXPECT_THROW(writer.writeData(ramp(8192, 0.0f)), std::out_of_range);
    EXPECT_EQ(out->str().size(), 256u);
    // Extra values are ignored.
    writer.writeData(ramp(8200, 0.0f));
    EXPECT_EQ(out->str().size(), 256u + 8u * 8193u);
}

TEST(SpkWriter, ValuesTheHeaderCannotHoldAreRefused)
{
    struct Case
    {
        const char *name;
        SamplingMetaData sampling;
        int channels;
    };
    // The channel number has one byte in the header, so 255 is the largest that fits. The count is
    // a signed 32-bit field, in which 2^32 would be cut to 0.
    const Case cases[] = {
        {"256 channels", SamplingMetaData(48000.0, 17), 256},
        {"negative channels", SamplingMetaData(48000.0, 17), -1},
        {"NaN rate", SamplingMetaData(std::nan(""), 17), 1},
        {"infinite rate", SamplingMetaData(std::numeric_limits<double>::infinity(), 17), 1},
        {"count beyond 31 bits", SamplingMetaData(48000.0, quint64(1) << 32), 1},
    };
    for (const Case &c : cases) {
        auto out = std::make_shared<std::ostringstream>();
        EXPECT_THROW(SpkWriter(out, c.sampling, c.channels), Tebik::SpkWriteError) << c.name;
        // Refusal comes before the first byte, so no partial header is left behind.
        EXPECT_TRUE(out->str().empty()) << c.name;
    }
    SpkWriter ok(std::make_shared<std::ostringstream>(), SamplingMetaData(48000.0, 17), 255);
}

TEST(SpkWriter, OpenAndStreamFailuresAreReported)
{
    QTemporaryDir dir;
    // The directory "missing" is never created, so opening the file fails.
    const std::string path = QDir(dir.path()).filePath("missing/m.spk").toStdString();
    try {
        SpkWriter writer(path, SamplingMetaData(48000.0, 17), 1);
        FAIL() << "no error";
    } catch (const Tebik::SpkWriteError &e) {
        EXPECT_EQ(std::string(e.what()), "Could not open " + path + ".");
    }

    auto broken = std::make_shared<std::ostringstream>();
    // The stream is already bad when the writer gets it, so the header write in the constructor is
    // the first to notice.
    broken->setstate(std::ios::badbit);
    try {
        SpkWriter writer(broken, SamplingMetaData(48000.0, 17), 1);
        FAIL() << "no error";
    } catch (const Tebik::SpkWriteError &e) {
        EXPECT_EQ(std::string(e.what()), "Failed writing default SPK header.");
    }
}
