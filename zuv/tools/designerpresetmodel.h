#pragma once

#include <QString>

#include <functional>
#include <memory>

class QObject;

namespace Tebik {
class Device;
class DeviceConfigRepo;
class DPreset;
} // namespace Tebik

namespace Tebil {
class SignalFlowSim;
} // namespace Tebil

namespace Hmx {

//! Where the Designer's working preset comes from: a row of the project's own
//! preset list when the object is null, else a preset held by that object.
struct PresetAddr
{
    QObject *object = nullptr;
    int row = -1;
};

} // namespace Hmx

namespace Zuv::Mui {

/*!
 * What the developer tools read of the Designer's preset manager. The
 * Designer's model implements it; without a Designer the tools get none and
 * offer only what needs no preset.
 */
class DesignerPresetModel
{
public:
    virtual ~DesignerPresetModel();

    //! The Designer's live preset; never null while the model exists.
    virtual Tebik::DPreset *workingPreset() const = 0;
    virtual const Tebik::DeviceConfigRepo *configRepo() const = 0;
    virtual Tebil::SignalFlowSim *signalFlowSim() const = 0;
    virtual Hmx::PresetAddr workingPresetAddr() const = 0;
    //! The name column of the project's preset list at the working preset's row.
    virtual QString workingPresetName() const = 0;
    //! The project preset of a row, named after the row when \a named is set.
    virtual std::unique_ptr<Tebik::DPreset> projectPresetAt(int row, bool named) const = 0;
    //! Runs \a continuation once pending changes of the working preset are in the project database.
    virtual void schedulePresetWrite(std::function<void()> continuation) = 0;
};

//! Writes a developer preset as VX4 FIR XML: (preset, file path, simulation, encipher).
using Vx4FirExportFunction =
    std::function<void(const Tebik::DPreset &, const QString &, Tebil::SignalFlowSim *, bool)>;

/*!
 * The model name of a device as the installed definition libraries give it;
 * "-- unknown --" or "unknown" when they cannot tell.
 */
class DeviceModelNamer
{
public:
    virtual ~DeviceModelNamer();
    virtual QString modelName(const Tebik::Device *device, bool detailed) const = 0;
};

} // namespace Zuv::Mui
