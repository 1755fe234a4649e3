/*
 * Checks how SamplingMetaData derives its angular frequency step from rate and point count, how it
 * carries a time offset, and how that offset is taken out of a spectrum. Constructors receive the
 * offset in seconds, but the field holds milliseconds, a difference that runs through the tests.
 * The last test passes a ComplexCurve, values together with their grid, through a QVariant.
 */
#include "tebik/dsp/complexcurve.h"
#include "tebik/dsp/samplingmetadata.h"

#include "testutil.h"

#include <QVariant>

#include <cmath>
#include <limits>

using Tebik::SamplingMetaData;

namespace {
constexpr double kPi = 3.14159265358979323846;

// Both branches give 0 for an unregistered name, which the check for a known type relies on.
int typeIdByName(const char *name)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    return QMetaType::fromName(name).id();
#else
    return QMetaType::type(name);
#endif
}
} // namespace

TEST(SamplingMetaData, StepFromRateAndCount)
{
    const SamplingMetaData g(48000.0, 8193);
    EXPECT_EQ(g.sr, 48000.0);
    EXPECT_EQ(g.nSamples, 8193u);
    // The points include both 0 and pi * sr, so there are 8193 - 1 = 8192 steps between them.
    EXPECT_DOUBLE_EQ(g.angularStep, 48000.0 * kPi / 8192.0);
    EXPECT_DOUBLE_EQ(g.angularStep, 18.407769454627694);
    EXPECT_EQ(g.offset, 0.0);
    EXPECT_EQ(Tebik::standardGrid(), g);

    // The count is decremented in unsigned arithmetic before the division.
    EXPECT_TRUE(std::isinf(SamplingMetaData(48000.0, 1).angularStep));
    // Here 0 - 1 wraps round to the largest 64-bit value, which leaves a tiny finite step of about
    // 8.2e-15 rather than an error.
    EXPECT_DOUBLE_EQ(SamplingMetaData(48000.0, 0).angularStep,
                     kPi * 48000.0 / static_cast<double>(std::numeric_limits<quint64>::max()));
}

TEST(SamplingMetaData, OffsetConstructorRecomputesStep)
{
    // The 123 and 7 are deliberately inconsistent: the copy must keep rate and count but replace
    // both of these, with 0.0025 s becoming an offset of 2.5 ms.
    const SamplingMetaData source(44100.0, 4097, 123.0, 7.0);
    const SamplingMetaData g(0.0025, source);
    EXPECT_EQ(g.sr, 44100.0);
    EXPECT_EQ(g.nSamples, 4097u);
    EXPECT_DOUBLE_EQ(g.angularStep, kPi * 44100.0 / 4096.0);
    EXPECT_DOUBLE_EQ(g.offset, 2.5);
}

TEST(SamplingMetaData, RemoveOffsetRotatesByPositivePhase)
{
    const std::vector<std::complex<float>> original{{1.0f, 0.0f}, {0.5f, -0.25f}, {0.0f, 2.0f}, {-1.0f, 1.0f}};
    SamplingMetaData g(48000.0, 8193);

    std::vector<std::complex<float>> unchanged = original;
    g.removeOffset(unchanged);
    EXPECT_EQ(unchanged, original);

    g.offset = 1.0; // ms
    std::vector<std::complex<float>> values = original;
    g.removeOffset(values);
    // Point i turns by i * step * 0.001 radians, about 0.0184 for point 1 and 0.0552 for point 3.
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::complex<double> expected =
            std::complex<double>(original[i]) * std::polar(1.0, static_cast<double>(i) * g.angularStep * 0.001);
        EXPECT_TRUE(ZuvTest::nearRel(values[i].real(), expected.real(), 1e-6, 1e-6)) << i;
        EXPECT_TRUE(ZuvTest::nearRel(values[i].imag(), expected.imag(), 1e-6, 1e-6)) << i;
    }

    // Putting the delay back restores the values.
    Tebik::applyLinearPhase(values, 0.001, g.angularStep);
    // applyLinearPhase() takes seconds and turns the other way, so 0.001 cancels the offset of 1.0
    // ms.
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_NEAR(values[i].real(), original[i].real(), 1e-6) << i;
        EXPECT_NEAR(values[i].imag(), original[i].imag(), 1e-6) << i;
    }
}

TEST(SamplingMetaData, ComplexCurveDefaultAndMetaType)
{
    const Tebik::ComplexCurve empty;
    EXPECT_TRUE(empty.values.isEmpty());
    EXPECT_EQ(empty.samplingData.sr, 48000.0);
    EXPECT_EQ(empty.samplingData.nSamples, 0u);
    EXPECT_EQ(empty.samplingData.offset, 0.0);

    // Looked up before QVariant::fromValue() is used in this test, so the name must already be
    // registered by then.
    EXPECT_NE(typeIdByName("Tebik::ComplexCurve"), 0);
    const Tebik::ComplexCurve curve({{1.0f, 2.0f}, {3.0f, -4.0f}}, SamplingMetaData(0.001, Tebik::standardGrid()));
    const QVariant v = QVariant::fromValue(curve);
    EXPECT_EQ(v.userType(), typeIdByName("Tebik::ComplexCurve"));
    const auto back = v.value<Tebik::ComplexCurve>();
    EXPECT_EQ(back.values, curve.values);
    EXPECT_EQ(back.samplingData, curve.samplingData);
}
