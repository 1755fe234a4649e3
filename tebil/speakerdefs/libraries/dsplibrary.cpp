#include "tebil/speakerdefs/libraries/dsplibrary.h"

#include "tebil/db/dbmanager.h"
#include "tebil/db/models/presetlistsqlmodel.h"
#include "tebil/db/projectsettings.h"
#include "tebil/speakerdefs/systems/scenarioobjectinterfaces.h"

#include "tebik/config/sharedpresetfunctions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitem.h"

#include <QDebug>
#include <QFont>
#include <QStringList>

namespace Tebil {

namespace {

constexpr int kNotStandaloneType = 176;
constexpr int kNoModelId = 65535;
constexpr quint8 kNoVendor = 255;

QStringList presetNames(const DbManager &definition)
{
    QStringList names;
    if (PresetListSqlModel *presets = definition.presetModel()) {
        for (int row = 0; row < presets->rowCount(); ++row)
            names.append(presets->nameAt(row));
    }
    return names;
}

// Same preset type and equal trees; two unreadable rows count as equal.
bool presetsEqual(const Tebik::DPreset *a, const Tebik::DPreset *b)
{
    if (!a || !b)
        return a == b;
    return a->description()->name() == b->description()->name() && a->root()->subtreeEquals(*b->root());
}

// Whether the file's presets no longer hold every installed preset at its position.
bool presetsChanged(const DbManager &installed, const DbManager &file)
{
    PresetListSqlModel *old = installed.presetModel();
    PresetListSqlModel *now = file.presetModel();
    const int oldCount = old ? old->presetCount() : 0;
    const int newCount = now ? now->presetCount() : 0;
    if (newCount < oldCount)
        return true;
    for (int i = 0; i < oldCount; ++i) {
        if (!presetsEqual(old->parsedPreset(i), now->parsedPreset(i)))
            return true;
    }
    return false;
}

} // namespace

DspLibrary::DspLibrary(const Tebik::DeviceConfigRepo *repository, const QDir &builtInBase,
                       const QDir &appDataFolder, QObject *parent)
    : QAbstractTableModel(parent), mRepository(repository),
      mFolder(QDir(builtInBase.filePath(QStringLiteral("demo-projects"))), appDataFolder,
              QStringLiteral("amp_library"), {QStringLiteral("*.hmxp"), QStringLiteral("*.ddd")})
{
    mFolder.loadBuiltIns(loader());
    mFolder.loadInstalled(loader());
}

DspLibrary::~DspLibrary() = default;

DefinitionFolder::Loader DspLibrary::loader() const
{
    return [this](const QString &path) { return loadDefinition(path); };
}

std::unique_ptr<QObject> DspLibrary::loadDefinition(const QString &path) const
{
    std::unique_ptr<DbManager> definition = DbManager::openReadOnly(mRepository, path);
    const int status = definition->projectStatus();
    if (status != 0) {
        qWarning() << "Can't add" << path << ": state =" << status;
        return nullptr;
    }
    if (ProjectSettings::vendorId(definition->projectSettings()) == kNoVendor)
        return nullptr;
    return definition;
}

QString DspLibrary::typeIdTextOf(const DbManager &definition)
{
    const ProjectSettings *settings = definition.projectSettings();
    if (!settings)
        return Tebik::DeviceSpecMini().toString();
    return Tebik::DeviceSpecMini(settings->vendorId(), Tebik::DeviceTypeId(settingsDeviceTypeId(*settings)),
                                 {quint16(settings->modelId())})
        .toString();
}

int DspLibrary::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : mFolder.count();
}

int DspLibrary::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 5;
}

QVariant DspLibrary::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case ModelNameColumn:
        return tr("Model Name");
    case ModelIdColumn:
        return tr("Model Id");
    case RevisionColumn:
        return tr("Rev.");
    case PresetsColumn:
        return tr("Presets");
    case UninstallColumn:
        return tr("Uninstall");
    default:
        return QVariant();
    }
}

