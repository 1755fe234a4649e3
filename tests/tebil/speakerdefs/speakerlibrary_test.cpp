/*
 * Exercises SpeakerLibrary on archives the tests write themselves: a descriptor is built as JSON,
 * altered, packed into a temporary file and given to loadDescriptor(), after which getters, thrown
 * messages or the captured log are compared. Loading registers a summary first and then fills in
 * the parts step by step, so a failed load leaves earlier parts behind and the record incomplete.
 * Preset databases and extra preset libraries are taken over when a repository was passed in,
 * hence the choice between nullptr and repository(). Measurements load later, on request, through
 * a replaceable loader that the last fixture controls by hand.
 */
#include "tebil/speakerdefs/presetlibs/amp2globalpresetlib.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "tebil/speakerdefs/presetlibs/xovpresetlibdescription.h"

#include "tebil/db/dbmanager.h"
#include "tebil/db/models/presetlistsqlmodel.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/util/exception.h"

#include "archivefixture.h"
#include "logcapture.h"
#include "testutil.h"
#include "waituntil.h"

#include <QDir>
#include <QFileInfo>
#include <QFutureInterface>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUuid>

#include <functional>

using namespace ArchiveFixture;
using Tebil::SpeakerLibrary;

namespace {

QJsonArray idObjects(const char *key, const QStringList &ids)
{
    QJsonArray array;
    for (const QString &id : ids)
        array.append(QJsonObject{{key, id}});
    return array;
}

//! Systems of a category that reads nothing beyond its name and maker.
QJsonArray systemObjects(const QStringList &ids)
{
    QJsonArray array;
    for (const QString &id : ids)
        array.append(QJsonObject{{"speaker_system_id", id}, {"name", "S"}, {"manufacturer", "M"}, {"system_category", 9}});
    return array;
}

// Each test gets a fresh fixture and so its own temporary folder, which QTemporaryDir removes at
// the end. Archives of one test are unseen by the others, and short names such as a.tvsd can be
// reused.
class SpeakerLibraryTest : public ::testing::Test
{
protected:
    QString archive(const QString &name, const QJsonObject &descriptor, const QList<Entry> &more = {})
    {
        const QString path = mDir.filePath(name);
        writeArchive(path, descriptor, more);
        return path;
    }

    QTemporaryDir mDir;
};

//! One descriptor fault and the message that reading it must end with.
struct FaultCase
{
    // Becomes the suffix of the generated test name, so it must be unique in the suite and keep to
    // letters, digits and underscores.
    const char *name;
    std::function<void(QJsonObject &)> change;
    const char *message;
};

// WithParamInterface is added instead of deriving from TestWithParam, because the fixture is
// already a ::testing::Test and a second such base would be ambiguous.
class DescriptorFaults : public SpeakerLibraryTest, public ::testing::WithParamInterface<FaultCase>
{
};

} // namespace

// The entire message is compared, which also proves which fault is met first when a row has
// several: reading stops at that one and later keys go unreported.
TEST_P(DescriptorFaults, FirstFaultInReadingOrderWins)
{
    QJsonObject descriptor = minimalDescriptor();
    descriptor["speaker_components"] = minimalComponents({"~.c"});
    GetParam().change(descriptor);
    const QString path = archive("a.tvsd", descriptor);
    SpeakerLibrary library(nullptr);
    EXPECT_EQ(messageOf([&] { library.loadDescriptor(path); }),
              std::string("ConfigurationError: Couldn't parse ") + GetParam().message);
}

