/*
 * Builds measurement files as bytes in memory, loads them through RadiatorMeasurementDat for three
 * ranges of phi, and compares the resulting cubes with the function that produced the bytes. A
 * value function goes through datBytes() and streamOf() into the constructor, and the tests then
 * read back magnitudes, phases, interpolated values and powers. Shapes or streams that do not fit
 * must fail with a message that whatOf() turns into a string. The last test puts a
 * MeasuredRadiator on top of such a measurement and checks the pressure at a distance.
 */
#include "tebik/dsp/kernels/dspmath.h"
#include "tebik/dsp/audiosystem/excitationspectrum.h"
#include "tebik/dsp/radiators/measuredradiator.h"
#include "tebik/dsp/radiators/measurementinconsistency.h"
#include "tebik/dsp/radiators/radiatorenvironment.h"
#include "tebik/dsp/radiators/radiatormeasurementdat.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>

using namespace Tebik;

namespace {

//! A value per (frequency row, H column, stored slice), one block after the other, written byte by byte.
using ValueOf = std::function<float(int block, std::size_t k, std::size_t i, std::size_t s)>;

// Rows run fastest, then columns, then slices, and the two blocks follow each other, so a value
// sits at byte 4 * (k + rows * (i + columns * (s + storedSlices * block))). Two blocks of
// four-byte floats make 8 bytes per cell: 100 rows, 37 columns and 19 slices give 562400 bytes.
std::string datBytes(std::size_t rows, std::size_t columns, std::size_t storedSlices, const ValueOf &value)
{
    std::string bytes;
    bytes.reserve(8 * rows * columns * storedSlices);
    for (int block = 0; block < 2; ++block) {
        for (std::size_t s = 0; s < storedSlices; ++s) {
            for (std::size_t i = 0; i < columns; ++i) {
                for (std::size_t k = 0; k < rows; ++k) {
                    const float v = value(block, k, i, s);
                    quint32 bits = 0;
                    std::memcpy(&bits, &v, sizeof bits);
                    char le[4];
                    // The bit pattern is written in little-endian order whatever the byte order of
                    // the host, so the expected bytes are the same on each platform.
                    qToLittleEndian(bits, le);
                    bytes.append(le, 4);
                }
            }
        }
    }
    return bytes;
}

std::unique_ptr<std::istream> streamOf(std::string bytes)
{
    return std::make_unique<std::istringstream>(std::move(bytes));
}

// The added 1 keeps values positive, and whole steps per slice keep two slices of the same row and
// column apart. For example, block 0, row 5, column 2, slice 2 gives 0.005 + 0.2 + 2 + 1 = 3.205,
// and block 1 gives 3.705.
float distinct(int block, std::size_t k, std::size_t i, std::size_t s)
{
    return float(block) * 0.5f + float(k) * 0.001f + float(i) * 0.1f + float(s) * 1.0f + 1.0f;
}

// Returns an empty string if nothing is thrown, so comparing with an expected message also fails
// when the exception is missing. Exceptions not derived from std::exception pass through.
std::string whatOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::exception &e) {
        return e.what();
    }
    return {};
}

constexpr double kDeg = kPi / 180.0;

} // namespace

