// The signal-flow boxes, groups and diagrams in a shown view, driven by
// clicks and pointer moves at the boxes' mapped scene points, and the badge
// and thumbnail pictures rendered into images.

#include "contrast.h"

#include "zuv/tools/signalflow/invisiblesignalflowgroup.h"
#include "zuv/tools/signalflow/signalflowdiagram1xn.h"
#include "zuv/tools/signalflow/signalflowelement.h"
#include "zuv/tools/signalflow/signalflowpictures.h"

#include "tebik/dsp/design/crossovertarget.h"
#include "tebik/dsp/curveseries.h"
#include "tebik/widgets/plots/curvestyle.h"

#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QImage>
#include <QMetaType>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using SignalFlow::ComponentId;
using namespace SignalFlow;

namespace {

//! A shown 1xN diagram whose boxes are found by their ids.
class Diagram : public ::testing::Test
{
protected:
    // Builds, sizes and exposes the diagram. A test calls it before box(), at() or click(),
    // because the boxes come from build(). Four rows of boxes cover about 701 by 286 pixels, so a
    // 900 by 400 view holds them at their natural size.
    void show(const QList<int> &outputs, int input = 0)
    {
        diagram.build(input, outputs, QStringLiteral("In 1 Analog"));
        diagram.resize(900, 400);
        diagram.show();
        // Positions are mapped through the viewport, so the tests wait until the window is really
        // on screen before they send pointer events.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&diagram));
    }
    //! The first box of the diagram with that id, grouped or not.
    SignalFlowElement *box(ComponentId id) const
    {
        for (SignalFlowElement *element : diagram.allElements()) {
            if (element->componentId() == id)
                return element;
        }
        // ADD_FAILURE records the failure without ending the test, so the caller then gets null.
        ADD_FAILURE() << "no box " << id.first << " " << id.second;
        return nullptr;
    }
    // A box's rect is centred on its own origin, so scenePos() is the middle of the box. The
    // result is in viewport coordinates, the ones click() and moveTo() need.
    QPoint at(const SignalFlowElement *element) const { return diagram.mapFromScene(element->scenePos()); }
    void click(const SignalFlowElement *element)
    {
        // The viewport is the widget that receives mouse events in a QGraphicsView; the view then
        // passes them on to the item under that point.
        QTest::mouseClick(diagram.viewport(), Qt::LeftButton, Qt::NoModifier, at(element));
    }
    void moveTo(const QPoint &point) { QTest::mouseMove(diagram.viewport(), point); }
    // Collects the connecting lines in stacking order. Path items of equal rank come in the order
    // they were inserted, and the pen test relies on that when it addresses lines by index.
    QList<QGraphicsPathItem *> lines() const
    {
        QList<QGraphicsPathItem *> found;
        for (QGraphicsItem *item : diagram.scene()->items(Qt::AscendingOrder)) {
            // The cast compares the item's type number, so boxes and other kinds of items yield
            // null and are skipped.
            if (auto *path = qgraphicsitem_cast<QGraphicsPathItem *>(item))
                found.append(path);
        }
        return found;
    }

    // GoogleTest makes a new fixture object for each test, so no boxes, pictures or active
    // component carry over.
    SignalFlowDiagram1xn diagram;
};

// QPicture has no equality operator, so two pictures are compared by their recorded paint
// commands.
QByteArray bytes(const QPicture &picture)
{
    return QByteArray(picture.data(), int(picture.size()));
}

// Replays a picture at the image's top left corner. The default size is that of a badge; whatever
// a picture paints beyond the given size is cut off.
QImage render(const QPicture &picture, const QSize &size = QSize(65, 30))
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents. Starting from full transparency lets isBlank() and
    // paintedRows() read a nonzero alpha as paint.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.drawPicture(0, 0, picture);
    painter.end();
    return image;
}

// Paints a box without a scene or view. paint() gets null for both option and widget, so this
// works as long as it reads neither.
QImage render(SignalFlowElement &element)
{
    QImage image(110, 70, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Moves the box's centre to the middle of the image: its bounds of -50.5 to 50.5 by -30.5 to
    // 30.5 land on 4.5 to 105.5 by 4.5 to 65.5, so no edge is cut off.
    painter.translate(55, 35);
    element.paint(&painter, nullptr, nullptr);
    painter.end();
    return image;
}

// Looks at alpha alone, so even a black pixel counts as painted. One pixel with any alpha is
// enough to return false.
bool isBlank(const QImage &image)
{
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0)
                return false;
        }
    }
    return true;
}

