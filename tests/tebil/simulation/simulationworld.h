#pragma once
// The loudspeaker world of the scenario tests seen through the manager's own
// devices model, whose objects the signal filter and the simulation watch.

#include "loudspeakerworld.h"

#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"

#include <QSemaphore>

#include <memory>

namespace SimulationWorld {

/*!
 * Holds every thread of the global pool until released, so that work that
 * has been started cannot finish meanwhile. It first lets the event loop run
 * until the pool is idle, so that no task of earlier work is left waiting
 * behind the held threads.
 */
class PoolBlock
{
public:
    PoolBlock();
    ~PoolBlock();
    void release();

private:
    //! Shared with the held tasks, which may still be leaving the gate when the block is gone.
    struct Gate
    {
        QSemaphore started;
        QSemaphore open;
    };
    int mThreads;
    int mReleased = 0;
    std::shared_ptr<Gate> mGate;
};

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