// A full circle whose step divides 360 is stored without its last plane, which repeats the first:
// 5 degrees gives 72 stored slices and 73 in memory. A step of 7 degrees ends at 357, so its 52
// slices get no closing one. The half and quarter ranges store both ends, as in 180 / 10 + 1 = 19.
TEST(RadiatorMeasurementDat, FileSizesAndClosingSlice)
{
    struct Case
    {
        const char *symmetry;
        int v;
        int h;
        int bands;
        std::size_t storedSlices;
        std::size_t slices;
        std::size_t bytes;
    };
    const Case cases[] = {
        {"right-half", 10, 5, 100, 19, 19, 562400},
        {"full", 5, 5, 242, 72, 73, 5157504},
        {"full", 10, 10, 20, 36, 37, 8 * 36 * 19 * 20},
        {"full", 7, 10, 20, 52, 52, 8 * 52 * 19 * 20},
        {"quarter", 30, 45, 10, 4, 4, 8 * 4 * 5 * 10},
    };
    for (const Case &c : cases) {
        const std::size_t columns = std::size_t(180 / c.h + 1);
        const std::string bytes = datBytes(std::size_t(c.bands), columns, c.storedSlices, distinct);
        ASSERT_EQ(bytes.size(), c.bytes) << c.symmetry << " " << c.v;
        // The phi range is a template argument, so the symmetry string has to select among three
        // instantiations, returned through their common base.
        const auto load = [&](std::string data) -> std::unique_ptr<RadiatorMeasurement> {
            OctaveBandSet bands(c.bands, -133, 24);
            const std::string symmetry = c.symmetry;
            if (symmetry == "right-half")
                return std::make_unique<RadiatorMeasurementDat<-90, 90>>(streamOf(data), c.v, c.h, 1.0f,
                                                                         std::move(bands), 0.0f);
            if (symmetry == "full")
                return std::make_unique<RadiatorMeasurementDat<0, 360>>(streamOf(data), c.v, c.h, 1.0f,
                                                                        std::move(bands), 0.0f);
            return std::make_unique<RadiatorMeasurementDat<0, 90>>(streamOf(data), c.v, c.h, 1.0f, std::move(bands),
                                                                   0.0f);
        };
        // One value short fails, a longer file is accepted.
        EXPECT_EQ(whatOf([&] { load(bytes.substr(0, bytes.size() - 4)); }),
                  "MeasurementInconsistency:Could not read dat file")
            << c.symmetry << " " << c.v;
        // No assertion is needed here: an exception would leave the test body and fail the test.
        load(bytes + "trailing bytes");
        const std::unique_ptr<RadiatorMeasurement> m = load(bytes);
        if (std::string(c.symmetry) != "full")
            continue;
        const auto &full = dynamic_cast<const RadiatorMeasurementDat<0, 360> &>(*m);
        ASSERT_EQ(full.slices(), c.slices);
        ASSERT_EQ(full.columns(), columns);
        const std::size_t last = c.slices - 1;
        const bool closing = c.storedSlices < c.slices;
        for (std::size_t k : {std::size_t(0), std::size_t(c.bands - 1)}) {
            // Compares the outcome of the equality with closing, so the 7 degree case also proves
            // that slices 0 and 51 differ. Voltage 1 and delay 0 leave the stored numbers
            // unchanged, which allows the exact comparison with distinct() below.
            EXPECT_EQ(full.magnitude(k, 1, last) == full.magnitude(k, 1, 0), closing) << c.v;
            EXPECT_EQ(full.phase(k, 1, last) == full.phase(k, 1, 0), closing) << c.v;
            EXPECT_EQ(full.magnitude(k, 1, last), distinct(0, k, 1, closing ? 0 : last));
        }
    }
}

TEST(RadiatorMeasurementDat, StoresNormalisedMagnitudesAndDelayedPhases)
{
    const OctaveBandSet bands(12, -20, 3);
    const float voltage = 2.83f;
    const float delay = 0.0025f;
    RadiatorMeasurementDat<-90, 90> m(streamOf(datBytes(12, 7, 7, distinct)), 30, 30, voltage, OctaveBandSet(bands),
                                      delay);
    for (std::size_t s : {0, 3, 6}) {
        for (std::size_t i : {0, 2, 6}) {
            for (std::size_t k : {0, 5, 11}) {
                // Both checks are exact, so the loader has to work in float as written here, with
                // omega narrowed to float before it is multiplied by the delay.
                EXPECT_EQ(m.magnitude(k, i, s), distinct(0, k, i, s) / voltage);
                EXPECT_EQ(m.phase(k, i, s), distinct(1, k, i, s) + float(bands.omegas[k]) * delay);
            }
        }
    }
    // At grid angles and band edges value() is the stored value.
    const std::pair<double, double> v = m.value(bands.omegas[5], 60 * kDeg, -30 * kDeg);
    // With 30 degree steps theta 60 is column 60 / 30 = 2, and phi -30 is slice (-30 + 90) / 30 =
    // 2, because slices count from -90.
    EXPECT_NEAR(v.first, m.magnitude(5, 2, 2), 1e-6);
    EXPECT_NEAR(v.second, m.phase(5, 2, 2), 1e-6);
    // Half way in all three coordinates (phi 15 degrees lies between the planes 0 and 30): the mean of the eight corners.
    const double omega = std::sqrt(bands.omegas[5] * bands.omegas[6]);
    // The geometric mean of two band frequencies is half way on a logarithmic axis, so this also
    // fixes that rows are interpolated over log frequency. Theta 75 lies between columns 2 and 3,
    // and phi 15 gives (15 + 90) / 30 = 3.5, between slices 3 and 4.
    double mean = 0.0;
    for (std::size_t k : {5, 6})
        for (std::size_t i : {2, 3})
            for (std::size_t s : {3, 4})
                mean += m.magnitude(k, i, s) / 8.0;
    EXPECT_NEAR(m.value(omega, 75 * kDeg, 15 * kDeg).first, mean, 1e-6);
    // Outside the measured range the first or last row stands.
    EXPECT_NEAR(m.value(1.0, 0.0, -90 * kDeg).first, m.magnitude(0, 0, 0), 1e-6);
    EXPECT_NEAR(m.value(1e9, kPi, 90 * kDeg).first, m.magnitude(11, 6, 6), 1e-6);
}

