/*
 * Builds small zip archives in a temporary folder and checks what the archive functions give back
 * for sound, damaged, cut and absent files. Some archives are written raw through the fixture, so
 * a descriptor entry can hold bytes the normal writer would not produce; others come from
 * writeDefinitionArchive and are read back. Faults are compared by their whole message where the
 * text is fixed, because the message must tell the reader which entry or archive failed and why.
 */
#include "tebil/speakerdefs/archive/definitionarchive.h"

#include "tebik/config/presetcipher.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/jsonjp.h"

#include "archivefixture.h"
#include "logcapture.h"
#include "testutil.h"

#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

using namespace ArchiveFixture;

namespace {

// GoogleTest makes a new fixture object per test, so each test has its own folder, names such as
// a.tvsd can be reused, and the folder goes when the test ends.
class DefinitionArchive : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return mDir.filePath(name); }

    QTemporaryDir mDir;
};

} // namespace

TEST_F(DefinitionArchive, ReadsEntriesByExactName)
{
    writeZip(path("a.tvsd"), {{"presets.ddd", "db"}, {"meas/", {}}, {"meas/one.dat", "12345"}});
    EXPECT_EQ(Tebil::readZipEntry(path("a.tvsd"), "meas/one.dat"), QByteArray("12345"));
    EXPECT_EQ(Tebil::readZipEntry(path("a.tvsd"), "presets.ddd"), QByteArray("db"));
    // Only the case of the first letter differs, and that is enough for the entry not to be found.
    EXPECT_EQ(messageOf([&] { Tebil::readZipEntry(path("a.tvsd"), "Presets.ddd"); }),
              "ConfigurationError: Couldn't parse \"Presets.ddd\": cannot be opened");
    // A missing archive gives the same text as a missing entry: the message names the entry asked
    // for, not the archive.
    EXPECT_EQ(messageOf([&] { Tebil::readZipEntry(path("missing.tvsd"), "presets.ddd"); }),
              "ConfigurationError: Couldn't parse \"presets.ddd\": cannot be opened");
}

