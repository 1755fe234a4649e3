/*
 * Writes small archives with preset files and a JSON index, loads them through Amp2GlobalPresetLib
 * and compares what comes out. The index holds a changelog whose add, replace and remove steps are
 * replayed in order to give the final preset list. The fixture keeps the preset files by letter
 * and takes both archive contents and checksums from that one map, so the two disagree only where
 * a test swaps a file or a checksum. Loading throws on a fault, which the failure tests compare by
 * message; checksums play no part until verifyHashes() is called.
 */
#include "tebil/speakerdefs/presetlibs/amp2globalpresetlib.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/jsonjp.h"
#include "tebik/preset/tree/tiaddr.h"

#include "archivefixture.h"
#include "logcapture.h"
#include "testutil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace ArchiveFixture;
using Tebil::Amp2GlobalPresetLib;

namespace {

const Tebik::TIAddr nameAddress = Tebik::TIAddr::fromString(QStringLiteral("/device/name"));

// The name inside a preset tells which file it was loaded from: "B" means lib/b.xml. The tests use
// it to check contents apart from the ids, which come from the index.
QString nameOf(const Tebik::DPreset *preset)
{
    return preset->value(nameAddress).toString();
}

/*!
 * An archive holding preset files "lib/a.xml" .. "lib/d.xml" (named "A" ..
 * "D") and an index file whose changes refer to them by letter.
 */
class Amp2GlobalPresetLibTest : public ::testing::Test
{
public:
    // Fills the map before a test body runs, since change() computes its checksums from it and
    // writeLibArchive() its entries.
    Amp2GlobalPresetLibTest()
    {
        for (const char *letter : {"a", "b", "c", "d"})
            mFiles.insert(QString::fromLatin1(letter), modulePresetXml(QString::fromLatin1(letter).toUpper()));
    }

    //! A change of the file of that letter, with its real checksum.
    QJsonObject change(const QString &kind, const QString &letter, const QString &id) const
    {
        // The file name is relative to the folder of the index: "a.xml" is looked up as
        // "lib/a.xml" for an index at "lib/index.json". Callers overwrite or remove single keys of
        // the returned object to make a faulty or unusual change.
        return QJsonObject{{"fnam", letter + ".xml"}, {"change", kind}, {"checksum", md5Hex(mFiles.value(letter))},
                           {"id", id}};
    }

    // Public and static, like change() public, because the fault table below calls it from lambdas
    // outside the class. The description key is left out when there is no text, so plain entries
    // also show that it is optional.
    static QJsonObject entry(int version, const QJsonArray &presets, const QStringList &description = {})
    {
        QJsonObject object{{"lib_version", version}, {"presets", presets}};
        if (!description.isEmpty())
            object["description"] = QJsonArray::fromStringList(description);
        return object;
    }

protected:
    //! Writes the archive with the preset files and the index (under indexFile) and returns its path.
    QString writeLibArchive(const QJsonValue &changelog, const QString &indexFile = QStringLiteral("lib/index.json"),
                            const QMap<QString, QByteArray> &replacedFiles = {})
    {
        // The index path can vary, but the preset files go under "lib/" regardless.
        QList<Entry> entries{{indexFile, QJsonDocument(QJsonObject{{"format", "extra_preset_lib_index"},
                                                                   {"changelog", changelog}})
                                             .toJson()}};
        // A replacement changes only the bytes stored in the archive. The checksums in the
        // changelog still come from mFiles, which is how a test gets a hash mismatch.
        for (auto it = mFiles.constBegin(); it != mFiles.constEnd(); ++it)
            entries << Entry{"lib/" + it.key() + ".xml", replacedFiles.value(it.key(), it.value())};
        // The counter gives each archive its own name, so a test can write several and an earlier
        // one is not overwritten while a library still refers to it.
        const QString path = mDir.filePath(QStringLiteral("lib%1.tvsd").arg(++mArchives));
        writeZip(path, entries);
        return path;
    }

    // Supplies the path that error messages are built from: a bad key in this object is reported
    // under "speaker_library::$.extra_preset_libs[0]".
    static Tebik::JsonObjectJP element(const QJsonObject &object)
    {
        return Tebik::JsonObjectJP{object, Tebik::JsonPath{QStringLiteral("speaker_library"),
                                                           {QStringLiteral("extra_preset_libs"), 0}}};
    }

    static QJsonObject defaultElement(const QString &indexFile = QStringLiteral("lib/index.json"))
    {
        return QJsonObject{{"dsp_type_id", 176}, {"index_file", indexFile}, {"model_ids", QJsonArray{1}}};
    }

