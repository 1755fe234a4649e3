#pragma once

#include <QDir>
#include <QString>
#include <QStringList>

namespace Tebil {
class DCRUniversal;
} // namespace Tebil

namespace Zuv {

/*!
 * Builds one speaker-definition archive from the sources that SPEAKERLIBDIR
 * (and, for measurement folders, BALLOONDIR) name, in the scratch folder
 * workingDir whose last component names the definition, then validates it
 * unless skipValidation is set. The archive passes through "<name>.building"
 * and "<name>.validating" in the current directory and ends as
 * "<name>.tvsd" or "<name>.broken". Returns 0, 18 (build failed) or 19
 * (validation found missing or unnecessary files). Errors while validating
 * are not caught.
 */
int forgeDsd(const QString &workingDir, const Tebil::DCRUniversal *repository, bool skipValidation);

/*!
 * Wipes and refills workingDir (its resolved path must lie below a folder
 * named "dsd_forge") with the definition's sources, its measurement
 * folders and the enciphered descriptor, and zips it into archive. Once
 * the archive is written the working folder goes, with the folders above
 * it that the build made; a failed build leaves it as far as it got.
 * Throws Tebik::Exception on any failure.
 */
void buildDsdArchive(const QString &workingDir, const QString &archive);

//! Copies the visible tree of source into target, leaving out folders named "internal" in any letter case.
void copyDirRecursively(const QString &source, const QString &target, bool overwrite);

//! Writes the descriptor file's bytes, enciphered with the definition key material, to target.
void writeEncipheredDescriptor(const QString &source, const QString &target);

/*!
 * Renames file to target; an existing target is first renamed to target
 * followed by " (old)", or " (old N)" with the first free N from 1. False
 * when a rename failed.
 */
bool moveReplacing(const QString &file, const QString &target);

//! The "spk_dir" values of the descriptor's "measurements", in order.
QStringList balloonDirs(const QString &descriptorFile);

//! The folder the environment variable names; throws "Please define %1 before running." when it is not set.
QDir dirFromEnvironment(const QString &variable);

/*!
 * Loads the archive as the application does and compares the files it
 * references with those it holds: 0 or 19. For 19, \a verdict (when given)
 * receives the missing and unnecessary files in one line.
 */
int validateDsd(const QString &archive, const Tebil::DCRUniversal *repository, QString *verdict = nullptr);

} // namespace Zuv
