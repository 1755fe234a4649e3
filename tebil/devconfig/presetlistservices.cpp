/*
 * Supplies the developer preset lists with checks that need knowledge of resources, repair and
 * validation, and finds preset inputs a device does not offer. The checks are handed over as
 * callbacks, so the list code can run them without depending on this layer.
 */
#include "tebil/devconfig/presetlistservices.h"

#include "tebil/db/models/hmxppresetlistsqlmodel.h"
#include "tebil/devconfig/deviceinputs.h"
#include "tebil/devconfig/resourceusage.h"
#include "tebil/devpresets/devpresetlayout.h"
#include "tebil/devpresets/validation/presetrepair.h"
#include "tebil/devpresets/validation/validationreport.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"

#include <algorithm>

namespace Tebil {

void registerDeveloperPresetListChecks()
{
    DeveloperPresetListChecks checks;
    checks.fitsDevice = [](const Tebik::DPreset &preset, PresetListSqlModel *list, int row) {
        return PresetResourceUsage(&preset, list, row).fitsDevice();
    };
    checks.repair = &repairPresetErrors;
    checks.report = &presetValidationReport;
    setDeveloperPresetListChecks(checks);
}

QList<UninstalledInputRef> findUninstalledInputs(const PresetListSqlModel &presets, const Tebik::DeviceData &device)
{
    static const Tebik::TIBAList inputTypes{QStringLiteral("device"), QStringLiteral("input"), Tebik::TIBA::Wildcard{},
                                            QStringLiteral("inputtype")};
    const QList<int> installed = inputChoicesForDevice(device);
    QList<UninstalledInputRef> refs;
    // The smaller count keeps each row valid for both the model's rows and its presets.
    const int rows = std::min(presets.rowCount(), presets.presetCount());
    for (int row = 0; row < rows; ++row) {
        const Tebik::DPreset *preset = presets.parsedPreset(row);
        if (!preset)
            continue;
        const QString name = presets.nameAt(row);
        // Repeats are kept: a preset with two inputs of the same uninstalled type yields two
        // entries with the same name and type.
        for (int type : childIntValues(*preset, inputTypes)) {
            if (!installed.contains(type))
                refs.append({name, type});
        }
    }
    return refs;
}

} // namespace Tebil
