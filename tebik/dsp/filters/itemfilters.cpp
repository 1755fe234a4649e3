/*
 * Turns preset tree items into filter objects and moves FIR taps between an item's list value and
 * a filter. Parameters are read from child items by tag and handed to the filter constructors,
 * mostly with a grid derived from fs. filterFromItem picks a builder by activity and tag.
 * inputChainFromItem calls the builders directly, so an inactive child is left out there instead
 * of becoming a bypass. Loading and storing taps both reverse their order, so a stored list of two
 * or more taps reads back unchanged.
 */
#include "tebik/dsp/filters/itemfilters.h"

#include "tebik/dsp/filters/biquadfilter.h"
#include "tebik/dsp/filters/bypassfilter.h"
#include "tebik/dsp/delaytime.h"
#include "tebik/dsp/kernels/dspmath.h"
#include "tebik/dsp/filters/firfilter.h"
#include "tebik/dsp/filters/gaindelayphasefilter.h"
#include "tebik/dsp/filters/iirfilter.h"
#include "tebik/dsp/filters/serialfilter.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <algorithm>
#include <cmath>

namespace Tebik {

namespace {

// 8192 equal steps plus one, so that both 0 and the Nyquist frequency are grid points.
constexpr quint64 kItemGridPoints = 8193;
// ln(10) / 20: dB to the exponent of a linear gain.
constexpr double kDbToNeper = 0.1151292546497023;
// Passed to DelayTime with delays given in units; turning a distance into a time needs the speed
// of sound, which depends on temperature.
constexpr double kRoomTemperature = 20.0;

int checkedEnum(const TreeItem *item, const QString &tag, unsigned maximum)
{
    const int value = item->childValue(tag).toInt();
    // The cast makes one comparison reject both ends: -1 becomes the largest unsigned value and so
    // exceeds any small maximum.
    if (static_cast<unsigned>(value) > maximum)
        throw TreeItemDataOutOfRange(value, tag);
    return value;
}

bool isActive(const TreeItem *item)
{
    return item->childValue(QStringLiteral("active")).toBool();
}

// The 8193-point grid up to the Nyquist frequency of fs.
SamplingMetaData itemFilterGrid(double fs)
{
    // The step is angular: at fs = 48000 it is about 18.41 rad/s (2.93 Hz), and point 8192 lies at
    // fs * pi, which is 24000 Hz.
    return SamplingMetaData(fs, kItemGridPoints, fs * kPi / 8192.0, 0.0);
}

} // namespace

QList<float> floatList(const QVariant &value)
{
    if (value.userType() == floatVectorTypeId())
        return value.value<FloatVector>();
    // toList also splits a string list into variants, so number texts go through the same toFloat
    // loop; a text that is no number becomes 0.
    if (value.userType() == QMetaType::QVariantList || value.userType() == QMetaType::QStringList) {
        QList<float> list;
        const QVariantList items = value.toList();
        list.reserve(items.size());
        for (const QVariant &v : items)
            list.append(v.toFloat());
        return list;
    }
    // A type without a conversion yields an empty vector here, not an error; firFilterFromItem
    // then builds the identity.
    return value.value<FloatVector>();
}

std::unique_ptr<Filter> filterFromItem(const TreeItem *item, double fs)
{
    // Tested before the tag, so the parameters of an inactive item are not read and cannot throw.
    if (!isActive(item))
        return std::make_unique<BypassFilter>(standardGrid());
    if (item->xmlTag() == QLatin1String("eq"))
        return eqBiquadFromItem(item, fs);
    return crossoverIirFromItem(item, fs);
}

std::unique_ptr<BiquadFilter> eqBiquadFromItem(const TreeItem *item, double fs)
{
    // Of the four parameters only eqtype is range-checked here; the others reach the constructor
    // as read.
    const int type = checkedEnum(item, QStringLiteral("eqtype"), 10);
    const double frequency = item->childValue(QStringLiteral("frequency")).toDouble();
    const double gain = item->childValue(QStringLiteral("gain")).toDouble();
    const double quality = item->childValue(QStringLiteral("quality")).toDouble();
    return std::make_unique<BiquadFilter>(frequency, type, quality, gain, itemFilterGrid(fs));
}

std::unique_ptr<IirFilter> crossoverIirFromItem(const TreeItem *item, double fs)
{
    const int passType = checkedEnum(item, QStringLiteral("filtertype"), 1);
    const double frequency = item->childValue(QStringLiteral("frequency")).toDouble();
    const TreeItem *characteristicItem = item->child(QStringLiteral("characteristic"));
    // The stored value is translated by the item's description into the integer that IirFilter
    // compares with CrossoverCharacteristic.
    const int characteristic = characteristicItem->description()->binaryValue(characteristicItem->value());
    // "order" lists the orders themselves: the value is the order, not a list position.
    const int order = item->childValue(QStringLiteral("order")).toInt();
    return std::make_unique<IirFilter>(frequency, passType, characteristic, order, itemFilterGrid(fs));
}

std::unique_ptr<GainDelayPhaseFilter> gainDelayPhaseFromItem(const TreeItem *item, double fs)
{
    double delay = 0.0;
    if (const TreeItem *d = item->findChild(QStringLiteral("delay"))) {
        // A plain delay counts samples: 48 at 48000 Hz gives 0.001 s. It takes precedence when
        // both kinds of delay child exist.
        delay = d->value().toDouble() / fs;
    } else if (const TreeItem *d = item->findChild(QStringLiteral("delay-with-unit"))) {
        const int unit = d->childValue(QStringLiteral("delay-unit")).toInt();
        const double value = d->childValue(QStringLiteral("delay-num")).toDouble();
        delay = DelayTime(value, unit == 0 ? DelayUnit::Milliseconds : DelayUnit::Millimetres, kRoomTemperature, fs)
                    .seconds;
    }

    double gainDb = 0.0;
    if (const TreeItem *g = item->findChild(QStringLiteral("gain")))
        gainDb = g->value().toDouble();
    // Equals 10^(gainDb / 20): -6 dB gives about 0.501, and a missing gain child leaves 0 dB, a
    // factor of exactly 1.
    const double gain = std::exp(gainDb * kDbToNeper);

    double phase = 0.0;
    // A phase of pi is a factor of -1, which inverts the polarity at all frequencies alike.
    if (const TreeItem *p = item->findChild(QStringLiteral("phase-inversion")); p && p->value().toBool())
        phase = kPi;

    return std::make_unique<GainDelayPhaseFilter>(itemFilterGrid(fs), delay, gain, phase);
}

std::unique_ptr<SerialFilter> inputChainFromItem(const TreeItem *item, double fs)
{
    // The chain has the standard grid although its children use the grid of fs;
    // SerialFilter::response asks them by angular frequency, not by grid index.
    auto chain = std::make_unique<SerialFilter>(standardGrid());
    const QList<TreeItem *> eqs = item->children(QStringLiteral("eq"));
    for (const TreeItem *eq : eqs) {
        if (isActive(eq))
            chain->appendFilter(eqBiquadFromItem(eq, fs));
    }
    const QList<TreeItem *> filters = item->children(QStringLiteral("filter"));
    for (const TreeItem *filter : filters) {
        if (isActive(filter))
            chain->appendFilter(crossoverIirFromItem(filter, fs));
    }
    // Appended unconditionally, so the chain has at least this child and it is the last one.
    chain->appendFilter(gainDelayPhaseFromItem(item, fs));
    return chain;
}

std::unique_ptr<FirFilter> firFilterFromItem(const TreeItem *item, const SamplingMetaData &grid, bool zeroLatency)
{
    QList<float> list = floatList(item->value());
    // Handled before firFromTaps, and with latency 0 whatever zeroLatency says.
    if (list.isEmpty())
        return makeIdentityFir(1, grid);
    // The item holds the last tap first.
    std::vector<float> taps(list.crbegin(), list.crend());
    return firFromTaps(taps, grid, zeroLatency);
}

void storeFirTaps(const FirFilter *fir, TreeItem *item)
{
    FloatVector list;
    // The one-tap identity built for an empty item is thus stored as an empty list again.
    if (fir && fir->taps().size() >= 2) {
        const std::vector<float> &taps = fir->taps();
        list.reserve(static_cast<int>(taps.size()));
        std::copy(taps.crbegin(), taps.crend(), std::back_inserter(list));
    }
    // Also runs for the empty list, so taps stored earlier are cleared.
    item->setValue(QVariant::fromValue(list));
}

} // namespace Tebik
