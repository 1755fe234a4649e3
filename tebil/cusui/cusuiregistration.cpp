/*
 * Connects the custom-control tables to the global style by handing over functions that look the
 * style object up at each call, so no pointer to it is kept.
 */
#include "tebil/cusui/cusuiregistration.h"

#include "tebil/cus/cusregistration.h"
#include "tebil/cus/cusstyle.h"

#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/guihelpers.h"

namespace Tebil {
namespace Cus {

namespace {

//! No colour while there is no style object (at the very end of the program).
template<QColor (Tebik::GlobalStyleParams::*colour)() const>
QColor styleColour()
{
    const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    return style ? (style->*colour)() : QColor();
}

} // namespace

void registerCusUiLibrary()
{
    // The initialiser of a local static runs once, even when several threads make the first call
    // together; later calls find it done and change nothing.
    static const bool registered = [] {
        registerCusLibrary();
        StyleSource source;
        source.weakColour = &styleColour<&Tebik::GlobalStyleParams::tableFontColourWeak>;
        source.semiAlertColour = &styleColour<&Tebik::GlobalStyleParams::semiAlertFontColor>;
        source.alertColour = &styleColour<&Tebik::GlobalStyleParams::alertFontColor>;
        source.itemViewTextSize = &Tebik::itemViewTextSize;
        setStyleSource(source);
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace Cus
} // namespace Tebil
