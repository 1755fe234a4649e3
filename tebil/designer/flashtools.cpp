#include "tebil/designer/flashtools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace Tebil {

namespace {

QString &flashToolDirectoryOverride()
{
    static QString directory;
    return directory;
}

QString &loaderImageDirectoryOverride()
{
    static QString directory;
    return directory;
}

QString hexText(quint64 value)
{
    return QStringLiteral("0x") + QString::number(value, 16);
}

} // namespace

QString flashToolDirectory()
{
    const QString &directory = flashToolDirectoryOverride();
    return directory.isEmpty() ? QCoreApplication::applicationDirPath() : directory;
}

void setFlashToolDirectory(const QString &directory)
{
    flashToolDirectoryOverride() = directory;
}

QString flashToolPath(const QString &program)
{
#ifdef Q_OS_WIN
    const QString name = program + QStringLiteral(".exe");
#else
    const QString name = program;
#endif
    const QString inDirectory = QDir(flashToolDirectory()).absoluteFilePath(name);
    // Where the system's package manager installed the programs they lie on
    // the search path, not beside the application; a directory set by a test
    // stays the only place looked at.
    if (flashToolDirectoryOverride().isEmpty() && !QFileInfo::exists(inDirectory)) {
        const QString onPath = QStandardPaths::findExecutable(name);
        if (!onPath.isEmpty())
            return onPath;
    }
    return inDirectory;
}

bool flashToolsPresent()
{
    return QFileInfo::exists(flashToolPath(QStringLiteral("flashrom")))
           && QFileInfo::exists(flashToolPath(QStringLiteral("srec_cat")));
}

QString loaderImageDirectory()
{
    return loaderImageDirectoryOverride();
}

void setLoaderImageDirectory(const QString &directory)
{
    loaderImageDirectoryOverride() = directory;
}

QProcessEnvironment flashToolEnvironment(const QString &directory)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString path = environment.value(QStringLiteral("PATH"));
    // A separator keeps the last entry of PATH intact.
    environment.insert(QStringLiteral("PATH"), path.isEmpty() ? QDir::toNativeSeparators(directory)
                                                              : path + QDir::listSeparator()
                                                                    + QDir::toNativeSeparators(directory));
    return environment;
}

FlashLayout flashLayoutFor(int deviceTypeId, int hardwareVersion)
{
    if (deviceTypeId == 64)
        return {QStringLiteral("mfdw_v1.0.ldr"), 0x10000, 0x4000};
    if (deviceTypeId == 65)
        return {QStringLiteral("mfdw_v2.0.ldr"), 0x20000, 0x8000};
    if (hardwareVersion == 1)
        return {QStringLiteral("hmx_v4.0.ldr"), 0x20000, 0x8000};
    return {QStringLiteral("hmx_v1.0.ldr"), 0x10000, 0x4000};
}

int effectiveFlashSizeMbit(int deviceTypeId, int flashSizeMbit)
{
    return deviceTypeId == 64 ? 2 : flashSizeMbit;
}

quint64 flashSizeBytes(int flashSizeMbit)
{
    return quint64(flashSizeMbit) * 0x20000u;
}

QStringList flashImageArguments(const FlashLayout &layout, const QStringList &presetFiles, quint64 flashBytes,
                                const QString &output)
{
    QStringList arguments{layout.loaderImage, QStringLiteral("-intel")};
    quint64 offset = layout.firstOffset;
    for (const QString &file : presetFiles) {
        arguments << file << QStringLiteral("-binary") << QStringLiteral("-bit-reverse") << QStringLiteral("-offset")
                  << QString::number(offset);
        offset += layout.slotSize;
    }
    // flashrom writes only an image of the chip's size, so the fill always
    // reaches the end of the flash. Slots that fill the flash leave no range
    // behind them (srec_cat rejects an empty one): the fill then covers the
    // last slot, where srec_cat fills only what the preset leaves free.
    quint64 fillStart = offset;
    if (fillStart >= flashBytes)
        fillStart = presetFiles.isEmpty() ? 0 : offset - layout.slotSize;
    arguments << QStringLiteral("-fill") << QStringLiteral("0xff") << hexText(fillStart) << hexText(flashBytes);
    arguments << QStringLiteral("-o") << output << QStringLiteral("-binary");
    return arguments;
}

QStringList flashromArguments(const QString &imagePath)
{
    return {QStringLiteral("-p"), QStringLiteral("ft2232_spi:type=2232H,divisor=8"), QStringLiteral("-f"),
            QStringLiteral("-w"), imagePath};
}

} // namespace Tebil
