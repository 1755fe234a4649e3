// The custom-control requests against the scripted communicator.
#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/device/cuscon/cuscondefinition.h"
#include "tebik/device/cuscon/retrievecuscondefinitionrequest.h"
#include "tebik/device/cuscon/retrievecusconlistrequest.h"
#include "tebik/device/cuscon/retrievecusconvaluesrequest.h"
#include "tebik/device/cuscon/submitcuscondefinitionrequest.h"
#include "tebik/device/cuscon/submitcusconvaluerequest.h"
#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/v1/responseheader.h"

#include "logcapture.h"
#include "requestfixture.h"
#include "testudpdevice.h"

#include <QtEndian>

#include <functional>

namespace {

using namespace Tebik;
using ZuvTest::LogCapture;
using ZuvTest::pump;
using ZuvTest::RequestSpy;

const QList<AbstractRequest::FailureReason> failedWithError{AbstractRequest::Error};

TIAddr gainOfInput(int input)
{
    return TIAddr{QStringLiteral("device"), QStringLiteral("input"), input, QStringLiteral("gain")};
}

CusConEqValue bands(int n)
{
    auto list = std::make_shared<CusConEqValue::Bands>();
    for (int i = 0; i < n; ++i)
        list->push_back({BiquadParam{100.0 * (i + 1), 2, 1.0, -1.0}, true});
    return CusConEqValue(list);
}

//! A list answer: head 02 00 00 00 (or the given CRT byte) and the entries.
QByteArray listAnswer(const QByteArray &entries, quint8 crt = 0x02)
{
    QByteArray head(4, '\0');
    head[0] = char(crt);
    return head + entries;
}

QByteArray entry(char fill, const QByteArray &displayName = QByteArray())
{
    QByteArray e(32, fill);
    e += displayName.leftJustified(32, '\0', true);
    return e;
}

class CusConRequestTest : public ZuvTest::RequestFixture
{
protected:
    static void SetUpTestSuite()
    {
        sRepo = new Tebil::DCRUniversal;
        sConverter = new BinaryConverter(sRepo);
    }
    static void TearDownTestSuite()
    {
        delete sConverter;
        delete sRepo;
    }

    void SetUp() override
    {
        device.setBinaryConverter(sConverter);
        device.uid = 7;
    }

    //! Starts the request and delivers its queued sends.
    template <typename R>
    R *started(R *request)
    {
        request->start();
        pump();
        return request;
    }

    //! Answers with a protocol-1 reply header.
    void answerWithProtocol1(const DeviceCommand &cmd, const QByteArray &blockData)
    {
        const QByteArray reply = ZuvTest::TestUdpDevice::v1Reply(13, 1, ZuvTest::ScriptedCommunicator::kUid);
        Q_EMIT communicator.receivedResponse(cmd, AbstractHeaderPtr(new ResponseHeader(reply)), blockData);
    }

    static CusConValues bypassedGainPanel()
    {
        CusConValues values;
        values.isBypass = true;
        CusConValue gain = CusConValue::defaultFor(CusConCtlType::Gain, {});
        CusConGainValue g;
        g.gain = -6.0;
        gain.value = QVariant::fromValue(g);
        values.ctlValues = {gain};
        return values;
    }

