/*
 * Merges an own list and several library lists of crossover presets into one tree of product
 * lines, speakers and presets. Both list setters end in rebuild(), which gives equal ids one row
 * and notes in mSources where that row occurs; data() and presetInfosOf() go from an index through
 * nodeKeyOf() to the row's first source and read the lists there. Lookups by ids ask the lists
 * directly, and indexOfPreset() leads from ids back to a row. An index holds just row numbers, its
 * own and its ancestors', so rows may change only within a model reset.
 */
#include "tebil/devpresets/lists/xoverpresetlistmodel.h"

#include "tebil/devpresets/lists/presetrows.h"
#include "tebil/devpresets/lists/xoverpresetmimedata.h"

#include <QDebug>

#include <variant>

namespace Tebil {

namespace {

// A preset's internal id holds its speaker's row plus 1 in the low 12 bits and its product line's
// row plus 1 above them. A speaker's id is its line's row plus 1, and a line's id is 0; the added
// 1 keeps ancestor row 0 apart from "no ancestor".
constexpr quintptr levelBits = 12;
constexpr quintptr levelMask = (quintptr(1) << levelBits) - 1;
//! Rows from here on cannot be packed into a child's internal id.
constexpr int packableRows = int(levelMask);

// Tells a found info from a miss by its channel categories, so a preset without categories counts
// as not found.
bool isHit(const Tebik::XoverPresetInfoProvider::Info &info)
{
    return !info.channelCategories.isEmpty();
}

// rebuild() comes past a line or speaker once for every library preset below it; without the check
// the same source would be listed that many times.
void appendSource(QList<XoverPresetListModel::Source> &sources, const XoverPresetListModel::Source &source)
{
    if (!sources.contains(source))
        sources.append(source);
}

// None when the location is something else, such as a database row.
std::optional<Tebik::PresetInfoList::Index> deviceIndexOf(const Tebik::XoverPresetInfoProvider::Info &info)
{
    if (const auto *index = std::get_if<Tebik::PresetInfoList::Index>(&info.location))
        return *index;
    return std::nullopt;
}

using SpeakerKey = QPair<QString, QString>;
using PresetKey = QPair<QString, SpeakerKey>;

} // namespace

XoverPresetListModel::XoverPresetListModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

XoverPresetListModel::~XoverPresetListModel() = default;

void XoverPresetListModel::setOwnPresetInfos(Tebik::XoverPresetInfoList list)
{
    // The reset has to open before the list changes: indexes carry row numbers, and views must
    // drop them before those rows get another meaning.
    beginResetModel();
    mOwnList = std::move(list);
    rebuild();
    endResetModel();
}

// Leaves the own list alone. rebuild() reads both kinds of list, so either setter brings the
// merged rows up to date.
void XoverPresetListModel::setPresetInfos(QMap<QString, Tebik::XoverPresetInfoList> lists)
{
    beginResetModel();
    mLibraryLists = std::move(lists);
    rebuild();
    endResetModel();
}

// flags() and mimeData() look at the pointer when they are called, so null turns dragging off. No
// signal tells the views about it.
void XoverPresetListModel::setPresetDb(std::shared_ptr<AbstractDddPresetDb> database)
{
    mDatabase = std::move(database);
}

void XoverPresetListModel::rebuild()
{
    mSources.clear();
    mLineCount = 0;
    mSpeakerCounts.clear();
    mPresetCounts.clear();

    // Rows by ids, needed just while merging. The keys include the ids of the levels above, so one
    // preset id under two speakers stays two rows.
    QHash<QString, int> lineRows;
    QHash<SpeakerKey, int> speakerRows;
    QHash<PresetKey, int> presetRows;

    // Own rows come first and a list holds no two presets of equal ids, so
    // every own preset keeps its list position as its row.
    const QList<Tebik::XoverPresetInfoList::ProductLine> &ownLines = mOwnList.productLines();
    for (int l = 0; l < ownLines.size(); ++l) {
        const auto &components = ownLines.at(l).components;
        for (int s = 0; s < components.size(); ++s) {
            const auto &entries = components.at(s).entries;
            for (int p = 0; p < entries.size(); ++p) {
                const Info &info = entries.at(p).info;
                // The first preset of a line's first speaker opens the line's counters, which the
                // steps below index with l and s.
                if (p == 0 && s == 0) {
                    mSpeakerCounts.append(0);
                    mPresetCounts.append(QList<int>());
                    ++mLineCount;
                    mSources.insert(Key{-1, -1, l}, {Source{std::nullopt, Key{-1, -1, l}}});
                }
                if (p == 0) {
                    ++mSpeakerCounts[l];
                    mPresetCounts[l].append(0);
                    mSources.insert(Key{-1, s, l}, {Source{std::nullopt, Key{-1, s, l}}});
                }
                mSources.insert(Key{p, s, l}, {Source{std::nullopt, Key{p, s, l}}});
                // Ends at the number of own presets of this speaker, which is also the row that
                // the next preset known only to a library will get.
                ++mPresetCounts[l][s];
                const SpeakerKey speaker(info.productLineId, info.speakerComponentId);
                presetRows.insert(PresetKey(info.presetId, speaker), p);
                speakerRows.insert(speaker, s);
                lineRows.insert(info.productLineId, l);
            }
        }
    }

    // QMap runs in order of library id, so among libraries the lowest id comes first in a row's
    // sources. Rows are made by presets: a library line or speaker without any gets none.
    for (auto it = mLibraryLists.constBegin(); it != mLibraryLists.constEnd(); ++it) {
        const QList<Tebik::XoverPresetInfoList::ProductLine> &lines = it.value().productLines();
        for (int l2 = 0; l2 < lines.size(); ++l2) {
            const auto &components = lines.at(l2).components;
            for (int s2 = 0; s2 < components.size(); ++s2) {
                const auto &entries = components.at(s2).entries;
                for (int p2 = 0; p2 < entries.size(); ++p2) {
                    const Info &info = entries.at(p2).info;
                    auto line = lineRows.constFind(info.productLineId);
                    if (line == lineRows.constEnd()) {
                        // The count before the increment is the new row: after two own lines, rows
                        // 0 and 1, the first line that only a library has gets row 2.
                        line = lineRows.insert(info.productLineId, mLineCount++);
                        mSpeakerCounts.append(0);
                        mPresetCounts.append(QList<int>());
                    }
                    const int l = line.value();
                    // l is the row in the merged tree, l2 the position in this library's list; the
                    // two differ whenever the lists order their lines differently.
                    appendSource(mSources[Key{-1, -1, l}], Source{it.key(), Key{-1, -1, l2}});

                    const SpeakerKey speakerKey(info.productLineId, info.speakerComponentId);
                    auto speaker = speakerRows.constFind(speakerKey);
                    if (speaker == speakerRows.constEnd()) {
                        speaker = speakerRows.insert(speakerKey, mSpeakerCounts[l]++);
                        // Has to be added together with the speaker, because the preset step below
                        // indexes it with s.
                        mPresetCounts[l].append(0);
                    }
                    const int s = speaker.value();
                    appendSource(mSources[Key{-1, s, l}], Source{it.key(), Key{-1, s2, l2}});

                    const PresetKey presetKey(info.presetId, speakerKey);
                    auto preset = presetRows.constFind(presetKey);
                    // A preset that already has a row merely gains a source; a new one goes below
                    // the speaker's last preset.
                    if (preset == presetRows.constEnd())
                        preset = presetRows.insert(presetKey, mPresetCounts[l][s]++);
                    appendSource(mSources[Key{preset.value(), s, l}], Source{it.key(), Key{p2, s2, l2}});
                }
            }
        }
    }

    // The lines past the limit still show themselves; index() just refuses to make children for
    // them.
    if (mLineCount > packableRows)
        qWarning() << "Crossover preset list: only the first" << packableRows << "of" << mLineCount
                   << "product lines can show their speakers";
}

// An id missing from the map falls back to the own list, since a reference must be returned.
// Sources made by rebuild() name libraries that are in the map until the next reset.
const Tebik::XoverPresetInfoList &XoverPresetListModel::listOf(const Source &source) const
{
    if (!source.libraryId)
        return mOwnList;
    const auto it = mLibraryLists.constFind(*source.libraryId);
    return it == mLibraryLists.constEnd() ? mOwnList : it.value();
}

// The own list wins wherever it holds the row, as rebuild() enters it first. A key without a row
// gives a source with an invalid position, which the caller must check before reading a list.
XoverPresetListModel::Source XoverPresetListModel::firstSource(const Key &key) const
{
    const auto it = mSources.constFind(key);
    if (it == mSources.constEnd() || it->isEmpty())
        return Source{std::nullopt, Key{}};
    return it->first();
}

// Rows out of range give 0, so rowCount() can pass on the key of another model's index unchecked.
int XoverPresetListModel::speakerCount(int line) const
{
    return line >= 0 && line < mSpeakerCounts.size() ? mSpeakerCounts.at(line) : 0;
}

int XoverPresetListModel::presetCount(int line, int speaker) const
{
    if (line < 0 || line >= mPresetCounts.size())
        return 0;
    const QList<int> &counts = mPresetCounts.at(line);
    return speaker >= 0 && speaker < counts.size() ? counts.at(speaker) : 0;
}

XoverPresetListModel::Key XoverPresetListModel::nodeKeyOf(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this)
        return Key{};
    const quintptr id = index.internalId();
    if (id == 0)
        return Key{-1, -1, index.row()};
    // Ids up to 4095 have no upper bits set and so belong to speakers; the lowest id of a preset
    // is 4097.
    if (id <= levelMask)
        return Key{-1, index.row(), int(id) - 1};
    return Key{index.row(), int(id & levelMask) - 1, int(id >> levelBits) - 1};
}

