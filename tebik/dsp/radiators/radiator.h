#pragma once

#include "tebik/dsp/geometry/placement.h"
#include "tebik/dsp/geometry/point3d.h"

#include <complex>
#include <memory>
#include <optional>
#include <vector>

namespace Tebik {

class Filter;
class OctaveBandSet;
class RadiatorEnvironment;
struct ExcitationContext;

/*!
 * The acoustic model of one radiating part of a loudspeaker: asked for a
 * point and angular frequencies, it gives the complex pressure one unit of
 * input produces there. Its filter is applied by whoever holds it (an
 * enclosing composite or a speaker of an audio system), not by the radiator.
 * Evaluation is const; setters are for building only.
 */
class Radiator
{
public:
    enum class SpeakerMaxState {
        Defined = 0,     //!< exactly one level of the tree gives the maximum
        Undefined = 1,   //!< the maximum is missing here or for a member
        Overdefined = 2, //!< the maximum is given by a radiator and below it
    };

    //! Default placement, no filter, a fresh environment for 20 degrees C, no maximum.
    Radiator();
    virtual ~Radiator();

    //! Radiated power at omega; 0 unless a radiator knows better.
    virtual double power(double omega) const;
    //! One power per frequency of the set, in order.
    virtual std::vector<double> powers(const OctaveBandSet &bands) const;
    //! Deep copy of the most derived type; shares the environment.
    virtual std::unique_ptr<Radiator> clone() const = 0;
    //! Speaker Max in dB that the radiator's members give; empty by default.
    virtual std::optional<double> derivedSpeakerMax(const ExcitationContext &context) const;
    virtual SpeakerMaxState derivedSpeakerMaxState() const;
    //! Complex pressure at each angular frequency, at a point in the radiator's own coordinates.
    virtual std::vector<std::complex<double>> responses(const std::vector<double> &omegas,
                                                        const Point3d &local) const = 0;
    //! Same at the set's angular frequencies.
    virtual std::vector<std::complex<double>> responses(const OctaveBandSet &bands, const Point3d &local) const;
    //! Called after setEnvironment stored a new environment.
    virtual void environmentChanged(const std::shared_ptr<RadiatorEnvironment> &environment);

    const Placement &placement() const { return mPlacement; }
    void setPlacement(const Placement &placement) { mPlacement = placement; }
    const std::shared_ptr<Filter> &filter() const { return mFilter; }
    void setFilter(std::shared_ptr<Filter> filter) { mFilter = std::move(filter); }
    const std::shared_ptr<RadiatorEnvironment> &environment() const { return mEnvironment; }
    void setEnvironment(std::shared_ptr<RadiatorEnvironment> environment);
    //! Maximum squared voltage in V^2 (maximum power times impedance).
    const std::optional<double> &maxSquaredVoltage() const { return mMaxSquaredVoltage; }
    void setMaxSquaredVoltage(std::optional<double> value) { mMaxSquaredVoltage = value; }

    //! Pressures at a point given in the parent's coordinates.
    std::vector<std::complex<double>> responseAt(const std::vector<double> &omegas, Point3d point) const;
    std::vector<std::complex<double>> responseAt(const OctaveBandSet &bands, Point3d point) const;

    //! Level headroom in dB of the maximum squared voltage against the excitation's power.
    std::optional<double> speakerMax(const ExcitationContext &context) const;
    SpeakerMaxState speakerMaxState() const;

protected:
    Radiator(const Radiator &) = default;
    Radiator(Radiator &&) = default;
    Radiator &operator=(const Radiator &) = default;
    Radiator &operator=(Radiator &&) = default;

private:
    Placement mPlacement;
    std::shared_ptr<Filter> mFilter;
    std::shared_ptr<RadiatorEnvironment> mEnvironment;
    std::optional<double> mMaxSquaredVoltage;
};

} // namespace Tebik
