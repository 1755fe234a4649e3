// Loudspeaker items over real loudspeaker systems of the speaker-system
// fixture's library in a working scenario, and the outline items over
// geometries read from JSON; on a laid-out plot of fixed size.

#include "loudspeakerworld.h"
#include "testplot.h"

#include "zuv/dadui/geomgraphicsitem.h"
#include "zuv/dadui/loudspeakerplotitem.h"
#include "zuv/dadui/plotitemlabel.h"

#include "tebil/db/persistence/scenariodbcontext.h"
#include "tebil/scenario/scenariostyle.h"
#include "tebil/speakerdefs/rigging/geomjsonrenderer.h"

#include "tebik/preset/util/jsonjp.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPicture>
#include <QPointer>
#include <QTest>

#include <qwt_plot_curve.h>
#include <qwt_plot_marker.h>
#include <qwt_plot_renderer.h>
#include <qwt_symbol.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <vector>

using Zuv::Dad::GeomGraphicsItem;
using Zuv::Dad::HandleHit;
using Zuv::Dad::LoudspeakerPlotItem;

namespace {

//! A 32 x 32 icon whose left four columns are red, so that turns show; the selected mode is green.
QIcon markedIcon(const QString &, int)
{
    // Builds one solid blue icon picture with the given colour in its left four columns; the tests
    // tell the turn and the icon mode from single pixels.
    const auto paint = [](const QColor &mark) {
        QPixmap pixmap(32, 32);
        pixmap.fill(Qt::blue);
        QPainter painter(&pixmap);
        painter.fillRect(0, 0, 4, 32, mark);
        return pixmap;
    };
    QIcon icon(paint(Qt::red));
    // With a picture of its own for the selected mode, a lit item can be told from a resting one
    // by green instead of red.
    icon.addPixmap(paint(Qt::green), QIcon::Selected);
    return icon;
}

std::shared_ptr<const Tebil::GeomJsonRenderer> geometry(const QByteArray &edges)
{
    // The edge list is pasted as text into a complete JSON object, so it must be a valid JSON
    // array; each edge is a pair of points of three coordinates, and "[]" gives a geometry without
    // edges.
    return std::make_shared<const Tebil::GeomJsonRenderer>(
        Tebik::parseJsonObject(R"({"format_version":1,"edges":)" + edges + "}", QStringLiteral("t.geom")));
}

// Each side is compared with a tolerance of 1e-6, because the rectangles come out of
// floating-point projections and rotations; the text names the failing case.
void expectRect(const QRectF &actual, const QRectF &expected, const char *what)
{
    EXPECT_NEAR(actual.left(), expected.left(), 1e-6) << what;
    EXPECT_NEAR(actual.top(), expected.top(), 1e-6) << what;
    EXPECT_NEAR(actual.width(), expected.width(), 1e-6) << what;
    EXPECT_NEAR(actual.height(), expected.height(), 1e-6) << what;
}

// Each test gets its own plot and a marked icon style. Tests create their items as locals, so
// these go before the plot they were given.
class LoudspeakerPlotItemTest : public LoudspeakerWorld::World
{
protected:
    LoudspeakerPlotItemTest()
    {
        // The style source is set through a free function and outlives the fixture unless it is
        // put back. It is installed before a test creates any item, so that the items find the
        // marked icon.
        Tebil::ScenarioStyleSource style;
        style.icon = &markedIcon;
        Tebil::setScenarioStyleSource(style);
        DaduiTest::setUpPlot(plot);
        // The three colours reach the items as dynamic properties of the plot, looked up by name;
        // the tests expect white for lit outlines, dark grey for resting ones and magenta for the
        // ring.
        plot.setProperty("speakerEdgeColor", QColor(Qt::white));
        plot.setProperty("speakerEdgeInactiveColor", QColor(Qt::darkGray));
        plot.setProperty("groupMarkerColor", QColor(Qt::magenta));
    }
    // Puts back an empty style source, so that the marked icon does not leak into later tests.
    ~LoudspeakerPlotItemTest() override { Tebil::setScenarioStyleSource({}); }

