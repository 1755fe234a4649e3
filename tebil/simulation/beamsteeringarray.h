#pragma once

#include "tebik/dsp/audiosystem/audiosystem.h"
#include "tebik/dsp/geometry/point3d.h"

#include <complex>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace Tebik {
class DPreset;
class Filter;
class SerialFilter;
} // namespace Tebik

namespace Tebil {

class ChannelFilterStack;

/*!
 * The acoustic model of one beam loudspeaker system as the beam optimiser
 * sees it: the system's audio system, the DSP whose outputs drive the array
 * elements, one channel slot per DSP output and, for the frequency and points
 * of the last setFrequency, the complex transfer matrix from channels to
 * points with its spatial gradients. Rating a set of beam filters then costs
 * one matrix-vector product per quantity.
 *
 * A shared array is only read; every user that changes frequency or filters
 * works on its own clone. Not thread-safe otherwise.
 *
 * The matrices live behind a pointer (see beamsteeringarray_p.h), so this
 * header stays free of the linear-algebra library.
 */
class BeamsteeringArray
{
public:
    //! One DSP output of the array.
    struct ChannelSlot
    {
        std::shared_ptr<const ChannelFilterStack> stack;
        //! Takes part in the system but is not steered (sub channels).
        bool fixed = false;
        //! The speaker description defines no stack for it; a silent default stands in.
        bool placeholder = false;

        bool isBeamChannel() const { return !fixed && !placeholder; }
    };

    struct AcousticField
    {
        double radiatedPower = 0.0;
        //! Points x 3, column by column: every point's x component, then y, then z.
        std::vector<double> intensity;
        std::vector<double> pressureSquared;

        double intensityAt(std::size_t point, std::size_t axis) const
        {
            return intensity.at(axis * pressureSquared.size() + point);
        }
    };

    using FilterList = std::vector<std::shared_ptr<Tebik::Filter>>;
    using StackList = std::vector<std::shared_ptr<ChannelFilterStack>>;
    struct Matrices;

    //! No DSP, no slots, no points: what the simulation hands out for a missing system.
    BeamsteeringArray();
    BeamsteeringArray(Tebik::AudioSystem &&audioSystem, Tebik::AudioSystem::DSP &&dsp,
                      std::vector<ChannelSlot> &&channels, std::int32_t beamsteeringMode);
    //! Deep: its own DSP state and copies of the installed channel stacks.
    BeamsteeringArray(const BeamsteeringArray &other);
    BeamsteeringArray &operator=(const BeamsteeringArray &other);
    BeamsteeringArray(BeamsteeringArray &&other) noexcept;
    BeamsteeringArray &operator=(BeamsteeringArray &&other) noexcept;
    ~BeamsteeringArray();

    std::unique_ptr<BeamsteeringArray> clone() const;

    //! Installs one stack per DSP output, in output order; another count throws std::invalid_argument.
    void setFilterStacks(const StackList &stacks);
    FilterList currentOutputFilters() const;

    /*!
     * Transfer matrix and stack responses at f Hz for the points. An output
     * fed into no input or into several keeps a zero column and a stack
     * response of 1. Throws std::logic_error when there are fewer slots than outputs.
     */
    void setFrequency(double f, const std::vector<Tebik::Point3d> &points);
    /*!
     * Forward-difference gradients (step 20/omega metres) and the elements'
     * radiated-power factors, for the points of the last setFrequency;
     * another number of points throws std::invalid_argument.
     */
    void computeGradients(const std::vector<Tebik::Point3d> &points);

    /*!
     * |p|^2 at the points for one beam filter per beam channel, in beam order.
     * Fewer filters than beam channels, or a null one, throws std::invalid_argument.
     */
    std::vector<double> pressureSquared(const FilterList &beamFilters) const;
    //! Radiated power, intensity and |p|^2; needs computeGradients for the same points.
    AcousticField acousticField(const FilterList &beamFilters) const;

