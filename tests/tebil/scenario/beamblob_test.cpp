// Beam blobs: the archive bytes of every class version, both byte orders,
// the preset items and hostile texts; the optimiser's settings record.

#include "tebil/scenario/beam/beamblob.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/config/dcruniversal.h"

#include "logcapture.h"
#include "scenariodbfixture.h"

#include <QDebug>
#include <QJsonObject>
#include <QVariant>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <tuple>

namespace {

using Tebil::Mom::AreaType;
using Tebil::Mom::BeamBlob;
using Tebil::Mom::OptimizerParams;

//! Archive bytes written by hand, in either byte order.
class Bytes
{
public:
    // An archive starts with its byte-order flag, 1 for little and 0 for big endian. The
    // constructor writes it, so the calls that follow give the fields in archive order, beginning
    // with the blob version.
    explicit Bytes(bool littleEndian = true)
        : mLittle(littleEndian)
    {
        data.append(char(littleEndian ? 1 : 0));
    }
    Bytes &u8(quint8 v)
    {
        data.append(char(v));
        return *this;
    }
    Bytes &i32(qint32 v) { return raw(&v, 4); }
    Bytes &u32(quint32 v) { return raw(&v, 4); }
    Bytes &u64(quint64 v) { return raw(&v, 8); }
    Bytes &f64(double v) { return raw(&v, 8); }
    // A string is a 64-bit byte count followed by the bytes, without a terminator: "xy" takes ten
    // bytes. An empty string still takes the eight bytes of its count.
    Bytes &text(const QByteArray &t)
    {
        u64(quint64(t.size()));
        data.append(t);
        return *this;
    }
    // qCompress() puts the uncompressed size as four big-endian bytes in front of the zlib stream.
    // archiveOf() undoes both steps.
    QString encoded() const { return QString::fromLatin1(qCompress(data).toBase64()); }

