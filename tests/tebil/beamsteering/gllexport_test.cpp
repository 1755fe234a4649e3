// The GLL configuration export of beam systems in a real scenario: a speaker
// definition with DSP descriptions and internal filter names written by the
// test, the default preset of the DSP type in each system's dsp row, the
// array the simulation builds from them, and the written file parsed back.

#include "amplifierworld.h"
#include "archivefixture.h"

#include "logcapture.h"
#include "pistonarray.h"
#include "sqlexec.h"
#include "waituntil.h"

#include "tebil/beamsteering/gllexport.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/simulation/beamarrayrequest.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"

#include "tebik/config/devicefamily.h"
#include "tebik/config/presetcipher.h"
#include "tebik/dsp/filters/serialfilter.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <complex>
#include <csignal>
#include <limits>
#include <optional>

using Tebil::BeamLoudspeakerSystemObject;
using Tebil::BeamsteeringArray;

namespace {

// 513 samples span 0 to 24000 Hz in 512 steps of 46.875 Hz and stand for 2 * 513 - 2 = 1024 time
// samples. The record counts expected below depend on it.
constexpr int kSamples = 513;

QJsonArray vec(double x, double y, double z)
{
    return QJsonArray{x, y, z};
}

//! A rated piston element; routes absent leaves out "xglc_route".
QJsonObject piston(double z, const std::optional<QStringList> &routes = std::nullopt)
{
    QJsonObject e{{"type", "piston"},       {"freq_resp_spk", "spk/p.spk"}, {"radius", 0.05},
                  {"filter", QJsonArray{"bypass"}}, {"max_power_aes", 500},      {"impedance", 8},
                  {"position", vec(0, 0, z)}};
    if (routes)
        e["xglc_route"] = QJsonArray::fromStringList(*routes);
    return e;
}

// A filter starting with "$" is a key that the setup's filterset maps to a real filter, so "$x"
// becomes "hp" in the definition below; other names are used as they stand.
QJsonObject channel(int route, const QString &filter)
{
    return QJsonObject{
        {"route", route}, {"filter", filter}, {"limiter", "lim"}, {"dac_out_dbu", 10.0}, {"amp_gain", 26.0}};
}

//! A composite component of the elements, one DSP channel per filter (channel i drives element i).
QJsonObject component(const QString &id, const QJsonArray &elements, const QStringList &filters, int modelId)
{
    // The fixture's minimal component supplies the required fields, and the assignments below
    // replace or add what a beam component needs.
    QJsonObject c = ArchiveFixture::minimalComponent(id);
    c["filter_settings"] = QJsonArray{"default"};
    c["type"] = "composite_radiator";
    c["elements"] = elements;
    QJsonArray channels;
    // The number of filters decides the number of channels, independent of the number of elements.
    // The "pair" component relies on this to have two elements but one channel.
    for (int i = 0; i < filters.size(); ++i)
        channels.append(channel(i, filters[i]));
    c["dsps"] = QJsonArray{QJsonObject{{"model_id", modelId}, {"channels", channels}}};
    return c;
}

QJsonObject setup(const QString &id, const QStringList &components, const QJsonObject &xglc)
{
    QJsonArray elements;
    for (const QString &c : components)
        elements.append(QJsonObject{{"component_id", c}, {"position", vec(0, 0, 0)}, {"direction", vec(0, 0, 0)}});
    QJsonObject s{{"setup_id", id}, {"name", id}, {"filterset", "~.A"}, {"elements", elements}};
    // The naming keys are merged into the setup itself; an empty object leaves them out
    // altogether, which is how a setup without frame, box type or internal filter is made.
    for (auto it = xglc.begin(); it != xglc.end(); ++it)
        s[it.key()] = it.value();
    return s;
}

/*!
 * Definition "gx": components tri (three elements named [LF1], -, [HF1, HF2];
 * channels high-pass, bypass and -3 dB with 1 ms), quad (four unnamed
 * elements), pair (two elements [P1], [P2], one channel only); one cluster
 * system on a type-273 DSP whose setups place them.
 */
QJsonObject descriptor()
{
    // Ids starting with "~." are relative to the definition, so "~.beam" is found in the library
    // as "gx.beam" and "~.tri" as "gx.tri".
    QJsonObject d = ArchiveFixture::minimalDescriptor(QStringLiteral("gx"));
    ArchiveFixture::addDspChannelFilters(d);
    d["filtersets"] =
        QJsonArray{QJsonObject{{"filterset_id", "~.A"}, {"name", "A"}, {"filtermap", QJsonObject{{"x", "hp"}}}}};
    d["speaker_components"] = QJsonArray{
        component("~.tri",
                  QJsonArray{piston(0.0, QStringList{"LF1"}), piston(-0.1), piston(-0.2, QStringList{"HF1", "HF2"})},
                  {"$x", "bypass", "soft"}, 21),
        component("~.quad", QJsonArray{piston(0.0), piston(-0.1), piston(-0.2), piston(-0.3)},
                  {"bypass", "bypass", "bypass", "bypass"}, 22),
        component("~.pair", QJsonArray{piston(0.0, QStringList{"P1"}), piston(-0.1, QStringList{"P2"})}, {"bypass"},
                  23)};
    // The quotes inside the box type, like those in the system name, are there to show that the
    // export writes them unescaped.
    const QJsonObject named{{"xglc_box_type", "Box \"B\""}, {"xglc_internal_filter", "Int"}, {"xglc_frame", "Fr"}};
    d["speaker_systems"] = QJsonArray{QJsonObject{
        {"speaker_system_id", "~.beam"},
        {"name", "Beam \"Q\""},
        {"manufacturer", "Maker"},
        {"system_category", 4},
        {"dsp_type_id", 273},
        {"setups", QJsonArray{setup("tri", {"~.tri"}, named), setup("quad", {"~.quad"}, QJsonObject{}),
                              setup("both", {"~.tri", "~.quad"}, named), setup("pair", {"~.pair"}, named)}}}};
    return d;
}

//! One record of the written text: texts without their quotes, numbers as read.
struct Record
{
    // The tests compare the raw line where exact layout matters and use the split values where
    // only the content counts.
    QStringList texts;
    std::vector<double> numbers;
    QString line;
};

// Splits the text into records and each record at comma plus space. A text that itself contains
// that separator would be cut in two, so the definition's names must not contain it.
QList<Record> parse(const QByteArray &bytes)
{
    QList<Record> records;
    const QString text = QString::fromUtf8(bytes);
    QStringList lines = text.split(QLatin1Char('\n'));
    // Splitting after the final line break leaves one empty entry at the end, which has to go
    // before the records are counted.
    EXPECT_TRUE(lines.last().isEmpty()) << "every record ends with a line break";
    lines.removeLast();
    for (const QString &line : lines) {
        Record r;
        r.line = line;
        for (const QString &value : line.split(QStringLiteral(", "))) {
            // Only the outermost quotes are removed, so a quoted Box "B" keeps its inner ones. The
            // size check stops a lone quote character from counting as both the opening and the
            // closing one.
            if (value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')) && value.size() >= 2) {
                r.texts << value.mid(1, value.size() - 2);
            } else {
                bool ok = false;
                r.numbers.push_back(value.toDouble(&ok));
                // A value that is neither quoted nor numeric is still stored, as 0, so parsing
                // goes on and the failure names the text.
                EXPECT_TRUE(ok) << "not a number: " << value.toStdString();
            }
        }
        records << r;
    }
    return records;
}

//! One override block as read back.
struct Block
{
    // The name and the delay come from the block's header records; the two vectors grow together,
    // one entry per well-formed sample record.
    QString name;
    double delayMs = 0.0;
    std::vector<double> frequencies;
    std::vector<std::complex<float>> samples;
};

//! The override blocks of a parsed file, checking each block's fixed records on the way.
QList<Block> blocksOf(const QList<Record> &records)
{
    QList<Block> blocks;
    // Ten file records and ten element records come before the first block. Each block then takes
    // 17 header records and 513 samples, 530 in all, and the loop stops at the first record that
    // does not open a block.
    int i = 20;
    while (i < records.size() && records[i].line.startsWith(QLatin1String("\"Override Internal Filter\""))) {
        Block b;
        b.name = records[i].texts.value(1);
        // These twelve records directly follow the block's opening record. The gain and delay
        // among them stay 0, because the real delay belongs to the FIR filter and comes in the
        // record after them.
        const QStringList fixed{"\"GFB\"",
                                "\"Format\", \"General Lspk\"",
                                "\"FormatVersion\", \"1.0\"",
                                "\"Bypass\", \"No\"",
                                "\"Gain\", 0",
                                "\"Delay\", 0",
                                "\"Invert Polarity\", \"No\"",
                                "\"Filters\", 1",
                                "\"Filter\", \"\", \"\"",
                                "\"Kind of Filter\", \"FIR Filter\"",
                                "\"Bypass\", \"No\"",
                                "\"Gain\", 0"};
        // value() yields an empty record past the end, so a truncated export shows up as failed
        // comparisons instead of an access out of range.
        for (int k = 0; k < fixed.size(); ++k)
            EXPECT_EQ(records.value(i + 1 + k).line, fixed[k]) << b.name.toStdString() << " record " << k + 1;
        const Record &delay = records.value(i + 13);
        EXPECT_TRUE(delay.line.startsWith(QLatin1String("\"Delay\", "))) << delay.line.toStdString();
        // A missing number becomes NaN, which compares equal to nothing, so the later delay check
        // fails too.
        b.delayMs = delay.numbers.empty() ? std::nan("") : delay.numbers[0];
        EXPECT_EQ(records.value(i + 14).line, QStringLiteral("\"Frequency Samples\", %1").arg(kSamples));
        EXPECT_EQ(records.value(i + 15).line, QStringLiteral("\"Time Samples\", %1").arg(2 * kSamples - 2));
        EXPECT_EQ(records.value(i + 16).line, QStringLiteral("\"Sample Rate\", 48000"));
        i += 17;
        // The second condition ends the loop on a file that breaks off within a block; the block
        // then holds too few samples and expectChainResponse() rejects it.
        for (int k = 0; k < kSamples && i < records.size(); ++k, ++i) {
            const Record &s = records[i];
            EXPECT_EQ(s.texts, QStringList{"Sample"}) << s.line.toStdString();
            // A malformed sample is left out of both vectors, so they stay equally long and the
            // count check catches the gap.
            if (s.numbers.size() != 3) {
                ADD_FAILURE() << s.line.toStdString();
                continue;
            }
            b.frequencies.push_back(s.numbers[0]);
            b.samples.emplace_back(float(s.numbers[1]), float(s.numbers[2]));
        }
        blocks << b;
    }
    return blocks;
}

//! What output i of the array should show: its chain's response with its latency taken out.
void expectChainResponse(const BeamsteeringArray &array, std::size_t output, const Block &block)
{
    // The reference comes from the array's own chain, not from stored numbers, so the check holds
    // for whatever filters the preset and the definition give.
    const std::unique_ptr<Tebik::SerialFilter> chain = array.outputChain(output);
    const double t = chain->latency();
    EXPECT_DOUBLE_EQ(block.delayMs, t * 1000.0) << block.name.toStdString();
    ASSERT_EQ(block.samples.size(), std::size_t(kSamples)) << block.name.toStdString();
    // Angular step between samples: 48000 * pi / 512 is about 294.5 rad/s, which is 2 * pi *
    // 46.875 Hz.
    const double step = 48000.0 * M_PI / (kSamples - 1);
    double largest = 0.0;
    for (int k = 0; k < kSamples; ++k) {
        const double omega = k * step;
        // Exact comparison is possible because 46.875 is a binary fraction, so its multiples up to
        // 24000 have no rounding error.
        EXPECT_EQ(block.frequencies[std::size_t(k)], 46.875 * k) << k;
        // A delay of t turns the phase by -omega * t; multiplying by the opposite rotation removes
        // it, leaving the response that the file must hold beside the separate delay record.
        const std::complex<double> expected = chain->response(omega) * std::polar(1.0, omega * t);
        const std::complex<double> got(block.samples[std::size_t(k)]);
        largest = std::max(largest, std::abs(expected));
        // The samples passed through single precision, so the tolerance is relative for responses
        // above 1 and an absolute 1e-5 below that, where a relative one would be too strict near
        // zero.
        EXPECT_LE(std::abs(got - expected), 1e-5 * std::max(1.0, std::abs(expected)))
            << block.name.toStdString() << " sample " << k;
    }
    // Without this, a chain that blocks everything would match a block full of zeros.
    EXPECT_GT(largest, 0.1) << "the chain passes something";
}

class GllExport : public AmplifierWorld::World
{
protected:
    GllExport()
    {
        // The archive goes into the application data's library folder before the reload, since the
        // reload is what makes its systems known to the manager.
        const QString target = QDir(appData.path()).filePath(QStringLiteral("speaker_library/gll.tvsd"));
        // The archive entry must carry the same path as the pistons' "freq_resp_spk", or the
        // elements would have no response file.
        ArchiveFixture::writeArchive(target, descriptor(), {{"spk/p.spk", ArchiveFixture::flatSpkFile()}});
        configuration->speakerLibraryModel()->reload();
        EXPECT_TRUE(manager->speakerLibrary()->systemIds().contains(QStringLiteral("gx.beam")));
    }

