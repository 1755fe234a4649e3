/*
 * Builds the drag payload for power-amplifier presets and tells whether a device can take one. The
 * constructor keeps the database and rows for drop targets and writes the text once.
 */
#include "tebil/devpresets/lists/poweramppresetmimedata.h"

#include "tebil/devpresets/lists/presetrows.h"

#include "tebil/db/padd/abstractpaddpresetdb.h"
#include "tebil/db/padd/paddprojectsettings.h"

#include "tebik/config/devicefamily.h"
#include "tebik/device/device.h"


namespace Tebil {

// The body reads the members, since both parameters have been moved from by then.
PowerAmpPresetMimeData::PowerAmpPresetMimeData(std::shared_ptr<AbstractPaddPresetDb> database, QList<int> rows)
    : mDatabase(std::move(database)), mRows(std::move(rows))
{
    const PaddProjectSettings *settings = mDatabase->paddSettings();
    // Without settings the quotes stay empty: rows 3 and 7 give <PowerAmp-Presets "": 3, 7>.
    const QString libraryId = settings ? settings->value(QStringLiteral("lib_id")).toString() : QString();
    // One pass, so a "%2" in the library id stays as it is.
    setText(QStringLiteral("<PowerAmp-Presets \"%1\": %2>").arg(libraryId, presetRowsText(mRows)));
}

PowerAmpPresetMimeData::~PowerAmpPresetMimeData() = default;

bool canDropPowerAmpPresets(const PowerAmpPresetMimeData *data, const Tebik::Device *device)
{
    Q_UNUSED(data)
    return device && isDeviceType177(int(Tebik::rawDeviceTypeId(device)));
}

} // namespace Tebil
