#include "simulationworld.h"

namespace SimulationWorld {

Tebil::DevicesModel *World::reloadedDevices() const
{
    Tebil::DevicesModel *model = manager->devicesModel();
    model->reload();
    return model;
}

Tebil::DeviceObject *World::managed(int id) const
{
    Tebil::DevicesModel *model = manager->devicesModel();
    return model->deviceObjectAt(model->rowOfId(id));
}

Tebil::LoudspeakerSystemObject *World::placeManaged(const QString &name)
{
    Tebil::LoudspeakerSystemObject *placed = place(name, {{"box", 0}});
    if (!placed)
        return nullptr;
    reloadedDevices();
    return qobject_cast<Tebil::LoudspeakerSystemObject *>(managed(placed->id()));
}

} // namespace SimulationWorld
