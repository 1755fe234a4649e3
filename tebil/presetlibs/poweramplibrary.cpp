/*
 * Shows preset library files as a flat, four-column table. The constructor has DefinitionFolder
 * run loadLibrary() on the files, and what that returns becomes the entries behind the rows. Cells
 * are not cached: data() reads the settings and preset list of the row's database at each call.
 * presetModelFor() goes the other way, from a library id and a preset row to the model holding
 * them.
 */
#include "tebil/presetlibs/poweramplibrary.h"

#include "tebil/db/padd/padddbmanager.h"
#include "tebil/db/models/paddpresetlistsqlmodel.h"
#include "tebil/db/padd/paddprojectsettings.h"

#include <QDebug>
#include <QFont>
#include <QStringList>

namespace Tebil {

PowerAmpLibrary::PowerAmpLibrary(const Tebik::DeviceConfigRepo *repository, const QDir &builtInFolder,
                                 const QDir &appDataDir, QObject *parent)
    : QAbstractTableModel(parent), mRepository(repository),
      mFolder(builtInFolder, appDataDir, QStringLiteral("power_amp_library"), {QStringLiteral("*.padd")})
{
    // The loader uses mRepository through this, so that member has to be set before the folder
    // loads.
    const DefinitionFolder::Loader loader = [this](const QString &path) { return loadLibrary(path); };
    // Loading order is also search order: presetModelFor() meets a built-in library before an
    // installed one of the same id.
    mFolder.loadBuiltIns(loader);
    mFolder.loadInstalled(loader);
}

PowerAmpLibrary::~PowerAmpLibrary() = default;

std::unique_ptr<QObject> PowerAmpLibrary::loadLibrary(const QString &path) const
{
    std::unique_ptr<PaddDbManager> library = PaddDbManager::openReadOnly(mRepository, path);
    const int state = library->checkSignature();
    // Only state 0 lets a file in. Otherwise the opened database is released on return, and the
    // warning keeps the path and state.
    if (state != 0) {
        qWarning() << "Can't add" << path << ": state =" << state;
        return nullptr;
    }
    return library;
}

int PowerAmpLibrary::rowCount(const QModelIndex &parent) const
{
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : mFolder.count();
}

int PowerAmpLibrary::columnCount(const QModelIndex &parent) const
{
    // Has to agree with the Column enum and with the column check in data().
    return parent.isValid() ? 0 : 4;
}

QVariant PowerAmpLibrary::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0)
        return QVariant();
    switch (section) {
    case NameColumn:
        return tr("Name");
    case RevisionColumn:
        return tr("Rev.");
    case AmpsColumn:
        return tr("Amps");
    default:
        return tr("Uninstall");
    }
}

QVariant PowerAmpLibrary::data(const QModelIndex &index, int role) const
{
    // An invalid index and a row outside the table both end as a null library, so one test below
    // rejects them.
    const PaddDbManager *library = index.isValid() ? libraryAt(index.row()) : nullptr;
    if (!library || index.column() < 0 || index.column() >= 4)
        return QVariant();
    const PaddProjectSettings *settings = library->paddSettings();
    switch (role) {
    case LibIdRole:
        return settings ? settings->libId() : QString();
    case Qt::DisplayRole:
        switch (index.column()) {
        case NameColumn:
            return settings ? settings->libName() : QString();
        case RevisionColumn:
            // Both branches are QVariant, so that missing settings give an empty cell and not a
            // revision of 0.
            return settings ? QVariant(settings->revision()) : QVariant();
        case AmpsColumn: {
            QStringList names;
            // Names follow the preset rows and are not merged: two presets of the same name show
            // it twice. Without a preset list the cell is an empty string.
            if (const PaddPresetListSqlModel *presets = library->paddPresetModel()) {
                for (int row = 0; row < presets->rowCount(); ++row)
                    names.append(presets->nameAt(row));
            }
            return names.join(QStringLiteral(", "));
        }
        // The uninstall column has no text; it is marked as "button" under Qt::UserRole below.
        default:
            return QVariant();
        }
    case Qt::ToolTipRole:
        if (index.column() != UninstallColumn)
            return QVariant();
        return isBuiltIn(index.row()) ? tr("This amp library belongs to this software packet and cannot be uninstalled")
                                      : tr("Click to uninstall");
    case Qt::FontRole:
        if (index.column() == NameColumn) {
            QFont font;
            font.setWeight(QFont::Bold);
            font.setPointSize(14);
            return font;
        }
        return QVariant();
    case Qt::UserRole:
        return index.column() == UninstallColumn ? QVariant(QStringLiteral("button")) : QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags PowerAmpLibrary::flags(const QModelIndex &index) const
{
    // Without ItemIsEnabled the uninstall cell of a built-in library cannot be operated. An
    // invalid index has column -1 and so never reaches isBuiltIn().
    if (index.column() == UninstallColumn && isBuiltIn(index.row()))
        return Qt::ItemIsSelectable;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}

PaddDbManager *PowerAmpLibrary::libraryAt(int row) const
{
    // The folder stores plain QObjects. The cast holds because its entries come from
    // loadLibrary(), which returns a PaddDbManager or null; another loader would break it.
    return static_cast<PaddDbManager *>(mFolder.entryAt(row));
}

PaddPresetListSqlModel *PowerAmpLibrary::presetModelFor(const QString &libId, int row) const
{
    // row counts presets inside a library, not rows of this table. With two libraries of the same
    // id holding 3 and 5 presets, row 4 skips the first and returns the second's model.
    for (int r = 0; r < mFolder.count(); ++r) {
        const PaddDbManager *library = libraryAt(r);
        const PaddProjectSettings *settings = library->paddSettings();
        PaddPresetListSqlModel *presets = library->paddPresetModel();
        if (settings && presets && settings->libId() == libId && row >= 0 && row < presets->rowCount())
            return presets;
    }
    return nullptr;
}

} // namespace Tebil
