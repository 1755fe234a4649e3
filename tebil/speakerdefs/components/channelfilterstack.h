#pragma once

#include "tebik/dsp/filters/serialfilter.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace Tebik {
class GainDelayPhaseFilter;
}

namespace Tebil {

/*!
 * The signal path of one DSP output channel as a frequency response: its
 * crossover and EQ filters, an optional FIR and one gain/delay/phase stage
 * that carries the channel's level, delay and polarity together with the
 * level constants of the hardware around the DSP.
 *
 * The stack's own gain is gainDb = G - maxOutputLevel + inputClip - extGain,
 * G being the level of the gain stage, and its own delay is the stage's delay
 * minus baseDelay; changing a constant or the base delay keeps both.
 *
 * Filters in the chain may be shared with other stacks and are never changed
 * through a stack; only the gain stage is the stack's own (a copy gets a new
 * one). A stack filled by one thread may then be read from any number.
 */
class ChannelFilterStack : public Tebik::SerialFilter
{
public:
    //! Only the gain stage (no delay, unity gain, no phase) in the chain.
    explicit ChannelFilterStack(const Tebik::SamplingMetaData &grid = Tebik::standardGrid());
    //! Shares every filter of other except the gain stage, which is copied.
    ChannelFilterStack(const ChannelFilterStack &other);
    ChannelFilterStack &operator=(const ChannelFilterStack &) = delete;
    ~ChannelFilterStack() override;

    void addCrossover(std::shared_ptr<Tebik::Filter> filter);
    void addEq(std::shared_ptr<Tebik::Filter> filter);
    std::vector<Tebik::Filter *> crossoverFilters() const;
    std::vector<Tebik::Filter *> eqFilters() const;

    /*!
     * Puts filter into the FIR slot (appended to the chain the first time).
     * This overload keeps it as the FIR the device receives (firFilter()).
     */
    void setFir(const std::shared_ptr<Tebik::Filter> &filter);
    //! Puts filter into the FIR slot without keeping it as the device's FIR.
    void setFir(std::shared_ptr<Tebik::Filter> &&filter);
    //! The filter in the FIR slot, nullptr while the slot is unused.
    Tebik::Filter *fir() const;
    //! The FIR last given to the keeping setFir; empty after the moving one.
    const std::shared_ptr<Tebik::Filter> &firFilter() const { return mFirFilter; }

    void setGainDb(double gainDb);
    double gainDb() const;
    //! Seconds.
    void setDelay(double delay);
    double delay() const;
    //! Part of the stage delay kept apart from the stack's own delay (seconds).
    void setBaseDelay(double baseDelay);
    double baseDelay() const { return mBaseDelay; }
    //! dBu of the channel's DA converter at full scale.
    void setMaxOutputLevel(double dbu);
    double maxOutputLevel() const { return mMaxOutputLevel; }
    //! dBu at which the DSP input clips.
    void setInputClip(double dbu);
    double inputClip() const { return mInputClip; }
    //! dB of the amplifier stage after the DSP.
    void setExtGain(double db);
    double extGain() const { return mExtGain; }
    //! Volts at the maximum output level.
    double maxOutputVoltage() const;
    void setInverted(bool inverted);
    bool isInverted() const;
    //! Sets the stage's gain factor to 0; a later setGainDb sets it anew.
    void mute();

    const std::shared_ptr<Tebik::GainDelayPhaseFilter> &gainStage() const { return mGainStage; }
    std::ptrdiff_t gainStageIndex() const { return mGainStageIndex; }

private:
    // The stage filter is immutable; a change puts a new one into the chain.
    void setStage(double delay, double gain, double phase);
    double stageLevelDb() const;

    std::shared_ptr<Tebik::Filter> mFirFilter;
    std::uint64_t mFirIndex = 0;
    bool mHasFir = false;
    std::vector<std::shared_ptr<Tebik::Filter>> mCrossovers;
    std::vector<std::shared_ptr<Tebik::Filter>> mEqs;
    std::shared_ptr<Tebik::GainDelayPhaseFilter> mGainStage;
    std::ptrdiff_t mGainStageIndex = 0;
    double mBaseDelay = 0.0;
    double mMaxOutputLevel = 0.0;
    double mInputClip = 0.0;
    double mExtGain = 0.0;
};

} // namespace Tebil
