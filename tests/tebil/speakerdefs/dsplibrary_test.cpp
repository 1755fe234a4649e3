/*
 * Runs the DSP definition table model against real files in temporary folders, so each check
 * covers the path from disk to row. The fixture fills a built-in and an installed folder before a
 * test calls open(), and the library turns the usable definitions it finds there into rows,
 * built-ins first. Type id text such as 0x04:002a:0002 links the parts: it finds rows, names the
 * installed file once colons become underscores, and decides whether a device uses a definition.
 * Install and uninstall change folder and table together, while checkImport() judges a candidate
 * against the rows.
 */
#include "archivefixture.h"
#include "definitionfiles.h"

#include "tebil/db/dbmanager.h"
#include "tebil/speakerdefs/libraries/dsplibrary.h"
#include "tebil/speakerdefs/systems/scenarioobjectinterfaces.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/config/sharedpresetfunctions.h"

#include "logcapture.h"
#include "testutil.h"

#include <QDir>
#include <QFile>
#include <QFont>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using DefinitionFiles::Definition;
using DefinitionFiles::writeDefinition;
using Check = Tebil::DspLibrary::ImportCheck;

namespace {

// The three hex parts are vendor, device type and model id: device type 42 gives 002a and model id
// 1 gives 0001. The tests compare this text literally, so digits stay lower case and padded.
const QString kBuiltInText = QStringLiteral("0x04:002a:0001");
const QString kUsedText = QStringLiteral("0x04:002a:0002");
const QString kFreeText = QStringLiteral("0x04:002a:0003");

// Reports as present whatever type id texts a test puts in used. The library gets it through
// setDeviceModel(), and until then it treats no row as removable.
class ScenarioDevices : public Tebil::DeviceTypeUsageInterface
{
public:
    bool hasDeviceWithTypeIdText(const QString &text) const override { return used.contains(text); }
    QStringList used;
};

// Sets just the model id, name and presets. The expected texts and results rest on the defaults of
// Definition for the rest: vendor 4, device type 42, revision 1 and standalone.
Definition definition(int modelId, const QString &name = QStringLiteral("Amp"),
                      const QStringList &presets = {QStringLiteral("One"), QStringLiteral("Two")})
{
    Definition d;
    d.modelId = modelId;
    d.modelName = name;
    d.presets = presets;
    return d;
}

// One built-in definition and two installed ones, plus files that never become rows.
class DspLibraryTest : public ::testing::Test
{
protected:
    // Everything is written before open(), because the library reads the folders as it is built.
    // Four files end up in amp_library, two of which become rows; the file counts in the install
    // tests start from that four.
    void SetUp() override
    {
        ArchiveFixture::repository();
        // The table is program-wide: later tests of this program see it as it was.
        mDeviceTypeNames = Tebil::deviceTypeNames();
        // Gives device type 42 a known name, which the row without a model name must fall back to.
        Tebil::setDeviceTypeNames({{42, QStringLiteral("Test Amplifier")}});
        QDir(app.path()).mkpath(QStringLiteral("demo-projects"));
        QDir(data.path()).mkpath(QStringLiteral("amp_library"));
        writeDefinition(builtIn("a.ddd"), definition(1, QStringLiteral("Builtin")));
        ZuvTest::writeFile(app, QStringLiteral("demo-projects/notes.txt"), "not a definition");
        writeDefinition(installed("0x04_002a_0002"), definition(2, QStringLiteral("Used")));
        // The empty name exercises the fallback to the device type's name, and the single preset
        // gives a list without a separator.
        writeDefinition(installed("0x04_002a_0003"), definition(3, QString(), {QStringLiteral("Solo")}));
        Definition noVendor = definition(4);
        // Vendor 255 turns the id text into 0xff:002a:0004. The file is a readable definition and
        // still gets no row.
        noVendor.vendorId = 255;
        writeDefinition(installed("0xff_002a_0004"), noVendor);
        ZuvTest::writeFile(data, QStringLiteral("amp_library/junk"), "no database");
    }

