// The definition builder of the installed program: where it may work, what
// the archive holds, how the status names move, and what validation finds.

#include "archivefixture.h"
#include "definitionsources.h"
#include "installeddefinitions.h"

#include "zuv/scripts/dsdforge.h"

#include "tebik/config/presetcipher.h"

#include <QJsonArray>
#include <QSet>

#include <quazip.h>
#include <quazipfile.h>

#include <unistd.h>

using BatchRun::DefinitionSources;
using BatchRun::Sandbox;

namespace {

// Folder entries are left out and a set is returned, so callers compare contents without depending
// on the order in the archive. An archive that doesn't open is reported through EXPECT, because
// ASSERT can't be used in a function that returns a value.
QSet<QString> zipFiles(const QString &path)
{
    QuaZip zip(path);
    EXPECT_TRUE(zip.open(QuaZip::mdUnzip)) << path.toStdString();
    QSet<QString> files;
    for (const QString &name : zip.getFileNameList()) {
        // Zip archives mark a folder entry by a trailing slash.
        if (!name.endsWith(QLatin1Char('/')))
            files.insert(name);
    }
    return files;
}

// Returns the unpacked bytes of one entry. An archive that doesn't open, an absent entry and an
// unreadable one all give an empty array, so an empty result alone doesn't tell which step failed.
QByteArray zipEntry(const QString &path, const QString &name)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdUnzip) || !zip.setCurrentFile(name))
        return {};
    // A QuaZipFile built on an open QuaZip reads that archive's current entry, so setCurrentFile()
    // has to come first.
    QuaZipFile file(&zip);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

//! The status files a build left in the working directory.
QStringList statusFiles(const Sandbox &box)
{
    // The trailing asterisks also catch the numbered copies such as "def.tvsd (old 1)". Sorting by
    // name gives the tests a fixed order to compare with.
    return QDir(box.path()).entryList({QStringLiteral("*.building*"), QStringLiteral("*.validating*"),
                                       QStringLiteral("*.broken*"), QStringLiteral("*.tvsd*")},
                                      QDir::Files, QDir::Name);
}

//! A loudspeaker whose radiator is one piston: the cabinet and the piston's measurement are its files.
QJsonObject withComponent(const QString &dsdId)
{
    QJsonObject descriptor = InstalledDefinitions::definition(dsdId);
    descriptor["speaker_components"] = QJsonArray{InstalledDefinitions::speakerComponent(QStringLiteral("~.c1"))};
    return descriptor;
}

// The measurement is the only thing added to the minimal descriptor, so the files the builder asks
// for come from its "dat_file" or "spk_dir".
QJsonObject withMeasurement(const QJsonObject &measurement)
{
    QJsonObject descriptor = ArchiveFixture::minimalDescriptor(QStringLiteral("def"));
    descriptor["measurements"] = QJsonArray{measurement};
    return descriptor;
}

// These two files are what the descriptor of withComponent() refers to: a build with just them
// validates, and each further unreferenced file is reported as unnecessary.
const BatchRun::SourceFile cabinet{ArchiveFixture::componentCabinetEntry().first,
                                   ArchiveFixture::componentCabinetEntry().second};
const BatchRun::SourceFile piston{QStringLiteral("spk/p.spk"), ArchiveFixture::flatSpkFile()};

} // namespace

