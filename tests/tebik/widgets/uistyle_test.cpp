/*
 * Pins the colours, brushes, pens, curve pens, style sheet texts and fade keys of the widget
 * style. Colours are mostly compared as HSV text through one helper, so a failure prints four
 * readable numbers. Style sheets are tested in two ways: by their text, and by applying them to a
 * live widget while a message handler gathers what Qt reports. That handler is a plain function,
 * so it hands its findings to the test through a list at namespace level.
 */
#include "tebik/widgets/plots/curvestyle.h"
#include "tebik/widgets/style/uistyle.h"

#include "testutil.h"

#include <QGradient>
#include <QProgressBar>
#include <QWidget>

namespace {

// QColor's == compares the colour model too, so an HSV and an RGB colour that look alike are
// unequal. The text avoids this, since the getters convert first.
QString hsvText(const QColor &c)
{
    return QStringLiteral("%1,%2,%3,%4").arg(c.hsvHue()).arg(c.hsvSaturation()).arg(c.value()).arg(c.alpha());
}

TEST(StyleColours, FirstLastAndAlpha)
{
    EXPECT_EQ(hsvText(Tebik::designerTableLightColour), "37,5,235,255");
    EXPECT_EQ(hsvText(Tebik::pickerBackgroundColour), "217,79,43,180");
    // Compared as a QColor, so the model counts here: a white stored as HSV would fail.
    EXPECT_EQ(Tebik::routingTableTextColour, QColor(Qt::white));
    EXPECT_EQ(Tebik::cusConCreatorMarkColour, QColor(Qt::green));
    EXPECT_EQ(hsvText(Tebik::signalFlowBlueBrushFaint.color()), "217,217,166,100");
    EXPECT_EQ(Tebik::signalFlowRedBrush.style(), Qt::SolidPattern);
}

TEST(StyleBrushes, GradientsRunTopToBottom)
{
    const QGradient *highlight = Tebik::signalFlowHighlightBrush.gradient();
    // gradient() is null for a brush without one, so the test has to stop here before it
    // dereferences.
    ASSERT_NE(highlight, nullptr);
    ASSERT_EQ(highlight->type(), QGradient::LinearGradient);
    // The cast relies on the type asserted just above.
    const auto *linear = static_cast<const QLinearGradient *>(highlight);
    EXPECT_EQ(linear->start(), QPointF(0, -20));
    EXPECT_EQ(linear->finalStop(), QPointF(0, 20));
    ASSERT_EQ(linear->stops().size(), 2);
    EXPECT_EQ(linear->stops().first().second, QColor(Qt::white));
    EXPECT_EQ(hsvText(linear->stops().last().second), "54,5,253,255");

    const QGradient *element = Tebik::signalFlowElementBrushLight.gradient();
    ASSERT_NE(element, nullptr);
    // Value falls from 240 at the first stop to 230 at the last, so the element darkens towards
    // its end.
    EXPECT_EQ(hsvText(element->stops().first().second), "37,5,240,255");
    EXPECT_EQ(hsvText(element->stops().last().second), "37,10,230,255");

    const QGradient *background = Tebik::signalFlowBackgroundBrush.gradient();
    ASSERT_NE(background, nullptr);
    ASSERT_EQ(background->type(), QGradient::RadialGradient);
    const auto *radial = static_cast<const QRadialGradient *>(background);
    EXPECT_EQ(radial->radius(), 350.0);
    EXPECT_EQ(radial->focalPoint(), QPointF(0, -70));
}

TEST(StylePens, DotPenSwitchPenAndDefaults)
{
    const QPen &dot = Tebik::routingTableDotPen;
    EXPECT_EQ(dot.color(), QColor(107, 193, 72));
    EXPECT_EQ(dot.widthF(), 1.0);
    EXPECT_EQ(dot.style(), Qt::DotLine);
    // Square caps and bevel joins are what a QPen has when it is given neither.
    EXPECT_EQ(dot.capStyle(), Qt::SquareCap);
    EXPECT_EQ(dot.joinStyle(), Qt::BevelJoin);

    const QPen &sw = Tebik::signalFlowSwitchPen;
    EXPECT_EQ(hsvText(sw.color()), "37,5,250,255");
    EXPECT_EQ(sw.widthF(), 2.0);
    EXPECT_EQ(sw.style(), Qt::SolidLine);

    EXPECT_EQ(hsvText(Tebik::signalFlowPen.color()), "37,5,240,255");
    EXPECT_EQ(Tebik::signalFlowPen.style(), Qt::SolidLine);
}

TEST(StyleCurves, NetPenHueFollowsOutputChannel)
{
    // With 1 in the middle the last number turns the hue: 0 gives 37 and 1 gives 97. With 0 in the
    // middle the pen is the near-white 37,5,250, even though the last number is 3.
    EXPECT_EQ(hsvText(Tebil::curvePen({4, 1, 0}).color()), "37,245,210,255");
    EXPECT_EQ(hsvText(Tebil::curvePen({4, 1, 1}).color()), "97,245,210,255");
    EXPECT_EQ(hsvText(Tebil::curvePen({4, 0, 3}).color()), "37,5,250,255");
}

TEST(StyleSheets, ExactTexts)
{
    EXPECT_EQ(Tebik::floatingLabelStyle,
              "QWidget {background: rgba(51,43,31,180);border-radius: 2;}QLabel {color: rgb(242, 240, 237);"
              "background: transparent;}");
    // The runs of spaces belong to the expected text.
    EXPECT_EQ(Tebik::resourceBarStyleRed,
              "QProgressBar { text-align: center;} QProgressBar::chunk {               background-color: "
              "rgba(243, 35, 35, 0.95);               margin: 2px;}");
    EXPECT_EQ(Tebik::warningTextStyle, "\n\t\tcolor: rgb(170, 0, 90);\n");
    EXPECT_TRUE(Tebik::designerStyleSheet.startsWith("QTableView QCheckBox {\n\tspacing: 0;\n}\n"));
    EXPECT_TRUE(Tebik::designerStyleSheet.endsWith("QLabel[isWarning=\"true\"] {\n\tcolor: red;\n\tfont-weight: bold;\n}\n"));
    // Counting the opening braces notices a rule lost in the middle, which the checks of start and
    // end can't see.
    EXPECT_EQ(Tebik::designerStyleSheet.count(QLatin1Char('{')), 16);
}

QStringList gWarnings;
void collectWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg)
        gWarnings.append(message);
}

