// The VX4 FIR data file from a VX4 preset and the real simulation's FIRs,
// and the SPK files of every computed curve.
#include "presetmanagerfixture.h"

#include "tebil/curves/signalflowsim.h"
#include "tebil/designer/curvewriter.h"
#include "tebil/designer/vx4firexporter.h"

#include "tebik/config/presetcipher.h"
#include "tebik/curves/spkreader.h"
#include "tebik/preset/signal/samplerate.h"
#include "tebik/preset/util/appdatadir.h"
#include "tebik/preset/util/exception.h"

#include "logcapture.h"
#include "testutil.h"
#include "waituntil.h"

#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QSignalSpy>

#include <cmath>
#include <fstream>

using namespace DesignerTest;

namespace {

// Exports from a live project and reads the result back to compare it with known input. The VX4
// tests store chosen taps on outputs, map them to channels and parse the XML that Vx4FirExporter
// builds from the preset and the simulation; the gain rule is also tested alone, without a
// project. The curve tests run CurveWriter, which may finish after saveCurves() has returned, so
// they wait for its finished signal before they open files. Preset edits make simulation results
// stale, which is why quiesce() usually stands between an edit and an export.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty, so a caller has to check the content of at
    // least one side before a comparison of two files means anything.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Starts each test on a cleared project of type 134, with the simulation at rest and at least
// outputs 0 and 1 present, since the tests write to both.
class Vx4Export : public PresetManagerTest
{
protected:
    void SetUp() override
    {
        PresetManagerTest::SetUp();
        open(134);
        mFirsComplete = true;
        // The VX4 default preset, as a new project of the type starts.
        manager().clearProject();
        quiesce();
        outputs = manager().workingPreset()->childCount(addr("/device"), QStringLiteral("output"));
        ASSERT_GE(outputs, 2);
    }

    //! A FIR of stored taps (given first tap first) on an output, with its limiter values.
    void setOutput(int output, const QList<float> &taps, double extgain = 10.0)
    {
        const QString base = QStringLiteral("/device/output[%1]/").arg(output);
        Tebik::DPreset *p = manager().workingPreset();
        p->setValue(addr((base + "crossover-fir/active").toLatin1()), true);
        p->setValue(addr((base + "crossover-fir/algorithm-id").toLatin1()), 1);
        // The preset keeps the taps last first, so the list is reversed: 1, 0.5, 0, 0 is stored as
        // 0, 0, 0.5, 1. The exported coefficients are expected in the order given here.
        Tebik::FloatVector stored(taps.crbegin(), taps.crend());
        p->setValue(addr((base + "fir").toLatin1()), QVariant::fromValue(stored));
        p->setValue(addr((base + "extgain").toLatin1()), extgain);
        p->setValue(addr((base + "peaklimiter/threshold-vpk").toLatin1()), 40.0);
        p->setValue(addr((base + "impedance").toLatin1()), 8.0);
    }

    // The position is the VX4 channel and the value the zero-based output, with -1 for an unmapped
    // channel. Lists shorter than four are filled up with -1.
    void setMap(const QList<int> &map)
    {
        for (int k = 0; k < 4; ++k)
            manager().workingPreset()->setValue(addr(QStringLiteral("/device/output-map[%1]").arg(k).toLatin1()),
                                                map.value(k, -1));
    }

    QDomDocument build()
    {
        // The export reads the simulation's FIRs, so edits made by the test have to be worked
        // through first.
        quiesce();
        const QByteArray xml = Vx4FirExporter::buildXml(*manager().workingPreset(), manager().signalFlowSim(),
                                                        Vx4FirExporter::outputMap(*manager().workingPreset()));
        QDomDocument document;
        // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(document.setContent(xml)) << xml.toStdString();
        return document;
    }

    // Looks up by the number attribute and not by position, as unmapped channels leave gaps.
    // Without a match the element is null, and text() then gives an empty string.
    static QDomElement channel(const QDomDocument &document, int number)
    {
        const QDomNodeList list = document.elementsByTagName(QStringLiteral("channel-data"));
        for (int i = 0; i < list.size(); ++i) {
            const QDomElement e = list.at(i).toElement();
            if (e.attribute(QStringLiteral("number")).toInt() == number)
                return e;
        }
        return QDomElement();
    }

    // Searches all descendants and takes the first match in document order, so a tag nested in the
    // limiter can be read from the channel directly.
    static QString text(const QDomElement &parent, const char *tag)
    {
        return parent.elementsByTagName(QString::fromLatin1(tag)).at(0).toElement().text();
    }

