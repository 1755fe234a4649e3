// Directivity measurements read from real archives: DAT entries written
// byte by byte and SPK folders written with the SPK writer, loaded on the
// global thread pool through the library.

#include "tebil/speakerdefs/components/measurementload.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"

#include "tebik/curves/spkwriter.h"
#include "tebik/dsp/radiators/radiatormeasurement2d.h"
#include "tebik/dsp/radiators/radiatormeasurementballoon.h"
#include "tebik/dsp/radiators/radiatormeasurementdat.h"
#include "tebik/preset/util/exception.h"

#include "archivefixture.h"
#include "logcapture.h"
#include "testutil.h"
#include "waituntil.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>

#include <quazip.h>

#include <functional>
#include <sstream>

using namespace ArchiveFixture;
using Tebil::MeasurementPtr;
using Tebil::SpeakerLibrary;

namespace {

//! n little-endian float32 values, magnitudes 1 and phases 0 in the two halves.
QByteArray datBytes(qint64 values)
{
    // Four bytes per value, all zero at first, so the phase half needs no writing. An odd count
    // rounds the half down: 35 values give 140 bytes, of which the first 17 values are 1.
    QByteArray bytes(int(values * 4), '\0');
    const qint64 half = values / 2;
    for (qint64 i = 0; i < half; ++i)
        qToLittleEndian<float>(1.0f, bytes.data() + 4 * i);
    return bytes;
}

// Bin i has the real part scale * (1 + i), 1 to 9 by default, and the imaginary part 0.5. The
// bytes are copied while the writer is still alive, so they hold what it has put into the stream
// by the end of writeData.
QByteArray spkFile(int bins = 9, float scale = 1.0f)
{
    auto stream = std::make_shared<std::ostringstream>();
    Tebik::SpkWriter writer(stream, Tebik::SamplingMetaData(48000.0, quint64(bins)), 1);
    std::vector<std::complex<float>> values;
    for (int i = 0; i < bins; ++i)
        values.emplace_back(scale * float(1 + i), 0.5f);
    writer.writeData(values);
    return QByteArray::fromStdString(stream->str());
}

// The file name is derived from the id, so the archive entry for measurement "rh" has to be called
// "rh.dat". The band arguments default to the resolution that loads without a warning.
QJsonObject datMeasurement(const QString &id, const QString &symmetry, int vStep, int hStep, int nv, int nh,
                           int bands = 242, int first = -133, int perOctave = 24)
{
    return QJsonObject{{"measurement_id", id},        {"symmetry", symmetry},     {"angle_step_v_deg", vStep},
                       {"angle_step_h_deg", hStep},   {"n_v_angles", nv},         {"n_h_angles", nh},
                       {"n_freqs", bands},            {"freq_index_start", first}, {"freqs_per_oct", perOctave},
                       {"delay_offset", 0.001},       {"measurement_voltage", 2.0}, {"dat_file", id + ".dat"}};
}

QJsonObject spkMeasurement(const QString &id, const QString &symmetry, int hStep, int v, const QString &dir)
{
    QJsonObject m{{"measurement_id", id}, {"symmetry", symmetry}, {"angle_step_h_deg", hStep},
                  {"measurement_voltage", 1.0}, {"spk_dir", dir}};
    // The meaning of v depends on the symmetry: for "axial" it is the one fixed angle, which may
    // be 0, and for any other symmetry it is the step between angles.
    m[symmetry == "axial" ? "angle_v_deg" : "angle_step_v_deg"] = v;
    return m;
}

//! Every SPK file of a grid, named as the getter asks for them.
QList<Entry> spkFolder(const QString &dir, const QList<int> &vNames, int hStep)
{
    QList<Entry> entries;
    const QByteArray file = spkFile();
    for (int v : vNames) {
        // Both ends are included: a step of 10 gives 19 files for each v name, a step of 90 gives
        // 3.
        for (int h = 0; h <= 180; h += hStep)
            entries << Entry{dir + "/" + Tebil::ZipSpkGetter::fileName(v, h), file};
    }
    return entries;
}

// A failed load is finished too, so a true result says nothing about success. Callers check
// isCanceled() before result(), which would otherwise rethrow the exception of the load.
bool settle(const QFuture<MeasurementPtr> &future)
{
    return ZuvTest::waitUntil([&] { return future.isFinished(); }, 30000);
}

// Fixture that writes a descriptor with its entries to an archive in a temporary folder, opens it
// in a library and counts the loads begun through that library.
class MeasurementLoads : public ::testing::Test
{
protected:
    QString load(const QJsonArray &measurements, const QList<Entry> &entries)
    {
        QJsonObject descriptor = minimalDescriptor();
        descriptor["measurements"] = measurements;
        const QString path = mDir.filePath("m.tvsd");
        writeArchive(path, descriptor, entries);
        mLibrary.loadDescriptor(path);
        // Counts the loads that really start, to prove one load per key.
        mLibrary.setMeasurementLoader([this](const Tebik::JsonObjectJP &d, const QString &archive, bool checkOnly) {
            // The result is an optional future. An empty one and an exception from a refused
            // header both leave mStarted alone.
            auto load = Tebil::startMeasurementLoad(d, archive, checkOnly);
            if (load)
                ++mStarted;
            return load;
        });
        return path;
    }