// Rows with one fault pin path and wording; rows that remove several keys pin the reading order.
// The vendor rows take 256 and -1, the neighbours of the byte range, while 255 is accepted by a
// later test. A version given as the text "3" is not converted to a number.
INSTANTIATE_TEST_SUITE_P(
    SpeakerLibrary, DescriptorFaults,
    ::testing::Values(
        FaultCase{"components_missing", [](QJsonObject &d) { d.remove("speaker_components"); },
                  "\"speaker_library::$.speaker_components\": Expected an array."},
        FaultCase{"components_before_everything",
                  [](QJsonObject &d) {
                      // With three required keys gone the message still names speaker_components,
                      // so the component list is read before the systems and dsd_id.
                      d.remove("speaker_components");
                      d.remove("speaker_systems");
                      d.remove("dsd_id");
                  },
                  "\"speaker_library::$.speaker_components\": Expected an array."},
        FaultCase{"component_not_object", [](QJsonObject &d) { d["speaker_components"] = QJsonArray{1}; },
                  "\"speaker_library::$.speaker_components\": Expected an array of objects."},
        FaultCase{"systems_before_dsd_id",
                  [](QJsonObject &d) {
                      d.remove("speaker_systems");
                      d.remove("dsd_id");
                  },
                  "\"speaker_library::$.speaker_systems\": Expected an array."},
        FaultCase{"frames_not_array", [](QJsonObject &d) { d["frames"] = 5; },
                  "\"speaker_library::$.frames\": Expected an array."},
        FaultCase{"dsd_id_missing", [](QJsonObject &d) { d.remove("dsd_id"); },
                  "\"speaker_library::$.dsd_id\": Expected a string."},
        FaultCase{"version_text", [](QJsonObject &d) { d["version"] = "3"; },
                  "\"speaker_library::$.version\": Expected an integer."},
        FaultCase{"vendor_256", [](QJsonObject &d) { d["vendor_id"] = 256; },
                  "\"speaker_library::$.vendor_id\": Expected VendorId"},
        FaultCase{"vendor_minus_1", [](QJsonObject &d) { d["vendor_id"] = -1; },
                  "\"speaker_library::$.vendor_id\": Expected VendorId"},
        FaultCase{"component_id_missing", [](QJsonObject &d) { d["speaker_components"] = QJsonArray{QJsonObject{}}; },
                  "\"speaker_library::$.speaker_components[0].component_id\": Expected a string."},
        FaultCase{"format_5_before_filters",
                  [](QJsonObject &d) {
                      // Version 4 is the highest one accepted. The check must come before the
                      // filters are read; otherwise a newer format would fail with a misleading
                      // complaint about a missing array.
                      d["format_version"] = 5;
                      d.remove("filters");
                  },
                  "\"config\": Found format_version 5, supported is <= 4"},
        FaultCase{"dont_check_ids_text", [](QJsonObject &d) { d["dont_check_ids"] = "yes"; },
                  "\"speaker_library::$.dont_check_ids\": Expected a boolean."},
        FaultCase{"filters_missing", [](QJsonObject &d) { d.remove("filters"); },
                  "\"speaker_library::$.filters\": Expected an array."},
        FaultCase{"measurements_missing", [](QJsonObject &d) { d.remove("measurements"); },
                  "\"speaker_library::$.measurements\": Expected an array."},
        FaultCase{"measurement_without_id", [](QJsonObject &d) { d["measurements"] = QJsonArray{QJsonObject{}}; },
                  "\"speaker_library::$.measurements[0].measurement_id\": Expected a string."},
        FaultCase{"filterset_checked_locally",
                  [](QJsonObject &d) {
                      d["filtersets"] = QJsonArray{QJsonObject{{"filterset_id", "a b"}, {"name", "n"}, {"filtermap", QJsonObject()}}};
                  },
                  "\"speaker_library::$.filtersets[0].filterset_id\": Id \"a b\" contains illegal characters "
                  "(allowed are [a-zA-Z0-9_.+-])"},
        FaultCase{"xov_not_object", [](QJsonObject &d) { d["xov_preset_lib"] = 3; },
                  "\"speaker_library::$.xov_preset_lib\": Expected an object."},
        FaultCase{"xov_without_signatures",
                  [](QJsonObject &d) {
                      // manufacturers is present so that the missing signature list is what fails,
                      // and the path shows the key inside the nested object.
                      d["xov_preset_lib"] = QJsonObject{{"manufacturers", QJsonArray()}};
                  },
                  "\"speaker_library::$.xov_preset_lib.ddd_signatures\": Expected an array."}),
    [](const ::testing::TestParamInfo<FaultCase> &info) { return std::string(info.param.name); });

TEST_F(SpeakerLibraryTest, SummaryIsRegisteredBeforeTheFormatCheck)
{
    QJsonObject descriptor = minimalDescriptor();
    // Version 5 stops the load after the summary was stored and before components are, which
    // separates the two stages.
    descriptor["format_version"] = 5;
    descriptor["speaker_components"] = minimalComponents({"~.c1", "other.c2"});
    descriptor["speaker_systems"] = systemObjects({"~.s"});
    descriptor["frames"] = idObjects("component_id", {"~.f"});
    const QString path = archive("a.tvsd", descriptor);
    SpeakerLibrary library(nullptr);
    EXPECT_THROW(library.loadDescriptor(path), Tebik::UnsupportedFormatVersion);

    const Tebil::DsdInfo::Entry entry = library.dsdInfoFor("ab");
    EXPECT_EQ(entry.dsdId, "ab");
    EXPECT_EQ(entry.name, "Minimal");
    EXPECT_EQ(entry.version, 3);
    EXPECT_EQ(entry.vendorId, 4);
    // ~ is replaced by the dsd id, so ~.c1 becomes ab.c1. The foreign id other.c2 is listed
    // unchanged, because the summary does not check ids.
    EXPECT_EQ(entry.componentIds, (QStringList{"ab.c1", "other.c2"}));
    EXPECT_EQ(entry.frameIds, QStringList{"ab.f"});
    EXPECT_EQ(entry.systemIds, QStringList{"ab.s"});
    EXPECT_EQ(entry.library, &library);
    EXPECT_FALSE(entry.complete);
    EXPECT_EQ(library.filePath("ab"), path);
    // An unknown component comes back as an object with an empty id, not as an error; here it
    // proves that no full component was stored.
    EXPECT_TRUE(library.component("ab.c1").id().isEmpty());
}

TEST_F(SpeakerLibraryTest, CompleteLoadReturnsIdAndVendor)
{
    QJsonObject descriptor = minimalDescriptor();
    // 255 is the highest vendor id accepted. The numeric name below is read as an empty string and
    // the missing format_version is tolerated, unlike version, which must be an integer.
    descriptor["vendor_id"] = 255;
    descriptor["name"] = 17;
    descriptor.remove("format_version");
    descriptor["speaker_components"] = minimalComponents({"~.c1"});
    descriptor["speaker_systems"] = systemObjects({"~.s1"});
    const QString path = archive("a.tvsd", descriptor);
    SpeakerLibrary library(nullptr);
    const auto result = library.loadDescriptor(path);
    EXPECT_EQ(result.first, "ab");
    EXPECT_EQ(result.second, 255);
    const Tebil::DsdInfo::Entry entry = library.dsdInfoFor("ab");
    EXPECT_TRUE(entry.complete);
    EXPECT_EQ(entry.name, "");
    EXPECT_EQ(library.component("ab.c1").id(), "ab.c1");
    EXPECT_EQ(library.component("ab.c1").dsdId(), "ab");
    EXPECT_EQ(library.system("ab.s1").id(), "ab.s1");
    // An id that was not loaded gives a record with complete false and vendorId 255 instead of an
    // error, so callers have to look at complete before using the rest.
    EXPECT_FALSE(library.dsdInfoFor("zz").complete);
    EXPECT_EQ(library.dsdInfoFor("zz").vendorId, 255);
    EXPECT_TRUE(library.filePath("zz").isEmpty());
}

