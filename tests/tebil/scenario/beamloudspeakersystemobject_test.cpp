// Beam loudspeaker systems over the scenario's real devices model: presets of
// the shipped multi-component descriptions in real dsp rows, a speaker
// definition archive with DSP descriptions, filter sets and fallback groups,
// and the real payload cipher.

#include "amplifierworld.h"
#include "archivefixture.h"

#include "logcapture.h"
#include "sqlexec.h"

#include "tebil/db/persistence/changescheduler.h"
#include "tebil/scenario/beam/beamblob.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/loudspeakers/loudspeakercomponentobject.h"
#include "tebil/scenario/presets/presetobject.h"
#include "tebil/scenario/presets/presetref.h"
#include "tebil/scenario/presets/presetssystemmodel.h"
#include "tebil/scenario/file/scenariohash.h"
#include "tebil/speakerdefs/components/channelfilterstack.h"
#include "tebil/speakerdefs/systems/dadenums.h"
#include "tebil/speakerdefs/systems/failuremode.h"
#include "tebil/speakerdefs/systems/failuremodelistmodel.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"

#include "tebik/binpreset/xw/xwpresetcontext.h"
#include "tebik/config/devicefamily.h"
#include "tebik/config/presetcipher.h"
#include "tebik/config/presetxmlwriter.h"
#include "tebik/preset/device/devicetypeid.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSignalSpy>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <cmath>

using Tebil::BeamLoudspeakerSystemObject;
namespace Dad = Tebil::Dad;

namespace {

// Addresses of items that the tests read or overwrite directly in a beam preset, past the setters
// of the system object.
const Tebik::TIAddr kFilterset{QStringLiteral("device"), QStringLiteral("filterset-id")};
const Tebik::TIAddr kAlgorithmId{QStringLiteral("device"), QStringLiteral("algorithm-id")};
const Tebik::TIAddr kAlgorithmVersion{QStringLiteral("device"), QStringLiteral("algorithm-version")};
const Tebik::TIAddr kBlob{QStringLiteral("device"), QStringLiteral("beam-blob")};
const Tebik::TIAddr kSpec{QStringLiteral("device"), QStringLiteral("component-spec-mini")};

// Outputs count from 0 over the channels of the DSPs in routing order. With a flown top and dual,
// outputs 0 to 2 belong to the dual and 3 and 4 to the top.
Tebik::TIAddr output(int i, const QString &tag)
{
    return Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("output"), i, tag};
}

//! Every part of the definition may follow the one above at 0 degrees.
QJsonArray connections()
{
    QJsonArray list;
    for (const char *to : {"~.top", "~.dual", "~.eight"})
        list.append(QJsonObject{{"to", to}, {"allowed_angles", QJsonArray{0}}});
    return list;
}

QJsonArray vec(double x, double y, double z)
{
    return QJsonArray{x, y, z};
}

// A filter name starting with "$" is an alias that the filtermap of the current filter set
// resolves: "$x" is "hp" under A and "soft" under B. The route is the element of the component
// that the channel drives. The defaults of 10 dBu and 26 dB are what
// ChannelStacksCarryTheDevicesLevelTerms expects back.
QJsonObject channel(int route, const QString &filter, double dacOutDbu = 10.0, double ampGain = 26.0)
{
    return QJsonObject{{"route", route},          {"filter", filter},     {"limiter", "lim"},
                       {"dac_out_dbu", dacOutDbu}, {"amp_gain", ampGain}};
}

QJsonObject component(const QString &id, const QJsonArray &dsps, bool isSub = false)
{
    QJsonObject c = ArchiveFixture::minimalComponent(id);
    c["dsps"] = dsps;
    c["is_sub"] = isSub;
    c["connections"] = connections();
    return c;
}

// Category 0 is the flying frame and 1 the ground stack. In a system with
// is_flying_routed_from_bottom the category thereby decides from which end the DSPs are counted.
QJsonObject frame(const QString &id, int category)
{
    return QJsonObject{{"component_id", id},
                       {"frame_category", category},
                       {"name", id},
                       {"weight", 10.0},
                       {"cabinet", ArchiveFixture::componentCabinetEntry().first},
                       {"next_pivot", vec(0, 0, -0.1)},
                       {"gravity_centre", vec(0, 0, 0.05)},
                       {"pin_points", QJsonArray{vec(0, 0, 0.1)}},
                       {"connections", connections()}};
}

QJsonObject element(const QString &componentId)
{
    return QJsonObject{{"component_id", componentId}, {"position", vec(0, 0, 0)}, {"direction", vec(0, 0, 0)}};
}

QJsonObject failureMode(const QString &id, const QJsonObject &muted)
{
    // The muted object maps the index of a DSP in the setup to a list of its channels, or to
    // "all". Just one model id is given, so the failure mode list has to fill in the other DSPs.
    return QJsonObject{{"id", id}, {"description", id}, {"model_ids", QJsonArray{22}}, {"muted_dsp_channels", muted}};
}

/*!
 * Definition "bs": filter sets A ($x = high-pass) and B ($x = -3 dB, 1 ms);
 * components top (one DSP of $x and bypass, input level 18 dBu), dual (two
 * DSPs, a subwoofer), eight (one DSP of 8 bypass channels); systems line
 * (free array, filterset_ids A and B, routed from the bottom when flown),
 * ruled (free array whose rules pick B for two tops, else A), cluster (setup
 * "s" with filter set A, a fallback group and XGLC data) and wide (two eights
 * on a type-257 DSP).
 */
