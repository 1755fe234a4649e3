#pragma once
// The texts a plot's scales paint, which the judge of labels and buttons
// does not see: a scale widget paints its title and tick labels itself.
#include <QString>
#include <QStringList>

class QWidget;
class QwtPlot;

namespace ScreenTest {

/*!
 * The problems of \a axis of \a plot as its scale widget paints it, each
 * starting with \a name and the axis: its title whole on one line within
 * the scale, every tick label within the scale and apart from the next one
 * by a space's width at least. None for an axis that is not shown.
 */
QStringList axisProblems(const QString &name, QwtPlot *plot, int axis);

/*!
 * axisProblems() of every shown axis of every shown plot of \a window (not
 * of other windows), each plot named by its class and object name.
 */
QStringList unreadableAxes(QWidget *window);

} // namespace ScreenTest
