#pragma once

#include <QString>

class QKeyEvent;
class QLineEdit;

namespace Tebik {

//! Whether the key \a event types text into a line edit: a control key or a shortcut types none.
bool typesText(const QKeyEvent *event);

/*!
 * The text \a edit would hold with \a typed typed into it over its selection,
 * or at its cursor where nothing is selected; \a position is set to the place
 * after what was typed. What the edit's validator and maxLength make of it is
 * not judged.
 */
QString typedInto(const QLineEdit *edit, const QString &typed, int *position);

//! What was typed in a number box's \a text: without its \a prefix, its \a suffix and the blanks around it.
QString numberTyped(const QString &text, const QString &prefix, const QString &suffix);

} // namespace Tebik