TEST(RadiatorMeasurementDat, MatchingBandSetsTakeRowsDirectly)
{
    const OctaveBandSet bands(40, -30, 6);
    // Steps of 20 degrees in theta give 10 columns, and 90 degrees in phi give 4 stored slices.
    // Theta 50 falls between columns, and phi -120 lies below the 0 to 360 range, so value() and
    // values() must treat such an angle alike.
    RadiatorMeasurementDat<0, 360> m(streamOf(datBytes(40, 10, 4, distinct)), 90, 20, 1.0f, OctaveBandSet(bands),
                                     0.0f);
    const double theta = 50 * kDeg;
    const double phi = -120 * kDeg;

    const OctaveBandSet shifted(12, -27, 6); // three bands up
    const RadiatorMeasurement::Spectra s = m.values(shifted, theta, phi);
    const std::vector<double> powers = m.powers(shifted);
    ASSERT_EQ(s.magnitude.size(), 12u);
    ASSERT_EQ(powers.size(), 12u);
    for (std::size_t j = 0; j < 12; ++j) {
        const std::pair<double, double> expected = m.value(bands.omegas[3 + j], theta, phi);
        // Band j of the shifted set is row 3 + j of the measurement, since its first index is -27
        // instead of -30. The spectra get a small tolerance because value() derives its row from
        // the frequency, while the powers must equal the table entries exactly.
        EXPECT_NEAR(s.magnitude[j], expected.first, 1e-9) << j;
        EXPECT_NEAR(s.phase[j], expected.second, 1e-9) << j;
        EXPECT_EQ(powers[j], m.powerTable()[3 + j]);
    }

    // Another resolution is interpolated per frequency.
    const OctaveBandSet third(8, -10, 3);
    const RadiatorMeasurement::Spectra t = m.values(third, theta, phi);
    for (std::size_t j = 0; j < 8; ++j) {
        EXPECT_EQ(t.magnitude[j], m.value(third.omegas[j], theta, phi).first);
        EXPECT_EQ(m.powers(third)[j], m.power(third.omegas[j]));
    }
}

TEST(RadiatorMeasurementDat, PowerTableOfUnitMagnitudes)
{
    const int v = 10;
    const int h = 15;
    const std::size_t columns = 13;
    const std::size_t slices = 37;
    RadiatorMeasurementDat<0, 360> m(streamOf(datBytes(5, columns, slices - 1, [](int, std::size_t, std::size_t, std::size_t) {
                                         return 1.0f;
                                     })),
                                     v, h, 1.0f, OctaveBandSet(5, 0, 1), 0.0f);
    // The sum runs over all 37 slices, so the closing plane counts with full weight beside the
    // first, and leaving it out would lower the result by 1/37. The sine makes the poles
    // contribute practically nothing. The total is about 0.0322, the same for each band because
    // the magnitudes do not depend on the row.
    double expected = 0.0;
    for (std::size_t i = 0; i < columns; ++i)
        for (std::size_t s = 0; s < slices; ++s)
            expected += h * kDeg * v * kDeg * std::sin(double(i) * h * kDeg) / 398.91833;
    for (double p : m.powerTable())
        EXPECT_NEAR(p, expected, 1e-12);
    // Power outside the bands takes the nearest edge's value instead of reading past the table.
    EXPECT_NEAR(m.power(1e-3), expected, 1e-12);
    EXPECT_NEAR(m.power(1e12), expected, 1e-12);
}

