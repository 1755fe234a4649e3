#pragma once

#include "tebil/speakerdefs/archive/componentheader.h"
#include "tebil/speakerdefs/archive/dsdinfo.h"
#include "tebil/speakerdefs/components/filterset.h"
#include "tebil/speakerdefs/components/measurementload.h"
#include "tebil/speakerdefs/components/speakercomponentdescription.h"
#include "tebil/speakerdefs/components/speakercomponentinfo.h"
#include "tebil/speakerdefs/systems/speakersystemdescription.h"

#include "tebil/speakerdefs/systems/deviceidentity.h"

#include "tebik/binpreset/infolists/xoverpresetinfolist.h"
#include "tebik/preset/device/devicetypeid.h"
#include "tebik/preset/util/jsonjp.h"

#include <QFuture>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <utility>

namespace Tebik {
class DeviceConfigRepo;
class Filter;
class MeasuredFilter;
} // namespace Tebik

namespace Tebil {

class Amp2GlobalPresetLib;
class ChannelFilterStack;
struct XovPresetLibDescription;

//! The resource folder of the speaker definitions built into the application.
inline QString defaultBuiltInSpeakerLibPath()
{
    return QStringLiteral(":/vendor/speaker_library");
}

/*!
 * The content of one or more speaker-definition archives, keyed by id. Every
 * loaded archive adds one definition (DSD); a later archive with the same DSD
 * id replaces what an earlier one stored under the same keys. Lookups return
 * copies or shared pointers and never throw.
 *
 * Lives on one thread; measurement loads run on the global thread pool and
 * only their completion, back on this thread, touches the caches.
 */
class SpeakerLibrary : public QObject
{
    Q_OBJECT

public:
    using DsdKey = QPair<QString, QString>;

    //! Without a repository, preset databases and extra preset libraries are skipped.
    explicit SpeakerLibrary(const Tebik::DeviceConfigRepo *repository, QObject *parent = nullptr);
    ~SpeakerLibrary() override;

    //! Reads one archive; returns its DSD id and vendor id. Throws the
    //! Tebik::ConfigurationError family; what was stored before a fault stays.
    std::pair<QString, quint8> loadDescriptor(const QString &archivePath);
    //! Forgets everything, pending measurement loads included.
    void clear();

    DsdInfo::Entry dsdInfoFor(const QString &dsdId) const;
    //! The loaded definitions' DSD ids in ascending order.
    QStringList dsdIds() const { return mDsds.keys(); }
    QString filePath(const QString &dsdId) const;
    std::shared_ptr<const DbManager> presetDb(const QString &dsdId) const;
    const XovPresetLibDescription *xovPresetLibDescription(const QString &dsdId) const;
    std::shared_ptr<XovPresetLibDescription> sharedXovPresetLibDescription(const QString &dsdId) const;
    QList<Amp2GlobalPresetLib *> extraPresetLibs(const QString &dsdId) const;
    //! The library serving exactly one module of that type; null when none does.
    Amp2GlobalPresetLib *extraPresetLib(const QString &dsdId, const Tebik::DeviceSpecMini &typeId) const;
    bool verifyExtraPresetLibs() const;
    //! Brand id to brand name over all definitions; the DSD whose id sorts last wins.
    QMap<QString, QString> brandMap() const;
    QMap<QString, Tebik::XoverPresetInfoList> presetInfoMap() const;
    bool hasSystemForDeviceType(quint8 vendorId, quint32 dspTypeId) const;

    //! Registration of the descriptor's sections, in the order loadDescriptor calls them.
    void loadFilters(const QList<Tebik::JsonObjectJP> &filters, const QString &dsdId);
    void loadLimiters(const QList<Tebik::JsonObjectJP> &limiters, const QString &dsdId);
    //! A filter set whose id is known already gains only the slots it lacks.
    void loadFiltersets(const QList<Tebik::JsonObjectJP> &filtersets, const QString &dsdId);
    //! The DSD's record must be registered already: the frames' drawings come from its archive.
    void loadFrames(const QList<Tebik::JsonObjectJP> &frames, const QString &dsdId, bool checkIds);

    SpeakerComponentDescription component(const QString &componentId) const;
    bool hasComponent(const QString &componentId) const { return mComponents.contains(componentId); }
    bool hasFrame(const QString &frameId) const { return mFrames.contains(frameId); }
    bool hasFilterset(const QString &filtersetId) const { return mFilterSets.contains(filtersetId); }
    //! A default record when no such frame is loaded.
    ComponentHeader frameDescription(const QString &frameId) const;
    //! The component's rigging block, else the frame's, else an empty one.
    SpeakerComponentInfo componentInfo(const QString &id) const;
    SpeakerSystemDescription system(const QString &systemId) const;
    FilterSet filterset(const QString &filtersetId) const;

