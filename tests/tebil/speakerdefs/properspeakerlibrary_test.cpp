// The installed speaker library over a real application-data folder and a
// folder standing in for the built-in resources.

#include "tebil/speakerdefs/libraries/properspeakerlibrary.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/util/exception.h"

#include "archivefixture.h"
#include "installeddefinitions.h"
#include "logcapture.h"
#include "testutil.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace ArchiveFixture;
using namespace InstalledDefinitions;
using Tebil::ProperSpeakerLibrary;
using ZuvTest::LogCapture;

namespace {

// Each test gets two fresh temporary folders, removed again with the fixture. The tests build the
// library before they write user files, because its constructor creates speaker_library below the
// application-data folder.
class InstalledLibrary : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so the tests can rely on the
    // vendor folder being there.
    void SetUp() override { ASSERT_TRUE(QDir(mBuiltIn.path()).mkpath("vendor")); }

    QString userFile(const QString &name) const { return mAppData.filePath("speaker_library/" + name); }
    QString builtInFolder() const { return mBuiltIn.filePath("vendor"); }
    QString builtInFile(const QString &name) const { return builtInFolder() + "/" + name; }

    // A null argument selects the vendor folder; an explicit path is passed on as given.
    std::unique_ptr<ProperSpeakerLibrary> library(const QString &builtIn = QString())
    {
        return std::make_unique<ProperSpeakerLibrary>(QDir(mAppData.path()), &repository(), nullptr,
                                                      builtIn.isNull() ? builtInFolder() : builtIn);
    }

    QTemporaryDir mAppData;
    QTemporaryDir mBuiltIn;
};

} // namespace

TEST_F(InstalledLibrary, EmptyFoldersLeaveTheLibraryEmptyAndAnnounceOneReload)
{
    QTemporaryDir appData;
    // Two levels that do not exist yet, so the constructor has to make the whole path and not just
    // the last folder.
    const QString nested = appData.filePath("a/b");
    LogCapture log;
    ProperSpeakerLibrary lib(QDir(nested), &repository(), nullptr, appData.filePath("no-such-folder"));
    EXPECT_TRUE(log.contains(QtDebugMsg, "Creating speaker_lib dir..."));
    EXPECT_TRUE(QFileInfo(nested + "/speaker_library").isDir()) << "created with its parents";
    EXPECT_EQ(lib.userFolder().absolutePath(), QDir(nested + "/speaker_library").absolutePath());

    // The spy is attached after construction, so the count covers the reload alone.
    QSignalSpy changed(&lib, &Tebil::SpeakerLibrary::speakerLibChanged);
    lib.reload();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(lib.archiveFiles().isEmpty());
    EXPECT_TRUE(lib.systemIds().isEmpty());
    EXPECT_FALSE(Tebil::hasBuiltInSpeakerLib(appData.filePath("no-such-folder")));

    // An existing folder is entered without a word.
    log.clear();
    ProperSpeakerLibrary again(QDir(nested), &repository(), nullptr, appData.filePath("no-such-folder"));
    EXPECT_FALSE(log.contains(QtDebugMsg, "Creating speaker_lib dir..."));
}

TEST_F(InstalledLibrary, UserFolderComesFirstAndTheFirstArchiveOfAnIdWins)
{
    // The library exists before the archives do. The list below still contains them, so the
    // folders are read when archiveFiles() is called and not at construction.
    auto lib = library();
    // The versions tell the archives apart: 8 and 7 from the user, 3 built in. b.tvsd is written
    // before a.tvsd, so the expected order follows the names and not the time of writing.
    writeDefinition(userFile("b.tvsd"), definition("ab", 8));
    writeDefinition(userFile("a.tvsd"), definition("ab", 7));
    writeDefinition(builtInFile("a.tvsd"), definition("ab", 3));
    writeDefinition(builtInFile("c.tvsd"), definition("cd", 1));
    // A folder with the archive suffix must not show up in the list.
    ASSERT_TRUE(QDir(mAppData.path()).mkpath("speaker_library/folder.tvsd"));

    EXPECT_EQ(lib->archiveFiles(), (QStringList{QFileInfo(userFile("a.tvsd")).absoluteFilePath(),
                                                QFileInfo(userFile("b.tvsd")).absoluteFilePath(),
                                                QFileInfo(builtInFile("a.tvsd")).absoluteFilePath(),
                                                QFileInfo(builtInFile("c.tvsd")).absoluteFilePath()}))
        << "files only, each folder by name";

    LogCapture log;
    lib->reload();
    // Position decides, not version: a.tvsd with version 7 is read before b.tvsd, so the higher
    // version 8 is dropped.
    EXPECT_EQ(lib->dsdInfoFor("ab").version, 7);
    EXPECT_EQ(lib->filePath("ab"), QFileInfo(userFile("a.tvsd")).absoluteFilePath());
    // Three archives carry the id "ab". The first is added, and the user's b.tvsd and the built-in
    // a.tvsd are skipped, which makes two messages.
    EXPECT_EQ(log.count(QtDebugMsg, "Skipping duplicate DSD"), 2);
    EXPECT_TRUE(log.contains(QtDebugMsg, "(id= ab )"));
    EXPECT_TRUE(log.contains(QtDebugMsg, "Adding DSD"));

    EXPECT_FALSE(lib->isBuiltIn("ab")) << "the user's copy shadows the built-in one";
    EXPECT_TRUE(lib->isBuiltIn("cd"));
    // An id that no archive defines counts as not built in.
    EXPECT_FALSE(lib->isBuiltIn("zz"));

    // A reload starts afresh: a removed archive is gone.
    ASSERT_TRUE(QFile::remove(userFile("a.tvsd")));
    // Both user copies have to go; with b.tvsd left in place, version 8 would win over the
    // built-in version 3.
    ASSERT_TRUE(QFile::remove(userFile("b.tvsd")));
    lib->reload();
    EXPECT_EQ(lib->dsdInfoFor("ab").version, 3);
    EXPECT_TRUE(lib->isBuiltIn("ab"));
}

