/*
 * Lists the rescue point files of one prefix as a three-column table and deletes or restores them
 * by row. Reloading scans the directory, skips SQLite side files and asks the helper about each
 * remaining file; the answers are kept, so painting does not touch the disk. Restoring is passed
 * on to the helper, while deleting is done here and drops the row only once the file is gone. Row
 * numbers are positions in the entry list and shift after a removal.
 */
#include "zuv/tools/rescuepointsmodel.h"

#include "tebik/widgets/tables/fancytabledelegate.h"
#include "tebik/widgets/guihelpers.h"

#include <QFile>
#include <QLocale>

namespace Zuv {

const QString designerRescuePrefix = QStringLiteral("sd");
const QString dadRescuePrefix = QStringLiteral("dad");
// Underscores stand in place of colons, which Windows file names cannot contain. The fields run
// from year to second with fixed widths, so sorting names as text also sorts them by time.
const QString rescuePointTimeFormat = QStringLiteral("yyyy-MM-ddTHH_mm_ss");

namespace Sui {

// The extra 1 skips the hyphen: for the prefix "dad" the time starts at position 4. The prefix
// itself is not compared, so the caller must pass the one the name was listed with.
QDateTime rescuePointTime(const QString &fileName, const QString &prefix)
{
    return QDateTime::fromString(fileName.mid(prefix.size() + 1), rescuePointTimeFormat);
}

namespace {

bool isSideFile(const QString &name)
{
    for (const QString &suffix : databaseSideFileSuffixes()) {
        if (name.endsWith(suffix))
            return true;
    }
    return false;
}

} // namespace

// Built at the first call and kept until the program ends, so the returned reference stays valid.
const QStringList &databaseSideFileSuffixes()
{
    static const QStringList suffixes{QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")};
    return suffixes;
}

RescuePointsModel::Helper::~Helper() = default;

// The helper must not be null: the first reload already calls it for every file found.
RescuePointsModel::RescuePointsModel(const QDir &directory, const QString &prefix, std::unique_ptr<Helper> helper,
                                     const QIcon &deleteIcon, QObject *parent)
    : QAbstractTableModel(parent)
    , mDirectory(directory)
    , mPrefix(prefix)
    , mDeleteIcon(deleteIcon)
    , mHelper(std::move(helper))
{
    reload();
}

RescuePointsModel::~RescuePointsModel() = default;

void RescuePointsModel::reload()
{
    beginResetModel();
    mEntries.clear();
    // The hyphen in the pattern and the case-sensitive match keep other prefixes out: "sd-*" does
    // not match a name starting with "dad-". Sorting by name puts the oldest first.
    const QStringList names = mDirectory.entryList({mPrefix + QStringLiteral("-*")}, QDir::Files | QDir::CaseSensitive, QDir::Name);
    for (const QString &name : names) {
        if (isSideFile(name))
            continue;
        mEntries.append({name, mHelper->inspect(mDirectory.absoluteFilePath(name))});
    }
    endResetModel();
}

int RescuePointsModel::rowCount(const QModelIndex &parent) const
{
    // A table's cells have no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : mEntries.size();
}

int RescuePointsModel::columnCount(const QModelIndex &) const
{
    return 3;
}

// The row must be in range, since at() does not tolerate any other; the public methods that delete
// and restore check it first.
QString RescuePointsModel::filePath(int row) const
{
    return mDirectory.absoluteFilePath(mEntries.at(row).fileName);
}

QString RescuePointsModel::dateText(int row) const
{
    return QLocale().toString(mEntries.at(row).info.timeStamp, QLocale::ShortFormat);
}

QVariant RescuePointsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= mEntries.size())
        return QVariant();
    const Entry &entry = mEntries.at(index.row());
    // Answered before the columns are told apart, so every cell of a row yields the details.
    if (role == Qt::UserRole)
        return entry.info.details;
    if (index.column() == DeleteColumn) {
        switch (role) {
        case Qt::DecorationRole: return mDeleteIcon;
        case Qt::SizeHintRole: return Tebik::itemViewTextSize(5);
        case Tebik::CellKind: return QStringLiteral("button");
        case Qt::ToolTipRole: return tr("Delete this rescue point");
        default: return QVariant();
        }
    }
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == DateColumn ? dateText(index.row()) : entry.info.displayName;
    case Qt::ToolTipRole:
        switch (entry.info.state) {
        case RescuePointState::Understood: return QString();
        case RescuePointState::NewerVersion: return tr("Rescue point seems to stem from a newer application version");
        case RescuePointState::Unreadable: return tr("Unreadable");
        case RescuePointState::MissingDependencies: return tr("Missing dependencies");
        }
        return QString();
    default:
        return QVariant();
    }
}

QVariant RescuePointsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case DateColumn: return tr("Date");
    case NameColumn: return tr("Name");
    case DeleteColumn: return QString();
    default: return QVariant();
    }
}

Qt::ItemFlags RescuePointsModel::flags(const QModelIndex &index) const
{
    if (!index.isValid() || index.row() >= mEntries.size())
        return Qt::NoItemFlags;
    // The delete cell stays enabled in every row so that a rescue point this version cannot read
    // can still be removed. Date and name are selectable only for an understood one, which the
    // dialog uses to decide what may be restored.
    if (index.column() == DeleteColumn || mEntries.at(index.row()).info.state == RescuePointState::Understood)
        return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    return Qt::NoItemFlags;
}

// The value is ignored; the edit itself is the command. A file that could not be deleted is
// reported through failedRemoveFile and not by the return value.
bool RescuePointsModel::setData(const QModelIndex &index, const QVariant &, int role)
{
    if (!index.isValid() || index.row() >= mEntries.size() || index.column() != DeleteColumn ||
        role != Qt::EditRole)
        return false;
    removeRescuePoint(index.row());
    return true;
}

void RescuePointsModel::restoreRescuePoint(int row)
{
    if (row < 0 || row >= mEntries.size())
        return;
    mHelper->restore(filePath(row));
}

void RescuePointsModel::removeRescuePoint(int row)
{
    if (row < 0 || row >= mEntries.size())
        return;
    // The path is taken before the entry is removed, because it is also needed for the side files.
    const QString path = filePath(row);
    // The main file goes first: if it stays, its side files are left alone with it, and the signal
    // carries a row that is still valid.
    if (!QFile::remove(path)) {
        Q_EMIT failedRemoveFile(row);
        return;
    }
    // Results are not checked, since a rescue point need not have any side files.
    for (const QString &suffix : databaseSideFileSuffixes())
        QFile::remove(path + suffix);
    beginRemoveRows(QModelIndex(), row, row);
    mEntries.remove(row);
    endRemoveRows();
}

int RescuePointsModel::understoodCount() const
{
    int count = 0;
    for (const Entry &entry : mEntries)
        count += entry.info.state == RescuePointState::Understood ? 1 : 0;
    return count;
}

} // namespace Sui
} // namespace Zuv
