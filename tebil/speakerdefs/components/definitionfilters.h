#pragma once

#include "tebil/speakerdefs/components/speakercomponentdescription.h"

#include "tebik/preset/signal/biquadparam.h"

#include <QList>
#include <QString>

#include <memory>

namespace Tebik {
class BiquadFilter;
class Filter;
struct JsonObjectJP;
} // namespace Tebik

/*!
 * Readers of the signal processing a speaker definition describes: the
 * entries of "filters" (simulation filters and DSP filter stacks) and of
 * "limiters". Every filter is built on the standard frequency grid. All
 * readers throw the Tebik::ConfigurationError family at the first fault; a
 * measured filter whose SPK entry cannot be read also throws
 * Tebik::SpkReadError.
 */
namespace Tebil {

class ChannelFilterStack;
class SpeakerLibrary;

/*!
 * The response an entry of "filters" describes. A measured filter is taken
 * from the library's cache or read from the DSD's archive, and its SPK entry
 * is noted among the DSD's SPK files.
 */
std::shared_ptr<Tebik::Filter> parseFilter(SpeakerLibrary &library, const QString &dsdId,
                                           const Tebik::JsonObjectJP &entry);
//! The DSP filter stack of an entry of class "dsp"; null for every other class.
std::shared_ptr<ChannelFilterStack> parseDspFilterStack(const Tebik::JsonObjectJP &entry);
//! Adds one "gain_delay", "iir" or "eq" entry to stack.
void addToDspFilterStack(ChannelFilterStack &stack, const Tebik::JsonObjectJP &entry);
//! "type", "freq", "gain" and "q" of an EQ; the type must lie in 0..10.
Tebik::BiquadParam parseBiquadParam(const Tebik::JsonObjectJP &object);
//! The EQs of a limiter band: the list "eqs" or the older single "eq_..." keys.
QList<std::shared_ptr<Tebik::BiquadFilter>> parseBandFilters(const Tebik::JsonObjectJP &band);
std::shared_ptr<SpeakerComponentDescription::Limiter> parseLimiter(const Tebik::JsonObjectJP &entry);

} // namespace Tebil
