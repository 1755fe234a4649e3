/*
 * Runs the preset library's registration and then its own through a static initialiser, so later
 * calls do nothing.
 */
#include "tebik/dsp/dspregistration.h"

#include "tebik/dsp/complexcurve.h"
#include "tebik/preset/presetregistration.h"

#include <QMetaType>

namespace Tebik {

void registerDspLibrary()
{
    static const bool registered = [] {
        registerPresetLibrary();
        qRegisterMetaType<ComplexCurve>("Tebik::ComplexCurve");
        return true;
    }();
    Q_UNUSED(registered)
}

} // namespace Tebik
