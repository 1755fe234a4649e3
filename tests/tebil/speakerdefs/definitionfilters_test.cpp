/*
 * Checks how filter and limiter entries of a descriptor become filter objects, first by parsing
 * JSON snippets directly and then by loading whole archives into a SpeakerLibrary. Responses are
 * compared with formulas or with filters built by hand from the same values. Faults are compared
 * by their full message, which also fixes the order in which fields are checked. The library tests
 * load a descriptor first and then look things up under the id "ab"; they cover which objects are
 * shared between callers, which are separate, and what stays in the library after a failed load.
 */
#include "tebil/speakerdefs/components/channelfilterstack.h"
#include "tebil/speakerdefs/components/definitionfilters.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include "tebik/curves/spkerrors.h"
#include "tebik/curves/spkwriter.h"
#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/filters/gaindelayphasefilter.h"
#include "tebik/dsp/filters/iirfilter.h"
#include "tebik/dsp/filters/measuredfilter.h"
#include "tebik/dsp/filters/serialfilter.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/jsonjp.h"

#include "archivefixture.h"
#include "testutil.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cmath>
#include <complex>
#include <functional>
#include <sstream>

using namespace ArchiveFixture;
using Tebil::ChannelFilterStack;
using Tebil::SpeakerLibrary;

namespace {

constexpr double pi = 3.141592653589793;
const Tebik::SamplingMetaData grid = Tebik::standardGrid();
// Multiplied by grid.angularStep these give angular frequencies; bin 0 is zero frequency, where a
// delay has no effect and only gain and sign count.
const quint64 someBins[] = {0, 1, 17, 512, 4096, 8192};

// The name given here becomes the start of the JSON path in messages, as in
// "speaker_library::$.order".
Tebik::JsonObjectJP json(const char *text)
{
    return Tebik::parseJsonObject(QByteArray(text), QStringLiteral("speaker_library"));
}

// The subject is either a full JSON path or a bare field name, depending on which check fails, so
// callers pass it whole.
std::string parseError(const QString &subject, const char *reason)
{
    return "ConfigurationError: Couldn't parse \"" + subject.toStdString() + "\": " + reason;
}

// Real and imaginary parts are compared separately, so a wrong delay or sign shows even where the
// magnitude is right.
void expectSameResponse(const Tebik::Filter &got, const std::function<std::complex<double>(double)> &expected)
{
    for (quint64 bin : someBins) {
        const double w = static_cast<double>(bin) * grid.angularStep;
        const std::complex<double> e = expected(w);
        EXPECT_TRUE(ZuvTest::nearRel(got.response(w).real(), e.real(), 1e-12, 1e-12)) << "bin " << bin;
        EXPECT_TRUE(ZuvTest::nearRel(got.response(w).imag(), e.imag(), 1e-12, 1e-12)) << "bin " << bin;
    }
}

// g * e^(j(phase - w*delay)) written out, not taken from the filter class.
std::complex<double> gainDelayPhase(double gainDb, double delaySeconds, bool inverted, double w)
{
    // For -6 dB the factor is 10^(-0.3), about 0.501. Inversion adds pi to the phase, so at w = 0
    // an inverted -6 dB stage gives about -0.501.
    return std::pow(10.0, gainDb / 20.0) * std::polar(1.0, (inverted ? pi : 0.0) - w * delaySeconds);
}

//! Channel c holds the values base + c + i/100 + j * (i / 1000) at bin i.
QByteArray spk(int channels, int bins = 33, int base = 0)
{
    // The stream is shared with the writer, so the bytes can be taken from it once the channels
    // are written.
    auto stream = std::make_shared<std::ostringstream>();
    Tebik::SpkWriter writer(stream, Tebik::SamplingMetaData(48000.0, bins), channels);
    for (int c = 0; c < channels; ++c) {
        std::vector<std::complex<float>> values;
        for (int i = 0; i < bins; ++i)
            values.emplace_back(float(base + c + i / 100.0), float(i / 1000.0));
        // One call writes one whole channel, so the channels go to the writer one after another
        // and damage at the end falls on the last.
        writer.writeData(values);
    }
    return QByteArray::fromStdString(stream->str());
}

// Channels count from 0: channel 1 of a file made by spk(2) is its second and last.
QJsonObject measured(const char *id, const char *file, int channel)
{
    return QJsonObject{{"filter_id", id}, {"strategy", "measured"},
                       {"spk", QJsonObject{{"file", file}, {"channel", channel}}}};
}

class DefinitionFilters : public ::testing::Test
{
protected:
    QString archive(const QJsonObject &descriptor, const QList<Entry> &more = {})
    {
        // The counter gives d0.tvsd, d1.tvsd and so on, so a second archive in one test does not
        // replace the first.
        const QString path = mDir.filePath(QStringLiteral("d%1.tvsd").arg(mCount++));
        writeArchive(path, descriptor, more);
        return path;
    }
    QString archiveWithFilters(const QJsonArray &filters, const QList<Entry> &more = {})
    {
        QJsonObject descriptor = minimalDescriptor();
        descriptor["filters"] = filters;
        return archive(descriptor, more);
    }

