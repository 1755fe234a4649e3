#pragma once
// Where a label wraps its text: a line that holds one short word of a
// sentence ("digital" under "Target SPL @ 0 dBu analog/-22.9 dBFS") reads as
// a leftover, not as part of what the line above says.
#include "textfit.h"

#include <QList>

class QWidget;

namespace ScreenTest {

/*!
 * The word-wrapped labels of \a window (not of other windows) whose text,
 * as the label paints it, leaves a single short word (narrower than a third
 * of the paragraph's widest line) alone on a line of a paragraph, where a
 * wrap of the paragraph's words into as many lines, none wider than its
 * widest painted line, leaves no such word alone: a wrap that breaks at
 * sensible places exists. Words are what normal spaces part: words joined
 * by non-breaking spaces stay together, and a line of them holds no word
 * alone. A line may also break after a hyphen inside a word, as a label
 * breaks a name ("speaker-" over "module"), and the part after it alone
 * on a line is a word alone too. Plain and rich texts are judged, each
 * paragraph (a line of a plain text, a block of a rich one, a table cell
 * included) on its own, and so are the wrapped plain text boxes of the
 * window (a project's description), each line as their document lays it
 * out.
 *
 * The problem names the label with "(a word alone)", gives the paragraph
 * and says which word its lines leave alone and how the balanced wrap
 * would read.
 */
QList<Clipped> lonelyWords(QWidget *window);

} // namespace ScreenTest
