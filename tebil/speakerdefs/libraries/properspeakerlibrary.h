#pragma once

#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include <QDir>
#include <QString>
#include <QStringList>

#include <optional>

namespace Tebil {

//! The built-in speaker library folder, when the application carries one.
std::optional<QDir> builtInSpeakerLibFolder(const QString &path = defaultBuiltInSpeakerLibPath());
bool hasBuiltInSpeakerLib(const QString &path = defaultBuiltInSpeakerLibPath());

/*!
 * The application's installed speaker definitions: the archives the user put
 * into the "speaker_library" folder of the application data, then the
 * archives built into the application. The user folder comes first, so a
 * user archive shadows a built-in one of the same DSD id; the preset-library
 * definition is taken from the built-in folder only.
 *
 * Empty after construction; the owner calls reload() to fill it.
 */
class ProperSpeakerLibrary : public SpeakerLibrary
{
    Q_OBJECT

public:
    /*!
     * Enters, or creates with its parents, the folder "speaker_library" in
     * appDataDir; a folder that cannot be created ends the program. The
     * built-in folder is a seam for tests.
     */
    ProperSpeakerLibrary(const QDir &appDataDir, const Tebik::DeviceConfigRepo *repository,
                         QObject *parent = nullptr,
                         const QString &builtInFolderPath = defaultBuiltInSpeakerLibPath());
    ~ProperSpeakerLibrary() override;

    //! Empties the library, loads every archive again and emits speakerLibChanged().
    void reload();
    //! The user folder's files by name, then the built-in folder's, as absolute paths.
    QStringList archiveFiles() const;
    //! Loads the archive unless it must not be used; faults of the archive are logged, not thrown.
    void loadArchive(const QString &path);

    //! The user's speaker library folder.
    const QDir &userFolder() const { return mUserFolder; }

private:
    bool isInBuiltInFolder(const QString &path) const;

    QDir mUserFolder;
};

} // namespace Tebil