    QTemporaryDir mDir;
    int mCount = 0;
};

} // namespace

TEST_F(DefinitionFilters, ResponsesFollowTheFormulas)
{
    SpeakerLibrary library(nullptr);
    // Decibels and milliseconds in the entry become a linear factor and seconds in the filter: 2.5
    // ms must act as 0.0025 s.
    const auto gd = Tebil::parseFilter(
        library, "ab", json(R"({"strategy":"gain_delay","gain_db":-6,"delay_ms":2.5,"phase_invert":true})"));
    expectSameResponse(*gd, [](double w) { return gainDelayPhase(-6.0, 0.0025, true, w); });
    // phase_invert is left out here and counts as false.
    const auto plain = Tebil::parseFilter(library, "ab", json(R"({"strategy":"gain_delay","gain_db":3,"delay_ms":0})"));
    expectSameResponse(*plain, [](double w) { return gainDelayPhase(3.0, 0.0, false, w); });

    // A chain without members must act as a factor of 1, not as silence and not as a fault.
    const auto empty = Tebil::parseFilter(library, "ab", json(R"({"strategy":"serial","filters":[]})"));
    expectSameResponse(*empty, [](double) { return std::complex<double>(1.0, 0.0); });

    // Each member against a filter built directly from the same values; the chain is their product.
    const auto serial = Tebil::parseFilter(library, "ab", json(R"({"strategy":"serial","filters":[
        {"strategy":"gain_delay","gain_db":6,"delay_ms":1},
        {"strategy":"iir","type":1,"freq":120,"char":"linkwitz-riley","order":4},
        {"strategy":"eq","type":4,"freq":1000,"gain":-3,"q":2},
        {"strategy":"serial","filters":[{"strategy":"iir","type":0,"freq":5000,"char":"bessel","order":3}]}]})"));
    // The arguments are frequency, type, characteristic and order; 3 is the number of
    // linkwitz-riley, and type 1 is a high pass.
    const Tebik::IirFilter highPass(120, 1, 3, 4, grid);
    // The constructor takes the quality before the gain, while the entry names the gain first: 2
    // is q and -3 is the gain.
    const Tebik::BiquadFilter bell(1000, 4, 2, -3, grid);
    const Tebik::IirFilter lowPass(5000, 0, 1, 3, grid);
    // static_cast does no check of its own, so this relies on a serial entry giving a
    // SerialFilter. The inner chain, with its single member, counts as one child.
    ASSERT_EQ(static_cast<const Tebik::SerialFilter &>(*serial).children().size(), 4u);
    expectSameResponse(*serial, [&](double w) {
        return gainDelayPhase(6.0, 0.001, false, w) * highPass.response(w) * bell.response(w) * lowPass.response(w);
    });
}