    // Builds a new library from what the folders hold at the time of the call, so files a test
    // wants listed from the start must be written earlier.
    std::unique_ptr<Tebil::DspLibrary> open()
    {
        return std::make_unique<Tebil::DspLibrary>(&ArchiveFixture::repository(), QDir(app.path()),
                                                   QDir(data.path()));
    }
    QString builtIn(const char *name) const { return app.filePath(QStringLiteral("demo-projects/") + name); }
    // Takes the on-disk form of the id, with underscores where the text has colons.
    QString installed(const char *name) const { return data.filePath(QStringLiteral("amp_library/") + name); }
    // Lies outside both scanned folders, so a file here can reach the table only through
    // install().
    QString spare(const char *name) const { return files.filePath(QString::fromLatin1(name)); }

    // GoogleTest calls this after a failed assertion too, so the saved names go back in either
    // case.
    void TearDown() override { Tebil::setDeviceTypeNames(mDeviceTypeNames); }

    // Each test gets its own fixture object and therefore empty folders. The library is a local of
    // the test body and is gone before these directories are deleted.
    QTemporaryDir app;
    QTemporaryDir data;
    QTemporaryDir files;
    QHash<int, QString> mDeviceTypeNames;
};

TEST_F(DspLibraryTest, ListsBuiltInsFirstAndSkipsUnusableFiles)
{
    // Must exist before open(), since the warnings about skipped files are logged while the
    // library is being built.
    ZuvTest::LogCapture log;
    auto library = open();
    ASSERT_EQ(library->rowCount(), 3);
    EXPECT_EQ(library->columnCount(), 5);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Can't add")));
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("junk")));
    EXPECT_EQ(library->rowOf(QStringLiteral("0xff:002a:0004")), -1);

    const QStringList texts{kBuiltInText, kUsedText, kFreeText};
    for (int row = 0; row < 3; ++row) {
        // Role 257 is Qt::UserRole + 1. It yields the type id text in every column, so a view can
        // identify the row from whichever cell was clicked.
        for (int column = 0; column < 5; ++column)
            EXPECT_EQ(library->index(row, column).data(257).toString(), texts.at(row)) << row << column;
        EXPECT_EQ(library->index(row, 1).data().toString(), texts.at(row));
        EXPECT_EQ(library->index(row, 2).data().toInt(), 1);
        // The last column shows no text; its Qt::UserRole value "button" marks the cell instead.
        EXPECT_EQ(library->index(row, 4).data(Qt::UserRole).toString(), QStringLiteral("button"));
        EXPECT_FALSE(library->index(row, 4).data().isValid());
        // Asking twice must give the same object, not a new one per call.
        EXPECT_EQ(library->definitionAt(row), library->definitionAt(row));
        ASSERT_NE(library->definitionAt(row), nullptr);
    }
    EXPECT_EQ(library->index(0, 0).data().toString(), QStringLiteral("Builtin"));
    EXPECT_EQ(library->index(0, 3).data().toString(), QStringLiteral("One, Two"));
    // An empty model name shows the device type's name.
    EXPECT_EQ(library->index(2, 0).data().toString(), QStringLiteral("Test Amplifier"));
    EXPECT_EQ(library->modelNameAt(2), QStringLiteral("Test Amplifier"));
    EXPECT_EQ(library->index(2, 3).data().toString(), QStringLiteral("Solo"));

    const QFont font = library->index(1, 0).data(Qt::FontRole).value<QFont>();
    EXPECT_TRUE(font.bold());
    EXPECT_EQ(font.pointSize(), 14);
    EXPECT_FALSE(library->index(1, 1).data(Qt::FontRole).isValid());
    EXPECT_FALSE(library->index(1, 0).data(Qt::ToolTipRole).isValid());
    EXPECT_FALSE(library->index(1, 0).data(Qt::DecorationRole).isValid());
    // With three rows, row 3 is one past the end. The model must answer with an invalid value and
    // definitionAt() with null, and the same goes for -1.
    EXPECT_FALSE(library->data(library->index(3, 0), 257).isValid());
    EXPECT_EQ(library->definitionAt(3), nullptr);
    EXPECT_EQ(library->definitionAt(-1), nullptr);

    EXPECT_EQ(library->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Model Name"));
    EXPECT_EQ(library->headerData(4, Qt::Horizontal).toString(), QStringLiteral("Uninstall"));
    EXPECT_FALSE(library->headerData(0, Qt::Vertical).isValid());
    EXPECT_FALSE(library->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

TEST_F(DspLibraryTest, OnlyInstalledDefinitionsNoDeviceUsesCanBeUninstalled)
{
    auto library = open();
    const auto tip = [&](int row) { return library->index(row, 4).data(Qt::ToolTipRole).toString(); };
    const auto enabled = [&](int row) { return library->flags(library->index(row, 4)).testFlag(Qt::ItemIsEnabled); };
    EXPECT_EQ(tip(0), QStringLiteral("DSP Definition belongs to this software packet and cannot be uninstalled"));
    // Equality on the whole flag set shows that the uninstall cell of a built-in is selectable but
    // not enabled.
    EXPECT_EQ(library->flags(library->index(0, 4)), Qt::ItemFlags(Qt::ItemIsSelectable));
    // 33 is Qt::ItemIsEnabled (32) plus Qt::ItemIsSelectable (1), so an ordinary cell is neither
    // editable nor checkable.
    EXPECT_EQ(int(library->flags(library->index(0, 0))), 33);

    // Without a scenario nothing can be uninstalled.
    for (int row = 0; row < 3; ++row) {
        EXPECT_FALSE(library->canUninstall(row));
        EXPECT_FALSE(enabled(row));
    }
    // No device uses row 2, but without a device model the library can't know that and gives the
    // same tip as for a definition in use.
    EXPECT_EQ(tip(2), QStringLiteral("DSP Definition is currently in use"));

    ScenarioDevices devices;
    // Listing the built-in as well puts row 0 under both reasons for refusal, while row 2 is left
    // as the one removable row.
    devices.used = QStringList{kUsedText, kBuiltInText};
    library->setDeviceModel(&devices);
    EXPECT_FALSE(library->canUninstall(0));
    EXPECT_FALSE(library->canUninstall(1));
    EXPECT_TRUE(library->canUninstall(2));
    EXPECT_EQ(tip(1), QStringLiteral("DSP Definition is currently in use"));
    EXPECT_FALSE(enabled(1));
    EXPECT_EQ(tip(2), QStringLiteral("Click to uninstall"));
    EXPECT_TRUE(enabled(2));
    // Being in use disables just the uninstall cell; the other cells of row 1 keep their normal
    // flags.
    EXPECT_EQ(int(library->flags(library->index(1, 3))), 33);
}

TEST_F(DspLibraryTest, FindsRowsByExactTypeIdText)
{
    auto library = open();
    EXPECT_EQ(library->rowOf(kFreeText), 2);
    // The same id with an upper-case A is not found: the comparison is by exact text, not by
    // numeric value.
    EXPECT_EQ(library->rowOf(QStringLiteral("0x04:002A:0003")), -1);
    EXPECT_EQ(library->rowOf(QString()), -1);
    // Vendor 4, device type 42 and model 1 match the built-in row; no definition in either folder
    // has model 9.
    EXPECT_TRUE(library->hasDefinitionFor(Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(42), {1})));
    EXPECT_FALSE(library->hasDefinitionFor(Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(42), {9})));
}