QJsonObject descriptor(bool withDsps = true)
{
    // "~." in an id stands for the definition's own id, so "~.line" is found as "bs.line". The
    // filter set rules below spell out the full ids.
    QJsonObject d = ArchiveFixture::minimalDescriptor(QStringLiteral("bs"));
    ArchiveFixture::addDspChannelFilters(d);
    // Both sets map the same alias, so the filter of an "$x" channel depends on nothing but the
    // filter set chosen.
    d["filtersets"] = QJsonArray{
        QJsonObject{{"filterset_id", "~.A"}, {"name", "A"}, {"filtermap", QJsonObject{{"x", "hp"}}}},
        QJsonObject{{"filterset_id", "~.B"}, {"name", "B"}, {"filtermap", QJsonObject{{"x", "soft"}}}}};
    QJsonArray eight;
    for (int i = 0; i < 8; ++i)
        eight.append(channel(i, "bypass"));
    // Without DSPs the ids, frames and systems stay the same, so a loaded system still finds its
    // parts but has no channels described. ADefinitionWithoutDspsLeavesThePresetAsItWas installs
    // this variant.
    const auto dsps = [withDsps](const QJsonArray &list) { return withDsps ? list : QJsonArray(); };
    // The first DSP of the dual lists route 1 before route 0, so that channel order and element
    // order differ; its second DSP drives route 2. The model ids 21 to 24 tell the DSPs apart in
    // the routing tests. Of these components the top alone gives an input level.
    d["speaker_components"] = QJsonArray{
        component("~.top", dsps({QJsonObject{{"model_id", 21},
                                             {"adc_in_dbu", 18},
                                             {"channels", QJsonArray{channel(0, "$x"), channel(1, "bypass")}}}})),
        component("~.dual",
                  dsps({QJsonObject{{"model_id", 22}, {"channels", QJsonArray{channel(1, "bypass"), channel(0, "soft")}}},
                        QJsonObject{{"model_id", 23}, {"channels", QJsonArray{channel(2, "bypass")}}}}),
                  true),
        component("~.eight", dsps({QJsonObject{{"model_id", 24}, {"channels", eight}}}))};
    d["frames"] = QJsonArray{frame("~.fly", 0), frame("~.stack", 1)};
    // DSPs count in the order of the setup's elements: 0 is the top's, 1 and 2 are the dual's. m1
    // therefore mutes channel 1 of the top and the first channel of the dual, m2 the one channel
    // of the dual's second DSP.
    const QJsonObject fallbacks{
        {"id", "g"},
        {"name", "Group"},
        {"description", "d"},
        {"failure_modes",
         QJsonArray{failureMode("m1", QJsonObject{{"0", QJsonArray{1}}, {"1", QJsonArray{0}}}),
                    failureMode("m2", QJsonObject{{"2", "all"}})}}};
    // An array with two tops meets both rules of "ruled" and gets B from the earlier one; the rule
    // without a condition covers the rest and gives A. The cluster is the one system here with a
    // setup, and so the one with failure modes and a beam steering mode.
    d["speaker_systems"] = QJsonArray{
        QJsonObject{{"speaker_system_id", "~.line"},
                    {"name", "Line"},
                    {"manufacturer", "Maker"},
                    {"system_category", 3},
                    {"dsp_type_id", 273},
                    {"is_flying_routed_from_bottom", true},
                    {"frame_ids", QJsonArray{"~.fly", "~.stack"}},
                    {"component_ids", QJsonArray{"~.top", "~.dual"}},
                    {"filterset_ids", QJsonArray{"~.A", "~.B"}},
                    {"n_max_components", 8}},
        QJsonObject{{"speaker_system_id", "~.ruled"},
                    {"name", "Ruled"},
                    {"manufacturer", "Maker"},
                    {"system_category", 3},
                    {"dsp_type_id", 273},
                    {"frame_ids", QJsonArray{"~.fly"}},
                    {"component_ids", QJsonArray{"~.top", "~.dual"}},
                    {"filterset_ids", QJsonArray{"~.A", "~.B"}},
                    {"filterset_rules",
                     QJsonArray{QJsonObject{{"if_contains", QJsonObject{{"bs.top", 2}}}, {"use_filterset", "bs.B"}},
                                QJsonObject{{"use_filterset", "bs.A"}}}},
                    {"n_max_components", 8}},
        QJsonObject{{"speaker_system_id", "~.cluster"},
                    {"name", "Cluster"},
                    {"manufacturer", "Maker"},
                    {"system_category", 4},
                    {"dsp_type_id", 273},
                    {"setups", QJsonArray{QJsonObject{{"setup_id", "s"},
                                                      {"name", "S"},
                                                      {"filterset", "~.A"},
                                                      {"beamsteering_mode", "2d"},
                                                      {"xglc_box_type", "box"},
                                                      {"xglc_internal_filter", "int"},
                                                      {"elements", QJsonArray{element("~.top"), element("~.dual")}},
                                                      {"fallback_groups", QJsonArray{fallbacks}}}}}},
        QJsonObject{{"speaker_system_id", "~.wide"},
                    {"name", "Wide"},
                    {"manufacturer", "Maker"},
                    {"system_category", 3},
                    {"dsp_type_id", 257},
                    {"frame_ids", QJsonArray{"~.stack"}},
                    {"component_ids", QJsonArray{"~.eight"}},
                    {"n_max_components", 4}}};
    return d;
}

// Adds beam systems to the amplifier world. Rows go in by SQL, devices->reload() turns them into
// objects, and flush() commits what the objects changed so that SQL can see it again.
class BeamSystems : public AmplifierWorld::World
{
protected:
    BeamSystems() { install(descriptor()); }

    void install(const QJsonObject &d)
    {
        // Replaces the archive under a fixed name and reloads the library, so a second call swaps
        // the definition under systems that are already loaded. The assertion sits in this
        // function because gtest's fatal assertions need a void function, which a constructor is
        // not.
        const QString target = QDir(appData.path()).filePath(QStringLiteral("speaker_library/beams.tvsd"));
        QFile::remove(target);
        ArchiveFixture::writeArchive(target, d);
        configuration->speakerLibraryModel()->reload();
        ASSERT_TRUE(manager->speakerLibrary()->systemIds().contains(QStringLiteral("bs.line")));
    }

    //! The default user preset of the device type, as its rows store it.
    QByteArray defaultPreset(int deviceType, bool enciphered = true) const
    {
        // The device type picks the config type of the preset: 273 leads to a preset of type 252.
        // Rows may hold the XML plain or enciphered, so both forms can be had.
        const QByteArray xml = manager->configRepo()->defaultPresetXml(Tebil::userPresetConfigTypeForDeviceType(deviceType));
        return enciphered ? Tebik::PresetCipher::encrypt(xml) : xml;
    }

    //! The rows of a beam system of the parts (without "bs."), not yet loaded.
    int insertSystem(const QString &name, const QString &systemId, const QStringList &parts,
                     const QVariant &userPreset, int deviceType = 273, const QString &setup = QString())
    {
        // The device row comes first because its id keys the system and component rows. Model id 0
        // here and pos_x 1 below matter later: PlacementAndComponentChangesMakeCurrentFiltersStale
        // writes the same values again.
        const int id = insertDevice(1, name,
                                    {{"device_type_id", deviceType}, {"vendor_id", 4}, {"model_id", 0},
                                     {"user_preset", userPreset}, {"filter_state", 0}});
        // An empty setup is stored as NULL, the form for arrays that are composed freely.
        exec(QStringLiteral("INSERT INTO device_loudspeaker_system(device_id, system_type, pos_x, pos_y, pos_z, "
                            "dir_phi, gain, cluster_setup) VALUES (?, ?, 1, 2, 3, 0, 0, ?)"),
             {id, QStringLiteral("bs.") + systemId, setup.isEmpty() ? QVariant() : QVariant(setup)});
        // The parts are given from the top down. A frame takes component index 0 and the parts
        // below it count from 1; a cluster has no frame row, so its components are just the
        // elements.
        for (const QString &part : parts)
            exec(QStringLiteral("INSERT INTO line_array_component(device_id, component_type, mount_angle, gain, "
                                "filter_setting) VALUES (?, ?, 0, 0, 0)"),
                 {id, QStringLiteral("bs.") + part});
        return id;
    }

