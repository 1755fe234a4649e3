/*
 * Defines shared colours, brushes, pens, style-sheet texts and a fade curve as namespace-scope
 * constants. They are built during static initialisation, top to bottom, normally before main()
 * makes an application object, so an initialiser here may use only constants that stand above it
 * and must not need QApplication. The order against other source files' globals is not fixed,
 * which also binds the Tebil functions called here.
 */
#include "tebik/widgets/style/uistyle.h"

#include "tebik/widgets/plots/curvestyle.h"

#include <QRadialGradient>

namespace Tebik {

namespace {

QBrush backgroundBrush()
{
    // The focal point lies 70 above the centre, well inside the radius of 350, so the brightest
    // spot sits above the origin. The value falls from 250 there to 220 at the circle and stays
    // 220 beyond it, as gradients pad by default.
    QRadialGradient gradient(QPointF(0, 0), 350, QPointF(0, -70));
    gradient.setColorAt(0, QColor::fromHsv(37, 5, 250));
    gradient.setColorAt(1, QColor::fromHsv(37, 5, 220));
    return QBrush(gradient);
}

QBrush highlightBrush()
{
    return Tebil::verticalGradientBrush(QColor(Qt::white), QColor::fromHsv(54, 5, 253), 20);
}

} // namespace

// Saturation and value run to 255, not 100: a saturation of 5 is about 2 %, so this is a barely
// warm grey, roughly RGB 235, 233, 230.
const QColor designerTableLightColour = QColor::fromHsv(37, 5, 235);
const QColor designerTableDarkColour = QColor::fromHsv(37, 5, 80);
const QColor filterTableTextColour = QColor(Qt::black);
const QColor eqPlotCurveColour = QColor::fromHsv(217, 79, 43);
// Repeats the hue, saturation and value of eqPlotCurveColour with an alpha of 180, about 71 %
// opaque; the two are separate literals and do not follow each other.
const QColor pickerBackgroundColour = QColor::fromHsv(217, 79, 43, 180);
const QColor pickerTextColour = QColor::fromHsv(217, 25, 245);
const QColor signalFlowLineColour = QColor::fromHsv(37, 10, 60);
const QColor signalFlowTextColour = QColor::fromHsv(37, 2, 2);
const QColor signalFlowFrameColour = QColor::fromHsv(37, 5, 5);
const QColor signalFlowShadeColour = QColor::fromHsv(37, 10, 10);
const QColor cusConCreatorMarkColour = QColor(Qt::green);
const QColor routingTableTextColour = QColor(Qt::white);

const QBrush signalFlowBlueBrush(QColor::fromHsv(217, 217, 166, 200));
// The faint brushes differ from their full ones in alpha alone, 100 instead of 200, so a change of
// hue has to be made in both.
const QBrush signalFlowBlueBrushFaint(QColor::fromHsv(217, 217, 166, 100));
const QBrush signalFlowGreenBrush(QColor::fromHsv(127, 217, 166, 200));
const QBrush signalFlowGreenBrushFaint(QColor::fromHsv(127, 217, 166, 100));
const QBrush signalFlowRedBrush(QColor::fromHsv(0, 217, 166, 200));
const QPen signalFlowPen(QColor::fromHsv(37, 5, 240));
const QBrush signalFlowBackgroundBrush = backgroundBrush();
const QBrush signalFlowElementBrush =
    Tebil::verticalGradientBrush(QColor::fromHsv(37, 5, 230), QColor::fromHsv(37, 10, 220), 20);
// Both ends have a value 10 higher than in signalFlowElementBrush, which keeps the same contrast
// across the element.
const QBrush signalFlowElementBrushLight =
    Tebil::verticalGradientBrush(QColor::fromHsv(37, 5, 240), QColor::fromHsv(37, 10, 230), 20);
const QBrush signalFlowHighlightBrush = highlightBrush();
const QBrush signalFlowElementDarkBrush(QColor::fromHsv(37, 5, 160));
// Copied once at initialisation; a pen that curvePen() would give later for this curve does not
// reach it.
const QPen signalFlowSwitchPen = Tebil::curvePen(Tebil::FullCurveId{4, 0, 0});
const QPen routingTableDotPen(QBrush(QColor(107, 193, 72)), 1.0, Qt::DotLine, Qt::SquareCap, Qt::BevelJoin);

// A QLabel is a QWidget too, so the first rule also matches labels inside the widget and would
// paint the translucent ground twice. The second rule clears it, and must stay second: both
// selectors weigh the same, so the later one wins.
const QString floatingLabelStyle = QStringLiteral("QWidget {background: rgba(51,43,31,180);border-radius: 2;}QLabel {color: rgb(242, 240, 237);background: transparent;}");
const QString phaseOverlayStyle = QStringLiteral("background-color: rgba(0, 0, 0, 0.8);color: rgb(232, 249, 255);border-radius: 2;padding: 2px;");
// The three bar styles differ only in the chunk's colour and opacity; a change to alignment or
// margin belongs in all of them.
const QString resourceBarStyleYellow = QStringLiteral("QProgressBar { text-align: center;} QProgressBar::chunk {               background-color: rgba(243, 243, 35, 0.85);               margin: 2px;}");
const QString resourceBarStyleBlue = QStringLiteral("QProgressBar { text-align: center;} QProgressBar::chunk {               background-color: rgba(69, 130, 230, 0.65);               margin: 2px;}");
const QString resourceBarStyleRed = QStringLiteral("QProgressBar { text-align: center;} QProgressBar::chunk {               background-color: rgba(243, 35, 35, 0.95);               margin: 2px;}");
// The transparent border takes the same 1 px as the hover border, so a cell's content does not
// shift when the pointer enters it. The hover rule wins although it stands first, because its
// extra state makes it more specific.
const QString eqTableHoverStyle = QStringLiteral("QTableView::item:hover { border: 1px solid rgb(202, 206, 235); margin: 0;}QTableView::item { border: 1px solid rgba(0,0,0,0); margin: 0;}");
const QString warningTextStyle = QStringLiteral("\n\t\tcolor: rgb(170, 0, 90);\n");

// The bracketed conditions match widget properties, which Qt reads when it polishes a widget:
// after changing one such as isRangeViolated, the widget must be polished again to show it.
// "Tebik--" is the style-sheet spelling of the namespace prefix "Tebik::".
const QString designerStyleSheet = QStringLiteral(
    "QTableView QCheckBox {\n"
    "\tspacing: 0;\n"
    "}\n"
    "QTableView QCheckBox::indicator {\n"
    "\twidth: 25px;\n"
    "\theight: 25px;\n"
    "}\n"
    "QwtPlotCanvas {\n"
    "\tborder: 0;\n"
    "\tbackground: #03151B;\n"
    "}\n"
    "QwtScaleWidget[isEdited=\"true\"] {\n"
    "\tborder-radius: 2;\n"
    "\tborder: 1px solid #aaa;\n"
    "}\n"
    "QAbstractSpinBox[isRangeViolated=\"true\"] {\n"
    "\tbackground-color: rgba(243, 243, 35, 0.85);\n"
    "\tcolor: black;\n"
    "\theight: 18px;\n"
    "}\n"
    "LimiterThresholdComponent[isRangeViolated=\"true\"] QAbstractSpinBox {\n"
    "\tcolor: red;\n"
    "\tbackground-color: rgba(243, 243, 35, 0.85);\n"
    "}\n"
    "QLineEdit[acceptableInput=\"false\"] {\n"
    "\tborder: 1px solid red;\n"
    "}\n"
    "QLineEdit[isAutomatic=\"true\"] {\n"
    "\tcolor: #994;\n"
    "\tbackground-color: white;\n"
    "}\n"
    "QPushButton[muteButton=\"true\"] {\n"
    "\tborder: 3px solid white;\n"
    "\tborder-radius: 2;\n"
    "}\n"
    "QPushButton[muteButton=\"true\"]:checked {\n"
    "\tborder-color: red;\n"
    "}\n"
    "QPushButton[muteButton=\"true\"]:pressed {\n"
    "\tborder-color: #ffaa77;\n"
    "}\n"
    "QPushButton[muteButton=\"true\"]:hover {\n"
    "\tborder-color: #ffffdd;\n"
    "}\n"
    "QPushButton[muteButton=\"true\"]:checked:hover {\n"
    "\tborder-color: #ff3333;\n"
    "}\n"
    "Tebik--AccordeonWidgetItem > QPushButton {\n"
    "\tborder-radius: 2;\n"
    "\tborder: 1px solid #aaa;\n"
    "\tbackground-color: #ccc;\n"
    "\ttext-align: left;\n"
    "\tpadding: 3px;\n"
    "}\n"
    "Tebik--AccordeonWidgetItem > QPushButton:checked {\n"
    "\tbackground-color: #fdfdfd;\n"
    "}\n"
    "QLabel[isWarning=\"true\"] {\n"
    "\tcolor: red;\n"
    "\tfont-weight: bold;\n"
    "}\n");

// Holds 1.0 for the first 70 % of the run, then falls to 0; with linear easing it is 0.5 at step
// 0.85. Keep the values doubles, since QVariantAnimation interpolates only between values of one
// type.
const QVariantAnimation::KeyValues channelFadeKeyValues{
    {0.0, QVariant(1.0)}, {0.7, QVariant(1.0)}, {1.0, QVariant(0.0)}};

} // namespace Tebik
