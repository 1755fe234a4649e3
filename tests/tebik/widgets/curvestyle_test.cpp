/*
 * Pins the pens and brushes that the curve style functions derive from a curve id, made of a kind,
 * a side (input or output) and a channel. Colours are compared as HSV text because the scheme is
 * built on hue: an output channel moves the hue, while the kind decides saturation, value, width
 * and line style. A table fixes sample ids exactly, and the loops over kinds then check the rules
 * that hold between ids. Kinds without a style of their own are covered too, as they must still
 * give a visible pen.
 */
#include "tebik/widgets/plots/curvestyle.h"

#include "testutil.h"

#include <QGradient>

namespace {

using Id = Tebil::FullCurveId;

// Joins the components into one string, so a single comparison covers the whole colour and a
// failure prints every component.
QString hsvText(const QColor &c)
{
    return QStringLiteral("%1,%2,%3,%4").arg(c.hsvHue()).arg(c.hsvSaturation()).arg(c.value()).arg(c.alpha());
}

//! Every curve pen: solid brush of its colour, square cap, bevel join.
void expectPenShape(const QPen &pen)
{
    EXPECT_EQ(pen.brush().style(), Qt::SolidPattern);
    EXPECT_EQ(pen.brush().color(), pen.color());
    EXPECT_EQ(pen.capStyle(), Qt::SquareCap);
    EXPECT_EQ(pen.joinStyle(), Qt::BevelJoin);
}

} // namespace

TEST(CurveStyle, PensByKindAndSide)
{
    struct Row
    {
        Id id;
        const char *hsv;
        qreal width;
        Qt::PenStyle style;
    };
    // Output hues are 37 + 60 * channel: channel 0 gives 37, channel 2 gives 157 and channel 5
    // gives 337. Inputs stay at hue 37 with a saturation of 5, nearly grey, whatever their
    // channel. ExtraCurve is the exception, with the same colour on both sides.
    const QList<Row> rows{
        {{Id::Measurement, Id::Output, 0}, "37,135,210,255", 2.0, Qt::DotLine},
        {{Id::Measurement, Id::Input, 2}, "37,5,220,255", 2.0, Qt::DotLine},
        {{Id::Iir, Id::Output, 1}, "97,135,210,255", 1.0, Qt::DashLine},
        {{Id::Fir, Id::Output, 2}, "157,135,210,255", 1.0, Qt::DashDotLine},
        {{Id::Net, Id::Output, 0}, "37,245,210,255", 2.0, Qt::SolidLine},
        {{Id::Net, Id::Input, 0}, "37,5,250,255", 2.0, Qt::SolidLine},
        {{Id::NetFilter, Id::Output, 5}, "337,245,210,255", 1.0, Qt::SolidLine},
        {{Id::NetFilterPlusAmp, Id::Input, 1}, "37,5,250,255", 2.0, Qt::DashLine},
        {{Id::Sum, Id::Output, 3}, "217,135,210,255", 1.0, Qt::SolidLine},
        {{Id::ExtraCurve, Id::Input, 4}, "217,90,200,255", 2.0, Qt::SolidLine},
        {{Id::ExtraCurve, Id::Output, 3}, "217,90,200,255", 2.0, Qt::SolidLine},
        {{Id::MasterEq, Id::Output, 0}, "37,135,210,255", 1.0, Qt::DashLine},
        {{Id::RoomEq, Id::Output, 1}, "97,135,210,255", 1.0, Qt::DashLine},
        {{Id::RoomEq, Id::Input, 0}, "37,5,250,255", 1.0, Qt::DashLine},
        {{Id::Target, Id::Output, 4}, "277,135,210,255", 2.0, Qt::DotLine},
        {{Id::Target, Id::Input, 0}, "37,5,250,255", 2.0, Qt::DotLine},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.id.toString().toStdString());
        const QPen pen = Tebil::curvePen(row.id);
        EXPECT_EQ(hsvText(pen.color()), QString::fromLatin1(row.hsv));
        EXPECT_EQ(pen.widthF(), row.width);
        EXPECT_EQ(pen.style(), row.style);
        expectPenShape(pen);
    }
}

