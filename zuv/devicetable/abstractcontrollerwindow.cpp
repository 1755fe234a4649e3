/*
 * Turns an accepted close event into a signal.
 */
#include "zuv/devicetable/abstractcontrollerwindow.h"

#include <QCloseEvent>

namespace Zuv::Sui {

void AbstractControllerWindow::closeEvent(QCloseEvent *event)
{
    // Must run first, as it sets the acceptance tested next.
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        Q_EMIT windowClosed();
}

} // namespace Zuv::Sui
