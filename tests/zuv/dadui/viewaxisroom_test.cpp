// The plan and side views over an empty scenario, never shown: the room
// their axes ask for, with the ranges a view shows before and after it
// fits a project, checked through the views' minimum size hints (Qwt's
// size hint itself follows the number of ticks, which no window opens at).

#include "scenarioviewfixture.h"

#include "zuv/dadui/sideviewwidget.h"
#include "zuv/dadui/topviewwidget.h"

#include <qwt_scale_widget.h>

#include <functional>
#include <memory>
#include <utility>

namespace {

class ViewAxisRoomTest : public DaduiTest::ScenarioViewTest
{
};

/*!
 * A window takes its first size from its views' minimum size hints, when it is
 * first shown; by then a view shows the range it was made with or the one of
 * the project it fitted, whichever came first. Each range a view shows around
 * a hall asks for the room of the range the view was made with, so the window
 * opens equally large at each start.
 */
TEST_F(ViewAxisRoomTest, TheAxesAskForTheSameRoomWhateverRangeTheViewShows)
{
    struct Range
    {
        const char *name;
        double lo;
        double hi;
    };
    const Range ranges[] = {
        {"Hall", -1000.0, 5000.0},
        {"HallInMetres", -20.0, 30.0},
        {"ZoomedIn", -1.25, 0.5},
        {"FarOut", -9000.0, 9000.0},
    };
    const std::function<std::unique_ptr<QwtPlot>()> views[] = {
        [&] { return std::make_unique<Zuv::Dad::TopViewWidget>(manager.get(), simulation); },
        [&] { return std::make_unique<Zuv::Dad::SideViewWidget>(manager.get(), simulation); },
    };
    for (const auto &make : views) {
        const std::unique_ptr<QwtPlot> view = make();
        // As in the window: a canvas larger than the ticks of any range need, so that the axis
        // beside it makes the difference.
        view->canvas()->setMinimumSize(400, 300);
        const char *name = view->metaObject()->className();
        view->updateLayout();
        const QSize smallest = view->minimumSizeHint();
        const int axis = view->axisWidget(QwtPlot::yLeft)->minimumSizeHint().width();
        const auto ends = [&] {
            int start = 0;
            int end = 0;
            view->axisWidget(QwtPlot::xBottom)->getBorderDistHint(start, end);
            return std::make_pair(start, end);
        };
        const std::pair<int, int> room = ends();
        for (const Range &range : ranges) {
            view->setAxisScale(QwtPlot::xBottom, range.lo, range.hi);
            view->setAxisScale(QwtPlot::yLeft, range.lo, range.hi);
            view->updateAxes();
            view->updateLayout();
            EXPECT_EQ(view->axisWidget(QwtPlot::yLeft)->minimumSizeHint().width(), axis) << name << " " << range.name;
            // The room past the canvas's ends, where the labels at its edges stand: a canvas whose width
            // changed with that label would change its range, and with it that label, again.
            EXPECT_EQ(ends(), room) << name << " " << range.name;
            EXPECT_EQ(view->minimumSizeHint().width(), smallest.width()) << name << " " << range.name;
            EXPECT_EQ(view->minimumSizeHint().height(), smallest.height()) << name << " " << range.name;
        }
    }
}

} // namespace
