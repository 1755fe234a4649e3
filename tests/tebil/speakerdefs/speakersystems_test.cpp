/*
 * Loads small speaker definitions into a library and checks what their systems, setups, filter
 * sets and failure modes read, and the exact text of each error. Free functions build the JSON
 * pieces, and the fixture puts them into the definition "ab", writes it as an archive and loads
 * it. loadSystem() and loadError() both go through load(), which replaces mLibrary, so checks
 * against the library must use the one loaded last. The failure tables vary a valid system and
 * compare messages. The last test passes a loaded setup to the list model through a fake system
 * object.
 */
#include "tebil/speakerdefs/systems/deviceidentity.h"
#include "tebil/speakerdefs/systems/failuremodelistmodel.h"
#include "tebil/speakerdefs/rigging/riggingsummary.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "tebil/speakerdefs/systems/speakersystemdescription.h"

#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/jsonjp.h"

#include "archivefixture.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QSignalSpy>
#include <QStringListModel>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <vector>

using namespace ArchiveFixture;
using Tebil::SpeakerLibrary;
using Tebil::SpeakerSystemDescription;
using SystemSetup = Tebil::SpeakerSystemDescription::Setup;

namespace {

// Takes the text from a real exception, so the tables state the subject and the reason and do not
// depend on how the message joins them.
std::string parseError(const QString &subject, const QString &reason)
{
    return Tebik::ConfigurationError(subject, reason).message().toStdString();
}

// Completes a path inside the descriptor: ".speaker_systems[0].setups" becomes
// "speaker_library::$.speaker_systems[0].setups".
std::string pathError(const QString &path, const QString &reason)
{
    return parseError(QStringLiteral("speaker_library::$") + path, reason);
}

// Returns a copy of the object with keys added, replaced or removed. The object is taken by value,
// so a base such as plain can be varied again and again.
QJsonObject with(QJsonObject o, const QJsonObject &changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        // Null means remove, so this helper cannot set a key to null. For example, {"frame_ids",
        // absent} leaves a line array without that key.
        if (it.value().isNull())
            o.remove(it.key());
        else
            o.insert(it.key(), it.value());
    }
    return o;
}

//! Removes a key in with().
const QJsonValue absent(QJsonValue::Null);

QJsonObject channel(const QString &filter)
{
    // Each channel names the limiter "lim", which descriptor() has to define. A filter with a
    // leading "$" is an alias that a filter set must resolve.
    return QJsonObject{{"filter", filter}, {"limiter", "lim"}, {"route", 0}, {"dac_out_dbu", 12.5}, {"amp_gain", 30}};
}

//! A component whose DSPs have the given channel filters, one list per DSP.
QJsonObject component(const QString &id, const QList<QStringList> &dsps, int firstModelId = 1)
{
    QJsonArray dspArray;
    for (const QStringList &filters : dsps) {
        QJsonArray channels;
        for (const QString &f : filters)
            channels.append(channel(f));
        // The size is read before the append, so it is the index of the new DSP: with a first id
        // of 20, two DSPs get 20 and 21.
        dspArray.append(QJsonObject{{"model_id", firstModelId + dspArray.size()}, {"channels", channels}});
    }
    QJsonObject c = minimalComponent(id);
    // With no DSPs the key is left out altogether instead of holding an empty array. The component
    // "plain" is made this way.
    if (!dsps.isEmpty())
        c["dsps"] = dspArray;
    return c;
}

QJsonObject element(const QString &componentId, const QJsonValue &position = QJsonArray{0, 0, 0})
{
    return QJsonObject{{"component_id", componentId}, {"position", position}, {"direction", QJsonArray{1, 0, 0}}};
}

QJsonObject setup(const QString &id, const QJsonArray &elements, const QString &filterset = QString())
{
    QJsonObject s{{"setup_id", id}, {"name", "Setup " + id}, {"elements", elements}};
    // A setup without a filter set has no such key, which the filter-set checks treat differently
    // from a setup that names one.
    if (!filterset.isEmpty())
        s["filterset"] = filterset;
    return s;
}

// A system that lists components and frames and has no setups; the tests use it with categories 0,
// 2 and 3. It carries a dsp_type_id in each case, so a test can show which categories ignore the
// key.
QJsonObject lineArray(int category)
{
    return QJsonObject{{"speaker_system_id", "~.sys"}, {"name", "Line"},        {"manufacturer", "Maker"},
                       {"system_category", category}, {"frame_ids", QJsonArray{"~.f"}},
                       {"component_ids", QJsonArray{"~.plain"}}, {"dsp_type_id", 77}};
}

// A system made of fixed setups, used with categories 1 and 4. It has no component_ids or
// frame_ids unless a test adds them.
QJsonObject cluster(int category, const QJsonArray &setups)
{
    return QJsonObject{{"speaker_system_id", "~.sys"}, {"name", "Cluster"}, {"manufacturer", "Maker"},
                       {"system_category", category}, {"setups", setups},   {"dsp_type_id", 77}};
}

/*!
 * Definition "ab": filter sets A (alias hp), B (alias lf) and full (both);
 * components top (one DSP, $hp and bypass), sub (one DSP, four $lf channels),
 * dual (two DSPs of two bypass channels), plain (no DSP); the frame f.
 */