TEST(RadiatorMeasurementDat, RejectsUnusableShapesBeforeReading)
{
    struct Case
    {
        int v;
        int h;
        int bands;
    };
    for (const Case &c : {Case{0, 10, 10}, Case{10, 0, 10}, Case{-5, 10, 10}, Case{10, 181, 10}, Case{91, 10, 10},
                          Case{10, 10, 1}}) {
        // The stream holds 65536 bytes, more than the 8 * 10 * 19 * 10 = 15200 that a 10 degree
        // quarter grid with 10 bands needs, so lack of data is not what makes these cases fail.
        const std::string what = whatOf([&] {
            RadiatorMeasurementDat<0, 90>(streamOf(std::string(1 << 16, '\0')), c.v, c.h, 1.0f,
                                          OctaveBandSet(c.bands, 0, 3), 0.0f);
        });
        // Searching backwards from position 0 is a test for the prefix; an empty string, meaning
        // no exception, fails it.
        EXPECT_EQ(what.rfind("MeasurementInconsistency:", 0), 0u) << c.v << " " << c.h << " " << c.bands << what;
    }
    // A stream far shorter than the description asks for fails before the cubes are allocated.
    EXPECT_EQ(whatOf([] {
                  // This shape asks for 8 * 2000000 * 181 * 360 bytes, about a terabyte, so
                  // allocating first would risk an out-of-memory error instead of the expected
                  // message.
                  RadiatorMeasurementDat<0, 360>(streamOf("short"), 1, 1, 1.0f, OctaveBandSet(2000000, 0, 3), 0.0f);
              }),
              "MeasurementInconsistency:Could not read dat file");
}

TEST(MeasuredRadiator, PressureFromMeasurementAtDistance)
{
    const OctaveBandSet bands(10, 0, 3);
    const float psi = 0.4f;
    // Magnitude 1 and phase psi in each direction make the result independent of the angles. What
    // remains at 2 metres is absorption / 2 for the level and psi - 2 * omega / c for the phase.
    auto m = std::make_shared<RadiatorMeasurementDat<-90, 90>>(
        streamOf(datBytes(10, 19, 19, [psi](int block, std::size_t, std::size_t, std::size_t) { return block == 0 ? 1.0f : psi; })),
        10, 10, 1.0f, OctaveBandSet(bands), 0.0f);
    MeasuredRadiator radiator(m);
    radiator.environment()->airAbsorption = true;
    const double c = radiator.environment()->speedOfSound();
    const std::vector<std::complex<double>> byList = radiator.responseAt(bands.omegas, {2.0, 0.0, 0.0});
    const std::vector<std::complex<double>> byBands = radiator.responseAt(bands, {2.0, 0.0, 0.0});
    for (std::size_t j = 0; j < bands.omegas.size(); ++j) {
        const double omega = bands.omegas[j];
        const std::complex<double> expected =
            std::polar(radiator.environment()->absorption(omega, 2.0) / 2.0, double(psi) - 2.0 * omega / c);
        EXPECT_NEAR(std::abs(byList[j] - expected), 0.0, 1e-7) << j;
        EXPECT_NEAR(std::abs(byBands[j] - expected), 0.0, 1e-7) << j;
    }
    // This close to the radiator the response is zero for the ten bands, where the 1 / distance
    // law would give a factor of about 1111.
    EXPECT_EQ(radiator.responseAt(bands.omegas, {0.0009, 0.0, 0.0}), std::vector<std::complex<double>>(10));
    EXPECT_EQ(radiator.powers(bands), m->powers(bands));
    EXPECT_EQ(radiator.power(bands.omegas[3]), m->power(bands.omegas[3]));
    const std::unique_ptr<Radiator> clone = radiator.clone();
    EXPECT_EQ(dynamic_cast<const MeasuredRadiator &>(*clone).measurement(), radiator.measurement());
}
