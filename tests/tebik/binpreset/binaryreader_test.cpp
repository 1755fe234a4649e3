/*
 * Exercises the low-level binary helpers: splitOff takes fixed-size values from the front of a
 * byte buffer, fixedText and writeFixedText convert between fixed-width Latin-1 fields and
 * QString, and fitsLatin1Field judges a text against a field width. Failures are reported by
 * throwing, so the exact messages and the base classes of the exceptions are pinned here as well.
 * The tests build their own buffers and share no state.
 */
#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/binaryreader.h"

#include "testutil.h"

#include <QFuture>
#include <QtConcurrent>

#include <cstring>

using namespace Tebik;

namespace {

#pragma pack(push, 1)
// Packing keeps the record at six bytes. With natural alignment the quint32 would move to offset 4
// and the struct would grow to eight bytes, more than the six left in the buffer when it is read.
struct SixBytes
{
    quint8 a;
    quint8 b;
    quint32 word;
};
#pragma pack(pop)

} // namespace

TEST(BinaryReader, SplitOffTakesLittleEndianValueFromFront)
{
    QByteArray buffer = QByteArray::fromHex("01020304");
    // The first byte is the lowest one: 0x04030201 is 67305985.
    EXPECT_EQ(splitOff<quint32>(buffer), 67305985u);
    EXPECT_TRUE(buffer.isEmpty());

    // Two reads in a row show that each removes just its own size: ff fe is 0xFEFF, which is -257
    // as a signed 16-bit value, and the six bytes behind it fill the record.
    buffer = QByteArray::fromHex("fffe010203040506");
    EXPECT_EQ(splitOff<qint16>(buffer), qint16(-257));
    const SixBytes record = splitOff<SixBytes>(buffer);
    EXPECT_EQ(record.a, 1);
    EXPECT_EQ(record.b, 2);
    EXPECT_EQ(quint32(record.word), 0x06050403u); // a copy: the packed field is not aligned
    EXPECT_TRUE(buffer.isEmpty());
}

TEST(BinaryReader, ShortSplitOffThrowsAndLeavesBufferUntouched)
{
    QByteArray buffer = QByteArray::fromHex("010203");
    try {
        splitOff<quint32>(buffer);
        FAIL() << "no exception";
    } catch (const SplitOffParseFailed &e) {
        EXPECT_STREQ(e.what(), "Failed parsing binary data: Tried reading 4 bytes, but only 3 bytes left");
    }
    // The length has to be checked before bytes are removed, so that a caller who catches the
    // exception still holds all three bytes.
    EXPECT_EQ(buffer, QByteArray::fromHex("010203"));

    QByteArray empty;
    EXPECT_THROW(splitOff<SixBytes>(empty), SplitOffParseFailed);
}

struct FixedTextCase
{
    const char *name;
    QByteArray field;
    bool requireTerminator;
    bool throws;
    QString text;
};

class BinaryFixedText : public ::testing::TestWithParam<FixedTextCase>
{
};

TEST_P(BinaryFixedText, ReadsLatin1UpToFirstNul)
{
    const FixedTextCase &c = GetParam();
    if (c.throws) {
        try {
            fixedText(c.field.constData(), c.field.size(), c.requireTerminator);
            FAIL() << "no exception";
        } catch (const TreeImportFailure &e) {
            EXPECT_STREQ(e.what(), "Name misses 0 termination");
        }
    } else {
        EXPECT_EQ(fixedText(c.field.constData(), c.field.size(), c.requireTerminator), c.text);
    }
}

// Fields with embedded NULs are given an explicit length, because QByteArray would otherwise end
// the data at the first NUL. A field filled to its last byte is an error just when a terminator is
// required.
INSTANTIATE_TEST_SUITE_P(
    Cases, BinaryFixedText,
    ::testing::Values(
        FixedTextCase{"full_required", QByteArray(16, 'a'), true, true, QString()},
        FixedTextCase{"full_not_required", QByteArray(16, 'a'), false, false, QString(16, QLatin1Char('a'))},
        FixedTextCase{"fifteen_and_nul", QByteArray(15, 'b') + QByteArray(1, '\0'), true, false,
                      QString(15, QLatin1Char('b'))},
        FixedTextCase{"leading_nul", QByteArray("\0xyz", 4), true, false, QString()},
        FixedTextCase{"stops_at_first_nul", QByteArray("ab\0cd\0", 6), true, false, QStringLiteral("ab")},
        FixedTextCase{"latin1_high_byte", QByteArray("caf\xe9\0\0", 6), true, false,
                      QStringLiteral("caf") + QChar(0x00E9)}),
    [](const ::testing::TestParamInfo<FixedTextCase> &info) { return std::string(info.param.name); });

