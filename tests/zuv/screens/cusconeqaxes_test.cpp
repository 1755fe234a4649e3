// A custom controller's parametric EQ shows its plot as short as the live
// window lets it be: the demo controllers hold no EQ, so the window walks
// never judged that plot's axes.
#include "plotaxes.h"
#include "screenshots.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/widgets/eq/eqgui.h"
#include "zuv/cuscon/cusconuicontrols.h"

#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

TEST(CusConEqAxes, GainLabelsStayApartAtThePlotsLeastHeight)
{
    const Tebil::DCRUniversal repository;
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    CusConUI::CtlEq control(&repository, 5, &window);
    for (const auto &widget : control.widgets())
        layout->addWidget(widget.first, widget.second);
    Tebik::EqGui *plot = control.plot();
    window.show();
    ASSERT_TRUE(ScreenTest::awaitLaidOut(&window));
    QStringList problems;
    for (const int height : {plot->minimumHeight(), 2 * plot->minimumHeight()}) {
        plot->setFixedHeight(height);
        ASSERT_TRUE(ScreenTest::awaitLaidOut(&window));
        problems << ScreenTest::axisProblems(QStringLiteral("EQ plot %1 px high").arg(height), plot, QwtPlot::yLeft);
    }
    ScreenTest::expectNoProblems(problems);
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}
