/*
 * Checks the Scenario object, which serves the single row of the scenario table together with the
 * excitation spectra stored beside it. Values pass through a cache: setValue writes through to the
 * database, while changes made by others with SQL stay unseen until reload. The tests therefore
 * alternate between the object and raw SQL on the same file. They also cover which columns belong
 * to which file version, the conversion of delays to seconds, and which signals announce a change.
 */
#include "scenariodbfixture.h"
#include "spkfixture.h"
#include "testutil.h"

#include "tebil/db/models/measurementlistmodel.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/speakerdefs/components/excitationrepo.h"

#include "tebik/dsp/audiosystem/excitationspectrum.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QSqlQuery>

using ScenarioDbTest::NewScenarioDb;
using Tebil::Scenario;

namespace {

class ScenarioFixture : public ::testing::Test
{
protected:
    // The database is a member and thus ready when this body runs; Scenario then reads the row
    // that NewScenarioDb has prepared.
    ScenarioFixture() { scenario = std::make_unique<Scenario>(file.db(), QStringLiteral(":/dad")); }

    // Writes a spectrum past the Scenario object, replacing a row with the same id. A scenario
    // that exists already sees it after its next reload.
    void storeSpectrum(int id, float value) const
    {
        QSqlQuery query(file.db());
        query.prepare(QStringLiteral("INSERT OR REPLACE INTO excitation_spectra(id, name, spk, offset_ms) VALUES (?, ?, ?, 0)"));
        query.addBindValue(id);
        query.addBindValue(QStringLiteral("stored %1").arg(id));
        query.addBindValue(SpkFixture::constantSpk(value));
        ASSERT_TRUE(query.exec());
    }

    // Declared before the scenario, so it is destroyed after it and the database outlives its
    // user.
    NewScenarioDb file;
    std::unique_ptr<Scenario> scenario;
};

} // namespace

TEST(ScenarioColumns, FollowTheFileVersion)
{
    const QStringList basic{"file_version",         "name",
                            "description",          "temperature",
                            "coherent_threshold",   "excitation_spectrum",
                            "system_input_voltage", "listener_colour_index"};
    EXPECT_EQ(Scenario::basicColumns(), basic);
    // Versions 9 and 10 as well as 23 and 24 are neighbours on either side of a change. The counts
    // add up: 9 columns with the id, 4 more from version 10, 2 by 13, 1 by 17, 1 by 22 and 2 from
    // 24, which makes 19.
    const struct
    {
        int version;
        int count;
        const char *last;
    } cases[] = {{0, 9, "listener_colour_index"}, {9, 9, "listener_colour_index"},
                 {10, 13, "mapping_splrange_hi"},  {13, 15, "air_absorption"},
                 {17, 16, "file_vendor_id"},       {22, 17, "bw_compat_version"},
                 {23, 17, "bw_compat_version"},    {24, 19, "interpolation_mode"},
                 {25, 19, "interpolation_mode"}};
    for (const auto &c : cases) {
        const QStringList columns = Scenario::columnsForFileVersion(c.version);
        EXPECT_EQ(columns.size(), c.count) << c.version;
        // Newer columns are appended, so the first nine keep their positions in all versions.
        EXPECT_EQ(columns.mid(0, 9), QStringList{"id"} + basic) << c.version;
        EXPECT_EQ(columns.last(), QString::fromLatin1(c.last)) << c.version;
    }
    EXPECT_EQ(Scenario::columnsForFileVersion(24).mid(9),
              (QStringList{"spectrum_splrange_lo", "spectrum_splrange_hi", "mapping_splrange_lo", "mapping_splrange_hi",
                           "humidity", "air_absorption", "file_vendor_id", "bw_compat_version", "side_view_resolution",
                           "interpolation_mode"}));

    const QStringList spectra{"id", "name", "spk", "offset_ms", "measurement_voltage"};
    EXPECT_EQ(Scenario::excitationSpectraColumnsForFileVersion(19), spectra);
    // Version 23 is the last with five columns; 24 adds two at the end.
    EXPECT_EQ(Scenario::excitationSpectraColumnsForFileVersion(23), spectra);
    EXPECT_EQ(Scenario::excitationSpectraColumnsForFileVersion(24),
              spectra + QStringList({"measurement_mic_distance", "metadata"}));
}