    // Places a frame and two boxes in a line, then sets position and direction. The last box is
    // the only part with a non-zero second value, 4; the tests that later set its mount angle to 0
    // need that change to make a difference.
    Tebil::LoudspeakerSystemObject *placeAt(double x, double y, double phi)
    {
        Tebil::LoudspeakerSystemObject *system =
            place(QStringLiteral("line"), {{QStringLiteral("fly"), 0}, {QStringLiteral("box"), 0}, {QStringLiteral("box"), 4}});
        system->setValue(QStringLiteral("ls.pos_x"), x);
        system->setValue(QStringLiteral("ls.pos_y"), y);
        system->setValue(QStringLiteral("ls.dir_phi"), phi);
        return system;
    }

    static QRectF outlineBounds(const LoudspeakerPlotItem &item)
    {
        // Starting from a null rectangle is fine, as uniting it with another gives the other; an
        // item without outlines yields a null rectangle.
        QRectF bounds;
        for (const GeomGraphicsItem *outline : item.outlines())
            bounds = bounds.united(outline->boundingRect());
        return bounds;
    }
    static QColor outlineColour(const LoudspeakerPlotItem &item)
    {
        // Only the first outline is looked at. With no outlines the result is an invalid colour,
        // which equals none of the expected ones, so a test fails instead of reading an empty
        // list.
        return item.outlines().isEmpty() ? QColor() : item.outlines().first()->pen().color();
    }