TEST_F(DspLibraryTest, InstallWritesTheFileNamedAfterTheIdAndReplacesIt)
{
    auto library = open();
    // Attached after open(), so it counts the resets caused by the two installs and none from
    // loading.
    QSignalSpy resets(library.get(), &QAbstractItemModel::modelReset);
    writeDefinition(spare("v1.ddd"), definition(9, QStringLiteral("Nine")));
    // Keeps the id of the first file and raises the revision, which makes the second install a
    // replacement.
    Definition second = definition(9, QStringLiteral("Nine"));
    second.revision = 2;
    writeDefinition(spare("v2.ddd"), second);

    library->install(spare("v1.ddd"), QStringLiteral("0x04:002a:0009"));
    EXPECT_TRUE(QFile::exists(installed("0x04_002a_0009")));
    const int row = library->rowOf(QStringLiteral("0x04:002a:0009"));
    // The new definition lands after the three existing rows. This must be an ASSERT, as the row
    // is used as an index next.
    ASSERT_EQ(row, 3);
    EXPECT_EQ(library->index(row, 2).data().toInt(), 1);

    // Starts after the first install, so the message about the old version can come from the
    // replacement alone.
    ZuvTest::LogCapture log;
    library->install(spare("v2.ddd"), QStringLiteral("0x04:002a:0009"));
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Removing old version...")));
    EXPECT_EQ(library->rowCount(), 4);
    EXPECT_EQ(library->index(library->rowOf(QStringLiteral("0x04:002a:0009")), 2).data().toInt(), 2);
    // One reset per install, also when a file is replaced. Views lose their indexes each time,
    // which is why the row is looked up again above.
    EXPECT_EQ(resets.count(), 2);
    // Four files from SetUp() plus the new one. The second install reuses the name, and neither
    // leaves an extra file behind.
    EXPECT_EQ(QDir(data.filePath("amp_library")).entryList(QDir::Files).size(), 5);
}

