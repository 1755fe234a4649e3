#include "tebik/widgets/windowgeometry.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLayout>
#include <QMoveEvent>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>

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

// The margins a window manager's frame adds around \a window; none while it has not framed it.
QMargins framedMargins(const QWidget *window)
{
    const QRect frame = window->frameGeometry();
    const QRect inner = window->geometry();
    // While the window manager frames a window, the window system may report a frame that is not around it in
    // passing (a message box's of 1 px): no frame yet.
    if (!frame.contains(inner))
        return QMargins();
    return QMargins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                    frame.bottom() - inner.bottom());
}

} // namespace

QMargins frameMargins(const QWidget *window)
{
    const QMargins own = framedMargins(window);
    if (!own.isNull())
        return own;
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return QMargins();
    // Not framed yet: the window manager will frame it as it framed the windows shown already, title bar and
    // the edges below and beside it. A window placed with room for a title bar only would reach below the
    // screen by the frame's lower edge once framed.
    QMargins other;
    for (const QWidget *shown : QApplication::topLevelWidgets()) {
        if (shown == window || !shown->isVisible() || shown->windowType() == Qt::Popup
            || shown->windowType() == Qt::ToolTip)
            continue;
        const QMargins margins = framedMargins(shown);
        if (margins.isNull())
            continue;
        if (shown->windowType() == window->windowType())
            return margins;
        other = margins;
    }
    if (!other.isNull())
        return other;
    return QMargins(0, titleBarAllowance(window), 0, 0);
}