    BeamLoudspeakerSystemObject *addSystem(const QString &name, const QString &systemId, const QStringList &parts,
                                           int deviceType = 273, const QString &setup = QString())
    {
        // Tests go on using systems they added before, so reload() has to keep the objects that
        // are already there.
        const int id = insertSystem(name, systemId, parts, defaultPreset(deviceType), deviceType, setup);
        devices->reload();
        return beam(id);
    }

    BeamLoudspeakerSystemObject *beam(int id) const
    {
        // Gives null when the row holds another kind of device, hence the assertions on the result
        // in the tests.
        return qobject_cast<BeamLoudspeakerSystemObject *>(devices->deviceObjectAt(devices->rowOfId(id)));
    }

    void exec(const QString &sql, const QVariantList &values = {}) const
    {
        TestSql::exec(manager->database(), sql, values);
    }

    void flush() const { manager->changeScheduler()->commitPending(); }

    //! What constructing the object of the device row throws; "no exception" when it loads.
    std::string constructionError(int id)
    {
        // Builds the object straight from its record, past the devices model, so that the text of
        // the exception reaches the test as thrown.
        return ArchiveFixture::messageOf([&] { BeamLoudspeakerSystemObject object(devices, deviceRecord(id)); });
    }

    //! A preset object of the scenario holding a copy of the system's beam preset.
    Tebil::PresetObject *storePreset(BeamLoudspeakerSystemObject *system)
    {
        // The counter gives every copy within a test a name of its own: P1, P2 and so on.
        Tebil::PresetsSystemModel *presets = manager->presetsModel();
        const int id = presets->storeDevicePresetAs(system, QStringLiteral("P%1").arg(++mPresets));
        return qobject_cast<Tebil::PresetObject *>(presets->objectAt(presets->rowOfId(id)));
    }

    QList<QSet<int>> mutedElements(BeamLoudspeakerSystemObject *system)
    {
        // One set per component in component order, empty where nothing is muted, so that one
        // comparison covers the whole system.
        QList<QSet<int>> sets;
        for (Tebil::LoudspeakerComponentObject *part : system->components())
            sets.append(part->mutedElements());
        return sets;
    }

    //! Marks the beam preset as carrying filters computed for areas with these roles in the current scenario.
    void storeBeamFilters(BeamLoudspeakerSystemObject *system, const std::map<qint32, Tebil::Mom::AreaType> &roles)
    {
        Tebil::Mom::BeamBlob blob;
        for (const auto &role : roles)
            blob.areas[role.first] = Tebil::Mom::ExtendedAreaType{role.second, 0.0};
        // The areas must be in the blob before this call, because scenarioHash() takes the blob as
        // well. The filter state is set last so that it ends as UpToDate whatever the writing of
        // the preset did to it.
        blob.scenario_hash = Tebil::scenarioHash(*system, blob, *manager->listenerObjectsModel());
        Tebil::Mom::BeamBlob::toPreset(*system->dspPreset(), blob, Tebil::Mom::BeamBlob::AlgorithmIdOn);
        system->setFilterState(Dad::UpToDate);
    }

    Tebil::ListenerAreaObject *addArea()
    {
        Tebil::ListenerObjectsModel *listeners = manager->listenerObjectsModel();
        const int id = listeners->addListenerObject(1);
        return qobject_cast<Tebil::ListenerAreaObject *>(listeners->objectAt(listeners->rowOfId(id)));
    }

private:
    int mPresets = 0;
};

// ---------------------------------------------------------------------------
// The beam preset and its column

TEST_F(BeamSystems, StoredPresetsLoadPlainOrEnciphered)
{
    for (bool enciphered : {false, true}) {
        SCOPED_TRACE(enciphered);
        const int id = insertSystem("B", "line", {"fly", "top", "dual"}, defaultPreset(273, enciphered));
        devices->reload();
        BeamLoudspeakerSystemObject *system = beam(id);
        ASSERT_TRUE(system && system->dspPreset());
        EXPECT_EQ(system->dspPreset()->configTypeId(), 252);
        auto context = std::dynamic_pointer_cast<XwBin::PresetContext>(system->dspPreset()->context());
        ASSERT_TRUE(context);
        // From the bottom: dual's two DSPs, then top's, whose input level is the only one given.
        EXPECT_EQ(context->outDivision(), (QList<int>{2, 1, 2}));
        EXPECT_EQ(context->deviceType(), 273);
        // An empty "component-spec-mini" is filled with the device's own type.
        const Tebik::DeviceSpecMini spec = Tebik::DeviceSpecMini::fromPreset(system->dspPreset()->item(kSpec));
        // The filled-in spec names the DSP models as well, in routing order: 22 and 23 of the
        // dual, then 21 of the top.
        EXPECT_EQ(spec, system->typeId());
        EXPECT_FALSE(spec.isNull());
        EXPECT_EQ(spec.modelIds, system->dspModelIds());
    }
}

TEST_F(BeamSystems, UnusablePresetsAreRefusedWithTheirReason)
{
    // Data that cannot be read as a preset end in one message, be they missing, no XML or cut off.
    // A readable preset of another device kind is refused by its type instead: the default preset
    // of device type 42 has type 6501, while 273 takes 252.
    const struct
    {
        const char *name;
        QVariant stored;
        int deviceType;
        std::string expected;
    } cases[] = {
        {"garbage", QByteArray("not a preset at all"), 273, "Found inconsistent project data: Beam Preset X invalid"},
        {"no preset", QVariant(), 273, "Found inconsistent project data: Beam Preset X invalid"},
        {"broken xml", QByteArray("<?xml version=\"1.0\"?><configuration"), 273,
         "Found inconsistent project data: Beam Preset X invalid"},
        {"amplifier preset on type 273", defaultPreset(42), 273,
         "Found inconsistent project data: Unexpected Preset Type 6501 in X"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const int id = insertSystem("X", "line", {"fly", "top"}, c.stored, c.deviceType);
        EXPECT_EQ(constructionError(id), c.expected);
    }
}

TEST_F(BeamSystems, PresetChangesReachTheColumnEnciphered)
{
    BeamLoudspeakerSystemObject *system = addSystem("B", "line", {"fly", "top", "dual"});
    ASSERT_TRUE(system);
    // Commits what loading itself may have changed, such as the filled-in "component-spec-mini",
    // so that the column read below is a settled starting point.
    flush();
    QSignalSpy changes(system, &Tebil::AbstractPersistentObject::somethingChanged);
    // Counts the announcements of a change in the audible part of the preset. The spy is captured
    // by reference and not cleared, so the result is a running total: 0 after the name, 1 after
    // the delay.
    const auto audioChanges = [&] {
        int n = 0;
        for (const QList<QVariant> &args : changes)
            n += args.at(0).toString() == QLatin1String("calc.preset_audio");
        return n;
    };
    const QString column = QStringLiteral("SELECT user_preset FROM dsp WHERE id=%1").arg(system->dspId());
    const QByteArray before = scalar(column).toByteArray();

    // Names are no audio: the preset is still written.
    system->dspPreset()->setValue(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}, QStringLiteral("N"));
    EXPECT_EQ(audioChanges(), 0);
    flush();
    const QByteArray named = scalar(column).toByteArray();
    EXPECT_NE(named, before);

    system->dspPreset()->setValue(output(0, QStringLiteral("delay")), 12);
    EXPECT_EQ(audioChanges(), 1);
    flush();
    const QByteArray stored = scalar(column).toByteArray();
    EXPECT_FALSE(stored.startsWith("<?xml"));
    EXPECT_EQ(Tebik::PresetCipher::decrypt(stored), Tebik::presetToXml(*system->dspPreset()));

    // A fresh object reads back what was written.
    BeamLoudspeakerSystemObject reread(devices, deviceRecord(system->id()));
    // The second object got its data from the row, so equality below shows that the column holds
    // the whole preset and not just the edited item.
    ASSERT_TRUE(reread.dspPreset());
    EXPECT_EQ(Tebik::presetToXml(*reread.dspPreset()), Tebik::presetToXml(*system->dspPreset()));
    EXPECT_EQ(reread.dspPreset()->value(output(0, QStringLiteral("delay"))).toInt(), 12);
}

