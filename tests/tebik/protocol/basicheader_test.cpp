#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/v2/deviceerrorcode.h"
#include "tebik/protocol/v1/responseheader.h"
#include "tebik/protocol/v1/v1commandheader.h"

#include "testutil.h"

#include <QtEndian>

using Tebik::BasicHeader;
using Tebik::DeviceErrorCode;

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

} // namespace

TEST(HeaderBasic, FreshHeaderIsProtocolTwoHeadOnly)
{
    const BasicHeader h;
    EXPECT_EQ(h.bytes(), hex("000100000000000000000000"));
    EXPECT_EQ(h.protocolNo(), 1);
    EXPECT_TRUE(h.isFinal());
    EXPECT_TRUE(h.payload().isEmpty());
    EXPECT_EQ(h.errorCode(), DeviceErrorCode(0xFFFF));
}

TEST(HeaderBasic, FieldsAreWrittenLittleEndianInPlace)
{
    BasicHeader h;
    h.setType(0x2a);
    h.setUniqueId(0x11223344);
    h.setSeqNumber(0xBEEF);
    h.setComponent(254);
    h.setActionNumber(7);
    h.appendPayload(hex("0102"));
    EXPECT_EQ(h.bytes(), hex("2a01000144332211efbefe070102"));
    EXPECT_EQ(h.type(), 0x2a);
    EXPECT_EQ(h.uniqueId(), 0x11223344u);
    EXPECT_EQ(h.seqNumber(), 0xBEEF);
    EXPECT_EQ(h.component(), 254);
    EXPECT_EQ(h.actionNumber(), 7);
    EXPECT_TRUE(h.testFlag(BasicHeader::ANS));
    EXPECT_EQ(h.payload(), hex("0102"));

    h.truncatePayload();
    EXPECT_EQ(h.bytes().size(), 12);
    h.clearFlags();
    EXPECT_EQ(h.flags(), 0);
}

TEST(HeaderBasic, BlockStartMovesResultWordBehindBlockSize)
{
    BasicHeader h;
    h.initSimple(5);
    EXPECT_EQ(h.bytes(), hex("0501000000000000000000000000" "0000"));
    ASSERT_TRUE(h.optionalResultWord().has_value());
    EXPECT_EQ(*h.optionalResultWord(), 0u);

    h.setFlag(BasicHeader::BLS, true);
    EXPECT_EQ(h.bytes().mid(2, 2), hex("1000"));
    EXPECT_TRUE(h.isBlockStart());
    // Only the CRT word is there: nothing behind a block size yet.
    EXPECT_FALSE(h.optionalResultWord().has_value());

    h.truncatePayload();
    h.appendPayload(hex("0300aa00"));
    h.insertBlockSize(1000);
    EXPECT_EQ(h.payload(), hex("e8030000" "0300aa00"));
    EXPECT_EQ(*h.optionalResultWord(), 0x00aa0003u);
}

TEST(HeaderBasic, ErrorCodeComesFromPayloadOnlyWithErr)
{
    BasicHeader h;
    h.appendPayload(hex("03000100"));
    EXPECT_EQ(h.errorCode().value(), 0xFFFFu) << "without ERR the payload is no error value";

    BasicHeader busy;
    busy.setError("\x03\x00\x01\x00");
    EXPECT_TRUE(busy.isError());
    EXPECT_EQ(busy.errorCode().code(), 3);
    EXPECT_TRUE(busy.errorCode().hasDetail(0));
    EXPECT_FALSE(busy.errorCode().hasDetail(1));
    EXPECT_EQ(Tebik::deviceErrorCodeText(busy.errorCode()), QStringLiteral("BUSY"));

    BasicHeader shortPayload;
    shortPayload.setFlag(BasicHeader::ERR, true);
    shortPayload.appendPayload(hex("0100"));
    EXPECT_EQ(shortPayload.errorCode().value(), 0xFFFFu);
    EXPECT_EQ(Tebik::deviceErrorCodeText(shortPayload.errorCode()), QStringLiteral("(no error code)"));
}

