// The crossover and power-amplifier preset info lists, with the brand map before the former.
#include "tebik/device/presets/retrievepoweramppresetinfolistrequest.h"
#include "tebik/device/presets/retrievexoverpresetinfolistrequest.h"

#include "tebik/binpreset/brandmap.h"
#include "tebik/protocol/v2/basicheader.h"

#include "answers.h"
#include "logcapture.h"

#include <cstring>

using Tebik::AbstractRequest;
using Tebik::RetrievePowerAmpPresetInfoListRequest;
using Tebik::RetrieveXoverPresetInfoListRequest;
using Tebik::XoverPresetInfoList;
using ZuvTest::answerPayload;
using ZuvTest::hex;
using ZuvTest::LogCapture;
using ZuvTest::pump;
using ZuvTest::RequestSpy;

namespace {

const QList<AbstractRequest::FailureReason> failedWithError{AbstractRequest::Error};

void put(QByteArray &r, int offset, const QByteArray &text)
{
    std::memcpy(r.data() + offset, text.constData(), size_t(text.size()));
}

//! One crossover preset of the product line, without channel records.
QByteArray xoverRecord(const QByteArray &line, quint8 position)
{
    QByteArray r(XoverPresetInfoList::recordSize, '\0');
    r[1] = char(position);
    r[3] = 2;
    put(r, 8, line);
    put(r, 48, "top");
    put(r, 88, "p" + QByteArray::number(position));
    return r;
}

QByteArray brandEntry(const QByteArray &key, const QByteArray &name)
{
    QByteArray e(42, '\0');
    put(e, 0, key);
    put(e, 10, name);
    return e;
}

class InfoListRead : public ZuvTest::OneComponentFixture
{
protected:
    template <typename R>
    R *answered(R *request, const QByteArray &block)
    {
        started(request);
        answerPayload(communicator, communicator.queued.last(), hex("00 00 00 00"), block);
        return request;
    }
};

TEST_F(InfoListRead, EachListHasItsSelector)
{
    const QByteArray xover = hex("20 09 00 00");
    const QByteArray powerAmp = hex("40 01 00 00");
    for (const QByteArray &payload : {xover, powerAmp}) {
        communicator.queued.clear();
        Tebik::DeviceRequest *request = payload == xover
                                            ? static_cast<Tebik::DeviceRequest *>(new RetrieveXoverPresetInfoListRequest(&device))
                                            : new RetrievePowerAmpPresetInfoListRequest(&device);
        started(request);
        ASSERT_EQ(communicator.queued.size(), 1);
        const auto *h = static_cast<const Tebik::BasicHeader *>(communicator.queued.first().header.data());
        EXPECT_EQ(h->type(), 3);
        EXPECT_TRUE(h->testFlag(Tebik::BasicHeader::REQ));
        EXPECT_EQ(h->payload(), payload);
        request->abort();
        pump();
    }
}

TEST_F(InfoListRead, BrandMapIsReadOnlyWhenAnnouncedAndReachesTheList)
{
    const QByteArray tenLetters = "ABCDEFGHIJ";
    const QByteArray brands = hex("01 02") + brandEntry("AB", "Alpha Beta") + brandEntry(tenLetters, "Ten");
    const QByteArray list = xoverRecord("AB.one", 1) + xoverRecord(tenLetters + ".two", 2);
    struct Case
    {
        const char *what;
        QByteArray block;
        QMap<QString, QString> brandMap;
        int presets;
    };
    const QMap<QString, QString> both{{QStringLiteral("AB"), QStringLiteral("Alpha Beta")},
                                      {QString::fromLatin1(tenLetters), QStringLiteral("Ten")}};
    const Case cases[] = {
        {"brand map first", hex("60 00 00 00") + brands + list, both, 2},
        {"no brand map announced", hex("20 00 00 00") + list, {}, 2},
        {"empty list", hex("00 00 00 00"), {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        communicator.queued.clear();
        auto *request = new RetrieveXoverPresetInfoListRequest(&device);
        RequestSpy spy(request);
        QMap<QString, QString> brandMap;
        XoverPresetInfoList xover;
        QObject::connect(request, &AbstractRequest::finished, [&] {
            brandMap = std::move(request->brandMap());
            xover = std::move(request->xoverPresetInfoList());
        });
        answered(request, c.block);
        pump();
        ASSERT_EQ(spy.finished, 1);
        EXPECT_EQ(brandMap, c.brandMap);
        EXPECT_EQ(xover.totalPresetCount(), c.presets);
        if (!c.brandMap.isEmpty()) {
            EXPECT_EQ(xover.brandOf(QStringLiteral("AB.one")), QStringLiteral("Alpha Beta"));
            EXPECT_EQ(xover.brandOf(QStringLiteral("ABCDEFGHIJ.two")), QStringLiteral("Ten"));
        }
    }
}

TEST_F(InfoListRead, MalformedCrossoverBlocksFail)
{
    struct Case
    {
        const char *what;
        QByteArray block;
        const char *log;
    };
    const Case cases[] = {
        {"no header", hex("60 00 00"), nullptr},
        {"unknown flag", hex("10 00 00 00"), "Received unsupported CRT flags"},
        {"wrong brand map tag", hex("60 00 00 00 02 00"), "Invalid brand map header tag: 2"},
        {"fewer brand entries than announced", hex("60 00 00 00 01 02") + brandEntry("AB", "x"),
         "Tried reading 42 bytes, but only 0 bytes left"},
        {"unterminated product line", hex("00 00 00 00") + xoverRecord("AB.sixteen-chars", 1),
         "Receviced broken XoverPresetInfoList from \"Amp 1\""},
    };
    device.data.setName(QStringLiteral("Amp 1"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        communicator.queued.clear();
        auto *request = new RetrieveXoverPresetInfoListRequest(&device);
        RequestSpy spy(request);
        LogCapture log;
        answered(request, c.block);
        pump();
        EXPECT_EQ(spy.failed, failedWithError);
        if (c.log) {
            EXPECT_EQ(log.count(QtWarningMsg, QString::fromLatin1(c.log)) + log.count(QtDebugMsg, QString::fromLatin1(c.log)),
                      1)
                << log.lines().join('\n').toStdString();
        }
    }
}

TEST_F(InfoListRead, PowerAmpListOrItsFailure)
{
    QByteArray head(Tebik::PowerAmpPresetInfoList::headSize, '\0');
    head[1] = 4;
    put(head, 4, "Group");
    put(head, 44, "amp");
    struct Case
    {
        const char *what;
        QByteArray block;
        const char *log; // null: accepted
    };
    const Case cases[] = {
        {"one preset", hex("00 00 00 00") + head, nullptr},
        {"version flag of the other list", hex("40 00 00 00") + head, "Received unsupported CRT flags"},
        {"no header", hex("00 00 00"), ""},
        {"modes claimed but missing", hex("00 00 00 00") + head.left(2) + hex("03") + head.mid(3),
         "Received broken PowerAmpPresetInfoList from"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        communicator.queued.clear();
        auto *request = new RetrievePowerAmpPresetInfoListRequest(&device);
        RequestSpy spy(request);
        int groups = -1;
        QObject::connect(request, &AbstractRequest::finished,
                         [&] { groups = request->powerAmpPresetInfoList().groupCount(); });
        LogCapture log;
        answered(request, c.block);
        pump();
        if (!c.log) {
            EXPECT_EQ(spy.finished, 1);
            EXPECT_EQ(groups, 1);
            continue;
        }
        EXPECT_EQ(spy.failed, failedWithError);
        EXPECT_EQ(log.count(QtWarningMsg, QString::fromLatin1(c.log)) + log.count(QtDebugMsg, QString::fromLatin1(c.log)),
                  *c.log ? 1 : 0)
            << log.lines().join('\n').toStdString();
    }
}

} // namespace
