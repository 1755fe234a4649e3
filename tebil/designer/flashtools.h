#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace Tebil {

/*!
 * Where the Designer finds its two external programs, the image tool
 * "srec_cat" and the SPI programmer "flashrom" (with ".exe" on Windows): the
 * application directory, else the search path, or only the directory a test
 * sets.
 */
QString flashToolDirectory();
//! Test seam: another directory for both programs; empty restores the application directory.
void setFlashToolDirectory(const QString &directory);
//! The absolute path of a program in the tool directory, else on the search
//! path when no test directory is set; the tool directory's path when neither has it.
QString flashToolPath(const QString &program);
//! Both programs are found (flashToolPath).
bool flashToolsPresent();

/*!
 * The directory srec_cat runs in, where it finds the loader images: the
 * application's current directory unless a test sets another; empty means
 * the current one.
 */
QString loaderImageDirectory();
void setLoaderImageDirectory(const QString &directory);

//! The system environment with \a directory added to PATH by the platform's list separator.
QProcessEnvironment flashToolEnvironment(const QString &directory);

//! The loader image and preset slots of a flash image.
struct FlashLayout
{
    QString loaderImage;
    quint32 firstOffset = 0;
    quint32 slotSize = 0;
};

//! The layout by device type and hardware version (0 for v1 to v3, 1 for v4).
FlashLayout flashLayoutFor(int deviceTypeId, int hardwareVersion);
//! Flash size in MBit: the option's value, always 2 for device type 64.
int effectiveFlashSizeMbit(int deviceTypeId, int flashSizeMbit);
//! MBit to bytes (0x20000 per MBit).
quint64 flashSizeBytes(int flashSizeMbit);

/*!
 * srec_cat's arguments for a loader image, the preset image files (one per
 * slot, in slot order) and the 0xff fill up to \a flashBytes into \a output:
 * from the end of the last slot, or over the last slot when the slots reach
 * \a flashBytes, so that the image is always the whole flash.
 */
QStringList flashImageArguments(const FlashLayout &layout, const QStringList &presetFiles, quint64 flashBytes,
                                const QString &output);

//! flashrom's arguments for writing \a imagePath through the FT2232H adapter.
QStringList flashromArguments(const QString &imagePath);

} // namespace Tebil
