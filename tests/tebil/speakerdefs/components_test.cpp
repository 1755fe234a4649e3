// Loudspeaker components read from real archives: radiators built from their
// elements, the check build at load, DSP definitions and inputs.

#include "tebil/speakerdefs/systems/deviceidentity.h"
#include "tebil/speakerdefs/components/speakercomponentdescription.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include "tebik/dsp/radiators/measuredradiator.h"
#include "tebik/dsp/radiators/pistonradiator.h"
#include "tebik/preset/util/asyncfuture.h"
#include "tebik/preset/util/exception.h"

#include "archivefixture.h"
#include "logcapture.h"
#include "testutil.h"
#include "waituntil.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <cmath>
#include <functional>

using namespace ArchiveFixture;
using Tebil::SpeakerComponentDescription;
using Tebil::SpeakerLibrary;

namespace {

// Full text of a configuration error as messageOf() returns it. The two-argument arg() fills both
// places in one pass, so a percent sign in the subject can't be taken for a placeholder.
std::string parseError(const QString &subject, const QString &reason)
{
    return QStringLiteral("ConfigurationError: Couldn't parse \"%1\": %2").arg(subject, reason).toStdString();
}

QJsonArray strings(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

//! A rated piston element with one "filter" entry per given name.
QJsonObject piston(const QStringList &filters = {"bypass"}, bool rated = true)
{
    // The filter list runs parallel to the component's filter_settings: entry i applies to setting
    // i, and unequal lengths are a fault. With a rating, the element's maximum squared voltage is
    // 500 * 8 = 4000.
    QJsonObject e{{"type", "piston"}, {"freq_resp_spk", "spk/p.spk"}, {"radius", 0.05}, {"filter", strings(filters)}};
    if (rated) {
        e["max_power_aes"] = 500;
        e["impedance"] = 8;
    }
    return e;
}

// Works on a copy, and keys in more replace those of object. A null value is stored as null and
// does not remove the key, which the PowerWithoutImpedance case relies on.
QJsonObject with(QJsonObject object, const QJsonObject &more)
{
    for (auto it = more.begin(); it != more.end(); ++it)
        object[it.key()] = it.value();
    return object;
}

QJsonObject component(const QJsonObject &radiator, const QStringList &settings = {"default"})
{
    // "~" stands for the id of the definition that holds the component, so this one is looked up
    // as "ab.c" after loading. The radiator's keys are merged last and override the minimal ones.
    QJsonObject c = minimalComponent("~.c");
    c["filter_settings"] = strings(settings);
    return with(c, radiator);
}

QJsonObject composite(const QJsonArray &elements, const QStringList &settings = {"default"})
{
    return component(QJsonObject{{"type", "composite_radiator"}, {"elements", elements}}, settings);
}

QJsonObject single(const QJsonObject &element, const QStringList &settings = {"default"})
{
    return component(QJsonObject{{"type", "single_radiator"}, {"element", element}}, settings);
}

QJsonObject dsp(int modelId, const QJsonArray &channels)
{
    return QJsonObject{{"model_id", modelId}, {"channels", channels}};
}

// The default limiter "lim" is the one load() defines, so a channel is valid as long as its filter
// is.
QJsonObject channel(const QString &filter, const QString &limiter = "lim", int route = 0)
{
    return QJsonObject{{"filter", filter}, {"limiter", limiter}, {"route", route}, {"dac_out_dbu", 12.5},
                       {"amp_gain", 30}};
}

// Describes 3 x 3 angles with 2 frequencies. At two floats per point that makes 36 floats, the
// amount load() puts into dat.dat; raising a count without more data makes the measurement fail.
QJsonObject datMeasurement(const QString &id)
{
    return QJsonObject{{"measurement_id", id},     {"symmetry", "quarter"},  {"angle_step_v_deg", 45},
                       {"angle_step_h_deg", 90},   {"n_v_angles", 3},        {"n_h_angles", 3},
                       {"n_freqs", 2},             {"freq_index_start", 0},  {"freqs_per_oct", 24},
                       {"delay_offset", 0.0},      {"measurement_voltage", 1.0}, {"dat_file", id + ".dat"}};
}

// Writes values floats of 4 bytes each, the first half 1.0 and the rest 0. For 36 values that is
// 144 bytes: 18 ones, then 18 zeros. The byte order is fixed to little-endian whatever the host
// uses.
QByteArray datBytes(int values)
{
    QByteArray bytes(values * 4, '\0');
    for (int i = 0; i < values / 2; ++i)
        qToLittleEndian<float>(1.0f, bytes.data() + 4 * i);
    return bytes;
}

// Tells only that the future ended within 30 seconds. A cancelled or failed future counts as
// finished too, so callers check for a result separately.
template<typename T>
bool settle(const QFuture<T> &future)
{
    return ZuvTest::waitUntil([&] { return future.isFinished(); }, 30000);
}

// Fixture around one library that stays alive over several loads in a test. Each load writes a
// complete archive for definition "ab", and a test then reads component "ab.c" back from the
// library or compares the error text.
class Components : public ::testing::Test
{
protected:
    //! Loads a definition "ab" with the components; filters, a limiter, an SPK entry and a DAT measurement exist.
    void load(const QJsonArray &components, const QJsonArray &measurements = {}, const QList<Entry> &more = {})
    {
        QJsonObject descriptor = minimalDescriptor();
        // "hp" has no class and serves radiators, while "dspf" is of class "dsp" and serves DSP
        // channels. The fault cases rely on this difference.
        descriptor["filters"] = QJsonArray{
            QJsonObject{{"filter_id", "hp"}, {"strategy", "gain_delay"}, {"gain_db", -3}, {"delay_ms", 0}},
            QJsonObject{{"filter_id", "dspf"}, {"class", "dsp"}, {"strategy", "gain_delay"}, {"gain_db", 0},
                        {"delay_ms", 0}}};
        descriptor["limiters"] = QJsonArray{
            QJsonObject{{"limiter_id", "lim"}, {"amp_max_power", 100}, {"speaker_impedance", 8}, {"bands", QJsonArray()}}};
        // The caller's measurements come first and "dat" is appended, so "dat" exists in every
        // load and must not be passed in again.
        QJsonArray allMeasurements = measurements;
        allMeasurements.append(datMeasurement("dat"));
        descriptor["measurements"] = allMeasurements;
        descriptor["speaker_components"] = components;
        // A fresh file name for each load, c0.tvsd, c1.tvsd and so on, keeps a second load in one
        // test from overwriting the file of the first.
        const QString path = mDir.filePath(QStringLiteral("c%1.tvsd").arg(mCount++));
        // Two frequencies x 3 x 3 angles x 2 floats, matching datMeasurement().
        writeArchive(path, descriptor,
                     QList<Entry>{{"spk/p.spk", flatSpkFile()}, {"dat.dat", datBytes(2 * 3 * 3 * 2)}} + more);
        mLibrary.loadDescriptor(path);
    }

    // Gives "no exception" when the load succeeds, so one comparison covers both outcomes.
    std::string loadError(const QJsonArray &components, const QJsonArray &measurements = {})
    {
        return messageOf([&] { load(components, measurements); });
    }

    // Waits for the build and returns the test's own copy. Without a result it reports the failure
    // and returns an empty composite, because result() on a failed future would throw.
    Tebik::CompositeRadiator radiator(int setting)
    {
        const QFuture<Tebik::CompositeRadiator> future = mLibrary.component("ab.c").radiator(setting);
        EXPECT_TRUE(settle(future));
        EXPECT_TRUE(Tebik::AsyncFuture::hasResult(future));
        return Tebik::AsyncFuture::hasResult(future) ? future.result() : Tebik::CompositeRadiator();
    }

    // Declared before the library, so the folder with the archives is removed only after the
    // library has been destroyed.
    QTemporaryDir mDir;
    SpeakerLibrary mLibrary{nullptr};
    int mCount = 0;
};

} // namespace

// --- radiators of components ----------------------------------------------------

TEST_F(Components, RepeatedElementsAreNamedCountedAndShifted)
{
    load({composite({with(piston(), {{"xglc_route", strings({"a", "b"})}}),
                     with(piston(), {{"position", QJsonArray{1, 0, 0}},
                                     {"repeat", QJsonObject{{"count", 3}, {"shift", QJsonArray{0, 0, -0.2}}}}}),
                     with(piston(), {{"name", "Top"}})})});
    const SpeakerComponentDescription c = mLibrary.component("ab.c");
    // A default name is the element's place in the list, counted from 1, plus "EL"; a repeated
    // element adds the number of the copy. The second entry with count 3 so becomes 2EL1 to 2EL3,
    // and a given name replaces the scheme.
    EXPECT_EQ(c.elementNames(), (QStringList{"1EL", "2EL1", "2EL2", "2EL3", "Top"}));
    // One list per built element, copies included, so an element without routes holds its place
    // with an empty list.
    EXPECT_EQ(c.elementRoutes(), (QList<QStringList>{{"a", "b"}, {}, {}, {}, {}}));
    EXPECT_EQ(c.elementCount(), 5);
    const QList<SpeakerComponentDescription::Vec3> positions = c.elementPositions();
    ASSERT_EQ(positions.size(), 5);
    EXPECT_DOUBLE_EQ(positions[1][0], 1.0);
    EXPECT_DOUBLE_EQ(positions[1][2], 0.0);
    // Copy k is moved by k times the shift: the first stays at z = 0, the second is at -0.2 and
    // the third at -0.4, all with x = 1.
    EXPECT_DOUBLE_EQ(positions[2][2], -0.2);
    EXPECT_DOUBLE_EQ(positions[3][2], -0.4);

    const Tebik::CompositeRadiator built = radiator(0);
    ASSERT_EQ(built.radiators().size(), 5u);
    // The radiators must sit where the description says, index for index, or names and positions
    // would describe other elements.
    EXPECT_DOUBLE_EQ(built.radiators()[3]->placement().position.z, -0.4);
    EXPECT_DOUBLE_EQ(built.radiators()[3]->placement().position.x, 1.0);
    EXPECT_EQ(built.radiators()[0]->environment(), built.environment()) << "members share the composite's air";
}

TEST_F(Components, CountZeroYieldsNothingAndLaterNamesKeepTheirPlace)
{
    load({composite({piston(), with(piston(), {{"repeat", QJsonObject{{"count", 0}, {"shift", QJsonArray{0, 0, 1}}}}}),
                     piston()})});
    // The number comes from the place in the descriptor, not from the elements built: the empty
    // second entry uses up 2, so the last one is 3EL.
    EXPECT_EQ(mLibrary.component("ab.c").elementNames(), (QStringList{"1EL", "3EL"}));
}

TEST_F(Components, SingleRadiatorIsOneSpeakerWithoutRoutes)
{
    load({single(with(piston(), {{"position", QJsonArray{0, 0.5, 0}}}))});
    const SpeakerComponentDescription c = mLibrary.component("ab.c");
    EXPECT_EQ(c.elementNames(), QStringList{"Speaker"});
    // No routes means an empty list here, unlike a composite, which has an empty entry for each
    // element.
    EXPECT_TRUE(c.elementRoutes().isEmpty());
    ASSERT_EQ(c.elementPositions().size(), 1);
    EXPECT_DOUBLE_EQ(c.elementPositions()[0][1], 0.5);
}

TEST_F(Components, DirectionTurnsAboutTheVerticalAxisAndRatingIsPowerTimesImpedance)
{
    // The 90 degrees stand first in direction but turn up as the placement's second angle, so its
    // sine is 1 and the sine of the first angle is 0.
    load({single(with(piston(), {{"direction", QJsonArray{90, 0, 0}}, {"is_z_inverted", true}}))});
    const Tebik::CompositeRadiator built = radiator(0);
    ASSERT_EQ(built.radiators().size(), 1u);
    const Tebik::Radiator &element = *built.radiators()[0];
    EXPECT_NEAR(element.placement().sin2, 1.0, 1e-12) << "second angle: about z";
    EXPECT_NEAR(element.placement().sin1, 0.0, 1e-12) << "no tilt";
    EXPECT_TRUE(element.placement().zInverted);
    // 500 from max_power_aes times 8 from impedance.
    EXPECT_EQ(element.maxSquaredVoltage(), std::optional<double>(4000.0));
    EXPECT_TRUE(dynamic_cast<const Tebik::PistonRadiator &>(element).targetResponse());
}

TEST_F(Components, FilterFollowsTheFilterSetting)
{
    load({single(piston({"bypass", "hp"}), {"flat", "cut"})});
    // Setting 0 picks "bypass", which means no filter at all rather than a neutral one; setting 1
    // picks "hp". The comparison is of pointers, so the library's own filter object is expected.
    EXPECT_FALSE(radiator(0).radiators()[0]->filter());
    EXPECT_EQ(radiator(1).radiators()[0]->filter(), mLibrary.filter("ab", "hp"));
}

TEST_F(Components, ARadiatorIsBuiltOncePerFilterSettingAndEveryReaderGetsACopyOfItsOwn)
{
    load({single(piston({"bypass", "hp"}), {"flat", "cut"})});
    // Copies of the description, as speaker systems hold them, share the builds.
    const SpeakerComponentDescription first = mLibrary.component("ab.c");
    const SpeakerComponentDescription second = mLibrary.component("ab.c");
    const QFuture<Tebik::CompositeRadiator> flat = first.radiator(0);
#if QT_VERSION < QT_VERSION_CHECK(6, 0, 0)
    // Qt 6 futures do not compare; there the copies below show the sharing's contract.
    EXPECT_EQ(second.radiator(0), flat);
    EXPECT_NE(second.radiator(1), flat) << "another filter setting is another radiator";
#endif
    ASSERT_TRUE(settle(flat));

    // Emptying and attenuating this copy must not reach the shared build: the next reader still
    // finds gain 1 and its one radiator.
    Tebik::CompositeRadiator mine = flat.result();
    mine.setGainDb(-12.0);
    mine.takeRadiators();
    const Tebik::CompositeRadiator theirs = second.radiator(0).result();
    EXPECT_EQ(theirs.gain(), 1.0);
    EXPECT_EQ(theirs.radiators().size(), 1u);
}

// One broken component and the exact text its load has to fail with.
struct FaultCase
{
    const char *name;
    QJsonObject component;
    std::string message;
};

class ComponentFaults : public Components, public ::testing::WithParamInterface<FaultCase>
{
};

TEST_P(ComponentFaults, EndTheDefinition)
{
    // The whole message is compared, so a reworded error or another order of checks shows up here.
    EXPECT_EQ(loadError({GetParam().component}), GetParam().message);
    // After a failed load the definition must not count as complete.
    EXPECT_FALSE(mLibrary.dsdInfoFor("ab").complete);
}

// Subject shared by the messages about an element of the component; such messages name the
// component, not the element's place.
const QString elementSubject = "element (of component ab.c)";

// The cases start from a small component and spoil one thing. A missing is_sub is an error and
// does not default to false. UnratedPath nests an unrated piston in a composite element that has
// no rating either, so nothing on that path sets a maximum. InputWithoutElements has no filter
// settings, so its odd type is not looked at; with no elements, even route 0 is out of bounds.
INSTANTIATE_TEST_SUITE_P(
    Components, ComponentFaults,
    ::testing::Values(
        FaultCase{"NoIsSub", [] { auto c = single(piston()); c.remove("is_sub"); return c; }(),
                  "ConfigurationError: Couldn't parse \"speaker_library::$.speaker_components[0].is_sub\": "
                  "Expected a boolean."},
        FaultCase{"NoFilterSettings", [] { auto c = single(piston()); c.remove("filter_settings"); return c; }(),
                  "ConfigurationError: Couldn't parse \"speaker_library::$.speaker_components[0].filter_settings\": "
                  "Expected an array."},
        FaultCase{"TwoCoordinates", with(single(piston()), {{"reference_point", QJsonArray{1, 2}}}),
                  "ConfigurationError: Couldn't parse \"speaker_library::$.speaker_components[0].reference_point\": "
                  "Expecting an array with 3 coordinates."},
        FaultCase{"UnknownComponentType", component({{"type", "line"}}),
                  parseError("type (of component ab.c)", "type \"line\" not supported.")},
        FaultCase{"UnknownElementType", single(with(piston(), {{"type", "horn"}})),
                  parseError(elementSubject, "Unknown type")},
        FaultCase{"PowerWithoutImpedance", single(with(piston(), {{"impedance", QJsonValue()}})),
                  parseError(elementSubject,
                             "On each element define either both max_power_aes and impedance or none of it")},
        FaultCase{"OneFilterTwoSettings", single(piston({"bypass"}), {"a", "b"}),
                  parseError(elementSubject, "1 filters, but 2 filter_settings")},
        FaultCase{"UndefinedFilter", single(piston({"nope"})), parseError(elementSubject, "filter nope is not defined")},
        FaultCase{"UnknownMeasurement",
                  single(QJsonObject{{"type", "measured"}, {"measurement", "none"}, {"filter", strings({"bypass"})},
                                     {"max_power_aes", 1}, {"impedance", 1}}),
                  parseError("measurement::none", "Measurement is unknown")},
        FaultCase{"UnratedPath", composite({QJsonObject{{"type", "composite"}, {"filter", strings({"bypass"})},
                                                        {"elements", QJsonArray{piston({"bypass"}, false)}}}}),
                  parseError("speaker_component", "Speaker Max undefined on ab.c -> 1EL")},
        FaultCase{"InputWithoutElements",
                  with(component({{"type", "whatever"}}, {}), {{"inputs", QJsonArray{QJsonObject{{"route", QJsonArray{0}}}}}}),
                  "ConfigurationError: Couldn't parse \"speaker_library::$.speaker_components[0].inputs[0].route\": "
                  "Route out of bounds"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Components, RatingStatesOfCompositeElements)
{
    // The rating sits on the composite element and not on its two pistons: one rating per path,
    // which loads without a warning.
    const QJsonObject ratedOverUnrated{{"type", "composite"},   {"filter", strings({"bypass"})},
                                       {"max_power_aes", 100}, {"impedance", 4},
                                       {"elements", QJsonArray{piston({"bypass"}, false), piston({"bypass"}, false)}}};
    ZuvTest::LogCapture log;
    load({composite({ratedOverUnrated})});
    EXPECT_FALSE(log.contains(QtWarningMsg, "Speaker Max overdefined on"));
    // Counts the composite element as one; the two pistons inside are not elements of the
    // component.
    EXPECT_EQ(mLibrary.component("ab.c").elementCount(), 1);

    // Now both levels carry a rating. That is tolerated: the load warns and the definition is
    // still complete.
    QJsonObject ratedOverRated = ratedOverUnrated;
    ratedOverRated["elements"] = QJsonArray{piston({"bypass"})};
    load({composite({ratedOverRated})});
    EXPECT_TRUE(log.contains(QtWarningMsg, "Speaker Max overdefined on DsdId(ab.c) -> 1EL"));
    EXPECT_TRUE(mLibrary.dsdInfoFor("ab").complete);
}

TEST_F(Components, ElementNamesBeyondTheListAndReferencedFiles)
{
    load({composite({piston(), piston(), piston()})});
    const SpeakerComponentDescription c = mLibrary.component("ab.c");
    EXPECT_EQ(c.elementName(1), "2EL");
    // elementName() counts from 0, so index 1 is the second element. Past the end it falls back to
    // the index itself, "EL 5", instead of failing.
    EXPECT_EQ(c.elementName(5), "EL 5");
    // The three pistons name the same SPK file, yet it is listed once.
    EXPECT_EQ(c.referencedFiles(), (QStringList{"geo/component.geom", "spk/p.spk"}));
    // The library's list adds the data file of the "dat" measurement, though no component uses it.
    EXPECT_EQ(mLibrary.referencedFiles("ab"), (QStringList{"dat.dat", "geo/component.geom", "spk/p.spk"}));
}

TEST_F(Components, NoFilterSettingsBuildsNothing)
{
    // Radiators are built per filter setting; with none there is nothing to build, so the type is
    // not examined and the load succeeds.
    load({component({{"type", "not even a type"}}, {})});
    const SpeakerComponentDescription c = mLibrary.component("ab.c");
    EXPECT_EQ(c.elementCount(), 0);
    EXPECT_TRUE(c.elementNames().isEmpty());
}

// --- measured elements ------------------------------------------------------------

namespace {

// Rated 200 and 8, which gives the maximum squared voltage of 1600 checked below.
QJsonObject measured(const QString &id, const QStringList &filters = {"bypass"})
{
    return QJsonObject{{"type", "measured"},   {"measurement", id}, {"filter", strings(filters)},
                       {"max_power_aes", 200}, {"impedance", 8}};
}

// Points to a folder "missing" for which load() writes no entries, so the measurement is defined
// but has no data.
QJsonObject spkFolderMeasurement(const QString &id)
{
    return QJsonObject{{"measurement_id", id},       {"symmetry", "axial"}, {"angle_step_h_deg", 90},
                       {"angle_v_deg", 0},           {"measurement_voltage", 1.0}, {"spk_dir", "missing"}};
}

} // namespace

TEST_F(Components, CheckBuildKeepsEventsFlowingWhileMeasurementsLoad)
{
    bool timerFired = false;
    // A zero timer fires only once an event loop runs. The test starts none itself before the
    // check, so a set flag means load() ran one while it waited.
    QTimer::singleShot(0, [&] { timerFired = true; });
    load({single(measured("dat"))});
    EXPECT_TRUE(timerFired) << "the check build waited in an event loop";

    const Tebik::CompositeRadiator built = radiator(0);
    // Casting to a reference throws if the element is of another type, so a wrong radiator fails
    // the test at once.
    const auto &element = dynamic_cast<const Tebik::MeasuredRadiator &>(*built.radiators()[0]);
    EXPECT_TRUE(element.measurement());
    EXPECT_EQ(element.maxSquaredVoltage(), std::optional<double>(1600.0));
}

TEST_F(Components, CheckOnlyKeepsAMeasuredElementWithoutData)
{
    // The check build at load accepts the missing data and keeps the element.
    load({single(measured("folder"))}, {spkFolderMeasurement("folder")});
    EXPECT_EQ(mLibrary.component("ab.c").elementCount(), 1);

    // A load that yields nothing fails the element outside a check.
    mLibrary.setMeasurementLoader([](const Tebik::JsonObjectJP &, const QString &, bool) {
        // A finished load without a measurement, as opposed to a failed one. It is installed after
        // load(), so the check build above did not use it.
        return std::optional<QFuture<Tebil::MeasurementPtr>>(Tebik::AsyncFuture::completed(Tebil::MeasurementPtr()));
    });
    // Asks for a real build. The failure below shows that the tolerant result of the check is not
    // handed out in its place.
    QFuture<Tebik::CompositeRadiator> empty = mLibrary.component("ab.c").radiator(0);
    ASSERT_TRUE(settle(empty));
    EXPECT_TRUE(empty.isCanceled());
    // waitForFinished() throws the exception stored in the future, which is how the reason for the
    // failure can be read.
    EXPECT_EQ(messageOf([&] { empty.waitForFinished(); }),
              parseError(elementSubject, "Meaurement \"folder\" not known."));
}

TEST_F(Components, FailedMeasurementFailsTheCheckBuild)
{
    // "short" claims 3 frequencies, so 3 x 3 x 3 x 2 = 54 floats, but dat.dat holds 36. The error
    // names the test build and not the measurement behind it.
    EXPECT_EQ(loadError({single(measured("short"))}, {with(datMeasurement("short"), {{"dat_file", "dat.dat"},
                                                                                     {"n_freqs", 3}})}),
              parseError("speaker_component", "Test build failed"));
}

TEST_F(Components, OneCheckBuildPerFilterSetting)
{
    QJsonObject descriptor = minimalDescriptor();
    int requests = 0;
    // Installed before load(), so it sees the requests of the check build and can count them.
    mLibrary.setMeasurementLoader([&requests](const Tebik::JsonObjectJP &, const QString &, bool checkOnly) {
        ++requests;
        EXPECT_TRUE(checkOnly);
        return std::optional<QFuture<Tebil::MeasurementPtr>>(Tebik::AsyncFuture::completed(Tebil::MeasurementPtr()));
    });
    load({single(measured("dat", {"bypass", "hp"}), {"a", "b"})});
    // Both settings use the same measurement and differ only in the filter, yet each one is built
    // and asks for it.
    EXPECT_EQ(requests, 2);
}

// --- DSP definitions and inputs ----------------------------------------------------

TEST_F(Components, DspDefinitionsAreReadInOrder)
{
    QJsonObject c = single(piston());
    // 65535 is the highest model id accepted; the fault cases below try 65536. Names starting with
    // "$" and "bypass" need no filter definition, while "dspf" is looked up.
    QJsonObject first = dsp(65535, {channel("$lf"), channel("bypass"), channel("dspf")});
    first["adc_in_dbu"] = 18;
    c["dsps"] = QJsonArray{first, dsp(2, {channel("$hf", "lim", 1), with(channel("$lf"), {{"is_sub_channel", true}})})};
    load({c});
    const SpeakerComponentDescription d = mLibrary.component("ab.c");
    ASSERT_EQ(d.dsps().size(), 2);
    EXPECT_EQ(d.dsps()[0].modelId, 65535);
    EXPECT_EQ(d.dsps()[0].adcInDbu, std::optional<double>(18.0));
    EXPECT_FALSE(d.dsps()[1].adcInDbu.has_value()) << "absent, not 0";
    // Names are kept as written and in channel order, aliases included; nothing is resolved here.
    EXPECT_EQ(d.dsps()[0].channelFilters(), (QStringList{"$lf", "bypass", "dspf"}));
    EXPECT_EQ(d.dsps()[1].channelRoutes(), (QList<int>{1, 0}));
    EXPECT_TRUE(d.dsps()[1].channels[1].isSubChannel);
    EXPECT_DOUBLE_EQ(d.dsps()[0].channels[0].dacOutDbu, 12.5);
    // A pointer comparison: the channel refers to the library's limiter and holds no copy.
    EXPECT_EQ(d.dsps()[0].channels[0].limiter, mLibrary.limiter("ab", "lim")) << "the library's limiter is shared";
    // Three channels in the first DSP and two in the second.
    EXPECT_EQ(d.dspChannelCount(), 5);
    // Only the "$" names count as aliases, and "$lf" appears once although both DSPs use it.
    EXPECT_EQ(d.filterAliases(), (QSet<QString>{"$lf", "$hf"}));
}

// One dsps entry and the exact error that loading it has to give.
struct DspCase
{
    const char *name;
    QJsonObject dspEntry;
    std::string message;
};

class DspFaults : public Components, public ::testing::WithParamInterface<DspCase>
{
};

TEST_P(DspFaults, EndTheDefinition)
{
    QJsonObject c = single(piston());
    // The rest of the component is valid, so the entry under test is what ends the load, and the
    // paths in the messages start at dsps[0].
    c["dsps"] = QJsonArray{GetParam().dspEntry};
    EXPECT_EQ(loadError({c}), GetParam().message);
}

// The two model ids lie just outside the accepted range. In LimiterBeforeFilter both names are
// undefined and the limiter is reported, which fixes the order of the checks. "hp" does exist but
// is not of class "dsp", so it counts as undefined for a channel. An amp_gain given as the text
// "30" is not converted to a number.
INSTANTIATE_TEST_SUITE_P(
    Components, DspFaults,
    ::testing::Values(
        DspCase{"ModelIdNegative", dsp(-1, {}),
                "ConfigurationError: Couldn't parse \"speaker_library::$.speaker_components[0].dsps[0].model_id\": "
                "Value -1 outside allowed range."},
        DspCase{"ModelIdTooLarge", dsp(65536, {}),
                "ConfigurationError: Couldn't parse \"speaker_library::$.speaker_components[0].dsps[0].model_id\": "
                "Value 65536 outside allowed range."},
        DspCase{"LimiterBeforeFilter", dsp(1, {channel("nope", "nope")}),
                parseError("limiter", "Undefined limiter in DSP definition")},
        DspCase{"BypassIsCaseSensitive", dsp(1, {channel("Bypass")}),
                parseError("filter", "Undefined filter in DSP definition")},
        DspCase{"SimulationFilterIsNoDspFilter", dsp(1, {channel("hp")}),
                parseError("filter", "Undefined filter in DSP definition")},
        DspCase{"ChannelWithoutGain", dsp(1, {with(channel("bypass"), {{"amp_gain", "30"}})}),
                "ConfigurationError: Couldn't parse "
                "\"speaker_library::$.speaker_components[0].dsps[0].channels[0].amp_gain\": Expected a number."}),
    [](const auto &info) { return std::string(info.param.name); });

// Inputs for a component with two elements; routes is compared only when message is empty.
struct InputCase
{
    const char *name;
    QJsonArray inputs;
    std::string message; //!< empty when the inputs load
    QList<QList<int>> routes;
};

class Inputs : public Components, public ::testing::WithParamInterface<InputCase>
{
};

TEST_P(Inputs, AreCheckedAgainstTheElements)
{
    // Two elements, so the valid routes are 0 and 1.
    QJsonObject c = composite({piston(), piston()});
    c["inputs"] = GetParam().inputs;
    const std::string error = loadError({c});
    if (GetParam().message.empty()) {
        EXPECT_EQ(error, "no exception");
        EXPECT_EQ(mLibrary.component("ab.c").inputs(), GetParam().routes);
    } else {
        // Faults are expected at inputs[1], so a failing case has to keep its first input valid.
        EXPECT_EQ(error, "ConfigurationError: Couldn't parse "
                         "\"speaker_library::$.speaker_components[0].inputs[1].route\": "
                             + GetParam().message);
    }
}

namespace {
QJsonObject input(const QJsonArray &routes)
{
    return QJsonObject{{"route", routes}};
}
} // namespace

// 1.5 is a number and passes the type check, but it isn't whole and is read as 0, so inputs 1 and
// 1.5 give routes 1 and 0 without a duplicate. The text "1" is refused. Duplicates are looked for
// across all inputs: the first case of that kind uses 0 and 1, and the second input repeats 1.
// With two elements, 2 is the first route out of bounds.
INSTANTIATE_TEST_SUITE_P(
    Components, Inputs,
    ::testing::Values(InputCase{"Separate", {input({0}), input({1})}, "", {{0}, {1}}},
                      InputCase{"FractionCountsZero", {input({1}), input({1.5})}, "", {{1}, {0}}},
                      InputCase{"DuplicateAcrossInputs", {input({0, 1}), input({1})}, "Duplicate route", {}},
                      InputCase{"Text", {input({0}), input({"1"})}, "Expecting numbers", {}},
                      InputCase{"BeyondElements", {input({0}), input({2})}, "Route out of bounds", {}},
                      InputCase{"Negative", {input({0}), input({-1})}, "Route out of bounds", {}}),
    [](const auto &info) { return std::string(info.param.name); });

// --- device identities ----------------------------------------------------------------

TEST_F(Components, DeviceTypeIdsOfIdentities)
{
    QJsonObject c1 = single(piston());
    // Two DSPs in one component and one in the next, so the order of model ids can be seen across
    // components as well as within one.
    c1["dsps"] = QJsonArray{dsp(7, {channel("bypass")}), dsp(9, {channel("bypass")})};
    QJsonObject c2 = with(single(piston()), {{"component_id", "~.c2"}});
    c2["dsps"] = QJsonArray{dsp(3, {channel("bypass")})};
    load({c1, c2});

    Tebil::DeviceIdentity speaker;
    speaker.category = Tebil::DeviceIdentity::SpeakerSystem;
    speaker.vendorId = 4;
    speaker.deviceTypeId = 290;
    // "ab.unknown" is not in the library. It has to be passed over without an error and without
    // leaving a gap in the model ids.
    speaker.components = {{"ab.c", 0.0}, {"ab.unknown", 0.0}, {"ab.c2", 5.0}};
    EXPECT_EQ(Tebil::DeviceIdentity::deviceTypeIdOf(speaker, mLibrary),
              Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(290), {7, 9, 3}));
    EXPECT_EQ(Tebil::DeviceIdentity::dspDefinitions(speaker, mLibrary).size(), 3);

    Tebil::DeviceIdentity amp;
    amp.category = Tebil::DeviceIdentity::Amplifier2;
    amp.vendorId = 4;
    amp.deviceTypeId = 176;
    // An amplifier has no components to ask, so its own model id is used.
    amp.modelId = 1;
    EXPECT_EQ(Tebil::DeviceIdentity::deviceTypeIdOf(amp, mLibrary),
              Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(176), {1}));
    // Vendor, type and model in hexadecimal: 4 is 04, 176 is 00b0 and 1 is 0001.
    EXPECT_EQ(amp.typeIdText(), "0x04:00b0:0001");

    Tebil::DeviceIdentity group;
    group.category = Tebil::DeviceIdentity::SpeakerGroup;
    // A group is no single device, so it has no device type; an identity left at its defaults has
    // no DSPs either.
    EXPECT_TRUE(Tebil::DeviceIdentity::deviceTypeIdOf(group, mLibrary).isNull());
    EXPECT_TRUE(Tebil::DeviceIdentity::dspDefinitions(Tebil::DeviceIdentity(), mLibrary).isEmpty());
}

TEST_F(Components, CompatibilityOfPhysicalAndScenarioDevices)
{
    QJsonObject c1 = single(piston());
    c1["dsps"] = QJsonArray{dsp(7, {channel("bypass")}), dsp(9, {channel("bypass")})};
    load({c1});

    // A speaker system keeps model id 0 in its dsp record; its DSPs' models are declared by its components.
    Tebil::DeviceIdentity declared;
    declared.category = Tebil::DeviceIdentity::SpeakerSystem;
    declared.vendorId = 4;
    declared.deviceTypeId = 290;
    declared.modelId = 0;
    declared.components = {{"ab.c", 0.0}};
    Tebil::DeviceIdentity undeclared = declared;
    // Without components the same speaker system declares no DSP models, which leaves vendor and
    // type to compare.
    undeclared.components.clear();

    const Tebik::DeviceSpecMini matching(4, Tebik::DeviceTypeId(290), {7, 9});
    // Differs from the declared models in its second id, 8 instead of 9; the order is the same.
    const Tebik::DeviceSpecMini reordered(4, Tebik::DeviceTypeId(290), {7, 8});
    const Tebik::DeviceSpecMini otherType(4, Tebik::DeviceTypeId(291), {7, 9});
    // The function takes pointers, so a missing device on either side can be tried too; both count
    // as incompatible.
    const auto isCompatible = &Tebil::isMappingCompatible;
    EXPECT_TRUE(isCompatible(&matching, &declared, mLibrary));
    EXPECT_FALSE(isCompatible(&reordered, &declared, mLibrary));
    EXPECT_TRUE(isCompatible(&reordered, &undeclared, mLibrary)) << "no declared models match any";
    // Having no declared models does not excuse a wrong type: 291 is not 290.
    EXPECT_FALSE(isCompatible(&otherType, &undeclared, mLibrary));
    EXPECT_FALSE(isCompatible(nullptr, &declared, mLibrary));
    EXPECT_FALSE(isCompatible(&matching, nullptr, mLibrary));

    // Below type 256 the first model id is part of the text: an amplifier of another model does not fit.
    Tebil::DeviceIdentity amp;
    amp.category = Tebil::DeviceIdentity::Amplifier2;
    amp.vendorId = 4;
    amp.deviceTypeId = 176;
    amp.modelId = 1;
    const Tebik::DeviceSpecMini sameAmp(4, Tebik::DeviceTypeId(176), {1});
    // Same vendor and type as the amplifier above, with model 2 instead of 1.
    const Tebik::DeviceSpecMini otherAmp(4, Tebik::DeviceTypeId(176), {2});
    EXPECT_TRUE(isCompatible(&sameAmp, &amp, mLibrary));
    EXPECT_FALSE(isCompatible(&otherAmp, &amp, mLibrary));
}