QModelIndex XoverPresetListModel::index(int row, int column, const QModelIndex &parent) const
{
    // rowCount() is 0 below presets and for parents of another model, so from here on the parent
    // is the root, a product line or a speaker.
    if (column != 0 || row < 0 || row >= rowCount(parent))
        return QModelIndex();
    const Key key = nodeKeyOf(parent);
    if (!parent.isValid())
        return createIndex(row, 0, quintptr(0));
    if (key.component < 0) {
        if (parent.row() >= packableRows)
            return QModelIndex();
        return createIndex(row, 0, quintptr(parent.row() + 1));
    }
    if (key.component >= packableRows || key.productLine >= packableRows)
        return QModelIndex();
    return createIndex(row, 0, quintptr(key.component + 1) + (quintptr(key.productLine + 1) << levelBits));
}

QModelIndex XoverPresetListModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return QModelIndex();
    // One shift climbs one level: a preset's id 12294 gives row 5 with id 3, its speaker, and id 3
    // gives row 2 with id 0, the line. Ids use at most 24 bits, so quint32 holds them.
    const quint32 id = quint32(child.internalId());
    return createIndex(int(id & levelMask) - 1, 0, quintptr(id >> levelBits));
}

int XoverPresetListModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return mLineCount;
    const Key key = nodeKeyOf(parent);
    if (key.component < 0)
        return speakerCount(key.productLine);
    if (key.preset < 0)
        return presetCount(key.productLine, key.component);
    return 0;
}