// A response with the same linear magnitude at each frequency. The points must number at least 2,
// because the exponent divides by points - 1.
Tebik::SampledResponse flat(double value, int points = 200)
{
    Tebik::SampledResponse response;
    for (int k = 0; k < points; ++k) {
        // Spaces the frequencies evenly on a logarithmic scale: with 200 points, k = 0 gives 10 Hz
        // and k = 199 gives 10 * 3000 = 30000 Hz.
        response.frequency.append(10.0 * std::pow(3000.0, k / double(points - 1)));
        response.values.append(value);
    }
    return response;
}

//! The rows of the image in which some pixel is painted.
QList<int> paintedRows(const QImage &image, const QRect &area)
{
    // Rows are added from top to bottom and once each, so first() and last() of the result are the
    // upper and lower edge of what was drawn. The area has to lie inside the image.
    QList<int> rows;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (qAlpha(image.pixel(x, y)) != 0) {
                rows.append(y);
                break;
            }
        }
    }
    return rows;
}

} // namespace

TEST(SignalFlowTypes, TheIdTravelsUnderThePairNameAndABoxKeepsHalfAPixelAroundItsRect)
{
    // Registration comes first, since the lookup by name below finds a type only once it is
    // registered. ComponentId is an alias, so its type name is that of the pair behind it.
    SignalFlow::registerMetaTypes();
    EXPECT_STREQ(QMetaType::typeName(qMetaTypeId<ComponentId>()), "std::pair<SignalFlow::ComponentType,int>");
    EXPECT_EQ(QMetaType::type("std::pair<SignalFlow::ComponentType,int>"), qMetaTypeId<ComponentId>());

    SignalFlowElement element(QStringLiteral("Box"), {Limiter, 3});
    // The box itself is 100 by 60 around its origin; half a pixel on each side makes 101 by 61.
    EXPECT_EQ(element.boundingRect(), QRectF(-50.5, -30.5, 101, 61));
    EXPECT_EQ(element.state(), Idle);
    EXPECT_TRUE(element.picture().isNull());
    element.setPos(10, 20);
    // Anchors are in the parent's coordinates and sit on the widened edge: 10 - 50.5 = -40.5 on
    // the left and 10 + 50.5 = 60.5 on the right, both at the height of the box's centre.
    EXPECT_EQ(element.leftAnchor(), QPointF(-40.5, 20));
    EXPECT_EQ(element.rightAnchor(), QPointF(60.5, 20));
}

TEST(SignalFlowTypes, SetActiveSignalsOnlyRealChangesAndPeersFollowWithoutSignals)
{
    SignalFlowElement a(QStringLiteral("A"), {ChannelEq, 1});
    SignalFlowElement b(QStringLiteral("B"), {Output, 1});
    // Declared after its two boxes, so the group is destroyed before them.
    InvisibleSignalFlowGroup group({Output, 1}, nullptr);
    group.addElement(&a);
    group.addElement(&b);
    QSignalSpy changes(&a, &SignalFlowElement::internalStateChanged);
    QSignalSpy peerChanges(&b, &SignalFlowElement::internalStateChanged);
    QSignalSpy clicks(&group, &InvisibleSignalFlowGroup::clicked);

    a.setActive(false);
    EXPECT_EQ(changes.count(), 0) << "Idle to Idle";
    a.setActive(true);
    ASSERT_EQ(changes.count(), 1);
    EXPECT_EQ(changes.at(0).at(0).value<ElementState>(), Active);
    EXPECT_EQ(b.state(), Active) << "the peer takes the state";
    // The box that was changed directly is the one that reports; the group passes the state on to
    // the peer without a second signal.
    EXPECT_EQ(peerChanges.count(), 0);

    group.setActive(false);
    EXPECT_EQ(a.state(), Idle);
    EXPECT_EQ(b.state(), Idle);

    // Emitting the signal by hand stands in for a mouse click, so the group can be tested without
    // a scene.
    Q_EMIT a.clicked({ChannelEq, 1});
    ASSERT_EQ(clicks.count(), 1);
    EXPECT_EQ(clicks.at(0).at(0).value<ComponentId>(), ComponentId(Output, 1)) << "the group's id, not the box's";
}