// ---------------------------------------------------------------------------
// DSPs and channels

TEST_F(BeamSystems, ChannelsFollowTheRoutingOrderAndKeepStoredComponentIndices)
{
    using Ref = BeamLoudspeakerSystemObject::ChannelRef;
    // A Ref lists the DSP, the channel within it, the component index and the route. Flown, {0, 0,
    // 2, 1} is the first channel of the first DSP: component 2, the dual, at element 1, since the
    // dual lists route 1 first. The top keeps component index 1 in both cases although its DSP
    // moves from first to last place.
    const struct
    {
        const char *name;
        QString frame;
        bool fromBottom;
        QList<Ref> unsorted;
        QList<quint16> models;
    } cases[] = {
        // Flown: routed from the bottom, the dual (component 2) comes first.
        {"flown", "fly", true, {{0, 0, 2, 1}, {0, 1, 2, 0}, {1, 0, 2, 2}, {2, 0, 1, 0}, {2, 1, 1, 1}}, {22, 23, 21}},
        {"stacked", "stack", false, {{0, 0, 1, 0}, {0, 1, 1, 1}, {1, 0, 2, 1}, {1, 1, 2, 0}, {2, 0, 2, 2}}, {21, 22, 23}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        BeamLoudspeakerSystemObject *system = addSystem("B", "line", {c.frame, "top", "dual"});
        ASSERT_TRUE(system);
        EXPECT_EQ(system->isRoutedFromBottom(), c.fromBottom);
        EXPECT_EQ(system->channelList(false), c.unsorted);
        EXPECT_EQ(system->dspModelIds(), c.models);
        EXPECT_EQ(system->requiredModelIds(), c.models);
        // Sorted by component, then element, whatever the DSP order.
        const QList<Ref> sorted = system->channelList(true);
        // Entries 0 and 1 are the top's, 2 to 4 the dual's. Sorting turns the dual's routes from
        // 1, 0, 2 as listed by its DSPs into 0, 1, 2.
        ASSERT_EQ(sorted.size(), 5);
        EXPECT_EQ(sorted.at(2).componentIndex, 2);
        EXPECT_EQ((QList<int>{sorted.at(2).route, sorted.at(3).route, sorted.at(4).route}), (QList<int>{0, 1, 2}));
        const QList<BeamLoudspeakerSystemObject::DspEntry> dsps = system->dspList();
        ASSERT_EQ(dsps.size(), 3);
        // The dual is the subwoofer, so the first DSP is a sub exactly when the routing starts at
        // the bottom.
        EXPECT_EQ(dsps.first().isSub, c.fromBottom);
    }
}

TEST_F(BeamSystems, PresetsMustHaveOneOutputPerChannel)
{
    BeamLoudspeakerSystemObject *system = addSystem("W", "wide", {"stack", "eight", "eight"}, 257);
    ASSERT_TRUE(system);
    // Works on a clone, so the wrong channel count does not reach the system's own preset. Two
    // eights need 2 x 8 = 16 outputs; a preset with 12 is refused with both numbers.
    std::unique_ptr<Tebik::DPreset> preset = system->dspPreset()->clone();
    const Tebik::TIAddr device{QStringLiteral("device")};
    for (const auto &c : std::vector<std::pair<int, QString>>{
             {16, QString()}, {12, QStringLiteral("Unexpected number of channels: got 12, expected 16")}}) {
        preset->setChildCount(device, QStringLiteral("output"), c.first);
        EXPECT_EQ(system->presetMismatch(preset.get()), c.second);
        EXPECT_EQ(system->verifyPreset(preset.get()), c.second);
    }
    // The delay correction of the DSP type belongs to the first DSP's channels only.
    for (int i : {0, 7})
        EXPECT_DOUBLE_EQ(system->dspDelayOffset(i), -1.04e-05) << i;
    for (int i : {8, 15})
        EXPECT_DOUBLE_EQ(system->dspDelayOffset(i), 0.0) << i;
}

TEST_F(BeamSystems, SetupQueriesComeFromTheCurrentSetup)
{
    BeamLoudspeakerSystemObject *cluster = addSystem("C", "cluster", {"top", "dual"}, 273, "s");
    BeamLoudspeakerSystemObject *line = addSystem("L", "line", {"fly", "top"});
    ASSERT_TRUE(cluster && line);
    // "2d" in the setup reads as mode 1. The line has no setup and gives mode 0 and no export.
    EXPECT_EQ(cluster->beamsteeringMode(), 1);
    EXPECT_TRUE(cluster->isXglcExportable());
    EXPECT_EQ(line->beamsteeringMode(), 0);
    EXPECT_FALSE(line->isXglcExportable());
}

TEST_F(BeamSystems, TheFailureModeListShowsTheFailureModesOfTheCurrentSetup)
{
    BeamLoudspeakerSystemObject *cluster = addSystem("C", "cluster", {"top", "dual"}, 273, "s");
    BeamLoudspeakerSystemObject *line = addSystem("L", "line", {"fly", "top"});
    ASSERT_TRUE(cluster && line);
    Tebil::FailureModeListModel list(nullptr);
    list.setSystem(cluster);
    ASSERT_EQ(list.rowCount(), 2);
    EXPECT_EQ(list.index(0).data(Tebil::FailureModeListModel::IdRole).toString(), QStringLiteral("m1"));
    EXPECT_EQ(list.index(1).data(Qt::DisplayRole).toString(), QStringLiteral("m2"));
    // One model id listed for the setup's three DSPs: the others read as 0.
    EXPECT_EQ(list.index(0).data(Tebil::FailureModeListModel::DspModelIdsRole).value<QList<ushort>>(),
              (QList<ushort>{22, 0, 0}));
    // A freely composed array has no setup and so no failure modes.
    list.setSystem(line);
    EXPECT_EQ(list.rowCount(), 0);
}

// ---------------------------------------------------------------------------
// Fallback muting

TEST_F(BeamSystems, FallbackPresetsMuteTheElementsOfTheFirstFailureMode)
{
    BeamLoudspeakerSystemObject *system = addSystem("C", "cluster", {"top", "dual"}, 273, "s");
    ASSERT_TRUE(system);
    // The filter set is written before the copies are made, so the stored presets hold the same
    // outputs as the system.
    system->setFilterset(false);
    Tebil::PresetObject *regular = storePreset(system);
    Tebil::PresetObject *fallback = storePreset(system);
    Tebil::PresetObject *first = storePreset(system);
    Tebil::PresetObject *second = storePreset(system);
    Tebil::PresetObject *odd = storePreset(system);
    Tebil::PresetObject *stray = storePreset(system);
    ASSERT_TRUE(regular && fallback && first && second && odd && stray);
    // The fallback stands in for m1 of one preset and for m2 of another; the reference added first
    // counts, so it mutes as m1 says. stray is tied to a failure mode that the setup does not
    // have.
    first->addFallback(fallback, "m1");
    second->addFallback(fallback, "m2");
    odd->addFallback(stray, "nowhere");

    // m1 mutes channel 1 of DSP 0 (top, element 1) and channel 0 of DSP 1 (dual, element 1).
    system->setPresetRef(Tebil::PresetRef(fallback));
    // The first set is the top's, the second the dual's. The sets hold elements, not channels: the
    // dual's muted channel is number 0, but its route is 1.
    EXPECT_EQ(mutedElements(system), (QList<QSet<int>>{{1}, {1}}));

    // An unknown failure mode is reported and keeps the muting.
    ZuvTest::LogCapture log;
    system->setPresetRef(Tebil::PresetRef(stray));
    EXPECT_TRUE(log.contains(QtWarningMsg, "Fallback preset references unknown failure mode: \"nowhere\""));
    EXPECT_EQ(mutedElements(system), (QList<QSet<int>>{{1}, {1}}));

    // A regular preset clears it.
    system->setPresetRef(Tebil::PresetRef(regular));
    EXPECT_EQ(mutedElements(system), (QList<QSet<int>>{{}, {}}));

    // Muting one component writes the empty set to the others.
    system->setMutedElements(system->currentSetup().failureMode("m2"));
    // m2 mutes DSP 2 as a whole, which is the single channel driving the dual's element 2.
    EXPECT_EQ(mutedElements(system), (QList<QSet<int>>{{}, {2}}));
    system->setMutedElements(system->currentSetup().failureMode("m1"));
    // A default-constructed failure mode names no DSP, so it clears what m1 muted in both parts.
    system->setMutedElements(Tebil::FailureMode());
    EXPECT_EQ(mutedElements(system), (QList<QSet<int>>{{}, {}}));
}

// ---------------------------------------------------------------------------
// Beam filter state

TEST_F(BeamSystems, EffectiveStateTellsTheAlgorithmVersionOfCurrentFilters)
{
    BeamLoudspeakerSystemObject *system = addSystem("B", "line", {"fly", "top"});
    ASSERT_TRUE(system);
    // A stored UpToDate is the one state refined by the algorithm version: 6 is older than the 7
    // that toPreset() writes, 8 is newer. The other states come through as stored, even next to
    // version 6 or 8.
    const struct
    {
        int stored;
        QVariant version;
        int effective;
    } cases[] = {
        {Dad::UpToDate, 6, Dad::OldAlgorithm}, {Dad::UpToDate, 7, Dad::UpToDate},
        {Dad::UpToDate, 8, Dad::NewAlgorithm}, {Dad::NeedRecompute, 6, Dad::NeedRecompute},
        {Dad::Off, 8, Dad::Off},               {Dad::NotReproducible, 7, Dad::NotReproducible},
    };
    for (const auto &c : cases) {
        // The version goes in first, so that the state under test is the last thing set.
        // filterState() must still return it at the end: the effective state is worked out on
        // reading and not written back.
        system->dspPreset()->setValue(kAlgorithmVersion, c.version);
        system->setFilterState(c.stored);
        EXPECT_EQ(system->effectiveFilterState(), c.effective) << c.stored << " " << c.version.toInt();
        EXPECT_EQ(system->value("calc.filter_state_eff").toInt(), c.effective);
        EXPECT_EQ(system->filterState(), c.stored);
    }
}

TEST_F(BeamSystems, WithoutBeamPresetTheStateIsUninitialized)
{
    // Only a negative dsp id that no row can hold says so.
    const int id = insertDevice(1, "N");
    exec("INSERT INTO device_loudspeaker_system(device_id, system_type, pos_x, pos_y, pos_z, dir_phi, gain) "
         "VALUES (?, 'bs.line', 0, 0, 0, 0, 0)",
         {id});
    QSqlRecord record = deviceRecord(id);
    // Changes the record in memory; the row in the database stays as inserted.
    record.setValue("dsp_id", -1);
    BeamLoudspeakerSystemObject system(devices, record);
    EXPECT_FALSE(system.dspPreset());
    EXPECT_EQ(system.effectiveFilterState(), Dad::Uninitialized);
    EXPECT_EQ(system.value("calc.filter_state_eff").toInt(), Dad::Uninitialized);
    // Without a preset nothing can disagree with the definition, so the system counts as
    // compatible. The refresh that follows must cope with the missing preset too and leave the
    // state alone.
    EXPECT_TRUE(system.isPresetDsdCompatible());
    system.refreshFilterState();
    EXPECT_EQ(system.effectiveFilterState(), Dad::Uninitialized);
}

TEST_F(BeamSystems, RefreshTracesTheFiltersToTheScenario)
{
    BeamLoudspeakerSystemObject *system = addSystem("B", "line", {"fly", "top"});
    Tebil::ListenerAreaObject *area = addArea();
    ASSERT_TRUE(system && area);
    const std::map<qint32, Tebil::Mom::AreaType> roles{{area->id(), Tebil::Mom::AreaType::Sound}};

    storeBeamFilters(system, roles);
    // Makes the state too pessimistic although blob and scenario still match, so the return to
    // UpToDate must come from the refresh.
    system->setFilterState(Dad::NeedRecompute);
    system->refreshFilterState();
    EXPECT_EQ(system->filterState(), Dad::UpToDate);

    // Another scenario: the filters cannot be traced, not merely recomputed.
    system->dspPreset()->setValue(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("beam-blob")},
                                  Tebil::Mom::BeamBlob::toString([&] {
                                      // Keeps the areas of the valid blob and changes the hash
                                      // alone, so that the hash decides the outcome.
                                      Tebil::Mom::BeamBlob other = *Tebil::Mom::BeamBlob::fromPreset(*system->dspPreset());
                                      other.scenario_hash = "elsewhere";
                                      return other;
                                  }()));
    system->refreshFilterState();
    EXPECT_EQ(system->filterState(), Dad::NotReproducible);

    // An unreadable text leaves no hash to compare and ends in the same state as a foreign
    // scenario.
    system->dspPreset()->setValue(kBlob, QStringLiteral("#garbage#"));
    system->setFilterState(Dad::UpToDate);
    system->refreshFilterState();
    EXPECT_EQ(system->filterState(), Dad::NotReproducible);

    // The blob is still unreadable, yet the result is Off: the algorithm id decides first.
    // BeamBlob::fromPreset() accepts id 3 for reading, but the filters do not count as switched on
    // under it.
    system->dspPreset()->setValue(kAlgorithmId, 3);
    system->refreshFilterState();
    EXPECT_EQ(system->filterState(), Dad::Off);
}

