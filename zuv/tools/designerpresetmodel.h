#pragma once

#include "tebil/designer/designerpresetmodel.h"

#include <QString>

#include <functional>

namespace Tebik {
class Device;
class DPreset;
} // namespace Tebik

namespace Tebil {
class SignalFlowSim;
} // namespace Tebil

class PresetManager;

namespace Zuv::Mui {

/*!
 * The developer tools' view of the Designer's model. The model stays a plain
 * QObject; this adapter gives the tools the interface they are written
 * against.
 */
class PresetManagerModel : public DesignerPresetModel
{
public:
    //! The manager is not owned and must outlive the adapter.
    explicit PresetManagerModel(PresetManager *manager);
    ~PresetManagerModel() override;

    Tebik::DPreset *workingPreset() const override;
    const Tebik::DeviceConfigRepo *configRepo() const override;
    Tebil::SignalFlowSim *signalFlowSim() const override;
    Hmx::PresetAddr workingPresetAddr() const override;
    QString workingPresetName() const override;
    std::unique_ptr<Tebik::DPreset> projectPresetAt(int row, bool named) const override;
    void schedulePresetWrite(std::function<void()> continuation) override;

    PresetManager *manager() const { return mManager; }

private:
    PresetManager *mManager;
};

//! Writes a developer preset as VX4 FIR XML: (preset, file path, simulation, encipher).
//! Throws Tebik::Exception, with nothing written, when it cannot.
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