TEST(HeaderBasic, GettersAreSafeOnShortArrays)
{
    for (int size = 0; size < 12; ++size) {
        const BasicHeader h(QByteArray(size, char(0xFF)));
        // Missing bytes read as zero; nothing reads past the array.
        EXPECT_EQ(h.uniqueId() == 0xFFFFFFFFu, size >= 8) << size;
        EXPECT_EQ(h.component(), size > 10 ? 0xFF : 0) << size;
        EXPECT_TRUE(h.payload().isEmpty());
        EXPECT_FALSE(h.optionalResultWord().has_value());
        EXPECT_FALSE(h.toString().isEmpty());
    }
    BasicHeader one(hex("07"));
    one.setSeqNumber(3);
    EXPECT_EQ(one.bytes(), hex("070000000000000003000000"));
}

TEST(HeaderBasic, MakeBlockDataClearsExpOnlyForFinalRequest)
{
    struct Case {
        bool request;
        quint16 blockNo;
        quint16 nBlocks;
        bool exp;
    };
    const Case cases[] = {{false, 2, 2, true}, {true, 2, 2, false}, {true, 0, 0xFFFF, true}, {true, 1, 2, true}};
    for (const Case &c : cases) {
        BasicHeader h;
        h.initSimple(9);
        h.setFlag(BasicHeader::EXP, true);
        h.setFlag(BasicHeader::REQ, c.request);
        h.makeBlockData(c.blockNo, c.nBlocks, hex("abcd"));
        EXPECT_EQ(h.testFlag(BasicHeader::EXP), c.exp) << c.request << " " << c.blockNo;
        EXPECT_TRUE(h.testFlag(BasicHeader::RES));
        EXPECT_TRUE(h.testFlag(BasicHeader::BLO));
        QByteArray expected(4, '\0');
        qToLittleEndian<quint16>(c.blockNo, expected.data());
        qToLittleEndian<quint16>(c.nBlocks, expected.data() + 2);
        EXPECT_EQ(h.payload(), expected + hex("abcd"));
    }
}

TEST(HeaderBasic, DebugTextListsFlagsInOrder)
{
    BasicHeader h;
    h.setType(0x1f);
    h.setSeqNumber(0x10);
    h.setUniqueId(0xABC);
    h.setComponent(2);
    EXPECT_EQ(h.toString(), QStringLiteral("BH(type=0x1f (), seq=0x10, uid=0xabc, cpnt=2)"));
    h.setFlag(BasicHeader::REQ, true);
    h.setFlag(BasicHeader::EXP, true);
    EXPECT_EQ(h.toString(), QStringLiteral("BH(type=0x1f (EXP|REQ), seq=0x10, uid=0xabc, cpnt=2)"));
    h.setActionNumber(1);
    h.setFlag(BasicHeader::RES, true);
    EXPECT_EQ(h.toString(), QStringLiteral("BH(type=0x1f (RES|EXP|REQ|ANS), seq=0x10, uid=0xabc, cpnt=2)"));
}

TEST(HeaderBasic, FinalMeansNeitherExpNorWai)
{
    for (int bits = 0; bits < 4; ++bits) {
        BasicHeader h;
        h.setFlag(BasicHeader::EXP, bits & 1);
        h.setFlag(BasicHeader::WAI, bits & 2);
        EXPECT_EQ(h.isFinal(), bits == 0) << bits;
    }
}