TEST_F(ScenarioFixture, ConvertsDelaysAtItsTemperature)
{
    // Code 0 passes the value through and code 1 divides by 1000, so 250 gives 0.25. Code 2
    // depends on the temperature: 343.2146 at 20 degrees and 331.3 at 0 degrees both give one
    // second. Code 4 divides by 48000 at any temperature listed here. The unknown codes 7 and -1
    // give 0 instead of an error.
    const struct
    {
        double temperature;
        double value;
        int unit;
        double seconds;
    } cases[] = {
        {20.0, 1.5, 0, 1.5},        {20.0, 250.0, 1, 0.25},       {20.0, 343.2146, 2, 1.0},
        {20.0, 1126.0318, 3, 1.0},    {20.0, 48000.0, 4, 1.0},      {20.0, 343214.6, 5, 1.0},
        {20.0, 99.0, 7, 0.0},       {20.0, 99.0, -1, 0.0},        {0.0, 331.3, 2, 1.0},
        {-10.0, 48000.0, 4, 1.0},   {35.0, 24000.0, 4, 0.5},
    };
    for (const auto &c : cases) {
        scenario->setValue(QStringLiteral("temperature"), c.temperature);
        const Tebil::DelayConversion result = scenario->delayInSeconds(c.value, c.unit);
        // The distances in the table are rounded, so the seconds can match within a tolerance but
        // not exactly.
        EXPECT_TRUE(ZuvTest::nearRel(result.seconds, c.seconds, 1e-5, 1e-12)) << c.value << " code " << c.unit;
        EXPECT_EQ(result.temperature, c.temperature);
        EXPECT_EQ(result.sampleRate, 48000.0);
    }
}

TEST_F(ScenarioFixture, ServesTheSpectrumOfItsExcitationId)
{
    storeSpectrum(0, 0.5f);
    storeSpectrum(4, 3.0f);
    // The scenario was made before these rows were stored, so it has to read them first.
    scenario->reload();

    // Stored spectra are addressed from 1000 upwards: 1000 means the row with id 0, and 1001 in a
    // later test means row 1. Smaller numbers name built-in spectra.
    scenario->setValue(QStringLiteral("excitation_spectrum"), 1000);
    const auto stored = scenario->excitationSpectrum();
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->values.size(), 17u);
    EXPECT_FLOAT_EQ(stored->values.front().real(), 0.5f);

    // The new row's excitation "4" is the built-in pink noise, not stored row 4.
    scenario->setValue(QStringLiteral("excitation_spectrum"), QStringLiteral("4"));
    EXPECT_EQ(scenario->excitationSpectrum(), scenario->excitationRepo()->spectrum(4));
    // 5 is the highest built-in id; 6 and -1 on either side of the range throw when the spectrum
    // is asked for, not when the value is set.
    scenario->setValue(QStringLiteral("excitation_spectrum"), 5);
    EXPECT_EQ(scenario->excitationSpectrum(), scenario->excitationRepo()->spectrum(5));
    for (const int id : {6, -1}) {
        scenario->setValue(QStringLiteral("excitation_spectrum"), id);
        try {
            scenario->excitationSpectrum();
            // Reports without leaving the loop, so the second id is tried even if the first one
            // fails.
            ADD_FAILURE() << "id " << id << " gave a spectrum";
        } catch (const Tebil::UnknownExcitationId &e) {
            if (id == 6) {
                EXPECT_EQ(e.message(), QStringLiteral("Unknown excitation spectrum id 6"));
            }
        }
    }
}