TEST_F(DefinitionFilters, CharacteristicNamesMapInOrder)
{
    SpeakerLibrary library(nullptr);
    const char *names[] = {"critical", "bessel", "butterworth", "linkwitz-riley"};
    // The position in the list is the number the filter must carry, from 0 for critical to 3 for
    // linkwitz-riley; direct constructor calls in these tests use the same numbers.
    for (int c = 0; c < 4; ++c) {
        QJsonObject entry{{"strategy", "iir"}, {"type", 0}, {"freq", 800}, {"char", names[c]}, {"order", 2}};
        const auto filter = Tebil::parseFilter(library, "ab", Tebik::JsonObjectJP{entry, {"speaker_library", {}}});
        const auto *iir = dynamic_cast<const Tebik::IirFilter *>(filter.get());
        ASSERT_TRUE(iir) << names[c];
        EXPECT_EQ(iir->characteristic(), c);
        EXPECT_EQ(iir->order(), 2);
        EXPECT_EQ(iir->frequency(), 800);
    }
}

namespace {

// name becomes part of the test's name, where GoogleTest takes only letters, digits and
// underscores. message is the complete expected text.
struct ParseCase
{
    const char *name;
    const char *entry;
    std::string message;
};

class FilterFaults : public DefinitionFilters, public ::testing::WithParamInterface<ParseCase>
{
};

// The root of a JSON path: appending ".filters[0].gain_db" names a field of the first member of a
// chain.
const QString at = QStringLiteral("speaker_library::$");

} // namespace

TEST_P(FilterFaults, NameTheirSubjectAndReason)
{
    SpeakerLibrary library(nullptr);
    EXPECT_EQ(messageOf([&] { Tebil::parseFilter(library, "ab", json(GetParam().entry)); }), GetParam().message);
}

// Several entries hold two faults to show which is reported first. An iir entry of type 2 without
// an order complains about the order, and with a misspelled characteristic about that, so the type
// range is checked after both. An eq entry of type 11 without q likewise complains about q first.
// Type faults of iir name the bare field, those of eq the full path.
INSTANTIATE_TEST_SUITE_P(
    DefinitionFilters, FilterFaults,
    ::testing::Values(
        ParseCase{"iir_type_checked_last", R"({"strategy":"iir","type":2,"freq":1,"char":"bessel"})",
                  parseError(at + ".order", "Expected an integer.")},
        ParseCase{"iir_type_2", R"({"strategy":"iir","type":2,"freq":1,"char":"bessel","order":2})",
                  parseError("type", "Allowed values for x_filter.type are 0 (LP) or 1 (HP).")},
        ParseCase{"char_case_sensitive", R"({"strategy":"iir","type":2,"freq":1,"char":"Butterworth","order":2})",
                  parseError(at, "Unknown filter type \"Butterworth\"")},
        ParseCase{"iir_order_too_high", R"({"strategy":"iir","type":0,"freq":1,"char":"butterworth","order":100000})",
                  parseError(at + ".order", "Allowed values for x_filter.order are up to 32.")},
        ParseCase{"unknown_strategy", R"({"strategy":"fir"})",
                  parseError("strategy", "Allowed values for x_filter.strategy are \"iir\", \"gain_delay\", "
                                         "\"serial\", \"measured\" and \"eq\".")},
        ParseCase{"biquad_minus_1", R"({"strategy":"eq","type":-1,"freq":1,"gain":0,"q":1})",
                  parseError(at + ".type", "Allowed values for x_filter.type (biquad) are 0..10:\nLP6, LP12, HP6, "
                                           "HP12, Peak,LS6, LS12, HS6, HS12, AP6, AP12")},
        ParseCase{"biquad_11_after_q", R"({"strategy":"eq","type":11,"freq":1,"gain":0})",
                  parseError(at + ".q", "Expected a number.")},
        ParseCase{"biquad_11", R"({"strategy":"eq","type":11,"freq":1,"gain":0,"q":1})",
                  parseError(at + ".type", "Allowed values for x_filter.type (biquad) are 0..10:\nLP6, LP12, HP6, "
                                           "HP12, Peak,LS6, LS12, HS6, HS12, AP6, AP12")},
        ParseCase{"gain_db_text", R"({"strategy":"gain_delay","gain_db":"6","delay_ms":0})",
                  parseError(at + ".gain_db", "Expected a number.")},
        ParseCase{"serial_member", R"({"strategy":"serial","filters":[{"strategy":"gain_delay"}]})",
                  parseError(at + ".filters[0].gain_db", "Expected a number.")},
        ParseCase{"spk_missing", R"({"strategy":"measured"})", parseError(at + ".spk", "Expected an object.")}),
    [](const ::testing::TestParamInfo<ParseCase> &info) { return std::string(info.param.name); });

