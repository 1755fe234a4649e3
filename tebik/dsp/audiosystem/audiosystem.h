#pragma once

#include "tebik/dsp/audiosystem/audiosysteminconsistency.h"
#include "tebik/dsp/geometry/placement.h"
#include "tebik/dsp/samplingmetadata.h"

#include <complex>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace Tebik {

class Filter;
class OctaveBandSet;
class Radiator;
class RadiatorEnvironment;
class SerialFilter;

/*!
 * The acoustic model of a scenario: speakers (radiators at a placement),
 * DSPs (input filters, routing, output filters and level limits) and the
 * connections that feed speaker and DSP inputs from DSP outputs. Built on one
 * thread, then only read: every query is const and builds its own chains, so
 * many tasks may evaluate one system at once. Copies share the element
 * records, radiators and filters, and references stay valid in every copy.
 */
class AudioSystem
{
public:
    //! An input of a speaker or DSP; element is the address of the element's Internal record.
    struct Input
    {
        bool isSpeaker = false;
        const void *element = nullptr;
        std::size_t index = 0;
    };
    //! An output of a DSP.
    struct Output
    {
        bool isSpeaker = false;
        const void *element = nullptr;
        std::size_t index = 0;
    };

    //! One level limit of a DSP output: maximum excitation-weighted power through a weighting filter.
    struct LimitEntry
    {
        int id = 0; //!< kept for the simulation, which fills these records
        double maxPower = 0.0;
        std::shared_ptr<Filter> weighting;
    };

    class Speaker
    {
    public:
        struct Internal
        {
            Placement placement;
            double gain = 1.0; //!< linear; exactly 1 adds no gain term to chains
        };

        Speaker();

        void setGainDb(double db);
        //! Replaces the rotation about the z axis.
        void setAzimuth(double angle);
        void setPosition(double x, double y, double z);
        Input input(std::size_t i) const { return {true, internal.get(), i}; }

        /*!
         * Pressure of radiator i at a point in scenario coordinates, through
         * the speaker's and the radiator's placement, times the radiator's filter.
         */
        std::vector<std::complex<double>> radiatorPressure(const std::vector<double> &omegas, const Point3d &point,
                                                           std::size_t i) const;
        //! Same at the band edges, with the radiator's band-set response.
        std::vector<std::complex<double>> radiatorBandPressure(const OctaveBandSet &bands, const Point3d &point,
                                                               std::size_t i) const;
        //! Pressure of radiator i at one angular frequency, one value per point; the filter is evaluated once.
        std::vector<std::complex<double>> radiatorPressures(double omega, const std::vector<Point3d> &points,
                                                            std::size_t i) const;

        //! Radiator i is the speaker's input i.
        std::vector<std::shared_ptr<Radiator>> radiators;
        std::shared_ptr<Internal> internal;
    };

    class DSP
    {
    public:
        struct Internal
        {
            std::vector<std::shared_ptr<Filter>> inputFilters;
            std::vector<std::shared_ptr<Filter>> outputFilters;
            //! For output k, the DSP inputs summed into it.
            std::vector<std::vector<std::size_t>> routing;
            std::vector<std::vector<LimitEntry>> outputLimits;
            //! Maximum level of input i in dB; empty: no input limits.
            std::vector<double> inputLimits;
        };

        DSP();
        explicit DSP(std::shared_ptr<Internal> internal);

        Input input(std::size_t i) const { return {false, internal.get(), i}; }
        Output output(std::size_t k) const { return {false, internal.get(), k}; }

        std::shared_ptr<Internal> internal;
    };

    using InputVisitor = std::function<void(const Input &, const SerialFilter *)>;
    using OutputVisitor = std::function<void(const Output &, const SerialFilter *)>;

    //! Standard grid, an environment for 20 degrees C, nothing in it, coherent up to 2*pi*250 rad/s.
    AudioSystem();
    AudioSystem(const AudioSystem &) = default;
    AudioSystem(AudioSystem &&) = default;
    AudioSystem &operator=(const AudioSystem &) = default;
    AudioSystem &operator=(AudioSystem &&) = default;
    virtual ~AudioSystem();

    //! Gives every radiator of the speaker this system's environment, then appends it.
    void addSpeaker(Speaker &&speaker);
    /*!
     * Puts replacement into old's slot: connections from old's outputs come
     * from the replacement's outputs of the same number, and connections into
     * old's inputs feed the replacement's inputs. Throws
     * AudioSystemInconsistency, changing nothing, when old is not in the system.
     */
    void replaceDsp(const DSP &old, std::shared_ptr<DSP::Internal> &&replacement);