namespace {

struct IdCheckCase
{
    const char *name;
    QJsonValue formatVersion; // undefined: absent
    QJsonValue dontCheckIds;  // undefined: absent
    bool checked;
};

class IdChecks : public SpeakerLibraryTest, public ::testing::WithParamInterface<IdCheckCase>
{
};

} // namespace

TEST_P(IdChecks, FormatVersionDecidesWhetherGlobalIdsAreChecked)
{
    const IdCheckCase &c = GetParam();
    QJsonObject descriptor = minimalDescriptor();
    descriptor.remove("format_version");
    if (!c.formatVersion.isUndefined())
        descriptor["format_version"] = c.formatVersion;
    if (!c.dontCheckIds.isUndefined())
        descriptor["dont_check_ids"] = c.dontCheckIds;
    // The blank makes this id illegal, so a throw tells that the check ran. With the check off the
    // load completes, and ~ is still replaced by ab.
    descriptor["speaker_components"] = minimalComponents({"~.with blank"});
    const QString path = archive("a.tvsd", descriptor);
    SpeakerLibrary library(nullptr);
    if (c.checked) {
        EXPECT_THROW(library.loadDescriptor(path), Tebik::ConfigurationErrorJP);
        EXPECT_FALSE(library.dsdInfoFor("ab").complete);
    } else {
        library.loadDescriptor(path);
        EXPECT_EQ(library.component("ab.with blank").id(), "ab.with blank");
    }
}

// Without dont_check_ids the check starts at format_version 3; a missing version or the text "3"
// leaves it off. When dont_check_ids is given it wins in both directions: false turns the check on
// for version 2, true turns it off for version 4.
INSTANTIATE_TEST_SUITE_P(SpeakerLibrary, IdChecks,
                         ::testing::Values(IdCheckCase{"absent", QJsonValue::Undefined, QJsonValue::Undefined, false},
                                           IdCheckCase{"text_3", "3", QJsonValue::Undefined, false},
                                           IdCheckCase{"v2", 2, QJsonValue::Undefined, false},
                                           IdCheckCase{"v3", 3, QJsonValue::Undefined, true},
                                           IdCheckCase{"v4", 4, QJsonValue::Undefined, true},
                                           IdCheckCase{"v2_checks_on", 2, false, true},
                                           IdCheckCase{"v4_checks_off", 4, true, false}),
                         [](const ::testing::TestParamInfo<IdCheckCase> &info) { return std::string(info.param.name); });

TEST_F(SpeakerLibraryTest, FramesAndSystemsIdsAreCheckedAsGlobalIds)
{
    QJsonObject descriptor = minimalDescriptor();
    descriptor["speaker_components"] = minimalComponents({"~.c"});
    descriptor["frames"] = QJsonArray{QJsonObject{{"component_id", "~.f"}, {"frame_category", 0}, {"name", "F"},
                                                  {"weight", 1}, {"cabinet", "f.geom"},
                                                  {"next_pivot", QJsonArray{0, 0, 0}}, {"pin_points", QJsonArray()}}};
    // other.s2 starts with neither ab nor ~ and is the second entry, so ab.s1 is already stored
    // when the failure comes.
    descriptor["speaker_systems"] = systemObjects({"~.s1", "other.s2"});
    // The same foreign prefix is accepted for a filter set, which is held to no such start.
    // Finding the set after the failure also shows that filter sets are read before systems.
    descriptor["filtersets"] = QJsonArray{QJsonObject{{"filterset_id", "other.fs"}, {"name", "F"}, {"filtermap", QJsonObject()}}};
    const QString path = archive("a.tvsd", descriptor, {{"f.geom", R"({"format_version":1,"edges":[]})"}});
    SpeakerLibrary library(nullptr);
    EXPECT_EQ(messageOf([&] { library.loadDescriptor(path); }),
              "ConfigurationError: Couldn't parse \"speaker_library::$.speaker_systems[1].speaker_system_id\": "
              "Global id must start with dsd_id or ~");
    // Everything before the failing system stays, the record stays incomplete.
    EXPECT_FALSE(library.dsdInfoFor("ab").complete);
    EXPECT_EQ(library.component("ab.c").id(), "ab.c");
    EXPECT_EQ(library.frameDescription("ab.f").id(), "ab.f");
    EXPECT_EQ(library.system("ab.s1").id(), "ab.s1");
    EXPECT_EQ(library.filterset("other.fs").name, "F");
}