    int outputs = 0;
};

} // namespace

// The output with the largest tap sets one shift for all: its tap level in dB minus its passband
// gain. In the last case outputs 1 and 3 tie at 1.0, output 1 decides, and 0 - (-6) = 6 dB is
// added to both, giving 0 and 6.
TEST(Vx4Gains, TheLargestTapDecidesTheShiftAndTheLowestOutputWinsATie)
{
    struct Case
    {
        QMap<int, float> gain;
        QMap<int, float> peak;
        QMap<int, float> expected;
    };
    const float sixDb = 20.0f * std::log10(2.0f);
    const QList<Case> cases = {
        // 0 dB passband, taps up to 1.0: nothing to take out.
        {{{0, 0.0f}}, {{0, 1.0f}}, {{0, 0.0f}}},
        // A tap of 2.0 at a 0 dB passband: all channels go down by 6.02 dB.
        {{{0, 0.0f}, {2, 3.0f}}, {{0, 2.0f}, {2, 0.5f}}, {{0, sixDb}, {2, 3.0f + sixDb}}},
        // Equal taps: output 1 decides (no headroom), not output 3 (which has some).
        {{{1, 0.0f}, {3, -6.0f}}, {{1, 1.0f}, {3, 1.0f}}, {{1, 0.0f}, {3, -6.0f}}},
        {{{1, -6.0f}, {3, 0.0f}}, {{1, 1.0f}, {3, 1.0f}}, {{1, 0.0f}, {3, 6.0f}}},
    };
    for (const Case &c : cases) {
        const QMap<int, float> gains = Vx4FirExporter::channelGains(c.gain, c.peak);
        // Comparing the keys first makes sure no output was dropped or added; value() would
        // otherwise return 0 for a missing one and could match by chance.
        ASSERT_EQ(gains.keys(), c.expected.keys());
        for (int key : c.expected.keys())
            EXPECT_NEAR(gains.value(key), c.expected.value(key), 1e-4) << key;
    }
}