// The source doesn't exist, so the copy fails while a definition with the target id is already
// installed. File, row and content must all survive that.
TEST_F(DspLibraryTest, AFailedCopyKeepsTheInstalledDefinition)
{
    auto library = open();
    ZuvTest::LogCapture log;
    library->install(spare("missing.ddd"), kFreeText);
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("success: false")));
    EXPECT_EQ(library->rowOf(kFreeText), 2);
    // "Solo" is the preset of the definition from SetUp(), which proves that row 2 still shows the
    // old content.
    EXPECT_EQ(library->index(2, 3).data().toString(), QStringLiteral("Solo"));
    EXPECT_EQ(QDir(data.filePath("amp_library")).entryList(QDir::Files).size(), 4);
}

TEST_F(DspLibraryTest, UninstallRemovesTheFileAndTheRow)
{
    auto library = open();
    // No device model is set, so canUninstall() would be false here, yet the call removes the
    // definition. Asking canUninstall() first is up to the caller.
    library->uninstall(kUsedText);
    EXPECT_FALSE(QFile::exists(installed("0x04_002a_0002")));
    EXPECT_EQ(library->rowCount(), 2);
    // The row after the removed one moves from 2 to 1, so row numbers must not be kept across an
    // uninstall.
    EXPECT_EQ(library->rowOf(kFreeText), 1);

    ZuvTest::LogCapture log;
    // An id without an installed file gives a warning and leaves the table as it was.
    library->uninstall(QStringLiteral("0x04:002a:0077"));
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("remove failed")));
    EXPECT_EQ(library->rowCount(), 2);
}