namespace {

// The size the window itself may take in the available area, its frame around it.
QSize roomFor(const QWidget *window, const QRect &available)
{
    return available.size().shrunkBy(frameMargins(window));
}

bool minimumExceeds(const QWidget *window, const QSize &room)
{
    return room.isValid() && (window->minimumWidth() > room.width() || window->minimumHeight() > room.height());
}

void fitInto(QWidget *window, const QRect &available)
{
    const QMargins margins = frameMargins(window);
    // A minimum chosen for larger screens gives way on a small one: a window
    // reaching below the screen hides its lower edge and its buttons.
    const QSize room = roomFor(window, available);
    if (minimumExceeds(window, room))
        window->setMinimumSize(window->minimumSize().boundedTo(room));
    const QRect frame = window->geometry().marginsAdded(margins);
    const QSize minimum = window->minimumSize().grownBy(margins);
    const QRect fitted = fittedInto(frame, available, minimum).marginsRemoved(margins);
    // The window's own rectangle, not its frame's corner: a move() of a window
    // the window manager has not framed yet puts the window itself at that
    // corner, and the title bar added later lies above the screen.
    if (fitted != window->geometry())
        window->setGeometry(fitted);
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

// Where a window was hidden, for its next show: the corner of its own rectangle, never its frame's, which the
// window manager would take as the window's own and frame it a title bar lower. None for a minimised window,
// which the window system shows again itself.
std::optional<QPoint> hiddenPlace(const QWidget *window)
{
    if (window->isMinimized())
        return std::nullopt;
    return window->geometry().topLeft();
}

void showWhereHidden(QWidget *window, const QPoint &hiddenAt)
{
    // Shown again where it was hidden, as the window manager or the user left it: a dialog would otherwise be
    // centred anew, and a window the window manager placed be placed by it again. A place set before the show
    // is one the platform keeps rather than replaces with its own.
    window->setGeometry(QRect(hiddenAt, window->size()));
    fitWindowToScreen(window);
}

// Where a window stands: placed by the program, or moved by the window system and left there a while. A window
// manager framing a window has the window system report it in passing at places it does not stay at (under
// openbox the screen's corner, the frame above and left of the screen) before the one it gives it.
class HeldPlace
{
public:
    //! \a held is called each time a place the window system reported has held.
    HeldPlace(QWidget *window, QObject *owner, const std::function<void()> &held)
        : mWindow(window)
    {
        mSettling.setSingleShot(true);
        mSettling.setInterval(windowPlaceSettlingMs);
        QObject::connect(&mSettling, &QTimer::timeout, owner, [this, held] {
            mAt = mWindow->geometry().topLeft();
            held();
        });
    }

    //! Whether the window system moved the window a moment ago, perhaps through a place it does not stay at.
    bool settling() const
    {
        return mSettling.isActive();
    }

    //! To be told of every move of the window; one the window system reports starts the wait until it holds.
    void moved(const QMoveEvent *move)
    {
        if (!move->spontaneous()) {
            mAt = mWindow->geometry().topLeft();
            return;
        }
        if (!settling())
            mAt = move->oldPos();
        mSettling.start();
    }

    //! To be told of every resize of the window: one the window system reports starts the wait too. A window
    //! manager maximising a window gives it the screen's size before it tells the window's new state; fitted to
    //! that size with the frame of a normal window, the window was moved to the screen's corner, which the manager
    //! then took as the place to bring it back to.
    void resized(const QResizeEvent *resize)
    {
        if (!resize->spontaneous())
            return;
        if (!settling())
            mAt = mWindow->geometry().topLeft();
        mSettling.start();
    }

    //! Where the window is hidden now, for its next show: the place it stood at when hidden while passing through
    //! another.
    std::optional<QPoint> hidden()
    {
        std::optional<QPoint> at = hiddenPlace(mWindow);
        if (at && settling())
            at = mAt;
        mSettling.stop();
        return at;
    }

private:
    QWidget *const mWindow;
    QTimer mSettling;
    QPoint mAt;
};

class WindowGeometryKeeper : public QObject
{
public:
    WindowGeometryKeeper(QWidget *window, const QString &key)
        : QObject(window)
        , mWindow(window)
        , mKey(key)
        , mHeld(window, this, [this] {
            if (std::exchange(mFitWhenSettled, false))
                fit();
        })
    {
        window->installEventFilter(this);
        if (!mKey.isEmpty())
            connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { store(); });
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (mWindow && watched == mWindow->windowHandle() && watched != mWindow) {
            // Exposed once the window manager has framed the window and mapped it: the frame is known now, and a
            // window placed before with another guess of it comes onto the screen.
            if (event->type() == QEvent::Expose && mAwaitingFrame && mWindow->isVisible()
                && mWindow->frameGeometry() != mWindow->geometry()) {
                mAwaitingFrame = false;
                fitOnceSettled();
            }
            return false;
        }
        if (watched != mWindow)
            return false;
        switch (event->type()) {
        case QEvent::Show:
            if (!mPlaced) {
                mPlaced = true;
                place();
            } else if (mHiddenAt) {
                const QPoint hiddenAt = *mHiddenAt;
                keepingWhatGivesWay([&] { showWhereHidden(mWindow, hiddenAt); });
            }
            mHiddenAt.reset();
            mAwaitingFrame = true;
            if (QWindow *handle = mWindow->windowHandle())
                handle->installEventFilter(this);
            break;
        case QEvent::Move:
            mHeld.moved(static_cast<QMoveEvent *>(event));
            break;
        case QEvent::Resize:
            mHeld.resized(static_cast<QResizeEvent *>(event));
            // A window whose content grew its minimum past the screen's edge
            // comes back onto the screen.
            if (mPlaced) {
                if (minimumExceedsScreen())
                    fitOnceLaidOut();
                else
                    fitOnceSettled();
            }
            break;
        case QEvent::LayoutRequest:
            // Seen after the window's layout has had its pass: the layout takes the request before the window's
            // event filters.
            if (mGivenWay && mWindow->isVisible())
                giveBackOnceTheContentFits();
            // Past the window's own handling of the request, which may set its minimum anew.
            if (mUnderMinimum && mWindow->isVisible())
                QMetaObject::invokeMethod(
                    this, [this] { giveBackWhatTheMinimumTook(); }, Qt::QueuedConnection);
            break;
        case QEvent::Hide:
            mUnderMinimum.reset();
            if (mPlaced)
                mHiddenAt = mHeld.hidden();
            mFitWhenSettled = false;
            store();
            break;
        case QEvent::Close:
            store();
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool minimumExceedsScreen() const
    {
        const QScreen *screen = screenShowing(mWindow->frameGeometry());
        return screen && minimumExceeds(mWindow, roomFor(mWindow, screen->availableGeometry()));
    }

    /*!
     * A minimum past the screen that arrives with a resize is the one the
     * window's layout is giving the window in its pass; at the pass's end the
     * layout takes back a minimum given to the window meanwhile as one of the
     * window's own, and the next pass would raise it again: the window would
     * go past the screen and back at every pass, for good. Given way to once
     * the pass is over, the minimum stays the window's own.
     */
    void fitOnceLaidOut()
    {
        if (mFitQueued)
            return;
        mFitQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                mFitQueued = false;
                fitOnceSettled();
            },
            Qt::QueuedConnection);
    }

    void place()
    {
        const QByteArray saved = mKey.isEmpty() ? QByteArray() : QSettings().value(mKey).toByteArray();
        if (!saved.isEmpty() && mWindow->restoreGeometry(saved)) {
            keepingWhatGivesWay([this] { fitWindowToScreen(mWindow); });
            noteWhatTheMinimumTook(saved);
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
        keepingWhatGivesWay([&] { fitInto(mWindow, available); });
    }

    /*!
     * Restored under the least size the window has as it first shows (room
     * held for content still to come), the window took that size and a place
     * moved to fit it on the screen: its restore is made again as that least
     * size gives way, while no one has moved or resized the window meanwhile,
     * until its size is held by its minimum no longer.
     */
    void noteWhatTheMinimumTook(const QByteArray &saved)
    {
        if (!mWindow->isMaximized() && !mWindow->isFullScreen() && heldByTheMinimum())
            mUnderMinimum = UnderMinimum{saved, mWindow->geometry(), mWindow->minimumSize()};
    }

    bool heldByTheMinimum() const
    {
        return mWindow->width() == mWindow->minimumWidth() || mWindow->height() == mWindow->minimumHeight();
    }

    void giveBackWhatTheMinimumTook()
    {
        if (!mWindow || !mUnderMinimum || !mWindow->isVisible())
            return;
        if (mWindow->geometry() != mUnderMinimum->took || mWindow->isMaximized() || mWindow->isFullScreen()) {
            // Moved or resized since: the window's place and size are the user's now.
            mUnderMinimum.reset();
            return;
        }
        if (mWindow->minimumSize() == mUnderMinimum->minimum)
            return;
        mUnderMinimum->minimum = mWindow->minimumSize();
        mWindow->restoreGeometry(mUnderMinimum->saved);
        keepingWhatGivesWay([this] { fitWindowToScreen(mWindow); });
        mUnderMinimum->took = mWindow->geometry();
        if (!heldByTheMinimum())
            mUnderMinimum.reset();
    }

    void fit()
    {
        if (mWindow && mWindow->isVisible() && !mWindow->isMaximized() && !mWindow->isFullScreen())
            keepingWhatGivesWay([this] { fitWindowToScreen(mWindow); });
    }

    /*!
     * Runs \a fitting, which may make the window's minimum give way to the
     * screen, and notes what the minimum was before: given way to, the
     * minimum is the window's own, and its layout no longer sets it, nor
     * lowers it once the content needs less, nor raises it once the content
     * needs more. Nothing is measured here: the layout may be amid changes of
     * its content that it has not laid out yet, and a measure taken now would
     * be the one it keeps.
     */
    template<typename Fitting>
    void keepingWhatGivesWay(Fitting fitting)
    {
        const QSize before = mWindow->minimumSize();
        fitting();
        const QSize clamped = mWindow->minimumSize();
        if (clamped == before)
            return;
        // Given way further, the minimum still comes back as it was before it first gave way.
        if (mGivenWay && mGivenWay->clamped == before)
            mGivenWay->clamped = clamped;
        else
            mGivenWay = GivenWay{before, clamped, std::nullopt};
        // A pass of the layout, which tells the layout's minimum from the program's also where nothing else asks
        // for one soon: it measures nothing the layout has measured already.
        if (QLayout *layout = mWindow->layout())
            layout->update();
    }

    /*!
     * After a layout pass, while the window's minimum has given way to the
     * screen: the minimum comes back once what it would come back as fits
     * the screen. In a direction the layout gave the minimum, that is what
     * the layout needs now; in one the program chose itself (set before the
     * minimum gave way, and other than the layout's), the program's own.
     */
    void giveBackOnceTheContentFits()
    {
        if (mWindow->minimumSize() != mGivenWay->clamped) {
            // The program has chosen a minimum of its own since.
            mGivenWay.reset();
            return;
        }
        const QScreen *screen = screenShowing(mWindow->frameGeometry());
        const QLayout *layout = mWindow->layout();
        if (!screen)
            return;
        const QSize need = layout ? layout->totalMinimumSize() : QSize();
        const QSize &before = mGivenWay->before;
        // Told apart at the first pass after the minimum gave way, when a minimum the layout gave is what the
        // layout needs. Where the layout needs otherwise already, the minimum counts as the program's and comes
        // back as it was.
        if (!mGivenWay->own)
            mGivenWay->own = QSize(before.width() == need.width() ? 0 : before.width(),
                                   before.height() == need.height() ? 0 : before.height());
        const QSize own = *mGivenWay->own;
        const QSize back(own.width() ? own.width() : need.width(), own.height() ? own.height() : need.height());
        const QSize room = roomFor(mWindow, screen->availableGeometry());
        if (back.width() > room.width() || back.height() > room.height())
            return;
        if (mGiveBackQueued)
            return;
        mGiveBackQueued = true;
        // Past the pass: the layout has set the window's minimum for this one.
        QMetaObject::invokeMethod(
            this,
            [this] {
                mGiveBackQueued = false;
                giveBack();
            },
            Qt::QueuedConnection);
    }

    void giveBack()
    {
        if (!mWindow || !mGivenWay || !mGivenWay->own || mWindow->minimumSize() != mGivenWay->clamped)
            return;
        const QSize own = *mGivenWay->own;
        mGivenWay.reset();
        // No minimum in a direction the layout gave it: the layout gives it again at its next pass.
        mWindow->setMinimumSize(own);
        if (QLayout *layout = mWindow->layout())
            layout->update();
    }

    // Fitted by a place the window only passes through while the window manager frames it, the window would be
    // sent to the screen's corner for good, as the window system answers that request after the place it
    // settles at: the window is fitted once its place has held a while.
    void fitOnceSettled()
    {
        if (mHeld.settling())
            mFitWhenSettled = true;
        else
            fit();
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
    //! Until the window manager has framed the window after its show.
    bool mAwaitingFrame = false;
    bool mFitQueued = false;
    //! A minimum that gave way to the screen.
    struct GivenWay
    {
        //! The window's minimum before it gave way.
        QSize before;
        //! The minimum the screen let the window keep.
        QSize clamped;
        //! What the minimum comes back as, from the first layout pass after it gave way: the program's own in
        //! each direction it chose one, none where the layout gave it.
        std::optional<QSize> own;
    };
    std::optional<GivenWay> mGivenWay;
    bool mGiveBackQueued = false;
    //! A restored geometry that the window's minimum at its first show took from it.
    struct UnderMinimum
    {
        //! The geometry restored.
        QByteArray saved;
        //! What the window was given instead.
        QRect took;
        //! The minimum it was given under.
        QSize minimum;
    };
    std::optional<UnderMinimum> mUnderMinimum;
    std::optional<QPoint> mHiddenAt;
    HeldPlace mHeld;
    //! Fitted to the screen once the place the window system reported has held.
    bool mFitWhenSettled = false;
};

class HiddenPlaceKeeper : public QObject
{
public:
    explicit HiddenPlaceKeeper(QWidget *window)
        : QObject(window)
        , mHeld(window, this, [] {})
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != parent())
            return false;
        if (event->type() == QEvent::Move)
            mHeld.moved(static_cast<QMoveEvent *>(event));
        // What the window system hides and shows (another desktop, a minimised window) it shows again itself.
        if (event->spontaneous())
            return false;
        auto *window = static_cast<QWidget *>(watched);
        if (event->type() == QEvent::Show) {
            // Seen before the window's own handling of its show: a dialog centres itself there unless placed.
            if (mHiddenAt && !window->isMaximized() && !window->isFullScreen())
                showWhereHidden(window, *mHiddenAt);
            mHiddenAt.reset();
        } else if (event->type() == QEvent::Hide) {
            mHiddenAt = mHeld.hidden();
        }
        return false;
    }

private:
    std::optional<QPoint> mHiddenAt;
    HeldPlace mHeld;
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

void reopenWhereLeft(QWidget *window)
{
    new HiddenPlaceKeeper(window);
}

namespace {

/*!
 * What a title bar takes besides the title, as openbox's default theme draws
 * it: at the right three buttons of 12 px, 4 px apart, with 4 px of padding
 * either side of them and the frame's 1 px edge; as much again at the left,
 * where the window's icon takes less, for the title is centred over the
 * window; and 3 px either side of the title. Measured on its frames: a title
 * of 174 px shows whole in a frame of 286 px and is cut in one of 285.
 */
constexpr int titleBarRoom = 112;

} // namespace

QString shownTitle(const QWidget *window)
{
    // The window's own title still holds the placeholder of its modified mark until the window has a handle.
    QString title = window->windowHandle() ? window->windowHandle()->title() : window->windowTitle();
    if (!window->windowHandle())
        title.remove(QStringLiteral("[*]"));
    return title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
}

int titleFrameWidth(const QWidget *window)
{
    // Title bars draw in a font of their own, commonly a bold one of about the application's size.
    QFont font = QApplication::font();
    font.setBold(true);
    return QFontMetrics(font).horizontalAdvance(shownTitle(window)) + titleBarRoom;
}

namespace {

// The width \a window itself needs for its title, within its screen and a maximum of its own; none off a screen.
int titleWidthWithin(const QWidget *window, bool fixed)
{
    const QScreen *screen = window->screen();
    if (!screen)
        return 0;
    const QMargins margins = frameMargins(window);
    const int needed =
        std::min(titleFrameWidth(window), screen->availableGeometry().width()) - margins.left() - margins.right();
    // A fixed width is the content's, which the title may widen; a maximum of the window's own is kept.
    return fixed ? needed : std::min(needed, window->maximumWidth());
}

/*!
 * Keeps a window's least width at what its title needs. A layout that gives
 * its window a least size (or a fixed one) gives it anew at each of its
 * passes, and one that gives it only the least size it finds unset keeps the
 * title's from then on, however its content grows: after each pass the
 * title's width is given again, or the layout's where that is larger.
 */
class TitleWidthKeeper : public QObject
{
public:
    static TitleWidthKeeper *of(QWidget *window)
    {
        if (auto *keeper = window->findChild<QObject *>(name(), Qt::FindDirectChildrenOnly))
            return static_cast<TitleWidthKeeper *>(keeper);
        return new TitleWidthKeeper(window);
    }

    void keep()
    {
        QWidget *window = static_cast<QWidget *>(parent());
        // A layout with a pass pending makes it as the window is resized, and gives the window its least and
        // largest size anew then: the width given here would be taken back at once.
        QLayout *layout = window->layout();
        if (layout)
            layout->activate();
        const int least = window->minimumWidth();
        const bool fixed = least == window->maximumWidth();
        const int needed = titleWidthWithin(window, fixed);
        if (fixed) {
            // The maximum first: the window grows as its minimum rises, past a maximum still at the old width.
            if (least < needed) {
                window->setMaximumWidth(needed);
                window->setMinimumWidth(needed);
            }
            return;
        }
        int width = needed;
        if (least == mGiven && layout && layout->sizeConstraint() == QLayout::SetDefaultConstraint)
            width = std::max(width, layout->totalMinimumSize().width());
        else if (least >= needed)
            return;
        if (width != least)
            window->setMinimumWidth(width);
        mGiven = width;
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // A window's filters see its layout request after its layout's pass.
        if (watched == parent() && event->type() == QEvent::LayoutRequest)
            keep();
        return false;
    }

private:
    explicit TitleWidthKeeper(QWidget *window)
        : QObject(window)
    {
        setObjectName(name());
        window->installEventFilter(this);
    }

    static QString name()
    {
        return QStringLiteral("titleWidthKeeper");
    }

    //! The least width given last, while the window has it: it is no minimum of the window's own.
    int mGiven = -1;
};

} // namespace

void fitWindowToItsTitle(QWidget *window)
{
    if (!window->isWindow() || window->windowFlags().testFlag(Qt::FramelessWindowHint) || window->isMaximized()
        || window->isFullScreen() || !window->screen())
        return;
    const QRect before = window->geometry();
    TitleWidthKeeper::of(window)->keep();
    keepMiddleAsWidened(window, before);
}

void keepMiddleAsWidened(QWidget *window, const QRect &before)
{
    if (window->width() == before.width() || !window->screen())
        return;
    // About its middle, where it was placed, and on the screen.
    const QMargins margins = frameMargins(window);
    const QRect wider(before.x() - (window->width() - before.width()) / 2, before.y(), window->width(),
                      window->height());
    const bool placed = window->testAttribute(Qt::WA_Moved);
    window->setGeometry(
        fittedInto(wider.marginsAdded(margins), window->screen()->availableGeometry()).marginsRemoved(margins));
    // A dialog's own centring is no place of the user's: the window system may still place it anew.
    window->setAttribute(Qt::WA_Moved, placed);
}

namespace {

class DialogTitleFitter : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The show of the dialog's window comes after the dialog's own: a message box takes its size there and
        // a dialog centres itself over its window, and the window system has not mapped it yet.
        if (event->type() != QEvent::Show || event->spontaneous() || !watched->isWindowType())
            return false;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->windowHandle() == watched && qobject_cast<QDialog *>(widget))
                fitWindowToItsTitle(widget);
        return false;
    }
};

} // namespace

void keepDialogTitlesWhole()
{
    static QPointer<DialogTitleFitter> fitter;
    if (fitter || !qApp)
        return;
    fitter = new DialogTitleFitter(qApp);
    qApp->installEventFilter(fitter);
}

} // namespace Tebik
