/*
 * Finds the preset behind a crossover preset key in the installed definitions, and lets a library
 * that holds one archive be used as a plain preset database. A finder takes its preset lists once,
 * when it is built. A lookup first rules out the keys that the preset library lists, then searches
 * its own lists for the definition and row, and only then asks the live library for the database.
 * The adapter owns its library and fetches the database from it on each call before forwarding.
 */
#include "tebil/speakerdefs/libraries/speakerlibpresetfinder.h"

#include "tebil/db/models/binarypresetlistsqlmodel.h"
#include "tebil/db/dbmanager.h"
#include "tebil/db/models/presetlistsqlmodel.h"
#include "tebil/speakerdefs/presetlibs/dsdpresetlibfacade.h"
#include "tebil/speakerdefs/libraries/properspeakerlibrary.h"
#include "tebil/speakerdefs/presetlibs/xovpresetlibdescription.h"
#include "tebik/preset/tree/dpreset.h"

#include <stdexcept>

namespace Tebil {

SpeakerLibPresetFinderFactory::SpeakerLibPresetFinderFactory(const PresetFinderSources *sources)
    : mSources(sources)
{}

PresetFinder SpeakerLibPresetFinderFactory::makeFinder()
{
    return speakerLibPresetFinderFor(*mSources);
}

SpeakerLibPresetFinder speakerLibPresetFinderFor(const PresetFinderSources &sources)
{
    // Stays empty without a facade or a description; the finder then answers no key with
    // InPresetLibrary.
    QList<Tebik::XoverPresetId> listed;
    if (const std::shared_ptr<DsdPresetLibFacade> &facade = sources.dsdPresetLibFacade()) {
        if (const XovPresetLibDescription *description = facade->presetLibDescription())
            listed = flattenTripleLists(*description);
    }
    return SpeakerLibPresetFinder(sources.speakerLibrary(), std::move(listed));
}

SpeakerLibPresetFinder::SpeakerLibPresetFinder(const SpeakerLibrary *library)
    : SpeakerLibPresetFinder(library, {})
{}

// A null library gives an empty map, so a key that is not in listedPresets is answered NotFound.
SpeakerLibPresetFinder::SpeakerLibPresetFinder(const SpeakerLibrary *library,
                                               QList<Tebik::XoverPresetId> listedPresets)
    : mLibrary(library)
    , mPresetInfos(library ? library->presetInfoMap() : QMap<QString, Tebik::XoverPresetInfoList>())
    , mListedPresets(std::move(listedPresets))
{}

PresetFinderResult SpeakerLibPresetFinder::operator()(const Tebik::XoverPresetId &key) const
{
    // Tested first, so a key that is both listed and present in an installed database is still
    // left to the preset library.
    if (mListedPresets.contains(key))
        return NoPresetReason::InPresetLibrary;
    if (std::unique_ptr<Tebik::DPreset> preset = find(key))
        return preset;
    return NoPresetReason::NotFound;
}

std::unique_ptr<Tebik::DPreset> SpeakerLibPresetFinder::find(const Tebik::XoverPresetId &key) const
{
    // The map is walked in ascending id order and the first definition that contains the key
    // settles the result. If its database cannot be had, the answer is null and later definitions
    // are not tried.
    for (auto it = mPresetInfos.constBegin(); it != mPresetInfos.constEnd(); ++it) {
        if (!it->contains(key))
            continue;
        // get_if gives null when the location holds something other than a row number.
        const qint32 *row = std::get_if<qint32>(&it->infoFor(key).location);
        // The database comes from the library as it is now, not from the time the lists were
        // taken, so the id may have gone since. The shared pointer keeps the database open while
        // the preset is read.
        const std::shared_ptr<const DbManager> database = mLibrary ? mLibrary->presetDb(it.key()) : nullptr;
        if (!row || !database)
            return nullptr;
        return database->presetModel()->presetAt(*row, true);
    }
    return nullptr;
}

// Only the databases' lists count here: a key known solely through mListedPresets makes the result
// false.
bool SpeakerLibPresetFinder::containsAll(const QList<Tebik::XoverPresetId> &keys) const
{
    for (const Tebik::XoverPresetId &key : keys) {
        bool known = false;
        for (const Tebik::XoverPresetInfoList &list : mPresetInfos) {
            if (list.contains(key)) {
                known = true;
                break;
            }
        }
        if (!known)
            return false;
    }
    return true;
}

SpeakerLibAsDbManager::SpeakerLibAsDbManager(std::unique_ptr<SpeakerLibrary> library, const QString &dsdId)
    : mLibrary(std::move(library))
    , mDsdId(dsdId)
{}

SpeakerLibAsDbManager::~SpeakerLibAsDbManager() = default;

const AbstractDddPresetDb &SpeakerLibAsDbManager::database() const
{
    const std::shared_ptr<const DbManager> database = mLibrary->presetDb(mDsdId);
    // makeSpeakerLibAsDbManager() tests for the database before it builds the adapter, so this is
    // reached only when an adapter is constructed directly with an id that has none.
    if (!database)
        throw std::logic_error("the definition has no preset database");
    // The library keeps the database alive for as long as this adapter lives.
    return *database;
}

PresetListSqlModel *SpeakerLibAsDbManager::presetModel() const
{
    return database().presetModel();
}

bool SpeakerLibAsDbManager::hasBinaryPresets() const
{
    return database().hasBinaryPresets();
}

std::unique_ptr<BinaryPresetListSqlModel> SpeakerLibAsDbManager::binaryPresetModel() const
{
    return database().binaryPresetModel();
}

DemoDeviceSingletonTable *SpeakerLibAsDbManager::demoDevices() const
{
    return database().demoDevices();
}

ProjectSettings *SpeakerLibAsDbManager::projectSettings() const
{
    return database().projectSettings();
}

std::unique_ptr<SpeakerLibAsDbManager> makeSpeakerLibAsDbManager(const Tebik::DeviceConfigRepo *repository,
                                                                 const QString &archivePath)
{
    auto library = std::make_unique<SpeakerLibrary>(repository);
    const QString dsdId = library->loadDescriptor(archivePath).first;
    // Also null when the repository is null, because loadDescriptor() then takes over no database.
    if (!library->presetDb(dsdId))
        return nullptr;
    return std::make_unique<SpeakerLibAsDbManager>(std::move(library), dsdId);
}

} // namespace Tebil