int XoverPresetListModel::columnCount(const QModelIndex &) const
{
    return 1;
}

// False for speakers although rowCount() counts their presets: tree views then show speakers as
// leaves, while index() and childIndexes() still reach the presets.
bool XoverPresetListModel::hasChildren(const QModelIndex &parent) const
{
    return !parent.isValid() || parent.internalId() == 0;
}

// The index plays no part, so with a database lines, speakers and presets can all be dragged.
Qt::ItemFlags XoverPresetListModel::flags(const QModelIndex &) const
{
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (mDatabase)
        result |= Qt::ItemIsDragEnabled;
    return result;
}

QVariant XoverPresetListModel::data(const QModelIndex &index, int role) const
{
    // node is the row in this tree, while a source's key is a place in one list. Counts below use
    // node and so cover the merged rows; texts and ids use the source's key.
    const Key node = nodeKeyOf(index);
    const QList<Source> sources = mSources.value(node);
    // Answered before the check for missing sources, so an invalid index yields false rather than
    // a null variant. A merged row can be true for both roles.
    if (role == InOwnListRole || role == InLibraryRole) {
        const bool wantLibrary = role == InLibraryRole;
        for (const Source &source : sources) {
            if (source.libraryId.has_value() == wantLibrary)
                return true;
        }
        return false;
    }
    // An invalid or stale index has no source to read.
    if (sources.isEmpty() || sources.first().key.productLine < 0)
        return QVariant();
    // Goes through data() once more for each line. A preset's second line is empty, so its text
    // ends in a line break.
    if (role == Qt::DisplayRole)
        return data(index, FirstLineRole).toString() + QLatin1Char('\n') + data(index, SecondLineRole).toString();

    const Source &source = sources.first();
    const Tebik::XoverPresetInfoList &list = listOf(source);
    const Key &k = source.key;
    // The parts of the key that are missing give the level: {-1, -1, 2} is a product line (0),
    // {-1, 5, 2} a speaker (1) and {7, 5, 2} a preset (2).
    const int level = node.component < 0 ? 0 : node.preset < 0 ? 1 : 2;

    switch (role) {
    case ProductLineIdRole:
        return list.productLineIdAt(k);
    // Ids of levels below the row are null: a speaker has a line id and a speaker id, but no
    // preset id.
    case SpeakerIdRole:
        return level >= 1 ? QVariant(list.componentIdAt(k)) : QVariant();
    case PresetIdRole:
        return level == 2 ? QVariant(list.presetIdAt(k)) : QVariant();
    case ChannelCategoriesRole:
        return level == 2 ? QVariant::fromValue(list.infoRefAt(k).channelCategories) : QVariant();
    case FirstLineRole: {
        const QString lineId = list.productLineIdAt(k);
        if (level == 0)
            // One pass, so a "%2" in the name stays as it is.
            return QStringLiteral("%1 [%2]").arg(list.productLineNameOf(lineId),
                                                 QString::number(speakerCount(node.productLine)));
        if (level == 1)
            return list.componentNameOf(lineId, list.componentIdAt(k));
        return list.infoRefAt(k).presetDisplayName;
    }
    case SecondLineRole:
        if (level == 0)
            return list.brandOf(list.productLineIdAt(k));
        if (level == 1)
            return tr("%n Preset(s)", "", presetCount(node.productLine, node.component));
        return QString();
    case SampleRateRole:
        return level == 2 ? QVariant(int(list.infoRefAt(k).sampleRate)) : QVariant();
    case AgeComparisonRole:
        return level == 2 ? ageComparison(index) : QVariant();
    default:
        return QVariant();
    }
}

