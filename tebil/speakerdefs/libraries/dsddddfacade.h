#pragma once

#include "tebik/binpreset/infolists/xoverpresetinfoprovider.h"
#include "tebil/speakerdefs/components/speakercomponentdescription.h"

#include <QModelIndex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

namespace Tebik {
class DPreset;
class DeviceConfigRepo;
} // namespace Tebik

namespace Tebil {

class DbManager;
class SpeakerLibrary;
class SpeakerLibraryModel;
class SyncManagerAmp2;
class XoverPresetListModel;

/*!
 * Crossover presets to pick from, in one shape whatever holds them: a
 * preset tree model plus the speaker library that knows the components and
 * preset databases behind its rows.
 */
class DsdDddFacade : public QObject, public Tebik::XoverPresetInfoProvider
{
    Q_OBJECT
    Q_INTERFACES(Tebik::XoverPresetInfoProvider)

public:
    enum SourceKind { BuiltInLib = 0, DsdFile = 1, DddFile = 2, Sma2 = 3 };

    Info presetInfo(const Tebik::XoverPresetId &id) const override;

    virtual quint8 vendorId() const = 0;
    virtual int sourceKind() const = 0;
    virtual QString name() const = 0;
    virtual XoverPresetListModel *presetListModel() const = 0;
    //! Null when the source has none.
    virtual SpeakerLibrary *speakerLibrary() const = 0;

    /*!
     * The speaker component of a speaker or preset row of the preset list (or
     * of a proxy over it), found in the speaker library under "<product line
     * id>.<speaker id>"; a default description otherwise.
     */
    SpeakerComponentDescription componentFor(const QModelIndex &index) const;
    /*!
     * The preset tree of a preset row, owned by its database; null otherwise.
     * Throws std::out_of_range for a row whose position lies outside its database.
     */
    const Tebik::DPreset *presetFor(const QModelIndex &index) const;
};

//! The installed definitions, following every reload of the speaker library model.
class DsdDddFacadeBuiltInLib : public DsdDddFacade
{
    Q_OBJECT

public:
    explicit DsdDddFacadeBuiltInLib(SpeakerLibraryModel *model);

    quint8 vendorId() const override { return 4; }
    int sourceKind() const override { return BuiltInLib; }
    QString name() const override;
    XoverPresetListModel *presetListModel() const override { return mModel; }
    SpeakerLibrary *speakerLibrary() const override;

private:
    void updateXpilLib();

    QPointer<SpeakerLibraryModel> mLibraryModel;
    XoverPresetListModel *mModel;
};

//! One definition archive opened from a file, in a library of its own.
class DsdDddFacadeDsdFile : public DsdDddFacade
{
    Q_OBJECT

public:
    //! The library must hold the definition and its preset database.
    DsdDddFacadeDsdFile(std::unique_ptr<SpeakerLibrary> library, const QString &dsdId);
    ~DsdDddFacadeDsdFile() override;

    quint8 vendorId() const override;
    int sourceKind() const override { return DsdFile; }
    QString name() const override;
    XoverPresetListModel *presetListModel() const override { return mModel; }
    SpeakerLibrary *speakerLibrary() const override { return mLibrary.get(); }

private:
    std::unique_ptr<SpeakerLibrary> mLibrary;
    QString mDsdId;
    XoverPresetListModel *mModel;
};

//! A device definition data file of a second-generation amplifier.
class DsdDddFacadeDddFile : public DsdDddFacade
{
    Q_OBJECT

public:
    DsdDddFacadeDddFile(std::shared_ptr<DbManager> database, SpeakerLibraryModel *model);
    ~DsdDddFacadeDddFile() override;

    quint8 vendorId() const override;
    int sourceKind() const override { return DddFile; }
    QString name() const override;
    XoverPresetListModel *presetListModel() const override { return mModel; }
    SpeakerLibrary *speakerLibrary() const override;

private:
    std::shared_ptr<DbManager> mDatabase;
    QPointer<SpeakerLibraryModel> mLibraryModel;
    XoverPresetListModel *mModel;
};

/*!
 * What a connected second-generation amplifier holds, beside the installed
 * definitions. Must be destroyed before the manager and the model.
 */
class DsdDddFacadeSma2 : public DsdDddFacade
{
    Q_OBJECT

public:
    DsdDddFacadeSma2(SyncManagerAmp2 *manager, SpeakerLibraryModel *model);

    quint8 vendorId() const override;
    int sourceKind() const override { return Sma2; }
    QString name() const override;
    XoverPresetListModel *presetListModel() const override { return mModel; }
    SpeakerLibrary *speakerLibrary() const override;

private:
    void refreshDeviceList();
    void refreshPresetInfos();

    SyncManagerAmp2 *mManager;
    SpeakerLibraryModel *mLibraryModel;
    XoverPresetListModel *mModel;
};

std::unique_ptr<DsdDddFacadeBuiltInLib> makeBuiltInLibFacade(SpeakerLibraryModel *model);
/*!
 * Null when the archive's definition has no preset database. Throws what
 * loading throws, leaving no library behind.
 */
std::unique_ptr<DsdDddFacadeDsdFile> makeDsdFileFacade(const Tebik::DeviceConfigRepo *repository,
                                                       const QString &archivePath);
//! Null, and the database released, unless it describes device type 176.
std::unique_ptr<DsdDddFacadeDddFile> makeDddFileFacade(std::unique_ptr<DbManager> database,
                                                       SpeakerLibraryModel *model);
std::unique_ptr<DsdDddFacadeSma2> makeSma2Facade(SyncManagerAmp2 *manager, SpeakerLibraryModel *model);

} // namespace Tebil