TEST_F(DefinitionFilters, DspStacksCarryCrossoversEqsAndTheLastGainStage)
{
    // The two gain_delay entries do not add up: the later one, -6 dB with 1.5 ms and inversion,
    // replaces the 3 dB and 4 ms of the first.
    const auto stack = Tebil::parseDspFilterStack(json(R"({"class":"dsp","strategy":"serial","filters":[
        {"strategy":"gain_delay","gain_db":3,"delay_ms":4},
        {"strategy":"iir","type":0,"freq":2000,"char":"butterworth","order":3},
        {"strategy":"eq","type":7,"freq":8000,"gain":2,"q":0.7},
        {"strategy":"gain_delay","gain_db":-6,"delay_ms":1.5,"phase_invert":true}]})"));
    ASSERT_TRUE(stack);
    EXPECT_EQ(stack->crossoverFilters().size(), 1u);
    EXPECT_EQ(stack->eqFilters().size(), 1u);
    // The stage holds a linear gain, about 0.501 for -6 dB, a delay in seconds and a phase in
    // radians, where inversion is pi.
    EXPECT_NEAR(stack->gainStage()->gain(), std::pow(10.0, -6.0 / 20.0), 1e-12);
    EXPECT_NEAR(stack->gainStage()->delay(), 0.0015, 1e-15);
    EXPECT_NEAR(stack->gainStage()->phase(), pi, 1e-15);
    const Tebik::IirFilter lowPass(2000, 0, 2, 3, grid);
    const Tebik::BiquadFilter shelf(8000, 7, 0.7, 2, grid);
    // The first gain stage has no factor in this product, so a stack that applied both would fail
    // here.
    expectSameResponse(*stack, [&](double w) {
        return lowPass.response(w) * shelf.response(w) * gainDelayPhase(-6.0, 0.0015, true, w);
    });

    // A single entry works without a serial around it, and the gain stage is there even if no
    // entry sets it, at a linear gain of 1.
    const auto single = Tebil::parseDspFilterStack(json(R"({"class":"dsp","strategy":"eq","type":4,"freq":100,"gain":1,"q":1})"));
    ASSERT_TRUE(single);
    EXPECT_EQ(single->eqFilters().size(), 1u);
    EXPECT_EQ(single->gainStage()->gain(), 1.0);

    // These entries lack the fields their strategy needs, yet nothing is thrown: the class is
    // looked at first, and anything but "dsp" gives no stack.
    EXPECT_FALSE(Tebil::parseDspFilterStack(json(R"({"strategy":"eq"})")));
    EXPECT_FALSE(Tebil::parseDspFilterStack(json(R"({"class":"simulation","strategy":"eq"})")));
    EXPECT_FALSE(Tebil::parseDspFilterStack(json(R"({"class":7,"strategy":"x"})"))) << "a non-string is a simulation";

    // The reason reads as in parseFilter, but the subject is the full path ".type" where
    // parseFilter gives the bare field name.
    EXPECT_EQ(messageOf([] {
                  Tebil::parseDspFilterStack(
                      json(R"({"class":"dsp","strategy":"iir","type":3,"freq":1,"char":"critical","order":2})"));
              }),
              parseError(at + ".type", "Allowed values for x_filter.type are 0 (LP) or 1 (HP)."));
}