TEST_F(SpeakerLibraryTest, SecondArchiveWithTheSameIdReplacesAndFilterSetsMerge)
{
    QJsonObject first = minimalDescriptor();
    first["speaker_components"] = minimalComponents({"~.c1", "~.c2"});
    first["filtersets"] = QJsonArray{QJsonObject{{"filterset_id", "~.fs"}, {"name", "One"},
                                                 {"filtermap", QJsonObject{{"a", "f1"}, {"b", "f2"}}}}};
    first["measurements"] = QJsonArray{QJsonObject{{"measurement_id", "m"}, {"dat_file", "one.dat"}}};
    QJsonObject second = minimalDescriptor();
    second["name"] = "Second";
    second["speaker_components"] = minimalComponents({"~.c1"});
    second["filtersets"] = QJsonArray{QJsonObject{{"filterset_id", "~.fs"}, {"name", "Two"},
                                                  {"filtermap", QJsonObject{{"b", "g2"}, {"c", 7}}}}};
    second["measurements"] = QJsonArray{QJsonObject{{"measurement_id", "m"}, {"dat_file", "two.dat"}}};

    SpeakerLibrary library(nullptr);
    library.loadDescriptor(archive("1.tvsd", first));
    const QString secondPath = archive("2.tvsd", second);
    library.loadDescriptor(secondPath);

    EXPECT_EQ(library.filePath("ab"), secondPath);
    EXPECT_EQ(library.dsdInfoFor("ab").name, "Second");
    EXPECT_EQ(library.dsdInfoFor("ab").componentIds, QStringList{"ab.c1"});
    // componentIds lists the latest descriptor's components, while component() still finds those
    // of earlier loads, so the two can differ.
    EXPECT_EQ(library.component("ab.c2").id(), "ab.c2") << "nothing is removed";
    EXPECT_EQ(library.measurementDataFiles("ab"), QStringList{"two.dat"});
    // Filter sets merge key by key and the first archive has priority: the name stays One, b keeps
    // f2 although the second archive says g2, and the new key c is added. Its value 7 is no string
    // and becomes an empty one.
    const Tebil::FilterSet set = library.filterset("ab.fs");
    EXPECT_EQ(set.name, "One");
    EXPECT_EQ(set.filterMap, (QMap<QString, QString>{{"a", "f1"}, {"b", "f2"}, {"c", ""}}));
}

TEST_F(SpeakerLibraryTest, FileListsFollowTheDescriptor)
{
    QJsonObject descriptor = minimalDescriptor();
    // The entries come as m2, m3, m1, so the sorted lists further down cannot stem from descriptor
    // order. m3 names a folder, which adds no file to either list and leads to the warning checked
    // below.
    descriptor["measurements"] = QJsonArray{
        QJsonObject{{"measurement_id", "m2"}, {"dat_file", "meas/b.dat"}},
        QJsonObject{{"measurement_id", "m3"}, {"spk_dir", "meas/spk"}},
        QJsonObject{{"measurement_id", "m1"}, {"dat_file", "meas/a.dat"}},
    };
    descriptor["extra_preset_libs"] = QJsonArray{
        QJsonObject{{"dsp_type_id", 176}, {"index_file", "lib/index.json"}, {"model_ids", QJsonArray{1}}}};
    const Entry preset{"lib/p.xml", modulePresetXml("P")};
    const QString path = archive("a.tvsd", descriptor,
                                 {{"meas/", {}}, {"meas/a.dat", "a"}, {"meas/b.dat", "b"},
                                  presetLibIndex("lib/index.json", 3, {{"p.xml", preset.second}}), preset});
    // Extra preset libraries are read when a repository is set; with nullptr the lib/ entries
    // would be absent from the lists.
    SpeakerLibrary library(&repository());
    ZuvTest::LogCapture log;
    library.loadDescriptor(path);

    // fileList() puts the index before its presets, referencedFiles() after them, so code that
    // compares the two must not rely on position.
    EXPECT_EQ(library.fileList("ab"), (QStringList{"meas/a.dat", "meas/b.dat", "lib/index.json", "lib/p.xml"}));
    EXPECT_EQ(library.referencedFiles("ab"),
              (QStringList{"meas/a.dat", "meas/b.dat", "lib/p.xml", "lib/index.json"}));
    EXPECT_TRUE(log.contains(QtWarningMsg, "File list check not implemented for uncompressed measurements: DsdId(ab)"));
    EXPECT_EQ(SpeakerLibrary::presetFileNames(), QStringList{"presets.ddd"});
    EXPECT_TRUE(library.fileList("zz").isEmpty());
}

// --- preset database ---------------------------------------------------------

namespace {

struct DddCase
{
    const char *name;
    // The refused rows differ from the accepted one in a single respect: the signature flag,
    // device type 177 in place of 176, or vendor 5 where the descriptor says 4.
    DddOptions options;
    const char *reason; // empty: accepted
};

class PresetDatabase : public SpeakerLibraryTest, public ::testing::WithParamInterface<DddCase>
{
};

} // namespace

TEST_P(PresetDatabase, IsCheckedInOrder)
{
    const DddCase &c = GetParam();
    const QString path = archive("a.tvsd", minimalDescriptor(), {{"presets.ddd", makeDdd(c.options)}});
    SpeakerLibrary library(&repository());
    ZuvTest::LogCapture log;
    if (*c.reason == '\0') {
        library.loadDescriptor(path);
        ASSERT_TRUE(library.presetDb("ab"));
        EXPECT_TRUE(library.dsdInfoFor("ab").complete);
        EXPECT_TRUE(log.contains(QtDebugMsg, "Registering presets for DSD DsdId(ab)"));
        return;
    }
    EXPECT_EQ(messageOf([&] { library.loadDescriptor(path); }),
              std::string("ConfigurationError: Couldn't parse \"presets.ddd\": ") + c.reason);
    // A refused database is not kept, and the record stays incomplete.
    EXPECT_FALSE(library.presetDb("ab"));
    EXPECT_FALSE(library.dsdInfoFor("ab").complete);
}

