/*
 * Drives device requests from start to end against a scripted communicator that records queued and
 * cancelled commands and plays back answers, errors, progress and timeouts on demand. Sending and
 * cancelling go through the event queue, so the tests call pump() to let them happen and check
 * beforehand what must not have happened yet. A request ends once, as finished or failed, and then
 * deletes itself; RequestSpy keeps what was reported, so after an ending the tests look at the spy
 * and not at the request pointer.
 */
#include "tebik/device/requests/basicrequest.h"

#include "tebik/device/commandrouter.h"

#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/device/requests/devicerequest.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/protocol/v2/basicheader.h"

#include "netlogcapture.h"
#include "requestfixture.h"

#include <QPointer>

#include <functional>
#include <stdexcept>

using Tebik::AbstractRequest;
using Tebik::BasicHeader;
using Tebik::BasicRequest;
using Tebik::DeviceCommand;
using Tebik::SimpleCommandRequest;
using LogCapture = ZuvTest::LevelLogCapture;
using ZuvTest::pump;
using ZuvTest::RequestSpy;
using ZuvTest::ScriptedCommunicator;
using ZuvTest::TestDevice;

namespace {

using RequestLifecycle = ZuvTest::RequestFixture;

TEST_F(RequestLifecycle, CommandsLeaveAfterStartReturnsAndTheSecondAnswerFinishes)
{
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "answers in reverse order" : "answers in order");
        // The fixture is shared by both rounds, so commands of the first would otherwise shift the
        // indexes used below.
        communicator.queued.clear();
        SimpleCommandRequest *request = identifyRequest();
        request->setTimeout(1234);
        RequestSpy spy(request);
        EXPECT_FALSE(request->isStarted());
        request->start();

        // Nothing reaches the communicator or the caller from inside start.
        EXPECT_TRUE(communicator.queued.isEmpty());
        EXPECT_EQ(request->state(), BasicRequest::Queued);
        EXPECT_TRUE(request->isStarted());
        pump();
        ASSERT_EQ(communicator.queued.size(), 2);
        EXPECT_EQ(spy.endings(), 0);
        for (const DeviceCommand &cmd : qAsConst(communicator.queued))
            EXPECT_EQ(cmd.timeoutMs, 1234);
        EXPECT_EQ(communicator.queued.at(0).header->component(), 0);
        EXPECT_EQ(communicator.queued.at(1).header->component(), 1);

        // Copies, not references into the queue. The request has to match answers by command, not
        // by arrival order.
        const DeviceCommand first = communicator.queued.at(reversed ? 1 : 0);
        const DeviceCommand second = communicator.queued.at(reversed ? 0 : 1);
        communicator.reportSent(first);
        // One command reported as sent is enough to move the whole request from Queued to Sent.
        EXPECT_EQ(request->state(), BasicRequest::Sent);
        communicator.answer(first);
        pump();
        EXPECT_EQ(spy.endings(), 0);
        EXPECT_EQ(request->state(), BasicRequest::Sent);
        EXPECT_FALSE(request->isFinished());

        communicator.answer(second);
        pump();
        EXPECT_EQ(spy.finished, 1);
        EXPECT_TRUE(spy.failed.isEmpty());
        EXPECT_DOUBLE_EQ(spy.progressAtEnd, 1.0);
        EXPECT_TRUE(spy.request.isNull()) << "a request deletes itself as it ends";
    }
}

