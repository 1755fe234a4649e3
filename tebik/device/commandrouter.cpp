#include "tebik/device/commandrouter.h"

#include "tebik/device/requests/basicrequest.h"

#include <iterator>
#include <unordered_map>

namespace Tebik {

namespace {

//! The routers made on this thread, by communicator.
std::unordered_map<const DeviceCommunicator *, QPointer<CommandRouter>> &routersOfThread()
{
    thread_local std::unordered_map<const DeviceCommunicator *, QPointer<CommandRouter>> routers;
    return routers;
}

} // namespace

CommandRouter::CommandRouter(DeviceCommunicator *communicator)
    : mCommunicator(communicator)
{
    // Queued as the requests' own connections were: a request never runs
    // inside the communicator's signal, and may call back into it.
    const auto queued = Qt::QueuedConnection;
    connect(communicator, &DeviceCommunicator::cmdSent, this,
            [this](const DeviceCommand &cmd) { deliver(cmd, [&](BasicRequest *r) { r->onCmdSent(cmd); }); });
    connect(
        communicator, &DeviceCommunicator::cmdTimedOut, this,
        [this](const DeviceCommand &cmd) { deliver(cmd, [&](BasicRequest *r) { r->onCmdTimedOut(cmd); }); }, queued);
    connect(
        communicator, &DeviceCommunicator::cmdProgressed, this,
        [this](const DeviceCommand &cmd, double progress) {
            deliver(cmd, [&](BasicRequest *r) { r->onCmdProgressed(cmd, progress); });
        },
        queued);
    connect(
        communicator, &DeviceCommunicator::receivedResponse, this,
        [this](const DeviceCommand &cmd, const AbstractHeaderPtr &header, const QByteArray &blockData) {
            deliver(cmd, [&](BasicRequest *r) { r->onResponse(cmd, header, blockData); });
        },
        queued);
    connect(communicator, &QObject::destroyed, this, &QObject::deleteLater);
}

CommandRouter::~CommandRouter() = default;

CommandRouter *CommandRouter::of(DeviceCommunicator *communicator)
{
    auto &routers = routersOfThread();
    // A router whose communicator is gone is of no use, even when a new one has its address.
    const auto isStale = [](const QPointer<CommandRouter> &r) { return !r || !r->mCommunicator; };
    QPointer<CommandRouter> &router = routers[communicator];
    if (isStale(router))
        router = new CommandRouter(communicator);
    // Every communicator (a simulated device has one) makes a router: the table
    // is swept when it has doubled, not on every command.
    thread_local size_t sweptSize = 0;
    if (routers.size() > 2 * sweptSize + 8) {
        for (auto it = routers.begin(); it != routers.end();)
            it = isStale(it->second) ? routers.erase(it) : std::next(it);
        sweptSize = routers.size();
    }
    return routers[communicator].data();
}

quint64 CommandRouter::keyOf(const DeviceCommand &cmd)
{
    const quint32 seq = cmd.header ? quint32(cmd.header->seqNumber()) : 0xFFFFFFFFu;
    const quint32 target =
        cmd.target.isSerial() ? quint32(qHash(cmd.target.serialPort)) : quint32(qHash(cmd.target.ipAddress));
    return (quint64(seq) << 32) | target;
}

void CommandRouter::add(BasicRequest *request, const DeviceCommand &cmd)
{
    QList<QPointer<BasicRequest>> &requests = mRoutes[keyOf(cmd)];
    if (!requests.contains(request))
        requests.append(request);
}

void CommandRouter::remove(BasicRequest *request, const DeviceCommand &cmd)
{
    const auto it = mRoutes.find(keyOf(cmd));
    if (it == mRoutes.end())
        return;
    for (int i = it->size() - 1; i >= 0; --i) {
        if (it->at(i).isNull() || it->at(i).data() == request)
            it->removeAt(i);
    }
    if (it->isEmpty())
        mRoutes.erase(it);
}

void CommandRouter::remove(BasicRequest *request, const QList<DeviceCommand> &cmds)
{
    for (const DeviceCommand &cmd : cmds)
        remove(request, cmd);
}

int CommandRouter::routeCount() const
{
    int n = 0;
    for (const QList<QPointer<BasicRequest>> &requests : mRoutes)
        n += requests.size();
    return n;
}

template<typename Deliver>
void CommandRouter::deliver(const DeviceCommand &cmd, Deliver &&call)
{
    const auto it = mRoutes.constFind(keyOf(cmd));
    if (it == mRoutes.constEnd())
        return;
    // A request may end, and leave the table, while it hears the report.
    const QList<QPointer<BasicRequest>> requests = *it;
    for (const QPointer<BasicRequest> &request : requests) {
        if (request)
            call(request.data());
    }
}

} // namespace Tebik
