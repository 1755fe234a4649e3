#pragma once

#include "tebik/preset/signal/routingitem.h"
#include "tebik/preset/util/tagcodes.h"

#include <QString>
#include <QtGlobal>

namespace Tebik {

//! The one-byte code of a tree tag in tagCodeTable; 0 for a tag without code.
quint8 lookupNameTable(const QString &tag);

//! The tag of a code in tagCodeTable; empty for a code without tag.
QString tagForCode(quint8 code);

/*!
 * ORs a routing matrix cell into \a word (callers pass 0), then sets bit 15
 * from the active flag. Bits 0-5 hold the gain + 63 dB, bits 6-14 the delay
 * in ms, or 511 for an excluded cell. Values outside the fields' ranges are
 * held at the nearest end (gain -63..0 dB, delay 0..510 ms) rather than
 * wrapping into another value.
 */
void packRoutingCell(quint16 &word, const RoutingItem &cell);

} // namespace Tebik
