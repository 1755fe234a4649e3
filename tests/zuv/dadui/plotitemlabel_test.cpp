// The hover label's colours: a plot's own "fontColor"/"fontBackground" when
// it has them, otherwise light text on a dark box, so the label stays
// readable on the plan view, whose plot the style sheet gives no colours.
#include "zuv/dadui/plotitemlabel.h"

#include <gtest/gtest.h>

#include <QBrush>
#include <QColor>

#include <qwt_plot.h>

namespace {

using Zuv::Dad::PlotItemLabel;

// Rough contrast: the lightness the text and the box differ by.
int lightnessGap(const QwtText &text)
{
    return qAbs(text.color().lightness() - text.backgroundBrush().color().lightness());
}

} // namespace

TEST(PlotItemLabel, PlotWithoutColoursGetsLightTextOnADarkBox)
{
    QwtPlot plot;
    auto *label = new PlotItemLabel(PlotItemLabel::AroundAnchor);
    label->setText(QStringLiteral("<b>Array</b>"), QwtText::RichText);
    label->attach(&plot);
    const QwtText text = label->styledText();
    EXPECT_EQ(text.text(), QStringLiteral("<b>Array</b>"));
    ASSERT_TRUE(text.color().isValid());
    EXPECT_NE(text.backgroundBrush().style(), Qt::NoBrush);
    EXPECT_GT(text.color().lightness(), 200);
    EXPECT_LT(text.backgroundBrush().color().lightness(), 60);
    EXPECT_GT(text.backgroundBrush().color().alpha(), 127) << "the canvas must not show through much";
    EXPECT_GT(lightnessGap(text), 150);
}

TEST(PlotItemLabel, PlotColoursWin)
{
    QwtPlot plot;
    plot.setProperty("fontColor", QColor(Qt::black));
    plot.setProperty("fontBackground", QBrush(Qt::white));
    auto *label = new PlotItemLabel(PlotItemLabel::AbovePlotRect);
    label->attach(&plot);
    const QwtText text = label->styledText();
    EXPECT_EQ(text.color(), QColor(Qt::black));
    EXPECT_EQ(text.backgroundBrush().color(), QColor(Qt::white));
}