TEST_F(Vx4Export, MappedChannelsCarryTheirOutputsNormalisedData)
{
    setOutput(0, {1.0f, 0.5f, 0.0f, 0.0f}, 10.0);
    setOutput(1, {2.0f, 0.0f, 0.0f, 0.0f}, 4.5);
    // Channels 1 and 3 share output 1 and channel 2 stays unmapped, so one map covers sharing, a
    // gap and channel numbers that differ from output numbers.
    setMap({0, 1, -1, 1});
    // The angle brackets must be escaped in the XML, or the document would not parse back to the
    // same name.
    manager().workingPreset()->setValue(addr("/device/name"), QStringLiteral("Vx <4>"));
    const QDomDocument document = build();
    const QDomElement root = document.documentElement();
    EXPECT_EQ(root.tagName(), QStringLiteral("vx4-firdata"));
    EXPECT_EQ(root.attribute(QStringLiteral("version")), QStringLiteral("1.0"));
    EXPECT_EQ(text(root, "name"), QStringLiteral("Vx <4>"));
    EXPECT_EQ(text(root, "samplingrate"), manager().workingPreset()->value(addr("/device/samplerate")).toString());

    const QDomNodeList channels = document.elementsByTagName(QStringLiteral("channel-data"));
    // An unmapped channel is left out altogether instead of being written empty.
    ASSERT_EQ(channels.size(), 3);
    QStringList numbers;
    for (int i = 0; i < channels.size(); ++i)
        numbers << channels.at(i).toElement().attribute(QStringLiteral("number"));
    EXPECT_EQ(numbers, (QStringList{"0", "1", "3"}));

    // Output 1: a single tap of 2.0 has a 6.02 dB passband: halved, and the gain reports it.
    const QDomElement one = channel(document, 1);
    EXPECT_EQ(text(one, "coeffs"), QStringLiteral("1\n0\n0\n0\n"));
    // The reported gain is extgain plus the passband level minus 32: 4.5 + 6.02 - 32 = -21.48 dB.
    // The level divided out of the taps thus reappears in the gain.
    EXPECT_NEAR(text(one, "passband-gain").toDouble(), 4.5 + 20.0 * std::log10(2.0) - 32.0, 1e-4);
    EXPECT_EQ(one.elementsByTagName(QStringLiteral("passband-gain")).at(0).toElement().attribute("unit"), "dB");
    EXPECT_EQ(text(channel(document, 3), "coeffs"), text(one, "coeffs"));

    // Output 0: its peak is 1.5 (taps 1 and 0.5 in phase at DC).
    const QDomElement zero = channel(document, 0);
    const QStringList coefficients = text(zero, "coeffs").split('\n');
    // Four coefficients, each ended by a newline, split into five pieces with an empty last one.
    ASSERT_EQ(coefficients.size(), 5);
    EXPECT_TRUE(coefficients.last().isEmpty());
    // The taps are divided by the peak of the frequency response, not by the largest tap, which is
    // 1.0 here and would have left them unchanged.
    EXPECT_NEAR(coefficients.at(0).toDouble(), 1.0 / 1.5, 1e-5);
    EXPECT_NEAR(coefficients.at(1).toDouble(), 0.5 / 1.5, 1e-5);
    // Compared as text too, which pins the six significant digits: 0.666667.
    EXPECT_EQ(coefficients.at(0), QString::number(1.0f / 1.5f, 'g', 6));

    QStringList order;
    for (QDomNode n = zero.firstChild(); !n.isNull(); n = n.nextSibling())
        order << n.toElement().tagName();
    // The order of the elements is part of what is checked, as is the absence of further children.
    EXPECT_EQ(order, (QStringList{"passband-gain", "downsampling", "pre-delay", "limiter", "coeffs"}));
    const QDomElement limiter = zero.elementsByTagName(QStringLiteral("limiter")).at(0).toElement();
    EXPECT_EQ(limiter.attribute(QStringLiteral("reference")), QStringLiteral("amp-output"));
    order.clear();
    for (QDomNode n = limiter.firstChild(); !n.isNull(); n = n.nextSibling())
        order << n.toElement().tagName() + QLatin1Char('/') + n.toElement().attribute(QStringLiteral("unit"));
    // Each entry is tag/unit; impedance ends in a bare slash because it has no unit attribute.
    EXPECT_EQ(order, (QStringList{"amp-gain/dB", "amp-rms-power/W", "speaker-rms-power/W", "speaker-rms-time/s",
                                  "speaker-peak-power/W", "impedance/"}));
    // The peak voltage of 40 V into 8 ohms is turned into a sine's power: 40 * 40 / (2 * 8) = 100
    // W.
    EXPECT_EQ(text(limiter, "speaker-peak-power"), QStringLiteral("100"));
    EXPECT_EQ(text(limiter, "amp-gain"), QStringLiteral("10"));
    EXPECT_EQ(text(zero, "downsampling"), QStringLiteral("1"));
}

TEST_F(Vx4Export, AFirAtZeroDbWithTapsUpToOneIsWrittenUnscaled)
{
    setOutput(0, {1.0f, 0.0f, 0.0f, 0.0f}, 3.0);
    // Output 0 goes to channel 2, so a file numbered by output instead of by channel would fail
    // here.
    setMap({-1, -1, 0, -1});
    const QDomDocument document = build();
    ASSERT_EQ(document.elementsByTagName(QStringLiteral("channel-data")).size(), 1);
    const QDomElement two = channel(document, 2);
    EXPECT_EQ(text(two, "coeffs"), QStringLiteral("1\n0\n0\n0\n"));
    // 3 dB extgain plus 0 dB passband minus 32, written without decimals.
    EXPECT_EQ(text(two, "passband-gain"), QStringLiteral("-29"));
}

TEST_F(Vx4Export, PlainAndEncipheredFilesHoldTheSameDocument)
{
    setOutput(0, {1.0f, 0.0f});
    setMap({0, -1, -1, -1});
    quiesce();
    const Tebik::DPreset &preset = *manager().workingPreset();
    // The last argument selects enciphering; everything else is equal, so decrypting the second
    // file must give the first one byte for byte.
    Vx4FirExporter::exportToFile(preset, path("plain.xml"), manager().signalFlowSim(), false);
    Vx4FirExporter::exportToFile(preset, path("secret.xml"), manager().signalFlowSim(), true);
    const QByteArray plain = readFile(path("plain.xml"));
    // Asserted before the comparison below, so that two unreadable files cannot pass as equal. It
    // also pins the declaration and the indentation by one space.
    ASSERT_TRUE(plain.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<vx4-firdata version=\"1.0\">\n <name>"))
        << plain.left(80).toStdString();
    EXPECT_EQ(Tebik::PresetCipher::decrypt(readFile(path("secret.xml"))), plain);
    EXPECT_NE(readFile(path("secret.xml")), plain);
}