TEST_F(ScenarioFixture, AnnouncesOnlyNameChanges)
{
    QSignalSpy names(scenario.get(), &Scenario::nameChanged);
    QSignalSpy columns(scenario.get(), &Tebik::SqlSingeltonTable::somethingChanged);
    QSignalSpy reloads(scenario.get(), &Scenario::reloaded);
    QSignalSpy repoUpdates(scenario.get(), &Scenario::excitationRepoUpdated);

    scenario->setName(QStringLiteral("Hall"));
    EXPECT_EQ(names.count(), 1);
    EXPECT_EQ(scenario->name(), QStringLiteral("Hall"));
    EXPECT_EQ(file.scalar(QStringLiteral("SELECT name FROM scenario")), QStringLiteral("Hall"));
    // Setting the name it already has is no change, so nameChanged stays at one.
    scenario->setName(QStringLiteral("Hall"));
    scenario->setValue(QStringLiteral("temperature"), 25.0);
    scenario->setValues({{QStringLiteral("humidity"), 40.0}, {QStringLiteral("description"), QStringLiteral("d")}});
    EXPECT_EQ(names.count(), 1);
    EXPECT_EQ(columns.count(), 4);
    // Counts cannot be negative, so a sum of 0 shows that neither signal was sent.
    EXPECT_EQ(reloads.count() + repoUpdates.count(), 0);

    // The name is a property views can bind to.
    EXPECT_TRUE(scenario->setProperty("name", QStringLiteral("Arena")));
    EXPECT_EQ(names.count(), 2);
    EXPECT_EQ(scenario->property("name").toString(), QStringLiteral("Arena"));
}

TEST_F(ScenarioFixture, ReloadDropsWhatItCachedAndAnnouncesTheRepositoryFirst)
{
    storeSpectrum(1, 1.0f);
    scenario->reload();
    scenario->setValue(QStringLiteral("excitation_spectrum"), 1001);
    EXPECT_FLOAT_EQ(scenario->excitationSpectrum()->values.front().real(), 1.0f);
    EXPECT_EQ(scenario->value(QStringLiteral("temperature")).toDouble(), 20.0);

    // Another writer (a project being loaded) changes the row and the spectrum.
    file.exec(QStringLiteral("UPDATE scenario SET temperature=30, name='Loaded';\n"));
    storeSpectrum(1, 2.0f);
    // Still the old values: neither the row nor the spectrum is read again before reload.
    EXPECT_EQ(scenario->value(QStringLiteral("temperature")).toDouble(), 20.0);
    EXPECT_FLOAT_EQ(scenario->excitationSpectrum()->values.front().real(), 1.0f);

    QStringList order;
    QObject::connect(scenario.get(), &Scenario::excitationRepoUpdated, scenario.get(), [&order] { order << "repo"; });
    QObject::connect(scenario.get(), &Scenario::reloaded, scenario.get(), [&order] { order << "reloaded"; });
    QSignalSpy names(scenario.get(), &Scenario::nameChanged);
    scenario->reload();

    // Whoever reacts to reloaded can rely on the repository having been announced before.
    EXPECT_EQ(order, (QStringList{"repo", "reloaded"}));
    // The name did change, from outside, but reload does not send nameChanged. A view of the name
    // has to listen to reloaded as well.
    EXPECT_EQ(names.count(), 0);
    EXPECT_EQ(scenario->value(QStringLiteral("temperature")).toDouble(), 30.0);
    EXPECT_EQ(scenario->name(), QStringLiteral("Loaded"));
    // The excitation id 1001 survives the reload because setValue had stored it in the row; it now
    // leads to the replaced spectrum.
    EXPECT_FLOAT_EQ(scenario->excitationSpectrum()->values.front().real(), 2.0f);
    // The second storeSpectrum call used the same id and replaced the row, so there is still one.
    EXPECT_EQ(scenario->excitationSpectraModel()->rowCount(), 1);
}

TEST_F(ScenarioFixture, ReloadOfAnEmptyRowTableFails)
{
    file.exec(QStringLiteral("DELETE FROM scenario;\n"));
    try {
        scenario->reload();
        // The reload must throw; reaching this line ends the test as failed.
        FAIL() << "a scenario without row reloaded";
    } catch (const Tebik::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("DB query failed: Singleton scenario contains no entry"));
    }
}
