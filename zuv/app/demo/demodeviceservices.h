#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace Tebik {
class CusConDefinition;
class Device;
} // namespace Tebik

namespace Tebil {
class DsdPresetLibFacade;
} // namespace Tebil

namespace Zuv::Man {

//! Where the demo devices are registered so the rest of the application sees them.
class DemoDeviceRegistry
{
public:
    virtual ~DemoDeviceRegistry() = default;
    virtual void addDevice(Tebik::Device *device) = 0;
};

//! The custom-control manager as the demo devices use it.
class DemoCusConLists
{
public:
    virtual ~DemoCusConLists() = default;
    //! Reads the custom-control lists of the devices.
    virtual void requestLists(const QList<Tebik::Device *> &devices) = 0;
};

//! Reads a custom-controller file; null when the file cannot be read.
using CusConFileReader = std::function<std::shared_ptr<Tebik::CusConDefinition>(const QString &path)>;

//! What the start of the application decides for the demo devices.
struct DemoStartOptions
{
    //! Demo mode: the projects and custom controllers of the demo folder become devices.
    bool demoMode = false;
    //! Empty: "demo-projects" beside the executable.
    QString demoFolder;
    //! The speaker preset library whose presets the demo amplifiers hold; null: they hold none.
    const Tebil::DsdPresetLibFacade *speakerPresets = nullptr;
};

} // namespace Zuv::Man
