#pragma once
// A beam-steering array of piston (or omnidirectional) radiators on a vertical line, one speaker
// and one DSP output per element, and a setup with line targets in front of it.

#include "tebil/beamsteering/beamrating.h"
#include "tebil/speakerdefs/components/channelfilterstack.h"

#include "tebik/dsp/audiosystem/audiosystem.h"
#include "tebik/dsp/filters/bypassfilter.h"
#include "tebik/dsp/filters/gaindelayphasefilter.h"
#include "tebik/dsp/audiosystem/excitationspectrum.h"
#include "tebik/dsp/radiators/measuredradiator.h"
#include "tebik/dsp/radiators/pistonradiator.h"
#include "tebik/dsp/radiators/radiatormeasurementdat.h"

#include <QtEndian>

#include <cstring>
#include <sstream>

#include <complex>
#include <memory>
#include <vector>

namespace BeamTest {

//! An omnidirectional measured radiator of magnitude m at 1 m: it reports a radiated power, pistons do not.
inline std::shared_ptr<Tebik::Radiator> omniRadiator(float m)
{
    Tebik::OctaveBandSet bands(40, -100, 12);
    const std::size_t values = bands.omegas.size() * 3 * 4; // H 0, 90, 180; V 0 to 270
    std::string bytes;
    for (int block = 0; block < 2; ++block) {
        for (std::size_t n = 0; n < values; ++n) {
            const float v = block == 0 ? m : 0.0f;
            quint32 bits = 0;
            std::memcpy(&bits, &v, sizeof bits);
            char le[4];
            qToLittleEndian(bits, le);
            bytes.append(le, 4);
        }
    }
    auto measurement = std::make_shared<const Tebik::RadiatorMeasurementDat<0, 360>>(
        std::make_unique<std::istringstream>(bytes), 90, 90, 1.0f, std::move(bands), 0.0f);
    return std::make_shared<Tebik::MeasuredRadiator>(measurement);
}

//! columns > 1 lays the elements out row by row in the y-z plane, columns per row.
inline std::shared_ptr<Tebil::BeamsteeringArray> pistonArray(int elements, int mode = 1, double spacing = 0.1,
                                                             bool omni = false, int columns = 1)
{
    using Tebik::AudioSystem;
    AudioSystem system;
    AudioSystem::DSP dsp;
    std::vector<Tebil::BeamsteeringArray::ChannelSlot> slots;
    for (int i = 0; i < elements; ++i) {
        auto stack = std::make_shared<Tebil::ChannelFilterStack>();
        stack->setGainDb(-0.5 * i);
        slots.push_back({stack, false, false});
        dsp.internal->inputFilters.push_back(std::make_shared<Tebik::BypassFilter>(Tebik::standardGrid()));
        dsp.internal->routing.push_back({std::size_t(i)});
        dsp.internal->outputFilters.push_back(std::make_shared<Tebil::ChannelFilterStack>(*stack));
    }
    dsp.internal->outputLimits.resize(dsp.internal->outputFilters.size());
    system.dsps.push_back(dsp);
    for (int i = 0; i < elements; ++i) {
        AudioSystem::Speaker s;
        if (omni)
            s.radiators.push_back(omniRadiator(0.5f));
        else
            s.radiators.push_back(std::make_shared<Tebik::PistonRadiator>(0.05));
        s.setPosition(0.0, spacing * (i % columns), spacing * (i / columns));
        const AudioSystem::Input in = s.input(0);
        system.addSpeaker(std::move(s));
        system.connections[in] = dsp.output(std::size_t(i));
    }
    return std::make_shared<Tebil::BeamsteeringArray>(std::move(system), std::move(dsp), std::move(slots), mode);
}

//! Sound on a line 4 to 12 m ahead, silence on a line behind and above.
inline Tebil::Mom::OptimizerSetup pistonSetup(int elements, int mode = 1, bool omni = false)
{
    Tebil::Mom::OptimizerSetup setup;
    setup.array = pistonArray(elements, mode, 0.1, omni);
    setup.sound.segments.push_back({{4.0, 0.0, -1.0}, {12.0, 0.0, -1.0}, 0.0, -6.0});
    setup.silence.segments.push_back({{-3.0, 0.0, 2.0}, {-8.0, 0.0, 3.0}, 1.0});
    setup.params.spacing = 0.5;
    setup.params.spacing_angle = 100.0;
    return setup;
}

inline Tebil::BeamsteeringArray::FilterList gains(const std::vector<std::complex<double>> &values)
{
    Tebil::BeamsteeringArray::FilterList filters;
    for (const std::complex<double> &v : values)
        filters.push_back(
            std::make_shared<Tebik::GainDelayPhaseFilter>(Tebik::standardGrid(), 0.0, std::abs(v), std::arg(v)));
    return filters;
}

} // namespace BeamTest
