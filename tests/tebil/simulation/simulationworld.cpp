/*
 * Helpers for simulation tests: PoolBlock occupies the global thread pool so that other work has
 * to wait, and World fetches and places devices through the manager's models.
 */
#include "simulationworld.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QThreadPool>

namespace SimulationWorld {

PoolBlock::PoolBlock()
    : mThreads(QThreadPool::globalInstance()->maxThreadCount())
    , mGate(std::make_shared<Gate>())
{
    // Work left by an earlier test would hold a thread the block cannot take.
    if (!QTest::qWaitFor([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }, 10000))
        ADD_FAILURE() << "the global pool did not become idle";
    for (int i = 0; i < mThreads; ++i)
        QThreadPool::globalInstance()->start([gate = mGate]() {
            // Each job holds its own share of the gate, so the semaphores outlive the block if a
            // job is still finishing.
            gate->started.release();
            gate->open.acquire();
        });
    // Returns only once every pool thread is held.
    mGate->started.acquire(mThreads);
}

PoolBlock::~PoolBlock()
{
    release();
}

void PoolBlock::release()
{
    // A second call, such as the destructor's, releases nothing more.
    mGate->open.release(mThreads - mReleased);
    mReleased = mThreads;
}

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
