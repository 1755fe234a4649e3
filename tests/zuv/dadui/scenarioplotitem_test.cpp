// The item base and the shared drawing functions of the scenario views: hover
// and selection bookkeeping, the outline pens of audience areas, the label
// boxes and the mapping of plan paths to canvas pixels on a laid-out plot.

#include "testplot.h"

#include "zuv/dadui/plotitemlabel.h"
#include "zuv/dadui/scenarioplotitem.h"

#include <gtest/gtest.h>

#include <QFont>
#include <qwt_text.h>
#include <QPainterPath>

using Zuv::Dad::HandleHit;

namespace {

//! An item without handles that counts its restyles.
class CountingItem : public Zuv::Dad::ScenarioPlotItem
{
public:
    using ScenarioPlotItem::ScenarioPlotItem;
    bool contains(const QPointF &) const override { return false; }
    double z() const override { return 0.0; }
    QList<QAction *> contextMenuActions() const override { return {}; }
    QObject *object() const override { return nullptr; }
    // Counting here lets a test tell a real change from a repeated setter call. The count starts
    // at 0 and includes restyles from any source, so the expected values are running totals.
    void updateAppearance() override { ++restyles; }

    int restyles = 0;
};

// The running total shows which setters restyle: hovering twice adds one, deselecting an
// unselected item adds none, then selecting and leaving add one each, which makes 3. A restyle on
// every call would repeat the work for each mouse move over the same item.
TEST(ScenarioPlotItem, HoverAndSelectionRestyleOnlyOnChange)
{
    QwtPlot plot;
    CountingItem item(&plot);
    EXPECT_FALSE(item.isHovered());
    EXPECT_FALSE(item.isSelected());
    item.setHovered(true);
    item.setHovered(true);
    EXPECT_EQ(item.restyles, 1);
    item.setSelected(false);
    EXPECT_EQ(item.restyles, 1) << "unchanged selection";
    item.setSelected(true);
    item.setHovered(false);
    EXPECT_EQ(item.restyles, 3);
    EXPECT_TRUE(item.isSelected());
    EXPECT_FALSE(item.isHovered());
}

// Showing handles and activating handle 0 must be harmless on an item that has none: the hit stays
// {-1, -1}, and no restyle is spent.
TEST(ScenarioPlotItem, AnItemWithoutHandlesHitsNone)
{
    QwtPlot plot;
    CountingItem item(&plot);
    item.setHandlesVisible(true);
    item.setActiveHandle(0);
    EXPECT_EQ(item.handleAt(QPointF(0, 0)), (HandleHit{-1, -1}));
    EXPECT_FALSE(item.handleAt(QPointF(0, 0)).isHandle());
    EXPECT_EQ(item.restyles, 0);
}

TEST(AudienceOutlinePens, FollowTheStyleTable)
{
    const QColor active(Qt::white);
    const QColor border(Qt::gray);
    const QColor area(10, 20, 30, 200);
    struct Case
    {
        int style;
        bool active;
        QColor outerColour;
        double outerWidth;
        Qt::PenJoinStyle outerJoin;
        double innerWidth;
        Qt::PenStyle innerStyle;
    };
    // Being active widens both pens by 2 and leaves the line style alone. For style 0 the outer
    // pen goes from 3 to 5 and the inner from 1 to 3; only there does the outer join change too,
    // from bevel to miter. Style 1 uses the active colour even when inactive, and style 2 keeps
    // the border colour even when active.
    const Case cases[] = {
        {0, false, border, 3, Qt::BevelJoin, 1, Qt::SolidLine}, {0, true, active, 5, Qt::MiterJoin, 3, Qt::SolidLine},
        {1, false, active, 7, Qt::MiterJoin, 3, Qt::SolidLine}, {1, true, active, 9, Qt::MiterJoin, 5, Qt::SolidLine},
        {2, false, border, 5, Qt::MiterJoin, 3, Qt::DashLine},  {2, true, border, 7, Qt::MiterJoin, 5, Qt::DashLine},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << (c.active ? " active" : " inactive"));
        const auto [outer, inner] = Zuv::Dad::audienceOutlinePens(active, border, area, c.active, c.style);
        EXPECT_EQ(outer.color(), c.outerColour);
        EXPECT_EQ(outer.widthF(), c.outerWidth);
        EXPECT_EQ(outer.joinStyle(), c.outerJoin);
        EXPECT_EQ(outer.style(), Qt::SolidLine);
        EXPECT_EQ(outer.capStyle(), Qt::RoundCap);
        EXPECT_EQ(inner.color(), area);
        EXPECT_EQ(inner.widthF(), c.innerWidth);
        EXPECT_EQ(inner.style(), c.innerStyle);
        EXPECT_EQ(inner.joinStyle(), Qt::MiterJoin);
        EXPECT_EQ(inner.capStyle(), Qt::RoundCap);
    }
}

TEST(AudienceOutlinePens, OtherStylesAreFadedWhateverTheAreaAlpha)
{
    // The values lie on both sides of the styles 0 to 2, so negative and large numbers must take
    // the same fallback as 3.
    for (const int style : {3, -1, 17}) {
        for (const bool active : {false, true}) {
            const auto [outer, inner] =
                Zuv::Dad::audienceOutlinePens(Qt::white, QColor(Qt::red), QColor(0, 0, 255, 17), active, style);
            // The border comes in opaque and the area with alpha 17, yet the pens have 0.3 and
            // 0.4: the fade replaces the given alpha rather than scaling it. The tolerance is one
            // step of an 8-bit alpha.
            EXPECT_NEAR(outer.color().alphaF(), 0.3, 1.0 / 255) << style;
            // rgb() leaves the alpha out, so this compares the hue of the faded pen with the
            // opaque red.
            EXPECT_EQ(outer.color().rgb(), QColor(Qt::red).rgb());
            EXPECT_NEAR(inner.color().alphaF(), 0.4, 1.0 / 255) << style;
            EXPECT_EQ(outer.widthF(), active ? 7 : 5);
            EXPECT_EQ(inner.widthF(), active ? 5 : 3);
            EXPECT_EQ(inner.style(), Qt::SolidLine);
        }
    }
}