    static Tebil::DCRUniversal *sRepo;
    static BinaryConverter *sConverter;
};

Tebil::DCRUniversal *CusConRequestTest::sRepo = nullptr;
BinaryConverter *CusConRequestTest::sConverter = nullptr;

TEST_F(CusConRequestTest, ListIsReadOncePerComponent)
{
    auto *request = started(new RetrieveCusconListRequest(&device));
    RequestSpy spy(request);
    std::vector<std::vector<QByteArray>> lists;
    bool consistent = true;
    QObject::connect(request, &AbstractRequest::finished, [&] {
        lists = request->lists();
        consistent = request->isConsistent();
        EXPECT_EQ(request->answerCount(), 2);
    });

    ASSERT_EQ(communicator.queued.size(), 2);
    for (int c = 0; c < 2; ++c) {
        const AbstractHeaderPtr &h = communicator.queued.at(c).header;
        EXPECT_EQ(h->type(), 3);
        EXPECT_TRUE(h->testFlag(BasicHeader::REQ));
        EXPECT_TRUE(h->testFlag(BasicHeader::EXP));
        EXPECT_EQ(h->component(), c);
        EXPECT_EQ(h->payload(), QByteArray::fromHex("02000000"));
    }

    communicator.answer(communicator.queued.at(0), 0, listAnswer(entry('a', "One") + entry('b', "Two")));
    pump();
    EXPECT_EQ(spy.endings(), 0);
    // A remainder shorter than an entry is ignored.
    communicator.answer(communicator.queued.at(1), 0, listAnswer(entry('a') + QByteArray(36, 'x')));
    pump();
    EXPECT_EQ(spy.finished, 1);
    ASSERT_EQ(lists.size(), 2u);
    ASSERT_EQ(lists[0].size(), 2u);
    EXPECT_EQ(lists[0][1], entry('b', "Two"));
    EXPECT_EQ(lists[1], std::vector<QByteArray>{entry('a')});
    EXPECT_FALSE(consistent);
}

TEST_F(CusConRequestTest, ListAnswersAgreeOnRecordsButNotNames)
{
    struct Case
    {
        const char *what;
        QByteArray second;
        bool consistent;
    };
    const Case cases[] = {
        {"other display names", listAnswer(entry('a', "X") + entry('b', "Y")), true},
        {"other record", listAnswer(entry('a') + entry('c')), false},
        {"fewer records", listAnswer(entry('a')), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        communicator.queued.clear();
        auto *request = started(new RetrieveCusconListRequest(&device));
        bool consistent = !c.consistent;
        QObject::connect(request, &AbstractRequest::finished, [&] { consistent = request->isConsistent(); });
        ASSERT_EQ(communicator.queued.size(), 2);
        communicator.answer(communicator.queued.at(0), 0, listAnswer(entry('a', "One") + entry('b', "Two")));
        communicator.answer(communicator.queued.at(1), 0, c.second);
        pump();
        EXPECT_EQ(consistent, c.consistent);
    }
}

TEST_F(CusConRequestTest, MalformedListAnswersFail)
{
    struct Case
    {
        const char *what;
        QByteArray blockData;
        bool protocol1;
        const char *log;
    };
    const Case cases[] = {
        {"CRT bit 0", listAnswer(entry('a'), 0x01), false, "Received unsupported CRT flags"},
        {"three bytes", QByteArray::fromHex("020000"), false, nullptr},
        {"protocol 1 header", listAnswer(entry('a')), true, "RetrieveCusconList got unexpected header version 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        communicator.queued.clear();
        LogCapture log;
        auto *request = started(new RetrieveCusconListRequest(&device));
        RequestSpy spy(request);
        ASSERT_EQ(communicator.queued.size(), 2);
        if (c.protocol1)
            answerWithProtocol1(communicator.queued.at(0), c.blockData);
        else
            communicator.answer(communicator.queued.at(0), 0, c.blockData);
        pump();
        EXPECT_EQ(spy.failed, failedWithError);
        if (c.log) {
            const QtMsgType type = c.protocol1 ? QtWarningMsg : QtDebugMsg;
            EXPECT_TRUE(log.contains(type, QString::fromLatin1(c.log))) << log.lines().join('\n').toStdString();
        }
    }
}

TEST_F(CusConRequestTest, DefinitionReadNamesTheIdentifierWhereTheRecordHasIt)
{
    auto *request = started(new RetrieveCusConDefinitionRequest("AbCd", &device));
    RequestSpy spy(request);
    QByteArray block;
    QObject::connect(request, &AbstractRequest::finished, [&] { block = request->block(); });
    ASSERT_EQ(communicator.queued.size(), 1);
    const AbstractHeaderPtr &h = communicator.queued.first().header;
    EXPECT_EQ(h->type(), 13);
    EXPECT_TRUE(h->testFlag(BasicHeader::REQ));
    EXPECT_EQ(h->component(), 254);
    QByteArray expected(34, '\0');
    expected.replace(9, 4, "AbCd");
    EXPECT_EQ(h->payload(), expected);

    communicator.answer(communicator.queued.first(), 0, QByteArray("definition block"));
    pump();
    EXPECT_EQ(spy.finished, 1);
    EXPECT_EQ(block, QByteArray("definition block"));
}

TEST_F(CusConRequestTest, DefinitionReadRefusesOtherProtocols)
{
    LogCapture log;
    auto *request = started(new RetrieveCusConDefinitionRequest("AbCd", &device));
    RequestSpy spy(request);
    answerWithProtocol1(communicator.queued.first(), QByteArray("block"));
    pump();
    EXPECT_EQ(spy.failed, failedWithError);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("RetrieveControllerDefinition got unexpected header version 0")));
}

TEST_F(CusConRequestTest, ValuesReadDecodesTheAnswer)
{
    const CusConValues sent = bypassedGainPanel();
    auto *request = started(new RetrieveCusConValuesRequest("AbCd", &device));
    RequestSpy spy(request);
    CusConValues values;
    QObject::connect(request, &AbstractRequest::finished, [&] { values = request->values(); });
    ASSERT_EQ(communicator.queued.size(), 1);
    const AbstractHeaderPtr &h = communicator.queued.first().header;
    EXPECT_EQ(h->type(), 16);
    EXPECT_TRUE(h->testFlag(BasicHeader::REQ));
    EXPECT_EQ(h->payload().mid(9, 4), QByteArray("AbCd"));

    communicator.answer(communicator.queued.first(), 0, sConverter->cusConValuesToTlv(sent));
    pump();
    EXPECT_EQ(spy.finished, 1);
    EXPECT_EQ(values, sent);
}

TEST_F(CusConRequestTest, UnreadableValuesFail)
{
    QByteArray badBand = QByteArray::fromHex("0100" "04000c") + sConverter->eqValueToBytes(bands(1));
    qToLittleEndian<quint16>(0x4200, badBand.data() + 5 + 4);
    struct Case
    {
        const char *what;
        QByteArray blockData;
        const char *reason;
    };
    const Case cases[] = {
        {"one byte", QByteArray::fromHex("01"), ""},
        {"prefix 00 00", QByteArray::fromHex("0000"), ""},
        {"invalid EQ band", badBand, "tBiquad invalid"},
        {"entry longer than the data", QByteArray::fromHex("0100" "000103" "01"), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        communicator.queued.clear();
        LogCapture log;
        auto *request = started(new RetrieveCusConValuesRequest("id", &device));
        RequestSpy spy(request);
        communicator.answer(communicator.queued.first(), 0, c.blockData);
        pump();
        EXPECT_EQ(spy.failed, failedWithError);
        EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("CusConTransfer block data invalid, size= %1")
                                                   .arg(c.blockData.size())));
        EXPECT_TRUE(log.contains(QtWarningMsg, QString::fromLatin1(c.reason)));
    }
}

