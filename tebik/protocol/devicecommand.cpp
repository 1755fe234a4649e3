#include "tebik/protocol/devicecommand.h"

#include "tebik/protocol/v2/basicheader.h"

namespace Tebik {

DeviceCommand::DeviceCommand(ConnectionInfo target, AbstractHeaderPtr header, QByteArray blockData)
    : target(std::move(target))
    , header(std::move(header))
    , blockData(std::move(blockData))
    , timeoutMs(DefaultTimeoutMs)
    , blockTimeoutMs(DefaultTimeoutMs)
{
}

void DeviceCommand::setActionNumber(quint8 n)
{
    if (!header || header->protocolNo() != 1)
        return;
    if (auto *basic = dynamic_cast<BasicHeader *>(header.data()))
        basic->setActionNumber(n);
}

bool DeviceCommand::operator==(const DeviceCommand &other) const
{
    const int seq = header ? header->seqNumber() : -1;
    const int otherSeq = other.header ? other.header->seqNumber() : -1;
    const int component = header ? header->component() : -1;
    const int otherComponent = other.header ? other.header->component() : -1;
    // Sequence numbers wrap and are per protocol object, so a report of
    // another command can carry the same number and component: the header's
    // payload tells them apart.
    const QByteArray payload = header ? header->payload() : QByteArray();
    const QByteArray otherPayload = other.header ? other.header->payload() : QByteArray();
    return target == other.target && seq == otherSeq && component == otherComponent && payload == otherPayload
        && blockData == other.blockData;
}

QString DeviceCommand::toString() const
{
    return QStringLiteral("DeviceCommand(%1, %2)")
        .arg(target.toString(), header ? header->toString() : QString());
}

} // namespace Tebik
