/*
 * Writes small sets of SPK files from known formulas, loads them as single-plane or balloon
 * radiator measurements and compares the results with values worked out here. SpkSet creates the
 * files and supplies the getter through which the loaders open them. That getter logs the (V, H)
 * pairs it is asked for in a list shared with the set, so reading order and early stops can be
 * checked too. Files must be written before a measurement is constructed, since its constructor
 * does the reading.
 */
#include "tebik/curves/spkerrors.h"
#include "tebik/curves/spkwriter.h"
#include "tebik/dsp/radiators/measuredradiator.h"
#include "tebik/dsp/radiators/measurementinconsistency.h"
#include "tebik/dsp/radiators/pistonradiator.h"
#include "tebik/dsp/radiators/radiatorenvironment.h"
#include "tebik/dsp/radiators/radiatormeasurement2d.h"
#include "tebik/dsp/radiators/radiatormeasurementballoon.h"
#include "tebik/preset/signal/octavebandset.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cmath>
#include <fstream>
#include <functional>

using namespace Tebik;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
constexpr double kRate = 8000.0;
constexpr std::size_t kBins = 33;

//! Value of bin k of the file for (V, H), V as named (0..359).
using ValueOf = std::function<std::complex<float>(int v, int h, std::size_t k)>;

//! A directory of SPK files "V%1H%2.spk" and the getter that opens them, recording what was asked for.
class SpkSet
{
public:
    SpkSet()
        : mCalls(std::make_shared<std::vector<std::pair<int, int>>>())
    {
    }

    void write(int v, int h, std::size_t bins, const ValueOf &value) const
    {
        std::vector<std::complex<float>> values(bins);
        for (std::size_t k = 0; k < bins; ++k)
            values[k] = value(v, h, k);
        SpkWriter writer(path(v, h), SamplingMetaData(kRate, bins), 1);
        writer.writeData(values);
    }

    void writePlanes(const std::vector<int> &vs, int hStep, const ValueOf &value) const
    {
        for (int v : vs)
            for (int h = 0; h <= 180; h += hStep)
                write(v, h, kBins, value);
    }

    SpkStreamGetter getter() const
    {
        const std::string dir = mDir.path().toStdString();
        // The lambda holds its own copy of the path and a share of the call list, not a pointer to
        // this object. The files still vanish with the set, when mDir is destroyed.
        const auto calls = mCalls;
        return [dir, calls](int v, int h) -> std::unique_ptr<std::istream> {
            // Logged before opening, so a request for a file that does not exist counts too; its
            // stream is returned in the failed state for the reader to report.
            calls->emplace_back(v, h);
            return std::make_unique<std::ifstream>(nameIn(dir, v, h), std::ios::binary);
        };
    }

    const std::vector<std::pair<int, int>> &calls() const { return *mCalls; }

private:
    static std::string nameIn(const std::string &dir, int v, int h)
    {
        char name[32];
        std::snprintf(name, sizeof name, "/V%03dH%03d.spk", v, h);
        return dir + name;
    }
    std::string path(int v, int h) const { return nameIn(mDir.path().toStdString(), v, h); }

    QTemporaryDir mDir;
    std::shared_ptr<std::vector<std::pair<int, int>>> mCalls;
};

double binStep()
{
    // The bins include both 0 and half the sample rate, so 33 bins have 32 gaps: 8000 * pi / 32 is
    // about 785.4 rad/s, or 125 Hz.
    return kRate * kPi / double(kBins - 1);
}

//! The point at distance r in the direction (theta, phi) of a radiator's frame.
Point3d direction(double r, double theta, double phi)
{
    // theta is the angle off the x axis and phi turns around it: at theta = 90 degrees, phi = 0
    // points along y and phi = 90 degrees along z.
    return {r * std::cos(theta), r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi)};
}

const PistonRadiator &piston()
{
    static const PistonRadiator p(0.1);
    return p;
}

//! The piston's pressure at 1 m with the propagation phase taken out, V as named in the file.
std::complex<float> pistonValue(int v, int h, std::size_t k)
{
    const double omega = double(k) * binStep();
    const double c = piston().environment()->speedOfSound();
    // At 1 m the travel time is 1 / c, so turning the phase by +omega / c cancels it. The radiator
    // built from this data has to add the delay for the actual distance itself.
    const std::complex<double> p = piston().modelResponse(omega, direction(1.0, h * kDeg, v * kDeg))
                                   * std::polar(1.0, omega / c);
    return std::complex<float>(p);
}

