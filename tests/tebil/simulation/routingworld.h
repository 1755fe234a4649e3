#pragma once
// A working scenario (the device world of the scenario tests) whose speaker
// library adds an eight-element box with one eight-channel DSP, free arrays
// with their own DSP routed from the top or from the bottom, and automatic
// EQs that make subsystems. Speakers and DSPs for the routing builder are
// made here from plain filters and piston radiators.

#include "deviceworld.h"

#include "tebil/simulation/amplifierfilterchains.h"

#include "tebik/dsp/audiosystem/audiosystem.h"

#include <QList>
#include <QString>

namespace RoutingWorld {

class World : public DeviceWorld::World
{
protected:
    World();

    //! An automatic EQ row; its row in the model is the subsystem index.
    int addAutoEq(const QString &name);
    void setAutoEq(int systemId, int autoEqId);
    Tebil::LoudspeakerSystemObject *system(int id) const;

    //! A speaker of n piston radiators, each rated for maxSquaredVoltage V^2.
    static Tebik::AudioSystem::Speaker pistonSpeaker(std::size_t n, double maxSquaredVoltage = 1e12);
    //! Bypass inputs and outputs, output k fed by the inputs routing[k].
    static Tebik::AudioSystem::DSP plainDsp(std::size_t inputs, const std::vector<std::vector<std::size_t>> &routing);
    //! A virtual matrix of n channels from the embedded 6502 description.
    static Tebil::VirtualMatrixDsp virtualMatrix(int n);
};

} // namespace RoutingWorld