// Each case must end with exit code 18, the code for a build that fails before validation, and
// must leave the marker file as it was. The builder empties its scratch folder, so a check that
// came after the wiping would show here as a lost marker.
TEST(BatchDsdgen, AWorkingFolderOutsideTheScratchTreeIsNeverWiped)
{
    BATCH_REQUIRES_EXECUTABLE();
    struct Case
    {
        const char *name;
        QString workingDir;
        QString marker; // a file that must survive
        QString logged;
        // When false, no DefinitionSources is set up for the sandbox, and the program has to
        // complain about SPEAKERLIBDIR.
        bool withLibrary = true;
    };
    // Two of these paths contain "dsd_forge" as text and still have to be refused:
    // "dsd_forge/def/.." resolves to dsd_forge itself, and "dsd_forge/link" resolves to a folder
    // outside. The check therefore has to work on the resolved path. In the last two cases the
    // folder is acceptable, but the library or the descriptor is missing, which must be noticed
    // before anything is wiped.
    const Case cases[] = {
        {"no dsd_forge", "work/def", "work/def/keep.txt", "working dir must always contain the string \"dsd_forge\""},
        {"dsd_forge itself", "dsd_forge", "dsd_forge/keep.txt", "no subdirectory given inside \"dsd_forge\""},
        {"back up to dsd_forge", "dsd_forge/def/..", "dsd_forge/keep.txt",
         "no subdirectory given inside \"dsd_forge\""},
        {"link out of the tree", "dsd_forge/link", "elsewhere/keep.txt",
         "working dir must always contain the string \"dsd_forge\""},
        {"no library variable", "dsd_forge/def", "dsd_forge/def/keep.txt",
         "Failed building DSD: Please define SPEAKERLIBDIR before running.", false},
        {"no descriptor", "dsd_forge/none", "dsd_forge/none/keep.txt",
         "Failed building DSD: ConfigurationError: Couldn't parse"},
    };
    for (const Case &c : cases) {
        Sandbox box;
        // Both "def" and "link" get a valid descriptor, so the cases using those names can't fail
        // for want of one. "none" gets no descriptor on purpose.
        if (c.withLibrary) {
            DefinitionSources sources(box);
            sources.write(QStringLiteral("def"), ArchiveFixture::minimalDescriptor(QStringLiteral("def")), {});
            sources.write(QStringLiteral("link"), ArchiveFixture::minimalDescriptor(QStringLiteral("link")), {});
        }
        BatchRun::writeBytes(box.path(c.marker), "keep");
        // Needed for the cases whose marker lies in "work" or "elsewhere": the link below can only
        // be created in an existing folder.
        QDir(box.path()).mkpath(QStringLiteral("dsd_forge"));
        // A relative link target counts from the folder that holds the link, so this points to
        // "elsewhere" beside dsd_forge. In the cases without that folder the link dangles, which
        // symlink() permits.
        ASSERT_EQ(::symlink("../elsewhere", box.path(QStringLiteral("dsd_forge/link")).toLocal8Bit().constData()), 0);

        const BatchRun::Result result = box.run({QStringLiteral("--dsdgen"), c.workingDir});
        EXPECT_EQ(result.exitCode, 18) << c.name << "\n" << result;
        EXPECT_TRUE(result.err.contains(c.logged)) << c.name << "\n" << result;
        EXPECT_EQ(BatchRun::readBytes(box.path(c.marker)), QByteArray("keep")) << c.name;
        EXPECT_TRUE(statusFiles(box).isEmpty()) << c.name << ": " << statusFiles(box).join(' ').toStdString();
    }
}

TEST(BatchDsdgen, TheArchiveHoldsTheSourcesWithoutInternalFoldersAndTheEncipheredDescriptor)
{
    BATCH_REQUIRES_EXECUTABLE();
    Sandbox box;
    DefinitionSources sources(box);
    // write() returns the descriptor's bytes, kept here to compare with the deciphered archive
    // entry. The three spellings of "internal" show that the folder is skipped whatever its case
    // and at any depth; the hidden file must be missing from the archive too.
    const QByteArray descriptor =
        sources.write(QStringLiteral("def"), withComponent(QStringLiteral("def")),
                      {cabinet, piston,
                       {QStringLiteral("presets.ddd"), ArchiveFixture::makeDdd({})},
                       {QStringLiteral("internal/notes.txt"), "n"},
                       {QStringLiteral("geo/INTERNAL/raw.txt"), "r"},
                       {QStringLiteral("geo/Internal/raw.txt"), "r"},
                       {QStringLiteral(".hidden"), "h"}});
    // What an earlier build left in the scratch folder is wiped first.
    BatchRun::writeBytes(box.path(QStringLiteral("dsd_forge/def/stale.txt")), "old");

    const BatchRun::Result first = sources.build(QStringLiteral("def"));
    ASSERT_EQ(first.exitCode, 0) << first;
    EXPECT_TRUE(first.err.contains(QStringLiteral("DSD Validation successful!"))) << first;
    EXPECT_TRUE(first.err.contains(QStringLiteral("skipping 'internal' folder under"))) << first;
    const QString archive = box.path(QStringLiteral("def.tvsd"));
    // Seven files besides the descriptor went in and three are left. The stale file's absence
    // shows that the scratch folder was emptied before the copy.
    EXPECT_EQ(zipFiles(archive), (QSet<QString>{QStringLiteral("speaker_library"), cabinet.first, piston.first,
                                                 QStringLiteral("presets.ddd")}));
    // The entry must differ from the plain descriptor and decipher to exactly the same bytes, so
    // the builder may not reformat the JSON.
    const QByteArray stored = zipEntry(archive, QStringLiteral("speaker_library"));
    EXPECT_NE(stored, descriptor);
    EXPECT_EQ(Tebik::PresetCipher::decrypt(stored), descriptor);
    // Only the final name is left: no ".building" or ".validating" file outlives a successful
    // build.
    EXPECT_EQ(statusFiles(box), QStringList{QStringLiteral("def.tvsd")});
    // The scratch folder goes with the build; the folder it was made in was there before.
    EXPECT_FALSE(QFileInfo::exists(box.path(QStringLiteral("dsd_forge/def"))));
    EXPECT_TRUE(QFileInfo::exists(box.path(QStringLiteral("dsd_forge"))));

    // With the build above this makes three. The second build moves the first archive to "(old)";
    // the third finds that name taken and moves the second archive to "(old 1)".
    ASSERT_EQ(sources.build(QStringLiteral("def")).exitCode, 0);
    ASSERT_EQ(sources.build(QStringLiteral("def")).exitCode, 0);
    // "(old 1)" sorts before "(old)" because a space comes before a closing bracket.
    EXPECT_EQ(statusFiles(box),
              (QStringList{QStringLiteral("def.tvsd"), QStringLiteral("def.tvsd (old 1)"), QStringLiteral("def.tvsd (old)")}));
}