TEST_F(BeamSystems, PlacementAndComponentChangesMakeCurrentFiltersStale)
{
    BeamLoudspeakerSystemObject *system = addSystem("B", "line", {"fly", "top"});
    ASSERT_TRUE(system);
    // Placement and DSP model make the filters stale, the gain and name of the system do not.
    // Values are not compared: pos_x 1.0 and model_id 0 are what insertSystem() stored, and
    // writing them again still counts as a change.
    const struct
    {
        const char *column;
        QVariant value;
        int after;
    } cases[] = {
        // The stored value again still counts.
        {"ls.pos_x", 1.0, Dad::NeedRecompute},
        {"ls.dir_phi", 10.0, Dad::NeedRecompute},
        {"dsp.model_id", 0, Dad::NeedRecompute},
        {"ls.gain", -3.0, Dad::UpToDate},
        {"name", "Other", Dad::UpToDate},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        system->setFilterState(Dad::UpToDate);
        system->setValue(QString::fromLatin1(c.column), c.value);
        EXPECT_EQ(system->filterState(), c.after);
    }
    system->setFilterState(Dad::UpToDate);
    // Component 1 is the top below the frame. The gain of a single part changes the balance within
    // the array and makes the filters stale, unlike the gain of the whole system above.
    system->component(1)->setValue("gain", -2.0);
    EXPECT_EQ(system->filterState(), Dad::NeedRecompute);
    // Only current filters go stale.
    system->setFilterState(Dad::NotReproducible);
    system->setValue("ls.pos_y", 9.0);
    EXPECT_EQ(system->filterState(), Dad::NotReproducible);
}

