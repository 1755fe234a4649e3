// The crossover FIRs that default presets store against what the simulation
// designs from their settings, seen from the stored taps and from the curves
// of a new project.
#include "presetmanagerfixture.h"

#include "defaultcrossoverfir.h"

#include "tebil/curves/signalflowsim.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/config/presetxmlreader.h"

#include "waituntil.h"

#include <algorithm>
#include <cmath>

using namespace DesignerTest;

namespace {

using DefaultFirs = PresetManagerTest;

using Tebil::FullCurveId;

//! Level (dB) of each bin between 20 Hz and 20 kHz.
QList<double> levels(const Tebik::ComplexCurve &curve)
{
    QList<double> dB;
    for (int k = 0; k < curve.values.size(); ++k) {
        const double hz = k * curve.samplingData.angularStep / (2.0 * M_PI);
        if (hz >= 20.0 && hz <= 20000.0)
            dB.append(20.0 * std::log10(std::max(double(std::abs(curve.values.at(k))), 1e-12)));
    }
    return dB;
}

//! The largest difference where \a a lies within 60 dB of its maximum: deep stop bands are rounding.
double largestDifference(const QList<double> &a, const QList<double> &b)
{
    if (a.size() != b.size() || a.isEmpty())
        return HUGE_VAL;
    const double floor = *std::max_element(a.cbegin(), a.cend()) - 60.0;
    double d = 0.0;
    for (int i = 0; i < a.size(); ++i) {
        if (a.at(i) > floor)
            d = std::max(d, std::abs(a.at(i) - b.at(i)));
    }
    return d;
}

} // namespace

TEST_F(DefaultFirs, TheStoredTapsAreTheDesignOfTheSettings)
{
    open(141);
    mFirsComplete = true;
    for (const DefaultCrossoverFir::File &file : DefaultCrossoverFir::files()) {
        SCOPED_TRACE(file.name.toStdString());
        manager().switchDeviceType(file.deviceType);
        const std::unique_ptr<Tebik::DPreset> preset =
            Tebik::readPresetXmlFile(QStringLiteral(":/hmxdeveloper/presets/") + file.name, sRepo);
        ASSERT_TRUE(preset);
        preset->setContext(db().presetContext());
        const std::optional<QList<Tebik::FloatVector>> designed = DefaultCrossoverFir::designed(*preset, db());
        ASSERT_TRUE(designed);
        ASSERT_EQ(designed->size(), Tebik::deviceOutputCount(*preset));
        for (int j = 0; j < designed->size(); ++j) {
            const Tebik::FloatVector stored =
                preset->value(Tebik::deviceOutputAddr(j).child(QStringLiteral("fir"))).value<Tebik::FloatVector>();
            const Tebik::FloatVector &expected = designed->at(j);
            ASSERT_EQ(stored.size(), expected.size()) << j;
            ASSERT_FALSE(expected.isEmpty()) << j;
            float peak = 0.0f;
            float difference = 0.0f;
            for (int k = 0; k < expected.size(); ++k) {
                peak = std::max(peak, std::abs(expected.at(k)));
                difference = std::max(difference, std::abs(stored.at(k) - expected.at(k)));
            }
            EXPECT_LE(difference, 1e-5f * peak) << "output " << j;
        }
    }
}

TEST_F(DefaultFirs, ANewCrossoverProjectShowsItsSettingsFromTheFirstPaint)
{
    // Designer > DA 176 > "Start a new Project", then the same crossover set again, which designs the FIRs anew.
    open(141);
    mFirsComplete = true;
    manager().switchDeviceType(176);
    manager().clearProject();
    Tebil::SignalFlowSim *sim = manager().signalFlowSim();
    const FullCurveId total{FullCurveId::Net, FullCurveId::Input, 0};
    QList<FullCurveId> curves{total};
    for (int j = 0; j < sim->outputCount(); ++j)
        curves << FullCurveId{FullCurveId::Net, FullCurveId::Output, j};
    // Requested again whenever they go stale, as the plots do.
    bool stale = false;
    QObject plots;
    QObject::connect(sim, &Tebil::SignalFlowSim::resultInvalidated, &plots, [&](const FullCurveId &id) {
        if (curves.contains(id)) {
            stale = true;
            sim->requestCurve(id);
        }
    });
    for (const FullCurveId &id : curves) {
        if (!sim->isCurveComplete(id))
            sim->requestCurve(id);
    }
    const auto complete = [&] {
        return sim->allFirsComplete()
               && std::all_of(curves.cbegin(), curves.cend(), [&](const FullCurveId &id) { return sim->isCurveComplete(id); });
    };
    ASSERT_TRUE(ZuvTest::waitUntil(complete, 60000));
    QList<QList<double>> first;
    for (const FullCurveId &id : curves)
        first << levels(sim->complexCurve(id));

    stale = false;
    Tebik::DPreset *preset = manager().workingPreset();
    for (int hz : {600, 500}) {
        preset->setValue(addr("/device/output[0]/crossover-fir/frequency[1]"), hz);
        preset->setValue(addr("/device/output[1]/crossover-fir/frequency[0]"), hz);
    }
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return stale && complete(); }, 60000));
    for (int i = 0; i < curves.size(); ++i)
        EXPECT_LT(largestDifference(first.at(i), levels(sim->complexCurve(curves.at(i)))), 0.05)
            << curves.at(i).toString().toStdString();
    // The crossover's outputs add up to a flat total at the crossover.
    const QList<double> &sum = first.first();
    const auto [low, high] = std::minmax_element(sum.cbegin() + sum.size() / 100, sum.cbegin() + sum.size() / 2);
    EXPECT_LT(*high - *low, 0.5);
}