// A rejected archive gives exit code 19, unlike the 18 of a build that couldn't be made, and is
// kept under the name ".broken" for inspection.
TEST(BatchDsdgen, ValidationRejectsMissingAndUnnecessaryFilesUnlessSkipped)
{
    BATCH_REQUIRES_EXECUTABLE();
    struct Case
    {
        const char *name;
        QJsonObject descriptor;
        QList<BatchRun::SourceFile> files;
        QString logged;
    };
    // The first descriptor has all its files plus one nothing refers to; the second names a data
    // file that was never written. The expected texts contain the list as Qt 6's debug output
    // prints it, with "QList(" in front.
    const Case cases[] = {
        {"unnecessary", withComponent(QStringLiteral("def")), {cabinet, piston, {QStringLiteral("notes.txt"), "n"}},
         QStringLiteral("There seem to be unnecessary files in the DSD: QList(\"notes.txt\")")},
        {"missing", withMeasurement(QJsonObject{{"measurement_id", "m1"}, {"dat_file", "m/m1.dat"}}), {},
         QStringLiteral("The following files seem to be missing from the DSD: QList(\"m/m1.dat\")")},
    };
    for (const Case &c : cases) {
        Sandbox box;
        DefinitionSources sources(box);
        sources.write(QStringLiteral("def"), c.descriptor, c.files);
        const BatchRun::Result rejected = sources.build(QStringLiteral("def"));
        EXPECT_EQ(rejected.exitCode, 19) << c.name << "\n" << rejected;
        EXPECT_TRUE(rejected.err.contains(c.logged)) << c.name << "\n" << rejected;
        EXPECT_EQ(statusFiles(box), QStringList{QStringLiteral("def.broken")}) << c.name;

        // A second rejection must not overwrite the first: the earlier archive moves to
        // "def.broken (old)".
        const BatchRun::Result again = sources.build(QStringLiteral("def"));
        EXPECT_EQ(again.exitCode, 19) << c.name;
        EXPECT_EQ(statusFiles(box), (QStringList{QStringLiteral("def.broken"), QStringLiteral("def.broken (old)")}))
            << c.name;

        // The same sources now pass with exit code 0 and get the final name, since the validation
        // step isn't entered at all.
        const BatchRun::Result skipped = sources.build(QStringLiteral("def"), {QStringLiteral("--skipValidation")});
        EXPECT_EQ(skipped.exitCode, 0) << c.name << "\n" << skipped;
        EXPECT_TRUE(skipped.err.contains(QStringLiteral("DSD is finished building. VALIDATION IS SKIPPED!")));
        EXPECT_FALSE(skipped.err.contains(QStringLiteral("Validating")));
        EXPECT_TRUE(QFile::exists(box.path(QStringLiteral("def.tvsd")))) << c.name;
    }
}

