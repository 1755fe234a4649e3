// A speaker-definition archive (".tvsd", a zip file): the bytes are served
// from memory under a file path (see memoryfile.h) and loaded as the speaker
// library loads archives, after the entry-level reads that the library's
// callers also make. Measured filters read SPK entries, which fail with the
// SPK reader's own error.

#include "fuzzsupport.h"
#include "memoryfile.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/curves/spkerrors.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/jsonjp.h"
#include "tebil/speakerdefs/archive/definitionarchive.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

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
    static ZuvFuzz::MemoryFile *file = new ZuvFuzz::MemoryFile(QStringLiteral("fuzz.tvsd"));
    file->setContents(data, size);
    const QString path = file->path();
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
