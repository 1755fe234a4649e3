#pragma once

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace Tebik {
class DeviceConfigRepo;
class DPreset;
struct JsonObjectJP;
} // namespace Tebik

namespace Tebil {

/*!
 * A versioned set of factory presets for one kind of amplifier module, stored
 * in a speaker-definition archive ("extra_preset_libs"). Its index file keeps
 * a changelog; replaying it gives the current, ordered preset list, and a
 * preset's position in that list is how the scenario refers to it.
 *
 * Exists only fully built and is never changed afterwards, so holders may
 * share it across threads without locks.
 */
class Amp2GlobalPresetLib
{
public:
    enum class ChangeType { Add = 0, Remove = 1, Replace = 2 };

    struct Change
    {
        QString fnam;
        ChangeType type = ChangeType::Add;
        QString checksum;
        QString id;
        QString newId;
    };

    struct ChangelogEntry
    {
        int version = 0;
        QList<Change> changes;
        QStringList description;
    };

    //! A current preset: its file next to the index file, its MD5 digest and its id.
    struct PresetRef
    {
        QString fnam;
        QString checksum;
        QString id;
    };

    struct Index
    {
        //! In file order, never empty.
        QList<ChangelogEntry> changelog;
        //! The result of replaying the changelog.
        QList<PresetRef> presetRefs;
    };

    /*!
     * Reads one element of "extra_preset_libs", its index file and every
     * current preset from the archive. Throws the Tebik::ConfigurationError
     * family at the first fault; checksums are not verified here.
     */
    Amp2GlobalPresetLib(const Tebik::JsonObjectJP &element, const QString &archivePath,
                        const Tebik::DeviceConfigRepo *repository);
    ~Amp2GlobalPresetLib();
    Amp2GlobalPresetLib(const Amp2GlobalPresetLib &) = delete;
    Amp2GlobalPresetLib &operator=(const Amp2GlobalPresetLib &) = delete;

    quint32 dspTypeId() const { return mDspTypeId; }
    const QSet<quint16> &modelIds() const { return mModelIds; }
    const QString &archivePath() const { return mArchivePath; }
    const QString &indexFile() const { return mIndexFile; }
    //! Folder of the index file inside the archive; "." at the top.
    const QString &indexDir() const { return mIndexDir; }
    const Index &index() const { return mIndex; }

    //! Version of the last changelog entry.
    int version() const;
    //! The presets in library order; they live as long as the library.
    QList<const Tebik::DPreset *> presets() const;
    //! Throws std::out_of_range outside 0 .. count - 1.
    const Tebik::DPreset *presetAt(int position) const;
    int presetCount() const { return int(mOwnedPresets.size()); }

    //! True when every current preset file still has its recorded checksum; never throws.
    bool verifyHashes() const;
    //! The archive entries of the current presets in library order, then the index file.
    QStringList usedFiles() const;
    //! Description lines per version; a later entry of the same version replaces an earlier one.
    std::shared_ptr<const QMap<int, QStringList>> changelogDescriptions() const;

private:
    QString entryName(const PresetRef &preset) const;
    bool hashMatches(const PresetRef &preset) const;

    quint32 mDspTypeId = 0;
    QSet<quint16> mModelIds;
    QString mArchivePath;
    QString mIndexFile;
    QString mIndexDir;
    Index mIndex;
    std::vector<std::unique_ptr<Tebik::DPreset>> mOwnedPresets;
};

} // namespace Tebil
