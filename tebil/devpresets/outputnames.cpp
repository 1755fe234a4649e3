/*
 * Maps output indexes to display names, keeping order and duplicates; an index without an output
 * yields an empty string, so positions still match.
 */
#include "tebil/devpresets/outputnames.h"

#include "tebik/preset/tree/tiaddr.h"
#include "tebil/devpresets/outputlayout.h"

namespace Tebil {

QStringList outputNames(const QList<int> &outputs, const OutputLayout &layout)
{
    QStringList names;
    names.reserve(outputs.size());
    for (int i : outputs)
        names.append(layout.outputName(Tebik::deviceOutputAddr(i)));
    return names;
}

} // namespace Tebil