    // Declared before the library and so destroyed after it, which keeps the archive in place for
    // as long as the library lives.
    QTemporaryDir mDir;
    SpeakerLibrary mLibrary{nullptr};
    int mStarted = 0;
};

} // namespace

// One descriptor that must be refused; message is compared as a whole, prefix included.
struct CountCase
{
    const char *name;
    QJsonObject measurement;
    const char *message;
};

// Adds only the parameter interface, because MeasurementLoads already derives from ::testing::Test
// and TestWithParam would bring in that base a second time.
class DatHeaderChecks : public MeasurementLoads, public ::testing::WithParamInterface<CountCase>
{
};

TEST_P(DatHeaderChecks, ThrowBeforeAnyTaskStarts)
{
    // The archive gets no DAT entry, so the expected messages can only come from checking the
    // header values, not from reading a file.
    load(QJsonArray{GetParam().measurement}, {});
    QSignalSpy started(&mLibrary, &SpeakerLibrary::startedLoadingSpeakers);
    QSignalSpy finished(&mLibrary, &SpeakerLibrary::finishedLoadingSpeakers);
    // The error is thrown to the caller here and not stored in a future, unlike a failure while
    // reading the file.
    EXPECT_EQ(messageOf([&] { mLibrary.measurement("ab", "m", false); }), GetParam().message);
    EXPECT_EQ(mStarted, 0);
    // Only the balance is checked: the library may announce the load and end it again, or never
    // announce it.
    EXPECT_EQ(finished.count(), started.count()) << "an announced load that never started has ended";
}

