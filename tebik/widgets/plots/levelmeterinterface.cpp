/*
 * Recolours a meter from the global style through the virtual setColours, so one mute switch
 * serves plain meters and those with a scale.
 */
#include "tebik/widgets/plots/levelmeterinterface.h"

#include "tebik/widgets/style/globalstyleparams.h"

namespace Tebik {

LevelMeterInterface::~LevelMeterInterface() = default;

void LevelMeterInterface::setMuteStyle(bool muted)
{
    const GlobalStyleParams *style = GlobalStyleParams::instance();
    // Without a style the meter keeps its present colours.
    if (!style)
        return;
    if (muted) {
        setColours(style->meterLevelMuteLow(), style->meterLevelMuteMid(), style->meterLevelMuteLimit(),
                   style->meterLevelColourSection());
    } else {
        setColours(style->meterLevelLow(), style->meterLevelMid(), style->meterLevelLimit(),
                   style->meterLevelColourSection());
    }
}

} // namespace Tebik
