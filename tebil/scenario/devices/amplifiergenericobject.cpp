#include "tebil/scenario/devices/amplifiergenericobject.h"

#include "tebil/scenario/presets/storeddevicepreset.h"

#include "tebik/preset/tree/dpreset.h"

#include <QIcon>

namespace Tebil {

AmplifierGenericObject::AmplifierGenericObject(AbstractPersistentObjectsModel *model, const QSqlRecord &record)
    : DeviceObject(model, record)
    , mPresetLink(QStringLiteral("dsp.user_preset"))
{
}

AmplifierGenericObject::~AmplifierGenericObject() = default;

QIcon AmplifierGenericObject::icon(int) const
{
    return QIcon(QStringLiteral(":/systemamp.png"));
}

bool AmplifierGenericObject::isClonable() const
{
    return true;
}

Tebik::DPreset *AmplifierGenericObject::dspPreset()
{
    return mPreset;
}

void AmplifierGenericObject::prepareWrite()
{
    mPresetLink.writeBack();
    DeviceObject::prepareWrite();
}

void AmplifierGenericObject::loadStoredPreset()
{
    mPreset = readStoredDevicePreset(this, QStringLiteral("DSP Preset %1 invalid"));
}

void AmplifierGenericObject::attachPresetLink()
{
    mPresetLink.attach(mPreset, this, [this]() { scheduleWrite(); });
}

} // namespace Tebil
