/*
 * Parses definition archives into lookup maps for components, frames, systems, filters, limiters,
 * filter sets and preset databases, and answers queries from those maps. Loading registers a
 * definition's record first, fills the maps in an order that later steps rely on, and marks the
 * record complete at the end. Some maps are keyed by id alone and so span definitions; others pair
 * the definition id with a local id. Measurement data is fetched by separate calls and cached
 * through weak references, and loads under way are tracked so that equal requests share one
 * future. Serial numbers let a finishing load notice that clear() has run meanwhile.
 */
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include "tebil/speakerdefs/presetlibs/amp2globalpresetlib.h"
#include "tebil/speakerdefs/components/channelfilterstack.h"
#include "tebil/speakerdefs/archive/definitionarchive.h"
#include "tebil/speakerdefs/components/definitionfilters.h"
#include "tebil/speakerdefs/archive/dsdid.h"
#include "tebil/speakerdefs/archive/readdsdid.h"
#include "tebil/speakerdefs/presetlibs/xovpresetlibdescription.h"

#include "tebil/db/dbmanager.h"
#include "tebil/db/projectsettings.h"
#include "tebil/devpresets/lists/presetinfolists.h"

#include "tebik/curves/spkerrors.h"
#include "tebik/curves/spkreader.h"
#include "tebik/dsp/filters/filter.h"
#include "tebik/dsp/filters/measuredfilter.h"
#include "tebik/preset/util/asyncfuture.h"
#include "tebik/preset/util/exception.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <optional>
#include <sstream>