    QwtPlot plot;
};

TEST_F(LoudspeakerPlotItemTest, ShowsTheSystemAimedAlongItsDirection)
{
    Tebil::LoudspeakerSystemObject *system = placeAt(2, 3, 90);
    system->setValue(QStringLiteral("name"), QStringLiteral("Left & <Main>"));
    LoudspeakerPlotItem item(system, &plot);
    item.update();
    EXPECT_EQ(item.object(), system);
    // Qwt draws items in ascending z: outlines at 29.9, the icon at 30 and the group ring at 30.1
    // on top.
    EXPECT_EQ(item.z(), 30);
    EXPECT_EQ(item.symbolMarker()->value(), QPointF(2, 3));
    EXPECT_EQ(item.groupMarker()->value(), QPointF(2, 3));
    EXPECT_DOUBLE_EQ(item.groupMarker()->z(), 30.1);
    ASSERT_EQ(item.aimCurve()->dataSize(), 2u);
    // The second point lies 5000 m out along the aim. At 90 degrees that is straight down: x stays
    // 2 and y becomes 3 - 5000 = -4997. The tolerance absorbs the tiny rest that a floating-point
    // cosine of 90 degrees leaves.
    EXPECT_NEAR(item.aimCurve()->sample(1).x(), 2.0, 1e-9);
    EXPECT_NEAR(item.aimCurve()->sample(1).y(), 3.0 - 5000.0, 1e-9);
    // The label is rich text, so the name has to be escaped; an unescaped "<Main>" would be taken
    // for a tag and vanish.
    EXPECT_EQ(item.label()->text().text(),
              QStringLiteral("<b>Left &amp; &lt;Main&gt;</b><br/>x = 2.00 m | y = 3.00 m | z = 0.00 m"));
    EXPECT_EQ(item.label()->anchor(), QPointF(2, 3));

    // A quarter turn clockwise: the red left edge of the icon is now its top edge.
    const QImage icon = item.symbolMarker()->symbol()->pixmap().toImage();
    ASSERT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(QColor(icon.pixel(16, 1)), QColor(Qt::red));
    EXPECT_EQ(QColor(icon.pixel(1, 16)), QColor(Qt::blue));
    EXPECT_EQ(item.label()->rect(), QRectF(item.symbolMarker()->symbol()->boundingRect()));

    // The icon is 32 pixels wide, 16 to each side of the position: 10 pixels away is a hit, 20 is
    // not.
    EXPECT_TRUE(item.contains(QPointF(2 + DaduiTest::metresOf(plot, 10), 3)));
    EXPECT_FALSE(item.contains(QPointF(2 + DaduiTest::metresOf(plot, 20), 3)));

    const QwtSymbol *ring = item.groupMarker()->symbol();
    EXPECT_EQ(ring->style(), QwtSymbol::Ellipse);
    // The diagonal of a 32 pixel square is about 45.25, so a ring of 45 runs round the icon close
    // to its corners.
    EXPECT_EQ(ring->size(), QSize(45, 45));
    EXPECT_EQ(ring->pen().color(), QColor(Qt::magenta));
    EXPECT_EQ(ring->pen().widthF(), 2.0);
    EXPECT_FALSE(item.groupMarker()->isVisible());
    item.setGroupMarkerVisible(true);
    EXPECT_TRUE(item.groupMarker()->isVisible());
    EXPECT_TRUE(item.isGroupMarkerVisible());
}

TEST_F(LoudspeakerPlotItemTest, TheOutlinesTurnWithTheSystem)
{
    Tebil::LoudspeakerSystemObject *system = placeAt(5, -4, 0);
    LoudspeakerPlotItem item(system, &plot);
    item.update();
    // There is one outline for each component, the frame included.
    ASSERT_EQ(item.outlines().size(), system->componentCount());
    for (const GeomGraphicsItem *outline : item.outlines()) {
        EXPECT_EQ(outline->plot(), &plot);
        EXPECT_DOUBLE_EQ(outline->z(), 29.9);
    }
    // The tilted boxes reach out along the aim: along +x at 0 degrees, along -y at 90.
    const QRectF along = outlineBounds(item);
    EXPECT_GT(along.width(), along.height());
    EXPECT_TRUE(along.contains(QPointF(5, -4)));

    system->setValue(QStringLiteral("ls.dir_phi"), 90.0);
    item.update();
    const QRectF turned = outlineBounds(item);
    EXPECT_GT(turned.height(), turned.width());
    // A quarter turn about the system's position swaps the sides of the bounds, so the old width
    // must return as the height.
    EXPECT_NEAR(turned.height(), along.width(), 1e-6);
    // The top of a QRectF is its smallest y, which on this plot is the lowest point. The reach
    // ahead of the system, right edge minus 5, must reappear below y = -4: a right edge at 7 would
    // mean a reach of 2 and a top at -6.
    EXPECT_NEAR(turned.top(), -4 - (along.right() - 5), 1e-6) << "the aim runs towards -y";
}

TEST_F(LoudspeakerPlotItemTest, HoverShowsTheLabelAndLightsTheOutlines)
{
    Tebil::LoudspeakerSystemObject *system = placeAt(0, 0, 0);
    LoudspeakerPlotItem item(system, &plot);
    item.update();
    EXPECT_FALSE(item.label()->isVisible());
    EXPECT_EQ(outlineColour(item), QColor(Qt::darkGray));
    const QImage normal = item.symbolMarker()->symbol()->pixmap().toImage();
    // At 0 degrees the icon is not turned, so the red columns are still on the left.
    EXPECT_EQ(QColor(normal.pixel(1, 16)), QColor(Qt::red));

    item.setHovered(true);
    EXPECT_TRUE(item.label()->isVisible());
    EXPECT_EQ(outlineColour(item), QColor(Qt::white));
    EXPECT_EQ(QColor(item.symbolMarker()->symbol()->pixmap().toImage().pixel(1, 16)), QColor(Qt::green));

    item.setHovered(false);
    EXPECT_EQ(outlineColour(item), QColor(Qt::darkGray));
    // Selection and hovering overlap here: ending the hover has to hide the label again but leave
    // the outlines white, since the item is still selected.
    item.setSelected(true);
    item.setHovered(true);
    item.setHovered(false);
    EXPECT_FALSE(item.label()->isVisible());
    EXPECT_EQ(outlineColour(item), QColor(Qt::white)) << "the edited system stays lit";
}

TEST_F(LoudspeakerPlotItemTest, TheAimLineIsAHandleWithin20Pixels)
{
    Tebil::LoudspeakerSystemObject *system = placeAt(-10, 0, 0);
    LoudspeakerPlotItem item(system, &plot);
    item.update();
    // From (-10, 0) the aim runs along y = 0, so this point is 10 m from the icon and its distance
    // to the line is just its y. At 19 pixels the line is hit, at 20 it no longer is, and {-1, -1}
    // stands for no handle.
    EXPECT_EQ(item.handleAt(QPointF(0, DaduiTest::metresOf(plot, 19))), (HandleHit{0, 0}));
    EXPECT_EQ(item.handleAt(QPointF(0, DaduiTest::metresOf(plot, 20))), (HandleHit{-1, -1}));

    EXPECT_EQ(item.aimCurve()->pen().widthF(), 1.0);
    // At rest the line is thin and partly transparent, with alpha 120; as the active handle it
    // keeps its colour but becomes opaque and twice as wide. Handle -1 releases it.
    EXPECT_EQ(item.aimCurve()->pen().color(), QColor(200, 100, 50, 120));
    item.setActiveHandle(0);
    EXPECT_EQ(item.aimCurve()->pen().widthF(), 2.0);
    EXPECT_EQ(item.aimCurve()->pen().color(), QColor(200, 100, 50));
    item.setActiveHandle(-1);
    EXPECT_EQ(item.aimCurve()->pen().widthF(), 1.0);
}

TEST_F(LoudspeakerPlotItemTest, AMountAngleRebuildsTheOutlinesAndAGainDoesNot)
{
    Tebil::LoudspeakerSystemObject *system = placeAt(0, 0, 0);
    LoudspeakerPlotItem item(system, &plot);
    item.update();
    QPointer<Tebil::LoudspeakerComponentObject> last = system->component(system->componentCount() - 1);
    // The list holds bare pointers. After a rebuild they serve for comparing identities and
    // counting, and must not be dereferenced, as the items behind them may have been replaced.
    const QList<GeomGraphicsItem *> before = item.outlines();
    const QRectF bounds = outlineBounds(item);

    // No update() follows either change, so the item has to notice them by itself. A gain does not
    // alter the shape, hence the very same outlines must remain.
    last->setValue(QStringLiteral("gain"), -3.0);
    EXPECT_EQ(item.outlines(), before) << "the same outline items";

    last->setValue(QStringLiteral("mount_angle"), 0.0);
    EXPECT_NE(item.outlines(), before);
    EXPECT_EQ(item.outlines().size(), before.size());
    // At 0 degrees the aim runs along x, so the width measures how far the boxes reach; the
    // earlier bounds were copied as a value before the rebuild.
    EXPECT_LT(outlineBounds(item).width(), bounds.width()) << "the straightened box reaches less far";
}

TEST_F(LoudspeakerPlotItemTest, RebuildsWaitForTheEndOfATransition)
{
    Tebil::LoudspeakerSystemObject *system = placeAt(0, 0, 0);
    LoudspeakerPlotItem item(system, &plot);
    item.update();
    const QList<GeomGraphicsItem *> before = item.outlines();
    {
        // The inner block sets the length of the transition: while the guard lives, the change is
        // only noted, and leaving the block carries out the postponed rebuild.
        Tebil::ScenarioDbContext::TransitionGuard transition(manager.get());
        system->component(2)->setValue(QStringLiteral("mount_angle"), 0.0);
        EXPECT_TRUE(item.isRebuildDeferred());
        EXPECT_EQ(item.outlines(), before);
    }
    EXPECT_FALSE(item.isRebuildDeferred());
    EXPECT_NE(item.outlines(), before);
}

TEST_F(LoudspeakerPlotItemTest, AGoneSystemOffersNothing)
{
    Tebil::LoudspeakerSystemObject *system = placeAt(0, 0, 0);
    LoudspeakerPlotItem item(system, &plot);
    item.update();
    EXPECT_EQ(item.contextMenuActions(), system->contextActions());
    system->remove();
    // Removal takes effect while events are processed, hence the wait of up to five seconds. The
    // system pointer must not be used from here on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !item.object(); }, 5000));
    EXPECT_TRUE(item.contextMenuActions().isEmpty());
    EXPECT_EQ(item.handleAt(QPointF(0, 0)), (HandleHit{-1, -1}));
    // Both calls have no result to check; they must simply return without touching the missing
    // system.
    item.update();
    item.rebuildOutlines();
}

TEST_F(LoudspeakerPlotItemTest, DrawsItsIconAimLineRingAndOutlines)
{
    // Sets the plot up again with bounds of -2 and 2, close around the system at the origin.
    DaduiTest::setUpPlot(plot, -2, 2);
    Tebil::LoudspeakerSystemObject *system = placeAt(0, 0, 30);
    LoudspeakerPlotItem item(system, &plot);
    item.update();
    item.setHovered(true);
    item.setGroupMarkerVisible(true);
    QImage image(plot.size(), QImage::Format_ARGB32);
    image.fill(Qt::black);
    QwtPlotRenderer().renderTo(&plot, image);
    // The picture is written to disk only if the environment variable names a directory, for
    // looking at it by eye.
    if (qEnvironmentVariableIsSet("ZUV_DADUI_RENDER_DIR"))
        image.save(QDir(qEnvironmentVariable("ZUV_DADUI_RENDER_DIR")).filePath(QStringLiteral("speaker.png")));
    EXPECT_EQ(item.outlines().size(), system->componentCount());
}

//! The largest difference of one channel between two images of one size.
int largestDifference(const QImage &a, const QImage &b)
{
    // The loops run over the size of the first image, so the second must be at least as large.
    // Identical images give 0.
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    }
    return largest;
}