    void exec(const QString &sql, const QVariantList &values) const
    {
        TestSql::exec(manager->database(), sql, values);
    }

    //! The beam system of that type and setup, its parts (without "gx."), the default preset of type 273.
    BeamLoudspeakerSystemObject *addSystem(const QString &setupId, const QStringList &parts,
                                           const QString &systemType = QStringLiteral("gx.beam"))
    {
        // The preset is stored encrypted in the device row, so the default XML is fetched for the
        // same device type as the row and encrypted before it is inserted.
        const QByteArray xml =
            manager->configRepo()->defaultPresetXml(Tebil::userPresetConfigTypeForDeviceType(273));
        const int id = insertDevice(1, setupId,
                                    {{"device_type_id", 273}, {"vendor_id", 4}, {"model_id", 0},
                                     {"user_preset", Tebik::PresetCipher::encrypt(xml)}, {"filter_state", 0}});
        exec(QStringLiteral("INSERT INTO device_loudspeaker_system(device_id, system_type, pos_x, pos_y, pos_z, "
                            "dir_phi, gain, cluster_setup) VALUES (?, ?, 1, 2, 3, 0, 0, ?)"),
             {id, systemType, setupId});
        // Each part becomes a row of its own that refers to the device id, so the device has to be
        // inserted first.
        for (const QString &part : parts)
            exec(QStringLiteral("INSERT INTO line_array_component(device_id, component_type, mount_angle, gain, "
                                "filter_setting) VALUES (?, ?, 0, 0, 0)"),
                 {id, QStringLiteral("gx.") + part});
        // The rows were written straight to the database; the model only has an object for them
        // after reloading.
        devices->reload();
        auto *system = qobject_cast<BeamLoudspeakerSystemObject *>(devices->deviceObjectAt(devices->rowOfId(id)));
        // The definition's filters (with designed FIRs) go into the preset's outputs.
        if (system && !parts.isEmpty())
            system->setFilterset(false);
        return system;
    }

