#pragma once

#include "tebik/protocol/devicecommand.h"
#include "tebik/protocol/devicecommunicator.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

namespace Tebik {

class BasicRequest;

/*!
 * Hands a communicator's reports about a command (sent, progressed, timed
 * out, answered) to the requests waiting for that command only. One
 * transport serves every device: were each running request to hear every
 * report, a report would cost as much as there are requests in flight, and
 * an installation of hundreds of devices would spend its time on that.
 *
 * There is one router per communicator and thread; reports reach the
 * requests on the next pass of the event loop, as queued signals would,
 * except the sent report, which arrives at once.
 */
class CommandRouter : public QObject
{
    Q_OBJECT

public:
    ~CommandRouter() override;

    //! The router of the communicator for the calling thread; made on first use, gone with the communicator.
    static CommandRouter *of(DeviceCommunicator *communicator);

    //! The request hears the reports about the command until it is removed.
    void add(BasicRequest *request, const DeviceCommand &cmd);
    void remove(BasicRequest *request, const DeviceCommand &cmd);
    //! Every command of the request.
    void remove(BasicRequest *request, const QList<DeviceCommand> &cmds);

    //! Requests that hear reports; for tests.
    int routeCount() const;

private:
    explicit CommandRouter(DeviceCommunicator *communicator);

    //! Commands equal in DeviceCommand::operator== share a key; others rarely do.
    static quint64 keyOf(const DeviceCommand &cmd);
    template<typename Deliver>
    void deliver(const DeviceCommand &cmd, Deliver &&call);

    QPointer<DeviceCommunicator> mCommunicator;
    QHash<quint64, QList<QPointer<BasicRequest>>> mRoutes;
};

} // namespace Tebik
