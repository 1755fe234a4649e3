/*
 * Builds a small crossover preset in memory for the tests. The constructor registers one
 * description per tag, then links the tags into a tree with a smallest and largest child count per
 * link, and creates the preset from the finished description last. After that, addOutput grows the
 * tree by one output band and returns its address, and addEq takes that address to hang an
 * equaliser under the band. The tests hand the preset pointer and the address to the code they
 * check, so the fixture object has to outlive whatever still uses them.
 */
#pragma once

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <memory>

namespace ZuvTest {

/*!
 * A small developer preset: configuration > device > {samplerate,
 * output[0..3] > crossover-fir > {low-pass-only, characteristic[2], order[2],
 * frequency[2], eq[0..3] > {eqtype, frequency, gain, quality, active}}}.
 * "characteristic" lists a fifth value that no filter knows.
 */
class CrossoverPreset
{
public:
    explicit CrossoverPreset(int sampleRate = 48000)
    {
        d.setRootTag(QStringLiteral("configuration"));
        d.setHasRoutingMatrix(false);
        add("configuration", QMetaType::Void);
        add("device", QMetaType::Void);
        auto *rate = add("samplerate", QMetaType::Int);
        rate->setValueList({QStringLiteral("44100"), QStringLiteral("48000"), QStringLiteral("96000")});
        // The rate goes in as text because the value list holds strings; nothing here checks that
        // it is one of the three listed rates.
        rate->setDefaultValue(QString::number(sampleRate));
        add("output", QMetaType::Void);
        add("crossover-fir", QMetaType::Void);
        add("low-pass-only", QMetaType::Bool);
        auto *characteristic = add("characteristic", TreeItemDescriptionEnum);
        characteristic->setValueList({QStringLiteral("Critical"), QStringLiteral("Bessel"),
                                      QStringLiteral("Butterworth"), QStringLiteral("Linkwitz-Riley"),
                                      QStringLiteral("Elliptic")});
        characteristic->setDefaultValue(QStringLiteral("Butterworth"));
        auto *order = add("order", QMetaType::Int);
        QStringList orders;
        for (int i = 1; i <= 16; ++i)
            orders << QString::number(i);
        order->setValueList(orders);
        order->setDefaultValue(QStringLiteral("2"));
        // One description serves two places, the band edges under "crossover-fir" and the centre
        // frequency under "eq", so a change to its limits or default reaches both.
        auto *frequency = add("frequency", QMetaType::Double);
        frequency->setTransformFactor(2);
        frequency->minimum = 20;
        frequency->maximum = 24000;
        frequency->setDefaultValue(1000.0);
        add("eq", QMetaType::Void);
        auto *eqtype = add("eqtype", QMetaType::Int);
        eqtype->setDefaultValue(4);
        auto *gain = add("gain", QMetaType::Double);
        gain->setTransformFactor(10000);
        gain->minimum = -80;
        gain->maximum = 20;
        auto *quality = add("quality", QMetaType::Double);
        quality->setTransformFactor(400);
        quality->setDefaultValue(0.7);
        add("active", QMetaType::Bool);

        // The two numbers are the smallest and largest child count. Children with a minimum above
        // zero are expected to exist as soon as their parent does: addOutput reads "crossover-fir"
        // and both entries of each pair without adding them.
        d.connectChild(QStringLiteral("configuration"), QStringLiteral("device"), 1, 1);
        d.connectChild(QStringLiteral("device"), QStringLiteral("samplerate"), 1, 1);
        d.connectChild(QStringLiteral("device"), QStringLiteral("output"), 0, 4);
        d.connectChild(QStringLiteral("output"), QStringLiteral("crossover-fir"), 1, 1);
        d.connectChild(QStringLiteral("crossover-fir"), QStringLiteral("low-pass-only"), 1, 1);
        d.connectChild(QStringLiteral("crossover-fir"), QStringLiteral("characteristic"), 2, 2);
        d.connectChild(QStringLiteral("crossover-fir"), QStringLiteral("order"), 2, 2);
        d.connectChild(QStringLiteral("crossover-fir"), QStringLiteral("frequency"), 2, 2);
        d.connectChild(QStringLiteral("crossover-fir"), QStringLiteral("eq"), 0, 4);
        for (const char *tag : {"eqtype", "frequency", "gain", "quality", "active"})
            d.connectChild(QStringLiteral("eq"), QString::fromLatin1(tag), 1, 1);

        // Comes last because the preset works from the description by address, so all tags and
        // links have to be in place first.
        preset = std::make_unique<Tebik::DPreset>(&d);
    }

    //! Adds an output (characteristic: 0 Critical ... 3 Linkwitz-Riley, 4 unknown to filters) with the band [lowFrequency, highFrequency]; returns its "crossover-fir" address.
    Tebik::TIAddr addOutput(double lowFrequency, double highFrequency, int order = 4,
                            int characteristic = 3, bool lowPassOnly = false)
    {
        Tebik::TreeItem *output = preset->deviceItem()->addChild(QStringLiteral("output"));
        // The new output is taken to be the last one, so its index is the count less one: 0 after
        // the first call, 1 after the second.
        const int index = preset->deviceItem()->childCount(QStringLiteral("output")) - 1;
        Tebik::TreeItem *xfir = output->child(QStringLiteral("crossover-fir"));
        xfir->setChildValue(QStringLiteral("low-pass-only"), lowPassOnly);
        // Entry 0 is the lower edge and entry 1 the upper. Both get the same characteristic and
        // order; only the frequency differs.
        for (int e = 0; e < 2; ++e) {
            xfir->child(QStringLiteral("characteristic"), e)->setValue(characteristic);
            xfir->child(QStringLiteral("order"), e)->setValue(QString::number(order));
            xfir->child(QStringLiteral("frequency"), e)->setValue(e == 0 ? lowFrequency : highFrequency);
        }
        return Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("output"), index,
                             QStringLiteral("crossover-fir")};
    }

    // The address has to name an existing band, since the item found is used without a null check.
    // Pass what addOutput returned.
    Tebik::TreeItem *addEq(const Tebik::TIAddr &xfir, int type, double frequency, double gain, double quality,
                           bool active)
    {
        Tebik::TreeItem *eq = preset->item(xfir)->addChild(QStringLiteral("eq"));
        eq->setChildValue(QStringLiteral("eqtype"), type);
        eq->setChildValue(QStringLiteral("frequency"), frequency);
        eq->setChildValue(QStringLiteral("gain"), gain);
        eq->setChildValue(QStringLiteral("quality"), quality);
        eq->setChildValue(QStringLiteral("active"), active);
        return eq;
    }

    // Declared before the preset, so it is constructed first and destroyed last; the preset holds
    // on to a description that is still alive.
    Tebik::PresetDescription d;
    std::unique_ptr<Tebik::DPreset> preset;

private:
    // Gives the enum type as a plain int, so that add() can take it beside the QMetaType ids.
    static constexpr int TreeItemDescriptionEnum = Tebik::TreeItemDescription::EnumType;

    // Registers the tag under both name arguments and returns the description, on which the
    // constructor then sets lists, limits and defaults.
    Tebik::TreeItemDescription *add(const char *tag, int type)
    {
        const QString t = QString::fromLatin1(tag);
        return d.addItemDescription(t, t, type);
    }
};

} // namespace ZuvTest