TEST_F(Vx4Export, PresetsThatCannotGiveACompleteFileAreRefusedWithNothingWritten)
{
    setOutput(0, {1.0f, 0.0f});
    struct Case
    {
        QList<int> map;
        const char *message;
    };
    // Output 0 has a usable FIR, so the empty map is the one reason left to refuse.
    setMap({-1, -1, -1, -1});
    quiesce();
    try {
        Vx4FirExporter::exportToFile(*manager().workingPreset(), path("refused.xml"), manager().signalFlowSim(), false);
        ADD_FAILURE() << "exported without a mapped channel";
    } catch (const Tebik::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("No VX4 channel is mapped to an output."));
    }
    EXPECT_FALSE(QFile::exists(path("refused.xml")));
    // A map naming an output the preset lacks (the description itself keeps the map in range).
    try {
        // The map is passed in directly, which gets past the preset's own range check. Index 40 is
        // reported one-based, as output 41.
        Vx4FirExporter::buildXml(*manager().workingPreset(), manager().signalFlowSim(), {0, 40, -1, -1});
        ADD_FAILURE() << "built with a missing output";
    } catch (const Tebik::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("The preset has no output 41."));
    }

    // All taps zero: no passband to normalise to, so no NaN coefficients either.
    setOutput(1, {0.0f, 0.0f});
    setMap({1, -1, -1, -1});
    quiesce();
    EXPECT_THROW(Vx4FirExporter::exportToFile(*manager().workingPreset(), path("refused.xml"),
                                              manager().signalFlowSim(), false),
                 Tebik::Exception);
    EXPECT_FALSE(QFile::exists(path("refused.xml")));

    // A target that cannot be written is reported, and an old file stays.
    setMap({0, -1, -1, -1});
    quiesce();
    EXPECT_THROW(Vx4FirExporter::exportToFile(*manager().workingPreset(), path("missing/dir/x.xml"),
                                              manager().signalFlowSim(), false),
                 Tebik::Exception);
}

namespace {

// Opens projects with or without input EQs and reads SPK files back for their shape; the curve
// values themselves are not looked at here.
class CurveExport : public PresetManagerTest
{
protected:
    struct Spk
    {
        int channels = 0;
        quint64 bins = 0;
    };

    static Spk readSpk(const QString &file)
    {
        // The reader takes ownership of the stream. Binary mode matters where text mode would
        // translate line ends and damage the data.
        auto stream = std::make_unique<std::ifstream>(Tebik::toStdPath(file).toStdString(), std::ios::binary);
        Tebik::SpkReader reader(std::move(stream));
        Spk spk;
        spk.channels = reader.channels;
        spk.bins = reader.sampling.nSamples;
        // Reads every channel through, so a file whose header promises more data than it holds
        // fails here and not just on its header values.
        for (int c = 0; c < spk.channels; ++c)
            EXPECT_EQ(reader.readChannel().size(), spk.bins);
        return spk;
    }

    //! A project whose preset description has no EQs on its inputs.
    void openWithoutInputEq()
    {
        // Tries the types in turn until the simulation reports no input EQ. The project name
        // contains the type, so each attempt opens a project of its own.
        for (int type : {134, 64, 154, 128}) {
            open(type, QStringLiteral("project%1").arg(type).toLatin1().constData());
            mFirsComplete = true;
            manager().clearProject();
            quiesce();
            if (!manager().signalFlowSim()->hasInputEq())
                return;
            // Pending work is settled before the manager is destroyed, and the next open() then
            // starts without one.
            settle();
            mManager.reset();
        }
        FAIL() << "no device type without input EQ";
    }

    static QStringList spkFiles(const QString &dir)
    {
        QStringList files = QDir(dir).entryList({QStringLiteral("*.spk")}, QDir::Files);
        // Sorted because the expected lists are written in alphabetical order.
        files.sort();
        return files;
    }
};

} // namespace

