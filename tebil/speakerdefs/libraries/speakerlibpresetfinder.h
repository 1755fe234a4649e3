#pragma once

#include "tebil/db/abstractdddpresetdb.h"
#include "tebil/devpresets/lists/presetfinder.h"
#include "tebik/binpreset/infolists/xoverpresetinfolist.h"
#include "tebik/config/xoverpresetid.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <memory>
#include <variant>

namespace Tebik {
class DPreset;
class DeviceConfigRepo;
} // namespace Tebik

namespace Tebil {

class DsdPresetLibFacade;
class ProperSpeakerLibrary;
class SpeakerLibrary;

//! What a speaker-library finder factory reads of the application's configuration.
class PresetFinderSources
{
public:
    virtual ~PresetFinderSources() = default;
    virtual ProperSpeakerLibrary *speakerLibrary() const = 0;
    virtual const std::shared_ptr<DsdPresetLibFacade> &dsdPresetLibFacade() const = 0;
};

/*!
 * Finders over the installed definitions, each made anew for the sources it
 * keeps (the scenario configuration); presets of the preset library are left
 * to it.
 */
class SpeakerLibPresetFinderFactory : public PresetFinderFactory
{
public:
    //! The sources are not owned and must outlive the factory.
    explicit SpeakerLibPresetFinderFactory(const PresetFinderSources *sources);
    //! The finder of speakerLibPresetFinderFor, copied into the function object.
    PresetFinder makeFinder() override;

private:
    const PresetFinderSources *mSources;
};

/*!
 * Crossover presets of a speaker library's preset databases, looked up in the
 * lists the library had when the finder was made: later reloads leave it alone.
 * A value: copies share the lists.
 */
class SpeakerLibPresetFinder
{
public:
    //! The library must outlive the finder. Nothing is listed for the preset library.
    explicit SpeakerLibPresetFinder(const SpeakerLibrary *library);
    /*!
     * The keys the preset library lists (product line, component short name,
     * preset) are answered InPresetLibrary without a lookup: the preset
     * library brings them to the device itself.
     */
    SpeakerLibPresetFinder(const SpeakerLibrary *library, QList<Tebik::XoverPresetId> listedPresets);

    const QList<Tebik::XoverPresetId> &listedPresets() const { return mListedPresets; }

    PresetFinderResult operator()(const Tebik::XoverPresetId &key) const;
    //! A copy of the preset named by its database row, from the DSD whose id sorts first; null when none has it.
    std::unique_ptr<Tebik::DPreset> find(const Tebik::XoverPresetId &key) const;
    //! Every key is listed by some DSD; true for no keys.
    bool containsAll(const QList<Tebik::XoverPresetId> &keys) const;

private:
    const SpeakerLibrary *mLibrary;
    QMap<QString, Tebik::XoverPresetInfoList> mPresetInfos;
    QList<Tebik::XoverPresetId> mListedPresets;
};

/*!
 * The finder of a configuration: its speaker library, with the presets that
 * the description of its preset library lists, when there is one. The
 * configuration must have a speaker library.
 */
SpeakerLibPresetFinder speakerLibPresetFinderFor(const PresetFinderSources &sources);

//! The preset database of one definition archive, kept alive with the library that extracted it.
class SpeakerLibAsDbManager : public AbstractDddPresetDb
{
public:
    SpeakerLibAsDbManager(std::unique_ptr<SpeakerLibrary> library, const QString &dsdId);
    ~SpeakerLibAsDbManager() override;

    PresetListSqlModel *presetModel() const override;
    bool hasBinaryPresets() const override;
    std::unique_ptr<BinaryPresetListSqlModel> binaryPresetModel() const override;
    DemoDeviceSingletonTable *demoDevices() const override;
    ProjectSettings *projectSettings() const override;

    const QString &dsdId() const { return mDsdId; }

private:
    const AbstractDddPresetDb &database() const;

    std::unique_ptr<SpeakerLibrary> mLibrary;
    QString mDsdId;
};

/*!
 * Loads the archive into a library of its own; null when the definition has
 * no preset database. Throws what loading throws, leaving no library behind.
 */
std::unique_ptr<SpeakerLibAsDbManager> makeSpeakerLibAsDbManager(const Tebik::DeviceConfigRepo *repository,
                                                                 const QString &archivePath);

} // namespace Tebil