TEST_F(RequestLifecycle, ReportsAboutOtherCommandsAreIgnored)
{
    SimpleCommandRequest *request = identifyRequest({0});
    RequestSpy spy(request);
    request->start();
    pump();
    ASSERT_EQ(communicator.queued.size(), 1);
    const DeviceCommand own = communicator.queued.first();

    const auto withHeader = [&](const std::function<void(BasicHeader &)> &change) {
        // Works on a copy of the header bytes. The header is held by pointer, so changing it in
        // place could alter the request's own command as well.
        BasicHeader h(own.header->bytes());
        change(h);
        DeviceCommand cmd = own;
        cmd.header = Tebik::AbstractHeaderPtr(new BasicHeader(h));
        return cmd;
    };
    DeviceCommand otherData = own;
    otherData.blockData = QByteArray("x");
    DeviceCommand otherTarget = own;
    otherTarget.target = Tebik::ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.72")));
    const QList<std::pair<const char *, DeviceCommand>> strangers = {
        {"same sequence number, other component", withHeader([](BasicHeader &h) { h.setComponent(7); })},
        {"other sequence number", withHeader([&](BasicHeader &h) { h.setSeqNumber(quint16(h.seqNumber() + 1)); })},
        {"other payload", otherData},
        {"other device", otherTarget},
        {"no header", DeviceCommand(own.target, Tebik::AbstractHeaderPtr())},
    };
    // Each stranger goes through all five kinds of report, and even the sent report must leave the
    // state at Queued. The last one has a null header, which the comparison has to cope with.
    for (const auto &stranger : strangers) {
        SCOPED_TRACE(stranger.first);
        communicator.reportSent(stranger.second);
        communicator.reportProgress(stranger.second, 0.5);
        communicator.answer(stranger.second);
        communicator.answerError(stranger.second, Tebik::DeviceErrorCode::Busy);
        communicator.reportTimeout(stranger.second);
        pump();
        EXPECT_EQ(spy.endings(), 0);
        EXPECT_TRUE(spy.progressed.isEmpty());
        EXPECT_EQ(request->state(), BasicRequest::Queued);
    }

    communicator.reportProgress(own, 0.25);
    pump();
    EXPECT_EQ(spy.progressed, QList<double>{0.25});
    EXPECT_DOUBLE_EQ(request->progress(), 0.25);
    communicator.answer(own);
    pump();
    EXPECT_EQ(spy.finished, 1);
}

TEST_F(RequestLifecycle, ErrorAnswerRejectsAtOnceWithTheDevicesCode)
{
    SimpleCommandRequest *request = identifyRequest();
    RequestSpy spy(request);
    request->start();
    pump();
    ASSERT_EQ(communicator.queued.size(), 2);
    // Created after the sending pass, so it captures what the error answer causes.
    LogCapture log;
    communicator.answerError(communicator.queued.at(0), Tebik::DeviceErrorCode::Busy, 0x01);
    pump();
    EXPECT_EQ(spy.failed, QList<AbstractRequest::FailureReason>{AbstractRequest::Rejected});
    // The 0x01 given to answerError sits in the upper 16 bits and the device's code in the lower
    // ones: (0x01 << 16) | 3 = 0x10003.
    EXPECT_EQ(spy.errorCode, 0x10003u);
    // Progress reaches 1.0 on failure too, although one command was never answered.
    EXPECT_DOUBLE_EQ(spy.progressAtEnd, 1.0);
    EXPECT_TRUE(log.contains(QStringLiteral("rejected by device: BUSY"), QtDebugMsg));

    // The second answer finds nobody waiting.
    communicator.answer(communicator.queued.at(1));
    pump();
    EXPECT_EQ(spy.endings(), 1);
}

TEST_F(RequestLifecycle, OneTimeOutFailsTheWholeRequestWithoutErrorCode)
{
    SimpleCommandRequest *request = identifyRequest();
    RequestSpy spy(request);
    request->start();
    pump();
    ASSERT_EQ(communicator.queued.size(), 2);
    // The first answer alone settles nothing; the request still depends on the second command.
    communicator.answer(communicator.queued.at(0));
    communicator.reportTimeout(communicator.queued.at(1));
    pump();
    EXPECT_EQ(spy.failed, QList<AbstractRequest::FailureReason>{AbstractRequest::TimedOut});
    // Nothing came from the device, so a placeholder is reported: its lower 16 bits, read as a
    // DeviceErrorCode, give the text checked next.
    EXPECT_EQ(spy.errorCode, 0xFFFFu);
    EXPECT_EQ(Tebik::deviceErrorCodeText(Tebik::DeviceErrorCode(quint16(spy.errorCode))),
              QStringLiteral("(no error code)"));
    EXPECT_DOUBLE_EQ(spy.progressAtEnd, 1.0);
    EXPECT_EQ(spy.finished, 0);
}