TEST(BatchDsdgen, MeasurementFoldersComeFromTheBalloonFolder)
{
    BATCH_REQUIRES_EXECUTABLE();
    Sandbox box;
    DefinitionSources sources(box);
    const QByteArray spk = ArchiveFixture::flatSpkFile();
    BatchRun::writeBytes(box.path(QStringLiteral("balloons/bal1/h000.spk")), spk);
    // A second balloon folder that the descriptor doesn't name; it must not turn up in the
    // archive.
    BatchRun::writeBytes(box.path(QStringLiteral("balloons/other/h000.spk")), spk);
    sources.write(QStringLiteral("def"), withMeasurement(QJsonObject{{"measurement_id", "m1"}, {"spk_dir", "bal1"}}),
                  {});

    // Runs before BALLOONDIR is added to the sandbox's environment, so the order of these two
    // builds matters. Validation is skipped throughout this test, which leaves the copying as the
    // only thing judged.
    const BatchRun::Result undefined = sources.build(QStringLiteral("def"), {QStringLiteral("--skipValidation")});
    EXPECT_EQ(undefined.exitCode, 18) << undefined;
    EXPECT_TRUE(undefined.err.contains(QStringLiteral("Please define BALLOONDIR before running."))) << undefined;

    box.env.insert(QStringLiteral("BALLOONDIR"), box.path(QStringLiteral("balloons")));
    const BatchRun::Result built = sources.build(QStringLiteral("def"), {QStringLiteral("--skipValidation")});
    ASSERT_EQ(built.exitCode, 0) << built;
    EXPECT_TRUE(built.err.contains(QStringLiteral("copy balloon:::  bal1"))) << built;
    EXPECT_EQ(zipFiles(box.path(QStringLiteral("def.tvsd"))),
              (QSet<QString>{QStringLiteral("speaker_library"), QStringLiteral("bal1/h000.spk")}));
    EXPECT_EQ(zipEntry(box.path(QStringLiteral("def.tvsd")), QStringLiteral("bal1/h000.spk")), spk);

    // A measurement folder must not lead out of the scratch folder.
    sources.write(QStringLiteral("def"), withMeasurement(QJsonObject{{"measurement_id", "m1"}, {"spk_dir", "../other"}}),
                  {});
    // Seen from the scratch folder dsd_forge/def, "../other" would land in dsd_forge/other, so
    // that folder must not exist afterwards.
    const BatchRun::Result escaping = sources.build(QStringLiteral("def"), {QStringLiteral("--skipValidation")});
    EXPECT_EQ(escaping.exitCode, 18) << escaping;
    EXPECT_FALSE(QDir(box.path(QStringLiteral("dsd_forge/other"))).exists());
}

// Calls the function directly and needs no installed program. The first free name is taken: "1"
// goes to "(old)", "2" to "(old 1)" and "3" to "(old 2)", so a higher number means a newer copy.
TEST(BatchDsdgen, MoveReplacingKeepsEveryOlderTarget)
{
    QTemporaryDir dir;
    const QString target = dir.filePath(QStringLiteral("t.tvsd"));
    for (const char *content : {"1", "2", "3", "4"}) {
        const QString file = dir.filePath(QStringLiteral("new"));
        BatchRun::writeBytes(file, content);
        ASSERT_TRUE(Zuv::moveReplacing(file, target));
    }
    EXPECT_EQ(BatchRun::readBytes(target), QByteArray("4"));
    EXPECT_EQ(BatchRun::readBytes(target + QStringLiteral(" (old)")), QByteArray("1"));
    EXPECT_EQ(BatchRun::readBytes(target + QStringLiteral(" (old 1)")), QByteArray("2"));
    EXPECT_EQ(BatchRun::readBytes(target + QStringLiteral(" (old 2)")), QByteArray("3"));
    // Even when the source is absent and false is returned, the current target has been set aside,
    // so its content "4" is found under "(old 3)".
    EXPECT_FALSE(Zuv::moveReplacing(dir.filePath(QStringLiteral("absent")), target));
    EXPECT_EQ(BatchRun::readBytes(target + QStringLiteral(" (old 3)")), QByteArray("4"));
}

TEST(BatchDsdgen, DsdgenAndSuffixesRunInOrderAndEndWithTheSuffixCode)
{
    BATCH_REQUIRES_EXECUTABLE();
    Sandbox box;
    DefinitionSources sources(box);
    // The extra file makes validation reject the build, so the two modes would end with different
    // exit codes: 19 and 0.
    sources.write(QStringLiteral("def"), withComponent(QStringLiteral("def")), {cabinet, piston, {"extra.txt", "x"}});
    const BatchRun::Result result = sources.build(QStringLiteral("def"), {QStringLiteral("--suffixes")});
    EXPECT_EQ(result.exitCode, 0) << result;
    EXPECT_TRUE(QFile::exists(box.path(QStringLiteral("def.broken"))));
    // The rejected build's 19 is followed by the suffix mode's 0.
    EXPECT_TRUE(result.err.contains(QStringLiteral("There seem to be unnecessary files in the DSD:"))) << result;
    // The suffix listing goes to standard output while the build's log goes to standard error, so
    // the listing can be checked from its first character.
    EXPECT_TRUE(result.out.startsWith("{\n    \"cuscon-definition\"")) << result;
}
