#pragma once

#include "tebik/dsp/samplingmetadata.h"
#include "tebik/preset/signal/samplerate.h"

#include <QList>
#include <QVariant>

#include <memory>

namespace Tebik {

class BiquadFilter;
class DPreset;
class Filter;
class FirFilter;
class GainDelayPhaseFilter;
class IirFilter;
class SerialFilter;
class TreeItem;

// Filters built from the items of a preset tree. Each filter lies on the
// 8193-point grid of the sample rate fs. Tree errors (missing children,
// values out of range) reach the caller; no partly built filter escapes.

//! An inactive item gives a bypass on the standard grid; an "eq" item a biquad; any other a crossover.
std::unique_ptr<Filter> filterFromItem(const TreeItem *item, double fs);
std::unique_ptr<BiquadFilter> eqBiquadFromItem(const TreeItem *item, double fs);
std::unique_ptr<IirFilter> crossoverIirFromItem(const TreeItem *item, double fs);
//! Gain, delay and polarity of a channel item, from the children it has.
std::unique_ptr<GainDelayPhaseFilter> gainDelayPhaseFromItem(const TreeItem *item, double fs);
//! Active EQs, then active crossover filters, then gain/delay/polarity of an input channel.
std::unique_ptr<SerialFilter> inputChainFromItem(const TreeItem *item, double fs);
//! The taps of a "fir" item (stored last tap first); an empty item gives a one-tap identity.
std::unique_ptr<FirFilter> firFilterFromItem(const TreeItem *item, const SamplingMetaData &grid, bool zeroLatency);
//! The numbers of a list value: a float vector, or a list of numbers or number texts.
QList<float> floatList(const QVariant &value);
//! Writes the taps last tap first; a missing filter or one with fewer than two taps stores an empty list.
void storeFirTaps(const FirFilter *fir, TreeItem *item);

} // namespace Tebik