TEST_F(Diagram, EitherBoxOfAnOutputGroupActivatesTheOutputAndLightsBoth)
{
    show({0, 1, 2});
    QSignalSpy changes(&diagram, &AbstractSignalFlowDiagram::activeComponentChanged);
    // The second click hits a group that is already active and must still be announced.
    for (const ComponentId &clicked : {ComponentId(ChannelEq, 2), ComponentId(Output, 2)}) {
        click(box(clicked));
        ASSERT_FALSE(changes.isEmpty());
        // takeLast() removes the entry it reads, so with one signal per click the second round
        // begins with an empty spy and needs a signal of its own.
        EXPECT_EQ(changes.takeLast().at(0).value<ComponentId>(), ComponentId(Output, 2));
        EXPECT_EQ(diagram.activeComponent(), ComponentId(Output, 2));
        EXPECT_EQ(box({ChannelEq, 2})->state(), Active);
        EXPECT_EQ(box({Output, 2})->state(), Active);
        EXPECT_EQ(box({Output, 1})->state(), Idle);
    }

    // A standalone box takes over from a group, and both boxes of that group have to go back to
    // Idle.
    click(box({Crossover, 1}));
    EXPECT_EQ(diagram.activeComponent(), ComponentId(Crossover, 1));
    EXPECT_EQ(box({Crossover, 1})->state(), Active);
    EXPECT_EQ(box({ChannelEq, 2})->state(), Idle);
    EXPECT_EQ(box({Output, 2})->state(), Idle);
}

