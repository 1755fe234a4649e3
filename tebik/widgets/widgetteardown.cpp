/*
 * Walks a widget's whole object tree, unhooking each descendant from it.
 */
#include "tebik/widgets/widgetteardown.h"

#include <QWidget>

namespace Tebik {

void detachFromDescendants(QWidget *widget)
{
    const QList<QObject *> descendants = widget->findChildren<QObject *>();
    for (QObject *descendant : descendants) {
        // The nulls match every signal and slot; other receivers stay connected.
        QObject::disconnect(descendant, nullptr, widget, nullptr);
        descendant->removeEventFilter(widget);
    }
}

} // namespace Tebik
