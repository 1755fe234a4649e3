/*
 * Walks a preset database row by row and gathers its crossover presets into one info list, passing
 * over rows that give no preset or one of another type.
 */
#include "tebil/speakerdefs/xoverpresetinfolistbuilder.h"

#include "tebil/db/presetlistsqlmodel.h"

#include "tebik/binpreset/infolists/devicepresetrecords.h"
#include "tebik/preset/dpreset.h"

#include <QDebug>

namespace Tebil {

namespace {
constexpr int xoverPresetType = 4000;
}

Tebik::XoverPresetInfoList xoverPresetInfoListFromPresets(const PresetListSqlModel &presets,
                                                          const QMap<QString, QString> &brandMap)
{
    Tebik::XoverPresetInfoList list;
    for (int row = 0; row < presets.rowCount(); ++row) {
        const std::unique_ptr<Tebik::DPreset> preset = presets.presetAt(row, false);
        if (!preset) {
            qWarning() << "In DDD: Ignoring unreadable preset @" << row;
            continue;
        }
        if (preset->configTypeId() != xoverPresetType) {
            qWarning().noquote() << "In DDD: Ignoring preset of type" << QStringLiteral("PTI%1").arg(preset->configTypeId())
                                 << "@" << row;
            continue;
        }
        // The location is the database row, not the place in the list, so skipped rows leave gaps:
        // if row 1 of three is skipped, the two entries record rows 0 and 2.
        list.addInfo(xoverPresetInfoFromPreset(*preset, XoverPresetLocation(qint32(row)), &brandMap));
    }
    return list;
}

} // namespace Tebil
