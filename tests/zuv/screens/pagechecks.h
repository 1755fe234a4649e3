#pragma once
// What the pages of a window show out of sight or leave empty where the
// judge of each control cannot see it: rows of a table behind a scroll bar,
// rows of a form in a box that scrolls them, and a band of a page with
// nothing in it, below a form's rows or elsewhere.
#include <QString>
#include <QStringList>

class QTableView;
class QWidget;

namespace ScreenTest {

/*!
 * What keeps \a table's rows out of sight: rows beyond its viewport or a
 * scroll bar of its own, and a scroll box between the table and \a page (the
 * window's page that scrolls as a whole, or the window itself) that scrolls
 * the table inside it. Each problem starts with \a shot.
 */
QStringList rowsOutOfSight(const QString &shot, const QTableView *table, const QWidget *page);

/*!
 * What keeps the rows of \a form (a widget its form layout lays out) out of
 * sight: a scroll box between the form and \a whole (what scrolls as a whole,
 * or the window) that scrolls the form inside it, with the rows it cuts and
 * how many it hides; and each row's label or field that, scrolled to as a user
 * scrolls (each scroll area around it, from the innermost out), the window
 * still shows in part only, as a box too small for one row does. The scroll
 * positions are kept. Each problem starts with \a shot.
 */
QStringList formRowsOutOfSight(const QString &shot, QWidget *form, const QWidget *whole);

/*!
 * The band between the bottom of \a above and the top of \a below, two
 * widgets of one column, where it is taller than \a spacing: what lies
 * between them shows nothing there. A widget shown in the band is named in
 * the problem, which starts with \a shot.
 */
QStringList emptyBandBetween(const QString &shot, const QWidget *above, const QWidget *below, int spacing);

/*!
 * emptyBandBetween() the lowest of the shown rows of \a form (a widget its
 * form layout lays out) and \a next, what follows the form below it: a
 * section of a page higher than its rows.
 */
QStringList emptyBelowRows(const QString &shot, QWidget *form, const QWidget *next, int spacing);

} // namespace ScreenTest
