/*
 * Fills the FIR design settings from a preset item: a child that is present replaces its default,
 * an absent one leaves it alone. The windowing flag and the window come from IrWindow, which reads
 * the same item.
 */
#include "tebik/dsp/design/firdesignsettings.h"

#include "tebik/dsp/design/irwindow.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"

#include <utility>

namespace Tebik {

FirDesignSettings FirDesignSettings::fromItem(const TreeItem *item)
{
    FirDesignSettings s;
    if (const TreeItem *c = item->findChild(QStringLiteral("smoothing-oct-fraction")))
        s.smoothingOctFraction = c->value().toDouble();
    // The division by 1000 turns the stored value into seconds: 5 becomes 0.005.
    if (const TreeItem *c = item->findChild(QStringLiteral("target-delay")))
        s.targetDelay = c->value().toDouble() / 1000.0;
    if (const TreeItem *c = item->findChild(QStringLiteral("taps")))
        s.taps = c->value().toInt();
    if (const TreeItem *c = item->findChild(QStringLiteral("equalize-measurement"))) {
        const int mode = c->value().toInt();
        // As unsigned, a negative mode becomes huge, so one comparison guards both ends: -1 throws
        // just as 3 does.
        if (static_cast<unsigned>(mode) > 2)
            throw TreeItemDataOutOfRange(mode, QStringLiteral("equalize-measurement"));
        s.equalizeMeasurement = mode;
    }
    if (const TreeItem *c = item->findChild(QStringLiteral("target-spl")))
        s.targetSpl = c->value().toDouble();
    if (const TreeItem *c = item->findChild(QStringLiteral("low-pass-only")))
        s.lowPassOnly = c->value().toBool();
    // An item without this child keeps the default, windowing on with an empty window.
    if (item->hasChild(QStringLiteral("ir-windowing"))) {
        IrWindow w = IrWindow::fromItem(item);
        s.windowing = w.windowing;
        s.window = std::move(w.window);
    }
    if (const TreeItem *c = item->findChild(QStringLiteral("use-optimizer")))
        s.useOptimizer = c->value().toBool();
    return s;
}

} // namespace Tebik
