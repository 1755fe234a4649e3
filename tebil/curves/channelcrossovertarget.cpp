#include "tebil/curves/channelcrossovertarget.h"

#include "tebil/db/models/measurementlistmodel.h"
#include "tebil/devpresets/rules/inputrouting.h"

#include "tebik/config/presettreefunctions.h"
#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/filters/bypassfilter.h"
#include "tebik/dsp/design/crossovertarget.h"
#include "tebik/dsp/filters/itemfilters.h"
#include "tebik/dsp/filters/measuredfilter.h"
#include "tebik/dsp/filters/serialfilter.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/signal/samplerate.h"
#include "tebik/preset/tree/treeitem.h"

#include <cmath>
#include <stdexcept>

namespace Tebil {

namespace {

Tebik::TIAddr lockAddr(int k)
{
    return Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("xover-lock"), k};
}

} // namespace

Tebik::TIAddr findXoverLock(const Tebik::DPreset &preset, int output, int side)
{
    const QString pattern = QStringLiteral("/device/xover-lock[*]/output-map[%1]").arg(1 - side);
    const QVariantList values = Tebik::valuesUnder(preset, Tebik::TIBAList::fromString(pattern));
    for (int k = 0; k < values.size(); ++k)
        if (values.at(k) == QVariant(output))
            return lockAddr(k);
    return {};
}

Tebik::TIAddr xoverLockPartnerFirAddr(const Tebik::DPreset &preset, const Tebik::TIAddr &lock, int side)
{
    const int p = preset.value(lock.child(QStringLiteral("output-map"), side == 0 ? 0 : 1)).toInt();
    return Tebik::deviceOutputAddr(p).child(QStringLiteral("crossover-fir"));
}

std::vector<std::shared_ptr<Tebik::Filter>> makeInputTargetFilters(const Tebik::DPreset &preset,
                                                                   const MeasurementListModel *targetCurves)
{
    const double fs = Tebik::sampleRateOf(&preset);
    const Tebik::TreeItem *device = preset.deviceItem();
    const int n = device->childCount(QStringLiteral("input"));
    std::vector<std::shared_ptr<Tebik::Filter>> filters;
    filters.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const Tebik::TreeItem *gt =
            device->child(QStringLiteral("input"), i)->findChild(QStringLiteral("global-fir-target"));
        if (!gt) {
            filters.push_back(std::make_shared<Tebik::BypassFilter>(Tebik::standardGrid()));
            continue;
        }
        auto chain = std::make_shared<Tebik::SerialFilter>(Tebik::standardGrid());
        for (const Tebik::TreeItem *band : gt->children(QStringLiteral("eq")))
            if (band->childValue(QStringLiteral("active")).toBool())
                chain->appendFilter(std::shared_ptr<Tebik::Filter>(Tebik::eqBiquadFromItem(band, fs)));
        const Tebik::TreeItem *idItem = gt->findChild(QStringLiteral("measurement-id"));
        const int m = idItem ? idItem->value().toInt() : 0;
        if (m != 0 && targetCurves) {
            Tebik::ComplexCurve curve = targetCurves->curve(m);
            const Tebik::TreeItem *gainItem = gt->findChild(QStringLiteral("offset-gain"));
            const float g = gainItem ? gainItem->value().toFloat() : 0.0f;
            const float scale = std::exp(g * 0.115129255f);
            for (auto &v : curve.values)
                v *= scale;
            chain->appendFilter(std::make_shared<Tebik::MeasuredFilter>(curve));
        }
        filters.push_back(chain);
    }
    return filters;
}

std::unique_ptr<Tebik::ChannelCrossoverTarget>
makeChannelCrossoverTarget(Tebik::DPreset *preset, int output,
                           const std::vector<std::shared_ptr<Tebik::Filter>> &inputTargets)
{
    const Tebik::TIAddr out = Tebik::deviceOutputAddr(output);
    const QList<Tebik::TIAddr> feeding = inputsFeedingOutput(*preset, out);
    auto target = std::make_unique<Tebik::ChannelCrossoverTarget>(preset, out.child(QStringLiteral("crossover-fir")));

    // The lock where this output is the upper member ties it to its lower
    // neighbour with the lock's ratio; the other to its upper neighbour with
    // the rest of it.
    for (int side : {0, 1}) {
        const Tebik::TIAddr lock = findXoverLock(*preset, output, side);
        if (lock.isEmpty())
            continue;
        const bool active = preset->value(lock.child(QStringLiteral("overlap-active"))).toBool();
        const Tebik::TIAddr partner = xoverLockPartnerFirAddr(*preset, lock, side);
        if (!active || !preset->contains(partner))
            continue;
        const double ratio = preset->value(lock.child(QStringLiteral("overlap-ratio"))).toDouble();
        if (side == 0)
            target->setLowerNeighbour(partner, ratio);
        else
            target->setUpperNeighbour(partner, 1.0 - ratio);
    }

    if (!feeding.isEmpty() && !inputTargets.empty()) {
        const int k = feeding.first().last().index;
        if (k < 0 || std::size_t(k) >= inputTargets.size())
            throw std::out_of_range("input target index out of range");
        target->setExtraFilter(inputTargets.at(std::size_t(k)));
    }
    return target;
}

} // namespace Tebil
