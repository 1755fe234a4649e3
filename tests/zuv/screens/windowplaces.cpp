#include "windowplaces.h"

#include "screenshots.h"

#include <QEvent>
#include <QWidget>

namespace ScreenTest {

QStringList WindowPlaces::unsteady(const QString &name, QWidget *window)
{
    const auto known = mPlaces.find(window);
    if (known == mPlaces.end()) {
        // Each showing starts afresh: a window the user closed may open again elsewhere.
        mPlaces.insert(window, {window->geometry(), name});
        window->installEventFilter(this);
        connect(window, &QObject::destroyed, this, [this, window] { mPlaces.remove(window); });
        return {};
    }
    if (known->geometry == window->geometry())
        return {};
    const QString problem = QStringLiteral("%1: the window changed from %2, as %3 showed it, to %4; it keeps its size "
                                           "and place until the user changes them")
                                .arg(name, geometryText(known->geometry), known->judgedAs,
                                     geometryText(window->geometry()));
    *known = {window->geometry(), name};
    return {problem};
}

bool WindowPlaces::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Hide && mPlaces.remove(watched) > 0) {
        watched->removeEventFilter(this);
        disconnect(watched, &QObject::destroyed, this, nullptr);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ScreenTest
