#pragma once

#include <QString>
#include <QStringList>

namespace Tebik {

//! "<ul>" with one "<li>" per item, in order, then "</ul>". Items go in as
//! they are: callers pass HTML.
QString htmlList(const QStringList &items);

//! The same as htmlList with "<ol>" and "</ol>".
QString htmlOrderedList(const QStringList &items);

} // namespace Tebik
