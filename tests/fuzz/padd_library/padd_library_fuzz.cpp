// A power-amp library file: the bytes are opened by path as the program opens
// such a file (signature check, preset model); SQLite reads that path from
// memory. Project files are the project_db target.

#include "fuzzsupport.h"
#include "memorydatabase.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/util/exception.h"
#include "tebil/db/models/presetlistsqlmodel.h"
#include "tebil/db/padd/padddbmanager.h"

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
    static ZuvFuzz::MemoryDatabaseFile *file = new ZuvFuzz::MemoryDatabaseFile(dir->path(), QStringLiteral("fuzz.padd"));
    const QString path = file->path();
    file->setContents(data, size);
    const int opensBefore = ZuvFuzz::MemoryDatabaseFile::opens();
    try {
        const std::unique_ptr<PaddDbManager> library = PaddDbManager::openReadOnly(&ZuvFuzz::repository(), path);
        library->checkSignature();
        ZuvFuzz::readModel(library->presetModel());
    } catch (const Tebik::Exception &) {
    }
    ZuvFuzz::check(ZuvFuzz::MemoryDatabaseFile::opens() > opensBefore, "the library was read from memory");
    return 0;
}
