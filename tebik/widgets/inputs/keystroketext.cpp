/*
 * Works out what a keystroke would do to an edit's text, and strips a box's text to its number,
 * without changing the widget.
 */
#include "tebik/widgets/inputs/keystroketext.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace Tebik {

bool typesText(const QKeyEvent *event)
{
    const QString typed = event->text();
    // Return, Backspace and Escape carry control characters as their text, so being non-empty is
    // not enough.
    return !typed.isEmpty() && typed.at(0).isPrint()
           && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
}

QString typedInto(const QLineEdit *edit, const QString &typed, int *position)
{
    QString text = edit->text();
    const bool selected = edit->hasSelectedText();
    const int start = selected ? edit->selectionStart() : edit->cursorPosition();
    // "1234" with "23" selected and "9" typed becomes "194", position 2.
    text.replace(start, selected ? edit->selectedText().size() : 0, typed);
    *position = start + typed.size();
    return text;
}

QString numberTyped(const QString &text, const QString &prefix, const QString &suffix)
{
    QString typed = text;
    if (!prefix.isEmpty() && typed.startsWith(prefix))
        typed.remove(0, prefix.size());
    if (!suffix.isEmpty() && typed.endsWith(suffix))
        typed.chop(suffix.size());
    return typed.trimmed();
}

} // namespace Tebik
