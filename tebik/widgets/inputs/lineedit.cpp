/*
 * Turns Escape into a cancel: the signal goes out while the edit still has its focus, which is
 * dropped afterwards.
 */
#include "tebik/widgets/inputs/lineedit.h"

#include <QKeyEvent>

namespace Tebik {

LineEdit::LineEdit(QWidget *parent)
    : QLineEdit(parent)
{
}

void LineEdit::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    Q_EMIT editingCancelled();
    // clearFocus() runs focusOutEvent() before it returns; without the flag, unacceptable text
    // would signal twice.
    mCancelling = true;
    clearFocus();
    mCancelling = false;
}

void LineEdit::focusOutEvent(QFocusEvent *event)
{
    if (!mCancelling && !hasAcceptableInput())
        Q_EMIT editingCancelled();
    QLineEdit::focusOutEvent(event);
}

} // namespace Tebik