TEST_F(DspLibraryTest, ChecksAFileAgainstTheDefinitions)
{
    auto library = open();
    struct Case
    {
        const char *what;
        Definition file;
        bool tamper;
        Check::Code code;
        // Expected id text of the checked file; empty where the check ends before an id is
        // reported, as for a bad signature or a missing model id.
        QString text;
        bool presetsChanged;
    };
    const QStringList two{QStringLiteral("One"), QStringLiteral("Two")};
    // Takes the definition by value, so each case changes its own copy and used stays equal to the
    // installed one.
    const auto with = [](Definition d, const std::function<void(Definition &)> &change) {
        change(d);
        return d;
    };
    const Definition used = definition(2, QStringLiteral("Used"));
    // Cases with two flaws fix the order of the checks. Type 176 (00b0) alone gives NotStandalone
    // even though no such id is installed, but a missing model id or a bad signature is reported
    // before it. Presets count as changed when an existing position loses or changes its name:
    // removing the last or swapping two does, appending "Three" leaves "One" and "Two" in place
    // and does not.
    const QList<Case> cases{
        {"identical", used, false, Check::SameRevision, kUsedText, false},
        {"last preset removed", with(used, [](Definition &d) { d.presets.removeLast(); }), false,
         Check::SameRevision, kUsedText, true},
        {"preset appended", with(used, [](Definition &d) { d.presets.append(QStringLiteral("Three")); }), false,
         Check::SameRevision, kUsedText, false},
        {"presets swapped", with(used, [](Definition &d) { d.presets = QStringList{QStringLiteral("Two"), QStringLiteral("One")}; }),
         false, Check::SameRevision, kUsedText, true},
        {"newer", with(used, [](Definition &d) { d.revision = 3; }), false, Check::NewerRevision, kUsedText, false},
        {"older", with(used, [](Definition &d) { d.revision = 0; }), false, Check::OlderRevision, kUsedText, false},
        {"newer of type 176", with(used, [](Definition &d) { d.revision = 3; d.deviceType = 176; }), false,
         Check::NotStandalone, QStringLiteral("0x04:00b0:0002"), false},
        {"not standalone", with(used, [](Definition &d) { d.standalone = false; }), false, Check::NotStandalone,
         kUsedText, false},
        {"no model id", with(used, [](Definition &d) { d.modelId = 65535; d.deviceType = 176; }), false,
         Check::NoModelId, QString(), false},
        {"no vendor", with(used, [](Definition &d) { d.vendorId = 255; }), false, Check::Incompatible,
         QStringLiteral("0xff:002a:0002"), false},
        {"built in", definition(1), false, Check::BuiltIn, kBuiltInText, false},
        {"unknown", definition(8), false, Check::NotInstalled, QStringLiteral("0x04:002a:0008"), false},
        {"bad signature", with(used, [](Definition &d) { d.deviceType = 176; }), true, Check::BadSignature, QString(),
         false},
    };
    int n = 0;
    for (const Case &c : cases) {
        // The counter gives each case its own file name, so no result can come from a file of an
        // earlier case.
        const QString path = spare("case") + QString::number(n++);
        writeDefinition(path, c.file, c.tamper);
        const Check check = library->checkImport(path);
        EXPECT_EQ(check.code, c.code) << c.what;
        EXPECT_EQ(check.typeIdText, c.text) << c.what;
        EXPECT_EQ(check.presetsChanged, c.presetsChanged) << c.what;
        // The checked file is closed again: it can be removed and replaced.
        EXPECT_TRUE(QFile::remove(path)) << c.what;
    }
    // Content that isn't a database is reported as a result code with no id text, not as an
    // exception.
    ZuvTest::writeFile(files, QStringLiteral("junk.ddd"), "no database");
    const Check junk = library->checkImport(spare("junk.ddd"));
    EXPECT_EQ(junk.code, Check::Unreadable);
    EXPECT_TRUE(junk.typeIdText.isEmpty());
}

// Uses no fixture, so both folders start empty: the missing built-in folder simply gives no rows,
// whereas the installed folder is created by the constructor.
TEST(DspLibraryFolder, CreatesTheInstalledFolderWhenMissing)
{
    ArchiveFixture::repository();
    QTemporaryDir app;
    QTemporaryDir data;
    ZuvTest::LogCapture log;
    Tebil::DspLibrary library(&ArchiveFixture::repository(), QDir(app.path()), QDir(data.path()));
    EXPECT_EQ(library.rowCount(), 0);
    EXPECT_TRUE(QDir(data.filePath(QStringLiteral("amp_library"))).exists());
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Creating")));
}

TEST(DspLibraryFolderDeathTest, AnInstalledFolderThatCannotBeMadeEndsTheProgram)
{
    QTemporaryDir data;
    // A regular file already holds the folder's name, so the directory can't be created.
    ZuvTest::writeFile(data, QStringLiteral("amp_library"), "a file in the way");
    // EXPECT_DEATH runs the statement in a child process and matches its error output, so the test
    // program itself carries on.
    EXPECT_DEATH(Tebil::DefinitionFolder(QDir(data.path()), QDir(data.path()), QStringLiteral("amp_library"), {}),
                 "Failed to create amp_library directory.");
}

} // namespace
