/*
 * Turns an item's windowing mode into a flag and, for a manual window, the taper samples. Modes,
 * slope types and the tap count are checked first, so a value out of range throws before
 * makeTaperWindow runs.
 */
#include "tebik/dsp/design/irwindow.h"

#include "tebik/dsp/design/taperwindow.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"

namespace Tebik {

namespace {

// Accepts 0 to maximum; a negative value wraps to a large unsigned one and throws too.
int checkedWindowEnum(const TreeItem *item, const QString &tag, int n, unsigned maximum)
{
    const int value = item->childValue(tag, n).toInt();
    if (static_cast<unsigned>(value) > maximum)
        throw TreeItemDataOutOfRange(value, tag);
    return value;
}

} // namespace

IrWindow IrWindow::fromItem(const TreeItem *item)
{
    const int mode = checkedWindowEnum(item, QStringLiteral("ir-windowing"), 0, 2);
    IrWindow result;
    result.windowing = mode != 0;
    // Modes 0 and 1 leave the window empty and differ only in the flag.
    if (mode != 2)
        return result;

    const QString tapsTag = QStringLiteral("taps");
    const int taps = item->childValue(tapsTag).toInt();
    // A negative count would read as billions of samples.
    if (taps < 0)
        throw TreeItemDataOutOfRange(taps, tapsTag);
    const QString parameterTag = QStringLiteral("window-parameter");
    const double p0 = item->childValue(parameterTag, 0).toDouble();
    const double p1 = item->childValue(parameterTag, 1).toDouble();
    const QString typeTag = QStringLiteral("window-type");
    // Slot 0 pairs t0 with p0, slot 1 pairs t1 with p1.
    const int t0 = checkedWindowEnum(item, typeTag, 0, 1);
    const int t1 = checkedWindowEnum(item, typeTag, 1, 1);
    result.window = makeTaperWindow(static_cast<unsigned>(taps), t0, static_cast<float>(p0), t1,
                                    static_cast<float>(p1));
    return result;
}

} // namespace Tebik
