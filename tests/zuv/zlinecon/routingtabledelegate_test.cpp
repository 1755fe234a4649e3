// Tiles and row headers of the routing tables, painted into images and read
// back at known pixels (the colours exist only as paint), and the presses
// that toggle a cell.
#include "zuv/zlinecon/routing/routingtabledelegate.h"
#include "zuv/zlinecon/routing/routingtableheaderviewinput.h"

#include "tebil/zlinecon/routingroles.h"

#include "contrast.h"
#include "tilecolours.h"

#include <QCoreApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTableView>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace ZlineCon;

namespace {

// Option rectangle 40 x 30 at the origin: the tile is QRect(1, 1, 37, 27), centre (19, 14).
QImage paintTile(QStandardItem *item)
{
    // The model takes ownership of the item and deletes it on return, so each call needs a fresh
    // item.
    QStandardItemModel model;
    model.appendRow(item);
    RoutingTableDelegate delegate;
    QImage image(40, 30, QImage::Format_ARGB32);
    // Translucent fills blend with this black, which is what overBlack computes the expected
    // colours for.
    image.fill(Qt::black);
    QPainter painter(&image);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 40, 30);
    delegate.paint(&painter, option, model.index(0, 0));
    painter.end();
    return image;
}

// The display value keeps its type inside the variant: true, 7 and a text reach the delegate as
// bool, int and string, and it treats them differently. The item belongs to the caller until
// paintTile takes it.
QStandardItem *tileItem(int state, int hover, bool enabled, const QVariant &display = QVariant())
{
    auto *item = new QStandardItem;
    item->setData(state, AssignmentStateRole);
    item->setData(hover, HoverRole);
    item->setData(display, Qt::DisplayRole);
    item->setEnabled(enabled);
    return item;
}

// A colour of the given alpha over the black image background.
QColor overBlack(const QColor &c, int alpha)
{
    // Division rounds down: green (107, 193, 72) at alpha 100 becomes (41, 75, 28). The painter
    // may round the other way, which the tolerance of near absorbs.
    return QColor(c.red() * alpha / 255, c.green() * alpha / 255, c.blue() * alpha / 255);
}

