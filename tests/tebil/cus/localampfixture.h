#pragma once
// A real device manager (its exchanger bound to 127.0.0.116 unless a test
// program names its own address, never polling)
// to which simulated second-generation amplifiers and type-154 amplifier
// modules are handed directly, so that it makes their sync managers and
// announces them; and the custom-control manager over it.

#include "managerfixture.h"

#include "tebil/devices/synccategory.h"
#include "tebil/devices/syncmanageramp.h"
#include "tebil/devices/syncmanageramp2.h"

namespace LocalAmps {

using ManagerTest::makeAmp2;
using ManagerTest::makeModule;
using SyncerTest::inputAddr;
using SyncerTest::outputAddr;

class LocalAmpFixture : public ::testing::Test
{
protected:
    //! Each test program binds its device manager to its own address.
    explicit LocalAmpFixture(const char *managerAddress = "127.0.0.116")
        : deviceManager(&SyncerTest::repository(), QHostAddress(QString::fromLatin1(managerAddress)))
    {
    }

    //! Registers the device with the device manager, which announces it.
    template<class D>
    D &add(std::unique_ptr<D> device)
    {
        D &d = *device;
        owned.push_back(std::move(device));
        deviceManager.addDevice(&d);
        return d;
    }

    Tebil::SyncManagerAmp2 *amp2Manager(Tebik::Device &device) const
    {
        return qobject_cast<Tebil::SyncManagerAmp2 *>(deviceManager.syncManagerFor(&device));
    }
    Tebil::SyncManagerAmp *ampManager(Tebik::Device &device) const
    {
        return qobject_cast<Tebil::SyncManagerAmp *>(deviceManager.syncManagerFor(&device));
    }

    //! Holds the live preset of the device and waits until its sync manager has read it from the device.
    bool syncPreset(Tebik::Device &device, int ms = 5000)
    {
        Tebil::AbstractSyncManager *sm = deviceManager.syncManagerFor(&device);
        if (!sm)
            return false;
        holds.emplace_back(QSet<int>{Tebil::SyncCategory::Preset}, sm);
        return ZuvTest::waitUntil([&] { return sm->linkState(Tebil::SyncCategory::Preset) == Tebil::AbstractSyncManager::InSync; },
                                  ms);
    }

    //! Routes output j of the second-generation amplifier's live preset from input refs[j].
    void route(Tebik::Device &device, const QList<int> &refs)
    {
        Tebik::DPreset *preset = amp2Manager(device)->preset();
        for (int j = 0; j < refs.size(); ++j)
            preset->setValue(outputAddr(j).child(QStringLiteral("input-ref")), refs.at(j), false);
    }

    /*!
     * A second-generation amplifier of that name, its preset read, with four
     * inputs of which only inputs 0 and 1 feed outputs, so that inputs 2 and
     * 3 read as inactive.
     */
    Tebik::Device &addHalfRoutedAmp2(quint32 id, const QString &name)
    {
        Tebik::Device &device = add(makeAmp2(id, 176, name));
        EXPECT_TRUE(syncPreset(device));
        amp2Manager(device)->preset()->setChildCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("input"),
                                                     4);
        route(device, {0, 1, 0, 1});
        return device;
    }

    std::vector<std::unique_ptr<Tebik::MockDevice>> owned;
    std::vector<Tebil::SyncCategoryHold> holds;
    Tebil::DeviceManager deviceManager;
    Tebil::Cus::Manager cus{&deviceManager, &SyncerTest::repository()};
};

} // namespace LocalAmps
