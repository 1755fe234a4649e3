/*
 * Turns one "extra_preset_libs" element into a loaded preset library. The constructor reads the
 * index file from the archive, parses its changelog, replays it into a flat list of preset
 * references and then loads one preset per reference. The replayed references and the loaded
 * presets share the same order, so a position means the same preset in both. The accessors work on
 * that finished state, while the hash check goes back to the archive for the file bytes.
 */
#include "tebil/speakerdefs/presetlibs/amp2globalpresetlib.h"

#include "tebil/speakerdefs/archive/definitionarchive.h"

#include "tebik/config/presetxmlreader.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/jsonjp.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDebug>

#include <stdexcept>
#include <utility>

namespace Tebil {

namespace {

const QString indexSubject = QStringLiteral("extra_preset_lib_index");

// Matches the text exactly, case included: "add" is accepted, "Add" ends in the exception, which
// carries the path of the change object.
Amp2GlobalPresetLib::ChangeType changeTypeOf(const Tebik::JsonObjectJP &change)
{
    const QString text = change.getString(QStringLiteral("change"));
    if (text == QLatin1String("add"))
        return Amp2GlobalPresetLib::ChangeType::Add;
    if (text == QLatin1String("remove"))
        return Amp2GlobalPresetLib::ChangeType::Remove;
    if (text == QLatin1String("replace"))
        return Amp2GlobalPresetLib::ChangeType::Replace;
    throw Tebik::ConfigurationErrorJP(change.path, QStringLiteral("Unknown change type: %1").arg(text));
}

// Copies one changelog object without checking it against its neighbours; version order and
// references to earlier presets are judged later, in applyChangelog, which sees the entries
// together.
Amp2GlobalPresetLib::ChangelogEntry parseChangelogEntry(const Tebik::JsonObjectJP &object)
{
    Amp2GlobalPresetLib::ChangelogEntry entry;
    // A missing description is allowed and leaves the list empty.
    if (object.contains(QStringLiteral("description")))
        entry.description = object.getStringList(QStringLiteral("description"));
    entry.version = object.getInt(QStringLiteral("lib_version"));
    const QList<Tebik::JsonObjectJP> changes = object.getArray(QStringLiteral("presets")).objects();
    for (const Tebik::JsonObjectJP &c : changes) {
        Amp2GlobalPresetLib::Change change;
        change.fnam = c.getString(QStringLiteral("fnam"));
        change.type = changeTypeOf(c);
        change.checksum = c.getString(QStringLiteral("checksum"));
        change.id = c.getString(QStringLiteral("id"));
        // An absent "new_id" becomes an empty string, which the replay takes as "keep the id".
        change.newId = c.stringOr(QStringLiteral("new_id"), QString());
        entry.changes << change;
    }
    return entry;
}

//! First preset of that id; identifiers need not be unique, so later ones are left alone.
int firstWithId(const QList<Amp2GlobalPresetLib::PresetRef> &presets, const QString &id)
{
    // Scans from the front, so with ids a, b, b a search for b gives 1. The result of -1 is what
    // applyChangelog tests as "unknown preset".
    for (int i = 0; i < presets.size(); ++i) {
        if (presets.at(i).id == id)
            return i;
    }
    return -1;
}

// Replays the entries from oldest to newest. Adding a, b and c, then replacing b with new id d,
// then removing a gives a b c, a d c and finally d c. Here c moves from position 2 to 1, so the
// order of the changes decides the positions that presetAt uses.
QList<Amp2GlobalPresetLib::PresetRef> applyChangelog(const QList<Amp2GlobalPresetLib::ChangelogEntry> &changelog)
{
    using ChangeType = Amp2GlobalPresetLib::ChangeType;
    QList<Amp2GlobalPresetLib::PresetRef> presets;
    int previousVersion = -1;
    for (const Amp2GlobalPresetLib::ChangelogEntry &entry : changelog) {
        // Versions must rise strictly: 1, 3, 3 throws at the second 3. version() relies on this
        // when it takes the last entry as the newest.
        if (entry.version <= previousVersion)
            throw Tebik::ConfigurationError(indexSubject,
                                            QStringLiteral("Versions in changelog need to be ascending and positive: "
                                                           "%1 < %2")
                                                .arg(entry.version)
                                                .arg(previousVersion));
        previousVersion = entry.version;
        for (const Amp2GlobalPresetLib::Change &change : entry.changes) {
            if (change.type == ChangeType::Add) {
                // An added preset goes to the end, so the positions of earlier ones stay as they
                // are. An id already in the list is accepted and gives a second reference.
                presets << Amp2GlobalPresetLib::PresetRef{change.fnam, change.checksum, change.id};
                continue;
            }
            // The search runs on the list as it stands after the preceding changes, so a change
            // can refer to a preset added earlier in the same entry, but not to one added later.
            const int found = firstWithId(presets, change.id);
            if (change.type == ChangeType::Remove) {
                if (found < 0)
                    throw Tebik::ConfigurationError(indexSubject,
                                                    QStringLiteral("remove refers to unknown preset: %1").arg(change.id));
                presets.removeAt(found);
                continue;
            }
            if (found < 0)
                throw Tebik::ConfigurationError(indexSubject,
                                                QStringLiteral("replace refers to unknown preset: %1").arg(change.id));
            // Edits the reference in place, through a reference into the list, so the replaced
            // preset keeps its position. Removing and adding it again would send it to the end.
            Amp2GlobalPresetLib::PresetRef &replaced = presets[found];
            replaced.checksum = change.checksum;
            replaced.fnam = change.fnam;
            // Once an id is renamed, later changes have to use the new id to find this preset.
            if (!change.newId.isEmpty())
                replaced.id = change.newId;
        }
    }
    return presets;
}

} // namespace

Amp2GlobalPresetLib::Amp2GlobalPresetLib(const Tebik::JsonObjectJP &element, const QString &archivePath,
                                         const Tebik::DeviceConfigRepo *repository)
    : mArchivePath(archivePath)
{
    mDspTypeId = static_cast<quint32>(element.getInt(QStringLiteral("dsp_type_id")));
    mIndexFile = element.getString(QStringLiteral("index_file"));
    // Model ids keep their low 16 bits; anything but a whole number counts as 0.
    const QJsonArray models = element.getArray(QStringLiteral("model_ids")).array;
    // The cast wraps larger numbers: 65537 is stored as 1. As the ids go into a set, duplicates
    // collapse into one.
    for (const QJsonValue &model : models)
        mModelIds.insert(static_cast<quint16>(Tebik::jsonWholeInt(model).value_or(0)));
    // Preset files are looked up relative to the index file: "libs/x/index.json" gives "libs/x",
    // while a plain "index.json" gives ".", so that entryName forms "./" plus the file name.
    const int slash = mIndexFile.lastIndexOf(QLatin1Char('/'));
    mIndexDir = slash < 0 ? QStringLiteral(".") : mIndexFile.left(slash);

    const Tebik::JsonObjectJP indexJson = Tebik::parseJsonObject(readZipEntry(mArchivePath, mIndexFile), mIndexFile);
    const QList<Tebik::JsonObjectJP> entries = indexJson.getArray(QStringLiteral("changelog")).objects();
    for (const Tebik::JsonObjectJP &entry : entries)
        mIndex.changelog << parseChangelogEntry(entry);
    // Checked before the replay because version() reads the last changelog entry and needs one to
    // exist.
    if (mIndex.changelog.isEmpty())
        throw Tebik::ConfigurationError(QStringLiteral("extra_preset_lib_index:changelog"),
                                        QStringLiteral("Empty changelog."));
    mIndex.presetRefs = applyChangelog(mIndex.changelog);

    mOwnedPresets.reserve(std::size_t(mIndex.presetRefs.size()));
    // Loads in reference order, which keeps mOwnedPresets parallel to presetRefs. A changelog that
    // removes everything it added leaves no references and yields a library with zero presets.
    for (const PresetRef &ref : std::as_const(mIndex.presetRefs)) {
        const QString name = entryName(ref);
        qDebug().noquote() << "Opening" << mArchivePath << ":" << name;
        std::optional<QByteArray> bytes = tryReadZipEntry(mArchivePath, name);
        std::unique_ptr<Tebik::DPreset> preset;
        if (bytes) {
            QBuffer buffer(&*bytes);
            preset = Tebik::readPresetXml(&buffer, repository);
        }
        // Reached with a null preset both when the entry could not be read from the archive and
        // when the reader returned nothing. One unreadable preset makes the whole construction
        // fail.
        if (!preset)
            throw Tebik::ConfigurationError(QStringLiteral("extra_preset_lib::preset"),
                                            name + QStringLiteral(" could not be read"));
        mOwnedPresets.push_back(std::move(preset));
    }
}

Amp2GlobalPresetLib::~Amp2GlobalPresetLib() = default;

int Amp2GlobalPresetLib::version() const
{
    // The last entry holds the highest version, since the constructor accepts neither an empty
    // changelog nor versions out of order.
    return mIndex.changelog.constLast().version;
}

// Hands out plain pointers; ownership stays with mOwnedPresets, so callers must not delete them.
QList<const Tebik::DPreset *> Amp2GlobalPresetLib::presets() const
{
    QList<const Tebik::DPreset *> list;
    list.reserve(int(mOwnedPresets.size()));
    for (const auto &preset : mOwnedPresets)
        list << preset.get();
    return list;
}

const Tebik::DPreset *Amp2GlobalPresetLib::presetAt(int position) const
{
    // With three presets, positions 0 to 2 pass, and -1 and 3 throw.
    if (position < 0 || std::size_t(position) >= mOwnedPresets.size())
        throw std::out_of_range("invalid vector subscript");
    return mOwnedPresets[std::size_t(position)].get();
}

QString Amp2GlobalPresetLib::entryName(const PresetRef &preset) const
{
    return mIndexDir + QLatin1Char('/') + preset.fnam;
}

bool Amp2GlobalPresetLib::hashMatches(const PresetRef &preset) const
{
    const QString name = entryName(preset);
    QByteArray bytes;
    // A read failure is logged and counted as a mismatch, so the caller gets false for it just as
    // for a wrong digest.
    try {
        bytes = readZipEntry(mArchivePath, name);
    } catch (const Tebik::Exception &e) {
        qDebug().noquote() << "Failed reading" << name << ":" << e.message();
        return false;
    }
    // Recorded digests are lower-case by format; an upper-case one is a mismatch.
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
    if (digest != preset.checksum) {
        qDebug().noquote() << "Hash mismatch for" << name << ", is" << digest << "should be" << preset.checksum;
        return false;
    }
    return true;
}

// Reads the files from the archive again instead of using the loaded presets, and stops at the
// first mismatch. A library without presets gives true.
bool Amp2GlobalPresetLib::verifyHashes() const
{
    for (const PresetRef &ref : mIndex.presetRefs) {
        if (!hashMatches(ref))
            return false;
    }
    return true;
}

// Two references to the same file put its name in the list twice.
QStringList Amp2GlobalPresetLib::usedFiles() const
{
    QStringList files;
    for (const PresetRef &ref : mIndex.presetRefs)
        files << entryName(ref);
    files << mIndexFile;
    return files;
}

std::shared_ptr<const QMap<int, QStringList>> Amp2GlobalPresetLib::changelogDescriptions() const
{
    auto descriptions = std::make_shared<QMap<int, QStringList>>();
    // Versions are distinct after the replay, so each entry gets its own key; one without a
    // description maps to an empty list.
    for (const ChangelogEntry &entry : mIndex.changelog)
        descriptions->insert(entry.version, entry.description);
    return descriptions;
}

} // namespace Tebil
