/*
 * Extends the speaker library of the test world with an eight-element box and two flying systems
 * that carry their own DSP, and offers helpers for routing tests. The library is changed once,
 * when a World is constructed, so that systems placed later can use the new entries. Auto EQs and
 * their assignment go through the scenario's database and models. The speaker and DSP helpers
 * build their objects directly in memory, and the virtual matrix comes from a repository preset.
 */
#include "routingworld.h"

#include "archivefixture.h"
#include "scenariodbfixture.h"

#include "tebil/scenario/autoeq/autoeqsmodel.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/dsp/filters/bypassfilter.h"
#include "tebik/dsp/radiators/pistonradiator.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"

#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>

namespace RoutingWorld {

namespace {

// One piston entry repeated eight times at steps of -0.1 makes the column. Its height of 8 x 0.1 =
// 0.8 matches next_pivot, and the gravity centre lies halfway at -0.4.
QJsonObject octoBox()
{
    QJsonObject piston{{"type", "piston"},        {"freq_resp_spk", "spk/p.spk"}, {"radius", 0.04},
                       {"filter", QJsonArray{"bypass"}}, {"max_power_aes", 200},         {"impedance", 8},
                       {"repeat", QJsonObject{{"count", 8}, {"shift", QJsonArray{0.0, 0.0, -0.1}}}}};
    QJsonObject box = ArchiveFixture::minimalComponent("~.octo");
    box["next_pivot"] = QJsonArray{0.0, 0.0, -0.8};
    box["gravity_centre"] = QJsonArray{0.0, 0.0, -0.4};
    box["filter_settings"] = QJsonArray{"flat"};
    box["type"] = "composite_radiator";
    box["elements"] = QJsonArray{piston};
    // The order is reversed on purpose of the data: output 0 has route 7 and output 7 has route 0,
    // so an output index taken for an element index shows up. The limiter name must match the
    // limiter_id set in addOwnDspSystems().
    QJsonArray channels;
    // Channels listed from the last element up: DSP output k drives element 7 - k.
    for (int route = 7; route >= 0; --route)
        channels.append(QJsonObject{{"filter", "bypass"}, {"limiter", "lim"}, {"route", route}, {"dac_out_dbu", 20},
                                    {"amp_gain", 30}});
    box["dsps"] = QJsonArray{QJsonObject{{"model_id", 5}, {"channels", channels}}};
    return box;
}

void addOwnDspSystems(QJsonObject &d)
{
    // Replaces the whole limiter list, while components, frames and systems below are appended to
    // what the library already has.
    d["limiters"] = QJsonArray{
        QJsonObject{{"limiter_id", "lim"}, {"amp_max_power", 100}, {"speaker_impedance", 8}, {"bands", QJsonArray()}}};
    QJsonArray components = d["speaker_components"].toArray();
    components.append(octoBox());
    d["speaker_components"] = components;
    QJsonArray frames = d["frames"].toArray();
    for (int i = 0; i < frames.size(); ++i) {
        // toObject() and toArray() return copies, so each changed level has to be written back:
        // connections into the frame, the frame into the array, the array into d.
        QJsonObject frame = frames[i].toObject();
        QJsonArray connections = frame["connections"].toArray();
        // Every frame gets the connection, so the box can hang from whichever frame a system
        // names.
        connections.append(QJsonObject{{"to", "~.octo"}, {"allowed_angles", QJsonArray{0, 2}}});
        frame["connections"] = connections;
        frames[i] = frame;
    }
    d["frames"] = frames;
    QJsonArray systems = d["speaker_systems"].toArray();
    // The two systems differ only in their id, which is also the name, and in the flag for routing
    // from the bottom, so differing results come from that flag.
    for (const char *id : {"~.toprouted", "~.bottomrouted"}) {
        const QJsonObject system{{"speaker_system_id", id},
                                 {"name", id},
                                 {"manufacturer", "Maker"},
                                 {"system_category", 3},
                                 {"dsp_type_id", 257},
                                 {"is_flying_routed_from_bottom", QLatin1String(id) == QLatin1String("~.bottomrouted")},
                                 {"frame_ids", QJsonArray{"~.fly"}},
                                 {"component_ids", QJsonArray{"~.octo"}},
                                 {"n_max_components", 8}};
        systems.append(system);
    }
    d["speaker_systems"] = systems;
}

} // namespace

World::World()
{
    installSpeakerLibrary(addOwnDspSystems);
}

// Returns the id of the new row, or 0 if the insert failed, since the failed check does not stop
// the function. The model is reloaded first, so the id is ready for setAutoEq().
int World::addAutoEq(const QString &name)
{
    QSqlQuery query(manager->database());
    query.prepare(QStringLiteral("INSERT INTO auto_eq(name, low_cut_off_filter_char, low_cut_off_freq, "
                                 "low_cut_off_order, high_cut_off_filter_char, high_cut_off_freq, high_cut_off_order, "
                                 "slope_db_octave, log_smooth_bw_oct_fraction, max_boost_db) "
                                 "VALUES (?, 0, 20, 2, 0, 20000, 2, 0, 3, 6)"));
    query.addBindValue(name);
    EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
    manager->autoEqsModel()->reload();
    return query.lastInsertId().toInt();
}

// The id must belong to a loudspeaker system already in the model; system() gives null for other
// devices.
void World::setAutoEq(int systemId, int autoEqId)
{
    system(systemId)->setValue(QStringLiteral("ls.auto_eq_id"), autoEqId);
}

Tebil::LoudspeakerSystemObject *World::system(int id) const
{
    return qobject_cast<Tebil::LoudspeakerSystemObject *>(device(id));
}

// Each radiator is its own object with the same limit. The limit is a squared voltage: 100 stands
// for 10 V.
Tebik::AudioSystem::Speaker World::pistonSpeaker(std::size_t n, double maxSquaredVoltage)
{
    Tebik::AudioSystem::Speaker speaker;
    for (std::size_t i = 0; i < n; ++i) {
        auto piston = std::make_shared<Tebik::PistonRadiator>(0.05);
        piston->setMaxSquaredVoltage(maxSquaredVoltage);
        speaker.radiators.push_back(std::move(piston));
    }
    return speaker;
}

// The outer size of routing sets the number of outputs. With inputs = 1 and routing {{0}, {0}} the
// DSP gets one input filter, two output filters and two default limits, all filters being
// bypasses.
Tebik::AudioSystem::DSP World::plainDsp(std::size_t inputs, const std::vector<std::vector<std::size_t>> &routing)
{
    auto internal = std::make_shared<Tebik::AudioSystem::DSP::Internal>();
    for (std::size_t i = 0; i < inputs; ++i)
        internal->inputFilters.push_back(std::make_shared<Tebik::BypassFilter>(Tebik::standardGrid()));
    for (std::size_t k = 0; k < routing.size(); ++k)
        internal->outputFilters.push_back(std::make_shared<Tebik::BypassFilter>(Tebik::standardGrid()));
    internal->routing = routing;
    internal->outputLimits.resize(routing.size());
    return Tebik::AudioSystem::DSP(std::move(internal));
}

// The output count is set in the preset before the conversion, so the DSP is derived from a preset
// with n outputs.
Tebil::VirtualMatrixDsp World::virtualMatrix(int n)
{
    std::unique_ptr<Tebik::DPreset> preset = ScenarioDbTest::repository().createOwnedPreset(6502);
    preset->deviceItem()->setChildCount(QStringLiteral("output"), n);
    return Tebil::virtualMatrixDsp(*preset);
}

} // namespace RoutingWorld
