#pragma once
// Amplifier presets of the real configuration repository whose channels use
// crossover presets of a chosen number of ways, for the routing tables' tests.

#include "archivefixture.h"

#include "tebik/binpreset/infolists/xoverpresetinfoprovider.h"
#include "tebik/binpreset/infolists/xoverpresetrefs.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/tree/dpreset.h"

#include <memory>

namespace {

using Tebik::TIAddr;

inline QString octag(const char *t)
{
    return QString::fromLatin1(t);
}

//! Crossover presets whose id names their way count: "w1" .. "w5".
class WaysProvider : public Tebik::XoverPresetInfoProvider
{
public:
    Info presetInfo(const Tebik::XoverPresetId &id) const override
    {
        Info info;
        if (id.presetId.startsWith(QLatin1Char('w'))) {
            const int n = id.presetId.mid(1).toInt();
            for (int w = 0; w < n; ++w)
                info.channelCategories.append(w + 1);
        }
        return info;
    }
};

/*!
 * A four-output amplifier preset with one channel per entry of ways (the
 * crossover preset "w<n>", or an unknown one for 0), named "C0", "C1", ...;
 * the outputs refer to the channels of refs (255 none), way 0 everywhere.
 */
inline std::unique_ptr<Tebik::DPreset> routedPreset(const QList<int> &ways, const QList<int> &refs)
{
    std::unique_ptr<Tebik::DPreset> preset = Tebil::createDefaultPresetForType(
        &ArchiveFixture::repository(), Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(176), {1}));
    preset->setChildCount(TIAddr{octag("device")}, octag("input"), ways.size());
    for (int i = 0; i < ways.size(); ++i) {
        preset->setValue(Tebik::deviceInputAddr(i).child(octag("name")), QStringLiteral("C%1").arg(i));
        Tebil::writeSpeakerPresetRef(*preset, Tebik::deviceInputAddr(i).child(octag("speaker-preset-ref")),
                                     {ways.at(i) ? QStringLiteral("w%1").arg(ways.at(i)) : QStringLiteral("x"),
                                      QStringLiteral("spk"), QStringLiteral("line")});
    }
    for (int k = 0; k < Tebik::deviceOutputCount(*preset); ++k) {
        preset->setValue(Tebik::deviceOutputAddr(k).child(octag("input-ref")), refs.value(k, 255));
        preset->setValue(Tebik::deviceOutputAddr(k).child(octag("speaker-component-channel-id")), 0);
        preset->setValue(Tebik::deviceOutputAddr(k).child(octag("mute")), false);
    }
    return preset;
}

} // namespace
