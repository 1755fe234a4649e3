/*
 * Builds a small preset description in memory and offers helpers that set up and read back presets
 * of that shape, so a test can compare routing before and after an operation. The description
 * fixes tags, value ranges and child counts, and the address helpers point into trees built to it.
 * setRouting decides how many inputs and outputs exist, after which nameInputs can label the
 * inputs; refsOf and inputNames turn the outcome back into plain lists. The preset passed in is
 * the only state the helpers share.
 */
#pragma once
// A DA global preset description built in code for the routing, mute and
// crossover reference tests:
//
// configuration > device > name, amp[0..10]
//   input[0..10]  > name[0..1], mute, inputtype, eq[0..24] > {eqtype, frequency, gain, quality, active},
//                   speaker-preset-ref > {product-line-id, speaker-component-id, preset-id}
//   output[0..10] > input-ref, speaker-component-channel-id, amp-ref, amp-channel, mute, eq[0..30]

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/tiaddr.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/preset/tree/treeitemdescription.h"

#include <QList>
#include <QStringList>

#include <memory>

namespace ZuvTest {

// Registers the tags first and links them into a tree afterwards, so each tag named in a
// connectChild call already has an item description. The caller owns the result.
inline std::unique_ptr<Tebik::PresetDescription> makeDaGlobalDescription()
{
    using Tebik::TreeItemDescription;
    auto pd = std::make_unique<Tebik::PresetDescription>(nullptr);
    pd->setName(QStringLiteral("da-global-test"));
    pd->setRootTag(QStringLiteral("configuration"));
    // Void marks structural items that carry no value. amp gets no children below, so only the
    // number of amps matters to a test.
    for (const char *tag : {"configuration", "device", "input", "output", "amp", "eq", "speaker-preset-ref"})
        pd->addItemDescription(QString::fromLatin1(tag), QString::fromLatin1(tag), QMetaType::Void);
    for (const char *tag : {"name", "product-line-id", "speaker-component-id", "preset-id"}) {
        TreeItemDescription *d = pd->addItemDescription(QString::fromLatin1(tag), QString::fromLatin1(tag),
                                                        QMetaType::QString);
        d->maximum = 31;
    }
    // The lambda refers to the local pd, so it can be used only inside this function.
    auto intItem = [&pd](const char *tag, double min, double max, int def) {
        TreeItemDescription *d = pd->addItemDescription(QString::fromLatin1(tag), QString::fromLatin1(tag),
                                                        QMetaType::Int);
        d->minimum = min;
        d->maximum = max;
        d->setDefaultValue(def);
    };
    // 255 lies beyond the indexes this tree allows, since inputs and amps stop at 10 each, so as a
    // default it cannot be mistaken for a real input or amplifier.
    intItem("input-ref", 0, 255, 255);
    intItem("amp-ref", 0, 255, 255);
    intItem("amp-channel", 0, 255, 0);
    intItem("speaker-component-channel-id", 0, 255, 0);
    intItem("eqtype", 0, 10, 4);
    intItem("inputtype", 0, 39, 3);
    // Here the two names differ in case; the connectChild calls use the second, lower-case one.
    pd->addItemDescription(QStringLiteral("Mute"), QStringLiteral("mute"), QMetaType::Bool);
    pd->addItemDescription(QStringLiteral("Active"), QStringLiteral("active"), QMetaType::Bool);
    // One wide range serves all three tags: -100 leaves room for negative gains and 30000 for
    // frequencies.
    for (const char *tag : {"frequency", "gain", "quality"}) {
        TreeItemDescription *d = pd->addItemDescription(QString::fromLatin1(tag), QString::fromLatin1(tag),
                                                        QMetaType::Double);
        d->minimum = -100;
        d->maximum = 30000;
        d->setTransformFactor(100);
        d->setDefaultValue(1.0);
    }

    // The last two arguments are the least and the greatest number of children: 1, 1 makes a child
    // mandatory, while 0, 10 leaves the count to the test.
    pd->connectChild(QStringLiteral("configuration"), QStringLiteral("device"), 1, 1);
    pd->connectChild(QStringLiteral("device"), QStringLiteral("name"), 1, 1);
    pd->connectChild(QStringLiteral("device"), QStringLiteral("input"), 0, 10);
    pd->connectChild(QStringLiteral("device"), QStringLiteral("output"), 0, 10);
    pd->connectChild(QStringLiteral("device"), QStringLiteral("amp"), 0, 10);
    pd->connectChild(QStringLiteral("input"), QStringLiteral("name"), 0, 1);
    pd->connectChild(QStringLiteral("input"), QStringLiteral("mute"), 1, 1);
    pd->connectChild(QStringLiteral("input"), QStringLiteral("inputtype"), 1, 1);
    pd->connectChild(QStringLiteral("input"), QStringLiteral("eq"), 0, 24);
    pd->connectChild(QStringLiteral("input"), QStringLiteral("speaker-preset-ref"), 1, 1);
    for (const char *tag : {"product-line-id", "speaker-component-id", "preset-id"})
        pd->connectChild(QStringLiteral("speaker-preset-ref"), QString::fromLatin1(tag), 1, 1);
    for (const char *tag : {"input-ref", "speaker-component-channel-id", "amp-ref", "amp-channel", "mute"})
        pd->connectChild(QStringLiteral("output"), QString::fromLatin1(tag), 1, 1);
    pd->connectChild(QStringLiteral("output"), QStringLiteral("eq"), 0, 30);
    for (const char *tag : {"eqtype", "frequency", "gain", "quality", "active"})
        pd->connectChild(QStringLiteral("eq"), QString::fromLatin1(tag), 1, 1);
    return pd;
}

inline Tebik::TIAddr deviceAddr() { return Tebik::TIAddr{QStringLiteral("device")}; }
inline Tebik::TIAddr inAddr(int i) { return Tebik::deviceInputAddr(i); }
inline Tebik::TIAddr outAddr(int j) { return Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("output"), j}; }