//! Piston data scaled by a factor per V plane, so that planes can be told apart.
std::complex<float> planeScaled(int v, int h, std::size_t k)
{
    // The factor is 1.3 for V = 30, 3.7 for 270 and 4.0 for 300; the phase is left alone.
    return pistonValue(v, h, k) * (1.0f + float(v) / 100.0f);
}

std::string whatOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return e.what();
    }
    return {};
}

std::vector<double> bins()
{
    std::vector<double> omegas;
    for (std::size_t k = 0; k < kBins; ++k)
        omegas.push_back(double(k) * binStep());
    return omegas;
}

//! The measured radiator reproduces the piston at 2 m at the given grid directions and every bin.
void expectReproducesPiston(const std::shared_ptr<const RadiatorMeasurement> &m, const std::vector<int> &vs, int hStep)
{
    MeasuredRadiator radiator(m);
    for (int v : vs) {
        for (int h = 0; h <= 180; h += hStep) {
            // Twice the distance the data stand for, so fall-off and delay are tested too. H stays
            // on stored rows, which keeps angular interpolation errors out.
            const Point3d at = direction(2.0, h * kDeg, v * kDeg);
            const std::vector<std::complex<double>> p = radiator.responseAt(bins(), at);
            for (std::size_t k = 0; k < kBins; ++k) {
                const std::complex<double> expected = piston().modelResponse(double(k) * binStep(), at);
                // The files hold floats, hence the relative bound; the 1e-9 keeps it usable where
                // the expected pressure is close to zero.
                EXPECT_NEAR(std::abs(p[k] - expected), 0.0, 2e-6 * std::abs(expected) + 1e-9)
                    << "V " << v << " H " << h << " bin " << k;
            }
        }
    }
}

} // namespace

TEST(RadiatorMeasurement2D, ReproducesThePistonItWasMeasuredFrom)
{
    SpkSet set;
    set.writePlanes({0}, 10, pistonValue);
    auto m = std::make_shared<const RadiatorMeasurement2D>(set.getter(), 0, 10, 1.0f);
    EXPECT_EQ(m->magnitudes().size(), 19u);
    // Compared exactly, so the loader's arithmetic must round as binStep() does.
    EXPECT_EQ(m->binStep(), binStep());
    // One plane serves every azimuth.
    expectReproducesPiston(m, {0, 45, -120}, 10);
}

TEST(RadiatorMeasurementBalloon, FullBalloonReadsTheClosingPlaneAndReproducesThePiston)
{
    SpkSet set;
    set.writePlanes({0, 90, 180, 270}, 10, pistonValue);
    auto m = std::make_shared<const RadiatorMeasurementBalloon<0, 360>>(set.getter(), 90, 10, 1.0f);
    std::vector<int> planes;
    // Folds runs of equal V into one entry. Comparing neighbours only keeps the second visit to
    // plane 0 visible.
    for (const auto &call : set.calls())
        if (planes.empty() || planes.back() != call.first)
            planes.push_back(call.first);
    EXPECT_EQ(planes, (std::vector<int>{0, 90, 180, 270, 0}));
    // The plane at 360 degrees is V = 0 read again: 5 * 19 = 95 reads from 76 files.
    EXPECT_EQ(set.calls().size(), 5u * 19u);
    ASSERT_EQ(m->magnitudes().size(), 5u);
    expectReproducesPiston(m, {0, 90, 180, -90}, 10);
}