TEST_F(DefinitionFilters, RegisteredStacksAreLookedUpByNameOrFilterSetSlot)
{
    QJsonObject descriptor = minimalDescriptor();
    // Only "xo" has the class dsp. "sim" is an ordinary filter, so filter() finds it while the
    // stack lookups do not.
    descriptor["filters"] = QJsonArray{
        QJsonObject{{"filter_id", "xo"}, {"class", "dsp"}, {"strategy", "iir"}, {"type", 1}, {"freq", 90},
                    {"char", "linkwitz-riley"}, {"order", 4}},
        QJsonObject{{"filter_id", "sim"}, {"strategy", "gain_delay"}, {"gain_db", 0}, {"delay_ms", 0}},
    };
    // The "~" stands for the library's own id, so the set is asked for below as "ab.fs". Its map
    // leads from slot names to filter names, and "bypass" is allowed as a target.
    descriptor["filtersets"] = QJsonArray{
        QJsonObject{{"filterset_id", "~.fs"}, {"name", "Set"}, {"filtermap", QJsonObject{{"hf", "xo"}, {"mf", "bypass"}}}}};
    descriptor["limiters"] = QJsonArray{QJsonObject{{"limiter_id", "lim"}, {"amp_max_power", 500},
                                                    {"speaker_impedance", 8}, {"bands", QJsonArray()}}};
    SpeakerLibrary library(nullptr);
    library.loadDescriptor(archive(descriptor));

    ASSERT_TRUE(library.filter("ab", "xo"));
    ASSERT_TRUE(library.filter("ab", "sim"));
    EXPECT_FALSE(library.filter("ab", "none"));
    EXPECT_FALSE(library.filter("zz", "xo"));
    ASSERT_TRUE(library.limiter("ab", "lim"));
    EXPECT_EQ(library.limiter("ab", "lim")->ampMaxPower, 500);
    EXPECT_FALSE(library.limiter("ab", "other"));

    // "$x" counts as present although no set has such a slot: hasDspFilter is given no filter set
    // and so cannot resolve it. "bypass" needs no entry in the descriptor.
    const struct
    {
        const char *name;
        bool has;
    } names[] = {{"bypass", true}, {"$x", true}, {"xo", true}, {"sim", false}, {"none", false}};
    for (const auto &n : names)
        EXPECT_EQ(library.hasDspFilter("ab", n.name), n.has) << n.name;
    EXPECT_FALSE(library.hasDspFilter("zz", "xo"));

    // The filter set matters only for names that start with "$"; a direct name is looked up with
    // an empty one.
    const auto xo = library.dspFilterStack("ab", "xo", QString());
    ASSERT_TRUE(xo);
    EXPECT_EQ(xo->crossoverFilters().size(), 1u);
    // "$hf" leads through the map of "ab.fs" to "xo".
    const auto viaSlot = library.dspFilterStack("ab", "$hf", "ab.fs");
    ASSERT_TRUE(viaSlot);
    EXPECT_EQ(viaSlot->crossoverFilters(), xo->crossoverFilters()) << "the slot names the same stack";
    // Every caller gets a stack of its own: what one changes the library keeps.
    const double gain = xo->gainDb();
    // Gain and delay are noted before the changes, since they are what a fresh stack must still
    // show.
    const double delay = xo->delay();
    xo->setGainDb(gain - 6.0);
    xo->setDelay(delay + 0.002);
    xo->mute();
    const auto again = library.dspFilterStack("ab", "xo", QString());
    ASSERT_TRUE(again);
    EXPECT_NE(again, xo);
    EXPECT_DOUBLE_EQ(again->gainDb(), gain);
    EXPECT_DOUBLE_EQ(again->delay(), delay);
    // A mute that had reached the library would make the response zero; the argument is 1 kHz as
    // an angular frequency.
    EXPECT_NE(std::abs(again->response(2 * M_PI * 1000.0)), 0.0);
    EXPECT_FALSE(library.dspFilterStack("ab", "$lf", "ab.fs")) << "no such slot";
    EXPECT_FALSE(library.dspFilterStack("ab", "$hf", "ab.other")) << "no such filter set";
    EXPECT_FALSE(library.dspFilterStack("ab", "sim", QString()));

    const auto bypass = library.dspFilterStack("ab", "bypass", QString());
    // Slot "mf" maps to "bypass", so this takes the slot route to the same kind of empty stack.
    const auto slotBypass = library.dspFilterStack("ab", "$mf", "ab.fs");
    ASSERT_TRUE(bypass);
    ASSERT_TRUE(slotBypass);
    EXPECT_NE(bypass, slotBypass) << "every bypass is a stack of its own";
    EXPECT_TRUE(bypass->crossoverFilters().empty());
    EXPECT_TRUE(bypass->eqFilters().empty());
}