//! A preset with the given number of inputs and one output per reference.
inline void setRouting(Tebik::DPreset &preset, int inputs, const QList<int> &refs)
{
    // The outputs have to exist before their references are written. With 3 inputs and refs {2, 2,
    // 255}, outputs 0 and 1 are fed by input 2 and output 2 is unrouted. References are stored
    // without a check against the input count, and an empty list gives zero outputs.
    preset.setChildCount(deviceAddr(), QStringLiteral("input"), inputs);
    preset.setChildCount(deviceAddr(), QStringLiteral("output"), int(refs.size()));
    for (int j = 0; j < refs.size(); ++j)
        preset.setValue(outAddr(j).child(QStringLiteral("input-ref")), refs.at(j));
}

// Entry j is the reference of output j, so the result compares directly with the list given to
// setRouting.
inline QList<int> refsOf(const Tebik::DPreset &preset)
{
    QList<int> refs;
    const int n = preset.childCount(deviceAddr(), QStringLiteral("output"));
    for (int j = 0; j < n; ++j)
        refs.append(preset.value(outAddr(j).child(QStringLiteral("input-ref"))).toInt());
    return refs;
}

//! Names the inputs "in0", "in1", ... so moves can be followed.
inline void nameInputs(Tebik::DPreset &preset)
{
    const int n = preset.childCount(deviceAddr(), QStringLiteral("input"));
    for (int i = 0; i < n; ++i) {
        // A name is optional on an input, so the child is added before its value is set. This
        // expects inputs that have no name yet.
        preset.item(inAddr(i))->addChild(QStringLiteral("name"));
        preset.setValue(inAddr(i).child(QStringLiteral("name")), QStringLiteral("in%1").arg(i));
    }
}

inline QStringList inputNames(const Tebik::DPreset &preset)
{
    QStringList names;
    const int n = preset.childCount(deviceAddr(), QStringLiteral("input"));
    for (int i = 0; i < n; ++i) {
        const Tebik::TIAddr name = inAddr(i).child(QStringLiteral("name"));
        // An unnamed input yields a null string instead of being skipped, so position i still
        // means input i.
        names.append(preset.contains(name) ? preset.value(name).toString() : QString());
    }
    return names;
}

} // namespace ZuvTest