TEST_F(Diagram, HoveringOneBoxHoversItsGroupAndAnActiveBoxIgnoresHover)
{
    show({0, 1});
    // Two rows lie at -37.5 and 37.5, so the boxes end at 37.5 + 30.5 = 68. A scene point at 170
    // is well below them.
    const QPoint outside = diagram.mapFromScene(QPointF(0, 170));
    // Starting off the boxes makes the next move a real entry, wherever the pointer was before.
    moveTo(outside);
    moveTo(at(box({Output, 0})));
    EXPECT_EQ(box({Output, 0})->state(), Hovered);
    EXPECT_EQ(box({ChannelEq, 0})->state(), Hovered);
    EXPECT_EQ(box({Output, 1})->state(), Idle);
    moveTo(outside);
    EXPECT_EQ(box({Output, 0})->state(), Idle);
    EXPECT_EQ(box({ChannelEq, 0})->state(), Idle);

    diagram.setActiveComponent({Limiter, 1});
    SignalFlowElement *limiter = box({Limiter, 1});
    QSignalSpy changes(limiter, &SignalFlowElement::internalStateChanged);
    // Both entering and leaving are tried, since either could overwrite Active: the first with
    // Hovered, the second with Idle.
    moveTo(at(limiter));
    moveTo(outside);
    EXPECT_EQ(limiter->state(), Active);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(Diagram, SettingTheActiveComponentAlwaysAnnouncesItAndNoComponentLeavesEveryBoxIdle)
{
    show({0, 1});
    QSignalSpy changes(&diagram, &AbstractSignalFlowDiagram::activeComponentChanged);
    diagram.setActiveComponent({Output, 1});
    // Repeating the same id is deliberate: the diagram announces each call, whereas a single box
    // stays silent when its state does not change.
    diagram.setActiveComponent({Output, 1});
    EXPECT_EQ(changes.count(), 2);

    // No box carries this id, so it clears the selection, and the call is announced like the
    // others.
    diagram.setActiveComponent({NoComponent, 0});
    EXPECT_EQ(changes.count(), 3);
    for (const SignalFlowElement *element : diagram.allElements())
        EXPECT_EQ(element->state(), Idle) << element->text().toStdString();
}

TEST_F(Diagram, PicturesReachOnlyStandaloneBoxesAndDisabledBoxesHideThemAndIgnoreClicks)
{
    show({0, 1});
    const QPicture badge = limiterModePicture(2);
    const QPicture speakerBefore = box({Output, 0})->picture();
    ASSERT_FALSE(speakerBefore.isNull()) << "the speaker icon";
    // The output box sits in a group and is not reached by its id. The next call uses an id that
    // no box has; both must leave the pictures as they are.
    diagram.setComponentPicture({Output, 0}, badge);
    diagram.setComponentPicture({Limiter, 7}, badge);
    EXPECT_EQ(bytes(box({Output, 0})->picture()), bytes(speakerBefore)) << "an id only a group carries";
    EXPECT_TRUE(box({ChannelEq, 0})->picture().isNull());
    EXPECT_TRUE(box({Limiter, 0})->picture().isNull());
    diagram.setComponentPicture({Limiter, 0}, badge);
    EXPECT_EQ(bytes(box({Limiter, 0})->picture()), bytes(badge));

    SignalFlowElement *limiter = box({Limiter, 0});
    // The order of the three renderings matters: enabled with the picture, disabled with it, then
    // disabled without it. Equal second and third images show that the picture is not drawn, which
    // a mere difference from the first would not prove, as the colours may change too.
    const QImage withPicture = render(*limiter);
    // Switches by type, so the limiters of both outputs are disabled while the crossovers stay
    // enabled.
    diagram.setComponentTypeEnabled(Limiter, false);
    EXPECT_FALSE(box({Limiter, 1})->isEnabled());
    EXPECT_TRUE(box({Crossover, 0})->isEnabled());
    const QImage disabled = render(*limiter);
    limiter->setPicture(QPicture());
    EXPECT_EQ(render(*limiter), disabled) << "a disabled box draws no picture";
    EXPECT_NE(disabled, withPicture);

    QSignalSpy changes(&diagram, &AbstractSignalFlowDiagram::activeComponentChanged);
    click(limiter);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(limiter->state(), Idle);

    diagram.setComponentTypeEnabled(Limiter, true);
    click(limiter);
    EXPECT_EQ(changes.count(), 1);
}

TEST_F(Diagram, OutputRowsAre75PixelsApartAroundTheInput)
{
    show({0, 1, 2, 3});
    EXPECT_EQ(box({Input, 0})->text(), QStringLiteral("Input\nIn 1 Analog"));
    EXPECT_EQ(box({Input, 0})->pos(), QPointF(-240, 0));
    EXPECT_EQ(box({InputEq, 0})->text(), QStringLiteral("Master/Room EQ"));
    EXPECT_EQ(box({InputEq, 0})->pos(), QPointF(-120, 0));
    // Row k of n lies at (k - (n - 1) / 2) * 75. For four outputs that gives -1.5 * 75 = -112.5
    // for the first and 112.5 for the last, centred on the input's height of 0.
    const double rows[] = {-112.5, -37.5, 37.5, 112.5};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(box({Crossover, k})->pos(), QPointF(0, rows[k]));
        EXPECT_EQ(box({ChannelEq, k})->pos(), QPointF(120, rows[k]));
        EXPECT_EQ(box({Limiter, k})->pos(), QPointF(240, rows[k]));
        EXPECT_EQ(box({Output, k})->pos(), QPointF(360, rows[k]));
        EXPECT_EQ(box({ChannelEq, k})->text(), QStringLiteral("Channel EQ\n+ Delay"));
    }
    // Two input boxes plus four boxes for each of four outputs: 2 + 4 * 4 = 18.
    EXPECT_EQ(diagram.allElements().size(), 18);
    // The two input boxes plus a crossover and a limiter per output: 2 + 2 * 4 = 10. The other
    // eight, a channel EQ and an output box per row, form the four groups.
    EXPECT_EQ(diagram.standaloneElements().size(), 10);
    EXPECT_EQ(diagram.groups().size(), 4);
    // One line joins the two input boxes and each output adds four: 1 + 4 * 4 = 17.
    EXPECT_EQ(lines().size(), 17);
    EXPECT_TRUE(diagram.hasComponent({Output, 3}));
    EXPECT_FALSE(diagram.hasComponent({ChannelEq, 3})) << "grouped boxes do not count on their own";
    // The qualified call asks the base class directly, which gives the size the diagram's own hint
    // adds 15 pixels to.
    EXPECT_EQ(diagram.sizeHint(), diagram.QGraphicsView::sizeHint() + QSize(15, 15));
}

