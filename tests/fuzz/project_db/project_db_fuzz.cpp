// A project or definition data file: the bytes are opened by path as the
// program opens such files (probe with its models, signature check); SQLite
// reads that path from memory. The power-amp library view of a file is the
// padd_library target.

#include "fuzzsupport.h"
#include "memorydatabase.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/util/exception.h"
#include "tebil/db/models/binarypresetlistsqlmodel.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/models/presetlistsqlmodel.h"

#include <QTemporaryDir>

using namespace Tebil;

namespace {

// Keeps one run fast; a real file's pages are of this order.
constexpr size_t kMaxFileSize = 256 * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZuvFuzz::initGui();
    if (size > kMaxFileSize)
        return 0;
    static QTemporaryDir *dir = new QTemporaryDir;
    static ZuvFuzz::MemoryDatabaseFile *file = new ZuvFuzz::MemoryDatabaseFile(dir->path(), QStringLiteral("fuzz.zpr"));
    const Tebik::DeviceConfigRepo *repo = &ZuvFuzz::repository();
    const QString path = file->path();
    file->setContents(data, size);
    const int opensBefore = ZuvFuzz::MemoryDatabaseFile::opens();
    try {
        // The probe the windows make, on the one open the rest reads too.
        const std::unique_ptr<DbManager> project = DbManager::openReadOnly(repo, path);
        project->fileInfo();
        project->checkDddSignature();
        PresetListSqlModel *presets = project->presetModel();
        ZuvFuzz::readModel(presets);
        if (presets) {
            for (int row = 0; row < presets->rowCount(); ++row)
                presets->presetState(row);
        }
        if (project->hasBinaryPresets())
            ZuvFuzz::readModel(project->binaryPresetModel().get());
    } catch (const Tebik::Exception &) {
    }
    ZuvFuzz::check(ZuvFuzz::MemoryDatabaseFile::opens() > opensBefore, "the project was read from memory");
    return 0;
}
