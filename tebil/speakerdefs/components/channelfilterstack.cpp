/*
 * Keeps a chain of filters in which one gain stage carries level, delay and polarity. Each setter
 * computes the complete new stage from the current one and hands it to setStage, which swaps it in
 * both the member and the chain. The getters work backwards from that stage, so the stored
 * constants and the stage must change together. Filters are added behind the stage or replaced in
 * place, which keeps the remembered indexes valid.
 */
#include "tebil/speakerdefs/components/channelfilterstack.h"

#include "tebik/dsp/filters/gaindelayphasefilter.h"

#include <cmath>
#include <utility>

namespace Tebil {

namespace {

constexpr double pi = 3.141592653589793;

// 10^(db/20), written with ln(10)/20 so that every stack rounds alike.
double dbToFactor(double db)
{
    return std::exp(db * 0.1151292546497023);
}

std::vector<Tebik::Filter *> rawPointers(const std::vector<std::shared_ptr<Tebik::Filter>> &filters)
{
    std::vector<Tebik::Filter *> out;
    out.reserve(filters.size());
    for (const auto &f : filters)
        out.push_back(f.get());
    return out;
}

} // namespace

ChannelFilterStack::ChannelFilterStack(const Tebik::SamplingMetaData &grid)
    : SerialFilter(grid)
    , mGainStage(std::make_shared<Tebik::GainDelayPhaseFilter>(Tebik::standardGrid()))
{
    // The stage enters the chain first and the other filters are appended after it, so this index
    // holds for the stack's lifetime.
    mGainStageIndex = appendFilter(mGainStage);
}

ChannelFilterStack::ChannelFilterStack(const ChannelFilterStack &other)
    : SerialFilter(other)
    , mFirFilter(other.mFirFilter)
    , mFirIndex(other.mFirIndex)
    , mHasFir(other.mHasFir)
    , mCrossovers(other.mCrossovers)
    , mEqs(other.mEqs)
    , mGainStage(std::make_shared<Tebik::GainDelayPhaseFilter>(other.mGainStage->grid(), other.mGainStage->delay(),
                                                               other.mGainStage->gain(), other.mGainStage->phase()))
    , mGainStageIndex(other.mGainStageIndex)
    , mBaseDelay(other.mBaseDelay)
    , mMaxOutputLevel(other.mMaxOutputLevel)
    , mInputClip(other.mInputClip)
    , mExtGain(other.mExtGain)
{
    // The copied chain does not yet hold the new stage at this index; without the swap, setters
    // and getters would work on a stage the chain does not use.
    replaceFilter(static_cast<std::size_t>(mGainStageIndex), mGainStage);
}

ChannelFilterStack::~ChannelFilterStack() = default;

void ChannelFilterStack::addCrossover(std::shared_ptr<Tebik::Filter> filter)
{
    mCrossovers.push_back(filter);
    appendFilter(std::move(filter));
}

void ChannelFilterStack::addEq(std::shared_ptr<Tebik::Filter> filter)
{
    mEqs.push_back(filter);
    appendFilter(std::move(filter));
}

std::vector<Tebik::Filter *> ChannelFilterStack::crossoverFilters() const
{
    return rawPointers(mCrossovers);
}

std::vector<Tebik::Filter *> ChannelFilterStack::eqFilters() const
{
    return rawPointers(mEqs);
}

void ChannelFilterStack::setFir(const std::shared_ptr<Tebik::Filter> &filter)
{
    mFirFilter = filter;
    std::shared_ptr<Tebik::Filter> slot = filter;
    setFir(std::move(slot));
    // The moving overload forgets the device FIR; this one keeps it.
    mFirFilter = filter;
}

void ChannelFilterStack::setFir(std::shared_ptr<Tebik::Filter> &&filter)
{
    // A FIR kept by an earlier call no longer matches the slot, so it is dropped before the slot
    // is filled.
    mFirFilter.reset();
    if (mHasFir) {
        // Replacing in place keeps the FIR's position; appending again would put two FIRs in the
        // chain. mFirIndex has a meaning only while mHasFir is set.
        replaceFilter(static_cast<std::size_t>(mFirIndex), std::move(filter));
    } else {
        mFirIndex = static_cast<std::uint64_t>(appendFilter(std::move(filter)));
        mHasFir = true;
    }
}

Tebik::Filter *ChannelFilterStack::fir() const
{
    return mHasFir ? children().at(static_cast<std::size_t>(mFirIndex)).get() : nullptr;
}

void ChannelFilterStack::setStage(double delay, double gain, double phase)
{
    // Takes the stage's absolute values, with base delay and level constants already included.
    // Whoever still holds the previous stage keeps its old values.
    mGainStage = std::make_shared<Tebik::GainDelayPhaseFilter>(mGainStage->grid(), delay, gain, phase);
    replaceFilter(static_cast<std::size_t>(mGainStageIndex), mGainStage);
}

double ChannelFilterStack::stageLevelDb() const
{
    // After mute this is log10(0), minus infinity. Changing a level constant then leads to exp of
    // minus infinity, which is 0, so the channel stays muted.
    return 20.0 * std::log10(mGainStage->gain());
}

void ChannelFilterStack::setGainDb(double gainDb)
{
    // With gain -6, maximum output 18, input clip 15 and external gain 2, the stage gets -6 + 18 -
    // 15 + 2 = -1 dB, and gainDb() turns that back into -6.
    setStage(mGainStage->delay(), dbToFactor(gainDb + mMaxOutputLevel - mInputClip + mExtGain), mGainStage->phase());
}

double ChannelFilterStack::gainDb() const
{
    return stageLevelDb() - mMaxOutputLevel + mInputClip - mExtGain;
}

void ChannelFilterStack::setDelay(double delay)
{
    setStage(delay + mBaseDelay, mGainStage->gain(), mGainStage->phase());
}

double ChannelFilterStack::delay() const
{
    return mGainStage->delay() - mBaseDelay;
}

void ChannelFilterStack::setBaseDelay(double baseDelay)
{
    // Needs the old mBaseDelay, so the member is updated afterwards. A stage of 5 ms with base 2
    // ms has 3 ms of its own; a new base of 4 ms makes the stage 7 ms.
    setStage(mGainStage->delay() - mBaseDelay + baseDelay, mGainStage->gain(), mGainStage->phase());
    mBaseDelay = baseDelay;
}

void ChannelFilterStack::setMaxOutputLevel(double dbu)
{
    // Takes out the old constant and puts in the new one before the member changes: going from 18
    // to 20 dBu raises a stage of 10 dB to 12 dB, and gainDb() stays the same.
    setStage(mGainStage->delay(), dbToFactor(stageLevelDb() - mMaxOutputLevel + dbu), mGainStage->phase());
    mMaxOutputLevel = dbu;
}

void ChannelFilterStack::setInputClip(double dbu)
{
    // The signs are the reverse of the other two constants, since a higher clip level lowers the
    // stage.
    setStage(mGainStage->delay(), dbToFactor(stageLevelDb() + mInputClip - dbu), mGainStage->phase());
    mInputClip = dbu;
}

void ChannelFilterStack::setExtGain(double db)
{
    setStage(mGainStage->delay(), dbToFactor(stageLevelDb() - mExtGain + db), mGainStage->phase());
    mExtGain = db;
}

double ChannelFilterStack::maxOutputVoltage() const
{
    // 0 dBu is about 0.7746 V, so a level of 20 dBu gives 7.746 V.
    return 0.7746 * dbToFactor(mMaxOutputLevel);
}

void ChannelFilterStack::setInverted(bool inverted)
{
    setStage(mGainStage->delay(), mGainStage->gain(), inverted ? pi : 0.0);
}

bool ChannelFilterStack::isInverted() const
{
    // The exact comparison works with the same constant that setInverted writes; a phase merely
    // close to pi counts as not inverted.
    return mGainStage->phase() == pi;
}

void ChannelFilterStack::mute()
{
    setStage(mGainStage->delay(), mGainStage->gain() * 0.0, mGainStage->phase());
}

} // namespace Tebil