TEST_F(Diagram, AnInputWithoutOutputsHasTwoBoxesAndOneLine)
{
    show({});
    EXPECT_EQ(diagram.allElements().size(), 2);
    ASSERT_EQ(lines().size(), 1);
    const QPen pen = Tebil::curvePen({Tebil::FullCurveId::Net, Tebil::FullCurveId::Input, 0});
    EXPECT_EQ(lines().at(0)->pen(), pen);
    EXPECT_EQ(lines().at(0)->brush(), QBrush());
    const QPainterPath path = lines().at(0)->path();
    // The input's centre at -240 plus 50.5 gives -189.5, and the EQ's centre at -120 minus 50.5
    // gives -170.5, so the line fills the gap of 19 pixels without running under either box.
    EXPECT_EQ(path.elementAt(0), QPointF(-189.5, 0)) << "the input's right edge";
    EXPECT_EQ(path.currentPosition(), QPointF(-170.5, 0)) << "the EQ's left edge";
}

TEST_F(Diagram, RowsOfLaterOutputsKeepTheirIndexesButTakePensByPosition)
{
    show({2, 3}, 1);
    EXPECT_TRUE(diagram.hasComponent({Input, 0})) << "every input box is {Input, 0}";
    EXPECT_TRUE(diagram.hasComponent({InputEq, 1}));
    // The label counts from one, so output index 2 reads as 3.
    EXPECT_EQ(box({Output, 2})->text(), QStringLiteral("Speaker 3"));
    EXPECT_EQ(box({Output, 3})->text(), QStringLiteral("Speaker 4"));
    // The row follows the position in the list, not the output's index: output 2 comes first of
    // two, so it lies at -37.5.
    EXPECT_EQ(box({Crossover, 2})->pos(), QPointF(0, -37.5));
    const QList<QGraphicsPathItem *> all = lines();
    ASSERT_EQ(all.size(), 9);
    for (int p = 0; p < 2; ++p) {
        const QPen pen = Tebil::curvePen({Tebil::FullCurveId::Net, Tebil::FullCurveId::Output, p});
        for (int i = 1 + 4 * p; i < 5 + 4 * p; ++i)
            EXPECT_EQ(all.at(i)->pen(), pen) << i;
    }

    click(box({Output, 2}));
    EXPECT_EQ(diagram.activeComponent(), ComponentId(Output, 2));
    EXPECT_EQ(box({ChannelEq, 2})->state(), Active);
    click(box({Input, 0}));
    EXPECT_EQ(diagram.activeComponent(), ComponentId(Input, 0));
}

TEST(SignalFlowPictures, BadgesAre65By30AndUnknownModesDrawNothing)
{
    // Modes 0 to 3 have a badge; 7 and -1 are beyond either end. Unknown modes paint nothing but
    // still report the full badge size.
    for (int mode : {0, 1, 2, 3, 7, -1}) {
        const QPicture picture = limiterModePicture(mode);
        EXPECT_EQ(picture.boundingRect(), QRect(0, 0, 65, 30)) << mode;
        EXPECT_EQ(isBlank(render(picture)), mode < 0 || mode > 3) << mode;
    }
    // "Custom" is blue, "Off" red.
    const QRgb custom = render(limiterModePicture(2)).pixel(3, 3);
    // Compares colour channels rather than an exact value, so the shade may change as long as the
    // hue stays recognisable.
    EXPECT_GT(qBlue(custom), qRed(custom));
    const QRgb off = render(limiterModePicture(3)).pixel(3, 3);
    EXPECT_GT(qRed(off), qBlue(off));

    const Tebik::SampledResponse unity = flat(1.0);
    EXPECT_EQ(render(crossoverPicture(0, unity)), render(crossoverPicture(0, {}))) << "Off draws no curve";
    // Comparing with an empty response isolates the curve, since badge and label are the same in
    // both pictures.
    for (int kind : {1, 3, 4})
        EXPECT_NE(render(crossoverPicture(kind, unity)), render(crossoverPicture(kind, {}))) << kind;
    // Kind 5 has to look exactly like kind 1, curve included.
    EXPECT_EQ(render(crossoverPicture(1, unity)), render(crossoverPicture(5, unity)));
    EXPECT_TRUE(isBlank(render(crossoverPicture(6, unity))));
    EXPECT_EQ(crossoverPicture(6, unity).boundingRect(), QRect(0, 0, 65, 30));

    // The pixmap's contents are uninitialised, so its size is all that is checked.
    const QPixmap pixmap(32, 32);
    EXPECT_EQ(pixmapPicture(pixmap).boundingRect(), QRect(0, 0, 32, 32));
}

