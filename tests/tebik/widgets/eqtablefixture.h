/*
 * Builds small presets for the table and paste tests and reads them back. makeChannelDescription()
 * sets the rules, that is tags, ranges, defaults and child counts, and makeChannelPreset() fills a
 * preset made from such a description with a list of Band values. The address helpers are shared
 * by the filling code and the tests, so both mean the same item. The preset gets a plain pointer
 * to its description, so callers must keep the description alive for as long as they use the
 * preset.
 */
#pragma once
// A small channel preset description for the EQ and filter tables:
//
// configuration > device > samplerate[0..1], input[0..4]
//   input > eq[eqMin..eqMax] > {eqtype, frequency, gain, quality, active, is-special}
//           filter[0..4] > {active, filtertype, characteristic, frequency, order}

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QStringList>

#include <memory>

namespace WidgetsTest {

//! With \a looseTypes "eqtype" and "characteristic" are plain integers up
//! to 99, as an older description or a damaged file may give them.
//! \a Description may be a subclass with rules of its own.
template <class Description = Tebik::PresetDescription>
std::unique_ptr<Tebik::PresetDescription> makeChannelDescription(int eqMin = 0, int eqMax = 10,
                                                                 bool looseTypes = false)
{
    using Tebik::TreeItemDescription;
    // Created as Description but kept as the base class, so that overrides in a subclass, for
    // example of setValue(), take effect while callers need not know it.
    std::unique_ptr<Tebik::PresetDescription> pd = std::make_unique<Description>(nullptr);
    pd->setName(QStringLiteral("channel-test"));
    pd->setRootTag(QStringLiteral("configuration"));
    pd->setHasRoutingMatrix(false);
    // These five tags just group others and carry no value of their own, hence the type Void.
    for (const char *tag : {"configuration", "device", "input", "eq", "filter"})
        pd->addItemDescription(QString::fromLatin1(tag), QString::fromLatin1(tag), QMetaType::Void);
    auto number = [&pd](const char *tag, int type, double min, double max, const QVariant &def, const char *unit,
                        double factor) {
        TreeItemDescription *d = pd->addItemDescription(QString::fromLatin1(tag), QString::fromLatin1(tag), type);
        d->minimum = min;
        d->maximum = max;
        d->setDefaultValue(def);
        d->setUnit(QString::fromLatin1(unit));
        d->setTransformFactor(factor);
        return d;
    };
    number("samplerate", QMetaType::Double, 8000, 192000, 48000.0, "Hz", 1);
    number("frequency", QMetaType::Double, 10, 24000, 1000.0, "Hz", 10);
    // The last number is the transform factor. The table models' step goes with it: a factor of 10
    // for the gain gives steps of 0.1, and 100 for the quality gives 0.01.
    number("gain", QMetaType::Double, -30, 15, 0.0, "dB", 10);
    number("quality", QMetaType::Double, 0.1, 20, 1.0, "", 100);
    // Loose types keep the tags and the tree as they are and change just how "eqtype" and
    // "characteristic" are stored, so the same tests can write positions that have no name.
    const int enumType = looseTypes ? int(QMetaType::Int) : TreeItemDescription::EnumType;
    TreeItemDescription *eqtype = pd->addItemDescription(QStringLiteral("EQ-Type"), QStringLiteral("eqtype"), enumType);
    // The position in this list is the number the tests store: 4 is "Bell", 5 is "Low Shelf 6", 10
    // is the last. Reordering the list would change the meaning of every Band in the tests.
    eqtype->setValueList({QStringLiteral("Low Pass 6"), QStringLiteral("Low Pass 12"), QStringLiteral("High Pass 6"),
                          QStringLiteral("High Pass 12"), QStringLiteral("Bell"), QStringLiteral("Low Shelf 6"),
                          QStringLiteral("Low Shelf 12"), QStringLiteral("High Shelf 6"),
                          QStringLiteral("High Shelf 12"), QStringLiteral("Allpass 6"), QStringLiteral("Allpass 12")});
    eqtype->setDefaultValue(QStringLiteral("Bell"));
    // Without a list the type is a bare number whose default 4 matches "Bell". A maximum of 99
    // lets a test store 11, one past the last name.
    if (looseTypes) {
        eqtype->setValueList({});
        eqtype->setDefaultValue(4);
        eqtype->maximum = 99;
    }
    TreeItemDescription *filtertype = pd->addItemDescription(QStringLiteral("Filter Type"),
                                                             QStringLiteral("filtertype"), TreeItemDescription::EnumType);
    filtertype->setValueList({QStringLiteral("High Pass"), QStringLiteral("Low Pass")});
    filtertype->setDefaultValue(QStringLiteral("High Pass"));
    TreeItemDescription *characteristic = pd->addItemDescription(
        QStringLiteral("Characteristic"), QStringLiteral("characteristic"), enumType);
    // Positions 0 to 3 matter here too: the filter tests expect a different list of orders for
    // each of them.
    characteristic->setValueList({QStringLiteral("Critical"), QStringLiteral("Bessel"), QStringLiteral("Butterworth"),
                                  QStringLiteral("Linkwitz-Riley")});
    characteristic->setDefaultValue(QStringLiteral("Bessel"));
    if (looseTypes) {
        characteristic->setValueList({});
        characteristic->setDefaultValue(1);
        characteristic->maximum = 99;
    }
    TreeItemDescription *order = pd->addItemDescription(QStringLiteral("Order"), QStringLiteral("order"), QMetaType::Int);
    QStringList orders;
    // The orders are offered as the texts "1" to "16", while the item itself is an integer with
    // the matching range.
    for (int i = 1; i <= 16; ++i)
        orders.append(QString::number(i));
    order->setValueList(orders);
    order->minimum = 1;
    order->maximum = 16;
    order->setDefaultValue(2);
    TreeItemDescription *active = pd->addItemDescription(QStringLiteral("Active"), QStringLiteral("active"),
                                                         QMetaType::Bool);
    active->setDefaultValue(false);
    TreeItemDescription *special = pd->addItemDescription(QStringLiteral("Special Flag"), QStringLiteral("is-special"),
                                                          QMetaType::Bool);
    special->setDefaultValue(false);

    pd->connectChild(QStringLiteral("configuration"), QStringLiteral("device"), 1, 1);
    // The two numbers are the least and the greatest count. The sample rate may be missing, so a
    // preset starts without one until a test adds it, and the models then show the default of
    // 48000.
    pd->connectChild(QStringLiteral("device"), QStringLiteral("samplerate"), 0, 1);
    pd->connectChild(QStringLiteral("device"), QStringLiteral("input"), 0, 4);
    // Equal limits give a channel with a fixed number of bands, such as 8 and 8; different ones
    // let bands be added and removed.
    pd->connectChild(QStringLiteral("input"), QStringLiteral("eq"), eqMin, eqMax);
    pd->connectChild(QStringLiteral("input"), QStringLiteral("filter"), 0, 4);
    for (const char *tag : {"eqtype", "frequency", "gain", "quality", "active", "is-special"})
        pd->connectChild(QStringLiteral("eq"), QString::fromLatin1(tag), 1, 1);
    // "active" and "frequency" are used by bands and filters alike and have one description each,
    // so a change of range or default above affects both.
    for (const char *tag : {"active", "filtertype", "characteristic", "frequency", "order"})
        pd->connectChild(QStringLiteral("filter"), QString::fromLatin1(tag), 1, 1);
    return pd;
}

inline Tebik::TIAddr channelAddr(int i = 0)
{
    return Tebik::deviceInputAddr(i);
}

// Band and channel count from zero: bandAddr(2, "gain") is the gain of the third band in the first
// channel.
inline Tebik::TIAddr bandAddr(int band, const QString &tag, int channel = 0)
{
    return channelAddr(channel).child(QStringLiteral("eq"), band).child(tag);
}

// The tests fill this by position, as in Band{4, 5000, 0, 1, true}, so the order of the fields
// must stay, and a new one belongs at the end with a default.
struct Band
{
    // Position in the value list of "eqtype", not a name.
    int type;
    double frequency;
    double gain;
    double quality;
    bool active;
    bool special = false;
};

//! A preset whose first channel (of \a channels) holds the bands.
inline std::unique_ptr<Tebik::DPreset> makeChannelPreset(const Tebik::PresetDescription *description,
                                                         const QList<Band> &bands, int channels = 1)
{
    auto preset = std::make_unique<Tebik::DPreset>(description);
    // The order counts: first the channels, then the bands of the first channel, then their
    // values, because each step addresses items that the one before has created.
    preset->setChildCount(Tebik::TIAddr{QStringLiteral("device")}, QStringLiteral("input"), channels);
    preset->setChildCount(channelAddr(), QStringLiteral("eq"), int(bands.size()));
    for (int i = 0; i < bands.size(); ++i) {
        const Band &b = bands.at(i);
        preset->setValue(bandAddr(i, QStringLiteral("eqtype")), b.type);
        preset->setValue(bandAddr(i, QStringLiteral("frequency")), b.frequency);
        preset->setValue(bandAddr(i, QStringLiteral("gain")), b.gain);
        preset->setValue(bandAddr(i, QStringLiteral("quality")), b.quality);
        preset->setValue(bandAddr(i, QStringLiteral("active")), b.active);
        preset->setValue(bandAddr(i, QStringLiteral("is-special")), b.special);
    }
    return preset;
}

//! n bands with frequencies 100, 200, ... so that moves can be followed.
inline QList<Band> numberedBands(int n, bool active = true)
{
    QList<Band> bands;
    // The gain runs from 0 to 9 and starts again, which keeps it inside the range of -30 to 15 for
    // any n: the band at index 12 has 1300 Hz and 2 dB.
    for (int i = 0; i < n; ++i)
        bands.append(Band{4, 100.0 * (i + 1), double(i % 10), 1.0, active});
    return bands;
}

inline QList<double> frequencies(const Tebik::DPreset &preset, int channel = 0)
{
    QList<double> result;
    // Takes the count from the preset itself, so the length of the result also tells whether bands
    // were added or lost.
    const int n = preset.childCount(channelAddr(channel), QStringLiteral("eq"));
    for (int i = 0; i < n; ++i)
        result.append(preset.value(bandAddr(i, QStringLiteral("frequency"), channel)).toDouble());
    return result;
}

} // namespace WidgetsTest
