/*
 * Checks how a sequence combines the endings, progress and errors of its sub-requests. The fixture
 * starts single-command requests whose commands land in the communicator's queued list in order,
 * so queued.at(i) belongs to sub-request i. A test answers, refuses or reports on those commands
 * and then pumps, so that queued calls and deferred deletions take effect. RequestSpy outlives the
 * sequence it watches and shows that it ended once and was deleted.
 */
#include "tebik/device/requests/sequentialrequest.h"

#include "tebik/device/requests/simplesequentialrequest.h"

#include "requestfixture.h"

#include <QPointer>

#include <array>

using Tebik::AbstractRequest;
using Tebik::DeviceCommand;
using Tebik::SimpleCommandRequest;
using Tebik::SimpleSequentialRequest;
using ZuvTest::pump;
using ZuvTest::RequestSpy;

namespace {

//! A sequence whose weights the test chooses; it finishes when told to.
class WeightedSequence : public Tebik::SequentialRequest
{
public:
    // Makes the inherited addRequest() callable from a test.
    void add(AbstractRequest *request, double weight) { addRequest(request, weight); }
    using Tebik::SequentialRequest::finishNow;
    QList<AbstractRequest *> finishedSubRequests;

protected:
    // Records the request and nothing more, so the sequence stays open after its sub-requests have
    // finished, until finishNow() is called.
    void subRequestFinished(AbstractRequest *request) override { finishedSubRequests.append(request); }
};

class RequestSequence : public ZuvTest::RequestFixture
{
protected:
    //! n started single-command requests, with their commands delivered to the communicator.
    QList<AbstractRequest *> startedRequests(int n)
    {
        QList<AbstractRequest *> requests;
        for (int i = 0; i < n; ++i) {
            SimpleCommandRequest *r = identifyRequest({0});
            r->start();
            requests.append(r);
        }
        // The pump delivers the commands. The count below holds only if queued was empty before,
        // so a test that calls this repeatedly must clear the list in between.
        pump();
        EXPECT_EQ(communicator.queued.size(), n);
        return requests;
    }
};

TEST_F(RequestSequence, SecondOfThreeFailingFailsOnceWithItsReasonAndCodeAndAbortsTheThird)
{
    const QList<AbstractRequest *> subs = startedRequests(3);
    auto *sequence = new SimpleSequentialRequest(subs);
    RequestSpy spy(sequence);
    // Guarded, because the aborted request gets deleted and a plain pointer would dangle.
    QPointer<AbstractRequest> third = subs.at(2);

    // The first one finishes in the same pass, so it still exists while the failure is signalled.
    communicator.answer(communicator.queued.at(0));
    communicator.answerError(communicator.queued.at(1), Tebik::DeviceErrorCode::UnknownResource);
    pump();
    EXPECT_EQ(spy.failed, QList<AbstractRequest::FailureReason>{AbstractRequest::Rejected});
    EXPECT_EQ(spy.finished, 0);
    EXPECT_EQ(spy.errorCode, quint32(Tebik::DeviceErrorCode::UnknownResource));
    EXPECT_TRUE(third.isNull()) << "the third was aborted and ended";
    EXPECT_EQ(communicator.cancelled, QList<DeviceCommand>{communicator.queued.at(2)});
    EXPECT_TRUE(spy.request.isNull());

    // A late answer to the cancelled command must not bring a second ending.
    communicator.answer(communicator.queued.at(2));
    pump();
    EXPECT_EQ(spy.endings(), 1);
}

TEST_F(RequestSequence, SimpleSequenceFinishesAfterTheLastOfThreeInAnyOrder)
{
    // Each sub-request is answered first in one of the orders and last in another, so its place in
    // the list can't decide when the sequence ends.
    const std::array<std::array<int, 3>, 3> orders = {{{0, 1, 2}, {2, 0, 1}, {1, 2, 0}}};
    for (const auto &order : orders) {
        SCOPED_TRACE(testing::PrintToString(order));
        communicator.queued.clear();
        auto *sequence = new SimpleSequentialRequest(startedRequests(3));
        RequestSpy spy(sequence);
        EXPECT_TRUE(sequence->isStarted());
        EXPECT_FALSE(sequence->isFinished());

        for (int step = 0; step < 3; ++step) {
            communicator.answer(communicator.queued.at(order.at(step)));
            pump();
            if (step == 0) {
                ASSERT_FALSE(spy.request.isNull());
                // The three weights are equal: one request is done and two are still at 0.
                EXPECT_DOUBLE_EQ(sequence->progress(), 1.0 / 3);
                ASSERT_FALSE(spy.progressed.isEmpty());
                EXPECT_DOUBLE_EQ(spy.progressed.last(), 1.0 / 3);
            }
            EXPECT_EQ(spy.finished, step == 2 ? 1 : 0);
        }
        EXPECT_TRUE(spy.failed.isEmpty());
        EXPECT_TRUE(spy.request.isNull());
    }
}

TEST_F(RequestSequence, ProgressIsTheWeightedSumWithGoneRequestsCountingAsDone)
{
    const QList<AbstractRequest *> subs = startedRequests(2);
    auto *sequence = new WeightedSequence;
    RequestSpy spy(sequence);
    sequence->add(subs.at(0), 0.5);
    sequence->add(subs.at(1), 0.5);
    EXPECT_DOUBLE_EQ(sequence->progress(), 0.0);

    communicator.answer(communicator.queued.at(0));
    pump();
    EXPECT_EQ(sequence->finishedSubRequests.size(), 1);
    communicator.reportProgress(communicator.queued.at(1), 0.5);
    pump();
    // 0.5 * 1 for the finished request, which is already gone, plus 0.5 * 0.5 for the half-done
    // one.
    EXPECT_DOUBLE_EQ(sequence->progress(), 0.75);
    // The sequence reports its own sum, not the sub-request's value.
    EXPECT_EQ(spy.progressed, (QList<double>{0.5, 0.75}));
    EXPECT_EQ(spy.endings(), 0) << "a plain sequence ends when its subclass says so";

    sequence->finishNow();
    EXPECT_EQ(spy.finished, 1);
    // This command was still open when the sequence finished; its answer must not end the sequence
    // again.
    communicator.answer(communicator.queued.at(1));
    pump();
    EXPECT_EQ(spy.endings(), 1);
    EXPECT_TRUE(spy.request.isNull());
}

TEST_F(RequestSequence, AbortEndsTheSequenceThroughItsFirstAbortedSubRequest)
{
    auto *sequence = new SimpleSequentialRequest(startedRequests(2));
    RequestSpy spy(sequence);
    sequence->abort();
    // Signalled inside abort(), before any pump. Both sub-requests are cancelled, yet the sequence
    // ends just once.
    EXPECT_EQ(spy.failed, QList<AbstractRequest::FailureReason>{AbstractRequest::Aborted});
    pump();
    EXPECT_EQ(communicator.cancelled.size(), 2);
    EXPECT_EQ(spy.endings(), 1);
}

TEST_F(RequestSequence, EmptySimpleSequenceFinishesOnTheNextPass)
{
    auto *sequence = new SimpleSequentialRequest({});
    RequestSpy spy(sequence);
    EXPECT_FALSE(sequence->isStarted());
    // Without sub-requests the sequence counts as finished from the start, although nothing has
    // been signalled and progress stays at 0. The error code is then 0xFFFF.
    EXPECT_TRUE(sequence->isFinished());
    EXPECT_DOUBLE_EQ(sequence->progress(), 0.0);
    EXPECT_EQ(sequence->errorCode().value(), 0xFFFFu);
    // Changes nothing for an empty sequence: the ending due on the next pass is still finished,
    // not failed.
    sequence->abort();
    EXPECT_EQ(spy.endings(), 0);
    pump();
    EXPECT_EQ(spy.finished, 1);
    EXPECT_TRUE(spy.failed.isEmpty());
    EXPECT_TRUE(spy.request.isNull());
}

} // namespace
