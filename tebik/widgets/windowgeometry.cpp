#include "tebik/widgets/windowgeometry.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace Tebik {

QRect fittedInto(const QRect &frame, const QRect &available, const QSize &minimum)
{
    if (!available.isValid())
        return frame;
    QSize size = frame.size().boundedTo(available.size()).expandedTo(minimum);
    QRect fitted(frame.topLeft(), size);
    // A frame larger than the screen even at its minimum keeps its top-left
    // corner on it, so the title bar can still be grabbed.
    fitted.moveLeft(std::max(available.left(), std::min(fitted.left(), available.right() - size.width() + 1)));
    fitted.moveTop(std::max(available.top(), std::min(fitted.top(), available.bottom() - size.height() + 1)));
    return fitted;
}

QScreen *screenShowing(const QRect &rect)
{
    QScreen *best = nullptr;
    qint64 bestArea = 0;
    for (QScreen *screen : QGuiApplication::screens()) {
        const QRect common = screen->geometry().intersected(rect);
        const qint64 area = qint64(common.width()) * common.height();
        if (area > bestArea) {
            bestArea = area;
            best = screen;
        }
    }
    return best ? best : QGuiApplication::primaryScreen();
}

int titleBarAllowance(const QWidget *window)
{
    // The style's own title bar is lower than most window managers draw theirs;
    // a guess too low pushes the window's lower edge off the screen.
    constexpr int commonTitleBar = 30;
    return std::max(commonTitleBar, window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window));
}

namespace {

// Frame margins of a window: the real ones once the window manager framed it,
// before that the title bar allowance.
QMargins frameMargins(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    if (frame != inner)
        return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                        frame.bottom() - inner.bottom());
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return QMargins();
    return QMargins(0, titleBarAllowance(window), 0, 0);
}

void fitInto(QWidget *window, const QRect &available)
{
    const QMargins margins = frameMargins(window);
    // A minimum chosen for larger screens gives way on a small one: a window
    // reaching below the screen hides its lower edge and its buttons.
    const QSize room = available.size().shrunkBy(margins);
    if (room.isValid() && (window->minimumWidth() > room.width() || window->minimumHeight() > room.height()))
        window->setMinimumSize(window->minimumSize().boundedTo(room));
    const QRect frame = window->geometry().marginsAdded(margins);
    const QSize minimum = window->minimumSize().grownBy(margins);
    const QRect fitted = fittedInto(frame, available, minimum).marginsRemoved(margins);
    if (fitted.size() != window->size())
        window->resize(fitted.size());
    // move() places the frame the window has now. Before the window manager has framed it, that is the
    // window itself: moved by the allowance, the window would sit at the screen's top and its title bar,
    // added later, above it.
    const QPoint frameOffset = window->geometry().topLeft() - window->frameGeometry().topLeft();
    if (fitted.topLeft() != window->geometry().topLeft())
        window->move(fitted.topLeft() - frameOffset);
}

// The screen a window opens on: that of the window it opens over, else that
// of the active window, else the primary one.
QScreen *openingScreen(const QWidget *window)
{
    const QWidget *over = window->parentWidget() ? window->parentWidget()->window() : QApplication::activeWindow();
    if (over && over != window && over->isVisible())
        return screenShowing(over->frameGeometry());
    return QGuiApplication::primaryScreen();
}

class WindowGeometryKeeper : public QObject
{
public:
    WindowGeometryKeeper(QWidget *window, const QString &key)
        : QObject(window)
        , mWindow(window)
        , mKey(key)
    {
        window->installEventFilter(this);
        if (!mKey.isEmpty())
            connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { store(); });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != mWindow)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            if (!mPlaced) {
                mPlaced = true;
                place();
            }
            break;
        case QEvent::Resize:
            // A window whose content grew its minimum past the screen's edge
            // comes back onto the screen.
            if (mPlaced && mWindow->isVisible() && !mWindow->isMaximized() && !mWindow->isFullScreen())
                fitWindowToScreen(mWindow);
            break;
        case QEvent::Hide:
        case QEvent::Close:
            store();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void place()
    {
        const QByteArray saved = mKey.isEmpty() ? QByteArray() : QSettings().value(mKey).toByteArray();
        if (!saved.isEmpty() && mWindow->restoreGeometry(saved)) {
            fitWindowToScreen(mWindow);
            return;
        }
        QScreen *screen = openingScreen(mWindow);
        if (!screen)
            return;
        const QRect available = screen->availableGeometry();
        const QMargins margins = frameMargins(mWindow);
        QRect frame(QPoint(), mWindow->size().grownBy(margins));
        frame.moveCenter(available.center());
        mWindow->setGeometry(frame.marginsRemoved(margins));
        fitInto(mWindow, available);
    }

    void store()
    {
        // Only what the window showed is worth keeping.
        if (!mKey.isEmpty() && mWindow && mPlaced)
            QSettings().setValue(mKey, mWindow->saveGeometry());
    }

    QPointer<QWidget> mWindow;
    const QString mKey;
    bool mPlaced = false;
};

} // namespace

void fitWindowToScreen(QWidget *window)
{
    if (QScreen *screen = screenShowing(window->frameGeometry()))
        fitInto(window, screen->availableGeometry());
}

void keepWindowOnScreen(QWidget *window, const QString &settingsKey)
{
    new WindowGeometryKeeper(window, settingsKey);
}

} // namespace Tebik