TEST(RadiatorMeasurementBalloon, UnstoredAzimuthsMirrorIntoTheStoredRange)
{
    const double omega = 12.0 * binStep();
    const double theta = 50 * kDeg;
    {
        SpkSet set;
        set.writePlanes({270, 300, 330, 0, 30, 60, 90}, 30, planeScaled);
        const RadiatorMeasurementBalloon<-90, 90> half(set.getter(), 30, 30, 1.0f);
        std::vector<int> planes;
        for (const auto &call : set.calls())
            if (planes.empty() || planes.back() != call.first)
                planes.push_back(call.first);
        EXPECT_EQ(planes, (std::vector<int>{270, 300, 330, 0, 30, 60, 90}));
        // Azimuths beyond the range mirror at its nearer end: 100 becomes 180 - 100 = 80, and -100
        // becomes -180 + 100 = -80.
        EXPECT_EQ(half.value(omega, theta, 100 * kDeg), half.value(omega, theta, 80 * kDeg));
        EXPECT_EQ(half.value(omega, theta, -100 * kDeg), half.value(omega, theta, -80 * kDeg));
        // Shows that the two sides differ, without which the mirror checks above would prove
        // little.
        EXPECT_NE(half.value(omega, theta, 80 * kDeg).first, half.value(omega, theta, -80 * kDeg).first);
        // The plane at V = -60 is the file named 300.
        EXPECT_NEAR(half.value(omega, 60 * kDeg, -60 * kDeg).first, std::abs(planeScaled(300, 60, 12)), 1e-6);
    }
    {
        SpkSet set;
        set.writePlanes({0, 30, 60, 90}, 30, planeScaled);
        const RadiatorMeasurementBalloon<0, 90> quarter(set.getter(), 30, 30, 1.0f);
        const std::pair<double, double> at30 = quarter.value(omega, theta, 30 * kDeg);
        // All three fold to 30: -30 drops its sign, 150 becomes 180 - 150, and -150 needs both
        // steps.
        for (double phi : {-30.0, 150.0, -150.0}) {
            const std::pair<double, double> v = quarter.value(omega, theta, phi * kDeg);
            EXPECT_NEAR(v.first, at30.first, 1e-12) << phi;
            EXPECT_NEAR(v.second, at30.second, 1e-12) << phi;
        }
        EXPECT_NEAR(quarter.value(omega, 60 * kDeg, 30 * kDeg).first, std::abs(planeScaled(30, 60, 12)), 1e-6);
    }
    {
        SpkSet set;
        set.writePlanes({0, 90, 180, 270}, 30, planeScaled);
        const RadiatorMeasurementBalloon<0, 360> full(set.getter(), 90, 30, 1.0f);
        // With the full circle stored, a negative azimuth wraps instead of mirroring: -90 + 360 =
        // 270.
        EXPECT_NEAR(full.value(omega, 60 * kDeg, -90 * kDeg).first, std::abs(planeScaled(270, 60, 12)), 1e-6);
    }
}

TEST(RadiatorMeasurementSpk, FilesOfAnotherLengthAreRefused)
{
    struct Case
    {
        std::string symmetry;
        std::string message;
    };
    for (const Case &c : {Case{"axial", "MeasurementInconsistency:Failed reading spk-files: Expecting the same "
                                         "number of samples in each file!"},
                          Case{"full", "MeasurementInconsistency:Expecting the same number of samples in each file!"}}) {
        SpkSet set;
        set.writePlanes({0, 90, 180, 270}, 10, pistonValue);
        // Replaces the regular V = 0, H = 20 file with one of 34 bins. Both loaders read H = 0,
        // 10, 20 of plane 0 first, so a call count of 3 shows that they stop right there.
        set.write(0, 20, kBins + 1, pistonValue); // the third file read
        const std::string what = whatOf([&] {
            if (c.symmetry == "axial")
                RadiatorMeasurement2D(set.getter(), 0, 10, 1.0f);
            else
                RadiatorMeasurementBalloon<0, 360>(set.getter(), 90, 10, 1.0f);
        });
        EXPECT_EQ(what, c.message);
        EXPECT_EQ(set.calls().size(), 3u);
    }
}

TEST(RadiatorMeasurementSpk, UnusableStepsBinsAndMissingFiles)
{
    SpkSet set;
    set.writePlanes({0, 90, 180, 270}, 90, pistonValue);
    // Zero or negative steps never advance, and 181 or 91 is wider than the range to be covered
    // (180 degrees of H, 90 of V), leaving no second row or plane.
    const std::function<void()> loads[] = {
        [&] { RadiatorMeasurement2D(set.getter(), 0, 0, 1.0f); },
        [&] { RadiatorMeasurement2D(set.getter(), 0, -10, 1.0f); },
        [&] { RadiatorMeasurement2D(set.getter(), 0, 181, 1.0f); },
        [&] { RadiatorMeasurementBalloon<0, 90>(set.getter(), 0, 90, 1.0f); },
        [&] { RadiatorMeasurementBalloon<0, 90>(set.getter(), 91, 90, 1.0f); },
        [&] { RadiatorMeasurementBalloon<-90, 90>(set.getter(), 30, -1, 1.0f); },
    };
    for (const auto &load : loads)
        EXPECT_EQ(whatOf(load).rfind("MeasurementInconsistency:", 0), 0u) << whatOf(load);
    EXPECT_TRUE(set.calls().empty()); // refused before any file was opened

    SpkSet single;
    // A single bin has no spacing: rate * pi / (bins - 1) would divide by zero.
    for (int h = 0; h <= 180; h += 90)
        single.write(0, h, 1, pistonValue);
    EXPECT_THROW(RadiatorMeasurement2D(single.getter(), 0, 90, 1.0f), MeasurementInconsistency);

    SpkSet missing;
    // The reader's error passes through with its own type and text, without the
    // MeasurementInconsistency prefix.
    EXPECT_EQ(whatOf([&] { RadiatorMeasurement2D(missing.getter(), 0, 90, 1.0f); }), "Could not read spk header.");
    EXPECT_THROW(RadiatorMeasurement2D(missing.getter(), 0, 90, 1.0f), SpkReadError);
}

