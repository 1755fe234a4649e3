/*
 * Builds a ScenarioConfiguration from temporary folders and checks the libraries and facades it
 * makes, where their content comes from and in which order they go away. The fixture fills the
 * folders first, and make() then creates a configuration that reads them. Libraries are QObject
 * children of the configuration, while the facades are held by shared pointers and build on the
 * speaker library. For this reason the order of destruction matters and has a test of its own. The
 * last test covers a working scenario that outlives the configuration it was made from.
 */
#include "archivefixture.h"
#include "definitionfiles.h"
#include "testutil.h"

#include "tebil/db/padd/padddbmanager.h"
#include "tebil/db/padd/paddprojectsettings.h"
#include "tebil/presetlibs/paddfacade.h"
#include "tebil/presetlibs/poweramplibrary.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/speakerdefs/libraries/dsddddfacade.h"
#include "tebil/speakerdefs/presetlibs/dsdpresetlibfacade.h"
#include "tebil/speakerdefs/libraries/dsplibrary.h"
#include "tebil/speakerdefs/libraries/properspeakerlibrary.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/config/firmwarerepositoryuniversal.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

using Tebil::ScenarioConfiguration;

namespace {

// An installation folder and an application-data folder holding one
// definition of each kind; the built-in speaker definitions are a folder of
// their own.
class ScenarioConfigurationTest : public ::testing::Test
{
protected:
    // Files must be complete before make() is called. The power amplifier file is written by a
    // separate function because the ASSERT macros of GoogleTest need a function returning void and
    // cannot be used in a constructor.
    ScenarioConfigurationTest()
    {
        for (const char *folder : {"presetlib", "demo-projects", "power_amp_library"})
            QDir(installation.path()).mkpath(QString::fromLatin1(folder));
        QDir(appData.path()).mkpath(QStringLiteral("speaker_library"));

        // The numbers are in the file name: t2 and v7 make presetLibraryVersion(2) return 7. The
        // test needs no real library content.
        ZuvTest::writeFile(installation, QStringLiteral("presetlib/generic-t2-v7.plib"), QByteArray("plib"));
        DefinitionFiles::writeDefinition(installation.filePath(QStringLiteral("demo-projects/amp.ddd")),
                                         DefinitionFiles::Definition{});
        writePowerAmpLibrary(installation.filePath(QStringLiteral("power_amp_library/lib.padd")));
        ArchiveFixture::writeArchive(appData.filePath(QStringLiteral("speaker_library/user.tvsd")),
                                     ArchiveFixture::minimalDescriptor(QStringLiteral("user")));
    }

    // Makes a valid library file by filling a temporary database and exporting it; exportPadd
    // reports success with 0.
    static void writePowerAmpLibrary(const QString &path)
    {
        auto padd = Tebil::PaddDbManager::createTemporary(&ArchiveFixture::repository());
        padd->paddSettings()->setValue(QStringLiteral("lib_id"), QStringLiteral("LIB"));
        padd->paddSettings()->setValue(QStringLiteral("lib_name"), QStringLiteral("Library"));
        padd->paddSettings()->setValue(QStringLiteral("revision"), 1);
        ASSERT_EQ(padd->exportPadd(path), 0);
    }

    // Puts the definition into the folder of built-in speakers, with the version in its
    // descriptor. Call it before make(), since the tests look for it in a configuration made
    // afterwards.
    void installGenericPresetLib(int version)
    {
        QJsonObject descriptor = ArchiveFixture::minimalDescriptor(QStringLiteral("generic.preset_lib"));
        descriptor[QStringLiteral("version")] = version;
        ArchiveFixture::writeArchive(builtIn.filePath(QStringLiteral("generic.preset_lib.tvsd")), descriptor);
    }

    // Each call gives a new, independent configuration over the same three folders, so a test can
    // change the folders and compare.
    std::unique_ptr<ScenarioConfiguration> make()
    {
        return std::make_unique<ScenarioConfiguration>(repository(), QDir(appData.path()), QDir(installation.path()),
                                                       nullptr, builtIn.path());
    }

    static const Tebil::DCRUniversal *repository() { return &ArchiveFixture::repository(); }

    // The folders are deleted together with the fixture, after the test body has released its
    // local configuration.
    QTemporaryDir installation;
    QTemporaryDir appData;
    QTemporaryDir builtIn;
};

} // namespace