TEST(LabelBoxes, AreTheTextPlusTenPixelsAboveOrOnTheAnchor)
{
    const QRectF anchor(100, 200, 40, 20);
    // The text grows by 10 in both directions to 70 x 26. Its centre is the anchor's x of 120,
    // which gives left 85; its bottom is 200 - 3 = 197, which gives top 171.
    EXPECT_EQ(Zuv::Dad::labelBoxAbove(anchor, QSizeF(60, 16)), QRectF(85, 171, 70, 26))
        << "centred on the anchor, its bottom 3 px above it";
    const QSizeF empty = Zuv::Dad::labelTextSize(QwtText(QString()), QFont());
    EXPECT_EQ(Zuv::Dad::labelBoxAbove(anchor, empty), QRectF(115, 187, 10, 10)) << "an empty text";
    // A default QSizeF is -1 x -1. Added as it stands it would give a box of 9 x 9, so a negative
    // size has to count as zero.
    EXPECT_EQ(Zuv::Dad::labelBoxAbove(anchor, QSizeF()), QRectF(115, 187, 10, 10)) << "no text size at all";
    EXPECT_EQ(Zuv::Dad::labelBoxCentred(QPointF(50, 60), QSizeF(20, 8)), QRectF(35, 51, 30, 18));
    EXPECT_EQ(Zuv::Dad::labelBoxCentred(QPointF(50, 60), empty).size(), QSizeF(10, 10));
}

TEST(PlotItemLabel, PlacesItsBoxByMode)
{
    QwtPlot plot;
    DaduiTest::setUpPlot(plot);
    const QwtScaleMap x = plot.canvasMap(QwtPlot::xBottom);
    const QwtScaleMap y = plot.canvasMap(QwtPlot::yLeft);
    const QFont font;
    const QRectF plotRect(-5, -5, 10, 4);
    // Where pixel y runs against plot y, the transformed corners span a negative height;
    // normalized() swaps them so that the box functions get a proper top and bottom.
    const QRectF pixelRect =
        QRectF(QwtScaleMap::transform(x, y, plotRect.topLeft()), QwtScaleMap::transform(x, y, plotRect.bottomRight()))
            .normalized();

    for (const int mode : {0, 1, 2, 3}) {
        Zuv::Dad::PlotItemLabel label(mode);
        EXPECT_EQ(label.z(), 100);
        label.setText(QStringLiteral("<b>Stalls</b>"), QwtText::RichText);
        const QSizeF text = Zuv::Dad::labelTextSize(label.text(), font);
        label.setAnchor(QPointF(1, 2));
        // Mode 0 takes a rectangle in pixels relative to the anchor, while modes 1 and 2 take one
        // in plot coordinates and ignore the anchor.
        label.setRect(mode == 0 ? QRectF(-11, -32, 23, 32) : plotRect);
        const QRectF box = label.labelBox(x, y, font);
        switch (mode) {
        case 0:
            EXPECT_EQ(box, Zuv::Dad::labelBoxAbove(QRectF(-11, -32, 23, 32).translated(x.transform(1), y.transform(2)),
                                                   text));
            break;
        case 1:
            EXPECT_EQ(box, Zuv::Dad::labelBoxAbove(pixelRect, text));
            break;
        case 2:
            // Mode 2 puts the box on the middle of the area instead of above it, with the same
            // margin of 10 around the text.
            EXPECT_EQ(box.center(), pixelRect.center());
            EXPECT_EQ(box.size(), text + QSizeF(10, 10));
            break;
        default:
            EXPECT_TRUE(box.isNull()) << "an unknown mode draws nothing";
        }
    }
}

TEST(PathToCanvasPolygon, FollowsBothScaleMaps)
{
    QwtPlot plot;
    DaduiTest::setUpPlot(plot, -10.0, 50.0);
    const QwtScaleMap x = plot.canvasMap(QwtPlot::xBottom);
    const QwtScaleMap y = plot.canvasMap(QwtPlot::yLeft);
    // A plot that was not laid out could have maps with hardly any pixel range, on which the
    // comparisons below would prove little.
    ASSERT_GT(x.pDist(), 100);
    QPainterPath path;
    path.addPolygon(QPolygonF(QVector<QPointF>{{0, 0}, {10, 0}, {10, 4}, {-3, 25}}));
    path.closeSubpath();
    const QPolygonF polygon = Zuv::Dad::pathToCanvasPolygon(x, y, path);
    // Four corners plus the closing point that repeats the first; an outline without it would
    // leave the last edge undrawn.
    ASSERT_EQ(polygon.size(), 5);
    const QPolygonF plan = path.toFillPolygon();
    for (int i = 0; i < polygon.size(); ++i) {
        EXPECT_NEAR(polygon[i].x(), x.transform(plan[i].x()), 1e-9) << i;
        EXPECT_NEAR(polygon[i].y(), y.transform(plan[i].y()), 1e-9) << i;
    }
}

} // namespace
