/*
 * Helpers for filter curves, filter-order boxes and tables in the editors. They keep no state:
 * each call works only on the widget or curve passed in. The order box carries the filter order as
 * item data, which is how a refill recognises the earlier choice.
 */
#include "zuv/dadui/curvefunctions.h"

#include "tebik/dsp/filters/filter.h"

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QDebug>
#include <QHeaderView>
#include <QTableView>
#include <QVector>

#include <qwt_plot_curve.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zuv {
namespace Dad {

namespace {

constexpr int filterOrderCharacteristicBessel = 1;
constexpr int filterOrderCharacteristicLinkwitzRiley = 3;

// Bessel gives 1 to 10, Linkwitz-Riley the even orders 2 to 16, and other characteristics 1 to 16.
// The list ascends, which fillFilterOrderBox() relies on to find the next higher order.
QList<int> allowedFilterOrders(int characteristic)
{
    QList<int> orders;
    const int highest = characteristic == filterOrderCharacteristicBessel ? 10 : 16;
    const int step = characteristic == filterOrderCharacteristicLinkwitzRiley ? 2 : 1;
    for (int order = step; order <= highest; order += step)
        orders.append(order);
    return orders;
}

} // namespace

void setMagnitudeCurve(QwtPlotCurve *curve, const Tebik::Filter &filter, const QList<double> &frequencies)
{
    QVector<double> x;
    QVector<double> y;
    x.reserve(frequencies.size());
    y.reserve(frequencies.size());
    for (double frequency : frequencies) {
        // The response is taken at the angular frequency. std::norm is the squared magnitude,
        // hence the factor 10 below instead of 20; the floor keeps log10 away from zero.
        const double power = std::norm(filter.response(2.0 * M_PI * frequency));
        x.append(frequency);
        y.append(10.0 * std::log10(std::max(power, std::numeric_limits<double>::min())));
    }
    curve->setSamples(x, y);
}

void fillFilterOrderBox(QComboBox *box, int characteristic)
{
    // Must be read before the box is cleared. Without a current item it is 0, which matches no
    // order, so the lowest one counts as the next higher.
    const int previousOrder = box->currentIndex() >= 0 ? box->currentData().toInt() : 0;
    int chosenIndex = -1;
    bool kept = false;
    {
        // Clearing and adding items moves the current index; the blocker hides those interim
        // changes from listeners.
        const QSignalBlocker blocker(box);
        box->clear();
        for (int order : allowedFilterOrders(characteristic)) {
            box->addItem(QObject::tr("%1 dB/Oct").arg(6 * order), order);
            const int index = box->count() - 1;
            if (order == previousOrder) {
                box->setCurrentIndex(index);
                kept = true;
            } else if (chosenIndex < 0 && order > previousOrder) {
                chosenIndex = index;
            }
        }
        if (!kept && chosenIndex < 0)
            chosenIndex = box->count() - 1;
    }
    // Runs after the blocker has gone, so a change of index is signalled. Order 3 switched to
    // Linkwitz-Riley lands on 4 at index 1; order 12 switched to Bessel finds nothing higher and
    // takes 10 at index 9.
    if (!kept && chosenIndex >= 0) {
        qDebug() << "triggering orderBox..." << chosenIndex;
        box->setCurrentIndex(chosenIndex);
    }
}

void setIndexAsItemData(QComboBox *box)
{
    for (int i = 0; i < box->count(); ++i)
        box->setItemData(i, i, Qt::UserRole);
}

void setupCompactTableView(QAbstractItemView *view)
{
    auto *table = qobject_cast<QTableView *>(view);
    if (!table)
        return;
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->setEditTriggers(QAbstractItemView::AllEditTriggers);
    table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QHeaderView *horizontal = table->horizontalHeader();
    horizontal->setSectionsClickable(false);
    horizontal->setSectionResizeMode(QHeaderView::Fixed);
    horizontal->setMinimumSectionSize(20);
    QHeaderView *vertical = table->verticalHeader();
    vertical->setDefaultSectionSize(25);
    vertical->hide();
}

void showEveryRow(QTableView *view)
{
    view->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    // With the fixed vertical policy the layout holds the table at its size hint, which
    // AdjustToContents derives from the rows.
    view->setSizePolicy(view->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

} // namespace Dad
} // namespace Zuv