TEST_F(RequestLifecycle, AbortCancelsOnlyTheLastPendingCommand)
{
    // Before anything was sent: nothing happens.
    QPointer<SimpleCommandRequest> idle = identifyRequest();
    {
        RequestSpy spy(idle);
        idle->abort();
        pump();
        EXPECT_EQ(spy.endings(), 0);
        EXPECT_TRUE(communicator.cancelled.isEmpty());
    }
    // A request that never started never ends and so does not delete itself; the test has to. The
    // QPointer would be null if it were gone already, and deleting null does nothing.
    delete idle.data();

    SimpleCommandRequest *request = identifyRequest({0, 1});
    RequestSpy spy(request);
    request->start();
    pump();
    ASSERT_EQ(communicator.queued.size(), 2);
    request->abort();
    // The failure is reported from inside abort(), before any event is processed, while the cancel
    // reaches the communicator with the next pass.
    EXPECT_EQ(spy.failed, QList<AbstractRequest::FailureReason>{AbstractRequest::Aborted});
    EXPECT_TRUE(communicator.cancelled.isEmpty()) << "the cancel is a queued call";
    pump();
    ASSERT_EQ(communicator.cancelled.size(), 1);
    EXPECT_EQ(communicator.cancelled.first(), communicator.queued.at(1));
    // A late answer to the command that was not cancelled must not cause a second ending.
    communicator.answer(communicator.queued.at(0));
    pump();
    EXPECT_EQ(spy.endings(), 1);

    // After the last answer: nothing happens.
    communicator.queued.clear();
    communicator.cancelled.clear();
    SimpleCommandRequest *answered = identifyRequest({0});
    RequestSpy answeredSpy(answered);
    answered->start();
    pump();
    communicator.answer(communicator.queued.first());
    // Unlike pump(), processEvents() leaves the deferred deletion pending. This opens the gap in
    // which a request has finished but still exists, so abort() can be called on it.
    QCoreApplication::processEvents();
    ASSERT_EQ(answeredSpy.finished, 1);
    ASSERT_FALSE(answeredSpy.request.isNull());
    answered->abort();
    pump();
    EXPECT_EQ(answeredSpy.endings(), 1);
    EXPECT_TRUE(communicator.cancelled.isEmpty());
}

TEST_F(RequestLifecycle, AbortBeforeTheQueuedSendSendsNothing)
{
    SimpleCommandRequest *request = identifyRequest({0});
    RequestSpy spy(request);
    request->start();
    request->abort();
    // Reported at once, as for a request already sent. The queued send still runs in the pump
    // below and must find that there is nothing left to do.
    EXPECT_EQ(spy.failed, QList<AbstractRequest::FailureReason>{AbstractRequest::Aborted});
    pump();
    EXPECT_TRUE(communicator.queued.isEmpty());
    EXPECT_EQ(spy.endings(), 1);
}