TEST_F(CusConRequestTest, ValuesWriteCarriesRecordAndTlv)
{
    CusConDefinition definition(QStringLiteral("Panel"), QColor(Qt::red), "AbCd");
    definition.nDevicesInvolved = 2;
    const QByteArray record = definition.toListRecord();
    auto *request = started(new SubmitCusConValueRequest(&device, record, bypassedGainPanel()));
    RequestSpy spy(request);
    ASSERT_EQ(communicator.queued.size(), 1);
    const DeviceCommand &cmd = communicator.queued.first();
    EXPECT_EQ(cmd.header->type(), 16);
    EXPECT_FALSE(cmd.header->testFlag(BasicHeader::REQ));
    EXPECT_EQ(cmd.header->component(), 254);
    // A block transfer announces the size first; the record follows bytes 0 and 1.
    EXPECT_EQ(cmd.header->payload().right(34), QByteArray::fromHex("0100") + record);
    ASSERT_EQ(cmd.blockData.size(), 8);
    EXPECT_EQ(cmd.blockData.left(5), QByteArray::fromHex("0300000003"));
    EXPECT_EQ(cmd.blockData.mid(5), sConverter->cusConValueToBytes(bypassedGainPanel().ctlValues.first()));

    communicator.answer(cmd);
    pump();
    EXPECT_EQ(spy.finished, 1);
}