TEST(StyleSheets, SheetsParseWithoutWarnings)
{
    gWarnings.clear();
    // No ASSERT may stand between here and the restoring call: its early return would leave the
    // collector installed for later tests.
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    for (const QString *sheet : {&Tebik::designerStyleSheet, &Tebik::floatingLabelStyle, &Tebik::phaseOverlayStyle,
                                 &Tebik::resourceBarStyleYellow, &Tebik::eqTableHoverStyle}) {
        QWidget host;
        host.setStyleSheet(*sheet);
        // Declared after its parent, the bar is destroyed first, so host never tries to delete an
        // object on the stack.
        QProgressBar bar(&host);
        // Polishing makes Qt resolve the inherited sheet for the bar without showing a window.
        bar.ensurePolished();
    }
    qInstallMessageHandler(previous);
    EXPECT_TRUE(gWarnings.isEmpty()) << gWarnings.join('\n').toStdString();
}

TEST(StyleAnimation, ChannelFadeKeyValues)
{
    const QVariantAnimation::KeyValues &keys = Tebik::channelFadeKeyValues;
    ASSERT_EQ(keys.size(), 3);
    EXPECT_EQ(keys.first().first, 0.0);
    EXPECT_EQ(keys.first().second.toDouble(), 1.0);
    EXPECT_EQ(keys.at(1).first, 0.7);
    EXPECT_EQ(keys.last().second.toDouble(), 0.0);
}

} // namespace
