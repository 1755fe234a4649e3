#include "tebil/scenarioui/scenariouiregistration.h"

#include "tebil/scenario/scenariostyle.h"
#include "tebil/scenarioui/apoactionmanager.h"

#include "tebik/widgets/style/globalstyleparams.h"

namespace Tebil {

namespace {

//! No colour while there is no style object (at the very end of the program).
template<QColor (Tebik::GlobalStyleParams::*colour)() const>
QColor styleColour()
{
    const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    return style ? (style->*colour)() : QColor();
}

QColor cycleColour(int i)
{
    const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    return style ? style->cycleColour(i) : QColor();
}

QIcon themedIcon(const QString &name, int variant)
{
    // Icons come from the style's provider, which the application installs with its style.
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    return style && style->iconProvider() ? style->icon(name, variant) : QIcon();
}

} // namespace

void registerScenarioUiLibrary()
{
    static const bool done = [] {
        APOActionManager::registerFactory();
        ScenarioStyleSource source;
        source.cycleColour = &cycleColour;
        source.listenerObjectBorder = &styleColour<&Tebik::GlobalStyleParams::listenerObjectBorder>;
        source.listenerObjectBorderActive = &styleColour<&Tebik::GlobalStyleParams::listenerObjectBorderActive>;
        source.icon = &themedIcon;
        source.primaryCurveColour = &styleColour<&Tebik::GlobalStyleParams::primaryCurveColour>;
        setScenarioStyleSource(source);
        return true;
    }();
    (void)done;
}

} // namespace Tebil
