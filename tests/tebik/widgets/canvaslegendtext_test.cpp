// A canvas's legend in the canvas's text colour as the canvas shows it now:
// a window that is disabled while it builds what it shows, and enabled
// afterwards, gives its plots' legends its normal text again.
#include "tebik/widgets/plots/plotaccessories.h"

#include <QPalette>
#include <QTest>

#include <qwt_plot.h>
#include <qwt_plot_legenditem.h>

#include <gtest/gtest.h>

TEST(CanvasLegendText, TheLegendTakesTheTextOfTheCanvasEnabledOrNot)
{
    QWidget window;
    QPalette palette = window.palette();
    palette.setColor(QPalette::WindowText, QColor(0, 200, 255));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(116, 116, 116));
    window.setPalette(palette);
    // Disabled before the plot comes, as a dialog that builds what its plots show.
    window.setEnabled(false);
    QwtPlot plot(&window);
    auto *legend = new QwtPlotLegendItem;
    legend->attach(&plot);
    Tebik::CanvasLegendText text(&plot, legend);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(legend->textPen().color().name().toStdString(), "#747474") << "while disabled";
    window.setEnabled(true);
    EXPECT_EQ(legend->textPen().color().name().toStdString(), "#00c8ff") << "enabled again";
    window.setEnabled(false);
    EXPECT_EQ(legend->textPen().color().name().toStdString(), "#747474") << "disabled again";
}