    //! The array the simulation builds for the system.
    std::shared_ptr<BeamsteeringArray> arrayOf(BeamLoudspeakerSystemObject *system)
    {
        // The array is built asynchronously, so the fixture waits until the future has finished
        // before looking at it.
        QFuture<std::shared_ptr<BeamsteeringArray>> future = Tebil::Dad::beamsteeringArrayFor(system, manager.get(), 0);
        EXPECT_TRUE(ZuvTest::waitUntil([&] { return future.isFinished(); }, 20000));
        future.waitForFinished();
        // A cancelled build finishes without a result, and asking for one would be invalid, so
        // that case becomes a null pointer for the caller to check.
        return future.resultCount() > 0 ? future.result() : nullptr;
    }

    //! The whole export into a buffer, parsed.
    QList<Record> exported(const BeamsteeringArray &array, BeamLoudspeakerSystemObject *system)
    {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        Tebil::writeGllConfiguration(buffer, array, *system, *manager->speakerLibrary(), kSamples);
        return parse(buffer.data());
    }
};

// ---------------------------------------------------------------------------

TEST(GllRecord, ValuesAreJoinedTextsQuotedAndNumbersShortest)
{
    // The table fixes the number format: whole doubles lose their decimals, even 1e6, and negative
    // zero loses its sign. Floats are wrapped as float variants because their type decides the
    // digits: a third takes 8 digits as float and 16 as double.
    const struct
    {
        const char *name;
        QVariantList values;
        QByteArray line;
    } cases[] = {
        {"texts", {QStringLiteral("Used System"), QString(), QStringLiteral("LA")}, "\"Used System\", \"\", \"LA\""},
        {"quote stays", {QStringLiteral("Box \"B\", 2")}, "\"Box \"B\", 2\""},
        {"utf-8", {QStringLiteral("Gr\u00fcn")}, "\"Gr\xc3\xbcn\""},
        {"whole numbers", {0, 513, 48000, -7}, "0, 513, 48000, -7"},
        {"whole doubles", {48000.0, 1e6, -0.0, 24000.0}, "48000, 1000000, 0, 24000"},
        {"fractions", {46.875, 2.5, 0.1, -1.25e-7}, "46.875, 2.5, 0.1, -1.25e-07"},
        {"double round trip", {1.0 / 3.0}, "0.3333333333333333"},
        {"floats", {QVariant(0.1f), QVariant(-1.5f), QVariant(1.0f / 3.0f)}, "0.1, -1.5, 0.33333334"},
        {"empty record", {}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        // Writing a record empties the list it is given, so each case passes a copy and then
        // checks that the copy was used up.
        QVariantList values = c.values;
        EXPECT_TRUE(Tebil::writeGllRecord(buffer, values));
        EXPECT_TRUE(values.isEmpty());
        EXPECT_EQ(buffer.data(), c.line + '\n');
    }
    // Written floats read back to the very same single-precision value.
    for (float f : {0.1f, 3.0e-9f, 123456.79f, -0.70710677f, std::numeric_limits<float>::denorm_min()}) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QVariantList values{QVariant(f)};
        Tebil::writeGllRecord(buffer, values);
        // strtof stops at the line break and reads in single precision. Equality, not closeness,
        // is required, down to the smallest denormal.
        EXPECT_EQ(std::strtof(buffer.data().constData(), nullptr), f) << buffer.data().toStdString();
    }
    // A device that takes nothing reports it.
    QBuffer closed;
    // The buffer above was not opened, so the write fails and the function must return false
    // instead of losing the record silently.
    QVariantList values{1};
    EXPECT_FALSE(Tebil::writeGllRecord(closed, values));
}

TEST_F(GllExport, TheRealArraysFiltersAreWrittenWithTheirDelayTakenOut)
{
    BeamLoudspeakerSystemObject *system = addSystem(QStringLiteral("tri"), {"tri"});
    ASSERT_TRUE(system);
    const std::shared_ptr<BeamsteeringArray> array = arrayOf(system);
    ASSERT_TRUE(array);
    ASSERT_EQ(array->outputCount(), 3u);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("beam.xglc"));
    ZuvTest::LogCapture log;
    {
        // The inner scope ends the export file's life before the result is read back. finish() has
        // to succeed first, since an export without it leaves no file.
        Tebil::GllExportFile file(path);
        ASSERT_TRUE(file.isOpen()) << file.errorString().toStdString();
        Tebil::writeGllConfiguration(file, *array, *system, *manager->speakerLibrary(), kSamples);
        ASSERT_TRUE(file.finish()) << file.errorString().toStdString();
    }
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<Record> records = parse(file.readAll());
    // Ten file records, ten element records, three blocks of 530 and nine closing records make
    // 1619.
    ASSERT_EQ(records.size(), 10 + 10 + 3 * 530 + 9);

