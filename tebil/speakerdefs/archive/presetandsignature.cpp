#include "tebil/speakerdefs/archive/presetandsignature.h"

#include "tebil/db/abstractdddpresetdb.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/models/presetlistsqlmodel.h"
#include "tebil/db/projectsettings.h"
#include "tebil/devpresets/lists/xoverpresetlistmodel.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include <memory>
#include <variant>

namespace Tebil {

QByteArray dddSignatureOf(const AbstractDddPresetDb &database)
{
    const ProjectSettings *settings = database.projectSettings();
    return settings ? settings->value(QStringLiteral("ddd_signature")).toByteArray() : QByteArray();
}

std::pair<const Tebik::DPreset *, QByteArray> presetAndSignature(const XoverPresetListModel &model,
                                                                 const Tebik::XoverPresetId &key,
                                                                 const SpeakerLibrary *library)
{
    const XoverPresetListModel::LocatedInfo found = model.findPresetInfo(key, true);
    const qint32 *position = std::get_if<qint32>(&found.info.location);
    if (!position)
        return {nullptr, QByteArray()};

    std::shared_ptr<const AbstractDddPresetDb> database;
    if (found.libraryId) {
        if (!library)
            return {nullptr, QByteArray()};
        database = library->presetDb(*found.libraryId);
    } else {
        database = model.presetDb();
    }
    if (!database)
        return {nullptr, QByteArray()};
    const Tebik::DPreset *preset = database->presetModel()->parsedPreset(*position);
    return {preset, dddSignatureOf(*database)};
}

} // namespace Tebil
