#pragma once

#include <QString>
#include <QStringList>

namespace Tebil {

/*!
 * A name not among \a names (case-sensitive), of at most \a limit characters
 * while the number has at most two digits: \a name, cut to limit - 2
 * characters when needed, followed by a running number from 1, right-aligned
 * in two characters filled with blanks ("Name 1", ..., "Name12"). Callers use
 * it when the name is taken, so the result always carries a number.
 */
QString uniqueName(const QString &name, const QStringList &names, int limit);

} // namespace Tebil