    //! Throws AudioSystemInconsistency "Input doesn't belong to speaker".
    const Speaker &speakerOf(const Input &input) const;
    //! Throws AudioSystemInconsistency "Broken Output Connection".
    const DSP &dspOf(const Output &output) const;
    //! Null for a DSP input; an index beyond the speaker's radiators throws std::out_of_range.
    const Radiator *radiatorOf(const Input &input) const;
    //! Every input fed by output, in connection order.
    std::vector<Input> inputsConnectedTo(const Output &output) const;
    double radiatorPower(const Input &input, double omega) const;
    std::vector<std::complex<double>> radiatorPressure(const Input &input, const std::vector<double> &omegas,
                                                       const Point3d &point) const;
    //! The same at one angular frequency for many points, one value per point.
    std::vector<std::complex<double>> radiatorPressures(const Input &input, double omega,
                                                        const std::vector<Point3d> &points) const;

    /*!
     * The chain feeding input, on the standard grid: upstream chains, routing
     * sums, input and output filters and the speaker gain. Throws
     * AudioSystemInconsistency for a connection from a DSP not in the system
     * or a cycle of connections, std::out_of_range for numbers beyond a DSP's lists.
     */
    std::unique_ptr<SerialFilter> signalChain(const Input &input) const;
    //! The chain feeding a DSP output: its output filter and the routing sum of its DSP's inputs.
    std::unique_ptr<SerialFilter> outputChain(const Output &output) const;
    //! Builds the same chain, calling the visitors as each element is reached; both must be set.
    void walkSignalChain(const Input &input, const InputVisitor &inputVisitor,
                         const OutputVisitor &outputVisitor) const;

    //! Pressure of one speaker: its radiators' pressures times their chains.
    std::vector<std::complex<double>> speakerPressure(const std::vector<double> &omegas, const Point3d &point,
                                                      const Speaker &speaker) const;
    std::vector<std::complex<double>> speakerBandPressure(const OctaveBandSet &bands, const Point3d &point,
                                                          const Speaker &speaker) const;
    //! Per frequency: coherent sum up to coherentThreshold, power sum above it.
    std::vector<double> combinePowers(const std::vector<std::vector<std::complex<double>>> &pressures,
                                      const std::vector<double> &omegas) const;
    //! Squared pressure in Pa^2 of all speakers at a point.
    std::vector<double> powerAt(const std::vector<double> &omegas, const Point3d &point) const;
    //! Same at the band edges.
    std::vector<double> bandValuesAt(const OctaveBandSet &bands, const Point3d &point) const;
    //! dB SPL per frequency.
    std::vector<double> splSpectrumAt(const std::vector<double> &omegas, const Point3d &point) const;
    //! dB SPL of the trapezoid mean over the frequencies.
    double splMeanAt(const std::vector<double> &omegas, const Point3d &point) const;
    //! dB SPL of one speaker's trapezoid mean over the band edges.
    double speakerSplMean(const OctaveBandSet &bands, const Point3d &point, const Speaker &speaker) const;

    SamplingMetaData grid;
    std::shared_ptr<RadiatorEnvironment> environment;
    std::vector<Speaker> speakers;
    std::vector<DSP> dsps;
    std::map<Input, Output> connections;
    //! Angular frequency up to which speakers add as complex pressures.
    double coherentThreshold;

private:
    void appendInputChain(const Input &input, SerialFilter &chain, const InputVisitor &inputVisitor,
                          const OutputVisitor &outputVisitor, std::vector<Input> &path) const;
    void appendOutputChain(const Output &output, SerialFilter &chain, const InputVisitor &inputVisitor,
                           const OutputVisitor &outputVisitor, std::vector<Input> &path) const;
};

bool operator<(const AudioSystem::Input &a, const AudioSystem::Input &b);
bool operator==(const AudioSystem::Input &a, const AudioSystem::Input &b);
bool operator<(const AudioSystem::Output &a, const AudioSystem::Output &b);
bool operator==(const AudioSystem::Output &a, const AudioSystem::Output &b);

//! dB SPL of a squared pressure in Pa^2; zero power gives about -3076.5 dB.
double splLevel(double power);

} // namespace Tebik