TEST(HeaderDeviceError, NamesAndUnknownCodes)
{
    const std::pair<quint16, const char *> table[] = {
        {1, "BAD_REQUEST"}, {2, "UNKNOWN_RESOURCE"}, {3, "BUSY"}, {4, "OUT_OF_RESOURCE"},
        {5, "INTERNAL"}, {6, "INCONSISTENT_BOOTLOADER"}, {7, "SYNC_LOST"},
        {0xFFFF, "(no error code)"}, {9, "UNKNOWN (9)"}, {0, "UNKNOWN (0)"},
    };
    for (const auto &row : table)
        EXPECT_EQ(Tebik::deviceErrorCodeText(row.first), QString::fromLatin1(row.second)) << row.first;
    // Detail flags do not change the name.
    EXPECT_EQ(Tebik::deviceErrorCodeText(DeviceErrorCode::fromValue(0x00FF0001)), QStringLiteral("BAD_REQUEST"));
    EXPECT_EQ(DeviceErrorCode::fromPayload(hex("010002")).value(), 0xFFFFu);
}

TEST(HeaderV1Command, WireFormWithAndWithoutComponentPrefix)
{
    const QByteArray body = hex("0a00" "0100" "ffffffff" "3412" "0500");
    const Tebik::V1CommandHeader plain(body, Tebik::V1CommandHeader::NoComponent);
    EXPECT_EQ(plain.bytes(), body);
    EXPECT_EQ(plain.protocolNo(), 0);
    EXPECT_EQ(plain.type(), 10);
    EXPECT_EQ(plain.seqNumber(), 5);
    EXPECT_TRUE(plain.isRequest());
    EXPECT_FALSE(plain.isBlockStart());
    EXPECT_FALSE(plain.isFinal());
    EXPECT_TRUE(plain.isError()) << "status bit 14 is clear";
    EXPECT_EQ(plain.uniqueId(), 0xFFFFFFFFu);
    EXPECT_TRUE(plain.payload().isEmpty());
    EXPECT_EQ(plain.toString(), QStringLiteral("V1Command(type=0xa, status=0b1, value=0x1234, seqNumber=0x5)"));

    const Tebik::V1CommandHeader targeted(body, 3);
    EXPECT_EQ(targeted.bytes(), hex("b7e40300") + body);
    EXPECT_EQ(targeted.component(), 3);
}

TEST(HeaderV1Command, BodiesShareOneSequenceCounter)
{
    const QByteArray first = Tebik::V1CommandHeader::makeBody(0x12, 0x4, 100);
    const QByteArray second = Tebik::V1CommandHeader::makeBody(0x99, 0, 0, hex("01"));
    const Tebik::V1CommandHeader a(first), b(second);
    EXPECT_EQ(quint16(a.seqNumber() + 1), b.seqNumber());
    EXPECT_EQ(first.mid(4, 4), hex("ffffffff"));
    EXPECT_EQ(second.mid(4, 4), hex("01ffffff"));
    EXPECT_TRUE(a.isBlockStart());
    EXPECT_EQ(a.value(), 100);
}

TEST(HeaderResponse, StatusBitsAndFields)
{
    const QByteArray ok = hex("0700" "00c0" "78563412" "0900" "aabb");
    const Tebik::ResponseHeader r(ok);
    EXPECT_TRUE(r.isFinal());
    EXPECT_FALSE(r.isError());
    EXPECT_EQ(r.uniqueId(), 0x12345678u);
    EXPECT_EQ(r.seqNumber(), 9);
    EXPECT_EQ(r.type(), 7);
    EXPECT_EQ(r.component(), 255);
    EXPECT_EQ(r.payload(), hex("aabb"));
    EXPECT_EQ(r.toString(), QStringLiteral("V1Response(type=0x7, status=0b1100000000000000, uniqueId=0x12345678, seqNumber=0x9)"));

    EXPECT_TRUE(Tebik::ResponseHeader(hex("0700" "00e0" "00000000" "0000" "0000")).isError()) << "bit 13 set";
    EXPECT_TRUE(Tebik::ResponseHeader(hex("0700" "0080" "00000000" "0000" "0000")).isError()) << "bit 14 clear";
    const Tebik::ResponseHeader tiny(hex("07"));
    EXPECT_EQ(tiny.seqNumber(), 0);
    EXPECT_TRUE(tiny.payload().isEmpty());
}
