#pragma once
// The loudspeaker world of the scenario tests seen through the manager's own
// devices model, whose objects the signal filter and the simulation watch.

#include "loudspeakerworld.h"

#include "tebil/scenario/devicesmodel.h"
#include "tebil/scenario/loudspeakersystemobject.h"

namespace SimulationWorld {

class World : public LoudspeakerWorld::World
{
protected:
    //! The manager's devices model, re-read so that it holds every row inserted so far.
    Tebil::DevicesModel *reloadedDevices() const;
    //! The manager's object of the device id; null when it has none.
    Tebil::DeviceObject *managed(int id) const;
    //! A placed line array with one box, as the manager's devices model holds it.
    Tebil::LoudspeakerSystemObject *placeManaged(const QString &name = QStringLiteral("line"));
};

} // namespace SimulationWorld