::testing::AssertionResult near(const QColor &got, const QColor &want, int tolerance = 2)
{
    // Each of red, green and blue has to be within the tolerance on its own. Alpha is not
    // compared, so tests that care about transparency check it themselves.
    if (std::abs(got.red() - want.red()) <= tolerance && std::abs(got.green() - want.green()) <= tolerance
        && std::abs(got.blue() - want.blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << got.name().toStdString() << " want "
                                         << want.name().toStdString();
}

// Green is thinned by alpha for the fills and used at full strength for the dotted outline. Solid
// outlines and the check mark of enabled tiles take the darker outline colour.
const QColor green(0x6b, 0xc1, 0x48);
const QColor outline(0x58, 0xb0, 0x34);
const QColor conflict(0xff, 0x99, 0x6d);

} // namespace

TEST(RoutingTableDelegate, TileColoursByStateHoverAndEnabled)
{
    const struct
    {
        // 0 is a free cell, 1 an assigned one and 2 one in conflict.
        int state;
        bool enabled;
        // 0 is no hover, 1 a cell marked along with the hovered one, and 2 the cell under the
        // pointer. Only 2 changes a fill: an assigned or conflicting tile goes from alpha 100 to
        // 140, and a free one gets a green fill and an outline. Disabled cells do not react.
        int hover;
        QColor edge; // invalid: no outline, the edge shows the fill
        QColor fill;
    } cases[] = {
        {0, false, 2, QColor(), QColor(0x33, 0x33, 0x33)},
        {0, true, 0, QColor(), QColor(0x22, 0x22, 0x22)},
        {0, true, 2, outline, overBlack(green, 60)},
        {1, true, 0, outline, overBlack(green, 100)},
        {1, true, 1, outline, overBlack(green, 100)},
        {1, true, 2, outline, overBlack(green, 140)},
        {1, false, 2, QColor(0x44, 0x44, 0x44), QColor(0x33, 0x33, 0x33)},
        {2, true, 1, conflict, overBlack(conflict, 100)},
        {2, false, 0, conflict, overBlack(conflict, 100)},
        {2, true, 2, conflict, overBlack(conflict, 140)},
    };
    for (const auto &c : cases) {
        const QImage image = paintTile(tileItem(c.state, c.hover, c.enabled));
        const std::string what = std::to_string(c.state) + "/" + std::to_string(c.enabled) + "/"
                                 + std::to_string(c.hover);
        // (10, 10) lies inside the tile, clear of its edge. (1, 14) is on the left edge at half
        // height, away from the corners.
        EXPECT_TRUE(near(image.pixelColor(10, 10), c.fill)) << what;
        EXPECT_TRUE(near(image.pixelColor(1, 14), c.edge.isValid() ? c.edge : c.fill)) << what;
        // Outside the tile (right and bottom margins) nothing is painted.
        EXPECT_TRUE(near(image.pixelColor(39, 14), Qt::black)) << what;
        EXPECT_TRUE(near(image.pixelColor(19, 29), Qt::black)) << what;
    }
}

TEST(RoutingTableDelegate, HoveredGroupCellHasADottedGreenOutline)
{
    // A free cell with hover 1 keeps its plain fill, and only the outline tells it from a cell
    // without hover.
    const QImage image = paintTile(tileItem(0, 1, true));
    EXPECT_TRUE(near(image.pixelColor(10, 10), QColor(0x22, 0x22, 0x22)));
    int greenDots = 0;
    int gaps = 0;
    // The walk goes down the left edge over 20 pixels and leaves out the corners. Pixels that
    // blend dot and gap match neither colour and are not counted.
    for (int y = 4; y < 24; ++y) {
        if (near(image.pixelColor(1, y), green))
            ++greenDots;
        else if (near(image.pixelColor(1, y), QColor(0x22, 0x22, 0x22)))
            ++gaps;
    }
    // Both counts are needed: a solid line would leave no gaps, and a missing outline no dots.
    EXPECT_GT(greenDots, 3);
    EXPECT_GT(gaps, 3);
}

TEST(RoutingTableDelegate, CheckMarkThroughItsThreePoints)
{
    // P1 (15, 15), P2 (19, 18), P3 (24, 10) for the tile QRect(1, 1, 37, 27).
    for (const bool enabled : {true, false}) {
        const QImage image = paintTile(tileItem(1, 0, enabled, true));
        const QColor ink = enabled ? outline : QColor(0x44, 0x44, 0x44);
        const QColor fill = enabled ? overBlack(green, 100) : QColor(0x33, 0x33, 0x33);
        // (17, 16) lies on the stroke between the first two points, so separate dots would not
        // pass. The wide tolerance allows for smoothed edges; on the enabled tile ink and fill are
        // still 101 apart in green (176 against 75).
        for (const QPoint p : {QPoint(15, 15), QPoint(19, 18), QPoint(24, 10), QPoint(17, 16)})
            EXPECT_TRUE(near(image.pixelColor(p), ink, 40)) << enabled << " " << p.x() << "," << p.y();
        // Points beside the stroke, among them (19, 10) in the opening of the mark, must keep the
        // exact fill. That rules out a filled shape.
        for (const QPoint p : {QPoint(10, 22), QPoint(28, 22), QPoint(12, 6), QPoint(19, 10)})
            EXPECT_TRUE(near(image.pixelColor(p), fill)) << enabled << " " << p.x() << "," << p.y();
    }
    // False paints no mark, text is drawn white in the middle, anything else paints nothing.
    const QColor fill = overBlack(green, 100);
    EXPECT_TRUE(near(paintTile(tileItem(1, 0, true, false)).pixelColor(19, 18), fill));
    // 7 would convert to true, so a tile without a mark shows that the delegate goes by the type
    // of the value, not by its truth.
    EXPECT_TRUE(near(paintTile(tileItem(1, 0, true, 7)).pixelColor(19, 18), fill));
    // The fill has a lightness of about 51 and the outline 114, so only the text can pass 200. A
    // count is enough, since the glyph shapes depend on the font.
    const QImage text = paintTile(tileItem(1, 0, true, QStringLiteral("MM")));
    int white = 0;
    for (int y = 1; y < 28; ++y)
        for (int x = 1; x < 38; ++x)
            white += text.pixelColor(x, y).lightness() > 200 ? 1 : 0;
    EXPECT_GT(white, 5);
}

TEST(RoutingTableDelegate, OnlyAPressOnAnEnabledCellToggles)
{
    QStandardItemModel model;
    auto *enabledItem = new QStandardItem;
    enabledItem->setData(false, Qt::EditRole);
    auto *disabledItem = new QStandardItem;
    disabledItem->setData(false, Qt::EditRole);
    disabledItem->setEnabled(false);
    model.appendRow({enabledItem, disabledItem});
    RoutingTableDelegate delegate;
    QStyleOptionViewItem option;
    const QModelIndex cell = model.index(0, 0);
    // The events go straight to editorEvent without a view, so the return value, whether the event
    // was handled, can be checked apart from the change in the model.
    auto send = [&](QEvent::Type type, Qt::MouseButton button, const QModelIndex &index) {
        QMouseEvent event(type, QPointF(5, 5), button, button, Qt::NoModifier);
        return delegate.editorEvent(&event, &model, option, index);
    };
    EXPECT_TRUE(send(QEvent::MouseButtonPress, Qt::LeftButton, cell));
    EXPECT_TRUE(model.data(cell, Qt::EditRole).toBool());
    // If the release toggled as well, a full click would flip the cell twice and leave it as it
    // was. The double-click event must not toggle either.
    EXPECT_FALSE(send(QEvent::MouseButtonRelease, Qt::LeftButton, cell));
    EXPECT_FALSE(send(QEvent::MouseButtonDblClick, Qt::LeftButton, cell));
    EXPECT_TRUE(model.data(cell, Qt::EditRole).toBool());
    // The button does not matter: a right press takes the value from true back to false.
    EXPECT_TRUE(send(QEvent::MouseButtonPress, Qt::RightButton, cell));
    EXPECT_FALSE(model.data(cell, Qt::EditRole).toBool());

    // A press on a disabled cell is still reported as handled, but its value stays false.
    EXPECT_TRUE(send(QEvent::MouseButtonPress, Qt::LeftButton, model.index(0, 1)));
    EXPECT_FALSE(model.data(model.index(0, 1), Qt::EditRole).toBool());
}

namespace {

// Makes the inherited paintSection callable from the tests, so that a section can be painted into
// an image without showing a header. The painting code itself is unchanged.
class PaintableHeader : public RoutingTableHeaderViewInput
{
public:
    using RoutingTableHeaderViewInput::paintSection;
};

// Section rectangle 200 x 24: the header tile is QRect(0, 2, 200, 20).
QImage paintHeader(const QColor &colour, const QString &outputs, const QString &name, bool dimmed)
{
    QStandardItemModel model(1, 1);
    model.setHeaderData(0, Qt::Vertical, colour, Qt::BackgroundRole);
    model.setHeaderData(0, Qt::Vertical, name, Qt::DisplayRole);
    model.setHeaderData(0, Qt::Vertical, outputs, OutputsTextRole);
    model.setHeaderData(0, Qt::Vertical, dimmed, DimmedRole);
    PaintableHeader header;
    header.setModel(&model);
    QImage image(200, 24, QImage::Format_ARGB32);
    // Transparent, unlike the black of the tile images, so that alpha 0 proves that a pixel was
    // never painted.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    header.paintSection(&painter, QRect(0, 0, 200, 24), 0);
    painter.end();
    return image;
}

// Goes column by column from the left and returns the first x with a pixel unlike the fill. Rows 3
// to 20 leave out the top and bottom rows of the tile, and asking for full alpha skips the
// smoothed pixels of the round corners. Without ink the result is -1, which fails the lower bounds
// of the callers.
int leftmostInk(const QImage &image, const QColor &fill)
{
    for (int x = 0; x < image.width(); ++x)
        for (int y = 3; y < 21; ++y)
            if (image.pixelColor(x, y).alpha() == 255 && !near(image.pixelColor(x, y), fill, 30))
                return x;
    return -1;
}

} // namespace

TEST(RoutingTableHeader, TileInTheChannelColourRoundedAtTheLeft)
{
    const QColor colour = QColor::fromHsl(120, 200, 100);
    const QImage image = paintHeader(colour, QStringLiteral("1/2"), QStringLiteral("Top"), false);
    // x 190 is far to the right of the short texts, so it shows the bare tile. The tile covers
    // rows 2 to 21, and rows 1 and 22 must stay transparent.
    EXPECT_TRUE(near(image.pixelColor(190, 12), colour));
    EXPECT_EQ(image.pixelColor(190, 1).alpha(), 0);
    EXPECT_EQ(image.pixelColor(190, 22).alpha(), 0);
    EXPECT_TRUE(near(image.pixelColor(199, 2), colour)); // right corners square
    EXPECT_EQ(image.pixelColor(0, 2).alpha(), 0);       // left corners round
    // The outputs text starts 7 pixels in.
    const int first = leftmostInk(image, colour);
    EXPECT_GE(first, 7);
    // The two extra pixels leave room for the blank space a glyph may have at its left.
    EXPECT_LE(first, 9);
}

TEST(RoutingTableHeader, WithoutOutputsTheNameStarts24PixelsIn)
{
    const QColor colour(40, 40, 160);
    const QImage image = paintHeader(colour, QString(), QStringLiteral("H"), false);
    const int first = leftmostInk(image, colour);
    // The outputs text starts at 7 and takes at least 17 pixels even when empty, so the name
    // starts at 7 + 17 = 24.
    EXPECT_GE(first, 24);
    EXPECT_LE(first, 26);
}

TEST(RoutingTableHeader, ItIsWideEnoughForTheOutputsAndTheNameItDraws)
{
    QStandardItemModel model(1, 1);
    model.setHeaderData(0, Qt::Vertical, QStringLiteral("Example Channel"), Qt::DisplayRole);
    model.setHeaderData(0, Qt::Vertical, QStringLiteral("1/2"), ZlineCon::OutputsTextRole);
    model.setHeaderData(0, Qt::Vertical, QColor(Qt::blue), Qt::BackgroundRole);
    QTableView view;
    auto *header = new ZlineCon::RoutingTableHeaderViewInput(&view);
    view.setVerticalHeader(header);
    view.setModel(&model);
    // The font size changes after the header has its model, so the width has to follow the new
    // font rather than the one it started with.
    view.setStyleSheet(QStringLiteral("QWidget { font-size: 15px; }"));
    view.show();
    QCoreApplication::processEvents();

    // As the section draws them: outputs in bold 7 px in, at least 17 px before the name.
    QFont bold = header->font();
    bold.setWeight(QFont::Bold);
    const int outputs = QFontMetrics(bold).horizontalAdvance(QStringLiteral("1/2"));
    const int name = header->fontMetrics().horizontalAdvance(QStringLiteral("Example Channel"));
    // If the outputs are 12 wide, max(14, 17) puts the name at 24; if they are 30 wide, it starts
    // at 7 + 32 = 39. A narrower header would cut the name off.
    EXPECT_GE(header->width(), 7 + std::max(outputs + 2, 17) + name);
}

TEST(RoutingTableHeader, TheTextReadsOnItsTileDimmedOrNot)
{
    // A dark channel colour, as the demo amplifier's first channel has, a bright one, and every colour a channel
    // takes from the style or its user.
    QList<QColor> colours{QColor::fromHsl(235, 236, 91), QColor(34, 238, 85)};
    colours << LineConTest::channelTileColours();
    for (const QColor &colour : colours) {
        for (bool dimmed : {false, true}) {
            const QImage image = paintHeader(colour, QStringLiteral("1/2"), QStringLiteral("Example Channel"), dimmed);
            // The tile is read back from the image because dimming changes it: the text has to
            // stand out from the colour painted, not from the one passed in.
            const QColor tile = image.pixelColor(190, 12);
            const double reads = LineConTest::textContrastOnTile(image, QRect(7, 3, 113, 18), tile);
            EXPECT_GE(reads, 4.5) << colour.name().toStdString() << (dimmed ? " dimmed" : "") << ": the text on "
                                  << tile.name().toStdString();
        }
    }
}

TEST(RoutingTableHeader, DimmedHalvesSaturationAndLiftsLightness)
{
    const QImage image = paintHeader(QColor::fromHsl(120, 200, 100), QStringLiteral("3"), QStringLiteral("Sub"), true);
    const QColor got = image.pixelColor(190, 12);
    // From HSL (120, 200, 100) the dimmed tile keeps its hue, while saturation goes to 100 and
    // lightness to 75. The tolerances cover the rounding on the way through 8-bit RGB.
    EXPECT_NEAR(got.hslHue(), 120, 2);
    EXPECT_NEAR(got.hslSaturation(), 100, 3);
    EXPECT_NEAR(got.lightness(), 75, 1);
}