// Each step changes one thing, draws the item and draws the bare lines with the same settings,
// then compares both pictures. A kept picture that missed a change would differ from the lines.
TEST(GeomGraphicsItem, AKeptPictureDrawsWhatTheLinesDrawAndFollowsEveryChange)
{
    // A box with a slanted edge, so that the antialiasing shows; it stays
    // inside the canvas, where the rasteriser clips a line a little
    // differently from where a picture's border would.
    const auto box = geometry(R"([[[0,0,0],[0.4,0,0]],[[0.4,0,0],[0.4,0.3,0]],[[0.4,0.3,0],[0,0,0]]])");
    const QRectF canvas(0, 0, 120, 90);
    // The lines themselves, drawn as the item drew them before it kept pictures.
    const auto direct = [&](const GeomGraphicsItem &item, const QwtScaleMap &x, const QwtScaleMap &y, QPointF shift) {
        QImage image(canvas.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.translate(shift);
        painter.setPen(item.pen());
        painter.setRenderHint(QPainter::Antialiasing);
        // Two points are enough to turn a linear scale into a matrix. For the first draw, 2 m on
        // 120 pixels gives 60 pixels a metre from 0, and the upward y axis gives -60 from 90.
        const double x0 = x.transform(0.0);
        const double y0 = y.transform(0.0);
        const QTransform toPixels(x.transform(1.0) - x0, 0, 0, y.transform(1.0) - y0, x0, y0);
        // Qt applies the left factor first: the outline is placed in metres, then taken to pixels.
        item.geometry()->draw(&painter, item.projection(), item.transform() * toPixels);
        return image;
    };
    // Format, background and painter shift are the same as for the direct lines, so that only the
    // way of drawing can cause a difference.
    const auto onRaster = [&](const GeomGraphicsItem &item, const QwtScaleMap &x, const QwtScaleMap &y, QPointF shift) {
        QImage image(canvas.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::black);
        QPainter painter(&image);
        painter.translate(shift);
        item.draw(&painter, x, y, canvas);
        return image;
    };
    // A first paint position larger than the second flips the axis, as the y scale needs because
    // pixels count downwards.
    const auto map = [](double from, double to, double p1, double p2) {
        QwtScaleMap m;
        m.setScaleInterval(from, to);
        m.setPaintInterval(p1, p2);
        return m;
    };

    GeomGraphicsItem item(box, QwtText());
    item.setProjection(Tebik::PlaneProjection(QVector3D(1, 0, 0), QVector3D(0, 1, 0)));
    // The rotation acts first, about the outline's own origin, and the move to (1, 1) follows.
    item.setTransform(QTransform().translate(1, 1).rotate(20));
    item.setPen(QPen(QColor(255, 200, 0)));
    QwtScaleMap x = map(0, 2, 0, 120);
    QwtScaleMap y = map(0, 1.5, 90, 0);

    struct Step {
        const char *change;
        std::function<void()> apply;
        QPointF shift;
    };
    // The steps build on each other, because the lambdas change the shared item and scales; only
    // the painter shift belongs to a single step. The pan of 0.0031 m is about 0.19 pixels at 60
    // pixels a metre, too little for a picture placed at whole pixels to show.
    const std::vector<Step> steps = {
        {"first draw", [] {}, {}},
        {"the same scales again", [] {}, {}},
        {"panned by a fraction of a pixel", [&] { x = map(0.0031, 2.0031, 0, 120); }, {}},
        {"zoomed", [&] { y = map(0.2, 1.2, 90, 0); }, {}},
        {"another pen", [&] { item.setPen(QPen(QColor(20, 220, 255))); }, {}},
        {"moved", [&] { item.setTransform(QTransform().translate(0.9, 0.6).rotate(-35)); }, {}},
        {"seen from another side",
         [&] { item.setProjection(Tebik::PlaneProjection(QVector3D(0, 1, 0), QVector3D(1, 0, 0))); }, {}},
        {"a painter moved by a fraction", [] {}, {3.25, -1.5}},
    };
    QImage previous;
    for (const Step &step : steps) {
        step.apply();
        const QImage kept = onRaster(item, x, y, step.shift);
        EXPECT_TRUE(item.lastDrawWasKept()) << step.change;
        const QImage lines = direct(item, x, y, step.shift);
        // Up to 2 of 255 levels per channel are allowed, as painting by way of a picture can round
        // differently from painting the lines directly.
        EXPECT_LE(largestDifference(kept, lines), 2) << step.change;
        EXPECT_NE(kept, QImage(kept.size(), kept.format())) << step.change << ": something is drawn";
        // Repeating the same scales must give the same picture, so that step is left out; the
        // first step has nothing to be compared with.
        if (!previous.isNull() && std::string(step.change) != "the same scales again") {
            EXPECT_NE(kept, previous) << step.change << ": the picture follows the change";
        }
        previous = kept;
    }

    // A vector device gets the lines; an outline beside the canvas draws
    // nothing; one larger than a kept picture may be draws its lines.
    QPicture picture;
    QPainter recording(&picture);
    item.draw(&recording, x, y, canvas);
    // The recording has to be ended before its size is read.
    recording.end();
    EXPECT_FALSE(item.lastDrawWasKept());
    EXPECT_GT(picture.size(), 0u);
    item.setTransform(QTransform().translate(5, 5));
    // At (5, 5) the outline lies beyond both scales, so both images stay plain black and can be
    // compared exactly.
    EXPECT_EQ(onRaster(item, x, y, {}), direct(item, x, y, {}));
    item.setTransform(QTransform());
    // Here 0.2 m fill 1200 pixels, 6000 a metre, so the box's 0.4 m edge is 2400 pixels long on a
    // canvas of 120 by 90.
    const QwtScaleMap close = map(0, 0.2, 0, 1200);
    QImage large(canvas.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    large.fill(Qt::black);
    QPainter painter(&large);
    item.draw(&painter, close, map(0, 0.15, 900, 0), canvas);
    EXPECT_FALSE(item.lastDrawWasKept());
}

TEST(GeomGraphicsItem, BoundsAreTheProjectedEdgesWithAMargin)
{
    const auto box = geometry(R"([[[0,0,0],[0.4,0,0]],[[0.4,0,0],[0.4,0.3,0.5]]])");
    GeomGraphicsItem side(box, QwtText());
    EXPECT_EQ(side.pen().color(), QColor(Qt::white));
    EXPECT_TRUE(side.transform().isIdentity());
    // Seen from the side by default: x and z.
    expectRect(side.localBounds(), QRectF(-0.02, -0.02, 0.44, 0.54), "side");
    // Changing the projection has to renew the bounds: the height now comes from y, 0.3 + 2 * 0.02
    // = 0.34, instead of from z, 0.5 + 0.04 = 0.54.
    side.setProjection(Tebik::PlaneProjection(QVector3D(1, 0, 0), QVector3D(0, 1, 0)));
    expectRect(side.localBounds(), QRectF(-0.02, -0.02, 0.44, 0.34), "plan");
    side.setTransform(QTransform().translate(10, 20));
    // The local bounds are moved by the item's transform: -0.02 + 10 = 9.98 and -0.02 + 20 =
    // 19.98, with the size unchanged.
    expectRect(side.boundingRect(), QRectF(9.98, 19.98, 0.44, 0.34), "placed");

    // A geometry without edges and a null pointer must behave alike: a square of twice the 0.02
    // margin around the origin, moved by (1, 2) to start at (0.98, 1.98).
    for (const auto &empty : {geometry("[]"), std::shared_ptr<const Tebil::GeomJsonRenderer>()}) {
        GeomGraphicsItem none(empty, QwtText());
        none.setTransform(QTransform().translate(1, 2));
        expectRect(none.boundingRect(), QRectF(0.98, 1.98, 0.04, 0.04), "the margin alone, at its place");
    }
}

} // namespace
