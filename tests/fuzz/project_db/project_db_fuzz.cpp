// A project, definition data or power-amp library file: the bytes are
// written to a file and opened as the program opens such files (probe,
// read-only open with its models, signature checks).

#include "fuzzsupport.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/util/exception.h"
#include "tebil/db/models/binarypresetlistsqlmodel.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/padd/padddbmanager.h"
#include "tebil/db/models/presetlistsqlmodel.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Tebil;

namespace {

// Keeps one run fast; a real file's pages are of this order.
constexpr size_t kMaxFileSize = 256 * 1024;

void readModel(QAbstractItemModel *model)
{
    if (!model)
        return;
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column)
            model->data(model->index(row, column));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZuvFuzz::initGui();
    const Tebik::DeviceConfigRepo *repo = &ZuvFuzz::repository();
    if (size > kMaxFileSize)
        return 0;
    static QTemporaryDir *dir = new QTemporaryDir;
    const QString path = dir->filePath(QStringLiteral("fuzz.zpr"));
    QFile::remove(path);
    {
        QFile file(path);
        ZuvFuzz::check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "temporary file writable");
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    try {
        DbManager::probeProjectFile(repo, path);
        const std::unique_ptr<DbManager> project = DbManager::openReadOnly(repo, path);
        project->projectStatus();
        project->fileVersion();
        project->checkDddSignature();
        PresetListSqlModel *presets = project->presetModel();
        readModel(presets);
        if (presets) {
            for (int row = 0; row < presets->rowCount(); ++row)
                presets->presetState(row);
        }
        if (project->hasBinaryPresets())
            readModel(project->binaryPresetModel().get());

        const std::unique_ptr<PaddDbManager> library = PaddDbManager::openReadOnly(repo, path);
        library->checkSignature();
        readModel(library->presetModel());
    } catch (const Tebik::Exception &) {
    }
    return 0;
}