TEST(RadiatorMeasurementSpk, PhasesUnwrapAcrossAnglesAndInterpolateByNearestBin)
{
    SpkSet set;
    const auto value = [](int, int h, std::size_t k) {
        // From 3 to -3 is a jump of 6 rad, more than pi, so the row at H = 90 is lifted by 2 * pi
        // to about 3.283. The row at 180 is only 0.283 away from that and stays at 3.
        const double rowPhase = h == 90 ? -3.0 : 3.0;
        // Bin k has magnitude k + 1, and bin 3 alone carries an extra 0.01 rad, which reveals the
        // bin a phase was taken from.
        return std::complex<float>(std::polar(double(k + 1), rowPhase + (k == 3 ? 0.01 : 0.0)));
    };
    set.writePlanes({5}, 90, value);
    const RadiatorMeasurement2D m(set.getter(), 5, 90, 2.0f);
    EXPECT_EQ(set.calls().front(), std::make_pair(5, 0)); // the plane's V is passed as it is
    EXPECT_NEAR(m.phases()[0][0], 3.0, 1e-6);
    EXPECT_NEAR(m.phases()[1][0], -3.0 + 2.0 * kPi, 1e-6);
    EXPECT_NEAR(m.phases()[2][0], 3.0, 1e-6);
    EXPECT_NEAR(m.magnitudes()[0][4], 5.0 / 2.0, 1e-6);

    // Magnitude linear in frequency, phase from the nearer bin; half way the higher bin wins.
    const std::pair<double, double> half = m.value(2.5 * binStep(), 0.0, 0.0);
    EXPECT_NEAR(half.first, 3.5 / 2.0, 1e-6);
    EXPECT_NEAR(half.second, 3.01, 1e-6);
    EXPECT_NEAR(m.value(2.4 * binStep(), 0.0, 0.0).second, 3.0, 1e-6);
    // Above the last bin the value is held: bin 32 has magnitude 33, divided by the reference 2.
    // theta = pi selects the row H = 180.
    const std::pair<double, double> beyond = m.value(1e9, kPi, 0.0);
    EXPECT_NEAR(beyond.first, double(kBins) / 2.0, 1e-6);
    EXPECT_NEAR(beyond.second, 3.0, 1e-6);
}

TEST(RadiatorMeasurementSpk, PowerOfUnitMagnitudes)
{
    // Magnitude 1 at a phase of 90 degrees. Interpolating between equal bins gives 1 again, so the
    // frequency passed to power() does not affect the expected sums.
    const auto one = [](int, int, std::size_t) { return std::complex<float>(0.0f, 1.0f); };
    SpkSet plane;
    plane.writePlanes({0}, 7, one);
    const RadiatorMeasurement2D m2d(plane.getter(), 0, 7, 1.0f);
    EXPECT_EQ(m2d.magnitudes().size(), 26u); // 0 ... 175
    double sum = 0.0;
    for (int i = 0; i < 26; ++i)
        sum += std::pow(std::sin(i * 7 * kDeg), 2);
    EXPECT_NEAR(m2d.power(3.3 * binStep()), 7 * kDeg * kPi / 398.91833 * sum, 1e-12);
    EXPECT_EQ(m2d.powers(OctaveBandSet(3, 0, 3)).size(), 3u);

    SpkSet balloon;
    // Three planes of five rows (H = 0, 45 ... 180) give the factor 3 and the limit i <= 4 below.
    balloon.writePlanes({270, 0, 90}, 45, one);
    const RadiatorMeasurementBalloon<-90, 90> half(balloon.getter(), 90, 45, 1.0f);
    double expected = 0.0;
    for (int i = 0; i <= 4; ++i)
        expected += 3 * (45 * kDeg) * (90 * kDeg) * std::sin(i * 45 * kDeg) / 398.91833;
    EXPECT_NEAR(half.power(5.0 * binStep()), expected, 1e-12);
}