INSTANTIATE_TEST_SUITE_P(SpeakerLibrary, PresetDatabase,
                         ::testing::Values(DddCase{"valid", DddOptions{}, ""},
                                           DddCase{"bad_signature", DddOptions{176, 4, true, {}, 0, {}, {}, {}}, "Invalid signature"},
                                           DddCase{"other_device_type", DddOptions{177, 4, false, {}, 0, {}, {}, {}}, "Unsupported dti 177"},
                                           DddCase{"other_vendor", DddOptions{176, 5, false, {}, 0, {}, {}, {}}, "VendorId mismatch"}),
                         [](const ::testing::TestParamInfo<DddCase> &info) { return std::string(info.param.name); });

TEST_F(SpeakerLibraryTest, PresetDatabaseThatIsNoDatabaseFailsWithItsState)
{
    // 4096 bytes of one letter are stored under the expected name, so the entry is found and it is
    // opening it as a database that fails.
    const QString path = archive("a.tvsd", minimalDescriptor(), {{"presets.ddd", QByteArray(4096, 'z')}});
    SpeakerLibrary library(&repository());
    ZuvTest::LogCapture log;
    const std::string message = messageOf([&] { library.loadDescriptor(path); });
    // Searching backwards from position 0 can match nowhere but at the start, so this is a
    // starts-with test. The number after FileState is left open, except that the next line rules
    // out 0.
    EXPECT_EQ(message.rfind("ConfigurationError: Couldn't parse \"presets.ddd\": FileState ", 0), 0u) << message;
    EXPECT_NE(message, "ConfigurationError: Couldn't parse \"presets.ddd\": FileState 0");
}

TEST_F(SpeakerLibraryTest, MissingPresetDatabaseOnlyLogs)
{
    // The entry name is matched with its case, so this counts as no database and its useless
    // content causes no failure. A missing database is no error: the load completes with a debug
    // line.
    const QString path = archive("a.tvsd", minimalDescriptor(), {{"Presets.ddd", "wrong case"}});
    SpeakerLibrary library(&repository());
    ZuvTest::LogCapture log;
    library.loadDescriptor(path);
    EXPECT_TRUE(library.dsdInfoFor("ab").complete);
    EXPECT_FALSE(library.presetDb("ab"));
    EXPECT_TRUE(log.contains(QtDebugMsg, "presets.ddd does not exist in DsdId(ab)"));
}

TEST_F(SpeakerLibraryTest, WithoutRepositoryNoPresetsAreTakenOver)
{
    QJsonObject descriptor = minimalDescriptor();
    descriptor["extra_preset_libs"] = 5; // not even looked at
    const QString path = archive("a.tvsd", descriptor, {{"presets.ddd", makeDdd({176, 4, false, {"P1"}, 0, {}, {}, {}})}});
    SpeakerLibrary library(nullptr);
    library.loadDescriptor(path);
    EXPECT_TRUE(library.dsdInfoFor("ab").complete);
    EXPECT_FALSE(library.presetDb("ab"));
    EXPECT_TRUE(library.extraPresetLibs("ab").isEmpty());
    EXPECT_TRUE(library.presetInfoMap().isEmpty());
}

TEST_F(SpeakerLibraryTest, PresetInfoMapListsTheCrossoverPresetsOfEachDatabase)
{
    // Two named presets and one of another type. The extra one sits at position 2, counted from 0,
    // and is skipped with a warning, so the total stays 2.
    const QString path = archive("a.tvsd", minimalDescriptor(),
                                 {{"presets.ddd", makeDdd({176, 4, false, {"P1", "P2"}, 1, {}, {}, {}})}});
    SpeakerLibrary library(&repository());
    library.loadDescriptor(path);
    // Capturing starts after the load, so the warning must come from building the map.
    ZuvTest::LogCapture log;
    const QMap<QString, Tebik::XoverPresetInfoList> map = library.presetInfoMap();
    ASSERT_EQ(map.keys(), QStringList{"ab"});
    EXPECT_EQ(map["ab"].totalPresetCount(), 2);
    EXPECT_TRUE(log.contains(QtWarningMsg, "In DDD: Ignoring preset of type PTI360 @ 2"));
}