// Sets the own entry against the first library that holds the preset; further libraries are not
// looked at. Null unless both sides carry an export stamp.
QVariant XoverPresetListModel::ageComparison(const QModelIndex &index) const
{
    const Ids ids = xoverPresetKeyOf(index);
    const Info &own = mOwnList.infoFor(ids);
    const Info library = findInLibraries(ids).info;
    if (!own.exportStamp || !library.exportStamp)
        return QVariant();
    return own.exportStamp->compareAge(*library.exportStamp);
}

// A preset gives one info, read from its first source; a line or speaker is expanded through its
// children. Nothing removes duplicates, so a speaker passed along with its own line gives its
// presets twice.
QList<XoverPresetListModel::Info> XoverPresetListModel::presetInfosOf(const QModelIndexList &indexes) const
{
    QList<Info> infos;
    for (const QModelIndex &index : indexes) {
        const Key key = nodeKeyOf(index);
        if (key.isValid()) {
            const Source source = firstSource(key);
            if (source.key.isValid())
                infos.append(listOf(source).infoRefAt(source.key));
            continue;
        }
        infos.append(presetInfosOf(childIndexes(*this, index)));
    }
    return infos;
}

QMimeData *XoverPresetListModel::mimeData(const QModelIndexList &indexes) const
{
    if (!mDatabase)
        return nullptr;
    // A single preset without a database row gives up the whole drag. Otherwise the caller takes
    // over the new object.
    std::optional<QList<int>> rows = databaseRowsOf(presetInfosOf(indexes));
    return rows ? new XoverPresetMimeData(mDatabase, std::move(*rows)) : nullptr;
}

XoverPresetListModel::Info XoverPresetListModel::presetInfo(const Ids &ids) const
{
    return findPresetInfo(ids, false).info;
}

XoverPresetListModel::LocatedInfo XoverPresetListModel::findPresetInfo(const Ids &ids, bool libraryFirst) const
{
    const LocatedInfo preferred = libraryFirst ? findInLibraries(ids) : findInOwnList(ids);
    if (isHit(preferred.info))
        return preferred;
    // Returned whether it hit or not, so callers must test the info: an empty library id can mean
    // the own list as well as nothing found.
    return libraryFirst ? findInOwnList(ids) : findInLibraries(ids);
}

