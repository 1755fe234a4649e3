#include "tebil/db/padd/presetcontextpadd.h"

#include "tebil/db/padd/padddbmanager.h"
#include "tebil/db/padd/paddprojectsettings.h"

namespace Tebil {

PresetContextPadd::PresetContextPadd(PaddDbManager *manager)
    : mManager(manager)
{
}

PresetContextPadd::~PresetContextPadd() = default;

QVariant PresetContextPadd::value(const Tebik::TIAddr &address) const
{
    Q_UNUSED(address)
    return {};
}

bool PresetContextPadd::hasValue(const Tebik::TIAddr &address) const
{
    Q_UNUSED(address)
    return false;
}

Tebik::DeviceSpecMini PresetContextPadd::deviceTypeId() const
{
    const PaddProjectSettings *settings = mManager ? mManager->paddSettings() : nullptr;
    const int vendor = settings ? settings->vendorId() : 255;
    return Tebik::DeviceSpecMini(quint8(vendor), Tebik::DeviceTypeId(177), {});
}

} // namespace Tebil