TEST(SignalFlowPictures, ResponsesAreDrawnInDecibelsAndZeroMagnitudeIsClippedAway)
{
    const QRect area(0, 0, 200, 100);
    // Draws one curve on a fresh transparent image, so a painted row can come from nothing but
    // that curve.
    const auto draw = [&](const Tebik::SampledResponse &curve) {
        QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        paintResponse(&painter, curve, area, QPen(Qt::black));
        painter.end();
        return image;
    };
    // 0 dB lies half way up, +10 dB a quarter from the top.
    const QList<int> unity = paintedRows(draw(flat(1.0)), area);
    ASSERT_FALSE(unity.isEmpty());
    // The tolerance of one row allows for where the pen's width falls on the pixel grid.
    EXPECT_NEAR(unity.first(), 50, 1);
    EXPECT_NEAR(unity.last(), 50, 1);
    // A magnitude of sqrt(10) is 20 * log10(3.162) = 10 dB.
    const QList<int> louder = paintedRows(draw(flat(std::sqrt(10.0))), area);
    ASSERT_FALSE(louder.isEmpty());
    EXPECT_NEAR(louder.first(), 25, 1);

    // Zero magnitude must give a finite level instead of minus infinity, so that the curve keeps
    // usable coordinates and is simply clipped.
    EXPECT_NEAR(Tebik::gainDb(0.0), -3076.5, 0.1);
    EXPECT_TRUE(isBlank(draw(flat(0.0)))) << "the floor level lies far below the area";
    // Nothing is drawn into the 3 pixels kept free at the edges.
    const QImage wide = draw(flat(1.0));
    // In an image 200 pixels wide the free columns are 0 to 2 and 197 to 199; columns 1 and 198
    // stand for them.
    for (int y = 0; y < 100; ++y) {
        EXPECT_EQ(qAlpha(wide.pixel(1, y)), 0);
        EXPECT_EQ(qAlpha(wide.pixel(198, y)), 0);
    }
}

namespace {

//! A target whose response is the angular frequency itself, to read the grid back.
class OmegaTarget : public Tebik::CrossoverTarget
{
public:
    // The magnitude is omega * sqrt(0.36 + 0.64) = omega. With both parts nonzero, code that took
    // the real part alone would give 0.6 * omega and be caught.
    std::complex<double> response(double omega) const override { return {0.6 * omega, 0.8 * omega}; }
    double lowerFrequency() const override { return 20.0; }
    double upperFrequency() const override { return 20000.0; }
};

} // namespace

TEST(SignalFlowPictures, CrossoverTargetsAreSampledOnTheThousandPointPlotGrid)
{
    EXPECT_TRUE(crossoverTargetMagnitudes({}).isEmpty());
    const OmegaTarget target;
    // The same target is passed twice by pointer, and the values are read from the second result,
    // so later entries are covered as well as the first.
    const QList<QList<double>> magnitudes = crossoverTargetMagnitudes({&target, &target});
    ASSERT_EQ(magnitudes.size(), 2);
    ASSERT_EQ(magnitudes.at(0).size(), 1000);
    constexpr double twoPi = 6.283185307179586;
    for (int k : {0, 1, 500, 998, 999}) {
        // The expected grid is logarithmic with both ends included: k = 0 gives 20 Hz, k = 999
        // gives 20000 Hz and k = 500 about 635 Hz. The tolerance below is relative, as the values
        // span a factor of 1000.
        const double f = 20.0 * std::pow(1000.0, k / 999.0);
        EXPECT_NEAR(magnitudes.at(1).at(k), twoPi * f, 1e-9 * twoPi * f) << k;
    }
}

