/*
 * Filters the events of a box and its optional editor to keep one flag, whether the user gave the
 * box its focus. Focus reasons and presses update the flag, and isOpen combines it with the focus
 * the box has now.
 */
#include "tebik/widgets/inputs/cautiouswheelgate.h"

#include <QEvent>
#include <QFocusEvent>
#include <QWidget>

namespace Tebik {

namespace {

//! Focus the user moved on purpose.
bool byTheUser(Qt::FocusReason reason)
{
    return reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
           || reason == Qt::ShortcutFocusReason;
}

//! Focus that only leaves for a while and comes back as it was: another window, the box's popup, a menu.
bool passing(Qt::FocusReason reason)
{
    return reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason
           || reason == Qt::MenuBarFocusReason;
}

} // namespace

CautiousWheelGate::CautiousWheelGate(QWidget *box, QWidget *editor)
    : QObject(box)
    , mBox(box)
{
    box->installEventFilter(this);
    if (editor)
        editor->installEventFilter(this);
}

bool CautiousWheelGate::isOpen() const
{
    // The flag outlives a switch to another window, so the focus itself is checked too.
    return mGiven && mBox->hasFocus();
}

bool CautiousWheelGate::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FocusIn:
        if (watched == mBox) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (byTheUser(reason))
                mGiven = true;
            else if (!passing(reason))
                mGiven = false;
        }
        break;
    case QEvent::FocusOut:
        if (watched == mBox && !passing(static_cast<QFocusEvent *>(event)->reason()))
            mGiven = false;
        break;
    case QEvent::MouseButtonPress:
    case QEvent::KeyPress:
        mGiven = true;
        break;
    default:
        break;
    }
    // False passes the event on, so the box and editor still handle it.
    return false;
}

} // namespace Tebik