TEST(CurveStyle, OutputChannelsDifferOnlyInHue)
{
    // Walks the kinds as integers, so it relies on the values from Measurement to Target being the
    // range to cover.
    for (int kind = Id::Measurement; kind <= Id::Target; ++kind) {
        SCOPED_TRACE(kind);
        const QPen first = Tebil::curvePen({kind, Id::Output, 0});
        const QPen second = Tebil::curvePen({kind, Id::Output, 1});
        EXPECT_EQ(first.widthF(), second.widthF());
        EXPECT_EQ(first.style(), second.style());
        EXPECT_EQ(first.color().hsvSaturation(), second.color().hsvSaturation());
        EXPECT_EQ(first.color().value(), second.color().value());
        // ExtraCurve has a colour of its own, hue 217 in the table above, so the channel hues are
        // not expected of it.
        if (kind == Id::ExtraCurve)
            continue;
        EXPECT_EQ(first.color().hsvHue(), 37);
        EXPECT_EQ(second.color().hsvHue(), 97);
    }
    EXPECT_EQ(Tebil::outputNetCurvePen(3), Tebil::curvePen({Id::Net, Id::Output, 3}));
}

TEST(CurveStyle, KindsWithoutStyleStillDraw)
{
    // The casts give the braced list one element type, without which the loop could not deduce it.
    // 13 and -1 go in as plain numbers to show that an id needs no named kind to be drawn.
    for (int kind : {int(Id::PreFir), int(Id::Crossover), 13, -1}) {
        SCOPED_TRACE(kind);
        const QPen pen = Tebil::curvePen({kind, Id::Output, 2});
        EXPECT_NE(pen.style(), Qt::NoPen);
        EXPECT_GT(pen.widthF(), 0.0);
        // The channel still counts without a style: channel 2 gives 37 + 2 * 60 = 157.
        EXPECT_EQ(pen.color().hsvHue(), 157);
        expectPenShape(pen);
    }
}

TEST(CurveStyle, BrushesOnlyForFilterAndEqKinds)
{
    // These kinds are filled below or around their curve; any other number in the loop, -1 and 13
    // included, must give no brush.
    const QList<int> filled{Id::Iir, Id::Fir, Id::NetFilter, Id::NetFilterPlusAmp, Id::MasterEq, Id::RoomEq};
    for (int kind = -1; kind <= 13; ++kind) {
        SCOPED_TRACE(kind);
        const QBrush output = Tebil::curveBrush({kind, Id::Output, 1});
        const QBrush input = Tebil::curveBrush({kind, Id::Input, 1});
        if (!filled.contains(kind)) {
            EXPECT_EQ(output.style(), Qt::NoBrush);
            EXPECT_EQ(input.style(), Qt::NoBrush);
            continue;
        }
        EXPECT_EQ(output.style(), Qt::SolidPattern);
        // An alpha of 40 out of 255 is about 16 % opacity, so overlapping fills and the grid stay
        // visible through it.
        EXPECT_EQ(hsvText(output.color()), "97,130,200,40");
        EXPECT_EQ(hsvText(input.color()), "37,5,200,40");
    }
}

TEST(CurveStyle, FirCoefficientPenIsTheSameForEveryKind)
{
    for (int kind = Id::Measurement; kind <= Id::Target; ++kind) {
        SCOPED_TRACE(kind);
        const QPen output = Tebil::firCoefficientPen({kind, Id::Output, 2});
        const QPen input = Tebil::firCoefficientPen({kind, Id::Input, 2});
        // Channel 2 again gives hue 157. The input differs in value as well, 90 against 200, so it
        // is much darker.
        EXPECT_EQ(hsvText(output.color()), "157,130,200,255");
        EXPECT_EQ(hsvText(input.color()), "37,5,90,255");
        for (const QPen &pen : {output, input}) {
            EXPECT_EQ(pen.widthF(), 1.0);
            EXPECT_EQ(pen.style(), Qt::SolidLine);
            expectPenShape(pen);
        }
    }
}

TEST(CurveStyle, VerticalGradientSpansTheHalfHeight)
{
    const QBrush brush = Tebil::verticalGradientBrush(Qt::red, Qt::blue, 7);
    const QGradient *gradient = brush.gradient();
    // gradient() returns null for a brush without a gradient, so the test has to stop here before
    // it dereferences the pointer.
    ASSERT_NE(gradient, nullptr);
    ASSERT_EQ(gradient->type(), QGradient::LinearGradient);
    // The type check above is what makes this cast valid; QGradient has no virtual functions, so
    // dynamic_cast is not available.
    const auto *linear = static_cast<const QLinearGradient *>(gradient);
    // The argument is half the height, measured from y = 0: 7 gives a span of 14 from -7 to 7,
    // with the first colour at the top because y grows downwards.
    EXPECT_EQ(linear->start(), QPointF(0, -7));
    EXPECT_EQ(linear->finalStop(), QPointF(0, 7));
    EXPECT_EQ(linear->stops(), (QGradientStops{{0.0, QColor(Qt::red)}, {1.0, QColor(Qt::blue)}}));
}