TEST_F(CurveExport, WithoutInputEqThreeFilesHoldOneChannelPerInputOrRoutedOutput)
{
    openWithoutInputEq();
    Tebil::SignalFlowSim *sim = manager().signalFlowSim();
    CurveWriter writer(sim);
    QSignalSpy started(&writer, &CurveWriter::savingCurves);
    QSignalSpy finished(&writer, &CurveWriter::finishedSavingCurves);
    bool done = false;
    QStringList errors;
    writer.saveCurves(path("curves"), [&] { done = true; }, [&](const QString &e) { errors << e; });
    // The started signal comes from inside the call, before any event loop runs, and carries the
    // last part of the path alone.
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(started.first().first().toString(), QStringLiteral("curves"));
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return finished.count() == 1; }, 60000));
    EXPECT_TRUE(done);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(spkFiles(path("curves")),
              (QStringList{"fir_by_output.spk", "total_by_input.spk", "total_by_output.spk"}));

    int routed = 0;
    const QHash<int, QList<int>> routing = sim->routing();
    // Counts routes, not outputs: an output fed by two inputs adds two channels. An input without
    // routing yields an empty list and adds none.
    for (int i = 0; i < sim->inputCount(); ++i)
        routed += routing.value(i).size();
    const QString dir = path("curves");
    EXPECT_EQ(readSpk(dir + "/total_by_input.spk").channels, sim->inputCount());
    EXPECT_EQ(readSpk(dir + "/fir_by_output.spk").channels, routed);
    const Spk total = readSpk(dir + "/total_by_output.spk");
    EXPECT_EQ(total.channels, routed);
    EXPECT_EQ(total.bins, quint64(CurveWriter::binCount(Tebik::sampleRateOf(sim->preset()))));

    // Into the same directory again: reported, and written all the same, inside the call.
    errors.clear();
    done = false;
    // One file is deleted so that its return proves the second save really wrote, instead of
    // leaving the old files in place.
    QFile::remove(dir + "/fir_by_output.spk");
    // The curves are still complete from the first save, so nothing has to be waited for. Failing
    // to create a directory that already exists is an error message but does not stop the save.
    writer.saveCurves(dir, [&] { done = true; }, [&](const QString &e) { errors << e; });
    EXPECT_EQ(errors, QStringList{"Failed to create directory."});
    EXPECT_TRUE(done);
    EXPECT_EQ(finished.count(), 2);
    EXPECT_TRUE(QFile::exists(dir + "/fir_by_output.spk"));

    // Above 48 kHz the files hold 16385 bins.
    ASSERT_TRUE(manager().workingPreset()->setValue(addr("/device/samplerate"), 96000));
    // Reading the rate back through the simulation's preset shows that the edit reached the preset
    // the writer works from.
    ASSERT_EQ(Tebik::sampleRateOf(sim->preset()), 96000.0);
    quiesce();
    // The spy counts on from the earlier saves, so the wait is for one more than now.
    const int before = finished.count();
    writer.saveCurves(path("fast"), [] {}, [](const QString &e) { ADD_FAILURE() << e.toStdString(); });
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return finished.count() == before + 1; }, 60000));
    EXPECT_EQ(readSpk(path("fast") + "/total_by_output.spk").bins, 16385u);
    EXPECT_EQ(readSpk(path("fast") + "/fir_by_output.spk").bins, 16385u);
}

TEST_F(CurveExport, GroupsFollowTheRoutingAndTheInputEq)
{
    openWithoutInputEq();
    Tebil::SignalFlowSim *sim = manager().signalFlowSim();
    CurveWriter writer(sim);
    // Every group holds its curves by input or by routed output, in that order.
    const QHash<int, QList<int>> routing = sim->routing();
    QList<Tebil::FullCurveId> firs;
    for (int i = 0; i < sim->inputCount(); ++i) {
        for (int d : routing.value(i))
            firs << Tebil::FullCurveId{Tebil::FullCurveId::Fir, Tebil::FullCurveId::Output, d};
    }
    // Values under one key of a Qt multi map come back latest insertion first, hence the reversal
    // before comparing with the routing order.
    QList<Tebil::FullCurveId> grouped = writer.groups().values(4);
    std::reverse(grouped.begin(), grouped.end());
    EXPECT_EQ(grouped, firs);
    // Three groups for the three files written without an input EQ; with one, the keys run from 0
    // to 7.
    EXPECT_EQ(writer.groups().uniqueKeys(), (QList<int>{2, 4, 7}));

    EXPECT_EQ(CurveWriter::binCount(48000.0), 8193);
    // Lower rates share the count of 48 kHz, and 48 kHz itself still belongs to the smaller size.
    EXPECT_EQ(CurveWriter::binCount(44100.0), 8193);
    EXPECT_EQ(CurveWriter::binCount(96000.0), 16385);
}