TEST_F(CusConRequestTest, DefinitionWriteCarriesOnlyTheDevicesConnections)
{
    auto definition = std::make_shared<CusConDefinition>(QStringLiteral("Panel"), QColor(Qt::red), "AbCd");
    CusConCtlDefinition gain;
    gain.name = "Level";
    gain.type = CusConCtlType::Gain;
    gain.connections = {{9, gainOfInput(2)}, {7, gainOfInput(1)}};
    definition->addControl(std::move(gain));

    auto *request = started(new SubmitCusConDefinitionRequest(&device, definition));
    RequestSpy spy(request);
    ASSERT_EQ(communicator.queued.size(), 1);
    const DeviceCommand &cmd = communicator.queued.first();
    EXPECT_EQ(cmd.header->type(), 13);
    EXPECT_FALSE(cmd.header->testFlag(BasicHeader::REQ));
    EXPECT_EQ(cmd.header->component(), 254);
    EXPECT_EQ(cmd.header->payload().right(34), QByteArray(2, '\0') + definition->toListRecord());
    EXPECT_EQ(cmd.blockData, definition->toDeviceBlock(7, *sConverter));
    EXPECT_EQ(quint8(cmd.blockData.at(25)), 1);
    EXPECT_EQ(quint8(cmd.blockData.at(28 + 3)), 1); // input[1], the address on device 7

    communicator.answer(cmd);
    pump();
    EXPECT_EQ(spy.finished, 1);
}

TEST_F(CusConRequestTest, WhatCannotBeEncodedFailsWithoutSending)
{
    auto tooDeep = std::make_shared<CusConDefinition>(QStringLiteral("Panel"), QColor(), "id");
    CusConCtlDefinition gain;
    gain.name = "Level";
    gain.type = CusConCtlType::Gain;
    gain.connections = {{7, TIAddr{QStringLiteral("device"), QStringLiteral("output"), QStringLiteral("eq"),
                                   QStringLiteral("gain"), QStringLiteral("active")}}};
    tooDeep->addControl(std::move(gain));

    CusConValues manyBands;
    manyBands.ctlValues = {CusConValue::defaultFor(CusConCtlType::EqParametric, bands(22))};
    const QByteArray record = CusConDefinition(QStringLiteral("Panel"), QColor(), "id").toListRecord();

    const std::function<DeviceRequest *()> makers[] = {
        [&] { return new SubmitCusConDefinitionRequest(&device, tooDeep); },
        [&] { return new SubmitCusConDefinitionRequest(&device, nullptr); },
        [&] { return new SubmitCusConValueRequest(&device, record, manyBands); },
        [&] { return new SubmitCusConValueRequest(&device, record.left(31), bypassedGainPanel()); },
    };
    int i = 0;
    for (const auto &make : makers) {
        SCOPED_TRACE(i++);
        DeviceRequest *request = make();
        RequestSpy spy(request);
        EXPECT_NO_THROW(request->start());
        EXPECT_EQ(spy.endings(), 0); // never from inside start()
        pump();
        EXPECT_EQ(spy.failed, failedWithError);
        EXPECT_TRUE(communicator.queued.isEmpty());
    }
}

TEST_F(CusConRequestTest, RejectedWriteReportsTheDevicesCode)
{
    auto *request = started(new SubmitCusConValueRequest(
        &device, CusConDefinition(QStringLiteral("Panel"), QColor(), "id").toListRecord(), bypassedGainPanel()));
    RequestSpy spy(request);
    communicator.answerError(communicator.queued.first(), 4);
    pump();
    EXPECT_EQ(spy.failed, QList<AbstractRequest::FailureReason>{AbstractRequest::Rejected});
    EXPECT_EQ(spy.errorCode & 0xFFFF, 4u);
}

} // namespace
