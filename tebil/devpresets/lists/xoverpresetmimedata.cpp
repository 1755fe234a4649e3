/*
 * Builds the drag payload for crossover presets and its one-line text, and decides by device type
 * alone whether a device accepts a drop.
 */
#include "tebil/devpresets/lists/xoverpresetmimedata.h"

#include "tebil/devpresets/lists/presetrows.h"

#include "tebil/db/abstractdddpresetdb.h"
#include "tebil/db/projectsettings.h"

#include "tebik/config/devicefamily.h"
#include "tebik/device/device.h"

namespace Tebil {

XoverPresetMimeData::XoverPresetMimeData(std::shared_ptr<AbstractDddPresetDb> database, QList<int> rows)
    : mDatabase(std::move(database)), mRows(std::move(rows))
{
    // Goes through the member because the parameter has already been moved from; without project
    // settings the model name between the quotes is empty.
    const ProjectSettings *settings = mDatabase->projectSettings();
    const QString modelName = settings ? settings->modelName() : QString();
    // One pass, so a "%2" in the model name stays as it is.
    setText(QStringLiteral("<Xover-Presets \"%1\": %2>").arg(modelName, presetRowsText(mRows)));
}

XoverPresetMimeData::~XoverPresetMimeData() = default;

bool canDropXoverPresets(const XoverPresetMimeData *data, const Tebik::Device *device)
{
    Q_UNUSED(data)
    return device && isDaDeviceType(int(Tebik::rawDeviceTypeId(device)));
}

} // namespace Tebil