XoverPresetListModel::LocatedInfo XoverPresetListModel::findInOwnList(const Ids &ids) const
{
    return LocatedInfo{std::nullopt, mOwnList.infoFor(ids)};
}

// Libraries are tried in order of their ids, so a preset held by both "a" and "b" is answered by
// "a". The info is copied into the result and outlives a change of the lists.
XoverPresetListModel::LocatedInfo XoverPresetListModel::findInLibraries(const Ids &ids) const
{
    for (auto it = mLibraryLists.constBegin(); it != mLibraryLists.constEnd(); ++it) {
        const Info &info = it.value().infoFor(ids);
        if (isHit(info))
            return LocatedInfo{it.key(), info};
    }
    return LocatedInfo{std::nullopt, Info()};
}

// Turns a miss, which findInLibraries() marks by empty categories, into an empty optional, so
// callers need no test of their own.
std::optional<XoverPresetListModel::Info> XoverPresetListModel::libraryPresetInfo(const Ids &ids) const
{
    LocatedInfo found = findInLibraries(ids);
    if (!isHit(found.info))
        return std::nullopt;
    return std::move(found.info);
}

// The search order decides the outcome for a preset held on both sides: own list first gives none,
// libraries first gives the library's row.
std::optional<XoverPresetListModel::PresetEntry> XoverPresetListModel::presetEntry(const Ids &ids,
                                                                                 bool libraryFirst) const
{
    const LocatedInfo found = findPresetInfo(ids, libraryFirst);
    if (!found.libraryId)
        return std::nullopt;
    const qint32 *row = std::get_if<qint32>(&found.info.location);
    if (!row)
        return std::nullopt;
    return PresetEntry{*found.libraryId, *row};
}

// Asks the own list alone; its entry may still have a location that is no device position, and
// then the result is empty too.
std::optional<Tebik::PresetInfoList::Index> XoverPresetListModel::presetDeviceIndex(const Ids &ids) const
{
    const Info &info = mOwnList.infoFor(ids);
    return isHit(info) ? deviceIndexOf(info) : std::nullopt;
}

std::optional<Tebik::PresetInfoList::Index> XoverPresetListModel::speakerDeviceIndex(const QString &pathText) const
{
    // Splits at the last dot, the reverse of indexPathText(): "x.y.s1" asks for component "s1" of
    // product line "x.y". The component id must therefore hold no dot.
    const QList<Key> keys = mOwnList.keysOfComponent(pathText.section(QLatin1Char('.'), 0, -2),
                                                     pathText.section(QLatin1Char('.'), -1, -1));
    // The first preset found stands for the whole speaker; its position is the one returned.
    return keys.isEmpty() ? std::nullopt : deviceIndexOf(mOwnList.infoRefAt(keys.first()));
}

std::optional<Tebik::PresetInfoList::Index>
XoverPresetListModel::productLineDeviceIndex(const QString &productLineId) const
{
    // As for a speaker, the first preset of the line supplies the position.
    const QList<Key> keys = mOwnList.keysOfProductLine(productLineId);
    return keys.isEmpty() ? std::nullopt : deviceIndexOf(mOwnList.infoRefAt(keys.first()));
}

// Goes through the rows one by one, as mSources leads only from row to source. It compares all
// sources of a row, so a list that does not supply the row's texts is matched as well.
std::optional<XoverPresetListModel::Key> XoverPresetListModel::nodeOfSource(const Source &source) const
{
    for (auto it = mSources.constBegin(); it != mSources.constEnd(); ++it) {
        if (it->contains(source))
            return it.key();
    }
    return std::nullopt;
}

QModelIndex XoverPresetListModel::indexOfKey(const Key &key) const
{
    // Built from the top down, because index() packs the parent's rows into the child's id. The
    // key must be one of a row in the tree, as the keys of mSources are.
    const QModelIndex line = index(key.productLine, 0);
    if (key.component < 0)
        return line;
    const QModelIndex speaker = index(key.component, 0, line);
    if (key.preset < 0)
        return speaker;
    return index(key.preset, 0, speaker);
}