TEST_F(SpeakerLibraryTest, ExtractedDatabaseStaysInsideTheLibraryFolder)
{
    const QString escape = QStringLiteral("speakerdefs-escape-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The id climbs one folder up. Joined unaltered to a folder directly below the temporary
    // directory it would name the path tested further down, so the extracted file must not take
    // its location from the raw id. The random part keeps leftovers of another run from affecting
    // the check.
    QJsonObject descriptor = minimalDescriptor("../" + escape);
    const QString path = archive("a.tvsd", descriptor, {{"presets.ddd", makeDdd({})}});
    SpeakerLibrary library(&repository());
    library.loadDescriptor(path);
    EXPECT_TRUE(library.presetDb("../" + escape));
    EXPECT_FALSE(QFileInfo::exists(QDir::temp().filePath(escape)));

    // Loading it again keeps the first database's file untouched.
    library.loadDescriptor(path);
    EXPECT_TRUE(library.presetDb("../" + escape));
    EXPECT_FALSE(QFileInfo::exists(QDir::temp().filePath(escape)));
}

// --- brands and extra preset libraries ---------------------------------------

namespace {

QJsonObject xovWithBrands(const QList<QPair<QString, QString>> &brands)
{
    QJsonArray manufacturers;
    for (const auto &brand : brands)
        manufacturers.append(QJsonObject{{"id", brand.first}, {"name", brand.second}, {"product_lines", QJsonArray()}});
    return QJsonObject{{"ddd_signatures", QJsonArray{"AAEC"}}, {"manufacturers", manufacturers}};
}

} // namespace

TEST_F(SpeakerLibraryTest, BrandMapTakesTheNameOfTheLastDsdInIdOrder)
{
    // Between aa and bb, yx has two different names, qq the same name twice and zz a single owner,
    // which covers conflict, agreement and no overlap.
    QJsonObject aa = minimalDescriptor("aa");
    aa["xov_preset_lib"] = xovWithBrands({{"yx", "Alpha"}, {"qq", "Quux"}});
    QJsonObject bb = minimalDescriptor("bb");
    bb["xov_preset_lib"] = xovWithBrands({{"yx", "Beta"}, {"zz", "Zed"}, {"qq", "Quux"}});
    // cc has no crossover description, so its getter must give null and brandMap() must pass over
    // it.
    QJsonObject cc = minimalDescriptor("cc");

    SpeakerLibrary library(nullptr);
    // bb is loaded first but aa sorts first, so Beta wins by id order and not by load order:
    // walking aa and then bb overwrites Alpha.
    library.loadDescriptor(archive("bb.tvsd", bb));
    library.loadDescriptor(archive("aa.tvsd", aa));
    library.loadDescriptor(archive("cc.tvsd", cc));
    ASSERT_TRUE(library.xovPresetLibDescription("aa"));
    // The length is given explicitly, since the first byte is zero and would end a C string at
    // once.
    EXPECT_EQ(library.xovPresetLibDescription("aa")->dddSignatures, QList<QByteArray>{QByteArray("\x00\x01\x02", 3)});
    EXPECT_EQ(library.sharedXovPresetLibDescription("bb")->manufacturers.size(), 3);
    EXPECT_FALSE(library.xovPresetLibDescription("cc"));

    ZuvTest::LogCapture log;
    const QMap<QString, QString> brands = library.brandMap();
    EXPECT_EQ(brands, (QMap<QString, QString>{{"yx", "Beta"}, {"zz", "Zed"}, {"qq", "Quux"}}));
    // qq is mapped to Quux twice without a conflict, so yx alone is reported.
    EXPECT_EQ(log.count(QtWarningMsg, "Brand ID conflict:"), 1);
    EXPECT_TRUE(log.contains(QtWarningMsg,
                             "Brand ID conflict: yx already mapped to Alpha , overwriting with Beta"));
}

TEST_F(SpeakerLibraryTest, ExtraPresetLibServesOneModuleOfTheDsdVendor)
{
    QJsonObject descriptor = minimalDescriptor();
    // Model 1 is listed by the first two libraries. 65539 does not fit into 16 bits: 65539 - 65536
    // = 3, which is the id kept for the third library.
    descriptor["extra_preset_libs"] = QJsonArray{
        QJsonObject{{"dsp_type_id", 176}, {"index_file", "one/index.json"}, {"model_ids", QJsonArray{1, 2}}},
        QJsonObject{{"dsp_type_id", 176}, {"index_file", "two/index.json"}, {"model_ids", QJsonArray{3, 1}}},
        QJsonObject{{"dsp_type_id", 177}, {"index_file", "index.json"}, {"model_ids", QJsonArray{65539}}},
    };
    SpeakerLibrary library(&repository());
    library.loadDescriptor(archive("a.tvsd", descriptor,
                                   {presetLibIndex("one/index.json", 3, {}), presetLibIndex("two/index.json", 3, {}),
                                    presetLibIndex("index.json", 3, {})}));
    const QList<Tebil::Amp2GlobalPresetLib *> libs = library.extraPresetLibs("ab");
    ASSERT_EQ(libs.size(), 3);
    EXPECT_EQ(libs[0]->indexDir(), "one");
    EXPECT_EQ(libs[2]->indexDir(), ".");
    EXPECT_EQ(libs[2]->modelIds(), QSet<quint16>{3});

    using Tebik::DeviceSpecMini;
    using Tebik::DeviceTypeId;
    struct Case
    {
        DeviceSpecMini typeId;
        // Vendor, type and model must all fit, the vendor being the descriptor's 4. The first
        // library in descriptor order wins, so model 1 finds libs[0] although libs[1] lists it
        // too. A device with two models or none gets null, even though libs[0] lists both 1 and 2.
        Tebil::Amp2GlobalPresetLib *expected;
    } cases[] = {
        {DeviceSpecMini(4, DeviceTypeId(176), {1}), libs[0]},
        {DeviceSpecMini(4, DeviceTypeId(176), {3}), libs[1]},
        {DeviceSpecMini(4, DeviceTypeId(177), {3}), libs[2]},
        {DeviceSpecMini(4, DeviceTypeId(176), {1, 2}), nullptr},
        {DeviceSpecMini(5, DeviceTypeId(176), {1}), nullptr},
        {DeviceSpecMini(4, DeviceTypeId(176), {4}), nullptr},
        {DeviceSpecMini(4, DeviceTypeId(176), {}), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typeId.toString().toStdString());
        EXPECT_EQ(library.extraPresetLib("ab", c.typeId), c.expected);
    }
    EXPECT_EQ(library.extraPresetLib("zz", DeviceSpecMini(4, DeviceTypeId(176), {1})), nullptr);
}

TEST_F(SpeakerLibraryTest, ExtraPresetLibsVerifyTheirHashesAndTheDsdVersion)
{
    // The index is built from intact in all rows; storing changed under the same name makes file
    // and hash disagree.
    const QByteArray intact = modulePresetXml("P");
    const QByteArray changed = modulePresetXml("Q");
    struct Case
    {
        const char *name;
        int libVersion;
        QByteArray stored;
        const char *log; // empty: verified
    } cases[] = {
        {"intact", 3, intact, ""},
        {"other_version", 4, intact, "DSD Version mismatch for lib for 176 QSet(1)"},
        {"changed_file", 3, changed, "Preset hash verification failed for lib for: 176 QSet(1)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject descriptor = minimalDescriptor();
        descriptor["extra_preset_libs"] = QJsonArray{
            QJsonObject{{"dsp_type_id", 176}, {"index_file", "lib/index.json"}, {"model_ids", QJsonArray{1}}}};
        SpeakerLibrary library(&repository());
        // Loading succeeds in all three rows. A mismatch of version or hash does not stop it, so
        // verifyExtraPresetLibs() has to be called to learn of one.
        library.loadDescriptor(archive(QString::fromLatin1(c.name) + ".tvsd", descriptor,
                                       {presetLibIndex("lib/index.json", c.libVersion, {{"p.xml", intact}}),
                                        {"lib/p.xml", c.stored}}));
        ZuvTest::LogCapture log;
        EXPECT_EQ(library.verifyExtraPresetLibs(), *c.log == 0);
        if (*c.log) {
            EXPECT_TRUE(log.contains(QtDebugMsg, c.log)) << log.lines().join('\n').toStdString();
        }
    }
}

TEST_F(SpeakerLibraryTest, BrokenExtraPresetLibLeavesTheDsdIncomplete)
{
    QJsonObject descriptor = minimalDescriptor();
    descriptor["extra_preset_libs"] = QJsonArray{
        QJsonObject{{"dsp_type_id", 176}, {"index_file", "lib/index.json"}, {"model_ids", QJsonArray{1}}}};
    SpeakerLibrary library(&repository());
    // The archive has no lib/index.json, so opening it fails, the exception reaches the caller and
    // no library is kept.
    EXPECT_EQ(messageOf([&] { library.loadDescriptor(archive("a.tvsd", descriptor)); }),
              "ConfigurationError: Couldn't parse \"lib/index.json\": cannot be opened");
    EXPECT_FALSE(library.dsdInfoFor("ab").complete);
    EXPECT_TRUE(library.extraPresetLibs("ab").isEmpty());

    // Without a repository the libraries are not read at all.
    SpeakerLibrary withoutRepository(nullptr);
    withoutRepository.loadDescriptor(archive("b.tvsd", descriptor));
    EXPECT_TRUE(withoutRepository.dsdInfoFor("ab").complete);
}

TEST_F(SpeakerLibraryTest, EmptyLibraryVerifiesAndListsNothing)
{
    SpeakerLibrary library(&repository());
    // With nothing to check the verification counts as passed, so true does not mean that a
    // library was examined.
    EXPECT_TRUE(library.verifyExtraPresetLibs());
    EXPECT_TRUE(library.brandMap().isEmpty());
    EXPECT_TRUE(library.presetInfoMap().isEmpty());
    EXPECT_TRUE(library.referencedFiles("ab").isEmpty());
    EXPECT_FALSE(library.hasSystemForDeviceType(4, 176));
}

// --- measurements --------------------------------------------------------------

namespace {

//! Loads the test controls: each started load is a promise the test finishes.
class ControlledLoads
{
public:
    Tebil::MeasurementLoader loader()
    {
        // The lambda holds this, so the object must outlive each call the library makes to the
        // loader.
        return [this](const Tebik::JsonObjectJP &description, const QString &archivePath, bool checkOnly)
                   -> std::optional<QFuture<Tebil::MeasurementPtr>> {
            // Recorded before the decision below, so checks that start no load are counted too.
            started << description.getString("measurement_id");
            archives << archivePath;
            if (checkOnly && description.contains("spk_dir"))
                return std::nullopt;
            // Copies of a QFutureInterface share one state. The copy in the list therefore
            // controls the future returned here, and finish() or fail() can end it later.
            QFutureInterface<Tebil::MeasurementPtr> promise;
            promise.reportStarted();
            promises << promise;
            return promise.future();
        };
    }

    // n counts promises, not requests: a check answered with an empty optional adds to started but
    // not to promises. A null result is enough, as the tests look at the state of the future and
    // not at a measurement.
    void finish(int n)
    {
        promises[n].reportResult(Tebil::MeasurementPtr());
        promises[n].reportFinished();
    }
    // Cancelling alone does not finish a future. Without reportFinished() code that waits for
    // isFinished() would not see the end.
    void fail(int n)
    {
        promises[n].reportCanceled();
        promises[n].reportFinished();
    }

    QStringList started;
    QStringList archives;
    QList<QFutureInterface<Tebil::MeasurementPtr>> promises;
};

// The library's future may end later than the promise, so tests poll with a limit. Their
// ASSERT_TRUE stops them before they read the state of an unfinished load.
bool waitFor(const QFuture<Tebil::MeasurementPtr> &future)
{
    return ZuvTest::waitUntil([&] { return future.isFinished(); }, 5000);
}

class Measurements : public SpeakerLibraryTest
{
protected:
    // The .dat files and the spk folder are not in the archive. Loading the descriptor succeeds
    // without them, and the loader is replaced before the first request, so these tests need no
    // real measurement data.
    void SetUp() override
    {
        QJsonObject descriptor = minimalDescriptor();
        descriptor["measurements"] = QJsonArray{
            QJsonObject{{"measurement_id", "m1"}, {"symmetry", "full"}, {"dat_file", "a.dat"}},
            QJsonObject{{"measurement_id", "m2"}, {"symmetry", "quarter"}, {"dat_file", "b.dat"}},
            QJsonObject{{"measurement_id", "s"}, {"symmetry", "axial"}, {"spk_dir", "spk"}},
        };
        mPath = archive("a.tvsd", descriptor);
        mLibrary.loadDescriptor(mPath);
        mLibrary.setMeasurementLoader(mLoads.loader());
    }

    SpeakerLibrary mLibrary{nullptr};
    ControlledLoads mLoads;
    QString mPath;
};

} // namespace

TEST_F(Measurements, UnknownMeasurementThrowsBeforeAnythingStarts)
{
    QSignalSpy started(&mLibrary, &SpeakerLibrary::startedLoadingSpeakers);
    EXPECT_EQ(messageOf([&] { mLibrary.measurement("ab", "nope", false); }),
              "ConfigurationError: Couldn't parse \"measurement::nope\": Measurement is unknown");
    // An unknown dsd id gives the same message as an unknown measurement: it names the measurement
    // and not the dsd.
    EXPECT_EQ(messageOf([&] { mLibrary.measurement("zz", "m1", false); }),
              "ConfigurationError: Couldn't parse \"measurement::m1\": Measurement is unknown");
    EXPECT_EQ(started.count(), 0);
    EXPECT_TRUE(mLoads.started.isEmpty());
}

TEST_F(Measurements, ConcurrentRequestsShareOneLoadAndAnnounceOnce)
{
    QSignalSpy started(&mLibrary, &SpeakerLibrary::startedLoadingSpeakers);
    QSignalSpy finished(&mLibrary, &SpeakerLibrary::finishedLoadingSpeakers);
    const QFuture<Tebil::MeasurementPtr> a = mLibrary.measurement("ab", "m1", false);
    // Joins the load already pending for m1, so the loader is not called again; m2 gets a load of
    // its own.
    const QFuture<Tebil::MeasurementPtr> b = mLibrary.measurement("ab", "m1", false);
    const QFuture<Tebil::MeasurementPtr> c = mLibrary.measurement("ab", "m2", false);
    EXPECT_EQ(mLoads.started, (QStringList{"m1", "m2"}));
    EXPECT_EQ(mLoads.archives.first(), mPath);
    // The signal marks the step from no load to one. Starting m2 while m1 still runs does not
    // repeat it.
    EXPECT_EQ(started.count(), 1);

    mLoads.finish(0);
    ASSERT_TRUE(waitFor(a));
    EXPECT_TRUE(b.isFinished());
    EXPECT_FALSE(a.isCanceled());
    EXPECT_EQ(finished.count(), 0) << "m2 is still loading";
    // Ends the last pending load, so one finished signal answers the one started signal.
    mLoads.finish(1);
    ASSERT_TRUE(waitFor(c));
    EXPECT_EQ(finished.count(), 1);
}

TEST_F(Measurements, CheckOnlyOfAnSpkFolderStartsNothing)
{
    QSignalSpy started(&mLibrary, &SpeakerLibrary::startedLoadingSpeakers);
    // The loader answers with an empty optional, and the library turns this into a future that is
    // finished from the start, so callers can treat it like the others.
    const QFuture<Tebil::MeasurementPtr> check = mLibrary.measurement("ab", "s", true);
    EXPECT_TRUE(check.isFinished());
    EXPECT_EQ(started.count(), 0);
    mLibrary.measurement("ab", "s", true);
    EXPECT_EQ(mLoads.started.size(), 2) << "nothing pending, so each check runs";
}

TEST_F(Measurements, FailedLoadStaysAndCancelsLaterRequests)
{
    QSignalSpy finished(&mLibrary, &SpeakerLibrary::finishedLoadingSpeakers);
    const QFuture<Tebil::MeasurementPtr> a = mLibrary.measurement("ab", "m1", false);
    mLoads.fail(0);
    ASSERT_TRUE(waitFor(a));
    EXPECT_TRUE(a.isCanceled());
    // The failure is remembered: a new request gets a cancelled future and the loader is not asked
    // again, so asking once more is no retry.
    const QFuture<Tebil::MeasurementPtr> again = mLibrary.measurement("ab", "m1", false);
    EXPECT_TRUE(again.isCanceled());
    EXPECT_EQ(mLoads.started.size(), 1);
    EXPECT_EQ(finished.count(), 1) << "a failed load has ended too";

    // A new spy starts at 0, so the announcement for m1 is not counted. A failed load that still
    // counted as running would suppress the signal for m2.
    QSignalSpy started(&mLibrary, &SpeakerLibrary::startedLoadingSpeakers);
    mLibrary.measurement("ab", "m2", false);
    EXPECT_EQ(started.count(), 1) << "the failed load is no load in flight";
}

TEST_F(Measurements, ClearDropsPendingLoads)
{
    QSignalSpy finished(&mLibrary, &SpeakerLibrary::finishedLoadingSpeakers);
    const QFuture<Tebil::MeasurementPtr> a = mLibrary.measurement("ab", "m1", false);
    mLibrary.measurement("ab", "m2", false);
    // Forgets the descriptors along with the loads, so the next request for m1 fails as unknown
    // instead of joining the load still running.
    mLibrary.clear();
    EXPECT_THROW(mLibrary.measurement("ab", "m1", false), Tebik::ConfigurationError);
    EXPECT_FALSE(mLibrary.dsdInfoFor("ab").complete);

    // A future handed out earlier outlives clear() and ends with its promise. Promise 1 is left
    // open, so a count of 1 shows that m2 no longer holds the finished signal back.
    mLoads.finish(0);
    ASSERT_TRUE(waitFor(a));
    EXPECT_EQ(finished.count(), 1) << "no pending load is left after clear()";
}
