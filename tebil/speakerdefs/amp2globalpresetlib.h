#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

namespace Tebik {
class DeviceConfigRepo;
struct JsonObjectJP;
} // namespace Tebik

namespace Tebil {

/*!
 * A versioned set of factory presets for one kind of amplifier module, stored
 * in a speaker-definition archive ("extra_preset_libs"). Never changed after
 * construction.
 */
class Amp2GlobalPresetLib
{
public:
    //! Reads one element of "extra_preset_libs"; throws the Tebik::ConfigurationError family.
    Amp2GlobalPresetLib(const Tebik::JsonObjectJP &element, const QString &archivePath,
                        const Tebik::DeviceConfigRepo *repository);
    Amp2GlobalPresetLib(const Amp2GlobalPresetLib &) = delete;
    Amp2GlobalPresetLib &operator=(const Amp2GlobalPresetLib &) = delete;

    quint32 dspTypeId() const { return mDspTypeId; }
    const QSet<quint16> &modelIds() const { return mModelIds; }
    const QString &archivePath() const { return mArchivePath; }
    const QString &indexFile() const { return mIndexFile; }
    //! Folder of the index file inside the archive; "." at the top.
    const QString &indexDir() const { return mIndexDir; }

    //! Version of the last changelog entry; -1 without changelog.
    int version() const;
    //! True when every current preset file still has its recorded checksum.
    bool verifyHashes() const;
    //! The archive entries of the current presets, then the index file.
    QStringList usedFiles() const;

private:
    quint32 mDspTypeId = 0;
    QSet<quint16> mModelIds;
    QString mArchivePath;
    QString mIndexFile;
    QString mIndexDir;
};

} // namespace Tebil