TEST_F(BeamSystems, AudienceAreasTheFiltersServeDecideTheirState)
{
    BeamLoudspeakerSystemObject *system = addSystem("B", "line", {"fly", "top"});
    Tebil::ListenerAreaObject *sound = addArea();
    Tebil::ListenerAreaObject *ignored = addArea();
    Tebil::ListenerAreaObject *unused = addArea();
    ASSERT_TRUE(system && sound && ignored && unused);
    // The unused area gets no role in the blob. The ignored one has a role, but moving it must be
    // just as harmless.
    storeBeamFilters(system, {{sound->id(), Tebil::Mom::AreaType::Sound},
                              {ignored->id(), Tebil::Mom::AreaType::Ignore}});

    // Colours and names are filtered out by the devices model; other areas do not matter.
    sound->setValue("colour", QStringLiteral("#ff0000"));
    sound->setValue("name", QStringLiteral("Stalls"));
    ignored->setValue("pos_x", 3.0);
    unused->setValue("pos_x", 3.0);
    EXPECT_EQ(system->filterState(), Dad::UpToDate);

    sound->setValue("pos_x", 4.0);
    EXPECT_EQ(system->filterState(), Dad::NeedRecompute);

    // An audience change turns UpToDate into NeedRecompute but leaves these two states alone, as
    // neither claims filters that fit the scenario.
    for (int untouched : {Dad::Off, Dad::NotReproducible}) {
        system->setFilterState(untouched);
        sound->setValue("pos_y", 5.0);
        EXPECT_EQ(system->filterState(), untouched);
    }

    system->setFilterState(Dad::NeedRecompute);
    // With the area gone, a role in the blob points to nothing. The state therefore moves on from
    // NeedRecompute to NotReproducible.
    sound->remove();
    EXPECT_EQ(system->filterState(), Dad::NotReproducible);

    // A state that claims filters over a blob that cannot be read.
    system->dspPreset()->setValue(kBlob, QStringLiteral("#garbage#"));
    system->setFilterState(Dad::UpToDate);
    ZuvTest::LogCapture log;
    // With a readable blob the role Ignore would make this change harmless. Here the role cannot
    // be looked up, so the change ends in the warning and in NotReproducible.
    ignored->setValue("pos_y", 1.0);
    EXPECT_TRUE(log.contains(QtWarningMsg, "In \"B\" : BeamBlob unreadable despite state"));
    EXPECT_EQ(system->filterState(), Dad::NotReproducible);
}

TEST_F(BeamSystems, AReferenceThatChangesTheMutingMakesFreshFiltersStale)
{
    BeamLoudspeakerSystemObject *system = addSystem("C", "cluster", {"top", "dual"}, 273, "s");
    Tebil::ListenerAreaObject *area = addArea();
    ASSERT_TRUE(system && area);
    // setFilterset() turns the filter state Off, so it has to come before storeBeamFilters(),
    // which sets UpToDate. The presets are copied after both and carry the same blob.
    system->setFilterset(false);
    storeBeamFilters(system, {{area->id(), Tebil::Mom::AreaType::Sound}});
    Tebil::PresetObject *regular = storePreset(system);
    Tebil::PresetObject *fallback = storePreset(system);
    Tebil::PresetObject *primary = storePreset(system);
    primary->addFallback(fallback, "m1");

    // A regular preset mutes nothing, which is what the system had before, so the filters stay
    // current.
    system->setPresetRef(Tebil::PresetRef(regular));
    EXPECT_EQ(system->filterState(), Dad::UpToDate);
    // The fallback holds the same preset, but m1 mutes one element in either part. The filters
    // belong to the unmuted array, hence NeedRecompute.
    system->setPresetRef(Tebil::PresetRef(fallback));
    EXPECT_EQ(system->filterState(), Dad::NeedRecompute);
}

// ---------------------------------------------------------------------------
// Filter sets and the definition's filters

