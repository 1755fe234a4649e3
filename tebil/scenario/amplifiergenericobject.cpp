/*
 * Keeps an amplifier's live preset in step with the XML stored in its "dsp.user_preset" column.
 * loadStoredPreset() has to run before attachPresetLink(), which hands the loaded preset to the
 * link; from then on the link's callback schedules writes, and prepareWrite() has the link write
 * back.
 */
#include "tebil/scenario/amplifiergenericobject.h"

#include "tebil/scenario/scenariodatainconsistency.h"
#include "tebil/scenario/scenariodbmanager.h"
#include "tebil/scenario/scenariomodels.h"

#include "tebik/config/devicefamily.h"
#include "tebik/config/presetxmlreader.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/preset/dpreset.h"

#include <QBuffer>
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
    // The link goes first, so that its result is in place when the base class prepares the write.
    mPresetLink.writeBack();
    DeviceObject::prepareWrite();
}

void AmplifierGenericObject::loadStoredPreset()
{
    QByteArray xml = presetXmlFromPayload(value(QStringLiteral("dsp.user_preset")).toByteArray());
    ScenarioDbManager *manager = scenarioManagerOf(this);
    const Tebik::DeviceConfigRepo *repository = manager ? manager->configRepo() : nullptr;
    Tebik::DPreset *preset = nullptr;
    if (!xml.isEmpty() && repository) {
        QBuffer buffer(&xml);
        preset = Tebik::readPresetXml(&buffer, repository, this);
    }
    // An empty payload, a missing manager or repository and unreadable XML all end here.
    if (!preset)
        throw ScenarioDataInconsistency(QStringLiteral("DSP Preset %1 invalid").arg(name()));
    const int expected = userPresetConfigTypeForDeviceType(deviceTypeId());
    if (preset->configTypeId() != expected) {
        // The type is read before the delete because the message needs it. mPreset is set only
        // after this check, so a failed load leaves it as it was.
        const int found = preset->configTypeId();
        delete preset;
        throw ScenarioDataInconsistency(QStringLiteral("Unexpected Preset Type %1 in %2").arg(found).arg(name()));
    }
    mPreset = preset;
}

void AmplifierGenericObject::attachPresetLink()
{
    mPresetLink.attach(mPreset, this, [this]() { scheduleWrite(); });
}

} // namespace Tebil