    QStringList head;
    for (int i = 0; i < 20; ++i)
        head << records[i].line;
    // The system name appears twice in the "Used System" record, and inner quotes are written as
    // they are. The last line announces one override per name, three here, not one per element.
    EXPECT_EQ(head, (QStringList{"\"GLC\"",
                                 "\"Format\", \"GLL Configuration\"",
                                 "\"FormatVersion\", \"1.01\"",
                                 "\"Configuration\"",
                                 "\"Used System\", \"Beam \"Q\"\", \"Beam \"Q\"\", \"LA\", 2, \"Maker\"",
                                 "\"Frame\", \"Fr\"",
                                 "\"Pinpoint Used\", \"No\"",
                                 "\"Pinpoint\", 0",
                                 "\"Angle\", 0",
                                 "\"Elements\", 1",
                                 "\"Element\"",
                                 "\"Box Type\", \"Box \"B\"\"",
                                 "\"Connecting Angle\", 0",
                                 "\"Gain\", 0",
                                 "\"Input Config\", \"FIR\"",
                                 "\"Inputs\", 1",
                                 "\"Input\"",
                                 "\"Internal Filter\", \"Int\"",
                                 "\"Override Setting\", \"MOM Algo\"",
                                 "\"Internal Filters To Override\", 3"}));
    QStringList tail;
    for (int i = records.size() - 9; i < records.size(); ++i)
        tail << records[i].line;
    // The external filter has the same form as a block's header but announces 0 filters, so the
    // file ends there.
    EXPECT_EQ(tail, (QStringList{"\"External Filter\"", "\"GFB\"", "\"Format\", \"General Lspk\"",
                                 "\"FormatVersion\", \"1.0\"", "\"Bypass\", \"No\"", "\"Gain\", 0", "\"Delay\", 0",
                                 "\"Invert Polarity\", \"No\"", "\"Filters\", 0"}));

