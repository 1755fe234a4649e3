/*
 * Passes a progress value and state to a backend for one window's taskbar button. The constructor
 * takes the backend from the installed factory or else from the platform; without one the setters
 * only keep their values. setWindow, the setters and a WinTaskbarEvent on the window lead to
 * updateTaskbar, which sends the kept value and state together.
 */
#include "tebik/widgets/overlays/wintaskbarbutton.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QtDebug>

#include <cmath>

namespace Tebik {

namespace {

WinTaskbarBackendFactory &installedFactory()
{
    static WinTaskbarBackendFactory factory;
    return factory;
}

// Only the Windows shell has a taskbar list; this build targets platforms
// without one, where a button keeps its values and drives nothing.
std::unique_ptr<WinTaskbarBackend> platformBackend(QString *)
{
    return nullptr;
}

void ensureEventFilter()
{
    // Kept until the process ends: the application may outlive every button.
    static WinTaskbarEventFilter *filter = nullptr;
    // Without an application the pointer stays null, so a later button tries again.
    if (filter || !QCoreApplication::instance())
        return;
    filter = new WinTaskbarEventFilter;
    QCoreApplication::instance()->installNativeEventFilter(filter);
}

} // namespace

WinTaskbarBackend::~WinTaskbarBackend() = default;

WinTaskbarEvent::WinTaskbarEvent()
    : QEvent(eventType())
{
}

QEvent::Type WinTaskbarEvent::eventType()
{
    // registerEventType gives a new number at each call, so the first is kept.
    static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

WinTaskbarEventFilter::WinTaskbarEventFilter() = default;

bool WinTaskbarEventFilter::nativeEventFilter(const QByteArray &, void *, long *)
{
    // Without a registered "TaskbarButtonCreated" message no native message
    // is ours.
    return false;
}

void WinTaskbarEventFilter::buttonCreated(WId window)
{
    for (QWindow *topLevel : QGuiApplication::topLevelWindows()) {
        // handle() is asked first because winId() would create a native window where there is none
        // yet.
        if (topLevel->handle() && topLevel->winId() == window) {
            WinTaskbarEvent event;
            QCoreApplication::sendEvent(topLevel, &event);
            return;
        }
    }
}

WinTaskbarButton::WinTaskbarButton(QObject *parent)
    : QObject(parent)
{
    ensureEventFilter();
    QString error;
    const WinTaskbarBackendFactory &factory = installedFactory();
    mBackend = factory ? factory(&error) : platformBackend(&error);
    if (!mBackend && !error.isEmpty())
        qWarning().noquote() << error;
}

WinTaskbarButton::~WinTaskbarButton() = default;

void WinTaskbarButton::setBackendFactory(WinTaskbarBackendFactory factory)
{
    installedFactory() = std::move(factory);
}

int WinTaskbarButton::taskbarFlag(int state)
{
    // The enum counts up by one while the flags double: Error is 3 here but 4 for the taskbar, so
    // a cast would not do.
    switch (state) {
    case NoProgress: return 0;
    case Indeterminate: return 1;
    case Normal: return 2;
    case Error: return 4;
    default: return 8;
    }
}

void WinTaskbarButton::setWindow(QWindow *window)
{
    if (window == mWindow)
        return;
    if (mWindow)
        mWindow->removeEventFilter(this);
    mWindow = window;
    if (!window)
        return;
    window->installEventFilter(this);
    if (window->isVisible())
        updateTaskbar();
}

void WinTaskbarButton::setValue(int value)
{
    if (value == mValue)
        return;
    mValue = qBound(mMinimum, value, mMaximum);
    // The other two states show no length; the value is kept and goes out with the next state
    // change.
    if (mState == Normal || mState == Error || mState == Paused)
        updateTaskbar();
}

void WinTaskbarButton::setProgressState(ProgressState state)
{
    if (state == mState)
        return;
    mState = state;
    updateTaskbar();
}

bool WinTaskbarButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == mWindow && event->type() == WinTaskbarEvent::eventType())
        updateTaskbar();
    // The window still handles the event itself.
    return false;
}

void WinTaskbarButton::updateTaskbar()
{
    if (!mBackend || !mWindow)
        return;
    const WId handle = mWindow->winId();
    // The range stays at 0 to 100, so the divisor is never 0; a value of 30 gives 30.
    const double percent = double(mValue - mMinimum) * 100.0 / double(mMaximum - mMinimum);
    mBackend->setProgressValue(handle, static_cast<quint64>(std::lround(percent)), 100);
    // Sent last: on the Windows taskbar list, setting a value turns no progress or indeterminate
    // into normal progress.
    mBackend->setProgressState(handle, taskbarFlag(mState));
}

} // namespace Tebik
