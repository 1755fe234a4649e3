#pragma once

#include "tebik/dsp/audiosystem/audiosystem.h"
#include "tebik/preset/signal/octavebandset.h"

namespace Tebik {

class ExcitationSpectrumFilter;
struct ExcitationSpectrum;

/*!
 * An audio system driven by an excitation spectrum: levels weighted with the
 * spectrum, and the headroom of speaker inputs against DSP limits and speaker
 * power maxima.
 */
class AudioSystemExcited : public AudioSystem
{
public:
    struct Headroom
    {
        enum LimitedBy { DspOutput = 0, SpeakerPower = 1, DspInput = 2 };
        double headroomDb = 1.7976931348623157e308;
        int limitedBy = SpeakerPower;
    };

    //! A default system with an excitation filter on its grid over the standard band set, without spectrum.
    AudioSystemExcited();
    AudioSystemExcited(const AudioSystemExcited &) = default;
    AudioSystemExcited(AudioSystemExcited &&) = default;
    AudioSystemExcited &operator=(const AudioSystemExcited &) = default;
    AudioSystemExcited &operator=(AudioSystemExcited &&) = default;
    ~AudioSystemExcited() override;

    void setExcitation(std::shared_ptr<const ExcitationSpectrum> spectrum);

    //! Excitation-weighted power of values at the band edges; the trapezoid mean without a spectrum.
    double weightedPower(const OctaveBandSet &bands, const std::vector<double> &values) const;
    //! dB SPL of the weighted power of all speakers at a point.
    double splAt(const OctaveBandSet &bands, const Point3d &point) const;
    /*!
     * Smallest headroom along the chain of a speaker input. Throws
     * AudioSystemInconsistency "Speaker power undefined" when the speaker's
     * radiator has no power maximum; needs a spectrum.
     */
    Headroom minHeadroom(const Input &input) const;

    std::shared_ptr<ExcitationSpectrumFilter> excitation;

private:
    double dspInputHeadroom(const Input &input, const SerialFilter &chain) const;
    double dspOutputHeadroom(const Output &output, const SerialFilter &chain) const;
};

//! A system with every speaker input's chain evaluated at fixed frequencies, so points cost only radiators.
class AudioSystemSampled : public AudioSystem
{
public:
    AudioSystemSampled(AudioSystem &&system, std::vector<double> &&frequencies);

    using AudioSystem::powerAt;
    using AudioSystem::splSpectrumAt;
    std::vector<double> powerAt(const Point3d &point) const;
    std::vector<double> splSpectrumAt(const Point3d &point) const;

    const std::vector<double> &frequencies() const { return mFrequencies; }
    //! Chain of a speaker input at every frequency; std::out_of_range for an input not cached.
    const std::vector<std::complex<double>> &cached(const Input &input) const { return mCache.at(input); }

private:
    std::vector<double> mFrequencies;
    std::map<Input, std::vector<std::complex<double>>> mCache;
};

//! An excited system with every speaker input's chain evaluated at the edges of a band set.
class AudioSystemExcitedBanded : public AudioSystemExcited
{
public:
    AudioSystemExcitedBanded(AudioSystemExcited &&system, OctaveBandSet &&bands);

    std::vector<double> bandPowerAt(const Point3d &point) const;
    using AudioSystemExcited::splAt;
    double splAt(const Point3d &point) const;

    const OctaveBandSet &bands() const { return mBands; }
    const std::vector<std::complex<double>> &cached(const Input &input) const { return mCache.at(input); }

private:
    OctaveBandSet mBands;
    std::map<Input, std::vector<std::complex<double>>> mCache;
};

} // namespace Tebik
