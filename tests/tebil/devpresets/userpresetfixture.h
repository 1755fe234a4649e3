#pragma once
// User presets and the developer base presets they build on, from the real
// repository with both description classes registered.

#include "devpresetfixture.h"

#include "tebil/devpresets/userpresets/userpresetcontext.h"

namespace DevPresetTest {

class UserPresets : public DevPresets
{
protected:
    static void SetUpTestSuite();

    //! A default user preset (6501) with the test's user preset context.
    std::unique_ptr<Tebik::DPreset> userPreset() const;
    /*!
     * Gives the channel of a base preset one eq (or filter) per character of
     * flags, released ('s') or not ('-'), by tree writes. maxOrders, when
     * given, sets the max-order of each filter in turn.
     */
    static void shapeEqs(Tebik::DPreset &base, const char *channel, const char *flags);
    static void shapeFilters(Tebik::DPreset &base, const char *channel, const char *flags,
                             const QList<int> &maxOrders = {});
    //! A base preset with the given numbers of inputs and outputs and nothing released.
    std::unique_ptr<Tebik::DPreset> basePreset(int inputs, int outputs);

    std::shared_ptr<Tebil::UserPresetContext> mUserContext = std::make_shared<Tebil::UserPresetContext>();
};

} // namespace DevPresetTest