    /*!
     * The beam filters' responses at the frequency of the last setFrequency,
     * beamChannelCount() of them into out. A rating of several quantities at
     * one frequency evaluates the filters once; throws as pressureSquared.
     */
    void beamResponses(const FilterList &beamFilters, std::complex<double> *out) const;
    //! At count angular frequencies: beam channel k's response at omegas[j] into out[j * beamChannelCount() + k].
    void beamResponses(const FilterList &beamFilters, const double *omegas, std::size_t count,
                       std::complex<double> *out) const;
    //! pressureSquared for responses as beamResponses gives them, into out; allocates nothing once out has room.
    void pressureSquared(const std::complex<double> *beamResponses, std::vector<double> &out) const;
    AcousticField acousticField(const std::complex<double> *beamResponses) const;

    //! |p|^2 of the whole array with its installed filters: result[point][frequency].
    std::vector<std::vector<double>> pressureSpectra(const std::vector<double> &omegas,
                                                     const std::vector<Tebik::Point3d> &points) const;
    //! The audio system's own squared pressure at a point.
    double powerAt(double omega, const Tebik::Point3d &point) const;
    //! dB SPL of the trapezoid band average of the squared pressure at a point.
    double splAt(const std::vector<double> &omegas, const Tebik::Point3d &point) const;
    //! The chain feeding DSP output i; std::out_of_range past the last output.
    std::unique_ptr<Tebik::SerialFilter> outputChain(std::size_t i) const;

    int beamChannelCount() const;
    //! Slot of beam channel k; std::out_of_range past the last beam channel.
    std::size_t slotOfBeamChannel(int k) const;
    /*!
     * Acoustic centre of the element that beam channel k feeds (the mean of
     * the radiators it holds, however deeply grouped), in the audio system's
     * frame; none when the channel feeds no single speaker input.
     * std::out_of_range past the last beam channel.
     */
    std::optional<Tebik::Point3d> beamElementPosition(int k) const;
    //! Calls visitor with every known beam element position, in beam order.
    void forEachBeamElement(const std::function<void(const Tebik::Point3d &)> &visitor) const;

    //! Mean beam element position in the first speaker's frame, turned into the first radiator's own axes.
    Tebik::Point3d beamCentre() const;
    //! beamCentre plus offset, placed by the first radiator and the first speaker.
    Tebik::Point3d referencePoint(const Tebik::Point3d &offset) const;
    //! Mean radiator position of the first speaker plus offset, placed by that speaker.
    Tebik::Point3d meanElementPoint(const Tebik::Point3d &offset) const;
    //! Highest radiator of the first speaker (or the origin) plus offset, placed by that speaker.
    Tebik::Point3d topElementPoint(const Tebik::Point3d &offset) const;
    //! v turned by the first radiator's placement, then placed by the first speaker.
    Tebik::Point3d firstElementPoint(const Tebik::Point3d &v) const;
    //! Distance between the highest and the lowest beam element.
    double beamExtent() const;

    bool hasFirstOutputFir() const;
    //! Checks every installed stack and writes its FIR and delay into /device/output[i].
    void transferFirsToPreset(Tebik::DPreset *preset) const;

    //! Designs one FIR per slot stack and installs the results.
    void applyDesignedFirs();
    //! Slot stacks with the beam filters, in beam order, in their FIR slots; consumes the filters.
    void applyBeamFilters(FilterList &&beamFilters);

    std::int32_t beamsteeringMode() const { return mBeamsteeringMode; }
    const Tebik::AudioSystem &audioSystem() const { return mAudioSystem; }
    const Tebik::AudioSystem::DSP &dsp() const { return mDsp; }
    const std::vector<ChannelSlot> &channels() const { return mChannels; }
    //! Angular frequency of the last setFrequency, 0 before the first.
    double omega() const;
    std::size_t outputCount() const;
    //! The linear-algebra state; its type is in beamsteeringarray_p.h.
    const Matrices &matrices() const { return *mMatrices; }

private:
    //! The connected inputs of output i.
    std::vector<Tebik::AudioSystem::Input> inputsOf(std::size_t output) const;
    //! Throws std::invalid_argument unless every beam channel has a non-null beam filter.
    void checkBeamFilters(const FilterList &beamFilters) const;
    const Tebik::AudioSystem::Speaker &firstSpeaker() const;

    std::int32_t mBeamsteeringMode = 0;
    Tebik::AudioSystem mAudioSystem;
    Tebik::AudioSystem::DSP mDsp;
    std::vector<ChannelSlot> mChannels;
    std::unique_ptr<Matrices> mMatrices;
};

} // namespace Tebil