    //! The component ids in key order.
    QStringList componentIds() const { return mComponents.keys(); }
    //! The system ids in key order.
    QStringList systemIds() const { return mSystems.keys(); }
    //! The empty description for an unknown id.
    SpeakerSystemDescription systemDescription(const QString &systemId) const { return system(systemId); }
    using SystemAndSetup = std::pair<SpeakerSystemDescription, std::optional<SpeakerSystemDescription::Setup>>;
    /*!
     * The first system, in id order, whose setups place the component (with
     * the first such setup), else that lists it among its component ids
     * (without setup); nothing when no system uses it.
     */
    std::optional<SystemAndSetup> findSystemForComponent(const SpeakerComponentDescription &component) const;
    /*!
     * What a loudspeaker device of that type can be: one identity per setup
     * of a category-4 system of its vendor and DSP type whose DSP model ids,
     * element by element, equal the device's model ids.
     */
    QList<DeviceIdentity> deviceIdentitiesFor(const Tebik::DeviceSpecMini &typeId) const;
    //! Whether the DSD's archive lies in the built-in speaker library folder.
    bool isBuiltIn(const QString &dsdId) const;

    std::shared_ptr<Tebik::Filter> filter(const QString &dsdId, const QString &filterId) const;
    std::shared_ptr<SpeakerComponentDescription::Limiter> limiter(const QString &dsdId, const QString &limiterId) const;
    /*!
     * A copy of the DSP filter stack a DSP channel names: "$slot" through
     * the filter set's slot, "bypass" as a new empty stack, any other name
     * directly. Null when nothing matches.
     */
    std::shared_ptr<ChannelFilterStack> dspFilterStack(const QString &dsdId, const QString &name,
                                                       const QString &filtersetId) const;
    //! True for "bypass", for every "$slot" and for a DSP filter stack of that name.
    bool hasDspFilter(const QString &dsdId, const QString &name) const;
    /*!
     * One channel of an SPK entry of the DSD's archive, shared while anybody
     * holds it. Throws Tebik::ConfigurationError for an entry that cannot be
     * opened or a channel the entry lacks, and Tebik::SpkReadError for an
     * entry shorter than its header announces.
     */
    std::shared_ptr<const Tebik::MeasuredFilter> measuredFilter(const QString &dsdId, const QString &entryName,
                                                                int channel);

    QStringList fileList(const QString &dsdId) const;
    QStringList referencedFiles(const QString &dsdId) const;
    QStringList measurementDataFiles(const QString &dsdId) const;
    static QStringList presetFileNames();

    //! A measurement of a loaded definition; one load per key, shared by all requests.
    QFuture<MeasurementPtr> measurement(const QString &dsdId, const QString &measurementId, bool checkOnly);
    //! The readers of the archive's data by default; tests put a loader of their own here.
    void setMeasurementLoader(MeasurementLoader loader) { mMeasurementLoader = std::move(loader); }
    //! A measurement load has started and not yet ended (a failed load has ended).
    bool isLoadingMeasurements() const;

Q_SIGNALS:
    void startedLoadingSpeakers();
    void finishedLoadingSpeakers();
    void speakerLibChanged();

protected:
    //! The folder isBuiltIn compares with; the application's resource folder unless an owner says otherwise.
    void setBuiltInFolderPath(const QString &path) { mBuiltInFolderPath = path; }
    const QString &builtInFolderPath() const { return mBuiltInFolderPath; }

private:
    void storeMeasurementDescriptions(const QString &dsdId, const QList<Tebik::JsonObjectJP> &measurements);
    friend std::shared_ptr<Tebik::Filter> parseFilter(SpeakerLibrary &, const QString &, const Tebik::JsonObjectJP &);
    //! Lists an SPK entry among the DSD's measured-filter files once, in the order of first use.
    void noteSpkFile(const QString &dsdId, const QString &entryName);
    void takeOverPresetDb(const QString &dsdId);

    QTemporaryDir mTempDir;
    const Tebik::DeviceConfigRepo *mRepository;
    QMap<DsdKey, Tebik::JsonObjectJP> mMeasurementDescriptions;
    QMap<DsdKey, std::weak_ptr<const Tebik::RadiatorMeasurement>> mLoadedMeasurements;
    struct PendingMeasurement
    {
        QFuture<MeasurementPtr> future;
        quint64 serial = 0;
        //! A failed load stays to cancel later requests, but no longer counts as loading.
        bool failed = false;
    };
    QMap<DsdKey, PendingMeasurement> mPendingMeasurements;
    quint64 mLoadSerial = 0;
    std::map<std::tuple<QString, QString, int>, std::weak_ptr<const Tebik::MeasuredFilter>> mMeasuredFilters;
    QMap<DsdKey, std::shared_ptr<Tebik::Filter>> mFilters;
    QMap<DsdKey, std::shared_ptr<ChannelFilterStack>> mDspFilterStacks;
    QMap<DsdKey, std::shared_ptr<SpeakerComponentDescription::Limiter>> mLimiters;
    QMap<QString, SpeakerComponentDescription> mComponents;
    QMap<QString, ComponentHeader> mFrames;
    QMap<QString, SpeakerSystemDescription> mSystems;
    QMap<QString, FilterSet> mFilterSets;
    QMap<QString, DsdInfo> mDsds;
    QMap<QString, QStringList> mSpkFiles;
    MeasurementLoader mMeasurementLoader = startMeasurementLoad;
    QString mBuiltInFolderPath = defaultBuiltInSpeakerLibPath();
};

} // namespace Tebil
