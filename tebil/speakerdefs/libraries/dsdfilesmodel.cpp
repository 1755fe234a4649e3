#include "tebil/speakerdefs/libraries/dsdfilesmodel.h"

#include "tebik/style/liststyle.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"
#include "tebik/preset/device/devicetypeconstants.h"

#include <QFont>

#include <algorithm>

namespace Tebil {

namespace {

enum Column { NameColumn, VersionColumn, SystemsColumn, ComponentsColumn, OriginColumn, UninstallColumn };
constexpr int columnTotal = 6;

} // namespace

DsdFilesModel::DsdFilesModel(SpeakerLibraryModel *libraryModel, const DefinitionUsage *usage, QObject *parent)
    : QAbstractTableModel(parent)
    , mLibrary(libraryModel->library())
    , mUsage(usage)
    , mHeaders{tr("%1 Name").arg(QStringLiteral("tvsd").toUpper()),
               tr("Rev."),
               tr("Systems"),
               tr("Components"),
               tr("Origin"),
               tr("Uninstall")}
    , mUserIcon(themedListIcon(QStringLiteral("user")))
    , mBuiltInIcon(themedListIcon(QStringLiteral("building-factory-2")))
{
    if (const QAbstractItemModel *devices = usage ? usage->usageSignals() : nullptr) {
        connect(devices, &QAbstractItemModel::rowsInserted, this, &DsdFilesModel::refreshUninstallColumn);
        connect(devices, &QAbstractItemModel::rowsRemoved, this, &DsdFilesModel::refreshUninstallColumn);
        connect(devices, &QAbstractItemModel::modelReset, this, &DsdFilesModel::refreshUninstallColumn);
    }
    connect(libraryModel, &QAbstractItemModel::modelReset, this, &DsdFilesModel::refresh);
    refresh();
}

int DsdFilesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mDsdIds.size();
}

int DsdFilesModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : columnTotal;
}

QVariant DsdFilesModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= mHeaders.size())
        return QVariant();
    return mHeaders.at(section);
}

QVariant DsdFilesModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= mDsdIds.size())
        return QVariant();
    const int row = index.row();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole: {
        const DsdInfo::Entry entry = entryAt(row);
        switch (column) {
        case NameColumn:
            return entry.displayName();
        case VersionColumn:
            return entry.version;
        case SystemsColumn:
            return entry.systemNames().join(QStringLiteral(", "));
        case ComponentsColumn:
            return entry.componentNames().join(QStringLiteral(", "));
        case OriginColumn:
            return isBuiltIn(row) ? tr("App") : tr("User");
        default:
            return QVariant();
        }
    }
    case Qt::DecorationRole:
        if (column == NameColumn)
            return entryAt(row).complete ? QVariant() : QVariant(themedListIcon(QStringLiteral("warning")));
        if (column == OriginColumn)
            return isBuiltIn(row) ? mBuiltInIcon : mUserIcon;
        return QVariant();
    case Qt::ToolTipRole:
        if (column == OriginColumn)
            return isBuiltIn(row) ? tr("Speaker Definition belongs to application package")
                                  : tr("Speaker Definition has been installed by user");
        if (column == UninstallColumn) {
            if (isBuiltIn(row))
                return tr("Speaker Definition belongs to application package");
            return isInUse(row) ? tr("Speaker Definition is currently in use") : tr("Click to uninstall");
        }
        return QVariant();
    case Qt::FontRole:
        if (column == NameColumn) {
            QFont font;
            font.setWeight(QFont::Bold);
            font.setPointSize(14);
            return font;
        }
        return QVariant();
    case Qt::UserRole:
        return column == UninstallColumn ? QVariant(QStringLiteral("button")) : QVariant();
    case Qt::UserRole + 1:
        return mDsdIds.at(row);
    default:
        return QVariant();
    }
}

Qt::ItemFlags DsdFilesModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (index.column() == UninstallColumn && (isBuiltIn(index.row()) || isInUse(index.row())))
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled;
}

QString DsdFilesModel::dsdIdAt(int row) const
{
    return row >= 0 && row < mDsdIds.size() ? mDsdIds.at(row) : QString();
}

DsdInfo::Entry DsdFilesModel::entryAt(int row) const
{
    return mLibrary->dsdInfoFor(dsdIdAt(row));
}

bool DsdFilesModel::isBuiltIn(int row) const
{
    return mLibrary->isBuiltIn(dsdIdAt(row));
}

bool DsdFilesModel::isInUse(int row) const
{
    if (!mUsage)
        return false;
    const DsdInfo::Entry entry = entryAt(row);
    if (mUsage->usesDsdPresets(entry.dsdId))
        return true;
    for (const QString &systemId : entry.systemIds) {
        if (mUsage->usesSystem(systemId))
            return true;
    }
    for (const QString &componentId : entry.componentIds) {
        if (mUsage->usesComponent(componentId))
            return true;
    }
    return false;
}

void DsdFilesModel::refresh()
{
    beginResetModel();
    mDsdIds = mLibrary->dsdIds();
    mDsdIds.removeAll(Tebik::genericPresetLibName);
    std::sort(mDsdIds.begin(), mDsdIds.end());
    endResetModel();
}

void DsdFilesModel::refreshUninstallColumn()
{
    if (mDsdIds.isEmpty())
        return;
    Q_EMIT dataChanged(index(0, UninstallColumn), index(mDsdIds.size() - 1, UninstallColumn), {Qt::ToolTipRole});
}

} // namespace Tebil