// The expected counts follow from range and step. A full circle at 5 degrees has 360 / 5 = 72 v
// angles, without the closing one, while h runs from 0 to 180 with both ends, 180 / 5 + 1 = 37. A
// right half at 10 degrees has 180 / 10 + 1 = 19 v angles and a quarter at 15 degrees 90 / 15 + 1
// = 7. "BothWrongReportsV" passes 8 and 18 where 7 and 19 are due, and v is the one reported.
INSTANTIATE_TEST_SUITE_P(
    Measurements, DatHeaderChecks,
    ::testing::Values(
        CountCase{"FullNeeds72", datMeasurement("m", "full", 5, 5, 73, 37),
                  "ConfigurationError: Couldn't parse \"measurements\": n_v_angles unlike expected for symmetry in m"},
        CountCase{"BothWrongReportsV", datMeasurement("m", "quarter", 15, 10, 8, 18),
                  "ConfigurationError: Couldn't parse \"measurements\": n_v_angles unlike expected for symmetry in m"},
        CountCase{"HAt10Needs19", datMeasurement("m", "right-half", 10, 10, 19, 18),
                  "ConfigurationError: Couldn't parse \"measurements\": n_h_angles unlike expected in m"},
        CountCase{"ZeroStep", datMeasurement("m", "full", 0, 5, 72, 37),
                  "ConfigurationError: Couldn't parse \"measurements\": angle_step_v_deg must be positive in m"},
        CountCase{"NegativeHStep", datMeasurement("m", "full", 5, -5, 72, 37),
                  "ConfigurationError: Couldn't parse \"measurements\": angle_step_h_deg must be positive in m"},
        CountCase{"NoBands", datMeasurement("m", "full", 5, 5, 72, 37, 0),
                  "ConfigurationError: Couldn't parse \"measurements\": n_freqs must be positive in m"},
        CountCase{"HalfIsNoSymmetry", datMeasurement("m", "half", 5, 5, 72, 37),
                  "ConfigurationError: Couldn't parse \"symmetry\": half is not known"},
        CountCase{"AxialNeedsSpkDir", datMeasurement("m", "axial", 5, 5, 72, 37),
                  "ConfigurationError: Couldn't parse \"symmetry\": axial is not known"},
        CountCase{"WrongType", [] {
                      // The helper takes integers, so the string has to replace n_v_angles
                      // afterwards; the lambda is called on the spot to give the changed object.
                      QJsonObject m = datMeasurement("m", "full", 5, 5, 72, 37);
                      m["n_v_angles"] = "72";
                      return m;
                  }(),
                  "ConfigurationError: Couldn't parse \"speaker_library::$.measurements[0].n_v_angles\": "
                  "Expected an integer."}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(MeasurementLoads, AcceptedCountsPerSymmetry)
{
    // Right half at 10 degrees has 19 v angles, a quarter at 15 degrees 7.
    load(QJsonArray{datMeasurement("rh", "right-half", 10, 10, 19, 19, 4),
                    datMeasurement("q", "quarter", 15, 15, 7, 13, 4)},
         {Entry{"rh.dat", datBytes(2 * 19 * 19 * 4)}, Entry{"q.dat", datBytes(2 * 7 * 13 * 4)}});
    const QFuture<MeasurementPtr> rh = mLibrary.measurement("ab", "rh", false);
    const QFuture<MeasurementPtr> q = mLibrary.measurement("ab", "q", false);
    ASSERT_TRUE(settle(rh));
    ASSERT_TRUE(settle(q));
    ASSERT_FALSE(rh.isCanceled());
    ASSERT_FALSE(q.isCanceled());
    using RightHalf = Tebik::RadiatorMeasurementDat<-90, 90>;
    using Quarter = Tebik::RadiatorMeasurementDat<0, 90>;
    // The cast is part of the test: on a reference it throws std::bad_cast if the symmetry led to
    // another angle range. A partial range includes both of its ends, so slices() equals
    // n_v_angles here.
    EXPECT_EQ(dynamic_cast<const RightHalf &>(*rh.result()).slices(), 19u);
    EXPECT_EQ(dynamic_cast<const Quarter &>(*q.result()).slices(), 7u);
}

TEST_F(MeasurementLoads, FullCircleAtFiveDegreesWithDefaultBands)
{
    // Magnitudes and phases for 72 v angles, 37 h angles and 242 bands make 1289376 floats.
    const qint64 values = 2ll * 72 * 37 * 242;
    ASSERT_EQ(values * 4, 5157504);
    load(QJsonArray{datMeasurement("m", "full", 5, 5, 72, 37)}, {Entry{"m.dat", datBytes(values)}});
    ZuvTest::LogCapture log;
    const QFuture<MeasurementPtr> f = mLibrary.measurement("ab", "m", true);
    ASSERT_TRUE(settle(f));
    ASSERT_FALSE(f.isCanceled()) << "a DAT measurement loads even for a check";
    const auto &dat = dynamic_cast<const Tebik::RadiatorMeasurementDat<0, 360> &>(*f.result());
    // The file holds 72 planes; the one added at 360 degrees makes 73, so index 72 below is that
    // added plane.
    EXPECT_EQ(dat.slices(), 73u);
    EXPECT_EQ(dat.columns(), 37u);
    EXPECT_FLOAT_EQ(dat.magnitude(0, 0, 72), 0.5f) << "voltage divides, the closing plane repeats 0 degrees";
    EXPECT_FALSE(log.contains(QtWarningMsg, "Non-default resolution of"));
    EXPECT_TRUE(log.contains(QtDebugMsg, "building DAT meas"));
}

TEST_F(MeasurementLoads, DatSizeDecidesAndOtherResolutionsOnlyWarn)
{
    // 2 * 7 * 13 * 10 = 1820 floats, or 7280 bytes. The short file lacks one float with 7276 bytes
    // and must fail, while the long one has four bytes too many with 7284 and must load. The start
    // index 0 and 32 bands per octave cause the warning.
    const qint64 values = 2ll * 7 * 13 * 10;
    load(QJsonArray{datMeasurement("short", "quarter", 15, 15, 7, 13, 10, 0, 32),
                    datMeasurement("long", "quarter", 15, 15, 7, 13, 10, 0, 32)},
         {Entry{"short.dat", datBytes(values).chopped(4)}, Entry{"long.dat", datBytes(values) + "tail"}});
    ZuvTest::LogCapture log;
    const QFuture<MeasurementPtr> shortOne = mLibrary.measurement("ab", "short", false);
    const QFuture<MeasurementPtr> longOne = mLibrary.measurement("ab", "long", false);
    ASSERT_TRUE(settle(shortOne));
    ASSERT_TRUE(settle(longOne));
    EXPECT_TRUE(shortOne.isCanceled());
    EXPECT_FALSE(longOne.isCanceled());
    EXPECT_TRUE(log.contains(QtWarningMsg, "Non-default resolution of"));

    // There is no wait before the check, because the remembered failure has to come back at once.
    // mStarted stays at one load for each of the two ids.
    QFuture<MeasurementPtr> failed = mLibrary.measurement("ab", "short", false);
    EXPECT_TRUE(failed.isCanceled()) << "a failed load is not tried again";
    EXPECT_EQ(mStarted, 2);
}

TEST_F(MeasurementLoads, ShortDatFailureCarriesItsReason)
{
    load(QJsonArray{datMeasurement("m", "quarter", 45, 90, 3, 3, 2)}, {Entry{"m.dat", datBytes(2 * 3 * 3 * 2 - 1)}});
    // Starts the load without the library to get at the future of the task itself, whose
    // waitForFinished rethrows the stored exception. The file has 35 floats where 2 * 3 * 3 * 2 =
    // 36 are due.
    QFuture<MeasurementPtr> f = Tebil::startMeasurementLoad(
        Tebik::JsonObjectJP{datMeasurement("m", "quarter", 45, 90, 3, 3, 2), Tebik::JsonPath{"x", {}}},
        mDir.filePath("m.tvsd"), false)
                                    .value();
    EXPECT_NE(messageOf([&] { f.waitForFinished(); }).find("Could not read dat file"), std::string::npos);
    // A missing entry is found only once the task runs: value() needs a future to be there, and
    // the error comes out of waiting for it.
    QFuture<MeasurementPtr> missing = Tebil::startMeasurementLoad(
        Tebik::JsonObjectJP{datMeasurement("none", "quarter", 45, 90, 3, 3, 2), Tebik::JsonPath{"x", {}}},
        mDir.filePath("m.tvsd"), false)
                                          .value();
    EXPECT_EQ(messageOf([&] { missing.waitForFinished(); }),
              "ConfigurationError: Couldn't parse \"none.dat\": cannot be opened");
}

TEST_F(MeasurementLoads, RequestsJoinOneLoadAndReleasedMeasurementsLoadAgain)
{
    load(QJsonArray{datMeasurement("m", "quarter", 45, 90, 3, 3, 2)}, {Entry{"m.dat", datBytes(2 * 3 * 3 * 2)}});
    QSignalSpy started(&mLibrary, &SpeakerLibrary::startedLoadingSpeakers);
    QSignalSpy finished(&mLibrary, &SpeakerLibrary::finishedLoadingSpeakers);
    QFuture<MeasurementPtr> a = mLibrary.measurement("ab", "m", false);
    // Asked for without waiting for a, so this request must join the load whether it is still
    // running or already done.
    QFuture<MeasurementPtr> b = mLibrary.measurement("ab", "m", false);
    ASSERT_TRUE(settle(a));
    ASSERT_TRUE(settle(b));
    EXPECT_EQ(mStarted, 1);
    EXPECT_EQ(started.count(), 1);
    EXPECT_EQ(finished.count(), 1);
    MeasurementPtr held = a.result();
    EXPECT_EQ(held, b.result());

    QFuture<MeasurementPtr> cached = mLibrary.measurement("ab", "m", false);
    // No wait here either: while a measurement is held, a new request has to return a future that
    // is already finished.
    EXPECT_TRUE(cached.isFinished());
    EXPECT_EQ(cached.result(), held);
    EXPECT_EQ(mStarted, 1);

    held.reset();
    // Each of these futures keeps its result alive, as held did. If one of them stayed, the next
    // request could be served from the living measurement and mStarted would remain 1.
    a = b = cached = QFuture<MeasurementPtr>();
    QFuture<MeasurementPtr> again = mLibrary.measurement("ab", "m", false);
    ASSERT_TRUE(settle(again));
    EXPECT_EQ(mStarted, 2);
    EXPECT_TRUE(again.result());
}

TEST_F(MeasurementLoads, CheckOnlyReadsNoSpkFolder)
{
    // The folder "none" has no entries in the archive, so an attempt to read it would show up as a
    // failed load.
    load(QJsonArray{spkMeasurement("b", "full", 90, 90, "none"), spkMeasurement("x", "axial", 10, 0, "none")}, {});
    QSignalSpy started(&mLibrary, &SpeakerLibrary::startedLoadingSpeakers);
    ZuvTest::LogCapture log;
    for (const char *id : {"b", "x"}) {
        const QFuture<MeasurementPtr> f = mLibrary.measurement("ab", id, true);
        ASSERT_TRUE(f.isFinished());
        // A check ends with a null pointer as its result, which a caller must not dereference.
        EXPECT_FALSE(f.result());
    }
    EXPECT_EQ(mStarted, 0);
    EXPECT_EQ(started.count(), 0);
    EXPECT_TRUE(log.contains(QtDebugMsg, "json for 2D measurement"));

    // Without the check flag the missing files fail the load.
    QFuture<MeasurementPtr> real = mLibrary.measurement("ab", "x", false);
    // The earlier check of "x" must not leave its null result behind for this request, or the
    // future would finish without being cancelled.
    ASSERT_TRUE(settle(real));
    EXPECT_TRUE(real.isCanceled());
    EXPECT_TRUE(log.contains(QtDebugMsg, "spk @ angles 0 0 is missing"));
}

TEST_F(MeasurementLoads, SpkFoldersLoadPerSymmetry)
{
    // The file names carry no negative angles: the right half from -90 to 90 in steps of 45 is
    // stored as 270, 315, 0, 45 and 90.
    load(QJsonArray{spkMeasurement("axial", "axial", 10, 0, "ax"), spkMeasurement("full", "full", 90, 90, "fu/ll"),
                    spkMeasurement("rh", "right-half", 90, 45, "rh")},
         spkFolder("ax", {0}, 10) + spkFolder("fu/ll", {0, 90, 180, 270}, 90)
             + spkFolder("rh", {270, 315, 0, 45, 90}, 90));
    const QFuture<MeasurementPtr> axial = mLibrary.measurement("ab", "axial", false);
    const QFuture<MeasurementPtr> full = mLibrary.measurement("ab", "full", false);
    const QFuture<MeasurementPtr> rh = mLibrary.measurement("ab", "rh", false);
    for (const auto *f : {&axial, &full, &rh}) {
        ASSERT_TRUE(settle(*f));
        ASSERT_FALSE(f->isCanceled());
    }
    EXPECT_EQ(dynamic_cast<const Tebik::RadiatorMeasurement2D &>(*axial.result()).magnitudes().size(), 19u);
    using Full = Tebik::RadiatorMeasurementBalloon<0, 360>;
    using RightHalf = Tebik::RadiatorMeasurementBalloon<-90, 90>;
    // The archive holds four v angles for the full circle; the fifth entry is 360 degrees, read
    // again from the files of 0 degrees.
    EXPECT_EQ(dynamic_cast<const Full &>(*full.result()).magnitudes().size(), 5u);
    EXPECT_EQ(dynamic_cast<const RightHalf &>(*rh.result()).magnitudes().size(), 5u);
}

TEST_F(MeasurementLoads, GetterNamesTheGridDirections)
{
    const QString path = load(QJsonArray{}, {Entry{"d/V270H000.spk", spkFile()}});
    auto zip = std::make_shared<QuaZip>(path);
    ASSERT_TRUE(zip->open(QuaZip::mdUnzip));
    const Tebil::ZipSpkGetter getter(QDir("d"), zip);
    QStringList asked;
    // Notes the name of each direction asked for but returns the single stored file every time, so
    // a whole grid can be built from an archive with one entry.
    const Tebik::SpkStreamGetter recording = [&](int v, int h) {
        asked << Tebil::ZipSpkGetter::fileName(v, h);
        return getter(270, 0);
    };
    Tebik::RadiatorMeasurementBalloon<-90, 90> rightHalf(recording, 5, 5, 1.0f);
    // The first direction is v = -90, which the name wraps to 270.
    EXPECT_EQ(asked.first(), "V270H000.spk");
    EXPECT_EQ(asked.last(), "V090H180.spk");
    asked.clear();
    Tebik::RadiatorMeasurementBalloon<0, 360> full(recording, 90, 90, 1.0f);
    EXPECT_EQ(asked.count("V000H090.spk"), 2) << "0 and 360 degrees";

    std::unique_ptr<std::istream> present = getter(270, 0);
    // There is no such entry, yet the getter returns an empty stream and not a null pointer; the
    // dereference below relies on that.
    std::unique_ptr<std::istream> missing = getter(-1, 5);
    EXPECT_GT(std::string(std::istreambuf_iterator<char>(*present), {}).size(), 0u);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(*missing), {}).size(), 0u);
}