TEST_F(DefinitionFilters, DspEntryMustSuitBothReaders)
{
    // An entry of class dsp is read twice, as a plain filter and then as a stack. The measured
    // strategy suits the first reader only.
    QJsonObject entry = measured("m", "a.spk", 0);
    entry["class"] = "dsp";
    SpeakerLibrary library(nullptr);
    // The spk entry is present and valid, so the strategy is the one thing left to fail.
    const QString path = archiveWithFilters({entry}, {{"a.spk", spk(1)}});
    EXPECT_EQ(messageOf([&] { library.loadDescriptor(path); }),
              parseError("strategy",
                         "Allowed values for class dsp filter.strategy are \"iir\", \"gain_delay\", and \"eq\"."));
    // Loading is not all or nothing: what was stored before the exception can still be looked up
    // afterwards.
    EXPECT_TRUE(library.filter("ab", "m")) << "the filter was stored before its stack failed";
    EXPECT_FALSE(library.hasDspFilter("ab", "m"));
}

TEST_F(DefinitionFilters, MeasuredFiltersReadTheirChannelAndListTheirEntryOnce)
{
    QJsonObject descriptor = minimalDescriptor();
    // The test adds no m.dat to the archive; the name must still be listed, and loading must not
    // fail over it.
    descriptor["measurements"] = QJsonArray{QJsonObject{{"measurement_id", "m"}, {"dat_file", "m.dat"}}};
    descriptor["filters"] = QJsonArray{measured("one", "spk/b.spk", 1), measured("two", "spk/a.spk", 0),
                                       measured("three", "spk/b.spk", 1),
                                       QJsonObject{{"filter_id", "chain"}, {"strategy", "serial"},
                                                   {"filters", QJsonArray{measured("x", "spk/a.spk", 0)}}}};
    SpeakerLibrary library(nullptr);
    library.loadDescriptor(archive(descriptor, {{"spk/a.spk", spk(1)}, {"spk/b.spk", spk(2)}}));

    // Names come in order of first mention, measurements before filters. "spk/b.spk" is used twice
    // and "spk/a.spk" again inside the chain, yet each is listed once.
    EXPECT_EQ(library.referencedFiles("ab"), (QStringList{"m.dat", "spk/b.spk", "spk/a.spk"}));
    const auto one = std::dynamic_pointer_cast<Tebik::MeasuredFilter>(library.filter("ab", "one"));
    ASSERT_TRUE(one);
    // Equal pointers show that both entries share one filter object, because file and channel are
    // the same.
    EXPECT_EQ(one, library.filter("ab", "three")) << "one read per entry and channel";
    EXPECT_EQ(one->grid(), Tebik::SamplingMetaData(48000.0, 33));
    ASSERT_EQ(one->values().size(), 33u);
    // Bin 5 of channel 1 holds 0 + 1 + 5/100 = 1.05 and 5/1000 = 0.005. Exact comparison works
    // because the expected value is rounded to float in the same way as in spk().
    EXPECT_EQ(one->values()[5], std::complex<float>(float(1 + 0.05), float(0.005)));
    const auto two = std::dynamic_pointer_cast<Tebik::MeasuredFilter>(library.filter("ab", "two"));
    ASSERT_TRUE(two);
    EXPECT_EQ(two->values()[5], std::complex<float>(float(0.05), float(0.005)));
}

TEST_F(DefinitionFilters, HostileSpkEntriesFailCleanly)
{
    QByteArray shortEntry = spk(2);
    // The missing bytes belong to the last channel written, so channel 0 can still be read while
    // channel 1 cannot.
    shortEntry.chop(9);
    const QString path = archiveWithFilters({}, {{"two.spk", spk(2)}, {"short.spk", shortEntry}});
    SpeakerLibrary library(nullptr);
    // No filter refers to the spk entries, so loading succeeds and each fault shows only when a
    // channel is asked for.
    library.loadDescriptor(path);

    const std::string notAvailable = "Channel %1 not available in spk \"" + path.toStdString() + "::two.spk\"";
    // The file has channels 0 and 1, so 2 is the first one past the end; a negative number must be
    // refused with the same message.
    for (int channel : {2, -1, 255}) {
        std::string reason = notAvailable;
        reason.replace(reason.find("%1"), 2, std::to_string(channel));
        EXPECT_EQ(messageOf([&] { library.measuredFilter("ab", "two.spk", channel); }),
                  parseError("channel", reason.c_str()));
    }
    EXPECT_TRUE(library.measuredFilter("ab", "short.spk", 0)) << "the first channel is whole";
    // A cut entry gives the spk reader's own exception type, not the configuration error used for
    // a wrong channel or a missing entry.
    EXPECT_THROW(library.measuredFilter("ab", "short.spk", 1), Tebik::SpkReadError);
    EXPECT_EQ(messageOf([&] { library.measuredFilter("ab", "none.spk", 0); }),
              parseError("none.spk", "cannot be opened"));
}

