// A firmware file chosen by the user: identified before anything is sent,
// and stripped of its tags for a protocol-1 device.

#include "fuzzsupport.h"
#include "memoryfile.h"

#include "tebik/device/firmware/firmwareuploader.h"

#include <QFile>
#include <QTemporaryDir>

using namespace Tebik;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ZuvFuzz::init();
    static QTemporaryDir dir;
    // The chosen file is read from memory; the stripped copy is written to disk as the product writes it.
    static ZuvFuzz::MemoryFile file(QStringLiteral("update.bin"));
    const QString path = file.path();
    const QString stripped = dir.filePath(QStringLiteral("firmware.bin"));
    QFile::remove(stripped);
    const QByteArray bytes = ZuvFuzz::bytes(data, size);
    file.setContents(data, size);
    FirmwareUploader uploader(QString(), nullptr);
    uploader.setFile(path);
    ZuvFuzz::check(uploader.fileKind() >= FirmwareUploader::Fwe && uploader.fileKind() <= FirmwareUploader::Unidentified,
                   "a known file kind");
    ZuvFuzz::check(uploader.platform() >= FirmwareUploader::YuxPlatform
                       && uploader.platform() <= FirmwareUploader::OtherPlatform,
                   "a known platform");
    if (uploader.fileKind() != FirmwareUploader::Fwe)
        ZuvFuzz::check(uploader.readImage() == bytes, "the image of a file that needs no preparation is the file");

    const bool copied = FirmwareUploader::copyWithoutHeader(path, stripped);
    ZuvFuzz::check(copied == (bytes.size() > 8), "only a file with bytes after the header is copied");
    ZuvFuzz::check(copied == QFile::exists(stripped), "a failed copy leaves no file");
    if (copied) {
        QFile file(stripped);
        ZuvFuzz::check(file.open(QIODevice::ReadOnly) && file.readAll() == bytes.mid(8), "the rest, whole");
    }
    return 0;
}
