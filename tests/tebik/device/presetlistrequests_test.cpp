// The stored-preset list and the active preset reference.
#include "tebik/device/presets/activepresetidrequest.h"
#include "tebik/device/presets/retrievepresetlistrequest.h"

#include "tebik/protocol/v2/basicheader.h"

#include "answers.h"
#include "logcapture.h"

#include <QtEndian>

#include <cstring>

using Tebik::AbstractRequest;
using Tebik::ActivePresetIdRequest;
using Tebik::PresetInfoList;
using Tebik::RetrievePresetListRequest;
using ZuvTest::answerPayload;
using ZuvTest::hex;
using ZuvTest::LogCapture;
using ZuvTest::pump;
using ZuvTest::RequestSpy;

namespace {

using Index = PresetInfoList::Index;
const QList<AbstractRequest::FailureReason> failedWithError{AbstractRequest::Error};

QByteArray compactRecord(quint8 position, bool up, quint8 basePosition, const char *name)
{
    QByteArray r(26, '\0');
    r[0] = char(position);
    r[1] = char(up ? 1 : 0);
    r[2] = char(basePosition);
    std::memcpy(r.data() + 3, name, std::strlen(name));
    return r;
}

QByteArray fullRecord(quint8 flags, quint8 bank, quint8 position, const char *name)
{
    QByteArray r(32, '\0');
    r[0] = char(flags);
    r[1] = char(bank);
    r[2] = char(position);
    qToLittleEndian<quint32>(0xA5A5A5A5u, r.data() + 5);
    std::memcpy(r.data() + 9, name, std::strlen(name));
    return r;
}

QByteArray fallbackRecord(quint8 position, quint8 bank)
{
    QByteArray r(24, '\0');
    r[0] = char(position);
    r[1] = char(bank);
    r[2] = 0x15; // one device spec code
    r[18] = 9;   // the fallback preset
    return r;
}

class PresetListRead : public ZuvTest::OneComponentFixture
{
protected:
    PresetListRead() { setDeviceType(22); }

    void setDeviceType(quint16 type) { qToLittleEndian<quint16>(type, device.data.rawBlock()->data()); }

    struct Result
    {
        int finished = 0;
        QList<AbstractRequest::FailureReason> failed;
        PresetInfoList list;
        QList<PresetInfoList::Entry> fallbacks;
        std::optional<quint8> version;
    };

