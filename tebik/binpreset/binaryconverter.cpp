/*
 * Picks the mapper for a preset type id and hands it the conversion. Reading and renaming take the
 * id from the image header, while writing takes it from the preset's configuration type. The file
 * exports are built on treeToBinary: the image, or its C array text, is complete in memory before
 * a file is opened.
 */
#include "tebik/binpreset/binaryconverter.h"

#include "tebik/binpreset/abstractpresetpreprocessor.h"
#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/genericbinaryfile.h"
#include "tebik/config/presetbinaryfilemapperinterface.h"
#include "tebik/config/deviceconfigrepo.h"
#include "tebik/preset/tree/dpreset.h"

#include <QSaveFile>

#include <algorithm>

namespace Tebik {

namespace {

std::unique_ptr<PresetBinaryFileMapperInterface> mapperFor(const DeviceConfigRepo *repository, int typeId)
{
    // A null repository gives a null mapper, so callers report it the same way as an unsupported
    // type id.
    return repository ? repository->createBinaryMapper(typeId) : nullptr;
}

// The stored id as the signed number the configuration types are.
int storedTypeId(const QByteArray &bytes)
{
    GenericBinaryFile file(bytes);
    return int(file.header().presetTypeId());
}

bool writeWhole(const QString &path, const QByteArray &content)
{
    // QSaveFile writes to a temporary file and renames it over the target in commit(), so an
    // earlier file at the path survives a failed write.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // The flush brings out errors still hidden by buffering, while the write can be cancelled.
    if (file.write(content) != content.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace

BinaryConverter::BinaryConverter(const DeviceConfigRepo *repository, QObject *parent)
    : QObject(parent)
    , mRepository(repository)
{
}

BinaryConverter::~BinaryConverter() = default;

std::unique_ptr<DPreset> BinaryConverter::binaryToTree(const QByteArray &bytes) const
{
    const int typeId = storedTypeId(bytes);
    const auto mapper = mapperFor(mRepository, typeId);
    if (!mapper)
        throw TreeImportFailure(QStringLiteral("Preset has unsupported type id: %1").arg(typeId));
    return mapper->binaryToTree(bytes);
}

QByteArray BinaryConverter::treeToBinary(const DPreset &preset) const
{
    const auto mapper = mapperFor(mRepository, preset.configTypeId());
    if (!mapper)
        throw TreeExportFailure(QStringLiteral("Unsupported PTI for binary export: %1").arg(preset.configTypeId()));
    return mapper->treeToBinary(preset);
}

QList<QByteArray> BinaryConverter::treeToBinaries(const DPreset &preset, const AbstractPresetPreprocessor &preprocessor,
                                                  const DeviceData &deviceData) const
{
    const QList<DPreset *> parts = preprocessor.process(preset, deviceData);
    // An empty list means the preset needs no adapting, so it is converted itself and there is
    // nothing to release.
    if (parts.isEmpty())
        return {treeToBinary(preset)};
    // Releases the parts on every way out, also when converting one of them throws. It is declared
    // after the list it refers to and so is destroyed before it.
    struct DeferredRelease
    {
        const QList<DPreset *> &parts;
        ~DeferredRelease()
        {
            for (DPreset *part : parts)
                part->deleteLater();
        }
    } release{parts};
    QList<QByteArray> images;
    for (const DPreset *part : parts)
        images.append(treeToBinary(*part));
    return images;
}

quint32 BinaryConverter::presetTypeIdOf(const QByteArray &bytes) const
{
    // Undoes the signed conversion in storedTypeId, so an id with its top bit set is returned as
    // stored.
    return quint32(storedTypeId(bytes));
}

QByteArray BinaryConverter::patchPresetName(const QByteArray &bytes, const QString &name) const
{
    const int typeId = storedTypeId(bytes);
    const auto mapper = mapperFor(mRepository, typeId);
    if (!mapper)
        throw TreeImportFailure(QStringLiteral("Patch name failed: PTI %1 unsupported").arg(typeId));
    return mapper->patchName(bytes, name);
}

bool BinaryConverter::exportToFile(const BinaryConverter &converter, const DPreset &preset, const QString &path)
{
    return writeWhole(path, converter.treeToBinary(preset));
}

bool BinaryConverter::exportCArray(const BinaryConverter &converter, const DPreset &preset, const QString &path,
                                   bool swapBytes)
{
    return writeWhole(path, cArrayText(converter.treeToBinary(preset), swapBytes));
}

QByteArray BinaryConverter::cArrayText(const QByteArray &image, bool swapBytes)
{
    // Rounded up so that trailing bytes are kept. An image of 72 bytes gives 18 words, and the
    // length is printed as 0x00000012.
    const int words = (image.size() + 3) / 4;
    QByteArray text("unsigned int array[] = {\n");
    for (int i = 0; i < words; ++i) {
        QByteArray word = image.mid(4 * i, 4);
        // The hex digits follow byte order: bytes 01 02 03 04 print as 0x01020304, or as
        // 0x04030201 when swapped.
        if (swapBytes)
            std::reverse(word.begin(), word.end());
        text += "0x" + word.toHex();
        text += (i % 4 == 3) ? " ,\n" : " ,";
    }
    const QByteArray length = QByteArray::number(words, 16).rightJustified(8, '0');
    text += "}; \n\n unsigned long array_length = 0x" + length + ";\n\n #define ARRAY_LENGTH 0x" + length + "\n\n";
    return text;
}

std::unique_ptr<BinaryConverter> makeBinaryConverter(const DeviceConfigRepo *repository)
{
    return std::make_unique<BinaryConverter>(repository);
}

} // namespace Tebik
