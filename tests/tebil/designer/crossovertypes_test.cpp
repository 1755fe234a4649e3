// The crossover type choice's rows, texts, values and restriction, and the
// crossover target magnitudes the target response plots share, checked
// against the digital Butterworth response worked out here.
#include "presetmanagerfixture.h"

#include "tebil/curves/channelcrossovertarget.h"
#include "tebil/designer/targetfrcache.h"
#include "tebil/designer/xovertypelistmodel.h"

#include "tebik/dsp/design/crossovertarget.h"
#include "tebik/preset/signal/samplerate.h"

#include <QSignalSpy>

#include <cmath>

using DesignerTest::addr;

namespace {

struct TypeRow
{
    int type;
    const char *text;
    bool enabledWhenRestricted;
};

const TypeRow kTypeRows[] = {
    {0, "Off", false},
    {1, "FIR (no speaker compensation)", true},
    {2, "FIR (with speaker compensation)", true},
    {5, "FIR (Auto-LCPM)", true},
    {3, "IIR", false},
    {4, "Custom", true},
};

//! |H| of an order-n digital Butterworth edge made by the bilinear transform, prewarped at fc.
double butterworthMagnitude(double f, double fc, int order, double fs, bool highPass)
{
    const double ratio = std::tan(M_PI * f / fs) / std::tan(M_PI * fc / fs);
    const double r = highPass ? 1.0 / ratio : ratio;
    return 1.0 / std::sqrt(1.0 + std::pow(r, 2 * order));
}

class CrossoverTargetCache : public DesignerTest::PresetManagerTest
{
protected:
    void SetUp() override
    {
        PresetManagerTest::SetUp();
        openDefaultsOnly();
        preset = defaultPreset(141, 3);
        ASSERT_TRUE(preset);
    }
    void set(const QString &address, const QVariant &value)
    {
        ASSERT_TRUE(preset->contains(Tebik::TIAddr::fromString(address))) << address.toStdString();
        preset->setValue(Tebik::TIAddr::fromString(address), value);
    }

    std::unique_ptr<Tebik::DPreset> preset;
};

} // namespace

TEST(XoverTypeList, ListsEveryTypeWithItsTextAndValue)
{
    XoverTypeListModel model;
    ASSERT_EQ(model.rowCount(), 6);
    EXPECT_EQ(model.rowCount(model.index(2, 0)), 6) << "any parent";
    for (int row = 0; row < 6; ++row) {
        const QModelIndex index = model.index(row, 0);
        EXPECT_EQ(model.data(index, Qt::DisplayRole).toString(), QString::fromUtf8(kTypeRows[row].text)) << row;
        EXPECT_EQ(model.data(index, Qt::UserRole).toInt(), kTypeRows[row].type) << row;
        EXPECT_FALSE(model.data(index, Qt::ToolTipRole).isValid()) << row;
        EXPECT_TRUE(model.flags(index) & Qt::ItemIsEnabled) << row;
    }
    EXPECT_EQ(XoverTypeListModel::typeText(9), QStringLiteral("Off"));
    EXPECT_EQ(XoverTypeListModel::typeText(-1), QStringLiteral("Off"));
}

TEST(XoverTypeList, ARestrictedChoiceKeepsOffAndIirListedButDisabled)
{
    XoverTypeListModel model;
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
    model.setAllTypesAllowed(false);
    EXPECT_EQ(reset.count() + changed.count() + layout.count(), 0) << "nothing is announced";

    ASSERT_EQ(model.rowCount(), 6);
    for (int row = 0; row < 6; ++row) {
        const QModelIndex index = model.index(row, 0);
        EXPECT_EQ(bool(model.flags(index) & Qt::ItemIsEnabled), kTypeRows[row].enabledWhenRestricted) << row;
        EXPECT_TRUE(model.flags(index) & Qt::ItemIsSelectable) << row;
    }
    model.setAllTypesAllowed(true);
    EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsEnabled);
}

TEST(TargetPlotGrid, SpansTwentyHertzToTwentyKilohertzLogarithmically)
{
    const QList<double> &f = targetPlotFrequencies();
    ASSERT_EQ(f.size(), 1000);
    for (const int j : {0, 1, 333, 500, 998, 999})
        EXPECT_NEAR(f.at(j), 20.0 * std::exp(j * std::log(1000.0) / 999.0), 1e-9 * f.at(j)) << j;
}