TEST_F(BeamSystems, ANewSystemTakesTheFirstFiltersetAndKeepsIt)
{
    // The line has no filter set rules, so a new system takes A, the first of its filterset_ids.
    const int id = devices->addSpeakerSystem("bs.line", QString(), "New", 0);
    BeamLoudspeakerSystemObject *system = beam(id);
    ASSERT_TRUE(system);
    EXPECT_EQ(system->filtersetId(), "bs.A");
    EXPECT_EQ(system->value("calc.filterset").toString(), "bs.A");
    EXPECT_EQ(system->filterState(), Dad::Off);

    // Writes the item directly. A written configuration and one more component are both occasions
    // on which the default could be put back; the chosen set has to survive them.
    system->dspPreset()->setValue(kFilterset, QStringLiteral("bs.B"));
    system->configurationWritten();
    EXPECT_EQ(system->filtersetId(), "bs.B");
    system->setComponentCount(system->componentCount() + 1);
    EXPECT_EQ(system->filtersetId(), "bs.B");
}

TEST_F(BeamSystems, SelectingTheSameFiltersetStillRewritesTheOutputs)
{
    BeamLoudspeakerSystemObject *system = addSystem("B", "ruled", {"fly", "top", "dual"});
    ASSERT_TRUE(system);
    system->setFilterset(false);
    EXPECT_EQ(system->filtersetId(), "bs.A");
    EXPECT_EQ(system->configuredFiltersetId(), "bs.A");
    ASSERT_EQ(system->dspPreset()->childCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("output")), 5);

    // Damages the outputs but not the filter set item. Getting five back, two for the top and
    // three for the dual, shows that setFilterset() writes them even when the id stays bs.A and no
    // change of it is announced.
    system->dspPreset()->setChildCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("output"), 2);
    system->setFilterState(Dad::NotReproducible);
    QSignalSpy changes(system, &Tebil::AbstractPersistentObject::somethingChanged);
    system->setFilterset(false);
    for (const QList<QVariant> &args : changes)
        EXPECT_NE(args.at(0).toString(), QStringLiteral("calc.filterset"));
    EXPECT_EQ(system->dspPreset()->childCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("output")), 5);
    EXPECT_EQ(system->filterState(), Dad::Off);
    EXPECT_TRUE(system->checkPresetDsdCompatibility());

    // Two tops: the rules call for B once the configuration is written.
    changes.clear();
    // Turns the dual into a second top. This alone must bring the rules into play, without a call
    // of setFilterset(): two tops give B, and 2 x 2 channels give four outputs.
    system->component(2)->setValue("component_type", QStringLiteral("bs.top"));
    EXPECT_EQ(system->filtersetId(), "bs.B");
    EXPECT_EQ(system->dspPreset()->childCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("output")), 4);
    // The move from A to B must be announced once, however many other properties change along with
    // it.
    int announced = 0;
    for (const QList<QVariant> &args : changes)
        announced += args.at(0).toString() == QLatin1String("calc.filterset");
    EXPECT_EQ(announced, 1);
}

TEST_F(BeamSystems, TheFiltersetKeyRewritesTheOutputs)
{
    BeamLoudspeakerSystemObject *system = addSystem("B", "line", {"fly", "top"});
    ASSERT_TRUE(system);
    system->setFilterState(Dad::UpToDate);
    // Writing the key works like the setter: item and outputs both change. The former beam filters
    // are gone from the outputs, so the state is Off and not NeedRecompute.
    system->setValue("calc.filterset", QStringLiteral("bs.B"));
    EXPECT_EQ(system->filtersetId(), "bs.B");
    EXPECT_EQ(system->filterState(), Dad::Off);
    // From the bottom: top's $x is output 0, resolved to B's "soft" (-3 dB, 1 ms).
    const QList<BeamLoudspeakerSystemObject::ChannelStack> stacks = system->channelFilterStacks();
    ASSERT_EQ(stacks.size(), 2);
    EXPECT_NEAR(stacks.at(0).stack->gainDb(), -3.0, 1e-9);
    EXPECT_FALSE(stacks.at(0).isPlaceholder);
}

TEST_F(BeamSystems, ChannelStacksCarryTheDevicesLevelTerms)
{
    BeamLoudspeakerSystemObject *system = addSystem("B", "line", {"stack", "top", "dual"});
    ASSERT_TRUE(system);
    // No filter set yet: the alias of top's first channel resolves to nothing.
    QList<BeamLoudspeakerSystemObject::ChannelStack> stacks = system->channelFilterStacks();
    ASSERT_EQ(stacks.size(), 5);
    EXPECT_TRUE(stacks.at(0).isPlaceholder);
    // A placeholder gives a response of zero, a silent channel, instead of letting the signal
    // through unfiltered.
    EXPECT_EQ(std::abs(stacks.at(0).stack->response(1000.0)), 0.0);
    EXPECT_FALSE(stacks.at(1).isPlaceholder);
    // Stack 0 is the top's, 2 and 4 belong to the two DSPs of the dual; the flag comes from is_sub
    // of the component.
    EXPECT_EQ((QList<bool>{stacks.at(0).isSub, stacks.at(2).isSub, stacks.at(4).isSub}), (QList<bool>{false, true, true}));

    system->setFilterset(true);
    stacks = system->channelFilterStacks();
    // The level of 18 is the top's adc_in_dbu, the one input level given in this array. It returns
    // below as the input clip of the stack.
    const BeamLoudspeakerSystemObject::ChannelDefinitions definitions = system->channelDefinitions();
    ASSERT_TRUE(definitions.level.has_value());
    EXPECT_EQ(*definitions.level, 18.0);
    ASSERT_FALSE(stacks.at(0).isPlaceholder);
    const Tebil::ChannelFilterStack &first = *stacks.at(0).stack;
    // 10 dBu is 2.449 V, which "maxv" stores in hundredths.
    EXPECT_NEAR(first.maxOutputVoltage(), 2.45, 1e-9);
    // 0.7746 V is 0 dBu. The stored 2.45 V read back as about 10.002 dBu, so the expected level is
    // worked out from the rounded voltage and not from the 10 of the definition.
    EXPECT_NEAR(first.maxOutputLevel(), 20.0 * std::log10(2.45 / 0.7746), 1e-9);
    EXPECT_EQ(first.inputClip(), 18.0);
    EXPECT_EQ(first.extGain(), 26.0);
    // The description's stack stays as it was.
    EXPECT_EQ(definitions.channels.at(0).stack->maxOutputLevel(), 0.0);
    // The level terms have to go into a copy, otherwise the stack of the description would carry
    // the levels of one device.
    EXPECT_NE(definitions.channels.at(0).stack.get(), stacks.at(0).stack.get());
}