class SpeakerSystems : public ::testing::Test
{
protected:
    QJsonObject descriptor(const QJsonArray &systems) const
    {
        // The id "ab" is what the local prefix "~." expands to, so "~.top" below is looked up as
        // "ab.top".
        QJsonObject d = minimalDescriptor(QStringLiteral("ab"));
        d["limiters"] = QJsonArray{QJsonObject{
            {"limiter_id", "lim"}, {"amp_max_power", 100}, {"speaker_impedance", 8}, {"bands", QJsonArray()}}};
        // The filter maps name their keys without the "$" that the channels use: the alias $hp is
        // served by the key hp, in A and in full.
        d["filtersets"] = QJsonArray{
            QJsonObject{{"filterset_id", "~.A"}, {"name", "A"}, {"filtermap", QJsonObject{{"hp", "bypass"}}}},
            QJsonObject{{"filterset_id", "~.B"}, {"name", "B"}, {"filtermap", QJsonObject{{"lf", "bypass"}}}},
            QJsonObject{{"filterset_id", "~.full"},
                        {"name", "Full"},
                        {"filtermap", QJsonObject{{"hp", "bypass"}, {"lf", "bypass"}}}}};
        // The last argument is the first model id: top has 10, dual has 20 and 21, and sub takes
        // the default 1. The tests tell the DSPs apart by these numbers.
        d["speaker_components"] = QJsonArray{
            component("~.top", {{"$hp", "bypass"}}, 10), component("~.sub", {{"$lf", "$lf", "$lf", "$lf"}}),
            component("~.dual", {{"bypass", "bypass"}, {"bypass", "bypass"}}, 20), component("~.plain", {})};
        d["frames"] = QJsonArray{QJsonObject{{"component_id", "~.f"},
                                             {"frame_category", 0},
                                             {"name", "Frame"},
                                             {"weight", 12.5},
                                             {"cabinet", componentCabinetEntry().first},
                                             {"next_pivot", QJsonArray{0, 0, -0.1}},
                                             {"pin_points", QJsonArray()}}};
        d["speaker_systems"] = systems;
        return d;
    }

    //! Loads the definition with the systems into a new library.
    SpeakerLibrary &load(const QJsonArray &systems)
    {
        const QString path = mDir.filePath(QStringLiteral("s%1.tvsd").arg(mCount++));
        writeArchive(path, descriptor(systems));
        // Descriptions point at their library: earlier ones stay valid.
        if (mLibrary)
            mEarlier.push_back(std::move(mLibrary));
        // Replaced before the descriptor is read. When loading throws, mLibrary is therefore the
        // new library and no longer the one from the load before.
        mLibrary = std::make_unique<SpeakerLibrary>(nullptr);
        mLibrary->loadDescriptor(path);
        return *mLibrary;
    }

    SpeakerSystemDescription loadSystem(const QJsonObject &system)
    {
        // The id is fixed, so a system passed here must keep "~.sys" as its speaker_system_id.
        return load(QJsonArray{system}).system(QStringLiteral("ab.sys"));
    }

    std::string loadError(const QJsonObject &system)
    {
        // messageOf() returns the text of the exception, or "no exception" when the load succeeds;
        // some tables expect exactly that.
        return messageOf([&] { load(QJsonArray{system}); });
    }

    // Declared first and so destroyed last: the archive files stay on disk until the libraries
    // that loaded them are gone.
    QTemporaryDir mDir;
    // Libraries of earlier loads, kept until the test ends for the descriptions that refer to
    // them.
    std::vector<std::unique_ptr<SpeakerLibrary>> mEarlier;
    std::unique_ptr<SpeakerLibrary> mLibrary;
    int mCount = 0;
};

} // namespace

// --- systems ------------------------------------------------------------------------

TEST_F(SpeakerSystems, CategoriesReadTheirOwnKeys)
{
    // Category 0 reads the component limits, where the missing default number becomes 1. The
    // dsp_type_id of 77 is in the JSON but reads as 0.
    const SpeakerSystemDescription line = loadSystem(with(lineArray(0), {{"n_max_components", 24}}));
    EXPECT_EQ(line.name(), QStringLiteral("Line"));
    EXPECT_EQ(line.manufacturer(), QStringLiteral("Maker"));
    EXPECT_EQ(line.nMaxComponents(), 24);
    EXPECT_EQ(line.nDefaultComponents(), 1);
    EXPECT_EQ(line.dspTypeId(), 0u) << "only systems with their own DSP read it";
    EXPECT_EQ(line.componentIds(), QStringList{"ab.plain"});
    EXPECT_EQ(line.frameIds(), QStringList{"ab.f"});
    EXPECT_EQ(line.vendorId(), 4);

    // A number in frame_ids would be an error for a line array. Category 2 does not read that key
    // or the default of 9, so both pass without effect.
    const SpeakerSystemDescription single = loadSystem(
        with(lineArray(2), {{"frame_ids", QJsonArray{1}}, {"n_default_components", 9}, {"may_flip", true}}));
    EXPECT_EQ(single.nDefaultComponents(), 0);
    EXPECT_TRUE(single.frameIds().isEmpty());
    EXPECT_TRUE(single.mayFlip());

    // For category 7 the name, the manufacturer and the category are read, while the keys special
    // to other categories keep their defaults even though they are present.
    const SpeakerSystemDescription other = loadSystem(QJsonObject{
        {"speaker_system_id", "~.sys"}, {"name", "N"}, {"manufacturer", "M"}, {"system_category", 7},
        {"component_ids", QJsonArray{"~.plain"}}, {"dsp_type_id", 5}, {"may_flip", true}});
    EXPECT_EQ(other.systemCategory(), 7);
    EXPECT_EQ(other.nMaxComponents(), 1);
    EXPECT_TRUE(other.componentIds().isEmpty());
    EXPECT_FALSE(other.mayFlip());
    EXPECT_EQ(other.dspTypeId(), 0u);

    const SpeakerSystemDescription bare = loadSystem(cluster(1, {setup("s", {element("~.plain")})}));
    EXPECT_TRUE(bare.componentIds().isEmpty());
    EXPECT_TRUE(bare.frameIds().isEmpty());
    // A description that was not loaded from a definition has vendor id 255, unlike the 4 of the
    // loaded one above.
    EXPECT_EQ(SpeakerSystemDescription().vendorId(), 255);
}

