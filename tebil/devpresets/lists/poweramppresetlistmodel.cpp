/*
 * Merges an own list of amplifier presets and the lists of several libraries into a tree of two
 * levels, product lines above amplifiers. Setting a list runs rebuild() inside a model reset; it
 * fills mSources, which maps each row's Position to the places in the lists that the row comes
 * from. data(), presetInfosOf() and sourcesOf() turn an index into a Position and look it up
 * there. findPresetInfo() bypasses the rows and searches the lists by key. Dragging additionally
 * needs the database given to setPresetDb().
 */
#include "tebil/devpresets/lists/poweramppresetlistmodel.h"

#include "tebil/devpresets/lists/poweramppresetmimedata.h"
#include "tebil/devpresets/lists/presetrows.h"

#include "tebil/db/padd/abstractpaddpresetdb.h"
#include "tebil/db/padd/paddprojectsettings.h"

namespace Tebil {

namespace {

//! Appends the source unless an equal one is there.
template<typename SourceList, typename Source>
void appendSource(SourceList &sources, const Source &source)
{
    // Each amplifier of a group reports the same product line source, which must be listed only
    // once.
    if (!sources.contains(source))
        sources.append(source);
}

} // namespace

PowerAmpPresetListModel::PowerAmpPresetListModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

PowerAmpPresetListModel::~PowerAmpPresetListModel() = default;

void PowerAmpPresetListModel::setLibraryInfoLists(QMap<QString, Tebik::PowerAmpPresetInfoList> lists)
{
    // The reset spans both the new lists and the rebuilt rows, so views drop their indexes before
    // row numbers change their meaning.
    beginResetModel();
    mLibraryLists = std::move(lists);
    rebuild();
    endResetModel();
}

void PowerAmpPresetListModel::setOwnPresetInfos(Tebik::PowerAmpPresetInfoList list)
{
    beginResetModel();
    mOwnList = std::move(list);
    rebuild();
    endResetModel();
}

void PowerAmpPresetListModel::setProductLineNames(QMap<QString, QString> names)
{
    mProductLineNames = std::move(names);
}

void PowerAmpPresetListModel::setPresetDb(std::shared_ptr<AbstractPaddPresetDb> database)
{
    // With a database, flags() allows dragging and mimeData() can build a payload; its settings,
    // when it has any, also take over from the names of setProductLineNames().
    mDatabase = std::move(database);
}

void PowerAmpPresetListModel::rebuild()
{
    mSources.clear();
    mProductLineCount = 0;
    mAmplifierCounts.clear();

    // These serve only during the merge: one finds the top-level row of a group name, the other
    // the row of an amplifier key within its product line.
    QHash<QString, int> productLineRows;
    QHash<InfoKey, int> amplifierRows;

    // The own list's groups become the first product-line rows and its entries keep their positions.
    for (int g = 0; g < mOwnList.groupCount(); ++g) {
        for (int e = 0; e < mOwnList.presetCount(g); ++e) {
            const Info &info = mOwnList.infoAt(Position{g, e});
            if (e == 0) {
                mAmplifierCounts.append(0);
                ++mProductLineCount;
                // Row -1 in a Position stands for the product line itself, and a missing library
                // id marks the own list.
                mSources.insert(Position{g, -1}, {Source{std::nullopt, Position{g, -1}}});
            }
            mSources.insert(Position{g, e}, {Source{std::nullopt, Position{g, e}}});
            ++mAmplifierCounts[g];
            productLineRows.insert(info.group, g);
            amplifierRows.insert(info.key(), e);
        }
    }

    for (auto it = mLibraryLists.constBegin(); it != mLibraryLists.constEnd(); ++it) {
        const Tebik::PowerAmpPresetInfoList &list = it.value();
        for (int g = 0; g < list.groupCount(); ++g) {
            for (int e = 0; e < list.presetCount(g); ++e) {
                const Info &info = list.infoAt(Position{g, e});
                auto line = productLineRows.constFind(info.group);
                if (line == productLineRows.constEnd()) {
                    line = productLineRows.insert(info.group, mProductLineCount++);
                    mAmplifierCounts.append(0);
                }
                const int r = line.value();
                auto amplifier = amplifierRows.constFind(info.key());
                if (amplifier == amplifierRows.constEnd())
                    amplifier = amplifierRows.insert(info.key(), mAmplifierCounts[r]++);
                // Sources are appended behind those of the own list, and the map is walked in the
                // order of library ids. The first source of a row is thus the own list's if it has
                // one, else that of the lowest library id, and data() reads from this one.
                appendSource(mSources[Position{r, -1}], Source{it.key(), Position{g, -1}});
                appendSource(mSources[Position{r, amplifier.value()}], Source{it.key(), Position{g, e}});
            }
        }
    }
}

PowerAmpPresetListModel::Position PowerAmpPresetListModel::positionOf(const QModelIndex &index) const
{
    // The third amplifier below the second product line becomes Position{1, 2}, and that product
    // line itself Position{1, -1}.
    if (!index.isValid())
        return Position{};
    const QModelIndex parent = index.parent();
    if (!parent.isValid())
        return Position{index.row(), -1};
    return Position{parent.row(), index.row()};
}

PowerAmpPresetListModel::Source PowerAmpPresetListModel::firstSource(const Position &position) const
{
    const auto it = mSources.constFind(position);
    if (it == mSources.constEnd() || it->isEmpty())
        return Source{std::nullopt, Position{}};
    return it->first();
}

QList<PowerAmpPresetListModel::Source> PowerAmpPresetListModel::sourcesOf(const QModelIndex &index) const
{
    return mSources.value(positionOf(index));
}

const Tebik::PowerAmpPresetInfoList &PowerAmpPresetListModel::listOf(const Source &source) const
{
    if (!source.libraryId)
        return mOwnList;
    const auto it = mLibraryLists.constFind(*source.libraryId);
    // The ids in mSources come from mLibraryLists itself, so the fallback to the own list serves
    // only a source from elsewhere; it keeps the returned reference valid.
    return it == mLibraryLists.constEnd() ? mOwnList : it.value();
}

int PowerAmpPresetListModel::amplifierCount(int productLineRow) const
{
    return productLineRow >= 0 && productLineRow < mAmplifierCounts.size() ? mAmplifierCounts.at(productLineRow) : 0;
}

QModelIndex PowerAmpPresetListModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0 || row >= rowCount(parent))
        return QModelIndex();
    return createIndex(row, 0, parent.isValid() ? quintptr(parent.row() + 1) : quintptr(0));
}