    QByteArray data;

private:
    // n must not exceed the eight bytes of the buffer; the callers pass 4 or 8. The value is
    // copied in the order of a little-endian host and reversed for a big-endian archive: 3 as
    // quint32 gives 03 00 00 00 or 00 00 00 03.
    Bytes &raw(const void *v, int n)
    {
        char b[8];
        std::memcpy(b, v, size_t(n));
        if (!mLittle)
            std::reverse(b, b + n);
        data.append(b, n);
        return *this;
    }
    bool mLittle;
};

//! The optimiser settings of a version-0 record with recognisable values.
void paramsV0(Bytes &b)
{
    // The leading u32 is the version of the settings record, separate from the blob's. The order
    // and width of the calls are the layout: 81 bytes follow the version, and a call added or left
    // out shifts what is read after it. The 6, 150.0 and 2 come back as order, not_below and
    // freq_itp, the last byte as tighten_ulf.
    b.u32(0).i32(6).f64(1.5).f64(2.5).f64(0.3).f64(20.0).f64(0.0).u8(0).u8(1).u8(1).u8(0).i32(30).f64(150.0).f64(0.6)
        .f64(0.25).i32(2).u8(1);
}

auto allFields(const OptimizerParams &p)
{
    // Ties the fields into one value so that two records compare in a single check. A field
    // missing from this list would drop out of the round-trip test without any failure, so a new
    // field has to be added here too.
    return std::make_tuple(p.n_beams, p.order, p.loudness_weighting, p.silence_weighting, p.spacing, p.spacing_angle,
                           p.inertia_weight, p.mixed_phase_terms, p.gauss_x, p.use_2step_pre_optim, p.use_postoptim,
                           p.n_freq_nodes, p.not_below, p.n_bins_preoptim, p.allow_relative_phase, p.legacy_ref,
                           p.force_symmetry, p.go_strategy, p.go_population, p.go_reduced_ansatz, p.de_par_f,
                           p.de_init_bounds_factor, p.freq_itp, p.tighten_ulf, p.masterplan, p.n_gens,
                           p.regularize_high_coeffs, p.allow_freq_shift, p.proper_interpolation, p.reproduce_116,
                           p.order_y, p.gauss_y, p.flow_weighting, p.delay_diff_penalty, p.fixed_gauss_width);
}

QByteArray archiveOf(const QString &text)
{
    return qUncompress(QByteArray::fromBase64(text.toLatin1()));
}

TEST(BeamBlobArchive, DefaultBlobHasTheDocumentedSizeAndTwoAreasCarryOneAreaVersion)
{
    // Without areas and with an empty hash: 21 bytes for flag, version, count, distribution and
    // quality, 130 for the settings with their version, 7 for the muting flags with theirs, 8 for
    // the hash length, 4 for the contrast and 1 for the reserved byte.
    EXPECT_EQ(archiveOf(BeamBlob::toString(BeamBlob())).size(), 171);

    BeamBlob blob;
    blob.areas[3] = {AreaType::Sound, 1.5};
    blob.areas[9] = {AreaType::Silence, 0.0};
    const QByteArray a = archiveOf(BeamBlob::toString(blob));
    // An area takes 16 bytes for id, type and adjustment (4 + 4 + 8), and the version of the area
    // record adds 4 once: 171 + 32 + 4 = 207.
    ASSERT_EQ(a.size(), 171 + 2 * 16 + 4);
    // flag, blob version 3, count 2, id 3, the area record's version 0, then its fields.
    Bytes expected;
    expected.u32(3).u64(2).i32(3).u32(0).i32(0).f64(1.5).i32(9).i32(1).f64(0.0);
    EXPECT_EQ(a.left(expected.data.size()), expected.data);
}

TEST(BeamBlobArchive, RoundTripKeepsEveryStoredFieldAndResetsTheUnstoredOnes)
{
    BeamBlob blob;
    blob.areas[-2] = {AreaType::Ignore, -3.0};
    blob.areas[7] = {AreaType::Sound, 0.5};
    blob.spl_distribution = 4;
    blob.quality = 3;
    // p refers into blob, so these assignments change what is written. legacy_ref and
    // fixed_gauss_width are set to true, the opposite of their defaults, so that their loss in the
    // archive can be seen.
    OptimizerParams &p = blob.optimizer_params;
    p.n_beams = 3;
    p.order = 7;
    p.loudness_weighting = 1.1;
    p.silence_weighting = 2.2;
    p.spacing = 0.33;
    p.spacing_angle = 44.0;
    p.inertia_weight = 5.5;
    p.mixed_phase_terms = false;
    p.gauss_x = true;
    p.use_2step_pre_optim = true;
    p.use_postoptim = false;
    p.n_freq_nodes = 66;
    p.not_below = 77.0;
    p.n_bins_preoptim = 88;
    p.allow_relative_phase = false;
    p.legacy_ref = true;
    p.force_symmetry = true;
    p.go_strategy = 1;
    p.go_population = 999;
    p.go_reduced_ansatz = true;
    p.de_par_f = 0.4;
    p.de_init_bounds_factor = 0.375;
    p.freq_itp = 2;
    p.tighten_ulf = true;
    p.masterplan = 4;
    p.n_gens = 12;
    p.regularize_high_coeffs = false;
    p.allow_freq_shift = false;
    p.proper_interpolation = true;
    p.reproduce_116 = false;
    p.order_y = 5;
    p.gauss_y = true;
    p.flow_weighting = 0.9;
    p.delay_diff_penalty = false;
    p.fixed_gauss_width = true;
    blob.virtual_areas = {true, false, true};
    blob.scenario_hash = "abcdefghijklmnopqrstuv";
    blob.contrast = 2;
    blob.reserved = 7;

    const BeamBlob back = BeamBlob::fromString(BeamBlob::toString(blob));
    ASSERT_EQ(back.areas.size(), 2u);
    EXPECT_EQ(back.areas.at(-2).type, AreaType::Ignore);
    EXPECT_EQ(back.areas.at(-2).adjust, -3.0);
    EXPECT_EQ(back.areas.at(7).adjust, 0.5);
    EXPECT_EQ(back.spl_distribution, 4);
    EXPECT_EQ(back.quality, 3);
    EXPECT_EQ(back.virtual_areas.mute_ceiling, true);
    EXPECT_EQ(back.virtual_areas.mute_floor, false);
    EXPECT_EQ(back.virtual_areas.mute_wall, true);
    EXPECT_EQ(back.scenario_hash, blob.scenario_hash);
    EXPECT_EQ(back.contrast, 2);
    EXPECT_EQ(back.reserved, 7);

    // Every stored field comes back; the record compares equal to the original
    // once the two unstored ones are put back to their defaults.
    OptimizerParams expected = p;
    // Neither field has a place in the archive, so reading leaves both at false. Should one of
    // them be stored some day, its line here has to go.
    expected.legacy_ref = false;
    expected.fixed_gauss_width = false;
    EXPECT_EQ(allFields(back.optimizer_params), allFields(expected));
}

TEST(BeamBlobArchive, OlderVersionsReadWithDefaultsForWhatTheyLack)
{
    // Version 0: areas as (id, role) pairs, no contrast, no reserved byte.
    Bytes v0;
    // Version 0 and count 1 are followed by id 7 with role 1, then at once by distribution 2 and
    // quality 1. A reader expecting an area version or an adjustment would eat into these fields.
    v0.u32(0).u64(1).i32(7).i32(1).i32(2).i32(1);
    paramsV0(v0);
    v0.u32(0).u8(1).u8(0).u8(0).text("hash");
    const BeamBlob b0 = BeamBlob::fromString(v0.encoded());
    ASSERT_EQ(b0.areas.size(), 1u);
    EXPECT_EQ(b0.areas.at(7).type, AreaType::Silence);
    EXPECT_EQ(b0.areas.at(7).adjust, 0.0);
    EXPECT_EQ(b0.spl_distribution, 2);
    EXPECT_EQ(b0.quality, 1);
    // The archive ends right after the hash, so contrast and reserved byte must come from the
    // defaults; reading on for them would fail.
    EXPECT_EQ(b0.contrast, -1);
    EXPECT_EQ(b0.reserved, 0);
    EXPECT_EQ(b0.scenario_hash, QByteArray("hash"));
    EXPECT_TRUE(b0.virtual_areas.mute_ceiling);
    const OptimizerParams &p = b0.optimizer_params;
    EXPECT_EQ(p.order, 6);
    EXPECT_EQ(p.not_below, 150.0);
    EXPECT_EQ(p.freq_itp, 2);
    EXPECT_TRUE(p.tighten_ulf);
    // Fields of later record versions keep their defaults.
    EXPECT_EQ(p.n_beams, 1);
    EXPECT_EQ(p.go_population, 300);
    EXPECT_EQ(p.n_gens, 20);
    EXPECT_TRUE(p.delay_diff_penalty);
    EXPECT_EQ(p.n_bins_preoptim, 20);

    // Version 1 with contrast; the same pair layout of the areas.
    Bytes v1;
    v1.u32(1).u64(1).i32(7).i32(1).i32(0).i32(0);
    paramsV0(v1);
    // Version 1 adds the contrast after the hash. The length bytes of the empty hash keep the 4 in
    // its right place.
    v1.u32(0).u8(0).u8(0).u8(0).text("").i32(4);
    const BeamBlob b1 = BeamBlob::fromString(v1.encoded());
    EXPECT_EQ(b1.areas.at(7).type, AreaType::Silence);
    EXPECT_EQ(b1.contrast, 4);
    EXPECT_EQ(b1.reserved, 0);
}

TEST(BeamBlobArchive, WithoutAreasTheDecayFollowsTheCountAndNewerVersionsReadAsTheNewestKnown)
{
    BeamBlob blob;
    blob.spl_distribution = 5;
    blob.quality = 9;
    blob.optimizer_params.order_y = 3;
    blob.reserved = 1;
    const QByteArray a = archiveOf(BeamBlob::toString(blob));
    // No area record, hence no area version: the decay follows the count at once.
    Bytes expected;
    expected.u32(3).u64(0).i32(5).i32(9).u32(4);
    EXPECT_EQ(a.left(expected.data.size()), expected.data);

    // A blob of version 4 or settings of version 5 use the newest layout known.
    QByteArray newer = a;
    // Offset 1 skips the flag and hits the blob version. The compared prefix is 25 bytes long and
    // ends with the settings' version, which therefore starts at 21. Calling data() detaches newer
    // from a, so the written bytes stay intact.
    qToLittleEndian<quint32>(4, newer.data() + 1);
    qToLittleEndian<quint32>(5, newer.data() + expected.data.size() - 4);
    const BeamBlob back = BeamBlob::fromString(QString::fromLatin1(qCompress(newer).toBase64()));
    EXPECT_EQ(back.spl_distribution, 5);
    EXPECT_EQ(back.quality, 9);
    EXPECT_EQ(back.optimizer_params.order_y, 3);
    EXPECT_EQ(back.reserved, 1);
    // Writing uses versions 3 and 4 whatever was read, so both texts are identical.
    EXPECT_EQ(BeamBlob::toString(back), BeamBlob::toString(blob));
}

TEST(AreaTypeMetaType, TravelsInVariantsUnderItsNameAndPrintsItsEnumerators)
{
    Tebil::Mom::registerAreaTypeMetaType();
    Tebil::Mom::registerAreaTypeMetaType();
    const QVariant silence = QVariant::fromValue(AreaType::Silence);
    EXPECT_EQ(QByteArray(QMetaType(silence.userType()).name()), QByteArray("Tebil::Mom::AreaType"));
    EXPECT_EQ(silence.toInt(), 1);
    EXPECT_EQ(QVariant(2).value<AreaType>(), AreaType::Ignore);
    EXPECT_EQ(silence, QVariant::fromValue(AreaType::Silence));
    EXPECT_NE(silence, QVariant::fromValue(AreaType::Sound));

    QString text;
    // 7 is no enumerator and must print as a number. QDebug puts a space after each item, hence
    // the trimmed() below.
    QDebug(&text) << AreaType::Sound << AreaType::Silence << AreaType::Ignore << AreaType(7);
    EXPECT_EQ(text.trimmed(), QStringLiteral("Sound Silence Ignore AreaType(7)"));
}

TEST(BeamBlobArchive, BigEndianArchiveIsReadWithSwapping)
{
    Bytes be(false);
    be.u32(3).u64(1).i32(12).u32(0).i32(1).f64(-1.25).i32(5).i32(0);
    // Settings version 4 in full: first the fields that version 0 has, then the additions of later
    // versions, from n_beams (2) to n_bins_preoptim (40).
    be.u32(4).i32(3).f64(0.7).f64(0.4).f64(0.15).f64(15.0).f64(0.05).u8(1).u8(0).u8(0).u8(1).i32(15).f64(100.0)
        .f64(0.8).f64(0.125).i32(0).u8(0);
    be.i32(2).u8(1).i32(0).i32(300).u8(0);
    be.u8(0);
    be.i32(1).i32(20).u8(1).u8(1).u8(0).u8(1);
    be.i32(0).u8(0).f64(0.5).u8(1).i32(40);
    // The muting flags follow their version as ceiling, floor and wall. The bytes of "xy" are not
    // swapped, just the length in front of them.
    be.u32(0).u8(0).u8(1).u8(0).text("xy").i32(3).u8(0);
    const BeamBlob b = BeamBlob::fromString(be.encoded());
    EXPECT_EQ(b.areas.at(12).type, AreaType::Silence);
    EXPECT_EQ(b.areas.at(12).adjust, -1.25);
    EXPECT_EQ(b.spl_distribution, 5);
    EXPECT_EQ(b.optimizer_params.order, 3);
    EXPECT_EQ(b.optimizer_params.n_beams, 2);
    EXPECT_EQ(b.optimizer_params.masterplan, 1);
    EXPECT_EQ(b.optimizer_params.flow_weighting, 0.5);
    EXPECT_EQ(b.optimizer_params.n_bins_preoptim, 40);
    EXPECT_TRUE(b.virtual_areas.mute_floor);
    EXPECT_EQ(b.scenario_hash, QByteArray("xy"));
    EXPECT_EQ(b.contrast, 3);
}

TEST(BeamBlobArchive, HostileTextsFailWithTheArchiveErrorBeforeAllocating)
{
    // A valid archive to cut short: its first three bytes are the flag and two of the four version
    // bytes, hence "Read 2" below.
    const QByteArray full = archiveOf(BeamBlob::toString(BeamBlob()));
    struct Case
    {
        const char *name;
        QString text;
        const char *message;
    };
    Bytes hugeMap;
    // The count alone must be refused: at 8 bytes for an entry, 2^60 entries ask for 2^63 =
    // 9223372036854775808 bytes, the number in the message.
    hugeMap.u32(3).u64(quint64(1) << 60);
    Bytes hugeText;
    hugeText.u32(3).u64(0).i32(0).i32(0);
    paramsV0(hugeText);
    // The blob is well formed up to the hash, whose length claims 2^40 = 1099511627776 bytes. It
    // must be compared with the bytes left before memory is reserved.
    hugeText.u32(0).u8(0).u8(0).u8(0).u64(quint64(1) << 40);
    QByteArray bigDeclared(4, '\0');
    // Puts a declared size of 2147483647 in front of a genuine zlib stream, which mid(4) takes
    // without its own prefix. The declared size has to be enough for the refusal.
    qToBigEndian<quint32>(0x7fffffffu, bigDeclared.data());
    bigDeclared.append(qCompress(QByteArray("x")).mid(4));
    const QList<Case> cases = {
        {"short archive", QString::fromLatin1(qCompress(full.left(3)).toBase64()),
         "Failed to read 4 bytes from input stream! Read 2"},
        {"map count beyond the bytes left", hugeMap.encoded(), "Failed to read 9223372036854775808 bytes"},
        {"text length beyond the bytes left", hugeText.encoded(), "Failed to read 1099511627776 bytes"},
        {"declared size beyond the cap", QString::fromLatin1(bigDeclared.toBase64()), "Failed to read 2147483647 bytes"},
        {"not Base64", QStringLiteral("@@@"), "Base64"},
        {"empty", QString(), "Failed to read 4 bytes from input stream! Read 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Another exception type is not caught here and fails the test as well. ADD_FAILURE()
        // marks a text that was read without error, and the loop goes on.
        try {
            BeamBlob::fromString(c.text);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(BeamBlobPreset, ItemsAreWrittenAndReadOnlyUnderAcceptedAlgorithmIdsAndVersions)
{
    const std::unique_ptr<Tebik::DPreset> preset = ScenarioDbTest::repository().createOwnedPreset(251);
    ASSERT_TRUE(preset->contains(Tebik::TIAddr::fromString(QStringLiteral("/device/beam-blob"))));
    BeamBlob blob;
    blob.contrast = 1;
    blob.areas[4] = {AreaType::Sound, 2.0};
    // toPreset() writes the algorithm id and version next to the text; fromPreset() looks at both
    // before it hands out a blob.
    BeamBlob::toPreset(*preset, blob, BeamBlob::AlgorithmIdOn);
    EXPECT_EQ(preset->value(Tebik::TIAddr::fromString(QStringLiteral("/device/algorithm-version"))).toInt(), 7);
    ASSERT_TRUE(BeamBlob::fromPreset(*preset));
    EXPECT_EQ(BeamBlob::fromPreset(*preset)->contrast, 1);

    const Tebik::TIAddr id = Tebik::TIAddr::fromString(QStringLiteral("/device/algorithm-id"));
    const Tebik::TIAddr version = Tebik::TIAddr::fromString(QStringLiteral("/device/algorithm-version"));
    // Ids 2, 3 and 5 are accepted, 0 and 4 are not; version 8 is refused although id 2 is fine.
    // The blob text stays the same throughout, so id and version decide.
    for (const auto &[algorithmId, algorithmVersion, readable] :
         {std::tuple{2, 7, true}, {3, 7, true}, {5, 0, true}, {4, 7, false}, {0, 7, false}, {2, 8, false}}) {
        SCOPED_TRACE(testing::Message() << algorithmId << "/" << algorithmVersion);
        preset->setValue(id, algorithmId);
        preset->setValue(version, algorithmVersion);
        EXPECT_EQ(BeamBlob::fromPreset(*preset).has_value(), readable);
    }

    // Unreadable text: no blob and the preset keeps its text.
    preset->setValue(id, 2);
    preset->setValue(version, 7);
    const Tebik::TIAddr text = Tebik::TIAddr::fromString(QStringLiteral("/device/beam-blob"));
    // Valid Base64 for just three bytes, so the failure comes from reading the archive and not
    // from the decoding. Version 7 had to be restored first, as the loop ended on version 8, which
    // is refused by itself.
    preset->setValue(text, QStringLiteral("AAAA"));
    ZuvTest::LogCapture log;
    EXPECT_FALSE(BeamBlob::fromPreset(*preset));
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Preset beam blob not readable: Failed to read")))
        << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral(" : AAAA")));
    EXPECT_EQ(preset->value(text).toString(), QStringLiteral("AAAA"));
}

TEST(OptimizerParamsRecord, HoldsTheFieldsAndFixedSettings)
{
    OptimizerParams p;
    p.go_strategy = 1;
    const QJsonObject o = p.toJson();
    EXPECT_EQ(o.size(), 31);
    EXPECT_EQ(o.value(QStringLiteral("de_cr")).toDouble(), 0.9);
    EXPECT_EQ(o.value(QStringLiteral("de_cr2")).toDouble(), 0.1);
    EXPECT_EQ(o.value(QStringLiteral("nm_xtol")).toDouble(), 0.0001);
    EXPECT_EQ(o.value(QStringLiteral("nm_ftol")).toDouble(), 0.001);
    EXPECT_EQ(o.value(QStringLiteral("base_seed")).toInt(), 333);
    EXPECT_EQ(o.value(QStringLiteral("zuv_version")).toString(), QStringLiteral("1.2.1"));
    EXPECT_EQ(o.value(QStringLiteral("go_population")).toInt(), 300);
    EXPECT_TRUE(o.value(QStringLiteral("allow_freq_shift")).toBool());
    // Left out although it was set above, so the object does not hold the whole record. The exact
    // size of 31 makes an added or dropped key show up.
    EXPECT_FALSE(o.contains(QStringLiteral("go_strategy")));
    EXPECT_FALSE(o.contains(QStringLiteral("order")));
}

} // namespace