namespace Tebil {

namespace {

// The highest format_version that loads: 4 is accepted, 5 is refused with
// UnsupportedFormatVersion.
constexpr int supportedFormatVersion = 4;
//! Device type of the amplifier modules whose presets a definition carries.
constexpr int presetDbDeviceType = 176;

/*!
 * A file name for an extracted preset database. The DSD id comes from the
 * archive: separators and names such as ".." are escaped so that the file
 * always lands directly in the library's own folder.
 */
QString safeFileName(const QString &dsdId)
{
    // An id "a/b" becomes "a%2Fb". Percent encoding leaves dots alone, so ".." would come through
    // unchanged; the prefix below turns it into "_..".
    QString name = QString::fromLatin1(QUrl::toPercentEncoding(dsdId, QByteArrayLiteral("+")));
    if (name.isEmpty() || name.startsWith(QLatin1Char('.')))
        name = QStringLiteral("_") + name;
    return name;
}

// Only an absent key is tolerated and gives an empty list; a key that is present is read just like
// a required array.
QList<Tebik::JsonObjectJP> optionalObjects(const Tebik::JsonObjectJP &descriptor, const QString &key)
{
    if (!descriptor.contains(key))
        return {};
    return descriptor.getArray(key).objects();
}

} // namespace

SpeakerLibrary::SpeakerLibrary(const Tebik::DeviceConfigRepo *repository, QObject *parent)
    : QObject(parent), mTempDir(QDir::tempPath() + QStringLiteral("/speakerlib-")), mRepository(repository)
{
}

SpeakerLibrary::~SpeakerLibrary() = default;

// An exception rolls nothing back: once the record is registered, it stays in mDsds with complete
// still false, along with the entries stored so far. The complete flag is what tells a half-loaded
// definition from a finished one.
std::pair<QString, quint8> SpeakerLibrary::loadDescriptor(const QString &archivePath)
{
    const Tebik::JsonObjectJP descriptor = readDescriptorJson(archivePath);
    const QList<Tebik::JsonObjectJP> components = descriptor.getArray(QStringLiteral("speaker_components")).objects();
    const QList<Tebik::JsonObjectJP> systems = descriptor.getArray(QStringLiteral("speaker_systems")).objects();
    const QList<Tebik::JsonObjectJP> frames = optionalObjects(descriptor, QStringLiteral("frames"));
    const QString dsdId = descriptor.getString(QStringLiteral("dsd_id"));
    // A missing version becomes -1, which passes the upper limit below and counts as older than 3
    // when the id checks are chosen.
    const int formatVersion = descriptor.intOr(QStringLiteral("format_version"), -1);

    DsdInfo info;
    info.filePath = archivePath;
    info.entry.name = descriptor.stringOr(QStringLiteral("name"), QString());
    info.entry.dsdId = descriptor.getString(QStringLiteral("dsd_id"));
    info.entry.version = descriptor.getInt(QStringLiteral("version"));
    info.entry.vendorId = static_cast<quint8>(descriptor.getVendorId(QStringLiteral("vendor_id")));
    // The ids are collected unchecked here, because whether they must be checked is known only
    // after the version has been looked at. The loops that build the descriptions read them again
    // with the chosen check.
    for (const Tebik::JsonObjectJP &c : components)
        info.entry.componentIds << readDsdId(c, QStringLiteral("component_id"), dsdId, DsdIdCheck::None);
    for (const Tebik::JsonObjectJP &f : frames)
        info.entry.frameIds << readDsdId(f, QStringLiteral("component_id"), dsdId, DsdIdCheck::None);
    for (const Tebik::JsonObjectJP &s : systems)
        info.entry.systemIds << readDsdId(s, QStringLiteral("speaker_system_id"), dsdId, DsdIdCheck::None);
    info.entry.library = this;
    info.entry.complete = false;
    // Registered before the version test, so dsdInfoFor() can still describe a definition whose
    // format is too new. The steps below also depend on the record, for example when they ask
    // filePath() for the archive. An earlier record of the same id is replaced, including its
    // preset database and extra libraries.
    mDsds.insert(dsdId, info);

    if (formatVersion > supportedFormatVersion)
        throw Tebik::UnsupportedFormatVersion(formatVersion, supportedFormatVersion);
    // Without the key "dont_check_ids" the version decides: 2 or a missing version skips the
    // checks, 3 and 4 apply them. An explicit value overrides this in either direction.
    const bool dontCheckIds = descriptor.boolOr(QStringLiteral("dont_check_ids"), formatVersion < 3);
    const DsdIdCheck globalCheck = dontCheckIds ? DsdIdCheck::None : DsdIdCheck::Global;

    const QList<Tebik::JsonObjectJP> filters = descriptor.getArray(QStringLiteral("filters")).objects();
    const QList<Tebik::JsonObjectJP> measurements = descriptor.getArray(QStringLiteral("measurements")).objects();
    // The value is thrown away; the loop makes getString() look at each id before the first
    // description is stored.
    for (const Tebik::JsonObjectJP &m : measurements)
        m.getString(QStringLiteral("measurement_id"));
    storeMeasurementDescriptions(dsdId, measurements);

    // parseFilter() is handed the library itself, so the record and the measurement descriptions
    // are put in place before this call.
    loadFilters(filters, dsdId);
    loadLimiters(optionalObjects(descriptor, QStringLiteral("limiters")), dsdId);
    loadFiltersets(optionalObjects(descriptor, QStringLiteral("filtersets")), dsdId);

    // Components, frames and systems are keyed by id alone, so a definition loaded later replaces
    // an entry of the same id from an earlier one.
    for (const Tebik::JsonObjectJP &c : components) {
        const QString id = readDsdId(c, QStringLiteral("component_id"), dsdId, globalCheck);
        mComponents.insert(id, SpeakerComponentDescription(c, dsdId, id, archivePath, this));
    }
    loadFrames(frames, dsdId, !dontCheckIds);
    for (const Tebik::JsonObjectJP &s : systems) {
        const QString id = readDsdId(s, QStringLiteral("speaker_system_id"), dsdId, globalCheck);
        mSystems.insert(id, SpeakerSystemDescription(s, dsdId, id, this));
    }

    if (descriptor.contains(QStringLiteral("xov_preset_lib"))) {
        const Tebik::JsonObjectJP xov = descriptor.getObject(QStringLiteral("xov_preset_lib"));
        mDsds[dsdId].xovPresetLib = std::make_shared<XovPresetLibDescription>(XovPresetLibDescription::fromJson(xov));
    }

    // Without a repository the definition still completes, but presetDb() stays null and there are
    // no extra preset libraries.
    if (mRepository) {
        takeOverPresetDb(dsdId);
        const QList<Tebik::JsonObjectJP> libs = optionalObjects(descriptor, QStringLiteral("extra_preset_libs"));
        for (const Tebik::JsonObjectJP &lib : libs) {
            mDsds[dsdId].extraPresetLibs.push_back(
                std::make_shared<Amp2GlobalPresetLib>(lib, archivePath, mRepository));
        }
    }

    // Reached only when no step above threw.
    mDsds[dsdId].entry.complete = true;
    const quint8 vendorId = static_cast<quint8>(descriptor.getVendorId(QStringLiteral("vendor_id")));
    return {dsdId, vendorId};
}

// Keeps the raw JSON; the data it points to is not read until measurement() is called for that
// key.
void SpeakerLibrary::storeMeasurementDescriptions(const QString &dsdId, const QList<Tebik::JsonObjectJP> &measurements)
{
    for (const Tebik::JsonObjectJP &m : measurements)
        mMeasurementDescriptions.insert(qMakePair(dsdId, m.getString(QStringLiteral("measurement_id"))), m);
}

// One entry can fill two maps under the same key: the parsed filter is stored every time, the DSP
// stack only when the entry yields one. hasDspFilter() and dspFilterStack() look at the second map
// alone.
void SpeakerLibrary::loadFilters(const QList<Tebik::JsonObjectJP> &filters, const QString &dsdId)
{
    for (const Tebik::JsonObjectJP &entry : filters) {
        const DsdKey key(dsdId, entry.getString(QStringLiteral("filter_id")));
        mFilters.insert(key, parseFilter(*this, dsdId, entry));
        if (std::shared_ptr<ChannelFilterStack> stack = parseDspFilterStack(entry))
            mDspFilterStacks.insert(key, std::move(stack));
    }
}

void SpeakerLibrary::loadLimiters(const QList<Tebik::JsonObjectJP> &limiters, const QString &dsdId)
{
    for (const Tebik::JsonObjectJP &entry : limiters) {
        const DsdKey key(dsdId, entry.getString(QStringLiteral("limiter_id")));
        mLimiters.insert(key, parseLimiter(entry));
    }
}

// Sets with the same id are merged across definitions instead of replaced. If the stored set maps
// a to f1 and a later one maps a to f2 and b to f3, the result is a to f1 and b to f3. Only the
// slots are merged; whatever else the set holds stays as first loaded.
void SpeakerLibrary::loadFiltersets(const QList<Tebik::JsonObjectJP> &filtersets, const QString &dsdId)
{
    for (const Tebik::JsonObjectJP &entry : filtersets) {
        const QString id = readDsdId(entry, QStringLiteral("filterset_id"), dsdId, DsdIdCheck::Local);
        auto existing = mFilterSets.find(id);
        if (existing == mFilterSets.end()) {
            mFilterSets.insert(id, FilterSet::fromJson(entry, id));
            continue;
        }
        // Filter set ids are global: the first definition of a slot wins.
        const QMap<QString, QString> slots = FilterSet::readFilterMap(entry);
        for (auto it = slots.constBegin(); it != slots.constEnd(); ++it) {
            if (!existing->filterMap.contains(it.key()))
                existing->filterMap.insert(it.key(), it.value());
        }
    }
}

// The definition's record must already be in mDsds, because the archive path passed to
// parseFrame() is looked up there.
void SpeakerLibrary::loadFrames(const QList<Tebik::JsonObjectJP> &frames, const QString &dsdId, bool checkIds)
{
    const DsdIdCheck check = checkIds ? DsdIdCheck::Global : DsdIdCheck::None;
    for (const Tebik::JsonObjectJP &entry : frames) {
        const QString id = readDsdId(entry, QStringLiteral("component_id"), dsdId, check);
        mFrames.insert(id, parseFrame(entry, dsdId, id, filePath(dsdId)));
    }
}

// Each entry name is kept once per definition, in the order first noted. referencedFiles() reports
// these names.
void SpeakerLibrary::noteSpkFile(const QString &dsdId, const QString &entryName)
{
    QStringList &files = mSpkFiles[dsdId];
    if (!files.contains(entryName))
        files << entryName;
}

// Returns one channel of a measurement entry as a filter, reusing the cached object while somebody
// still holds it. The channel is part of the key, so two channels of one entry are read and cached
// separately. Throws SpkReadError with the archive and entry names for unreadable data, and
// ConfigurationError for a channel out of range.
std::shared_ptr<const Tebik::MeasuredFilter> SpeakerLibrary::measuredFilter(const QString &dsdId,
                                                                            const QString &entryName, int channel)
{
    const auto key = std::make_tuple(dsdId, entryName, channel);
    const auto cached = mMeasuredFilters.find(key);
    // An expired entry falls through to a fresh read, which overwrites it at the end.
    if (cached != mMeasuredFilters.end()) {
        if (std::shared_ptr<const Tebik::MeasuredFilter> live = cached->second.lock())
            return live;
    }
    const QString archivePath = filePath(dsdId);
    const QByteArray bytes = readZipEntry(archivePath, entryName);
    // The reader's own message does not say which of the definition's measurements it could not read.
    const auto named = [&](const Tebik::SpkReadError &e) {
        return Tebik::SpkReadError(
            QStringLiteral("%1 (\"%2::%3\")").arg(QString::fromUtf8(e.what()), archivePath, entryName).toStdString());
    };
    // Held in an optional so that the reader can be constructed inside the try block and still be
    // used after it.
    std::optional<Tebik::SpkReader> reader;
    try {
        reader.emplace(std::make_unique<std::istringstream>(bytes.toStdString()));
    } catch (const Tebik::SpkReadError &e) {
        throw named(e);
    }
    // The entry comes from outside: the channel is checked against its own header before anything is read.
    if (channel < 0 || channel >= reader->channels)
        throw Tebik::ConfigurationError(QStringLiteral("channel"),
                                        QStringLiteral("Channel %1 not available in spk \"%2::%3\"")
                                            .arg(channel)
                                            .arg(archivePath, entryName));
    std::shared_ptr<const Tebik::MeasuredFilter> filter;
    try {
        // Channels can only be read in sequence, so those in front are read and dropped: for
        // channel 2 the results of two calls are discarded and the third is used.
        for (int skipped = 0; skipped < channel; ++skipped)
            reader->readChannel();
        filter = std::make_shared<const Tebik::MeasuredFilter>(reader->readChannel(), reader->sampling);
    } catch (const Tebik::SpkReadError &e) {
        throw named(e);
    }
    // The map keeps a weak reference only; the filter lives as long as the callers' pointers do.
    mMeasuredFilters[key] = filter;
    return filter;
}

// Extracts the definition's preset database into the temporary folder, opens it read-only and
// checks it against the descriptor. A missing entry is a normal case and leaves presetDb null,
// whereas a database that is present but fails a check throws. The pointer is set as the last
// step, so presetDb() does not hand out a database that failed.
void SpeakerLibrary::takeOverPresetDb(const QString &dsdId)
{
    // Only a warning: the rest of the definition loads without its presets.
    if (!mTempDir.isValid()) {
        qWarning() << "Failed extracting presets: tmpdir invalid";
        return;
    }
    DsdInfo &info = mDsds[dsdId];
    // The first load of id "ab" extracts to "ab"; loading it again finds that name taken and uses
    // "ab.1", then "ab.2".
    QString target = mTempDir.filePath(safeFileName(dsdId));
    // A definition loaded again must not overwrite a file that the earlier
    // record's database may still have open.
    for (int n = 1; QFileInfo::exists(target); ++n)
        target = mTempDir.filePath(safeFileName(dsdId) + QStringLiteral(".%1").arg(n));

    switch (extractZipEntry(info.filePath, presetDatabaseEntryName, target)) {
    case ExtractResult::NoSuchEntry:
        qDebug().noquote() << presetDatabaseEntryName << "does not exist in" << DsdId::Dsd(dsdId);
        return;
    case ExtractResult::Failed:
        throw Tebik::ConfigurationError(presetDatabaseEntryName, QStringLiteral("cannot be opened"));
    case ExtractResult::Extracted:
        break;
    }

    std::shared_ptr<DbManager> db = DbManager::openReadOnly(mRepository, target);
    const int status = db->projectStatus();
    if (status != DbManager::Okay)
        throw Tebik::ConfigurationError(presetDatabaseEntryName, QStringLiteral("FileState %1").arg(status));
    if (!db->checkDddSignature())
        throw Tebik::ConfigurationError(presetDatabaseEntryName, QStringLiteral("Invalid signature"));
    const ProjectSettings *settings = db->projectSettings();
    // Missing settings count as type 0 and are therefore refused by the next test, so the vendor
    // check further down is reached only with settings present.
    const int deviceType = settings ? settingsDeviceTypeId(*settings) : 0;
    if (deviceType != presetDbDeviceType)
        throw Tebik::ConfigurationError(presetDatabaseEntryName, QStringLiteral("Unsupported dti %1").arg(deviceType));
    // The database must name the same vendor as the descriptor it was shipped with.
    if (ProjectSettings::vendorId(settings) != info.entry.vendorId)
        throw Tebik::ConfigurationError(presetDatabaseEntryName, QStringLiteral("VendorId mismatch"));

    qDebug() << "Registering presets for DSD" << DsdId::Dsd(dsdId);
    info.presetDb = std::move(db);
}

// Loads under way are not stopped; their continuations find the key gone or carrying another
// serial. For that reason mLoadSerial is not reset here. Extracted database files also stay in the
// temporary folder, so a reload of the same id gets a numbered file name.
void SpeakerLibrary::clear()
{
    mMeasurementDescriptions.clear();
    mLoadedMeasurements.clear();
    mPendingMeasurements.clear();
    mMeasuredFilters.clear();
    mFilters.clear();
    mDspFilterStacks.clear();
    mLimiters.clear();
    mComponents.clear();
    mFrames.clear();
    mSystems.clear();
    mFilterSets.clear();
    mDsds.clear();
    mSpkFiles.clear();
}

// An unknown id gives a default entry, recognisable by its empty dsdId.
DsdInfo::Entry SpeakerLibrary::dsdInfoFor(const QString &dsdId) const
{
    return mDsds.value(dsdId).entry;
}

QString SpeakerLibrary::filePath(const QString &dsdId) const
{
    return mDsds.value(dsdId).filePath;
}

// Null for an unknown id or a definition without presets. A pointer handed out keeps the database
// open even after clear() or a reload.
std::shared_ptr<const DbManager> SpeakerLibrary::presetDb(const QString &dsdId) const
{
    return mDsds.value(dsdId).presetDb;
}

// value() returns a temporary copy of the record, but the record in the map shares ownership, so
// the pointer stays valid until that record is replaced or cleared. Callers that need the
// description for longer use sharedXovPresetLibDescription().
const XovPresetLibDescription *SpeakerLibrary::xovPresetLibDescription(const QString &dsdId) const
{
    return mDsds.value(dsdId).xovPresetLib.get();
}

std::shared_ptr<XovPresetLibDescription> SpeakerLibrary::sharedXovPresetLibDescription(const QString &dsdId) const
{
    return mDsds.value(dsdId).xovPresetLib;
}

// The pointers stay owned by the definition's record and must not be kept across clear() or a
// reload of that definition.
QList<Amp2GlobalPresetLib *> SpeakerLibrary::extraPresetLibs(const QString &dsdId) const
{
    QList<Amp2GlobalPresetLib *> libs;
    const auto it = mDsds.constFind(dsdId);
    if (it == mDsds.constEnd())
        return libs;
    for (const auto &lib : it->extraPresetLibs)
        libs << lib.get();
    return libs;
}

Amp2GlobalPresetLib *SpeakerLibrary::extraPresetLib(const QString &dsdId, const Tebik::DeviceSpecMini &typeId) const
{
    const auto it = mDsds.constFind(dsdId);
    if (it == mDsds.constEnd())
        return nullptr;
    // A library is picked for a single model, so a type that names several model ids has no match,
    // even if one of them is covered.
    if (typeId.vendorId != it->entry.vendorId || typeId.modelIds.size() > 1)
        return nullptr;
    for (const auto &lib : it->extraPresetLibs) {
        if (lib->dspTypeId() == quint32(typeId.deviceTypeId) && lib->modelIds().contains(typeId.firstModelId()))
            return lib.get();
    }
    return nullptr;
}

// Stops at the first library whose hashes fail or whose version differs from that of its
// definition. With no extra libraries the result is true.
bool SpeakerLibrary::verifyExtraPresetLibs() const
{
    for (const DsdInfo &info : mDsds) {
        for (const auto &lib : info.extraPresetLibs) {
            if (!lib->verifyHashes()) {
                qDebug() << "Preset hash verification failed for lib for:" << lib->dspTypeId() << lib->modelIds();
                return false;
            }
            if (lib->version() != info.entry.version) {
                qDebug() << "DSD Version mismatch for lib for" << lib->dspTypeId() << lib->modelIds();
                return false;
            }
        }
    }
    return true;
}

QMap<QString, QString> SpeakerLibrary::brandMap() const
{
    QMap<QString, QString> brands;
    for (const DsdInfo &info : mDsds) {
        if (!info.xovPresetLib)
            continue;
        const auto names = info.xovPresetLib->manufacturerNames();
        for (const auto &brand : names) {
            const auto known = brands.constFind(brand.first);
            // Only a different name for a known brand id is reported, and the definition visited
            // last then wins; the same name given twice passes silently.
            if (known != brands.constEnd() && *known != brand.second) {
                qWarning().noquote() << "Brand ID conflict:" << brand.first << "already mapped to" << *known
                           << ", overwriting with" << brand.second;
            }
            brands.insert(brand.first, brand.second);
        }
    }
    return brands;
}

QMap<QString, Tebik::XoverPresetInfoList> SpeakerLibrary::presetInfoMap() const
{
    QMap<QString, Tebik::XoverPresetInfoList> lists;
    // Brands are gathered over all definitions first, so a preset list can use a name that another
    // definition supplies.
    const QMap<QString, QString> brands = brandMap();
    for (auto it = mDsds.constBegin(); it != mDsds.constEnd(); ++it) {
        if (!it->presetDb)
            continue;
        // A definition whose presets cannot be listed is logged and left out of the map; the
        // others are still returned.
        try {
            lists.insert(it.key(), xoverPresetInfoList(*it->presetDb->presetModel(), brands));
        } catch (const Tebik::Exception &e) {
            qWarning().noquote() << "No crossover presets for" << DsdId::Dsd(it.key()) << e.message();
        }
    }
    return lists;
}

bool SpeakerLibrary::hasSystemForDeviceType(quint8 vendorId, quint32 dspTypeId) const
{
    for (const DsdInfo &info : mDsds) {
        if (info.entry.vendorId != vendorId)
            continue;
        for (const QString &systemId : info.entry.systemIds) {
            // Systems are keyed by id alone, so the entry found may come from another definition
            // that replaced this one's. Comparing the dsdId makes sure the system counts only for
            // the definition, and thus the vendor, it belongs to.
            const auto system = mSystems.constFind(systemId);
            if (system != mSystems.constEnd() && system->dsdId() == info.entry.dsdId
                && system->dspTypeId() == dspTypeId)
                return true;
        }
    }
    return false;
}

SpeakerComponentDescription SpeakerLibrary::component(const QString &componentId) const
{
    return mComponents.value(componentId);
}

ComponentHeader SpeakerLibrary::frameDescription(const QString &frameId) const
{
    return mFrames.value(frameId);
}

// Components are searched before frames, so a component hides a frame of the same id. An id found
// in neither gives a default info.
SpeakerComponentInfo SpeakerLibrary::componentInfo(const QString &id) const
{
    const auto component = mComponents.constFind(id);
    if (component != mComponents.constEnd())
        return component->info();
    const auto frame = mFrames.constFind(id);
    if (frame != mFrames.constEnd())
        return frame->info();
    return SpeakerComponentInfo();
}

SpeakerSystemDescription SpeakerLibrary::system(const QString &systemId) const
{
    return mSystems.value(systemId);
}

FilterSet SpeakerLibrary::filterset(const QString &filtersetId) const
{
    return mFilterSets.value(filtersetId);
}

std::shared_ptr<Tebik::Filter> SpeakerLibrary::filter(const QString &dsdId, const QString &filterId) const
{
    return mFilters.value(DsdKey(dsdId, filterId));
}

std::shared_ptr<SpeakerComponentDescription::Limiter> SpeakerLibrary::limiter(const QString &dsdId,
                                                                              const QString &limiterId) const
{
    return mLimiters.value(DsdKey(dsdId, limiterId));
}

// Resolves a filter name to a fresh stack, or null when nothing matches. With a set that maps hf
// to f1, the name "$hf" leads to filter f1. The set may come from any definition, but the filter
// is looked up in the given dsdId.
std::shared_ptr<ChannelFilterStack> SpeakerLibrary::dspFilterStack(const QString &dsdId, const QString &name,
                                                                   const QString &filtersetId) const
{
    QString filterId = name;
    // Resolved ahead of the bypass test, so a slot may itself point to "bypass" and then gives an
    // empty stack.
    if (name.startsWith(QLatin1Char('$'))) {
        const auto set = mFilterSets.constFind(filtersetId);
        if (set == mFilterSets.constEnd())
            return nullptr;
        filterId = set->filterMap.value(name.mid(1));
    }
    // Each caller adjusts gain and delay of its own stack, so none is shared
    // with the library; the copy still shares the immutable filters.
    if (filterId == QLatin1String("bypass"))
        return std::make_shared<ChannelFilterStack>();
    const std::shared_ptr<ChannelFilterStack> stack = mDspFilterStacks.value(DsdKey(dsdId, filterId));
    return stack ? std::make_shared<ChannelFilterStack>(*stack) : nullptr;
}

// A name starting with "$" is accepted unseen, because its slot can be resolved only with a filter
// set at hand. So dspFilterStack() may still return null for a name accepted here.
bool SpeakerLibrary::hasDspFilter(const QString &dsdId, const QString &name) const
{
    return name == QLatin1String("bypass") || name.startsWith(QLatin1Char('$'))
        || mDspFilterStacks.contains(DsdKey(dsdId, name));
}

QStringList SpeakerLibrary::fileList(const QString &dsdId) const
{
    const QString path = filePath(dsdId);
    // An unknown id gives an empty list without any archive being opened.
    return path.isEmpty() ? QStringList() : archiveFileList(path);
}

QStringList SpeakerLibrary::measurementDataFiles(const QString &dsdId) const
{
    QStringList files;
    for (auto it = mMeasurementDescriptions.constBegin(); it != mMeasurementDescriptions.constEnd(); ++it) {
        if (it.key().first != dsdId)
            continue;
        // Such a measurement adds nothing to the result, so the list covers only measurements that
        // name a single data file.
        if (it->contains(QStringLiteral("spk_dir"))) {
            qWarning() << "File list check not implemented for uncompressed measurements:" << DsdId::Dsd(dsdId);
            continue;
        }
        files << it->getString(QStringLiteral("dat_file"));
    }
    return files;
}

// The sources are simply appended to one another, so a file used in two places appears twice. The
// preset database entry is not included; presetFileNames() names it.
QStringList SpeakerLibrary::referencedFiles(const QString &dsdId) const
{
    QStringList files = measurementDataFiles(dsdId);
    files << mSpkFiles.value(dsdId);
    const DsdInfo info = mDsds.value(dsdId);
    for (const QString &id : info.entry.componentIds)
        files << mComponents.value(id).referencedFiles();
    for (const QString &id : info.entry.frameIds)
        files << mFrames.value(id).referencedFiles();
    for (const auto &lib : info.extraPresetLibs)
        files << lib->usedFiles();
    return files;
}

QStringList SpeakerLibrary::presetFileNames()
{
    return {presetDatabaseEntryName};
}

// Failed loads remain in the map but have ended, so they do not count as loading.
bool SpeakerLibrary::isLoadingMeasurements() const
{
    for (const PendingMeasurement &pending : mPendingMeasurements) {
        if (!pending.failed)
            return true;
    }
    return false;
}

// Tries the cheapest source first: a measurement somebody still holds, then a load already
// pending, then a new load. An unknown id and an error while the load is being started are thrown
// at once; a load that fails later shows up as a canceled future.
QFuture<MeasurementPtr> SpeakerLibrary::measurement(const QString &dsdId, const QString &measurementId,
                                                    bool checkOnly)
{
    const DsdKey key(dsdId, measurementId);
    const auto description = mMeasurementDescriptions.constFind(key);
    if (description == mMeasurementDescriptions.constEnd())
        throw Tebik::ConfigurationError(QStringLiteral("measurement::%1").arg(measurementId),
                                        QStringLiteral("Measurement is unknown"));
    const auto loaded = mLoadedMeasurements.constFind(key);
    if (loaded != mLoadedMeasurements.constEnd()) {
        if (MeasurementPtr live = loaded->lock())
            return Tebik::AsyncFuture::completed(live);
    }
    const auto pending = mPendingMeasurements.constFind(key);
    if (pending != mPendingMeasurements.constEnd())
        return pending->future;

    const QString archivePath = filePath(dsdId);
    // Determined before this load is entered as pending. If a second load starts while a first is
    // running, the first one's announcement stands for both.
    const bool announced = !checkOnly && !isLoadingMeasurements();
    if (announced)
        Q_EMIT startedLoadingSpeakers();
    std::optional<QFuture<MeasurementPtr>> load;
    try {
        load = mMeasurementLoader(*description, archivePath, checkOnly);
    } catch (...) {
        // A description that fails its checks starts nothing; a busy display
        // that the announcement started must still end.
        if (announced)
            Q_EMIT finishedLoadingSpeakers();
        throw;
    }
    // The loader may have nothing to load; the caller then gets a finished future with a null
    // measurement, and nothing is cached or left pending.
    if (!load)
        return Tebik::AsyncFuture::completed(MeasurementPtr());

    // Callers get this future and not the load's own, so the maps are already up to date when they
    // see the result.
    Tebik::AsyncFuture::Deferred<MeasurementPtr> deferred;
    const quint64 serial = ++mLoadSerial;
    // Entered before the continuation is attached, because takeIn looks the key up and compares
    // the serial to see whether the entry is still its own.
    mPendingMeasurements.insert(key, PendingMeasurement{deferred.future(), serial});
    const auto takeIn = [this, key, deferred, serial](const QFuture<MeasurementPtr> &done) mutable {
        const auto it = mPendingMeasurements.find(key);
        // After clear() the key may be gone or belong to a newer load.
        const bool current = it != mPendingMeasurements.end() && it->serial == serial;
        if (!Tebik::AsyncFuture::hasResult(done)) {
            // The failed load stays pending: later requests get its canceled
            // future. It has ended all the same, so a busy display ends too.
            // Its error stays in the load's own future.
            if (current) {
                // The flag has to be set before the test below, or this load would count as still
                // running and hold back the finished signal.
                it->failed = true;
                if (!isLoadingMeasurements())
                    Q_EMIT finishedLoadingSpeakers();
            }
            deferred.cancel();
            return;
        }
        const MeasurementPtr measurement = done.result();
        mLoadedMeasurements.insert(key, measurement);
        // Erased before the loading test for the same reason: the entry would otherwise make this
        // load look unfinished.
        if (current)
            mPendingMeasurements.erase(it);
        if (!isLoadingMeasurements())
            Q_EMIT finishedLoadingSpeakers();
        // Completed last; until then the local pointer keeps the measurement alive, since the map
        // holds only a weak reference.
        deferred.complete(measurement);
    };
    Tebik::AsyncFuture::whenFinished(*load, this, takeIn);
    return deferred.future();
}

} // namespace Tebil
