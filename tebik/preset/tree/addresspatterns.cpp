/*
 * Parses fixed texts into the address lists that pick out preset items for validation, user
 * presets and Designer tabs. DPreset::items expands such a list pattern by pattern, so the order
 * written here is the order of the results, and an item matched by two patterns comes out twice. A
 * tag is spelled out in each list that needs it, so renaming one means searching all of them.
 */
#include "tebik/preset/tree/addresspatterns.h"

namespace Tebik {

namespace {

// The pieces of a multi-line literal are joined before parsing, so a comma missing between two of
// them would run two addresses together.
TIBAList patterns(const char *text)
{
    return TIBAList::fromString(QString::fromLatin1(text));
}

} // namespace

const TIBAList outputInputRefPattern = patterns("/device/output[*]/input-ref");
const TIBAList inputTypePattern = patterns("/device/input[*]/inputtype");
const TIBAList inputsPattern = patterns("/device/input[*]");
const TIAddr inputFirAddress = TIAddr::fromString(QStringLiteral("/device/input/fir"));

// The first two locks sit on the device, the other three on each xover-lock child.
// crossoverTabValuePatterns repeats all five.
const TIBAList lockFlagPatterns = patterns("/device/delay-locked, /device/spl-locked,"
                                           " /device/xover-lock[*]/frequency-locked,"
                                           " /device/xover-lock[*]/order-locked,"
                                           " /device/xover-lock[*]/characteristic-locked");

const TIBAList devPresetValidationPatterns = patterns("/device/output[*]/crossover-fir/target-delay,"
                                                      " /device/output[*]/band-peaklimiter[*]/threshold-vpk,"
                                                      " /device/output[*]/peaklimiter/threshold-vpk");

// Picks the channel items themselves; the two lists below pick what lies under them, plus some
// items outside the channels.
const TIBAList userPresetChannelPatterns = patterns("/device/input[*], /device/output[*]");

// Inputs contribute delay, outputs post-fir-delay; an output's plain delay belongs to
// basicTabValuePatterns.
const TIBAList userPresetValuePatterns = patterns("/device/input[*]/gain, /device/input[*]/mute,"
                                                  " /device/input[*]/delay, /device/output[*]/mute,"
                                                  " /device/output[*]/post-fir-delay, /device/output[*]/gain,"
                                                  " /device/output[*]/phase-inversion, /device/stereo-link[*],"
                                                  " /device/name");

// Shares no entry with the value list above. is-special is named separately for outputs, EQ bands
// and filters, since a pattern selects only the level it spells out.
const TIBAList userPresetStructurePatterns = patterns("/device/input[*]/inputtype, /device/output[*]/is-special,"
                                                      " /device/output[*]/inputtype,"
                                                      " /device/input[*]/eq[*]/is-special,"
                                                      " /device/output[*]/eq[*]/is-special,"
                                                      " /device/output[*]/filter[*]/is-special,"
                                                      " /device/output[*]/filter[*]/max-order,"
                                                      " /device/hardwareoutput[*]/output-map");

const TIBAList basicTabValuePatterns = patterns("/device/output[*]/delay, /device/auto-pre-delay,"
                                                " /device/output[*]/measurement-id,"
                                                " /device/output[*]/is-eq-pre-fir");
// Takes each EQ band as a whole, so a new leaf under a band needs no entry here.
const TIBAList basicTabSubtreePatterns = patterns("/device/output[*]/eq[*]");

// Names the crossover-fir leaves one by one, so a leaf added there is left out until it is listed.
// Its eq children are absent because the subtree list below covers them.
const TIBAList crossoverTabValuePatterns = patterns(
    "/device/xover-type, /device/output[*]/crossover-fir/active,"
    " /device/output[*]/crossover-fir/low-pass-only, /device/output[*]/crossover-fir/characteristic[*],"
    " /device/output[*]/crossover-fir/order[*], /device/output[*]/crossover-fir/frequency[*],"
    " /device/output[*]/crossover-fir/target-delay, /device/output[*]/crossover-fir/taps,"
    " /device/output[*]/crossover-fir/smoothing-oct-fraction,"
    " /device/output[*]/crossover-fir/equalize-measurement, /device/output[*]/crossover-fir/target-spl,"
    " /device/output[*]/crossover-fir/ir-windowing, /device/output[*]/crossover-fir/use-optimizer,"
    " /device/output[*]/crossover-fir/window-parameter[*], /device/output[*]/crossover-fir/window-type[*],"
    " /device/output[*]/phase-inversion, /device/delay-locked, /device/spl-locked,"
    " /device/xover-lock[*]/frequency-locked, /device/xover-lock[*]/order-locked,"
    " /device/xover-lock[*]/characteristic-locked, /device/xover-lock[*]/overlap-active,"
    " /device/xover-lock[*]/overlap-ratio, /device/input[*]/hf-phase-fixed");
const TIBAList crossoverTabSubtreePatterns = patterns("/device/output[*]/filter[*],"
                                                      " /device/output[*]/crossover-fir/eq[*],"
                                                      " /device/input[*]/global-fir-target");

// Output mute and gain only; the output's EQ bands are in basicTabSubtreePatterns.
const TIBAList eqTabValuePatterns = patterns("/device/output[*]/mute, /device/output[*]/gain");

const TIBAList inputTabValuePatterns = patterns("/device/output[*]/inputtype, /device/analog-gain,"
                                                " /device/aes-gain, /device/ultimo-gain,"
                                                " /device/output[*]/is-special, /device/fallback-to-analog,"
                                                " /device/fallback-to-aes");

const TIBAList limiterTabValuePatterns = patterns("/device/output[*]/impedance, /device/output[*]/limiter-type");
// Covers the limiters per band and those of the output as a whole.
const TIBAList limiterTabSubtreePatterns = patterns("/device/output[*]/band-rmslimiter[*],"
                                                    " /device/output[*]/band-peaklimiter[*],"
                                                    " /device/output[*]/rmslimiter[*],"
                                                    " /device/output[*]/peaklimiter[*]");

} // namespace Tebik