TEST_F(SpeakerSystems, LocalIdsExpandOnlyTheirOwnPrefix)
{
    // The prefix is the two characters "~." at the very start. With the dot missing, or with text
    // before it, the id stays as it is.
    EXPECT_EQ(Tebil::expandLocalId("~.sub", "abc"), QStringLiteral("abc.sub"));
    EXPECT_EQ(Tebil::expandLocalId("~sub", "abc"), QStringLiteral("~sub"));
    EXPECT_EQ(Tebil::expandLocalId("x~.sub", "abc"), QStringLiteral("x~.sub"));
    // Ids the library does not hold stay out of the lookups.
    const SpeakerSystemDescription s =
        loadSystem(with(lineArray(0), {{"component_ids", QJsonArray{"~.plain", "~plain", "ab.top", "ab.zz"}}}));
    // "~plain" lacks the dot and is not expanded, so the library does not know it, just as it does
    // not know ab.zz. Both drop out silently, while the full id ab.top is as good as a local one.
    EXPECT_EQ(s.componentIds(), (QStringList{"ab.plain", "ab.top"}));
}

TEST_F(SpeakerSystems, ConstructionFailures)
{
    const QString sys = QStringLiteral(".speaker_systems[0]");
    // The expected text also shows which check answers: pathError() names the place in the JSON,
    // parseError() just a subject. In the case of the unknown filter set, the known ~.A comes
    // first, so the message must name the second id, expanded to ab.Z.
    const struct
    {
        const char *name;
        QJsonObject system;
        std::string expected;
    } cases[] = {
        {"default above max", with(lineArray(0), {{"n_max_components", 2}, {"n_default_components", 3}}),
         parseError("n_default_components", "must be <= n_max_components")},
        {"line array without frames", with(lineArray(0), {{"frame_ids", absent}}),
         pathError(sys + ".frame_ids", "Expected an array.")},
        {"line array with dsp without frames", with(lineArray(3), {{"frame_ids", absent}}),
         pathError(sys + ".frame_ids", "Expected an array.")},
        {"id list of numbers", with(lineArray(0), {{"component_ids", QJsonArray{"~.plain", 3}}}),
         pathError(sys + ".component_ids", "Expected an array of strings.")},
        {"no setup", cluster(1, {}), pathError(sys + ".setups", "Define at least one setup")},
        {"unknown filterset id", with(lineArray(3), {{"filterset_ids", QJsonArray{"~.A", "~.Z"}}}),
         parseError("filterset_ids", "undefined filterset_id ab.Z")},
        {"rules on a cluster",
         with(cluster(4, {setup("s", {element("~.plain")})}),
              {{"filterset_rules", QJsonArray{QJsonObject{{"use_filterset", "ab.A"}}}}}),
         parseError("speaker_system", "filterset_rules unsupported for category 4")},
        {"inverted routing with setups",
         with(cluster(4, {setup("s", {element("~.plain")})}), {{"is_flying_routed_from_bottom", true}}),
         pathError(sys, "Inverted routing is not supported for arrays with fixed configuration")},
        {"no known component", with(lineArray(3), {{"component_ids", QJsonArray{"ab.zz"}}}),
         parseError("speaker_system", "System ab.sys has no components defined")},
        {"no complete setup", cluster(4, {setup("s", {element("~.zz")})}),
         parseError("speaker_system", "System ab.sys has no complete setup defined")},
        {"dsp type out of range", with(lineArray(3), {{"dsp_type_id", 70000}}),
         pathError(sys + ".dsp_type_id", "Expected DeviceTypeId")},
    };
    // EXPECT and the case name let the table run to its end and tell which rows failed.
    for (const auto &c : cases)
        EXPECT_EQ(loadError(c.system), c.expected) << c.name;
}

TEST_F(SpeakerSystems, AddonNeedsNoCompleteSetupAndSkipsItsChecks)
{
    // The only setup names an unknown component and an alias-less filter set for
    // a component using an alias; as an add-on nothing of it is checked.
    const SpeakerSystemDescription s =
        loadSystem(with(cluster(4, {setup("s", {element("~.zz"), element("~.top")}, "~.B")}), {{"is_addon", true}}));
    EXPECT_TRUE(s.completeSetupIds().isEmpty());
    // The id of the filter set is still collected from the setup, although the setup is
    // incomplete. Without is_addon this system would fail for lack of a complete setup.
    EXPECT_EQ(s.filtersetIds(), QStringList{"ab.B"});
}

