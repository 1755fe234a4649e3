/*
 * Turns the preset payload kept on a device into a preset tree, and throws for anything it cannot
 * parse or that is of another type than the device calls for. An empty payload, a device without a
 * manager and a failed parse all end in the same exception, so a caller that gets a pointer back
 * need not test it for null.
 */
#include "tebil/scenario/presets/storeddevicepreset.h"

#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/file/scenariodatainconsistency.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/scenariomodels.h"

#include "tebik/config/devicefamily.h"
#include "tebik/config/presetxmlreader.h"
#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/preset/tree/dpreset.h"

#include <QBuffer>

namespace Tebil {

Tebik::DPreset *readStoredDevicePreset(DeviceObject *device, const QString &invalidText)
{
    QByteArray xml = presetXmlFromPayload(device->value(QStringLiteral("dsp.user_preset")).toByteArray());
    ScenarioDbManager *manager = scenarioManagerOf(device);
    const Tebik::DeviceConfigRepo *repository = manager ? manager->configRepo() : nullptr;
    Tebik::DPreset *preset = nullptr;
    if (!xml.isEmpty() && repository) {
        QBuffer buffer(&xml);
        // The buffer reads straight from xml, so that array must stay alive and unchanged until
        // the parse is over.
        preset = Tebik::readPresetXml(&buffer, repository, device);
    }
    if (!preset)
        throw ScenarioDataInconsistency(invalidText.arg(device->name()));
    const int expected = userPresetConfigTypeForDeviceType(device->deviceTypeId());
    if (preset->configTypeId() != expected) {
        const int found = preset->configTypeId();
        // The device is already the parent here; without the delete the rejected preset would
        // linger as its child.
        delete preset;
        throw ScenarioDataInconsistency(
            QStringLiteral("Unexpected Preset Type %1 in %2").arg(found).arg(device->name()));
    }
    return preset;
}

} // namespace Tebil