TEST_F(ScenarioConfigurationTest, MakesItsMembersInOrderFromTheFolders)
{
    const auto configuration = make();

    EXPECT_EQ(configuration->deviceConfigRepo(), repository());
    // QObject lists children in the order they were added, so this comparison checks the order of
    // creation too. The facades are not among the children.
    EXPECT_EQ(configuration->children(),
              (QObjectList{configuration->firmwareRepository(), configuration->dspLibrary(),
                           configuration->powerAmpLibrary(), configuration->speakerLibraryModel()}));
    EXPECT_EQ(configuration->firmwareRepository()->presetLibraryVersion(2), std::optional<int>(7));
    ASSERT_EQ(configuration->dspLibrary()->rowCount(), 1);
    // The one entry is amp.ddd from the installation folder, which the user may not uninstall.
    EXPECT_FALSE(configuration->dspLibrary()->canUninstall(0));
    ASSERT_EQ(configuration->powerAmpLibrary()->rowCount(), 1);
    EXPECT_TRUE(configuration->powerAmpLibrary()->isBuiltIn(0));
    EXPECT_EQ(configuration->speakerLibrary(), configuration->speakerLibraryModel()->library());
    // The built-in folder is empty here, so the single id comes from user.tvsd in the
    // application-data folder.
    EXPECT_EQ(configuration->speakerLibrary()->dsdIds(), QStringList{"user"});
    // The installed folders are made inside the application-data folder.
    for (const char *folder : {"amp_library", "power_amp_library", "speaker_library"})
        EXPECT_TRUE(QDir(appData.path()).exists(QString::fromLatin1(folder))) << folder;

    // The facade knows its definition id even though that definition is not installed in this
    // test.
    EXPECT_EQ(configuration->dsdPresetLibFacade()->dsdId(), QStringLiteral("generic.preset_lib"));
    EXPECT_EQ(configuration->dsdPresetLibFacade()->library(), configuration->speakerLibrary());
    ASSERT_TRUE(configuration->dsdDddFacade());
    EXPECT_EQ(configuration->dsdDddFacade()->sourceKind(), Tebil::DsdDddFacade::BuiltInLib);
    EXPECT_EQ(configuration->dsdDddFacade()->speakerLibrary(), configuration->speakerLibrary());
    ASSERT_TRUE(configuration->paddFacade());
    EXPECT_EQ(configuration->paddFacade()->name(), QStringLiteral("Local Power Amp Preset Library"));
}

TEST_F(ScenarioConfigurationTest, HasTheGenericPresetLibWhenTheDefinitionIsInstalled)
{
    // This temporary configuration is gone at the end of the statement, before the definition is
    // written.
    EXPECT_FALSE(make()->hasGenericPresetLib());
    installGenericPresetLib(5);
    const auto configuration = make();
    EXPECT_TRUE(configuration->hasGenericPresetLib());
    // The 5 has travelled from the descriptor in the archive through the speaker library to the
    // facade.
    EXPECT_EQ(configuration->dsdPresetLibFacade()->dsdInfo(), std::optional<int>(5));
}

TEST_F(ScenarioConfigurationTest, ReleasesTheSharedFacadesInReverseOrder)
{
    QStringList released;
    auto configuration = make();
    // Connects through the raw pointers and keeps no shared pointer, because a copy held here
    // would keep the facade alive beyond the reset and change the order.
    QObject::connect(configuration->dsdDddFacade().get(), &QObject::destroyed, [&released] { released << "dsd/ddd"; });
    QObject::connect(configuration->paddFacade().get(), &QObject::destroyed, [&released] { released << "padd"; });
    QObject::connect(configuration->dsdPresetLibFacade().get(), &QObject::destroyed,
                     [&released] { released << "preset lib"; });
    QObject::connect(configuration->speakerLibraryModel(), &QObject::destroyed, [&released] { released << "model"; });

    configuration.reset();
    // The model comes last: QObject deletes its children after the members of the derived class
    // are gone. The facades thus never outlive the speaker library they refer to.
    EXPECT_EQ(released, (QStringList{"padd", "dsd/ddd", "preset lib", "model"}));
}

TEST_F(ScenarioConfigurationTest, AWorkingScenarioOutlivingItsConfigurationLeavesTheGoneLibrariesAlone)
{
    auto configuration = make();
    auto scenario = Tebil::ScenarioDbManager::createWorkingDb(*configuration);
    ASSERT_TRUE(scenario);
    ASSERT_EQ(scenario->dspLibrary(), configuration->dspLibrary());
    // A script's objects go in the order they were made: the configuration first.
    configuration.reset();
    // The scenario does not own the library; its pointer becomes null when the configuration goes,
    // instead of dangling.
    EXPECT_EQ(scenario->dspLibrary(), nullptr);
    // Destroying the scenario is part of the test: it must get by without the libraries.
    scenario.reset();
}