TEST_F(SpeakerSystems, FiltersetIdsCollectRulesAndSetups)
{
    const SpeakerSystemDescription c = loadSystem(with(
        cluster(4, {setup("one", {element("~.plain")}, "~.A"), setup("two", {element("~.plain")}, "~.B")}),
        {{"filterset_ids", QJsonArray{"~.B"}}}));
    // The system's own ids come first, then those of the setups in their order. B is named in both
    // places and appears once, so A ends up second.
    EXPECT_EQ(c.filtersetIds(), (QStringList{"ab.B", "ab.A"}));
    EXPECT_EQ(c.firstFiltersetId(), QStringLiteral("ab.B"));
    EXPECT_EQ(c.filtersets().size(), 2);
    EXPECT_EQ(c.filtersets().at(1).name, QStringLiteral("A"));
    EXPECT_TRUE(c.hasFiltersets());
    EXPECT_TRUE(c.hasOwnDsp());
    EXPECT_EQ(c.dspTypeId(), 77u);

    // The second setup names B, but hasFiltersets() looks at the first setup, which names none.
    const SpeakerSystemDescription firstSetupPlain = loadSystem(
        cluster(4, {setup("one", {element("~.plain")}), setup("two", {element("~.plain")}, "~.B")}));
    EXPECT_FALSE(firstSetupPlain.hasFiltersets()) << "only the first setup counts";

    const SpeakerSystemDescription idsOnly = loadSystem(with(lineArray(3), {{"filterset_ids", QJsonArray{"~.A"}}}));
    // For a line array, filter-set ids alone do not count. It takes rules that choose among them,
    // as the next system has.
    EXPECT_FALSE(idsOnly.hasFiltersets());
    const SpeakerSystemDescription ruled = loadSystem(
        with(lineArray(3), {{"filterset_ids", QJsonArray{"~.A"}},
                            {"filterset_rules", QJsonArray{QJsonObject{{"use_filterset", "ab.B"}},
                                                           QJsonObject{{"use_filterset", "ab.A"}}}}}));
    EXPECT_TRUE(ruled.hasFiltersets());
    // The rules name B and then A, but A is already in the system's own list, so B is what they
    // add.
    EXPECT_EQ(ruled.filtersetIds(), (QStringList{"ab.A", "ab.B"}));
}

TEST_F(SpeakerSystems, ExtensibilityAndSetupLookups)
{
    // The second setup has an empty id on purpose: it must be found like any other one and not be
    // mistaken for "no setup".
    const SpeakerSystemDescription c = loadSystem(
        with(cluster(4, {setup("closed", {element("~.plain")}),
                         with(setup("", {element("~.plain"), element("~.f")}),
                              {{"is_open", true}, {"n_extra_components_default", 3}})}),
             {{"component_ids", QJsonArray{"~.plain"}}}));
    EXPECT_TRUE(c.isExtensible(QString()));
    EXPECT_FALSE(c.isExtensible("closed"));
    EXPECT_FALSE(c.isExtensible("missing"));
    // A line array has no setups that could be closed, so the id passed in plays no part.
    EXPECT_TRUE(loadSystem(lineArray(0)).isExtensible("anything"));
    EXPECT_EQ(c.completeSetupIds(), (QStringList{"closed", ""}));

    const SystemSetup read = c.setup("closed");
    // A setup that was read may tilt and has one extra component unless its JSON says otherwise.
    // The setup returned for an unknown id below has false and 0, so these values tell the two
    // apart.
    EXPECT_TRUE(read.mayTilt);
    EXPECT_EQ(read.nExtraComponentsDefault, 1);
    EXPECT_EQ(c.setup("").nExtraComponentsDefault, 3);
    const SystemSetup missing = c.setup("missing");
    EXPECT_FALSE(missing.mayTilt);
    EXPECT_EQ(missing.nExtraComponentsDefault, 0);
    EXPECT_TRUE(missing.name.isEmpty());
    EXPECT_FALSE(missing.hasElements());
}

TEST_F(SpeakerSystems, RoutedFromBottomReversesTheDspDefinitionsOfItsParts)
{
    const SpeakerSystemDescription s = loadSystem(with(lineArray(3), {{"is_flying_routed_from_bottom", true},
                                                                       {"component_ids", QJsonArray{"~.dual"}}}));
    EXPECT_TRUE(s.isFlyingRoutedFromBottom());

    Tebil::DeviceIdentity identity;
    identity.category = Tebil::DeviceIdentity::SpeakerSystem;
    identity.systemType = QStringLiteral("ab.sys");
    // The identity brings its own component list: ab.top counts here, although the system's
    // component_ids name just ~.dual.
    identity.components = {{"ab.top", 0.0}, {"ab.dual", 0.0}};
    // Reads mLibrary at the time of the call, so the same identity is resolved against whichever
    // library was loaded last.
    auto models = [&] {
        QList<quint16> ids;
        for (const Tebil::DspDefinition &dsp : Tebil::DeviceIdentity::dspDefinitions(identity, *mLibrary))
            ids.append(dsp.modelId);
        return ids;
    };
    // The order of the components is reversed, not that of the DSPs within one: dual gives 20, 21
    // and then top gives 10. Reversing the flat list would give 21, 20, 10.
    EXPECT_EQ(models(), (QList<quint16>{20, 21, 10}));

    // Called for its side effect: it replaces mLibrary by one whose system has the same id but the
    // normal routing.
    loadSystem(with(lineArray(3), {{"component_ids", QJsonArray{"~.dual"}}}));
    EXPECT_EQ(models(), (QList<quint16>{10, 20, 21}));
}

// --- setups and elements ------------------------------------------------------------