TEST(BinaryFixedText, WriterCutsAndPadsAndMarksUnencodable)
{
    char field[8];
    // Filling the field with a visible character first proves that the writer pads the rest with
    // NULs itself.
    std::memset(field, 'x', sizeof field);
    writeFixedText(field, 8, QStringLiteral("abc"));
    EXPECT_EQ(QByteArray(field, 8), QByteArray("abc\0\0\0\0\0", 8));

    writeFixedText(field, 8, QStringLiteral("abcdefghij"));
    EXPECT_EQ(QByteArray(field, 8), QByteArray("abcdefgh"));

    // With the last argument set, the final byte is reserved for the terminator, so seven of the
    // ten characters fit instead of eight.
    writeFixedText(field, 8, QStringLiteral("abcdefghij"), true);
    EXPECT_EQ(QByteArray(field, 8), QByteArray("abcdefg\0", 8));

    writeFixedText(field, 8, QStringLiteral("a") + QChar(0x20AC));
    EXPECT_EQ(QByteArray(field, 8), QByteArray("a?\0\0\0\0\0\0", 8));
}

// The width of 32 includes the terminator, so 31 characters are the longest accepted text. Empty
// text is Intermediate, not Invalid, and a character outside Latin-1 is refused at any length.
TEST(BinaryLatin1Field, ValidatesWidthAndCharacters)
{
    const QString euro(QChar(0x20AC));
    const struct
    {
        QString text;
        ValidatorState expected;
    } cases[] = {
        {QString(), ValidatorState::Intermediate},
        {QString(31, QLatin1Char('n')), ValidatorState::Acceptable},
        {QString(32, QLatin1Char('n')), ValidatorState::Invalid},
        {QString(40, QLatin1Char('n')), ValidatorState::Invalid},
        {euro, ValidatorState::Invalid},
        {QStringLiteral("Amp ") + euro, ValidatorState::Invalid},
        {QStringLiteral("Caf") + QChar(0x00E9), ValidatorState::Acceptable},
    };
    for (const auto &c : cases)
        EXPECT_EQ(fitsLatin1Field(c.text, 32), c.expected) << c.text.toStdString();
    // Numbered like the toolkit's validator states.
    EXPECT_EQ(int(ValidatorState::Invalid), 0);
    EXPECT_EQ(int(ValidatorState::Intermediate), 1);
    EXPECT_EQ(int(ValidatorState::Acceptable), 2);
}

TEST(BinaryExceptions, MessagesAndTypes)
{
    const DuplicateInfoException dup(QStringLiteral("A"), QStringLiteral("B"));
    EXPECT_STREQ(dup.what(), "Duplicate preset encountered: A (B)");
    EXPECT_EQ(dup.first(), QStringLiteral("A"));
    EXPECT_EQ(dup.second(), QStringLiteral("B"));

    EXPECT_STREQ(PresetListParseFailed(QStringLiteral("bad")).what(), "Failed to parse preset list: bad");
    EXPECT_STREQ(TreeExportFailure(QStringLiteral("Unsupported PTI for binary export: 7")).what(),
                 "Unsupported PTI for binary export: 7");
    EXPECT_STREQ(SplitOffParseFailed(84, 0).what(),
                 "Failed parsing binary data: Tried reading 84 bytes, but only 0 bytes left");

    // A tree export failure is caught as a tree error and as the base class.
    EXPECT_THROW(throw TreeExportFailure(QStringLiteral("x")), TreeItemError);
    EXPECT_THROW(throw SplitOffParseFailed(1, 0), Exception);
}

TEST(BinaryExceptions, CrossAFutureAsBaseWithMessage)
{
    // Qt carries an exception to the waiting thread by cloning and rethrowing it. A type without
    // that support would arrive as QUnhandledException, and a clone sliced to the base could lose
    // its message.
    QFuture<void> future = QtConcurrent::run([] { throw DuplicateInfoException(QStringLiteral("G"), QStringLiteral("A")); });
    try {
        future.waitForFinished();
        FAIL() << "no exception";
    } catch (const Exception &e) {
        EXPECT_STREQ(e.what(), "Duplicate preset encountered: G (A)");
    }
}
