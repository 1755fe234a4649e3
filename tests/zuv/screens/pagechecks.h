#pragma once
// What the pages of a window show out of sight or leave empty where the
// judge of each control cannot see it: rows of a table behind a scroll bar,
// and a band of a page with nothing in it.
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
 * The band between the bottom of \a above and the top of \a below, two
 * widgets of one column, where it is taller than \a spacing: what lies
 * between them shows nothing there. A widget shown in the band is named in
 * the problem, which starts with \a shot.
 */
QStringList emptyBandBetween(const QString &shot, const QWidget *above, const QWidget *below, int spacing);

} // namespace ScreenTest