TEST_F(InstalledLibrary, ThePresetLibraryDefinitionComesOnlyFromTheBuiltInFolder)
{
    auto lib = library();
    // The user's copy is read first and has the higher version, so by the ordinary first-wins rule
    // it would be taken. For this id the folder decides instead.
    writeDefinition(userFile("a.tvsd"), definition("generic.preset_lib", 9));
    writeDefinition(builtInFile("z.tvsd"), definition("generic.preset_lib", 2));
    LogCapture log;
    lib->reload();
    EXPECT_TRUE(log.contains(QtWarningMsg, "Skipping user provided preset lib"));
    EXPECT_TRUE(log.contains(QtDebugMsg, "Adding Preset Lib"));
    EXPECT_EQ(lib->dsdInfoFor("generic.preset_lib").version, 2);
    EXPECT_TRUE(lib->isBuiltIn("generic.preset_lib"));
}

TEST_F(InstalledLibrary, FaultyArchivesAreLoggedAndSkipped)
{
    // The archives are named 1 to 4 because they are read by name: the good one comes last and
    // loads only if the three faults before it do not end the loop.
    auto lib = library();
    QJsonObject notSet = definition("ns");
    notSet["vendor_id"] = 255;
    writeDefinition(userFile("1.tvsd"), notSet);
    QJsonObject newer = definition("fv");
    // One above the 4 that the expected UnsupportedFormatVersion message below names as its second
    // argument.
    newer["format_version"] = 5;
    writeDefinition(userFile("2.tvsd"), newer);
    const QString notZip = ZuvTest::writeFile(mAppData, "speaker_library/3.tvsd", "not a zip archive");
    writeDefinition(userFile("4.tvsd"), definition("ok"));

    LogCapture log;
    QSignalSpy changed(lib.get(), &Tebil::SpeakerLibrary::speakerLibChanged);
    lib->reload();
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(log.contains(QtWarningMsg, "DSDs with vendorId NOT_SET are unsupported"));
    // Looking up an id that was never registered gives an info with an empty dsdId, so callers
    // test that field.
    EXPECT_TRUE(lib->dsdInfoFor("ns").dsdId.isEmpty());

    // The expected text is taken from the exception class itself, so a change of its wording does
    // not break this test.
    const QString unsupported = Tebik::UnsupportedFormatVersion(5, 4).message();
    EXPECT_TRUE(log.contains(QtWarningMsg, "Error in " + QFileInfo(userFile("2.tvsd")).absoluteFilePath()));
    EXPECT_TRUE(log.contains(QtWarningMsg, unsupported)) << log.lines().join('\n').toStdString();
    // The id is registered before the format version is rejected. An entry that can be found is
    // therefore not necessarily usable; the complete flag tells the difference.
    EXPECT_EQ(lib->dsdInfoFor("fv").dsdId, QStringLiteral("fv")) << "what was registered stays";
    EXPECT_FALSE(lib->dsdInfoFor("fv").complete);

    const QString damaged =
        Tebik::ConfigurationError(QFileInfo(notZip).absoluteFilePath(), QStringLiteral("not a readable zip archive"))
            .message();
    EXPECT_TRUE(log.contains(QtWarningMsg, damaged)) << log.lines().join('\n').toStdString();
    EXPECT_TRUE(lib->dsdInfoFor("ok").complete) << "loading goes on after a fault";
}