QModelIndex PowerAmpPresetListModel::parent(const QModelIndex &child) const
{
    if (!child.isValid() || child.internalId() == 0)
        return QModelIndex();
    return createIndex(int(child.internalId() - 1), 0, quintptr(0));
}

int PowerAmpPresetListModel::rowCount(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return mProductLineCount;
    if (parent.internalId() == 0)
        return amplifierCount(parent.row());
    return 0;
}

int PowerAmpPresetListModel::columnCount(const QModelIndex &) const
{
    return 1;
}

bool PowerAmpPresetListModel::hasChildren(const QModelIndex &parent) const
{
    // Only the root reports children. Product lines answer false even though rowCount() and
    // index() still serve their amplifiers, so code that walks the tree must not rely on this
    // method to find them.
    return !parent.isValid() && mProductLineCount > 0;
}

QString PowerAmpPresetListModel::productLineName(const QModelIndex &index) const
{
    const QString key = modelUserRoleString(index);
    // A database without settings falls through to the name map, where a key without an entry
    // serves as its own name.
    if (mDatabase) {
        if (const PaddProjectSettings *settings = mDatabase->paddSettings())
            return settings->productLineName(key);
    }
    return mProductLineNames.value(key, key);
}

QVariant PowerAmpPresetListModel::data(const QModelIndex &index, int role) const
{
    // Composed from two other roles; an amplifier has an empty detail, so its text ends with the
    // line break.
    if (role == Qt::DisplayRole)
        return data(index, NameRole).toString() + QLatin1Char('\n') + data(index, DetailRole).toString();

    const Position position = positionOf(index);
    const QList<Source> sources = mSources.value(position);
    // Membership looks at all sources, because a row can be in the own list and in a library at
    // once. It is settled before the check for empty sources, so an unknown index answers false
    // here and not an invalid variant.
    if (role == InOwnListRole || role == InLibraryRole) {
        const bool wantLibrary = role == InLibraryRole;
        for (const Source &source : sources) {
            if (source.libraryId.has_value() == wantLibrary)
                return true;
        }
        return false;
    }
    // Positions outside the rows (an invalid or stale index) have nothing to read.
    if (sources.isEmpty() || sources.first().position.group < 0)
        return QVariant();
    const Source &source = sources.first();
    const Tebik::PowerAmpPresetInfoList &list = listOf(source);
    const bool isProductLine = position.row < 0;

    switch (role) {
    case ProductLineRole:
        return list.groupName(source.position.group);
    case AmpIdRole:
        return isProductLine ? QVariant() : QVariant(list.ampIdAt(source.position));
    case NameRole:
        return isProductLine ? productLineName(index) : list.infoAt(source.position).name;
    case DetailRole:
        return isProductLine ? tr("%n Amplifier(s)", nullptr, amplifierCount(position.group)) : QString();
    default:
        return QVariant();
    }
}