    // The constructor does the whole load and throws when it fails, so failure tests wrap this
    // call in messageOf().
    std::unique_ptr<Amp2GlobalPresetLib> load(const QString &archivePath, const QJsonObject &object = defaultElement())
    {
        return std::make_unique<Amp2GlobalPresetLib>(element(object), archivePath, &repository());
    }

    // Reads the ids from the replayed index, while namesOf() reads the loaded presets. Comparing
    // both shows that the two lists keep the same order.
    static QStringList idsOf(const Amp2GlobalPresetLib &lib)
    {
        QStringList ids;
        for (const auto &ref : lib.index().presetRefs)
            ids << ref.id;
        return ids;
    }

    static QStringList namesOf(const Amp2GlobalPresetLib &lib)
    {
        QStringList names;
        for (const Tebik::DPreset *preset : lib.presets())
            names << nameOf(preset);
        return names;
    }

    // Deletes the archives together with the fixture object, so each test starts with an empty
    // folder.
    QTemporaryDir mDir;
    QMap<QString, QByteArray> mFiles;
    int mArchives = 0;
};

TEST_F(Amp2GlobalPresetLibTest, ReadsTheElementAndLoadsThePresetsInLibraryOrder)
{
    // The ids are out of step with the letters on purpose: order must follow the changelog,
    // neither the file names nor the ids. The versions jump from 0 to 4, as they need to ascend
    // but not to be consecutive.
    const QString path = writeLibArchive(QJsonArray{
        entry(0, {change("add", "b", "second"), change("add", "a", "first")}, {"Initial release"}),
        entry(4, {change("add", "c", "third")}, {"Adds C", "and more"}),
    });
    QJsonObject object = defaultElement();
    object["dsp_type_id"] = 273;
    // The repeated 2 collapses, since the ids are kept as a set.
    object["model_ids"] = QJsonArray{2, 2, 9};
    const auto lib = load(path, object);
    EXPECT_EQ(lib->dspTypeId(), 273u);
    EXPECT_EQ(lib->modelIds(), (QSet<quint16>{2, 9}));
    EXPECT_EQ(lib->archivePath(), path);
    EXPECT_EQ(lib->indexDir(), "lib");
    EXPECT_EQ(lib->version(), 4);
    EXPECT_EQ(idsOf(*lib), (QStringList{"second", "first", "third"}));
    EXPECT_EQ(namesOf(*lib), (QStringList{"B", "A", "C"}));
    ASSERT_EQ(lib->presetCount(), 3);
    EXPECT_EQ(nameOf(lib->presetAt(2)), "C");
    // Preset files come first, in library order, and the index file last.
    EXPECT_EQ(lib->usedFiles(), (QStringList{"lib/b.xml", "lib/a.xml", "lib/c.xml", "lib/index.json"}));
    EXPECT_TRUE(lib->verifyHashes());
    EXPECT_EQ(*lib->changelogDescriptions(),
              (QMap<int, QStringList>{{0, {"Initial release"}}, {4, {"Adds C", "and more"}}}));
}

TEST_F(Amp2GlobalPresetLibTest, PositionsOutsideTheListAreOutOfRange)
{
    const auto lib = load(writeLibArchive(QJsonArray{entry(1, {change("add", "a", "x"), change("add", "b", "y")})}));
    EXPECT_EQ(nameOf(lib->presetAt(0)), "A");
    EXPECT_EQ(nameOf(lib->presetAt(1)), "B");
    // The positions just outside both ends of a list of two. The text of the exception is compared
    // too, so it is part of the expected behaviour.
    for (int position : {-1, 2}) {
        SCOPED_TRACE(position);
        try {
            lib->presetAt(position);
            ADD_FAILURE() << "no exception";
        } catch (const std::out_of_range &e) {
            EXPECT_STREQ(e.what(), "invalid vector subscript");
        }
    }
}

TEST_F(Amp2GlobalPresetLibTest, ModelIdsKeepTheirLowSixteenBitsAndNonNumbersCountAsZero)
{
    const QString path = writeLibArchive(QJsonArray{entry(0, {})});
    struct Case
    {
        // 65543 is 65536 + 7 and keeps 7 in its low sixteen bits; -1 becomes 65535. Text and
        // fractions count as 0, and so does 4294967303: it does not fit an int, so it is no number
        // here instead of being cut down to 7.
        QJsonValue value;
        quint16 expected;
    } cases[] = {{7, 7}, {7.0, 7}, {65536 + 7, 7}, {"7", 0}, {7.5, 0}, {-1, 65535}, {4294967296.0 + 7, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QJsonDocument(QJsonArray{c.value}).toJson(QJsonDocument::Compact).toStdString());
        QJsonObject object = defaultElement();
        object["model_ids"] = QJsonArray{c.value};
        EXPECT_EQ(load(path, object)->modelIds(), QSet<quint16>{c.expected});
    }
}

TEST_F(Amp2GlobalPresetLibTest, DuplicateIdsAreKeptAndRemoveTakesTheFirst)
{
    // Both "a" and "b" are added as "x". The remove drops the first of them, the preset A, and
    // leaves B under the same id.
    const auto lib = load(writeLibArchive(QJsonArray{
        entry(0, {change("add", "a", "x"), change("add", "b", "x"), change("add", "c", "z")}),
        entry(1, {change("remove", "a", "x")}),
    }));
    EXPECT_EQ(idsOf(*lib), (QStringList{"x", "z"}));
    EXPECT_EQ(namesOf(*lib), (QStringList{"B", "C"}));
}

TEST_F(Amp2GlobalPresetLibTest, ReplaceKeepsThePositionAndRenamesOnlyWithANewId)
{
    // The preset "y" starts as A, becomes C in version 1, D in version 2 and B in version 3, where
    // it is also renamed to "w". An empty new_id or one that is not text leaves the id alone.
    QJsonObject keep = change("replace", "c", "y");
    keep["new_id"] = "";
    QJsonObject nonText = change("replace", "d", "y");
    nonText["new_id"] = 5;
    QJsonObject rename = change("replace", "b", "y");
    rename["new_id"] = "w";
    const auto lib = load(writeLibArchive(QJsonArray{
        entry(0, {change("add", "a", "x"), change("add", "a", "y"), change("add", "a", "z")}),
        entry(1, {change("replace", "b", "x"), keep}),
        entry(2, {nonText}),
        entry(3, {rename, change("remove", "a", "z")}),
        entry(4, {}),
    }));
    // "x" was replaced by B in place and "z" was removed, so two presets named B remain. The empty
    // last entry changes no preset but still raises the version to 4.
    EXPECT_EQ(idsOf(*lib), (QStringList{"x", "w"}));
    EXPECT_EQ(namesOf(*lib), (QStringList{"B", "B"}));
    EXPECT_EQ(lib->version(), 4);
    const auto &refs = lib->index().presetRefs;
    // A replace takes over the file name and checksum of the new file, not only its contents.
    EXPECT_EQ(refs[1].fnam, "b.xml");
    EXPECT_EQ(refs[1].checksum, md5Hex(mFiles.value("b")));
    // The changelog is kept whole after the replay, including the entry without changes.
    EXPECT_EQ(lib->index().changelog.size(), 5);
    EXPECT_EQ(lib->index().changelog[1].changes[1].type, Amp2GlobalPresetLib::ChangeType::Replace);
}

//! One index whose loading fails, and the message it fails with.
struct IndexFault
{
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char *name;
    // A function and not a value: the table is built before a fixture exists, and change() needs
    // the fixture's files for its checksums.
    std::function<QJsonValue(const Amp2GlobalPresetLibTest &)> changelog;
    const char *message;
};

class IndexFaultTest : public Amp2GlobalPresetLibTest, public ::testing::WithParamInterface<IndexFault>
{
};

TEST_P(IndexFaultTest, FailsWithTheFirstFault)
{
    const QString path = writeLibArchive(GetParam().changelog(*this));
    // The whole message is compared, so an index with two faults also fixes which one is reported.
    EXPECT_EQ(messageOf([&] { load(path); }), std::string("ConfigurationError: Couldn't parse ") + GetParam().message);
}

// The version rows show the starting point of the check: the first version is compared with -1, so
// 0 is accepted and -2 gives "-2 < -1".
INSTANTIATE_TEST_SUITE_P(
    Amp2GlobalPresetLib, IndexFaultTest,
    ::testing::Values(
        IndexFault{"changelog_missing", [](const auto &) { return QJsonValue(); },
                   "\"lib/index.json::$.changelog\": Expected an array."},
        IndexFault{"changelog_not_objects", [](const auto &) { return QJsonArray{1}; },
                   "\"lib/index.json::$.changelog\": Expected an array of objects."},
        IndexFault{"changelog_empty", [](const auto &) { return QJsonArray(); },
                   "\"extra_preset_lib_index:changelog\": Empty changelog."},
        IndexFault{"version_repeated", [](const auto &t) { return QJsonArray{t.entry(1, {}), t.entry(1, {})}; },
                   "\"extra_preset_lib_index\": Versions in changelog need to be ascending and positive: 1 < 1"},
        IndexFault{"first_version_negative", [](const auto &t) { return QJsonArray{t.entry(-2, {})}; },
                   "\"extra_preset_lib_index\": Versions in changelog need to be ascending and positive: -2 < -1"},
        IndexFault{"version_text",
                   [](const auto &) { return QJsonArray{QJsonObject{{"lib_version", "1"}, {"presets", QJsonArray()}}}; },
                   "\"lib/index.json::$.changelog[0].lib_version\": Expected an integer."},
        IndexFault{"presets_missing", [](const auto &) { return QJsonArray{QJsonObject{{"lib_version", 1}}}; },
                   "\"lib/index.json::$.changelog[0].presets\": Expected an array."},
        IndexFault{"description_not_strings",
                   [](const auto &) {
                       return QJsonArray{QJsonObject{{"lib_version", 1}, {"description", QJsonArray{1}}}};
                   },
                   "\"lib/index.json::$.changelog[0].description\": Expected an array of strings."},
        IndexFault{"change_kind_upper_case",
                   [](const auto &t) { return QJsonArray{t.entry(0, {t.change("Add", "a", "x")})}; },
                   "\"lib/index.json::$.changelog[0].presets[0]\": Unknown change type: Add"},
        IndexFault{"remove_without_checksum",
                   [](const auto &t) {
                       // A remove must carry a checksum although its file is not going to be used.
                       QJsonObject remove = t.change("remove", "a", "x");
                       remove.remove("checksum");
                       return QJsonArray{t.entry(0, {t.change("add", "a", "x")}), t.entry(1, {remove})};
                   },
                   "\"lib/index.json::$.changelog[1].presets[0].checksum\": Expected a string."},
        IndexFault{"later_entry_parsed_before_replay",
                   [](const auto &t) {
                       // Versions 2 and 1 are out of order, yet the missing presets of the third
                       // entry are reported: all entries are parsed before their versions are
                       // compared.
                       return QJsonArray{t.entry(2, {}), t.entry(1, {}), QJsonObject{{"lib_version", 3}}};
                   },
                   "\"lib/index.json::$.changelog[2].presets\": Expected an array."},
        IndexFault{"remove_of_removed_id",
                   [](const auto &t) {
                       // The first remove succeeds and empties the list, so the second finds no
                       // "x" and fails instead of being ignored.
                       return QJsonArray{t.entry(0, {t.change("add", "a", "x")}), t.entry(1, {t.change("remove", "a", "x")}),
                                         t.entry(2, {t.change("remove", "a", "x")})};
                   },
                   "\"extra_preset_lib_index\": remove refers to unknown preset: x"},
        IndexFault{"old_id_after_rename",
                   [](const auto &t) {
                       // The rename happens within version 0, so by version 1 only "y" exists and
                       // the old id counts as unknown.
                       QJsonObject rename = t.change("replace", "b", "x");
                       rename["new_id"] = "y";
                       return QJsonArray{t.entry(0, {t.change("add", "a", "x"), rename}),
                                         t.entry(1, {t.change("replace", "c", "x")})};
                   },
                   "\"extra_preset_lib_index\": replace refers to unknown preset: x"}),
    [](const ::testing::TestParamInfo<IndexFault> &info) { return std::string(info.param.name); });

TEST_F(Amp2GlobalPresetLibTest, ElementKeysAreReadWithTheirPath)
{
    const QString path = writeLibArchive(QJsonArray{entry(0, {})});
    struct Case
    {
        const char *key;
        QJsonValue value;
        const char *message;
    } cases[] = {
        {"dsp_type_id", "176", "\"speaker_library::$.extra_preset_libs[0].dsp_type_id\": Expected an integer."},
        {"index_file", QJsonValue(), "\"speaker_library::$.extra_preset_libs[0].index_file\": Expected a string."},
        {"model_ids", 1, "\"speaker_library::$.extra_preset_libs[0].model_ids\": Expected an array."},
        {"index_file", "lib/missing.json", "\"lib/missing.json\": cannot be opened"},
        {"index_file", "lib/a.xml", ": Failed parsing JSON:\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        QJsonObject object = defaultElement();
        // A null value in the table stands for a key that is absent, as setting it would store a
        // JSON null instead.
        if (c.value.isUndefined() || c.value.isNull())
            object.remove(c.key);
        else
            object[c.key] = c.value;
        const std::string message = messageOf([&] { load(path, object); });
        // A search and not an equality check, because some rows give only a part of the message.
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
    }
}

TEST_F(Amp2GlobalPresetLibTest, UnreadablePresetFilesFailTheLoad)
{
    // The id "x" is used twice, which is allowed, so the missing file is the only fault.
    QJsonObject unknownFile = change("add", "a", "x");
    unknownFile["fnam"] = "missing.xml";
    const QString missing = writeLibArchive(QJsonArray{entry(0, {change("add", "a", "x"), unknownFile})});
    EXPECT_EQ(messageOf([&] { load(missing); }),
              "ConfigurationError: Couldn't parse \"extra_preset_lib::preset\": lib/missing.xml could not be read");

    // The entry exists but its XML breaks off. It gives the same message as a missing file.
    const QString garbage = writeLibArchive(QJsonArray{entry(0, {change("add", "b", "x")})},
                                            QStringLiteral("lib/index.json"), {{"b", QByteArray("<?xml version")}});
    EXPECT_EQ(messageOf([&] { load(garbage); }),
              "ConfigurationError: Couldn't parse \"extra_preset_lib::preset\": lib/b.xml could not be read");
}

TEST_F(Amp2GlobalPresetLibTest, IndexAtTheArchiveRootNamesEntriesThatDoNotExist)
{
    // Preset files then resolve to "./a.xml", which no archive entry is called.
    QList<Entry> entries{{"index.json", QJsonDocument(QJsonObject{{"changelog", QJsonArray{entry(0, {change("add", "a", "x")})}}})
                                            .toJson()},
                         {"a.xml", mFiles.value("a")}};
    const QString path = mDir.filePath("root.tvsd");
    writeZip(path, entries);
    EXPECT_EQ(messageOf([&] { load(path, defaultElement("index.json")); }),
              "ConfigurationError: Couldn't parse \"extra_preset_lib::preset\": ./a.xml could not be read");

    // Without presets a root index loads, and its folder is ".".
    const QString empty = mDir.filePath("root-empty.tvsd");
    // No preset file has to be found here, so the "./" prefix does no harm.
    writeZip(empty, {{"index.json", QJsonDocument(QJsonObject{{"changelog", QJsonArray{entry(0, {})}}}).toJson()}});
    const auto lib = load(empty, defaultElement("index.json"));
    EXPECT_EQ(lib->indexDir(), ".");
    EXPECT_EQ(lib->usedFiles(), QStringList{"index.json"});
}

TEST_F(Amp2GlobalPresetLibTest, HashesAreCheckedOnlyByVerification)
{
    // A preset file changed after the index was written still loads.
    const QByteArray changed = modulePresetXml("Changed");
    const auto tampered = load(writeLibArchive(QJsonArray{entry(0, {change("add", "a", "x"), change("add", "b", "y")})},
                                               QStringLiteral("lib/index.json"), {{"b", changed}}));
    EXPECT_EQ(namesOf(*tampered), (QStringList{"A", "Changed"}));
    {
        // The capture starts after the load, so the message is known to come from verifyHashes().
        // It names the actual checksum first and the expected one second.
        ZuvTest::LogCapture log;
        EXPECT_FALSE(tampered->verifyHashes());
        EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Hash mismatch for lib/b.xml , is %1 should be %2")
                                                 .arg(md5Hex(changed), md5Hex(mFiles.value("b")))));
    }