TEST_F(DefinitionFilters, MeasuredFilterCacheHoldsOnlyWhatIsInUse)
{
    const QString path = archiveWithFilters({}, {{"a.spk", spk(1)}});
    SpeakerLibrary library(nullptr);
    library.loadDescriptor(path);
    // This pointer is what keeps the filter alive for the rest of the test; the library alone
    // would not.
    auto held = library.measuredFilter("ab", "a.spk", 0);
    ASSERT_TRUE(held);

    // The entry changes on disk; a held filter is still served, a released one is read again.
    ASSERT_TRUE(QFile::remove(path));
    // The new file has the same names but a base of 10, so bin 5 changes from 0.05 to 10.05 and
    // shows which version was read.
    writeZip(path, {descriptorEntry(minimalDescriptor()), {"a.spk", spk(1, 33, 10)}});
    EXPECT_EQ(library.measuredFilter("ab", "a.spk", 0), held);
    EXPECT_EQ(held->values()[5], std::complex<float>(float(0.05), float(0.005)));
    // Drops the last owner. The next request must go back to the archive, and it does so without
    // loading the descriptor again.
    held.reset();
    const auto again = library.measuredFilter("ab", "a.spk", 0);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->values()[5], std::complex<float>(float(10.05), float(0.005)));
}

TEST_F(DefinitionFilters, LimitersKeepTheirValuesAndBandFilters)
{
    QJsonObject descriptor = minimalDescriptor();
    descriptor["limiters"] = QJsonArray{QJsonObject{
        {"limiter_id", "lim"},
        {"amp_max_power", 1200.5},
        {"speaker_impedance", 4},
        {"bands", QJsonArray{QJsonObject{{"power_threshold", 300},
                                         {"eqs", QJsonArray{QJsonObject{{"type", 1}, {"freq", 90}, {"gain", 0}, {"q", 0.7}},
                                                            QJsonObject{{"type", 4}, {"freq", 60}, {"gain", 3}, {"q", 2}}}}},
                             QJsonObject{{"power_threshold", 200}, {"eq_active", false}},
                             QJsonObject{{"power_threshold", 100}, {"eq_type", 7}, {"eq_gain", -2}, {"eq_q", 0.5},
                                         {"eq_freq", 4000}}}},
        {"rms_bands", QJsonArray{QJsonObject{{"power_threshold", 50}, {"timeconstant", 2.5}, {"release_rate", 7},
                                             {"eq_active", false}}}},
    }};
    SpeakerLibrary library(nullptr);
    library.loadDescriptor(archive(descriptor));
    const auto lim = library.limiter("ab", "lim");
    ASSERT_TRUE(lim);
    EXPECT_EQ(lim->ampMaxPower, 1200.5);
    EXPECT_EQ(lim->speakerImpedance, 4);
    ASSERT_EQ(lim->bands.size(), 3);
    EXPECT_EQ(lim->bands[0].powerThreshold, 300);
    // The list keeps its order: index 1 is the entry with 60 Hz and a gain of 3.
    ASSERT_EQ(lim->bands[0].filters.size(), 2);
    EXPECT_EQ(lim->bands[0].filters[1]->param().frequency, 60);
    EXPECT_EQ(lim->bands[0].filters[1]->param().gain, 3);
    // With eq_active false the other eq_ fields may be missing, and the band has no filters.
    EXPECT_TRUE(lim->bands[1].filters.isEmpty());
    ASSERT_EQ(lim->bands[2].filters.size(), 1);
    // The older fields give exactly one filter, with the same parameters an entry of the list
    // would have.
    const Tebik::BiquadParam old = lim->bands[2].filters[0]->param();
    EXPECT_EQ(old.eqtype, 7);
    EXPECT_EQ(old.frequency, 4000);
    EXPECT_EQ(old.quality, 0.5);
    EXPECT_EQ(old.gain, -2);
    ASSERT_EQ(lim->rmsBands.size(), 1);
    EXPECT_EQ(lim->rmsBands[0].powerThreshold, 50);
    EXPECT_EQ(lim->rmsBands[0].timeConstant, 2.5);
    EXPECT_EQ(lim->rmsBands[0].releaseRate, 7);

    // Here rms_bands is left out altogether, which must give an empty list instead of a fault.
    descriptor["limiters"] = QJsonArray{QJsonObject{{"limiter_id", "l2"}, {"amp_max_power", 1},
                                                    {"speaker_impedance", 8}, {"bands", QJsonArray()}}};
    library.loadDescriptor(archive(descriptor));
    EXPECT_TRUE(library.limiter("ab", "l2")->rmsBands.isEmpty());
}