TEST_F(Diagram, ABoxTextStaysAboveItsPictureAndShrinksOnlyWhenItMust)
{
    show({0, 1});
    Tebik::SampledResponse response;
    response.frequency = {20.0, 20000.0};
    response.values = {1.0, 1.0};
    // The input EQ is a standalone box, so the picture reaches it by its id; the other two boxes
    // tested here show how text is fitted in other places.
    diagram.setComponentPicture({InputEq, 0}, curvePicture(response));
    const QFont base = diagram.font();
    const QFontMetrics metrics(base);
    for (const ComponentId &id : {ComponentId{InputEq, 0}, ComponentId{Input, 0}, ComponentId{ChannelEq, 1}}) {
        SignalFlowElement *element = box(id);
        ASSERT_TRUE(element);
        const QRectF area = element->textArea(metrics);
        const QFont font = element->textFont(base);
        const QRectF text = QFontMetricsF(font).boundingRect(area, Qt::TextWordWrap, element->text());
        // The small allowance absorbs rounding in the floating-point layout, not a visible
        // overlap.
        EXPECT_LE(text.bottom(), area.bottom() + 1e-9) << element->text().toStdString();
        EXPECT_GE(font.pointSizeF(), 6.0);
        if (element->showsPicture()) {
            EXPECT_LE(area.bottom(), element->pictureOrigin(metrics).y()) << "the text runs under the picture";
        }
        // No smaller than it must be: half a point more would not fit, too high or a line too wide.
        if (font.pointSizeF() < base.pointSizeF()) {
            QFont larger = font;
            larger.setPointSizeF(font.pointSizeF() + 0.5);
            const QFontMetricsF metrics(larger);
            // Word wrapping can hide a line that is too wide by breaking it, so the widest line is
            // also measured unwrapped. Either excess, in height or in width, justifies the smaller
            // font.
            double widest = 0.0;
            for (const QString &line : element->text().split(QLatin1Char('\n')))
                widest = std::max(widest, metrics.horizontalAdvance(line));
            EXPECT_TRUE(metrics.boundingRect(area, Qt::TextWordWrap, element->text()).height() > area.height() ||
                        widest > area.width())
                << element->text().toStdString();
        }
    }
    EXPECT_LT(box({InputEq, 0})->textFont(base).pointSizeF(), base.pointSizeF()) << "two lines above a picture";
    EXPECT_TRUE(box({InputEq, 0})->showsPicture());
}

/*!
 * An input whose name is wider than its box in the diagram's font, while
 * the box would hold the name wrapped onto a third line: the text gets
 * smaller until each of its lines fits the box's width, so that it breaks
 * only where it says (never "User Choice" over a lone "1").
 */
TEST_F(Diagram, ABoxBreaksItsTextOnlyAtItsOwnLineBreaks)
{
    const QString name = QStringLiteral("User Choice 1");
    // Builds the diagram itself, because show() has a fixed input name.
    diagram.build(0, {0, 1}, name);
    diagram.resize(900, 400);
    diagram.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&diagram));
    SignalFlowElement *input = box({Input, 0});
    ASSERT_TRUE(input);
    QFont base = diagram.font();
    // Works in pixel sizes, so the search below can go up in whole steps. A font set this way has
    // no point size, and textFont() has to cope with that.
    base.setPixelSize(8);
    const QRectF area = input->textArea(QFontMetrics(base));
    // Finds the first pixel size at which the name no longer fits on one line, whatever font the
    // platform provides. The case therefore does not depend on particular metrics.
    while (QFontMetricsF(base).horizontalAdvance(name) <= area.width())
        base.setPixelSize(base.pixelSize() + 1);
    // Checks the premise: the wrapped text must still fit in height, otherwise the font would
    // shrink for that reason and the line width would go untested.
    ASSERT_LE(QFontMetricsF(base).boundingRect(area, Qt::TextWordWrap, input->text()).height(), area.height())
        << "the box is too low for the name on a third line: the case does not show";

    const QFont font = input->textFont(base);
    for (const QString &line : input->text().split(QLatin1Char('\n')))
        EXPECT_LE(QFontMetricsF(font).horizontalAdvance(line), area.width())
            << line.toStdString() << " in " << font.pixelSize() << " px of " << base.pixelSize();
    // One pixel more must make the name too wide, which shows that the text was shrunk no further
    // than needed.
    QFont larger = font;
    larger.setPixelSize(font.pixelSize() + 1);
    EXPECT_GT(QFontMetricsF(larger).horizontalAdvance(name), area.width()) << "smaller than it must be";
}

TEST(SignalFlowPictures, CrossoverCurvesKeepClearOfTheirLabels)
{
    const QRect inner = badgeRect().adjusted(1, 1, -1, -1);
    EXPECT_EQ(crossoverCurveArea(QString()), inner) << "no label: the whole badge";
    for (const QString &label : {QStringLiteral("FIR"), QStringLiteral("IIR")}) {
        // Uses the same area as the curve, the badge less one pixel on each side, so the two rects
        // can be compared directly.
        const QRect labelArea = badgeLabelArea(inner, label);
        ASSERT_FALSE(labelArea.isEmpty());
        EXPECT_TRUE(inner.contains(labelArea));
        // paintResponse keeps 3 pixels free on every side of the area.
        const QRect drawn = crossoverCurveArea(label).adjusted(3, 3, -3, -3);
        EXPECT_FALSE(drawn.intersects(labelArea)) << label.toStdString();
        EXPECT_GE(drawn.height(), 6) << "room for a response";
    }
}

