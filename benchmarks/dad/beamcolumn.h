/*
 * Assembles the DSP first, with one input, one output and a straight route per element, then adds
 * the speakers and connects speaker i to output i. The system, the DSP and the channel slots then
 * move into the array together.
 */
#pragma once
// A column of piston radiators 8 cm apart, each fed through its own DSP
// output and filter stack: the beam-steering array of the DAD benchmarks.

#include "tebil/simulation/beamsteeringarray.h"
#include "tebil/speakerdefs/components/channelfilterstack.h"

#include "tebik/dsp/filters/bypassfilter.h"
#include "tebik/dsp/radiators/pistonradiator.h"

#include <memory>
#include <vector>

namespace BeamBench {

inline std::shared_ptr<Tebil::BeamsteeringArray> beamColumn(int elements)
{
    Tebik::AudioSystem system;
    Tebik::AudioSystem::DSP dsp;
    std::vector<Tebil::BeamsteeringArray::ChannelSlot> slots;
    for (int i = 0; i < elements; ++i) {
        auto stack = std::make_shared<Tebil::ChannelFilterStack>();
        stack->setDelay(3e-5 * i);
        slots.push_back({stack, false, false});
        // A separate copy, made after setDelay() so that it carries the same delay; later changes
        // to the slot's stack do not reach it.
        dsp.internal->outputFilters.push_back(std::make_shared<Tebil::ChannelFilterStack>(*stack));
        dsp.internal->inputFilters.push_back(std::make_shared<Tebik::BypassFilter>(Tebik::standardGrid()));
        dsp.internal->routing.push_back({std::size_t(i)});
    }
    dsp.internal->outputLimits.resize(std::size_t(elements));
    system.dsps.push_back(dsp);
    for (int i = 0; i < elements; ++i) {
        Tebik::AudioSystem::Speaker speaker;
        speaker.radiators.push_back(std::make_shared<Tebik::PistonRadiator>(0.03));
        speaker.setPosition(0.0, 0.0, 2.0 + 0.08 * i);
        // Taken before the speaker is moved into the system, since a moved-from speaker can no
        // longer be relied on.
        const Tebik::AudioSystem::Input input = speaker.input(0);
        system.addSpeaker(std::move(speaker));
        system.connections[input] = dsp.output(std::size_t(i));
    }
    return std::make_shared<Tebil::BeamsteeringArray>(std::move(system), std::move(dsp), std::move(slots), 1);
}

} // namespace BeamBench
