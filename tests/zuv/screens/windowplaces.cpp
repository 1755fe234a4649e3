#include "windowplaces.h"

#include "screenshots.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMoveEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace ScreenTest {

WindowPlaces::WindowPlaces()
{
    // A window's first judgement may come after it filled with what it was opened for (a device's channels that
    // arrive once it shows): held from its first judgement, a window that grew then was taken as steady.
    QCoreApplication::instance()->installEventFilter(this);
}

WindowPlaces::~WindowPlaces()
{
    QCoreApplication::instance()->removeEventFilter(this);
}

void WindowPlaces::hold(QWidget *window, const QString &as, bool placing)
{
    mPlaces.insert(window, {window->geometry(), as, placing});
    connect(window, &QObject::destroyed, this, [this, window] { mPlaces.remove(window); }, Qt::UniqueConnection);
}

QStringList WindowPlaces::unsteady(const QString &name, QWidget *window)
{
    const auto known = mPlaces.find(window);
    if (known == mPlaces.end()) {
        hold(window, name);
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

void WindowPlaces::resizedByUser(QWidget *window, const QString &as)
{
    hold(window, as);
}

void WindowPlaces::exposed(QWindow *handle)
{
    for (auto it = mPlaces.begin(); it != mPlaces.end(); ++it) {
        auto *window = static_cast<QWidget *>(const_cast<QObject *>(it.key()));
        if (!it->placing || window->windowHandle() != handle)
            continue;
        // Where a window manager runs, the window is placed once it is framed: the program may then bring it onto
        // the screen with the frame it now knows, in answer to the same exposure. That is still the first placement.
        if (qEnvironmentVariableIsSet("ZUV_SCREENS_WINDOW_MANAGER") && !framedByWindowManager(window))
            return;
        QPointer<QWidget> placed(window);
        QTimer::singleShot(0, this, [this, placed] {
            const auto held = placed ? mPlaces.find(placed.data()) : mPlaces.end();
            if (held != mPlaces.end())
                held->placing = false;
        });
        return;
    }
}

bool WindowPlaces::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShowToParent: {
        // Sent once the window is shown and placed (the show event placed it); each showing starts afresh, as a
        // window the user closed may open again elsewhere.
        auto *window = qobject_cast<QWidget *>(watched);
        if (window && window->isWindow() && window->windowType() != Qt::Popup && window->windowType() != Qt::ToolTip)
            hold(window, QStringLiteral("its opening"), true);
        break;
    }
    case QEvent::Expose:
        if (auto *handle = qobject_cast<QWindow *>(watched))
            exposed(handle);
        break;
    case QEvent::Move: {
        // The window manager places a window once it has framed it, and may move it again when the program asks
        // for another place (there it answers late, and an answer to an older request can come first): a move the
        // window system reports is its placement. What the program moves itself comes as a move of its own, and
        // a change of size counts whoever made it.
        // The window system's answer to the program's own move reports no change: that move stays the program's.
        // Until the window's first placement is done, whoever moves it places it.
        const auto held = mPlaces.find(watched);
        const auto *move = static_cast<QMoveEvent *>(event);
        if (held != mPlaces.end() && (held->placing || event->spontaneous()) && move->pos() != move->oldPos())
            held->geometry.moveTopLeft(static_cast<QWidget *>(watched)->geometry().topLeft());
        break;
    }
    case QEvent::Hide:
        if (watched->isWidgetType() && static_cast<QWidget *>(watched)->isWindow())
            mPlaces.remove(watched);
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ScreenTest