/*!
 * Each badge's label against the badge as a box composes it over its fill,
 * measured on the box as painted: the label's ink (the pixel of its area
 * that stands out most) against the badge beside it, row by row. The badges
 * are translucent, so the box's fill in each state it shows a picture in
 * shows through them.
 */
TEST(SignalFlowPictures, EveryBadgeLabelReadsOnItsBadgeInEveryStateOfItsBox)
{
    const QRect badge = badgeRect();
    const QRect inner = badge.adjusted(1, 1, -1, -1);
    // The label's rect depends on the badge: FIR and IIR are placed inside the outline, the others
    // in the whole badge. The crossover badges get an empty response, so no curve can be mistaken
    // for the label's ink.
    const struct
    {
        const char *name;
        QPicture picture;
        const char *label;
        QRect labelRect;
    } badges[] = {
        {"limiter Simple", limiterModePicture(0), "Simple", badge},
        {"limiter 2 Band", limiterModePicture(1), "2 Band", badge},
        {"limiter Custom", limiterModePicture(2), "Custom", badge},
        {"limiter Off", limiterModePicture(3), "Off", badge},
        {"crossover Off", crossoverPicture(0, {}), "Off", badge},
        {"crossover FIR", crossoverPicture(1, {}), "FIR", inner},
        {"crossover FIR 2", crossoverPicture(2, {}), "FIR", inner},
        {"crossover IIR", crossoverPicture(3, {}), "IIR", inner},
        {"crossover FIR 5", crossoverPicture(5, {}), "FIR", inner},
    };
    SignalFlowElement box(QStringLiteral("Limiter"), ComponentId(Limiter, 0));
    for (const auto &kind : badges) {
        box.setPicture(kind.picture);
        for (const auto &[state, stateName] :
             {std::make_pair(Idle, "idle"), std::make_pair(Hovered, "hovered"), std::make_pair(Active, "active")}) {
            // Sets the state directly, so no scene or pointer is needed to see the box hovered or
            // active.
            box.setState(state);
            const QImage image = render(box);
            // render() paints the box centred in its image, in the painter's default font.
            const QPoint origin = QPoint(55, 35) + box.pictureOrigin(QFontMetrics(QFont()));
            const QRect label = badgeLabelArea(kind.labelRect, QString::fromLatin1(kind.label)).translated(origin);
            // Past a crossover badge's outline, left of the label.
            const int besideX = origin.x() + 2;
            // The reference column must lie outside the label, or the ink would be measured
            // against itself.
            ASSERT_LT(besideX, label.left()) << kind.name << ": no badge left beside the label to measure";
            // Begins with the corner pixel and keeps whichever pixel contrasts most with the badge
            // at mid-height. Antialiased edge pixels are thereby passed over in favour of the
            // solid part of a letter.
            QRgb ink = image.pixel(label.topLeft());
            const QRgb middle = image.pixel(besideX, label.center().y());
            for (int y = label.top(); y <= label.bottom(); ++y)
                for (int x = label.left(); x <= label.right(); ++x)
                    if (ZuvTest::contrast(image.pixel(x, y), middle) > ZuvTest::contrast(ink, middle))
                        ink = image.pixel(x, y);
            // Starting at the largest double makes the first row replace it, so worst is a colour
            // that was really measured.
            double least = std::numeric_limits<double>::max();
            QRgb worst = middle;
            for (int y = label.top(); y <= label.bottom(); ++y)
                if (ZuvTest::contrast(ink, image.pixel(besideX, y)) < least) {
                    least = ZuvTest::contrast(ink, image.pixel(besideX, y));
                    worst = image.pixel(besideX, y);
                }
            // The weakest row decides, so a badge whose brightness changes from top to bottom
            // cannot pass on its average.
            EXPECT_GE(least, 4.5) << kind.name << ", box " << stateName << ": "
                                  << QColor(ink).name().toStdString() << " on "
                                  << QColor(worst).name().toStdString();
        }
    }
}
