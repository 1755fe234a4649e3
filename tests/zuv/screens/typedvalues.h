#pragma once
// The values users type, set into the editing controls of a page one at a
// time, each judged with the window as it then stands.
#include <QSet>
#include <QString>
#include <QStringList>

class QWidget;

namespace ScreenTest {

//! A name as long as the names users give: 40 characters.
QString fortyCharacterName();

/*!
 * Each editing control shown and enabled in \a page (a widget of \a window)
 * set in turn to the widest value it takes, as a user sets it, the texts of
 * the window judged after each (clippedTexts, lineEditsCutAtStart), and the
 * control given its value back:
 * - a number box at the end of its range, or the value below a power of ten
 *   within it with every decimal, whose text is the widest;
 * - a combo box at its longest item, chosen from its list;
 * - a line edit typed a name of 40 characters (fortyCharacterName()) and left,
 *   the icons of the window's buttons judged too (buttonIconProblems) once
 *   the buttons it shows beside a text have faded in;
 * - each editable cell of a table's first row and first column opened, its
 *   editor's widest value typed as a user types it ("-18.6", "2269.5"),
 *   judged while typed, then left: the cell judged selected and not.
 * What was set goes to \a set, one "name: control = value" each; the
 * problems start with the same words. A control is walked once for the
 * range, items or length it has: \a walked holds those walked before, as
 * the walk leaves it. A control that does not take its value back is a
 * problem: the pages after it would show another project.
 */
QStringList widestValueProblems(const QString &name, QWidget *window, QWidget *page, QStringList &set,
                                QSet<QString> &walked);

} // namespace ScreenTest