// Needs no fixture, since the snippets are parsed directly and no archive is involved.
TEST(BandFilters, FaultsNameTheirSubject)
{
    // The older eq_type field has its own wording, "limiter.band", whereas entries of the "eqs"
    // list report as biquads with their full path.
    const std::string typeReason = "Allowed values for x_filter.type (limiter.band) are 0..10:\n"
                                   "LP6, LP12, HP6, HP12, Peak,LS6, LS12, HS6, HS12, AP6, AP12";
    // The cases also fix the order of checks. Even an empty "eqs" clashes with the older fields,
    // but a bad type inside the list is reported before the clash. An eq_type of -1 is refused
    // before the missing gain, quality and frequency are noticed. An empty band asks for eq_type,
    // so a missing eq_active counts as true.
    const struct
    {
        const char *band;
        std::string message;
    } cases[] = {
        {R"({"eqs":[],"eq_active":true})",
         parseError("eqs", "\"eqs\" can't be used together with deprecated \"eq_type\", \"eq_active\"")},
        {R"({"eqs":[{"type":1,"freq":1,"gain":0,"q":1}],"eq_type":1})",
         parseError("eqs", "\"eqs\" can't be used together with deprecated \"eq_type\", \"eq_active\"")},
        {R"({"eqs":[{"type":12,"freq":1,"gain":0,"q":1}],"eq_type":1})",
         parseError(at + ".eqs[0].type", "Allowed values for x_filter.type (biquad) are 0..10:\nLP6, LP12, HP6, "
                                         "HP12, Peak,LS6, LS12, HS6, HS12, AP6, AP12")},
        {R"({"eq_type":11,"eq_gain":0,"eq_q":1,"eq_freq":1})", parseError("eq_type", typeReason.c_str())},
        {R"({"eq_type":-1})", parseError("eq_type", typeReason.c_str())},
        {R"({})", parseError(at + ".eq_type", "Expected an integer.")},
        {R"({"eq_type":3,"eq_gain":0,"eq_freq":1})", parseError(at + ".eq_q", "Expected a number.")},
        {R"({"eq_active":"no"})", parseError(at + ".eq_active", "Expected a boolean.")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(messageOf([&] { Tebil::parseBandFilters(json(c.band)); }), c.message) << c.band;

    // Switching the equalizer off does not excuse the threshold, which the band needs in either
    // case.
    EXPECT_EQ(messageOf([] { Tebil::parseLimiter(json(R"({"amp_max_power":1,"speaker_impedance":8,"bands":[{"eq_active":false}]})")); }),
              parseError(at + ".bands[0].power_threshold", "Expected a number."));
    // rms_bands may be absent, but when it is given it must be an array.
    EXPECT_EQ(messageOf([] {
                  Tebil::parseLimiter(json(R"({"amp_max_power":1,"speaker_impedance":8,"bands":[],"rms_bands":5})"));
              }),
              parseError(at + ".rms_bands", "Expected an array."));
}