TEST_F(CrossoverTargetCache, HoldsTheMagnitudeOfEveryOutputsCrossoverTarget)
{
    // Output 0 a fourth-order Butterworth low-pass at 800 Hz, output 1 a band
    // of the matching high-pass (the crossover point ties both edges) and a
    // third-order low-pass at 4 kHz; no overlap, so each target is its own band.
    set(QStringLiteral("/device/output[0]/crossover-fir/low-pass-only"), true);
    for (int k = 0; k < 2; ++k)
        set(QStringLiteral("/device/xover-lock[%1]/overlap-active").arg(k), false);
    const struct
    {
        const char *address;
        QVariant value;
    } edges[] = {
        {"/device/output[0]/crossover-fir/frequency[1]", 800.0},
        {"/device/output[0]/crossover-fir/characteristic[1]", 2},
        {"/device/output[0]/crossover-fir/order[1]", 4},
        {"/device/output[1]/crossover-fir/low-pass-only", false},
        {"/device/output[1]/crossover-fir/frequency[0]", 800.0},
        {"/device/output[1]/crossover-fir/characteristic[0]", 2},
        {"/device/output[1]/crossover-fir/order[0]", 4},
        {"/device/output[1]/crossover-fir/frequency[1]", 4000.0},
        {"/device/output[1]/crossover-fir/characteristic[1]", 2},
        {"/device/output[1]/crossover-fir/order[1]", 3},
    };
    for (const auto &edge : edges)
        set(QString::fromLatin1(edge.address), edge.value);

    const std::shared_ptr<const TargetFrCachedForPlot> cache = crossoverTargetsForPlot(preset.get());
    ASSERT_EQ(cache->size(), 3);
    const double fs = Tebik::sampleRateOf(preset.get());
    int checked = 0;
    for (int j = 0; j < 1000; ++j) {
        const double f = 20.0 * std::exp(j * std::log(1000.0) / 999.0);
        ASSERT_EQ(cache->at(0).size(), 1000);
        const double low = butterworthMagnitude(f, 800.0, 4, fs, false);
        const double band = butterworthMagnitude(f, 800.0, 4, fs, true) * butterworthMagnitude(f, 4000.0, 3, fs, false);
        EXPECT_NEAR(cache->at(0).at(j), low, 1e-6 + 1e-5 * low) << f;
        EXPECT_NEAR(cache->at(1).at(j), band, 1e-6 + 1e-5 * band) << f;
        ++checked;
    }
    EXPECT_EQ(checked, 1000);
    EXPECT_NEAR(cache->at(0).at(0), 1.0, 1e-6) << "passband";
}

TEST_F(CrossoverTargetCache, EqualsTheCrossoverTargetsWithOverlapEvaluatedOnTheirOwn)
{
    set(QStringLiteral("/device/xover-lock[0]/overlap-active"), true);
    set(QStringLiteral("/device/xover-lock[0]/overlap-ratio"), 0.3);
    set(QStringLiteral("/device/output[2]/crossover-fir/order[0]"), 6);

    const std::shared_ptr<const TargetFrCachedForPlot> cache = crossoverTargetsForPlot(preset.get());
    ASSERT_EQ(cache->size(), 3);
    for (int i = 0; i < 3; ++i) {
        const std::unique_ptr<Tebik::ChannelCrossoverTarget> target =
            Tebil::makeChannelCrossoverTarget(preset.get(), i, {});
        ASSERT_EQ(cache->at(i).size(), 1000);
        for (const int j : {0, 100, 420, 700, 999}) {
            const double f = 20.0 * std::exp(j * std::log(1000.0) / 999.0);
            const double expected = std::abs(target->response(2.0 * M_PI * f));
            EXPECT_NEAR(cache->at(i).at(j), expected, 1e-9 * (1.0 + expected)) << i << " " << j;
        }
    }
}

TEST(TargetFrCache, GivesNoSeriesWithoutAPresetOrOutputs)
{
    EXPECT_TRUE(crossoverTargetsForPlot(nullptr)->isEmpty());
    const TargetFrCachedForPlot flat = makeTargetFrCachedForPlot({nullptr});
    ASSERT_EQ(flat.size(), 1);
    ASSERT_EQ(flat.first().size(), 1000);
    for (const double value : flat.first())
        ASSERT_EQ(value, 1.0);
}