    const QList<Block> blocks = blocksOf(records);
    ASSERT_EQ(blocks.size(), 3);
    // The second element has no name and therefore gets no block, while the third has two, so HF1
    // and HF2 both carry the response of output 2.
    EXPECT_EQ((QStringList{blocks[0].name, blocks[1].name, blocks[2].name}), (QStringList{"LF1", "HF1", "HF2"}));
    expectChainResponse(*array, 0, blocks[0]);
    expectChainResponse(*array, 2, blocks[1]);
    expectChainResponse(*array, 2, blocks[2]);
    // The last sample lies at half the sample rate: 512 * 46.875 = 24000 Hz.
    EXPECT_EQ(blocks[0].frequencies.back(), 24000.0);
    // The 1 ms of the third channel's filter is part of its nominal delay.
    EXPECT_GE(blocks[1].delayMs, 1.0);
    EXPECT_NE(blocks[0].delayMs, blocks[1].delayMs);
    // One message is logged per written block, so the output shared by HF1 and HF2 is counted
    // twice.
    EXPECT_EQ(log.count(QtDebugMsg, QStringLiteral("nominal delay is")), 3);
}

TEST_F(GllExport, RouteListsOfTheSetupNameTheOverriddenFilters)
{
    const struct
    {
        const char *setup;
        QStringList parts;
        QStringList names;
        // For each name, the index of the array output whose chain the block must show; an output
        // repeats where an element has several names.
        std::vector<std::size_t> outputs;
    } cases[] = {
        // [[LF1], [], [HF1, HF2]]
        {"tri", {"tri"}, {"LF1", "HF1", "HF2"}, {0, 2, 2}},
        // No names anywhere: one per channel slot.
        {"quad", {"quad"}, {"S0", "S1", "S2", "S3"}, {0, 1, 2, 3}},
        // Setup elements one after the other: tri's groups, then quad's four empty ones.
        {"both", {"tri", "quad"}, {"LF1", "HF1", "HF2"}, {0, 2, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setup);
        BeamLoudspeakerSystemObject *system = addSystem(QString::fromLatin1(c.setup), c.parts);
        ASSERT_TRUE(system);
        const std::shared_ptr<BeamsteeringArray> array = arrayOf(system);
        ASSERT_TRUE(array);
        const QList<Record> records = exported(*array, system);
        // Only the block count varies between the setups: three names give 1619 records, four give
        // 2149.
        ASSERT_EQ(records.size(), 10 + 10 + c.names.size() * 530 + 9);
        EXPECT_EQ(records[19].line, QStringLiteral("\"Internal Filters To Override\", %1").arg(c.names.size()));
        const QList<Block> blocks = blocksOf(records);
        // Stops here on a wrong count, since the loop below indexes the expected names and outputs
        // by block number.
        ASSERT_EQ(blocks.size(), c.names.size());
        for (int i = 0; i < blocks.size(); ++i) {
            EXPECT_EQ(blocks[i].name, c.names[i]);
            expectChainResponse(*array, c.outputs[std::size_t(i)], blocks[i]);
        }
    }
}

TEST_F(GllExport, AnUnknownSystemWritesUnknownTextsAndEmptyFields)
{
    // The quad setup names no frame, box type or internal filter.
    BeamLoudspeakerSystemObject *quad = addSystem(QStringLiteral("quad"), {"quad"});
    ASSERT_TRUE(quad);
    // The temporary pointer from arrayOf() lives until the end of this statement, which is long
    // enough for the export to use the array.
    const QList<Record> named = exported(*arrayOf(quad), quad);
    ASSERT_GE(named.size(), 20);
    // The system is known here, so an absent name is written as an empty text, not as the unknown
    // marker used for a missing system type.
    EXPECT_EQ(named[5].line, "\"Frame\", \"\"");
    EXPECT_EQ(named[11].line, "\"Box Type\", \"\"");
    EXPECT_EQ(named[17].line, "\"Internal Filter\", \"\"");

    // A type the library lacks, with the empty array the simulation gives for it.
    BeamLoudspeakerSystemObject *unknown = addSystem(QStringLiteral("tri"), {}, QStringLiteral("gx.gone"));
    ASSERT_TRUE(unknown);
    // An array without outputs gives no blocks, so only the 10 + 10 + 9 fixed records remain, and
    // the fallback to channel slots adds nothing.
    const QList<Record> records = exported(BeamsteeringArray(), unknown);
    ASSERT_EQ(records.size(), 10 + 10 + 9);
    EXPECT_EQ(records[4].line, "\"Used System\", \"-- unknown --\", \"-- unknown --\", \"LA\", 2, \"-- unknown --\"");
    EXPECT_EQ(records[5].line, "\"Frame\", \"\"");
    EXPECT_EQ(records[19].line, "\"Internal Filters To Override\", 0");

    // Without names every channel slot is overridden; chains without latency keep their plain response.
    const std::shared_ptr<BeamsteeringArray> pistons = BeamTest::pistonArray(2);
    const QList<Record> slots = exported(*pistons, unknown);
    EXPECT_EQ(slots.value(19).line, "\"Internal Filters To Override\", 2");
    const QList<Block> blocks = blocksOf(slots);
    ASSERT_EQ(blocks.size(), 2);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(blocks[int(i)].name, QStringLiteral("S%1").arg(i));
        // Record 13 of a block is the filter's delay, at index 33 for the first block and 563 for
        // the second. Zero latency must appear as a plain 0.
        EXPECT_EQ(slots.value(20 + int(i) * 530 + 13).line, "\"Delay\", 0");
        expectChainResponse(*pistons, i, blocks[int(i)]);
    }
}