QVariant DspLibrary::data(const QModelIndex &index, int role) const
{
    const DbManager *definition = index.isValid() ? definitionAt(index.row()) : nullptr;
    if (!definition || index.column() < 0 || index.column() >= 5)
        return QVariant();
    if (role == TypeIdTextRole)
        return typeIdTextOf(*definition);
    const ProjectSettings *settings = definition->projectSettings();
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ModelNameColumn:
            return modelNameAt(index.row());
        case ModelIdColumn:
            return typeIdTextOf(*definition);
        case RevisionColumn:
            return settings ? QVariant(settings->revision()) : QVariant();
        case PresetsColumn:
            return presetNames(*definition).join(QStringLiteral(", "));
        default:
            return QVariant();
        }
    case Qt::FontRole:
        if (index.column() == ModelNameColumn) {
            QFont font;
            font.setWeight(QFont::Bold);
            font.setPointSize(14);
            return font;
        }
        return QVariant();
    case Qt::ToolTipRole:
        if (index.column() != UninstallColumn)
            return QVariant();
        if (mFolder.isBuiltInRow(index.row()))
            return tr("DSP Definition belongs to this software packet and cannot be uninstalled");
        return canUninstall(index.row()) ? tr("Click to uninstall") : tr("DSP Definition is currently in use");
    case Qt::UserRole:
        if (index.column() == UninstallColumn)
            return QStringLiteral("button");
        return QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags DspLibrary::flags(const QModelIndex &index) const
{
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == UninstallColumn && !canUninstall(index.row()))
        result &= ~Qt::ItemFlags(Qt::ItemIsEnabled);
    return result;
}

DbManager *DspLibrary::definitionAt(int row) const
{
    return static_cast<DbManager *>(mFolder.entryAt(row));
}

int DspLibrary::rowOf(const QString &typeIdText) const
{
    for (int row = 0; row < mFolder.count(); ++row) {
        if (typeIdTextOf(*definitionAt(row)) == typeIdText)
            return row;
    }
    return -1;
}

bool DspLibrary::hasDefinitionFor(const Tebik::DeviceSpecMini &id) const
{
    return rowOf(id.toString()) >= 0;
}

QString DspLibrary::modelNameAt(int row) const
{
    const DbManager *definition = definitionAt(row);
    const ProjectSettings *settings = definition ? definition->projectSettings() : nullptr;
    if (!settings)
        return QString();
    const QString name = settings->modelName();
    return name.isEmpty() ? deviceTypeNameLookup(settingsDeviceTypeId(*settings)) : name;
}

bool DspLibrary::canUninstall(int row) const
{
    if (mFolder.isBuiltInRow(row) || !mDeviceModel)
        return false;
    const DbManager *definition = definitionAt(row);
    return definition && !mDeviceModel->hasDeviceWithTypeIdText(typeIdTextOf(*definition));
}

DspLibrary::ImportCheck DspLibrary::checkImport(const QString &path) const
{
    ImportCheck check;
    // Closed again when it goes out of scope, whatever the answer.
    const std::unique_ptr<DbManager> file = DbManager::openReadOnly(mRepository, path);
    if (file->projectStatus() != 0) {
        check.code = ImportCheck::Unreadable;
        return check;
    }
    if (!file->checkDddSignature()) {
        check.code = ImportCheck::BadSignature;
        return check;
    }
    const ProjectSettings *settings = file->projectSettings();
    if (!settings || settings->modelId() == kNoModelId) {
        check.code = ImportCheck::NoModelId;
        return check;
    }
    if (settingsDeviceTypeId(*settings) == kNotStandaloneType || !settings->isStandalone()) {
        check.code = ImportCheck::NotStandalone;
        check.typeIdText = typeIdTextOf(*file);
        return check;
    }
    check.typeIdText = typeIdTextOf(*file);
    if (settings->vendorId() == kNoVendor) {
        check.code = ImportCheck::Incompatible;
        return check;
    }
    const int row = rowOf(check.typeIdText);
    if (row < 0) {
        check.code = ImportCheck::NotInstalled;
        return check;
    }
    if (mFolder.isBuiltInRow(row)) {
        check.code = ImportCheck::BuiltIn;
        return check;
    }
    const DbManager &installed = *definitionAt(row);
    const int installedRevision = installed.projectSettings() ? installed.projectSettings()->revision() : 0;
    const int revision = settings->revision();
    check.code = revision < installedRevision   ? ImportCheck::OlderRevision
                 : revision == installedRevision ? ImportCheck::SameRevision
                                                 : ImportCheck::NewerRevision;
    check.presetsChanged = presetsChanged(installed, *file);
    return check;
}

void DspLibrary::install(const QString &path, const QString &id)
{
    beginResetModel();
    mFolder.install(path, id, loader());
    endResetModel();
}

void DspLibrary::uninstall(const QString &id)
{
    beginResetModel();
    mFolder.uninstall(id, loader());
    endResetModel();
}

} // namespace Tebil
