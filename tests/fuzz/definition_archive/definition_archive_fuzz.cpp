// A speaker-definition archive (".tvsd", a zip file): the bytes are written
// to a file and loaded as the speaker library loads archives, after the
// entry-level reads that the library's callers also make. Measured filters
// read SPK entries, which fail with the SPK reader's own error.

#include "fuzzsupport.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/curves/spkerrors.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/jsonjp.h"
#include "tebil/speakerdefs/archive/definitionarchive.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Tebil;

namespace {

// Keeps one run fast; an archive's descriptor and a small preset database fit.
constexpr size_t kMaxFileSize = 256 * 1024;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZuvFuzz::initGui();
    const Tebik::DeviceConfigRepo *repo = &ZuvFuzz::repository();
    if (size > kMaxFileSize)
        return 0;
    static QTemporaryDir *dir = new QTemporaryDir;
    const QString path = dir->filePath(QStringLiteral("fuzz.tvsd"));
    {
        QFile file(path);
        ZuvFuzz::check(file.open(QIODevice::WriteOnly | QIODevice::Truncate), "temporary file writable");
        file.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const QStringList entries = archiveFileList(path);
    for (const QString &entry : entries)
        tryReadZipEntry(path, entry);
    try {
        readDescriptorJson(path);
    } catch (const Tebik::Exception &) {
    }
    SpeakerLibrary library(repo);
    try {
        library.loadDescriptor(path);
    } catch (const Tebik::Exception &) {
    } catch (const Tebik::SpkReadError &) {
    }
    return 0;
}
