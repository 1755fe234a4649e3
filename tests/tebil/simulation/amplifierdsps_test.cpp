// The DSP table of the first-generation amplifiers of a working scenario, on
// the DSP definition the amplifier world installs (vendor 4, type 65, model 7).

#include "tebil/simulation/amplifierfilterchains.h"

#include "tebil/devpresets/rules/outputstructure.h"

#include "tebik/config/amplifiercharacteristic.h"

#include "amplifierworld.h"
#include "logcapture.h"

#include <gtest/gtest.h>

namespace {

// Adds first-generation amplifiers to the world; only name and model vary, so a test chooses
// through the model whether the installed definition applies.
class AmplifierDsps : public AmplifierWorld::World
{
protected:
    // Gives null when the added device is not an amplifier object, which is why the test asserts
    // both results before using them.
    Tebil::AmplifierObject *addAmplifier(const QString &name, int model)
    {
        return qobject_cast<Tebil::AmplifierObject *>(addDevice(
            0, name, {{"device_type_id", 65}, {"vendor_id", 4}, {"model_id", model}, {"user_preset", userPresetXml(0)}}));
    }
};

TEST_F(AmplifierDsps, EveryAmplifierWithAPresetGetsItsDspAndTheOthersAreLeftOut)
{
    installDefinition();
    Tebil::AmplifierObject *known = addAmplifier(QStringLiteral("Known"), 7);
    // Model 9 is not covered by the definition, so this amplifier has no preset and is expected to
    // be reported and skipped without failing the whole table.
    Tebil::AmplifierObject *unknown = addAmplifier(QStringLiteral("Unknown"), 9);
    ASSERT_TRUE(known);
    ASSERT_TRUE(unknown);

    // The capture starts before the table is built, as the messages checked below are written
    // during that call.
    ZuvTest::LogCapture log;
    const Tebil::AmpDspTable table = Tebil::amplifierDsps({known, unknown}, true);
    ASSERT_EQ(table.size(), 1);
    ASSERT_TRUE(table.contains(known));
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("No preset for amp \"Unknown\"")))
        << log.lines().join('\n').toStdString();

    const Tebil::AmpDsp &entry = table.value(known);
    ASSERT_TRUE(entry.preset);
    EXPECT_NE(entry.preset.get(), known->dspPreset()) << "the DSP keeps its own patched preset";
    // Type 65 has one power table: one DSP output per hardware output.
    EXPECT_EQ(entry.dsp.internal->outputFilters.size(), std::size_t(Tebil::maxOutputCount(*entry.preset)));
    EXPECT_EQ(entry.dsp.internal->outputLimits.size(), entry.dsp.internal->outputFilters.size());
    const std::size_t inputs = entry.dsp.internal->inputFilters.size();
    ASSERT_EQ(entry.dsp.internal->inputLimits.size(), inputs);
    // The input types are not fixed here, so both limits are accepted: 0 for a digital input, or
    // -0.15 - 2.218 = about -2.368 for an analog one. The tolerance allows for rounding in the
    // subtraction.
    for (double clip : entry.dsp.internal->inputLimits)
        EXPECT_TRUE(clip == 0.0 || std::abs(clip - (-0.15 - 2.218487487657987)) < 1e-12) << clip;
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("for \"Known\"")));
}

} // namespace
