#pragma once

#include <QBrush>
#include <QColor>
#include <QPen>
#include <QString>
#include <QVariantAnimation>

// Fixed colours, brushes, pens and style sheets of the Designer windows, the
// signal-flow diagram, the custom-controller creator and the line-controller
// tabs. Built before main, never changed.

namespace Tebik {

extern const QColor designerTableLightColour;
extern const QColor designerTableDarkColour;
extern const QColor filterTableTextColour;
extern const QColor eqPlotCurveColour;
extern const QColor pickerBackgroundColour;
extern const QColor pickerTextColour;
extern const QColor signalFlowLineColour;
extern const QColor signalFlowTextColour;
extern const QColor signalFlowFrameColour;
extern const QColor signalFlowShadeColour;
extern const QColor cusConCreatorMarkColour;
extern const QColor routingTableTextColour;

extern const QBrush signalFlowBlueBrush;
extern const QBrush signalFlowBlueBrushFaint;
extern const QBrush signalFlowGreenBrush;
extern const QBrush signalFlowGreenBrushFaint;
extern const QBrush signalFlowRedBrush;
extern const QPen signalFlowPen;
extern const QBrush signalFlowBackgroundBrush;
extern const QBrush signalFlowElementBrush;
extern const QBrush signalFlowElementBrushLight;
extern const QBrush signalFlowHighlightBrush;
extern const QBrush signalFlowElementDarkBrush;
extern const QPen signalFlowSwitchPen;
extern const QPen routingTableDotPen;

extern const QString floatingLabelStyle;
extern const QString phaseOverlayStyle;
extern const QString resourceBarStyleYellow;
extern const QString resourceBarStyleBlue;
extern const QString resourceBarStyleRed;
extern const QString eqTableHoverStyle;
extern const QString warningTextStyle;
extern const QString designerStyleSheet;

//! Full for 70 % of the run, then down to 0.
extern const QVariantAnimation::KeyValues channelFadeKeyValues;

} // namespace Tebik