TEST_F(GllExport, MoreRouteGroupsThanOutputsStopTheExportBeforeAnythingIsWritten)
{
    // Two named elements, but the component's DSP has one channel.
    BeamLoudspeakerSystemObject *system = addSystem(QStringLiteral("pair"), {"pair"});
    ASSERT_TRUE(system);
    const std::shared_ptr<BeamsteeringArray> array = arrayOf(system);
    ASSERT_TRUE(array);
    // One output against the two groups [P1] and [P2]: the second group would have no chain to
    // take its filter from.
    ASSERT_EQ(array->outputCount(), 1u);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pair.xglc"));
    {
        // The file is opened but finish() is not called, so leaving the scope must discard the
        // export.
        Tebil::GllExportFile file(path);
        ASSERT_TRUE(file.isOpen());
        EXPECT_EQ(ArchiveFixture::messageOf(
                      [&] { Tebil::writeGllConfiguration(file, *array, *system, *manager->speakerLibrary(), kSamples); }),
                  "GLL export: the speaker definition routes 2 element groups, but the array has only 1 DSP outputs");
        // A position of 0 shows that the groups are checked before the first record goes out, so
        // no partial head is written.
        EXPECT_EQ(file.pos(), 0) << "nothing was written";
    }
    // Hidden files are listed as well, so a leftover temporary file would not escape the check.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty()) << "an abandoned export leaves no file";

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    EXPECT_EQ(ArchiveFixture::messageOf([&] {
                  // One sample would leave no step between 0 Hz and half the sample rate. The same
                  // mismatched system is used, so this message also shows that the sample count is
                  // checked before the routes.
                  Tebil::writeGllConfiguration(buffer, *array, *system, *manager->speakerLibrary(), 1);
              }),
              "GLL export needs at least two frequency samples, not 1");
}

