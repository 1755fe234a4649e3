#include "tebik/protocol/devicecommunicator.h"

#include <QMetaType>

namespace Tebik {

DeviceCommunicator::DeviceCommunicator(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<Tebik::DeviceCommand>("Tebik::DeviceCommand");
    qRegisterMetaType<Tebik::BasicHeader>("Tebik::BasicHeader");
    qRegisterMetaType<Tebik::ConnectionInfo>("Tebik::ConnectionInfo");
    const int headerPtrType = qMetaTypeId<Tebik::AbstractHeaderPtr>();
    if (qstrcmp(QMetaType(headerPtrType).name(), "Tebik::AbstractHeaderPtr") != 0)
        qRegisterMetaType<Tebik::AbstractHeaderPtr>("Tebik::AbstractHeaderPtr");
}

DeviceCommunicator::~DeviceCommunicator() = default;

void DeviceCommunicator::lockSocket(const QHostAddress &)
{
}

void DeviceCommunicator::unlockSocket(const QHostAddress &)
{
}

} // namespace Tebik
