#pragma once

#include <QAbstractNativeEventFilter>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWindow>

#include <functional>
#include <memory>

namespace Tebik {

/*!
 * What the taskbar button needs of the platform's taskbar: one progress bar
 * per window handle. The Windows shell's taskbar list fills it there; other
 * platforms have none, and tests install a recording one.
 */
class WinTaskbarBackend
{
public:
    virtual ~WinTaskbarBackend();
    virtual void setProgressValue(WId window, quint64 completed, quint64 total) = 0;
    //! \a flag is the taskbar's own state flag (0, 1, 2, 4 or 8).
    virtual void setProgressState(WId window, int flag) = 0;
};

//! Makes the backend of a new button; null (or an empty factory) when the
//! platform has no taskbar to drive. \a error receives the failure's text.
using WinTaskbarBackendFactory = std::function<std::unique_ptr<WinTaskbarBackend>(QString *error)>;

//! Sent to a top-level window once its taskbar button exists, so that the
//! window's progress is shown again.
class WinTaskbarEvent : public QEvent
{
public:
    WinTaskbarEvent();
    //! Registered once per process.
    static QEvent::Type eventType();
};

/*!
 * Turns the platform's "taskbar button created" message into a
 * WinTaskbarEvent for the window concerned. One per process, made by the
 * first button and installed on the application.
 */
class WinTaskbarEventFilter : public QAbstractNativeEventFilter
{
public:
    WinTaskbarEventFilter();

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

    //! Sends the button-created event synchronously to the first top-level
    //! window of the application whose native handle is \a window; a handle
    //! of no such window sends nothing.
    static void buttonCreated(WId window);

    //! The identifier of the registered message; 0 where there is none.
    unsigned int messageId() const { return mMessageId; }

private:
    unsigned int mMessageId = 0;
};

/*!
 * Progress of long computations on a window's taskbar button: a bar from 0
 * to 100 % in one of the taskbar's states. Values are always kept, so that
 * whatever was set last shows once the window and its button exist.
 */
class WinTaskbarButton : public QObject
{
public:
    enum ProgressState {
        NoProgress = 0,
        Indeterminate = 1,
        Normal = 2,
        Error = 3,
        Paused = 4,
    };

    explicit WinTaskbarButton(QObject *parent = nullptr);
    ~WinTaskbarButton() override;

    void setWindow(QWindow *window);
    //! Clamped to the range 0..100.
    void setValue(int value);
    void setProgressState(ProgressState state);

    int value() const { return mValue; }
    int minimum() const { return mMinimum; }
    int maximum() const { return mMaximum; }
    ProgressState progressState() const { return mState; }
    QWindow *window() const { return mWindow; }

    bool eventFilter(QObject *watched, QEvent *event) override;

    //! The taskbar's flag for \a state; unknown states count as Paused.
    static int taskbarFlag(int state);

    //! Replaces the factory of the platform backend for buttons made later;
    //! an empty one restores the platform's.
    static void setBackendFactory(WinTaskbarBackendFactory factory);

private:
    void updateTaskbar();

    int mValue = 0;
    int mMinimum = 0;
    int mMaximum = 100;
    ProgressState mState = NoProgress;
    std::unique_ptr<WinTaskbarBackend> mBackend;
    QPointer<QWindow> mWindow;
};

//! The name the array designer's callers use for the state.
using WinProgressState = WinTaskbarButton::ProgressState;

} // namespace Tebik