TEST_F(SpeakerSystems, SetupReadsItsFieldsAndElements)
{
    // The position mixes a number, a parameter name and an expression with two summands, and the
    // second parameter, h, is not declared by the setup.
    QJsonObject full = setup("s", {with(element("~.top", QJsonArray{0, "gap", "2*gap - h"}),
                                        {{"element_name", "Upper"}}),
                                   element("~.f"), element("~.sub")},
                             "~.full");
    full = with(full, {{"height_default", 4.5},
                       {"may_tilt", false},
                       {"beamsteering_mode", "2d"},
                       {"xglc_box_type", "box"},
                       {"xglc_internal_filter", "filt"},
                       {"xglc_frame", "frm"},
                       {"n_extra_components_default", "x"},
                       {"parameters", QJsonArray{QJsonObject{{"parameter_id", "gap"},
                                                             {"name", "Gap"},
                                                             {"type", "real"},
                                                             {"suffix", "m"},
                                                             {"min", 0},
                                                             {"max", 1},
                                                             {"step", 0.1},
                                                             {"default", 0.5}}}}});
    const SystemSetup s = loadSystem(cluster(4, {full})).setup("s");
    EXPECT_EQ(s.filterset, QStringLiteral("ab.full"));
    EXPECT_DOUBLE_EQ(s.heightDefault, 4.5);
    EXPECT_FALSE(s.mayTilt);
    // The text "2d" reads as 1. A setup without the key has the standard mode 0, as the empty
    // setup at the end shows.
    EXPECT_EQ(s.beamsteeringMode, 1);
    EXPECT_EQ(s.nExtraComponentsDefault, 1) << "a mistyped optional number reads its default";
    EXPECT_EQ((QStringList{s.xglcBoxType, s.xglcInternalFilter, s.xglcFrame}), (QStringList{"box", "filt", "frm"}));
    ASSERT_EQ(s.elements.size(), 3);
    EXPECT_EQ(s.elements[0].elementName, QStringLiteral("Upper"));
    EXPECT_EQ(s.elements[1].elementName, QString()) << "frames give no default name";
    // Without an element_name the component's own name is used. It is plain text, so the "~." in
    // it is not expanded.
    EXPECT_EQ(s.elements[2].elementName, QStringLiteral("Component ~.sub"));
    // One DSP from top, none from the frame and one from sub.
    EXPECT_EQ(s.dspCount(mLibrary.get()), 2u);
    EXPECT_TRUE(s.isComplete(mLibrary.get()));
    // Without a library no component can be looked up, so a setup with elements is not complete.
    // The empty setup below has nothing to look up and is complete even then.
    EXPECT_FALSE(s.isComplete(nullptr));
    EXPECT_EQ(s.parameters.size(), 1);

    const Tebil::SystemElement &e = s.elements[0];
    EXPECT_EQ(e.parameterNames(), (QSet<QString>{"gap", "h"}));
    // The value of h is missing, so the whole placement has no value instead of one computed with
    // a default.
    EXPECT_FALSE(e.evaluate({{"gap", 0.5}}).has_value());
    const auto placement = e.evaluate({{"gap", 0.5}, {"h", 0.25}});
    ASSERT_TRUE(placement.has_value());
    // The coordinates are 0, then gap = 0.5, then 2 * 0.5 - 0.25 = 0.75.
    EXPECT_EQ(placement->first, (std::array<double, 3>{0, 0.5, 0.75}));
    EXPECT_EQ(placement->second, (std::array<double, 3>{1, 0, 0}));
    // The position of the frame is all numbers, so no parameter values are needed.
    EXPECT_TRUE(s.elements[1].evaluate({}).has_value());

    const SystemSetup empty = loadSystem(cluster(1, {setup("e", {})})).setup("e");
    EXPECT_FALSE(empty.hasElements());
    EXPECT_TRUE(empty.isComplete(nullptr));
    EXPECT_EQ(empty.dspCount(mLibrary.get()), 0u);
    EXPECT_EQ(empty.beamsteeringMode, 0);
}