QModelIndex XoverPresetListModel::indexOfPreset(const Ids &ids) const
{
    // A preset that only a library holds is its own row, not the row of a
    // product line or speaker that the own list happens to share with it.
    Source source{std::nullopt, mOwnList.findKey(ids)};
    // findKey() can match just the product line or the speaker and leave the preset negative. Such
    // a partial match is set aside while the libraries are searched for the whole preset.
    if (source.key.preset < 0) {
        std::optional<Source> partial;
        if (source.key.productLine >= 0)
            partial = source;
        source = Source{std::nullopt, Key{}};
        for (auto it = mLibraryLists.constBegin(); it != mLibraryLists.constEnd(); ++it) {
            const Key key = it.value().findKey(ids);
            if (key.preset >= 0) {
                source = Source{it.key(), key};
                break;
            }
            // The first partial match stays, the own list's before any library's, even if a later
            // library would match down to the speaker.
            if (key.productLine >= 0 && !partial)
                partial = Source{it.key(), key};
        }
        // Falls back to a line or speaker row only when no list holds the preset itself.
        if (source.key.productLine < 0 && partial)
            source = *partial;
    }
    if (source.key.productLine < 0)
        return QModelIndex();
    // source.key is a place in one list and has to be translated into the merged row before an
    // index can be made.
    const std::optional<Key> node = nodeOfSource(source);
    return node ? indexOfKey(*node) : QModelIndex();
}

// Counts the ancestors: 0 for a product line, 1 for a speaker, 2 for a preset. 3 stands for an
// invalid index and for anything deeper, where the climb stops.
int treeLevelOf(const QModelIndex &index)
{
    if (!index.isValid() || !index.model())
        return 3;
    int level = 0;
    for (QModelIndex parent = index.parent(); parent.isValid() && level < 3; parent = parent.parent())
        ++level;
    return level;
}

// Empty for top-level rows. Joins the first two id roles, so a preset of this model gives its
// speaker's path, such as "x.y.s1".
QString indexPathText(const QModelIndex &index)
{
    if (!index.parent().isValid())
        return QString();
    return index.data(Qt::UserRole).toString() + QLatin1Char('.') + index.data(Qt::UserRole + 1).toString();
}

// The roles run from product line to preset, while the id type takes the preset first. All three
// are strings, so a swapped order would still compile.
Tebik::XoverPresetId xoverPresetKeyOf(const QModelIndex &index)
{
    return Tebik::XoverPresetId{index.data(Qt::UserRole + 2).toString(), index.data(Qt::UserRole + 1).toString(),
                                index.data(Qt::UserRole).toString()};
}

QString modelUserRole1String(const QModelIndex &index)
{
    return index.model() ? index.data(Qt::UserRole + 1).toString() : QString();
}

QList<int> channelCategoriesOf(const QModelIndex &index)
{
    // value() converts through the meta-type system; what cannot convert gives an empty list.
    return index.data(Qt::UserRole + 3).value<QList<int>>();
}

// Keeps the lowest byte, so 258 gives 2. A row without the value gives 0, which cannot be told
// from a stored 0.
int sampleRateCodeOf(const QModelIndex &index)
{
    return index.data(Qt::UserRole + 8).toInt() & 0xff;
}

int countLeafRows(const QModelIndexList &indexes)
{
    int count = 0;
    for (const QModelIndex &index : indexes) {
        const QAbstractItemModel *model = index.model();
        // An invalid index has no model and counts as nothing.
        if (!model)
            continue;
        // hasChildren() decides what a leaf is. In XoverPresetListModel it is false for speakers,
        // so a product line with three speakers counts 3, however many presets they have.
        if (!model->hasChildren(index)) {
            ++count;
            continue;
        }
        count += countLeafRows(childIndexes(*model, index));
    }
    return count;
}

QList<Tebik::XoverPresetInfoProvider::Info> xoverPresetInfosOf(const QAbstractItemModel *model,
                                                               const QModelIndexList &indexes)
{
    // A proxy model fails the cast and gives an empty list, as null does; pass the list model
    // itself along with its own indexes.
    const auto *presets = qobject_cast<const XoverPresetListModel *>(model);
    return presets ? presets->presetInfosOf(indexes) : QList<Tebik::XoverPresetInfoProvider::Info>();
}

} // namespace Tebil