TEST_F(BeamSystems, LevelTermsQuantiseToWhatTheItemsStore)
{
    // Without a transform factor the item stores whole volts. The 2.449 V of 10 dBu become 2 V,
    // and 20 log10(2 / 0.7746) is 8.24 dBu.
    Tebik::TreeItemDescription wholeVolts(QStringLiteral("Max"), QStringLiteral("maxv"), QMetaType::Double);
    wholeVolts.minimum = 0;
    wholeVolts.maximum = 200;
    Tebik::TreeItemDescription tenths(QStringLiteral("Gain"), QStringLiteral("extgain"), QMetaType::Double);
    // With the factor 10 the item stores tenths: 26.04 becomes 260 and reads back as 26.0.
    tenths.setTransformFactor(10);
    tenths.maximum = 650;
    Tebil::DspDefinition::Channel channel;
    channel.dacOutDbu = 10.0;
    channel.ampGain = 26.04;

    Tebil::ChannelFilterStack stack;
    stack.setDelay(0.002);
    Tebil::applyChannelLevelTerms(stack, channel, -1.04e-05, 24.2, &wholeVolts, &tenths);
    EXPECT_NEAR(stack.maxOutputLevel(), 20.0 * std::log10(2.0 / 0.7746), 1e-12);
    EXPECT_NEAR(stack.maxOutputLevel(), 8.24, 0.005);
    EXPECT_NEAR(stack.extGain(), 26.0, 1e-12);
    EXPECT_EQ(stack.inputClip(), 24.2);
    // The stack's own delay drops by the offset; the gain stage keeps its delay.
    EXPECT_NEAR(stack.delay(), 0.002 + 1.04e-05, 1e-15);
    // The two delays add up to the 0.002 set at the start: 0.0020104 - 0.0000104. The offset moves
    // delay between the stages without changing the total.
    EXPECT_EQ(stack.baseDelay(), -1.04e-05);

    Tebil::ChannelFilterStack raw;
    // Null is allowed for both item descriptions. Nothing is rounded then, so 10 dBu and 26.04
    // come through as given.
    Tebil::applyChannelLevelTerms(raw, channel, 0.0, 24.2, nullptr, nullptr);
    EXPECT_NEAR(raw.maxOutputLevel(), 10.0, 1e-9);
    EXPECT_EQ(raw.extGain(), 26.04);
}

TEST_F(BeamSystems, TheFirstDspsChannelsGetTheTypesBaseDelay)
{
    BeamLoudspeakerSystemObject *system = addSystem("W", "wide", {"stack", "eight", "eight"}, 257);
    ASSERT_TRUE(system);
    const QList<BeamLoudspeakerSystemObject::ChannelStack> stacks = system->channelFilterStacks();
    ASSERT_EQ(stacks.size(), 16);
    for (int i = 0; i < 16; ++i) {
        // Channels 0 to 7 belong to the first eight's DSP and carry the offset that
        // dspDelayOffset() reports for them.
        EXPECT_EQ(stacks.at(i).stack->baseDelay(), i < 8 ? -1.04e-05 : 0.0) << i;
        // Type 257 clips at its default level without an input level in the definition.
        EXPECT_EQ(stacks.at(i).stack->inputClip(), 24.2) << i;
    }
    // The preset of type 257 has no filter set item: the outputs are written all the same.
    system->resetBeamFilters();
    EXPECT_TRUE(system->presetMismatch(system->dspPreset()).isEmpty());
    EXPECT_TRUE(system->isPresetChannelCountValid());
}

TEST_F(BeamSystems, CompatibilityComparesTheFiltersetAndTheSpeakerParts)
{
    BeamLoudspeakerSystemObject *ruled = addSystem("R", "ruled", {"fly", "top"});
    BeamLoudspeakerSystemObject *line = addSystem("L", "line", {"fly", "top"});
    ASSERT_TRUE(ruled && line);
    for (BeamLoudspeakerSystemObject *system : {ruled, line}) {
        // Brings item and outputs in line with filter set A, which the rules of "ruled" give for a
        // single top, so both systems start out compatible.
        system->setFilterset(true);
        EXPECT_TRUE(system->checkPresetDsdCompatibility());
    }
    // A system with filter set rules compares the filter set; a plain one does not.
    ruled->dspPreset()->setValue(kFilterset, QStringLiteral("bs.B"));
    // The rules still call for A with one top, so the B in the item does not match.
    EXPECT_FALSE(ruled->checkPresetDsdCompatibility());
    line->dspPreset()->setValue(kFilterset, QStringLiteral("bs.B"));
    EXPECT_FALSE(line->checkPresetDsdCompatibility()) << "B's filters are not what the outputs hold";
    // Writes the filters of B to the outputs along with the item, which settles the mismatch.
    line->setFiltersetId(QStringLiteral("bs.B"));
    EXPECT_TRUE(line->checkPresetDsdCompatibility());
    // An edited speaker part no longer matches.
    line->dspPreset()->setValue(output(1, QStringLiteral("extgain")), 10.0);
    // Output 1 is the second channel of the top; its 10.0 stands against a gain of 26 in the
    // definition.
    EXPECT_FALSE(line->checkPresetDsdCompatibility());
}

TEST_F(BeamSystems, ADefinitionWithoutDspsLeavesThePresetAsItWas)
{
    BeamLoudspeakerSystemObject *system = addSystem("B", "line", {"fly", "top", "dual"});
    ASSERT_TRUE(system);
    system->setFilterset(true);
    system->setFilterState(Dad::UpToDate);
    // Created before the new definition goes in, because reloading the library may already
    // announce the lost compatibility.
    QSignalSpy compatibility(system, &Tebil::DeviceObject::presetDsdCompatibilityChanged);

    install(descriptor(false));
    // The first notice names an id this system does not use, the second its dual component.
    system->speakerDefinitionsChanged({QStringLiteral("bs.other")});
    system->speakerDefinitionsChanged({QStringLiteral("bs.dual")});
    // Announced once, whether the library's own notice or the call found it first.
    ASSERT_EQ(compatibility.count(), 1);
    EXPECT_FALSE(compatibility.first().at(0).toBool());
    EXPECT_FALSE(system->isPresetDsdCompatible());

    // Taken after the DSPs are gone from the definition. The three calls below have to throw
    // before they write anything, so the XML must stay the same byte for byte and the filter state
    // must stay UpToDate.
    const QByteArray before = Tebik::presetToXml(*system->dspPreset());
    const std::string expected = "Found inconsistent project data: No DSP description for BSA system B";
    EXPECT_EQ(ArchiveFixture::messageOf([&] { system->channelDefinitions(); }), expected);
    EXPECT_EQ(ArchiveFixture::messageOf([&] { system->resetBeamFilters(); }), expected);
    EXPECT_EQ(ArchiveFixture::messageOf([&] { system->setFiltersetId(QStringLiteral("bs.B")); }), expected);
    EXPECT_EQ(Tebik::presetToXml(*system->dspPreset()), before);
    EXPECT_EQ(system->filterState(), Dad::UpToDate);
    // Unlike the calls above, the check copes with missing DSPs: it returns false and does not
    // throw.
    EXPECT_FALSE(system->checkPresetDsdCompatibility());
}

} // namespace