    //! One answer per component, block data as given.
    Result read(const QByteArrayList &blocks, ZuvTest::TestDevice *dev = nullptr)
    {
        communicator.queued.clear();
        auto *request = started(new RetrievePresetListRequest(dev ? dev : &device));
        RequestSpy spy(request);
        Result result;
        QObject::connect(request, &AbstractRequest::finished, [&] {
            result.list = request->presetInfoList();
            result.fallbacks = request->fallbackEntries();
            result.version = request->versionByte();
        });
        for (int i = 0; i < blocks.size() && i < communicator.queued.size(); ++i)
            answerPayload(communicator, communicator.queued.at(i), hex("00 00 00 00"), blocks.at(i));
        pump();
        result.finished = spy.finished;
        result.failed = spy.failed;
        return result;
    }
};

TEST_F(PresetListRead, OneListReadPerComponent)
{
    ZuvTest::TestDevice dev(&communicator, device.connectionInfo(), 2);
    auto *request = started(new RetrievePresetListRequest(&dev));
    ASSERT_EQ(communicator.queued.size(), 2);
    for (int c = 0; c < 2; ++c) {
        const auto *h = static_cast<const Tebik::BasicHeader *>(communicator.queued.at(c).header.data());
        EXPECT_EQ(h->type(), 3);
        EXPECT_TRUE(h->testFlag(Tebik::BasicHeader::REQ));
        EXPECT_EQ(h->component(), c);
        EXPECT_EQ(h->payload(), hex("00 07 00 00"));
    }
    request->abort();
    pump();
}

TEST_F(PresetListRead, BlocksOfEveryAcceptedLayout)
{
    const QByteArray a = compactRecord(0, true, 4, "Speech");
    const QByteArray b = compactRecord(3, false, 0, "Music");
    struct Case
    {
        const char *what;
        QByteArray block;
        int active;
        QList<Index> indexes;
        QList<Index> fallbacks;
        std::optional<quint8> version;
    };
    const Case cases[] = {
        {"compact records", hex("00 00 03 00") + a + b, 3, {{0, true, 0}, {3, false, 0}}, {}, std::nullopt},
        {"no active preset", hex("00 00 ff 00") + a, -1, {{0, true, 0}}, {}, std::nullopt},
        {"a part record is ignored", hex("00 00 01 00") + a + b.left(25), 1, {{0, true, 0}}, {}, std::nullopt},
        {"version info skipped by its size", hex("40 00 01 00 08 05 00 00") + QByteArray(4, '\x33') + b, 1,
         {{3, false, 0}}, {}, quint8(5)},
        {"fallback mappings before the records", hex("68 00 00 00 04 01 02 00") + fallbackRecord(7, 2) +
             fallbackRecord(8, 3) + a, 0, {{0, true, 0}}, {{7, false, 2}, {8, false, 3}}, quint8(1)},
        {"full records behind version info", hex("50 00 02 00 04 02 00 00") + fullRecord(0x01, 4, 2, "Banked"),
         2, {{2, true, 4}}, {}, quint8(2)},
        {"full records", hex("10 00 02 00") + fullRecord(0x00, 1, 2, "x") + fullRecord(0x01, 0, 6, "y"), 2,
         {{2, false, 1}, {6, true, 0}}, {}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Result r = read({c.block});
        ASSERT_EQ(r.finished, 1);
        ASSERT_EQ(r.list.componentCount(), 1);
        EXPECT_EQ(r.list.active(), c.active);
        QList<Index> indexes;
        for (const PresetInfoList::Entry &e : r.list.entries())
            indexes.append(e.index);
        EXPECT_EQ(indexes, c.indexes);
        QList<Index> fallbacks;
        for (const PresetInfoList::Entry &e : r.fallbacks)
            fallbacks.append(e.index);
        EXPECT_EQ(fallbacks, c.fallbacks);
        EXPECT_EQ(r.version, c.version);
    }
}

TEST_F(PresetListRead, OldDeviceTypesLoseTheUpFlagOfCompactRecords)
{
    for (const quint16 type : {21, 22}) {
        SCOPED_TRACE(type);
        setDeviceType(type);
        const Result r = read({hex("00 00 00 00") + compactRecord(5, true, 4, "User")});
        ASSERT_EQ(r.list.entries().size(), 1);
        const PresetInfoList::Entry e = r.list.entries().first();
        EXPECT_EQ(e.index, Index(5, type == 22, 0));
        EXPECT_EQ(e.baseIdx, type == 22 ? Index(4, false, 0) : Index());
        EXPECT_EQ(e.name, QStringLiteral("User"));
    }
}

TEST_F(PresetListRead, MalformedBlocksFailWithError)
{
    struct Case
    {
        const char *what;
        QByteArray block;
        const char *log;
    };
    const Case cases[] = {
        {"no header", hex("00 00 03"), "PresetListRequest block data size too small 3"},
        {"unknown flag", hex("01 00 00 00"), "Received unsupported CRT flags 0b1"},
        {"mapping bit without fallbacks", hex("48 00 00 00 04 00 00 00"),
         "PresetListRequest: Received an unsupported combination of CRT flags 0b1001000"},
        {"fallbacks without version info", hex("28 00 00 00"),
         "PresetListRequest: Received an unsupported combination of CRT flags 0b101000"},
        {"version info missing", hex("40 00 00 00 04 01"), "PresetListRequest: missing announced version info 2"},
        {"version info too small", hex("40 00 00 00 03 01 00 00"),
         "PresetListRequest: unexexpected version info byteSize 3"},
        {"version info longer than the block", hex("40 00 00 00 08 01 00 00 ff ff"),
         "PresetListRequest: missing anounced version info byteSize 8 , remaining = 2"},
        {"more fallbacks announced than sent", hex("68 00 00 00 04 01 03 00") + fallbackRecord(1, 0),
         "Tried reading 24 bytes, but only 0 bytes left"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        const Result r = read({c.block});
        EXPECT_EQ(r.failed, failedWithError);
        EXPECT_EQ(log.count(QtWarningMsg, QString::fromLatin1(c.log)) + log.count(QtDebugMsg, QString::fromLatin1(c.log)),
                  1)
            << log.lines().join('\n').toStdString();
    }
}

TEST_F(PresetListRead, ComponentsAreCollectedAndTheirActivePositionsCombined)
{
    ZuvTest::TestDevice dev(&communicator, device.connectionInfo(), 2);
    qToLittleEndian<quint16>(22, dev.data.rawBlock()->data());
    const Result r = read({hex("00 00 ff 00") + compactRecord(1, false, 0, "a"),
                           hex("00 00 04 00") + compactRecord(1, false, 0, "a") + compactRecord(4, false, 0, "b")},
                          &dev);
    ASSERT_EQ(r.finished, 1);
    EXPECT_EQ(r.list.componentCount(), 2);
    EXPECT_EQ(r.list.count(1), 2);
    EXPECT_EQ(r.list.active(), 4);
}

TEST_F(PresetListRead, ProtocolOneListIsRecordsOnly)
{
    ZuvTest::TestDevice dev(&communicator, device.connectionInfo(), 1, 0);
    qToLittleEndian<quint16>(22, dev.data.rawBlock()->data());
    auto *request = started(new RetrievePresetListRequest(&dev));
    RequestSpy spy(request);
    PresetInfoList list;
    QObject::connect(request, &AbstractRequest::finished, [&] { list = request->presetInfoList(); });
    ASSERT_EQ(communicator.queued.size(), 1);
    ZuvTest::answerV1(communicator, communicator.queued.first(), hex("00 00"),
                      compactRecord(2, false, 0, "Old") + compactRecord(3, false, 0, "Older"));
    pump();
    ASSERT_EQ(spy.finished, 1);
    EXPECT_EQ(list.active(), -2);
    EXPECT_EQ(list.names(0), (QStringList{QStringLiteral("Old"), QStringLiteral("Older")}));
}

// --- the active preset

using ActivePresetRead = ZuvTest::OneComponentFixture;

TEST_F(ActivePresetRead, AnswersGiveIndexBaseAndDirtyFlag)
{
    struct Case
    {
        QByteArray payload;
        Index index;
        Index base;
        bool dirty;
    };
    const Case cases[] = {
        {hex("00 01 07 00"), {7, false, 0}, {7, false, 0}, true},
        {hex("00 05 07 02"), {7, false, 0}, {2, false, 0}, true},
        {hex("00 0e 07 02 03 04"), {7, true, 3}, {2, false, 4}, false},
        {hex("00 0a 07 02 03 04"), {7, true, 3}, {7, true, 3}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.payload.toHex(' ').toStdString());
        communicator.queued.clear();
        auto *request = started(new ActivePresetIdRequest(&device));
        RequestSpy spy(request);
        Index index;
        Index base;
        bool dirty = !c.dirty;
        QObject::connect(request, &AbstractRequest::finished, [&] {
            index = request->index();
            base = request->baseIndex();
            dirty = request->dirty();
        });
        ASSERT_EQ(communicator.queued.size(), 1);
        const auto *h = static_cast<const Tebik::BasicHeader *>(communicator.queued.first().header.data());
        EXPECT_EQ(h->type(), 4);
        EXPECT_EQ(h->component(), 0);
        EXPECT_EQ(h->payload(), hex("00 00 00 00"));
        answerPayload(communicator, communicator.queued.first(), c.payload);
        pump();
        ASSERT_EQ(spy.finished, 1);
        EXPECT_EQ(index, c.index);
        EXPECT_EQ(base, c.base);
        EXPECT_EQ(dirty, c.dirty);
    }
}

TEST_F(ActivePresetRead, ShortAnswersFail)
{
    struct Case
    {
        int protocolVersion;
        QByteArray payload;
        const char *log;
    };
    const Case cases[] = {
        {1, hex("00 08 07 00"), "Size of received msg too small 4"},
        {1, hex("00 01 07"), "Size of received msg too small 3"},
        {0, hex("07"), "Size of received msg too small 0"}, // a cut reply carries no value at all
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.payload.toHex(' ').toStdString());
        communicator.queued.clear();
        ZuvTest::TestDevice dev(&communicator, device.connectionInfo(), 1, c.protocolVersion);
        auto *request = started(new ActivePresetIdRequest(&dev));
        RequestSpy spy(request);
        LogCapture log;
        ASSERT_EQ(communicator.queued.size(), 1);
        if (c.protocolVersion == 1)
            answerPayload(communicator, communicator.queued.first(), c.payload);
        else
            ZuvTest::answerV1(communicator, communicator.queued.first(), c.payload);
        pump();
        EXPECT_EQ(spy.failed, failedWithError);
        EXPECT_TRUE(log.contains(QtWarningMsg, QString::fromLatin1(c.log))) << log.lines().join('\n').toStdString();
    }
}

TEST_F(ActivePresetRead, ProtocolOneAnswerIsPositionAndDirtyByte)
{
    ZuvTest::TestDevice dev(&communicator, device.connectionInfo(), 1, 0);
    auto *request = started(new ActivePresetIdRequest(&dev));
    RequestSpy spy(request);
    Index index;
    Index base{1, true, 1};
    bool dirty = false;
    QObject::connect(request, &AbstractRequest::finished, [&] {
        index = request->index();
        base = request->baseIndex();
        dirty = request->dirty();
    });
    ASSERT_EQ(communicator.queued.size(), 1);
    ZuvTest::answerV1(communicator, communicator.queued.first(), hex("09 01"));
    pump();
    ASSERT_EQ(spy.finished, 1);
    EXPECT_EQ(index, Index(9, false, 0));
    EXPECT_EQ(base, Index());
    EXPECT_TRUE(dirty);
}

} // namespace
