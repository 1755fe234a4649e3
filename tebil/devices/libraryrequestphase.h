#pragma once

#include "tebik/device/requests/abstractrequest.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"

#include <QList>
#include <QPointer>

namespace Tebil {

//! The children of a library request, grouped by the step they belong to, in the order the device handles them.
using RequestGroups = QList<QList<QPointer<Tebik::AbstractRequest>>>;

/*!
 * The step of a library request: the number of the first group holding a
 * child that still exists and has not finished; after the groups, one more
 * while the list retrieval runs, and two more once it has ended (or when
 * there is none).
 */
int libraryRequestPhase(const RequestGroups &groups, const QPointer<Tebik::AbstractRequest> &listRefresh);

/*!
 * An erase command with the given flags, started: erasing takes the device
 * far longer than an ordinary command, so it gets the erase time-out.
 */
Tebik::SimpleCommandRequest *startEraseCommand(Tebik::Device *device, int eraseFlags);

//! A library data write to one component (255: all), started.
Tebik::SimpleCommandRequest *startLibraryDataWrite(Tebik::Device *device, quint8 component, const QByteArray &data,
                                                   const Tebik::AbstractDeviceCommandFactory::ListPrefix &prefix,
                                                   bool mapping);

} // namespace Tebil
