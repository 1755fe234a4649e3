// The live command request: one message carries the whole group.
#include "tebik/device/requests/livecmdrequest.h"

#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/protocol/v2/v2devicecommandfactory.h"

#include "requestfixture.h"

using Tebik::BasicHeader;
using Tebik::LiveCmdGroup;
using Tebik::TIAddr;
using ZuvTest::pump;
using ZuvTest::RequestSpy;

namespace {

LiveCmdGroup group()
{
    const TIAddr gain{QStringLiteral("device"), QStringLiteral("input"), 1};
    return LiveCmdGroup({LiveCmdGroup::liveCmdWithValue(gain.child(QStringLiteral("gain")), -12, false),
                         LiveCmdGroup::liveCmdWithValue(gain.child(QStringLiteral("mute")), 1, true)});
}

class LiveCmdRequest : public ZuvTest::RequestFixture
{
};

TEST_F(LiveCmdRequest, OneMessageCarriesTheGroupAndItsAnswerFinishesIt)
{
    Tebik::SimpleCommandRequest *request = Tebik::createLiveCmdRequest(&device, group());
    RequestSpy spy(request);
    pump();
    EXPECT_TRUE(communicator.queued.isEmpty()) << "not started by its maker";

    request->start();
    pump();
    ASSERT_EQ(communicator.queued.size(), 1) << "one message for a device of two components";
    const Tebik::DeviceCommand &cmd = communicator.queued.first();
    const BasicHeader head(cmd.header->bytes());
    EXPECT_EQ(head.type(), Tebik::V2DeviceCommandFactory::MsgLiveCommandGroup);
    EXPECT_EQ(head.component(), Tebik::V2DeviceCommandFactory::WholeDevice);
    EXPECT_TRUE(head.testFlag(BasicHeader::EXP));
    EXPECT_EQ(head.payload(), group().toBytes());

    communicator.answer(cmd);
    pump();
    EXPECT_EQ(spy.finished, 1);
    EXPECT_TRUE(spy.failed.isEmpty());
}

TEST_F(LiveCmdRequest, AProtocolOneDeviceFailsWithError)
{
    ZuvTest::TestDevice v1(&communicator, target(), 1, 0);
    Tebik::SimpleCommandRequest *request = Tebik::createLiveCmdRequest(&v1, group());
    RequestSpy spy(request);
    request->start();
    pump();
    EXPECT_TRUE(communicator.queued.isEmpty());
    EXPECT_EQ(spy.failed, QList<Tebik::AbstractRequest::FailureReason>{Tebik::AbstractRequest::Error});
}

} // namespace
