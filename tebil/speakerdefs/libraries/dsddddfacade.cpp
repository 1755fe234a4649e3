#include "tebil/speakerdefs/libraries/dsddddfacade.h"

#include "tebil/db/dbmanager.h"
#include "tebil/db/projectsettings.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/devpresets/lists/presetinfolists.h"
#include "tebil/devpresets/lists/xoverpresetlistmodel.h"
#include "tebil/speakerdefs/archive/presetandsignature.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"
#include "tebik/preset/util/exception.h"
#include "tebik/device/device.h"

#include <QDebug>
#include <QFileInfo>

namespace Tebil {

namespace {

//! The device type whose definition data files carry crossover presets.
constexpr int amp2DeviceType = 176;

} // namespace

Tebik::XoverPresetInfoProvider::Info DsdDddFacade::presetInfo(const Tebik::XoverPresetId &id) const
{
    return presetListModel()->presetInfo(id);
}

SpeakerComponentDescription DsdDddFacade::componentFor(const QModelIndex &index) const
{
    const QString path = indexPathText(index);
    const SpeakerLibrary *library = speakerLibrary();
    return library && !path.isEmpty() ? library->component(path) : SpeakerComponentDescription();
}

const Tebik::DPreset *DsdDddFacade::presetFor(const QModelIndex &index) const
{
    if (treeLevelOf(index) != 2)
        return nullptr;
    return presetAndSignature(*presetListModel(), xoverPresetKeyOf(index), speakerLibrary()).first;
}

DsdDddFacadeBuiltInLib::DsdDddFacadeBuiltInLib(SpeakerLibraryModel *model)
    : mLibraryModel(model)
    , mModel(new XoverPresetListModel(this))
{
    updateXpilLib();
    if (model)
        connect(model, &QAbstractItemModel::modelReset, this, &DsdDddFacadeBuiltInLib::updateXpilLib);
}

QString DsdDddFacadeBuiltInLib::name() const
{
    return tr("Local Library");
}

SpeakerLibrary *DsdDddFacadeBuiltInLib::speakerLibrary() const
{
    return mLibraryModel ? mLibraryModel->library() : nullptr;
}

void DsdDddFacadeBuiltInLib::updateXpilLib()
{
    try {
        const SpeakerLibrary *library = speakerLibrary();
        mModel->setPresetInfos(library ? library->presetInfoMap() : QMap<QString, Tebik::XoverPresetInfoList>());
    } catch (const Tebik::Exception &e) {
        qCritical().noquote() << "An unexpected error occurred in updateXpilLib" << e.message();
        mModel->setPresetInfos({});
    }
}

DsdDddFacadeDsdFile::DsdDddFacadeDsdFile(std::unique_ptr<SpeakerLibrary> library, const QString &dsdId)
    : mLibrary(std::move(library))
    , mDsdId(dsdId)
    , mModel(new XoverPresetListModel(this))
{
    mModel->setPresetInfos(mLibrary->presetInfoMap());
    // The model only reads the database; the library keeps it for the facade's whole life.
    mModel->setPresetDb(std::const_pointer_cast<DbManager>(mLibrary->presetDb(mDsdId)));
}

DsdDddFacadeDsdFile::~DsdDddFacadeDsdFile()
{
    delete mModel;
}

quint8 DsdDddFacadeDsdFile::vendorId() const
{
    return mLibrary->dsdInfoFor(mDsdId).vendorId;
}

QString DsdDddFacadeDsdFile::name() const
{
    return mLibrary->dsdInfoFor(mDsdId).displayName();
}

DsdDddFacadeDddFile::DsdDddFacadeDddFile(std::shared_ptr<DbManager> database, SpeakerLibraryModel *model)
    : mDatabase(std::move(database))
    , mLibraryModel(model)
    , mModel(new XoverPresetListModel(this))
{
    mModel->setOwnPresetInfos(xoverPresetInfoListOf(*mDatabase));
    mModel->setPresetDb(mDatabase);
}

DsdDddFacadeDddFile::~DsdDddFacadeDddFile()
{
    delete mModel;
}

quint8 DsdDddFacadeDddFile::vendorId() const
{
    return ProjectSettings::vendorId(mDatabase->projectSettings());
}

QString DsdDddFacadeDddFile::name() const
{
    const ProjectSettings *settings = mDatabase->projectSettings();
    const QString modelName = settings ? settings->modelName() : QString();
    // A Designer export may carry no model name; the file's name still tells the user which file this is.
    return modelName.trimmed().isEmpty() ? QFileInfo(mDatabase->databaseName()).fileName() : modelName;
}

SpeakerLibrary *DsdDddFacadeDddFile::speakerLibrary() const
{
    return mLibraryModel ? mLibraryModel->library() : nullptr;
}

DsdDddFacadeSma2::DsdDddFacadeSma2(SyncManagerAmp2 *manager, SpeakerLibraryModel *model)
    : mManager(manager)
    , mLibraryModel(model)
    , mModel(new XoverPresetListModel(this))
{
    connect(model, &QAbstractItemModel::modelReset, this, &DsdDddFacadeSma2::refreshPresetInfos);
    connect(manager, &SyncManagerAmp2::xoverPresetInfoListChanged, this, &DsdDddFacadeSma2::refreshDeviceList);
    refreshDeviceList();
    refreshPresetInfos();
}

quint8 DsdDddFacadeSma2::vendorId() const
{
    return mManager->deviceData().vendorId();
}

QString DsdDddFacadeSma2::name() const
{
    return mManager->device() ? mManager->device()->name() : QString();
}

SpeakerLibrary *DsdDddFacadeSma2::speakerLibrary() const
{
    return mLibraryModel->library();
}

void DsdDddFacadeSma2::refreshDeviceList()
{
    mModel->setOwnPresetInfos(mManager->xoverPresetInfoList());
}

void DsdDddFacadeSma2::refreshPresetInfos()
{
    mModel->setPresetInfos(mLibraryModel->library()->presetInfoMap());
}

std::unique_ptr<DsdDddFacadeBuiltInLib> makeBuiltInLibFacade(SpeakerLibraryModel *model)
{
    return std::make_unique<DsdDddFacadeBuiltInLib>(model);
}

std::unique_ptr<DsdDddFacadeDsdFile> makeDsdFileFacade(const Tebik::DeviceConfigRepo *repository,
                                                       const QString &archivePath)
{
    auto library = std::make_unique<SpeakerLibrary>(repository);
    const QString dsdId = library->loadDescriptor(archivePath).first;
    if (!library->presetDb(dsdId))
        return nullptr;
    return std::make_unique<DsdDddFacadeDsdFile>(std::move(library), dsdId);
}

std::unique_ptr<DsdDddFacadeDddFile> makeDddFileFacade(std::unique_ptr<DbManager> database,
                                                       SpeakerLibraryModel *model)
{
    const ProjectSettings *settings = database ? database->projectSettings() : nullptr;
    if (!settings || settingsDeviceTypeId(*settings) != amp2DeviceType)
        return nullptr;
    return std::make_unique<DsdDddFacadeDddFile>(std::move(database), model);
}

std::unique_ptr<DsdDddFacadeSma2> makeSma2Facade(SyncManagerAmp2 *manager, SpeakerLibraryModel *model)
{
    return std::make_unique<DsdDddFacadeSma2>(manager, model);
}

} // namespace Tebil