Qt::ItemFlags PowerAmpPresetListModel::flags(const QModelIndex &) const
{
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (mDatabase)
        result |= Qt::ItemIsDragEnabled;
    return result;
}

QList<PowerAmpPresetListModel::Info> PowerAmpPresetListModel::presetInfosOf(const QModelIndexList &indexes) const
{
    QList<Info> infos;
    for (const QModelIndex &index : indexes) {
        const Source source = firstSource(positionOf(index));
        if (source.position.isValid()) {
            infos.append(listOf(source).infoAt(source.position));
            continue;
        }
        // A row whose source position is not valid, such as a product line, stands for its
        // children. Nothing removes duplicates: a line selected together with one of its
        // amplifiers contributes that amplifier twice.
        infos.append(presetInfosOf(childIndexes(*this, index)));
    }
    return infos;
}

QMimeData *PowerAmpPresetListModel::mimeData(const QModelIndexList &indexes) const
{
    if (!mDatabase)
        return nullptr;
    // When no database rows come back for the selection the payload is null, and Qt's views then
    // start no drag.
    std::optional<QList<int>> rows = databaseRowsOf(presetInfosOf(indexes));
    return rows ? new PowerAmpPresetMimeData(mDatabase, std::move(*rows)) : nullptr;
}

PowerAmpPresetListModel::Info PowerAmpPresetListModel::presetInfo(const InfoKey &key) const
{
    return findPresetInfo(key, false).info;
}

PowerAmpPresetListModel::LocatedInfo PowerAmpPresetListModel::findInOwnList(const InfoKey &key) const
{
    return LocatedInfo{std::nullopt, mOwnList.info(key)};
}

PowerAmpPresetListModel::LocatedInfo PowerAmpPresetListModel::findInLibraries(const InfoKey &key) const
{
    for (auto it = mLibraryLists.constBegin(); it != mLibraryLists.constEnd(); ++it) {
        const Info &info = it.value().info(key);
        // An Info without modes counts as not found, here and in findPresetInfo().
        if (!info.modes.isEmpty())
            return LocatedInfo{it.key(), info};
    }
    return LocatedInfo{std::nullopt, Info()};
}

PowerAmpPresetListModel::LocatedInfo PowerAmpPresetListModel::findPresetInfo(const InfoKey &key,
                                                                            bool libraryFirst) const
{
    // The second place is searched only when the first has no match, so libraryFirst decides which
    // entry wins if both hold the key. A hit in the own list and a miss both come without a
    // library id; only the modes tell them apart.
    const LocatedInfo first = libraryFirst ? findInLibraries(key) : findInOwnList(key);
    if (!first.info.modes.isEmpty())
        return first;
    const LocatedInfo second = libraryFirst ? findInOwnList(key) : findInLibraries(key);
    if (!second.info.modes.isEmpty())
        return second;
    return LocatedInfo{std::nullopt, Info()};
}

QString modelUserRoleString(const QModelIndex &index)
{
    // A default-constructed index has no model and gives an empty text.
    if (!index.model())
        return QString();
    return index.data(Qt::UserRole).toString();
}

} // namespace Tebil