TEST_F(RequestLifecycle, AncillaryNotificationsInAnswersReachTheDevice)
{
    struct Case {
        const char *name;
        quint32 resultWord;
        bool blockStart;
        bool notified;
    };
    // Bit 7 of the result word alone decides. 0x7F01 sets bits 0 and 8 to 14, everything around
    // it, and must not notify.
    const Case cases[] = {
        {"plain result word", 0x00, false, false},
        {"bit 7 set", 0x80, false, true},
        {"other bits", 0x7F01, false, false},
        {"bit 7 behind the block size", 0x80, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        device.notifications.clear();
        communicator.queued.clear();
        SimpleCommandRequest *request = identifyRequest({0});
        RequestSpy spy(request);
        request->start();
        pump();
        ASSERT_EQ(communicator.queued.size(), 1);
        BasicHeader answer = ScriptedCommunicator::answerHead(communicator.queued.first());
        // Without a block size the result word is the first four payload bytes. With the BLS flag
        // it moves to offset 4, behind the size, so a reader that ignored the flag would test 16
        // instead of 0x80.
        QByteArray payload(c.blockStart ? 8 : 4, '\0');
        if (c.blockStart) {
            answer.setFlag(BasicHeader::BLS, true);
            payload[0] = 16; // the block size comes first
        }
        qToLittleEndian<quint32>(c.resultWord, payload.data() + (c.blockStart ? 4 : 0));
        answer.appendPayload(payload);
        communicator.answerWith(communicator.queued.first(), answer);
        pump();
        EXPECT_EQ(spy.finished, 1);
        ASSERT_EQ(device.notifications.size(), c.notified ? 1 : 0);
        if (c.notified) {
            // The device receives the answer's complete header, not just the result word.
            EXPECT_EQ(device.notifications.first()->bytes(), answer.bytes());
        }
    }
}

TEST_F(RequestLifecycle, RequestWithoutCommandsFailsOnTheNextPass)
{
    ScriptedCommunicator v1Communicator;
    TestDevice v1Device(&v1Communicator, target(), 1, 0);
    struct Case {
        const char *name;
        TestDevice *device;
        SimpleCommandRequest::Builder builder;
    };
    const Case cases[] = {
        {"operation the protocol-1 factory lacks", &v1Device,
         [](const Tebik::AbstractDeviceCommandFactory *f) { return QList<DeviceCommand>{f->identify(0)}; }},
        {"builder without commands", &device,
         [](const Tebik::AbstractDeviceCommandFactory *) { return QList<DeviceCommand>(); }},
        {"one good and one unbuildable command", &v1Device,
         [](const Tebik::AbstractDeviceCommandFactory *f) {
             // The command that can be built comes first, so sending commands one by one as they
             // are built would leave a trace in the queue.
             return QList<DeviceCommand>{f->recallPreset({1, false, 0}, 0), f->identify(0)};
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *request = new SimpleCommandRequest(c.device, c.builder);
        RequestSpy spy(request);
        request->start();
        // The failure is not reported from inside start(), so a caller can still connect to the
        // request after starting it.
        EXPECT_EQ(spy.endings(), 0);
        pump();
        EXPECT_EQ(spy.failed, QList<AbstractRequest::FailureReason>{AbstractRequest::Error});
        EXPECT_EQ(spy.finished, 0);
        EXPECT_TRUE(communicator.queued.isEmpty());
        EXPECT_TRUE(v1Communicator.queued.isEmpty()) << "nothing is sent when a command is missing";
    }
}

TEST_F(RequestLifecycle, CommunicatorGoneBeforeOrWhileWaitingFailsWithError)
{
    for (const bool whileWaiting : {false, true}) {
        SCOPED_TRACE(whileWaiting ? "while waiting" : "before the queued send");
        // Owned by the test rather than the fixture, so it can be destroyed at a chosen moment:
        // with the send still queued, or with a command waiting for an answer that can no longer
        // come.
        auto *owned = new ScriptedCommunicator;
        TestDevice local(owned, target(), 1);
        SimpleCommandRequest *request = new SimpleCommandRequest(&local, [](const Tebik::AbstractDeviceCommandFactory *f) {
            return QList<DeviceCommand>{f->identify(0)};
        });
        RequestSpy spy(request);
        request->start();
        if (whileWaiting) {
            pump();
            ASSERT_EQ(owned->queued.size(), 1);
        }
        delete owned;
        pump();
        EXPECT_EQ(spy.failed, QList<AbstractRequest::FailureReason>{AbstractRequest::Error});
        EXPECT_TRUE(spy.request.isNull());
    }
}

//! Checks the CRT flag byte at the start of the block data, or throws what the test asks for.
class ProbeRequest : public Tebik::DeviceRequest
{
public:
    //! The list's elements must outlive the request.
    ProbeRequest(Tebik::Device *device, std::initializer_list<int> supported, std::function<void()> thrower = {})
        : Tebik::DeviceRequest(device)
        , mSupported(supported)
        , mThrower(std::move(thrower))
    {
    }
    QList<DeviceCommand> createCommands(const Tebik::AbstractDeviceCommandFactory *factory) override
    {
        // One command means that a single answer triggers handleResponse().
        return {factory->identify(0)};
    }
    void handleResponse(Tebik::AbstractHeaderPtr, QByteArray blockData) override
    {
        // Runs before the block data are touched, so the exception tests do not depend on their
        // content.
        if (mThrower)
            mThrower();
        const auto flags = quint8(blockData.at(0));
        // When the check fails, checkCrtFlags() has already failed the request with Error, so
        // finish() must not follow. At least one byte of block data is required here.
        if (checkCrtFlags(&flags, mSupported))
            finish();
    }

private:
    // An initializer_list refers to its elements without owning them, and copying it copies just
    // the reference. A list written directly in the constructor call would be gone before the
    // answer arrives.
    std::initializer_list<int> mSupported;
    std::function<void()> mThrower;
};

TEST_F(RequestLifecycle, CrtFlagsOutsideTheSupportedBitsFailWithError)
{
    struct Case {
        quint8 flags;
        std::initializer_list<int> supported;
        bool passes;
    };
    // The lists hold bit numbers, not masks: {0, 2} allows 0b101, while {0} leaves bit 2 over and
    // fails. An empty list accepts nothing but zero.
    static const Case cases[] = {
        {0b101, {0, 2}, true},
        {0b101, {0}, false},
        {0b000, {}, true},
        {0b001, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.flags));
        communicator.queued.clear();
        auto *request = new ProbeRequest(&device, c.supported);
        RequestSpy spy(request);
        request->start();
        pump();
        ASSERT_EQ(communicator.queued.size(), 1);
        LogCapture log;
        communicator.answer(communicator.queued.first(), 0, QByteArray(1, char(c.flags)));
        pump();
        EXPECT_EQ(spy.finished, c.passes ? 1 : 0);
        EXPECT_EQ(spy.failed.size(), c.passes ? 0 : 1);
        if (!c.passes) {
            EXPECT_EQ(spy.failed.first(), AbstractRequest::Error);
            // The flags are logged in binary without leading zeros, so the value 1 appears as 0b1.
            EXPECT_TRUE(log.contains(QStringLiteral("Received unsupported CRT flags 0b%1").arg(c.flags, 0, 2),
                                     QtDebugMsg));
        }
    }
}

TEST_F(RequestLifecycle, ExceptionsOfTheAnswerHandlerFailWithError)
{
    // From a specific parse error to a thrown int, which needs a catch-all handler. Whatever is
    // thrown must stay inside the request, since Qt's event loop does not support exceptions
    // passing through it.
    const QList<std::pair<const char *, std::function<void()>>> throwers = {
        {"short answer", [] { throw Tebik::SplitOffParseFailed(4, 1); }},
        {"program exception", [] { throw Tebik::Exception(QStringLiteral("odd answer")); }},
        {"standard exception", [] { throw std::runtime_error("odd answer"); }},
        {"anything else", [] { throw 42; }},
    };
    for (const auto &thrower : throwers) {
        SCOPED_TRACE(thrower.first);
        communicator.queued.clear();
        // Static for the same reason: the request keeps referring to the list.
        static const std::initializer_list<int> noBits = {};
        auto *request = new ProbeRequest(&device, noBits, thrower.second);
        RequestSpy spy(request);
        request->start();
        pump();
        ASSERT_EQ(communicator.queued.size(), 1);
        LogCapture log;
        communicator.answer(communicator.queued.first(), 0, QByteArray(1, '\0'));
        pump();
        EXPECT_EQ(spy.failed, QList<AbstractRequest::FailureReason>{AbstractRequest::Error});
        EXPECT_TRUE(log.contains(QStringLiteral("Cannot parse device response to DeviceCommand("), QtDebugMsg));
    }
}

TEST(RequestFailureReason, UserTexts)
{
    EXPECT_EQ(AbstractRequest::failureReasonText(AbstractRequest::Aborted), QStringLiteral("The request has been aborted."));
    EXPECT_EQ(AbstractRequest::failureReasonText(AbstractRequest::Rejected), QStringLiteral("Request rejected by device."));
    EXPECT_EQ(AbstractRequest::failureReasonText(AbstractRequest::TimedOut), QStringLiteral("Request timed out."));
    EXPECT_EQ(AbstractRequest::failureReasonText(AbstractRequest::Error), QStringLiteral("Error processing request."));
    // 17 is no FailureReason; unknown values share the text of Error.
    EXPECT_EQ(AbstractRequest::failureReasonText(AbstractRequest::FailureReason(17)),
              QStringLiteral("Error processing request."));
}

TEST_F(RequestLifecycle, TheRouterHoldsARequestOnlyUntilItEnds)
{
    // Hours of pulses and reads must leave nothing behind in the router.
    Tebik::CommandRouter *router = Tebik::CommandRouter::of(&communicator);
    // Taken as a baseline, so the checks do not depend on routes that already exist.
    const int before = router->routeCount();
    // Both requests ask the same component for the same thing, so operation and component alone
    // cannot tell their answers apart.
    SimpleCommandRequest *answered = identifyRequest({0});
    SimpleCommandRequest *aborted = identifyRequest({0});
    RequestSpy answeredSpy(answered);
    RequestSpy abortedSpy(aborted);
    answered->start();
    aborted->start();
    pump();
    ASSERT_EQ(communicator.queued.size(), 2);
    EXPECT_EQ(router->routeCount(), before + 2);

    communicator.answer(communicator.queued.at(0));
    pump();
    EXPECT_EQ(answeredSpy.finished, 1);
    EXPECT_EQ(abortedSpy.endings(), 0) << "the answer reached its own request only";
    EXPECT_EQ(router->routeCount(), before + 1);
    aborted->abort();
    pump();
    // Aborting releases a route just as an answer does.
    EXPECT_EQ(router->routeCount(), before);
}

} // namespace
