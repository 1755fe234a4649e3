/*
 * Answers each colour and icon request from one installed ScenarioStyleSource, looking at its
 * function pointer on every call and using a plain value where that pointer is null. Installing a
 * source replaces the whole struct, so members left null return to their fallbacks.
 */
#include "tebil/scenario/scenariostyle.h"

#include <cmath>

namespace Tebil {

namespace {

ScenarioStyleSource &source()
{
    static ScenarioStyleSource installed;
    return installed;
}

} // namespace

void setScenarioStyleSource(const ScenarioStyleSource &styleSource)
{
    source() = styleSource;
}

QColor scenarioCycleColour(int i)
{
    if (source().cycleColour)
        return source().cycleColour(i);
    // The style's own default cycle: hue steps of 97.5 degrees from yellow.
    const QColor base(Qt::yellow);
    // Yellow has hue 60: i = 1 gives 60 + 97 = 157, and i = 4 gives 60 + 390 = 450, which wraps to
    // 90.
    const int hue = (base.hue() + static_cast<int>(std::trunc(i * 97.5))) % 360;
    return QColor::fromHsv(hue, base.saturation(), base.value(), 255);
}

QColor listenerObjectBorderColour()
{
    return source().listenerObjectBorder ? source().listenerObjectBorder() : QColor(Qt::lightGray);
}

QColor listenerObjectBorderActiveColour()
{
    return source().listenerObjectBorderActive ? source().listenerObjectBorderActive() : QColor(Qt::white);
}

QColor primaryCurveColour()
{
    return source().primaryCurveColour ? source().primaryCurveColour() : QColor(Qt::white);
}

QIcon scenarioIcon(const QString &name, int variant)
{
    return source().icon ? source().icon(name, variant) : QIcon();
}

} // namespace Tebil
