#pragma once

#include <QMetaType>
#include <QString>

#include <functional>
#include <memory>

class QDebug;
class QObject;

namespace Tebik {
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

    bool operator==(const PresetAddr &o) const { return object == o.object && row == o.row; }
    bool operator!=(const PresetAddr &o) const { return !(*this == o); }
};

//! "PresetAddr(object, row)" for the log.
QDebug operator<<(QDebug debug, const PresetAddr &addr);

} // namespace Hmx

Q_DECLARE_METATYPE(Hmx::PresetAddr)

namespace Zuv::Mui {

/*!
 * What the developer tools read of the Designer's preset manager. The
 * Designer's model is offered through an adapter; without a Designer the
 * tools get none and offer only what needs no preset.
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

} // namespace Zuv::Mui