TEST_F(DefinitionArchive, DamagedEntryDataCannotBeOpened)
{
    // The search below finds these 300 bytes only if they lie in the zip uncompressed; otherwise
    // indexOf gives -1 and the assertion ends the test.
    const QByteArray payload(300, 'Q');
    writeZip(path("a.tvsd"), {{"data.bin", payload}});
    QFile file(path("a.tvsd"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    QByteArray bytes = file.readAll();
    const int at = bytes.indexOf(payload);
    ASSERT_GE(at, 0);
    // The middle of the payload is hit, so headers and length stay right and only the entry's
    // recorded CRC no longer fits the data.
    bytes[at + 150] = 'X';
    // readAll left the position at the end; without the seek the changed bytes would be appended
    // after the intact copy.
    file.seek(0);
    file.write(bytes);
    file.close();

    // The same damage gives an empty optional here and an exception from readZipEntry.
    EXPECT_FALSE(Tebil::tryReadZipEntry(path("a.tvsd"), "data.bin").has_value());
    EXPECT_EQ(messageOf([&] { Tebil::readZipEntry(path("a.tvsd"), "data.bin"); }),
              "ConfigurationError: Couldn't parse \"data.bin\": cannot be opened");
}

// A file that is there but damaged is not reported as one that could not be found.
TEST_F(DefinitionArchive, DescriptorThatCannotBeOpenedNamesTheArchiveAndTheDamage)
{
    ZuvTest::writeFile(mDir, "text.tvsd", "this is no zip archive");
    ZuvTest::writeFile(mDir, "empty.tvsd", QByteArray());
    writeZip(path("nodescriptor.tvsd"), {{"presets.ddd", "x"}});
    writeArchive(path("full.tvsd"), minimalDescriptor());
    QFile full(path("full.tvsd"));
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    // A zip keeps its central directory at the end, so the first half alone begins like an archive
    // but has no directory.
    ZuvTest::writeFile(mDir, "cut.tvsd", full.readAll().left(int(full.size() / 2)));

    struct Case
    {
        const char *name;
        bool notFound;
        QString reason;
    };
    const Case cases[] = {
        {"missing.tvsd", true, QStringLiteral("Failed to open config file")},
        {"text.tvsd", false, QStringLiteral("not a readable zip archive")},
        {"empty.tvsd", false, QStringLiteral("not a readable zip archive")},
        {"nodescriptor.tvsd", false, QStringLiteral("the archive holds no \"speaker_library\"")},
        {"cut.tvsd", false, QStringLiteral("not a readable zip archive")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // messageOf would give the text only; the exception itself is caught here because its
        // dynamic type is checked too.
        try {
            Tebil::readDescriptorJson(path(c.name));
            ADD_FAILURE() << "no exception";
        } catch (const Tebik::ConfigurationError &e) {
            EXPECT_EQ(dynamic_cast<const Tebik::ConfigFileNotFoundError *>(&e) != nullptr, c.notFound);
            // Both values go into one arg call, so a percent sign in the temporary path is not
            // taken for a placeholder.
            EXPECT_EQ(e.message(),
                      QStringLiteral("ConfigurationError: Couldn't parse \"%1\": %2").arg(path(c.name), c.reason));
        }
    }
}

TEST_F(DefinitionArchive, DescriptorIsDecipheredAndParsed)
{
    writeArchive(path("a.tvsd"), minimalDescriptor("xy.z"));
    const Tebik::JsonObjectJP descriptor = Tebil::readDescriptorJson(path("a.tvsd"));
    EXPECT_EQ(descriptor.getString("dsd_id"), "xy.z");
    // The path starts at the entry's name rather than the archive's, and faults found later in the
    // descriptor are reported under it.
    EXPECT_EQ(descriptor.path.fileName, "speaker_library");
}

TEST_F(DefinitionArchive, DescriptorFaultsBecomeParseErrors)
{
    QByteArray damaged = descriptorEntry(minimalDescriptor()).second;
    // XOR with a nonzero value is certain to change the byte, while the size of the entry stays
    // the same.
    damaged[damaged.size() - 20] = char(damaged[damaged.size() - 20] ^ 0x55);
    // Properly enciphered, so it passes deciphering and JSON parsing and is refused only because
    // its root is an array.
    const QByteArray array = Tebik::PresetCipher::encrypt("[1, 2]");
    const QByteArray plain = QJsonDocument(minimalDescriptor()).toJson();

    struct Case
    {
        const char *name;
        QByteArray stored;
        const char *reason;
    } cases[] = {
        {"check sum fails", damaged, "Failed parsing JSON:"},
        {"array", array, "File is not a JSON object."},
        {"not enciphered", plain, "Failed parsing JSON:"},
        {"empty", QByteArray(), "Failed parsing JSON:"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeZip(path("a.tvsd"), {{"speaker_library", c.stored}});
        ZuvTest::LogCapture log;
        const std::string message = messageOf([&] { Tebil::readDescriptorJson(path("a.tvsd")); });
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(message.rfind("ConfigurationError: Couldn't parse ", 0), 0u) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        QFile::remove(path("a.tvsd"));
    }
    ZuvTest::LogCapture log;
    writeZip(path("b.tvsd"), {{"speaker_library", damaged}});
    // Besides the exception, the failed check sum must leave a warning in the log, which the next
    // check looks for.
    EXPECT_THROW(Tebil::readDescriptorJson(path("b.tvsd")), Tebik::ConfigurationErrorJP);
    EXPECT_TRUE(log.contains(QtWarningMsg, "CRC mismatch. Preset is corrupted."));
}

TEST_F(DefinitionArchive, FileListLeavesOutFoldersAndTheDescriptor)
{
    writeArchive(path("a.tvsd"), minimalDescriptor(),
                 {{"presets.ddd", "db"}, {"meas/", {}}, {"meas/a.dat", "1"}, {"meas/b.dat", "2"}});
    EXPECT_EQ(Tebil::archiveFileList(path("a.tvsd")), (QStringList{"presets.ddd", "meas/a.dat", "meas/b.dat"}));
    // No exception here: an absent archive gives the same empty list as one that holds just its
    // descriptor.
    EXPECT_TRUE(Tebil::archiveFileList(path("missing.tvsd")).isEmpty());
}

TEST_F(DefinitionArchive, ExtractingWritesTheEntryOrNothing)
{
    writeZip(path("a.tvsd"), {{"presets.ddd", "database bytes"}});
    EXPECT_EQ(Tebil::extractZipEntry(path("a.tvsd"), "presets.ddd", path("out")), Tebil::ExtractResult::Extracted);
    QFile out(path("out"));
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), QByteArray("database bytes"));
    EXPECT_EQ(Tebil::extractZipEntry(path("a.tvsd"), "other", path("none")), Tebil::ExtractResult::NoSuchEntry);
    // The output file must not be created, not even empty, when the entry does not exist.
    EXPECT_FALSE(QFile::exists(path("none")));
}

TEST_F(DefinitionArchive, WrittenArchivesReadBackAndReplaceTheFileWhole)
{
    const QJsonObject first = minimalDescriptor(QStringLiteral("first"));
    Tebil::writeDefinitionArchive(path("a.tvsd"), first, {{"geo/box.geom", "{}"}, {"spk/lf.spk", flatSpkFile()}});
    EXPECT_EQ(Tebil::readDescriptorJson(path("a.tvsd")).object, first);
    EXPECT_EQ(Tebil::readZipEntry(path("a.tvsd"), "spk/lf.spk"), flatSpkFile());
    EXPECT_EQ(Tebil::archiveFileList(path("a.tvsd")), (QStringList{"geo/box.geom", "spk/lf.spk"}));

    // Written again, the archive holds the new content only.
    const QJsonObject second = minimalDescriptor(QStringLiteral("second"));
    Tebil::writeDefinitionArchive(path("a.tvsd"), second, {});
    EXPECT_EQ(Tebil::readDescriptorJson(path("a.tvsd")).object, second);
    EXPECT_TRUE(Tebil::archiveFileList(path("a.tvsd")).isEmpty());

    // A target that cannot be written throws and leaves nothing behind.
    const QString unwritable = path("missing/b.tvsd");
    // The folder "missing" was not created, so the target cannot be opened.
    EXPECT_EQ(messageOf([&] { Tebil::writeDefinitionArchive(unwritable, first, {}); }),
              "Cannot write the file of the archive " + unwritable.toStdString());
    EXPECT_FALSE(QFile::exists(unwritable));
}