TEST_F(SpeakerSystems, SetupFailures)
{
    const QString s0 = QStringLiteral(".speaker_systems[0].setups[0]");
    auto groups = [](const QJsonArray &g) { return QJsonObject{{"fallback_groups", g}}; };
    // Builds a group whose failure modes are valid apart from their ids, so a duplicate id is the
    // one thing that can fail.
    auto group = [](const QString &id, const QStringList &modes) {
        QJsonArray m;
        for (const QString &mode : modes)
            m.append(QJsonObject{{"id", mode},
                                 {"description", "d"},
                                 {"model_ids", QJsonArray()},
                                 {"muted_dsp_channels", QJsonObject()}});
        return QJsonObject{{"id", id}, {"name", "n"}, {"description", "d"}, {"failure_modes", m}};
    };
    const QJsonObject plain = setup("s", {element("~.plain")});
    // Each case alters a single setup. Where the groups share both the group id "g" and the mode
    // id "m", the message must name the mode, as mode ids are checked first; with modes "m" and
    // "n" the group id is reported. The number 1 for is_open is an error, whereas a mistyped
    // n_extra_components_default silently reads its default.
    const struct
    {
        const char *name;
        QJsonObject setup;
        std::string expected;
    } cases[] = {
        {"beamsteering case", with(plain, {{"beamsteering_mode", "2D"}}),
         parseError("beamsteering_mode", "should be one of (standard|2d)")},
        {"unknown filterset", setup("s", {element("~.plain")}, "~.Z"), parseError("setups", "undefined filterset_id ab.Z")},
        {"failure mode id before group id", with(plain, groups({group("g", {"m"}), group("g", {"m"})})),
         parseError("fallback_groups", "Duplicate failure_scenario ID: m")},
        {"group id", with(plain, groups({group("g", {"m"}), group("g", {"n"})})),
         parseError("fallback_groups", "Duplicate group ID: g")},
        {"two coordinates", setup("s", {element("~.plain", QJsonArray{0, 0})}),
         pathError(s0 + ".elements[0]", "Expecting an array with 3 coordinates.")},
        {"four coordinates", setup("s", {element("~.plain", QJsonArray{0, 0, 0, 0})}),
         pathError(s0 + ".elements[0]", "Expecting an array with 3 coordinates.")},
        {"bad expression", setup("s", {element("~.plain", QJsonArray{0, "a+b+c", 0})}),
         parseError("expression", ">2 summands not supported")},
        {"bad parameter id",
         with(plain, {{"parameters", QJsonArray{QJsonObject{{"parameter_id", "1x"},
                                                            {"name", "n"},
                                                            {"type", "enum"},
                                                            {"values", QJsonArray{1}},
                                                            {"value_names", QJsonArray{"one"}}}}}}),
         parseError("parameter_id", "Illegal ParameterId: 1x")},
        {"open flag not a boolean", with(plain, {{"is_open", 1}}), pathError(s0 + ".is_open", "Expected a boolean.")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(loadError(cluster(1, {c.setup})), c.expected) << c.name;
}

// --- filter-set rules and checks ----------------------------------------------------

TEST_F(SpeakerSystems, RulesPickTheFirstMatchingFilterset)
{
    // The rules go from the most to the least specific, since the first match wins and the last
    // one, having no condition, matches anything.
    const SpeakerSystemDescription s = loadSystem(with(
        lineArray(3),
        {{"filterset_ids", QJsonArray{"~.full"}},
         {"filterset_rules",
          QJsonArray{QJsonObject{{"if_contains", QJsonObject{{"ab.top", 2}, {"ab.sub", 2.5}}}, {"use_filterset", "ab.A"}},
                     QJsonObject{{"if_contains", QJsonObject{{"ab.sub", 0}}}, {"use_filterset", "ab.full"}},
                     QJsonObject{{"use_filterset", "ab.B"}}}}}));
    ASSERT_EQ(s.filtersetRules().size(), 3);
    // 2.5 is a number but no integer, so the condition on sub becomes "at least 0" and holds in
    // each case. A string in its place is an error, as the table of the next test shows.
    EXPECT_EQ(s.filtersetRules()[0].conditions.value("ab.sub", -1), 0) << "a fractional count reads 0";
    // The system's own id comes first, then the ids from the rules in their order, with the
    // repeated ab.full left out.
    EXPECT_EQ(s.filtersetIds(), (QStringList{"ab.full", "ab.A", "ab.B"}));

    // Builds a rigging with the given components, repeated ids included, since the rules compare
    // how often a component occurs.
    auto pick = [&](const QStringList &componentIds) {
        Tebil::RiggingSummary summary;
        summary.system = s;
        for (const QString &id : componentIds)
            summary.components.append({mLibrary->component(id), std::nullopt, 0.0, 0.0, 0});
        return Tebil::filtersetByRules(summary);
    };
    // The counts are lower bounds: three top satisfy the 2 of the first rule.
    EXPECT_EQ(pick({"ab.top", "ab.top", "ab.top"}), QStringLiteral("ab.A"));
    // One top is less than 2, so the first rule fails. The second asks for at least 0 of sub and
    // holds, so the last rule is not reached.
    EXPECT_EQ(pick({"ab.top"}), QStringLiteral("ab.full")) << "a count of 0 holds without any such component";
    EXPECT_EQ(Tebil::filtersetByRules(Tebil::RiggingSummary()), QString());

    Tebik::JsonObjectJP catchAll{QJsonObject{{"use_filterset", "x"}}, {}};
    // A rule without if_contains has no conditions and so holds even for a summary without
    // components.
    EXPECT_TRUE(SpeakerSystemDescription::FiltersetRule(catchAll).matches(Tebil::RiggingSummary()));
}

TEST_F(SpeakerSystems, FiltersetChecks)
{
    const QString rules = QStringLiteral(".speaker_systems[0].filterset_rules");
    // The aliases needed come from the components: top needs hp, sub needs lf. Thus full serves
    // both, while A lacks lf and is reported. A setup with its own filter set is checked against
    // that one alone, so a system-wide B does no harm there. A setup without one is checked
    // against all ids collected for the system, including B from setup "t". The id in a rule is
    // not expanded, so "~.A" is undefined there.
    const struct
    {
        const char *name;
        QJsonObject system;
        std::string expected;
    } cases[] = {
        {"no aliases, no filter sets", with(lineArray(3), {{"component_ids", QJsonArray{"~.dual"}}}), "no exception"},
        {"aliases without filter sets", with(lineArray(3), {{"component_ids", QJsonArray{"~.plain", "~.top"}}}),
         parseError("speaker_system", "Using comp ab.top without defining filtersets")},
        {"filter set lacking an alias",
         with(lineArray(3), {{"component_ids", QJsonArray{"~.top", "~.sub"}}, {"filterset_ids", QJsonArray{"~.full", "~.A"}}}),
         parseError("filterset", "filterset ab.A misses required alias")},
        {"rule value a string",
         with(lineArray(3), {{"filterset_rules", QJsonArray{QJsonObject{{"use_filterset", "ab.A"},
                                                                        {"if_contains", QJsonObject{{"c", "2"}}}}}}}),
         pathError(rules + "[0].if_contains", "Expected an integer value on the RHS")},
        {"rule with local prefix",
         with(lineArray(3), {{"filterset_rules", QJsonArray{QJsonObject{{"use_filterset", "~.A"}}}}}),
         pathError(rules + "[0]", "undefined filterset_id ~.A")},
        {"setup without filter set", cluster(4, {setup("s", {element("~.top")})}),
         parseError("setups", "Setup s needs to define filterset")},
        {"setup with its own filter set only",
         with(cluster(4, {setup("s", {element("~.top"), element("~.f")}, "~.A")}), {{"filterset_ids", QJsonArray{"~.B"}}}),
         "no exception"},
        {"setup against the system's filter sets",
         with(cluster(4, {setup("s", {element("~.top")}), setup("t", {element("~.plain")}, "~.B")}),
              {{"filterset_ids", QJsonArray{"~.A"}}}),
         parseError("filterset", "filterset ab.B misses required alias")},
        {"incomplete setups are not checked",
         cluster(4, {setup("s", {element("~.top"), element("~.zz")}), setup("t", {element("~.plain")})}),
         "no exception"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(loadError(c.system), c.expected) << c.name;
}

TEST(FiltersetAliases, AliasesNameTheKeyWithoutTheirMark)
{
    // The filter set's keys carry no "$"; a key "$hp" does not serve the alias $hp.
    Tebil::FilterSet plain{"p", "P", {{"hp", "f"}}};
    // Its key carries the mark itself, so a lookup of "hp", the alias without its "$", finds
    // nothing.
    Tebil::FilterSet marked{"m", "M", {{"$hp", "f"}}};
    EXPECT_TRUE(plain.providesAliases({"$hp"}));
    EXPECT_FALSE(marked.providesAliases({"$hp"}));
    // With no alias to serve, any filter set will do, whatever its keys are.
    EXPECT_TRUE(marked.providesAliases({}));
}

// --- failure modes ------------------------------------------------------------------

namespace {

QJsonObject failureMode(const QString &id, const QJsonObject &muted, const QJsonArray &modelIds)
{
    // The muted object maps a DSP index, written as text, to a list of channels or to "all".
    return QJsonObject{{"id", id}, {"description", "Lost " + id}, {"model_ids", modelIds}, {"muted_dsp_channels", muted}};
}

QJsonObject fallbackGroup(const QString &id, const QJsonArray &modes)
{
    return QJsonObject{{"id", id}, {"name", "Group " + id}, {"description", "d"}, {"failure_modes", modes}};
}

//! A cluster whose setup "s" has DSPs 0 and 1 (two channels each, from dual) and 2 (four channels, from sub).
QJsonObject clusterWithFailures(const QJsonArray &groups)
{
    // The frame sits between the two components with DSPs, so the tests would notice if an element
    // without DSPs took up an index.
    return cluster(1, {with(setup("s", {element("~.dual"), element("~.f"), element("~.sub")}),
                            {{"fallback_groups", groups}})});
}

// Gives the message for a bad entry in the first failure mode of the first group of the first
// setup, which is why each position in the path is 0.
std::string mutedPathError(const QString &key, const QString &reason)
{
    Tebik::JsonPath path{QStringLiteral("speaker_library"), {}};
    // Built from separate keys so that "3" or "-1" stays the name of an object member and is not
    // taken for an array position. The variant type is spelled out because the elements of a
    // braced list in a range-for must all have one type.
    for (const auto &k : {std::variant<QString, int>(QStringLiteral("speaker_systems")), std::variant<QString, int>(0),
                          std::variant<QString, int>(QStringLiteral("setups")), std::variant<QString, int>(0),
                          std::variant<QString, int>(QStringLiteral("fallback_groups")), std::variant<QString, int>(0),
                          std::variant<QString, int>(QStringLiteral("failure_modes")), std::variant<QString, int>(0),
                          std::variant<QString, int>(QStringLiteral("muted_dsp_channels")),
                          std::variant<QString, int>(key)})
        path.keys.append(k);
    return Tebik::ConfigurationErrorJP(path, reason).message().toStdString();
}

// Stands in for the system object that the list model takes its setup from. The setup is a public
// member, and changing it sends no signal, so the model learns of a change through setSystem()
// alone.
class FakeSystem : public QObject, public Tebil::CurrentSetupSource
{
public:
    Tebil::SpeakerSystemDescription::Setup setup;
    Tebil::SpeakerSystemDescription::Setup currentSetup() const override { return setup; }
};

} // namespace

TEST_F(SpeakerSystems, FailureModesDeriveActiveDspsAndTheirModelIds)
{
    // Each case loads a setup with DSPs 0, 1 and 2 and one failure mode, and follows how the muted
    // channels decide the active DSPs and how the model ids are then spread over all three.
    const struct
    {
        const char *name;
        // A DSP is inactive once as many entries are listed as it has channels. Entries are
        // counted, not compared, so 0, 0, 1, 1 silences the four channels of DSP 2. A list for DSP
        // 99 has no effect, and the key "x" does not convert to a number and reads as 0.
        QJsonObject muted;
        // One id for each active DSP, in order. Ids are cut to 16 bits, so 65537 = 65536 + 1
        // becomes 1.
        QJsonArray modelIds;
        QList<int> active;
        // One entry for each DSP of the setup, active or not. With DSP 1 muted, the ids 17 and 42
        // go to DSPs 0 and 2, which gives 17, 0, 42. When the ids run out, the remaining entries
        // are 0, as in 7, 0, 0.
        QList<quint16> dspModelIds;
    } cases[] = {
        {"all of the last DSP", {{"2", "all"}}, {5, 6}, {0, 1}, {5, 6, 0}},
        {"all of the middle DSP", {{"1", "all"}}, {17, 42}, {0, 2}, {17, 0, 42}},
        {"four entries mute four channels", {{"2", QJsonArray{0, 0, 1, 1}}}, {1, 2}, {0, 1}, {1, 2, 0}},
        {"two of four channels", {{"2", QJsonArray{0, 1}}}, {1, 2, 3}, {0, 1, 2}, {1, 2, 3}},
        {"a DSP the setup lacks", {{"99", QJsonArray{0, 1, 2, 3, 4}}}, {1, 2, 3}, {0, 1, 2}, {1, 2, 3}},
        {"a key that is no number is DSP 0", {{"x", "all"}}, {8, 9}, {1, 2}, {0, 8, 9}},
        {"low 16 bits", {}, {65537, 2, 3}, {0, 1, 2}, {1, 2, 3}},
        {"short model ids read 0", {}, {7}, {0, 1, 2}, {7, 0, 0}},
    };
    for (const auto &c : cases) {
        const SystemSetup s = loadSystem(clusterWithFailures({fallbackGroup("g", {failureMode("m", c.muted, c.modelIds)})}))
                                  .setup("s");
        const Tebil::FailureMode mode = s.failureMode("m");
        EXPECT_EQ(mode.activeDsps, c.active) << c.name;
        EXPECT_EQ(mode.dspModelIds, c.dspModelIds) << c.name;
    }

    const SystemSetup s = loadSystem(clusterWithFailures(
                                         {fallbackGroup("g", {failureMode("a", {{"2", "all"}}, {}),
                                                              with(failureMode("b", {}, {}), {{"short_name", 5}})}),
                                          fallbackGroup("h", {with(failureMode("c", {}, {}), {{"short_name", "C"}})})}))
                              .setup("s");
    EXPECT_EQ(s.dspCount(mLibrary.get()), 3u);
    // "all" is expanded while loading into the channel indexes of the DSP, here the four channels
    // of sub, so later code meets just lists.
    EXPECT_EQ(s.failureMode("a").mutedDspChannels.value(2), (QList<int>{0, 1, 2, 3}));
    // The modes of all groups in one list, group by group and in the order of the definition.
    EXPECT_EQ(s.failureModeIds(), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(s.failureModes().size(), 3);
    EXPECT_EQ(s.fallbackGroup("h").failureModeIds(), QStringList{"c"});
    // A short name that is no text reads as empty and does not fail the load.
    EXPECT_EQ(s.failureMode("b").shortName, QString());
    EXPECT_EQ(s.failureMode("c").shortName, QStringLiteral("C"));
    // An unknown id yields an empty object and no exception, so callers have to check the id or
    // the list.
    EXPECT_TRUE(s.failureMode("zz").id.isEmpty());
    EXPECT_TRUE(s.fallbackGroup("zz").failureModes.isEmpty());
}

TEST_F(SpeakerSystems, FailureModeFailures)
{
    // The setup has DSPs 0 to 2, so 3 and -1 are just outside. "all" needs the channel count of a
    // real DSP and fails there, whereas a plain list for a missing DSP is accepted.
    const struct
    {
        const char *name;
        QJsonObject muted;
        std::string expected;
    } cases[] = {
        {"all beyond the DSPs", {{"3", "all"}},
         mutedPathError("3", "DSP index 3 out of range for this cluster setup")},
        {"all below the DSPs", {{"-1", "all"}},
         mutedPathError("-1", "DSP index -1 out of range for this cluster setup")},
        {"case matters", {{"0", "ALL"}},
         mutedPathError("0", "Expected array or \"all\" string for muted_dsp_channels")},
        {"number", {{"0", 1}}, mutedPathError("0", "Expected array or \"all\" string for muted_dsp_channels")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(loadError(clusterWithFailures({fallbackGroup("g", {failureMode("m", c.muted, {})})})), c.expected)
            << c.name;
    QJsonObject noModelIds = failureMode("m", {}, {});
    // The key must be present even though an empty array is fine, as the modes in other tests
    // show.
    noModelIds.remove("model_ids");
    // Looks for the reason alone, without the path that the full message also carries.
    EXPECT_NE(loadError(clusterWithFailures({fallbackGroup("g", {noModelIds})})).find("Expected an array."),
              std::string::npos);
}

TEST_F(SpeakerSystems, FailureModeListModelShowsTheCurrentSetup)
{
    const SystemSetup s = loadSystem(clusterWithFailures({fallbackGroup(
                                         "g", {failureMode("a", {{"1", "all"}}, {17, 42}), failureMode("b", {}, {})})}))
                              .setup("s");
    Tebil::FailureModeListModel model(nullptr);
    // Watches the model through all the changes of system below and aborts on an inconsistent
    // signal or index.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    FakeSystem system;
    system.setup = s;
    model.setSystem(&system);
    ASSERT_EQ(model.rowCount(), 2);
    // The two rows arrive with a single reset, as the setup is exchanged as a whole.
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.data(model.index(0), Qt::DisplayRole), QVariant(QStringLiteral("Lost a")));
    EXPECT_EQ(model.data(model.index(1), Qt::UserRole), QVariant(QStringLiteral("b")));
    const QVariant ids = model.data(model.index(0), Qt::UserRole + 1);
    EXPECT_EQ(QString::fromLatin1(ids.typeName()), QStringLiteral("QList<ushort>"));
    // The list has an entry for each DSP: mode "a" mutes DSP 1, so its place holds 0 between the
    // ids of DSPs 0 and 2.
    EXPECT_EQ(ids.value<QList<ushort>>(), (QList<ushort>{17, 0, 42}));
    EXPECT_FALSE(model.data(model.index(0), Qt::ToolTipRole).isValid());

    // Rows outside the list answer without reading past it.
    QStringListModel longer(QStringList{"0", "1", "2", "3", "4", "5"});
    // Borrowed from a longer model to get a valid index with row 5, while the model under test has
    // two rows.
    const QModelIndex outside = longer.index(5);
    EXPECT_TRUE(model.data(outside, Qt::UserRole + 1).value<QList<ushort>>().isEmpty());
    EXPECT_FALSE(model.data(outside, Qt::DisplayRole).isValid());

    // A snapshot: later changes of the system show after the next setSystem only.
    system.setup = SystemSetup();
    // The system's setup is already empty here, but the model still shows the rows it took at
    // setSystem().
    EXPECT_EQ(model.rowCount(), 2);
    system.setup = s;
    // The failure modes stay in the setup and just its id is cleared, so the empty list below is
    // due to the id.
    system.setup.setupId.clear();
    model.setSystem(&system);
    EXPECT_EQ(model.rowCount(), 0) << "a setup without id lists nothing";

    system.setup = s;
    // Fills the list again, so that the null system that follows has rows to clear.
    model.setSystem(&system);
    model.setSystem(nullptr);
    EXPECT_EQ(model.rowCount(), 0);

    QObject notASystem;
    // setSystem() accepts any QObject. One that does not provide a current setup is treated like
    // no system and leaves the list empty.
    model.setSystem(&notASystem);
    EXPECT_EQ(model.rowCount(), 0);
}