    // The digits are right but in upper case: the comparison is case-sensitive, so the
    // verification fails.
    QJsonObject upper = change("add", "a", "x");
    upper["checksum"] = md5Hex(mFiles.value("a")).toUpper();
    EXPECT_FALSE(load(writeLibArchive(QJsonArray{entry(0, {upper})}))->verifyHashes());

    // A replaced file is verified against the checksum of the replacing change.
    const auto replaced = load(writeLibArchive(QJsonArray{
        entry(0, {change("add", "a", "x")}), entry(1, {change("replace", "c", "x")})}));
    EXPECT_TRUE(replaced->verifyHashes());
}

TEST_F(Amp2GlobalPresetLibTest, VerificationOfAVanishedArchiveFailsWithoutThrowing)
{
    const QString path = writeLibArchive(QJsonArray{entry(0, {change("add", "a", "x")})});
    const auto lib = load(path);
    // The archive goes after the load. Verification has to read it again and fails, while the
    // presets already loaded stay usable, as the last check shows.
    ASSERT_TRUE(QFile::remove(path));
    ZuvTest::LogCapture log;
    EXPECT_FALSE(lib->verifyHashes());
    EXPECT_TRUE(log.contains(QtDebugMsg, "Failed reading lib/a.xml : ConfigurationError: Couldn't parse "
                                         "\"lib/a.xml\": cannot be opened"));
    EXPECT_EQ(nameOf(lib->presetAt(0)), "A");
}

} // namespace