TEST_F(CurveExport, AnSpkFailureEndsTheSaveWithItsMessage)
{
    open(141);
    manager().clearProject();
    mFirsComplete = true;
    CurveWriter writer(manager().signalFlowSim());
    QSignalSpy finished(&writer, &CurveWriter::finishedSavingCurves);
    QStringList errors;
    bool done = false;
    // A file where the directory should be: neither the directory nor its files can be made.
    QFile blocker(path("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    writer.saveCurves(path("blocked"), [&] { done = true; }, [&](const QString &e) { errors << e; });
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return finished.count() == 1; }, 60000));
    // The finished signal also follows a failed save, so success can be told only from the done
    // callback.
    EXPECT_FALSE(done);
    // The failed directory alone would not end the save; the second message comes from writing the
    // files below a path that is itself a file.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors.first(), QStringLiteral("Failed to create directory."));
    // The message holds the canonical path, which Qt can resolve here because the blocking file
    // exists.
    EXPECT_EQ(errors.last(), QStringLiteral("Failed writing curves to %1").arg(QFileInfo(path("blocked")).canonicalFilePath()));
}

TEST_F(CurveExport, WithInputEqEightFilesAreWritten)
{
    // The HMX presets' inputs carry EQs.
    open(141);
    mFirsComplete = true;
    manager().clearProject();
    quiesce();
    Tebil::SignalFlowSim *sim = manager().signalFlowSim();
    ASSERT_TRUE(sim->hasInputEq());
    CurveWriter writer(sim);
    EXPECT_EQ(writer.groups().uniqueKeys(), (QList<int>{0, 1, 2, 3, 4, 5, 6, 7}));
    QSignalSpy finished(&writer, &CurveWriter::finishedSavingCurves);
    bool done = false;
    writer.saveCurves(path("eq"), [&] { done = true; }, [](const QString &e) { ADD_FAILURE() << e.toStdString(); });
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return finished.count() == 1; }, 60000));
    EXPECT_TRUE(done);
    // A plus sign sorts before an underscore, which puts total_filter+amp ahead of
    // total_filter_by_output.
    EXPECT_EQ(spkFiles(path("eq")),
              (QStringList{"fir_by_output.spk", "iir_pre_fir_eq_by_output.spk", "master_eq_by_input.spk",
                           "total_by_input.spk", "total_by_output.spk", "total_filter+amp_by_output.spk",
                           "total_filter_by_output.spk", "total_without_master_eq_by_input.spk"}));
    EXPECT_EQ(readSpk(path("eq") + "/master_eq_by_input.spk").channels, sim->inputCount());
}

TEST_F(CurveExport, CurvesThatGoStaleAfterTheSaveStartedAreComputedAgain)
{
    open(141);
    mFirsComplete = true;
    manager().clearProject();
    quiesce();
    CurveWriter writer(manager().signalFlowSim());
    QSignalSpy finished(&writer, &CurveWriter::finishedSavingCurves);
    const auto fail = [](const QString &e) { ADD_FAILURE() << e.toStdString(); };
    // The first save gives the files to compare with and leaves the curves complete, so that the
    // edits below are what makes them stale.
    writer.saveCurves(path("before"), [] {}, fail);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return finished.count() == 1; }, 60000));

    // The EQ's own curve goes stale at once; the curves built on it learn of it
    // only when the queued invalidation arrives, after the save has started.
    Tebik::DPreset *preset = manager().workingPreset();
    ASSERT_TRUE(preset->setValue(addr("/device/input[0]/eq[0]/gain"), 9.0));
    ASSERT_TRUE(preset->setValue(addr("/device/input[0]/eq[0]/active"), true));
    bool done = false;
    // There is no quiesce() before this save on purpose: it would deliver the queued invalidation
    // too early, and the curves would no longer go stale during the save.
    writer.saveCurves(path("after"), [&] { done = true; }, fail);
    // A writer that kept waiting for a stale curve without requesting it again would never finish
    // and would run into this limit.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return finished.count() == 2; }, 20000)) << "the save never completed";
    EXPECT_TRUE(done);
    EXPECT_FALSE(writer.isPending());
    // The total of the input is written with the changed EQ.
    EXPECT_NE(readFile(path("before") + "/total_by_input.spk"), readFile(path("after") + "/total_by_input.spk"));
    // Channels and bins have not changed, so equal sizes show that the second save is as complete
    // as the first.
    EXPECT_EQ(readFile(path("before") + "/total_by_output.spk").size(),
              readFile(path("after") + "/total_by_output.spk").size());
}