//! Lets no file of this process grow beyond limit bytes while it lives.
class FileSizeLimit
{
public:
    // Simulates a full disk. The limit applies to the whole process, so it should cover only the
    // writes under test.
    explicit FileSizeLimit(rlim_t limit)
    {
        // Exceeding the limit raises SIGXFSZ, whose default action ends the process. Ignored, it
        // lets the write fail with an error instead, so this must come before the limit is
        // lowered.
        mPreviousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &mPrevious);
        // Only the soft limit changes. The hard limit stays, because an unprivileged process could
        // not raise it again afterwards.
        rlimit lowered = mPrevious;
        lowered.rlim_cur = limit;
        mActive = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        // The limit is restored before the signal handler, so at no moment is the low limit active
        // with the default action.
        setrlimit(RLIMIT_FSIZE, &mPrevious);
        std::signal(SIGXFSZ, mPreviousHandler);
    }
    // Lets a test stop if the limit could not be set; otherwise the export would simply succeed
    // and the failure path would go unchecked.
    bool active() const { return mActive; }

private:
    rlimit mPrevious{};
    void (*mPreviousHandler)(int) = nullptr;
    bool mActive = false;
};

TEST_F(GllExport, AFailedWriteIsReportedAndLeavesTheTargetAsItWas)
{
    BeamLoudspeakerSystemObject *system = addSystem(QStringLiteral("tri"), {"tri"});
    ASSERT_TRUE(system);
    const std::shared_ptr<BeamsteeringArray> array = arrayOf(system);
    ASSERT_TRUE(array);
    QTemporaryDir dir;

    // A target that cannot be created: its folder is a file.
    const QString blocker = dir.filePath(QStringLiteral("blocker"));
    {
        // The scope closes the file, leaving an ordinary file where the next path expects a
        // folder.
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    {
        Tebil::GllExportFile file(blocker + QStringLiteral("/beam.xglc"));
        EXPECT_FALSE(file.isOpen());
        // finish() on a file that did not open must report failure too, so a caller that checks
        // only the end still notices.
        EXPECT_FALSE(file.finish());
        EXPECT_FALSE(file.errorString().isEmpty());
    }
    EXPECT_FALSE(QFile::exists(blocker + QStringLiteral("/beam.xglc")));

    // The disk fills up in the middle of the text: the older export stays whole.
    const QString path = dir.filePath(QStringLiteral("beam.xglc"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Known content in the target makes it possible to tell an untouched file from one that
        // was truncated or replaced.
        old.write("older export\n");
    }
    bool reported = false;
    {
        // The three blocks hold 1539 sample records of at least 18 bytes, more than 27000 bytes in
        // all, so the text cannot fit into 20000. Declared before the export file, the limit is
        // lifted only after that file has been cleaned up.
        FileSizeLimit limit(20000);
        ASSERT_TRUE(limit.active());
        Tebil::GllExportFile file(path);
        ASSERT_TRUE(file.isOpen());
        try {
            Tebil::writeGllConfiguration(file, *array, *system, *manager->speakerLibrary(), kSamples);
            // Buffering decides where the error appears: the writer may throw in the middle of the
            // text, or the last bytes may fail only when the file is finished. Either counts as
            // reported.
            reported = !file.finish();
        } catch (const Tebil::GllExportError &e) {
            // The message prefix tells a write failure from the other export errors, such as a
            // wrong sample count.
            reported = QString::fromUtf8(e.what()).startsWith(QLatin1String("Writing the GLL configuration failed: "));
        }
    }
    EXPECT_TRUE(reported);
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The old content must survive byte for byte, which requires that the new text does not go
    // into the target itself before finish() succeeds.
    EXPECT_EQ(kept.readAll(), QByteArray("older export\n"));
    // The blocker from the first part is still in the folder, so exactly these two names are
    // expected, sorted by name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name),
              (QStringList{"beam.xglc", "blocker"}))
        << "no temporary file is left behind";
}

} // namespace
