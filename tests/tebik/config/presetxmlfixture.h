/*
 * Builds a small preset description in memory, so that tests can write and read XML without a
 * description file. Item descriptions are first registered by tag and then joined into a tree with
 * child count limits, which decide what a new preset contains and when a further child is refused.
 * The colour item depends on GUI conversions, so the builder loads that library before it
 * registers anything. Callers own the description and must keep it alive longer than the presets
 * made from it.
 */
#pragma once
// Preset descriptions built in code for the preset XML tests, a lookup over
// them, and a capture of log messages.
//
// configuration > device[1..1] > {name, mode, rate, count, level, enabled, colour,
//                                 coeffs[0..1], marker[0..1], input[2..8] > {gain, mute},
//                                 output[2..4] > {gain, name, eq[0..3] > {eqtype, gain}}}

#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitemdescription.h"
#include "logcapture.h"

#include <QLibrary>
#include <QList>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

#include <memory>
#include <utility>

namespace ZuvTest {

//! Colour values are QColor variants, whose conversions live in the GUI
//! library; the test loads it the way an application process has it loaded.
inline bool loadGuiTypes()
{
    // The static initialiser runs once per process, so later calls only return the stored result.
    static const bool loaded = [] {
        static QLibrary gui(QStringLiteral("Qt%1Gui").arg(QT_VERSION_MAJOR), QT_VERSION_MAJOR);
        // Hints take effect when the library is loaded, so they are set before load().
        gui.setLoadHints(QLibrary::ExportExternalSymbolsHint);
        gui.load();
        // Success is judged by converting a real colour text, not by the result of load(), because
        // the conversion is what the tests rely on.
        QVariant probe(QStringLiteral("#ff0000"));
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
        return probe.convert(QMetaType(QMetaType::QColor));
#else
        return probe.convert(QMetaType::QColor);
#endif
    }();
    return loaded;
}

inline QVariant colourVariant(const QString &name)
{
    // Converts in place from QString to QColor. The result of convert() is not checked, so callers
    // pass valid colour names and have the GUI library loaded.
    QVariant v(name);
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    v.convert(QMetaType(QMetaType::QColor));
#else
    v.convert(QMetaType::QColor);
#endif
    return v;
}

inline std::unique_ptr<Tebik::PresetDescription> makeXmlTestDescription(bool routingMatrix = true)
{
    using Tebik::TreeItemDescription;
    // Comes before the colour item gets its default as text, as turning that text into a QColor
    // takes the GUI library.
    loadGuiTypes();
    auto pd = std::make_unique<Tebik::PresetDescription>();
    pd->setName(QStringLiteral("xml-test"));
    pd->setRootTag(QStringLiteral("configuration"));
    pd->setHasRoutingMatrix(routingMatrix);
    // These are pure containers: they hold children but no value, hence the Void type.
    for (const char *tag : {"configuration", "device", "input", "output", "eq", "marker"})
        pd->addItemDescription(QString::fromLatin1(tag), QString::fromLatin1(tag), QMetaType::Void);

    // One description per tag serves each place it is connected: the same gain limits hold under
    // input, output and eq.
    TreeItemDescription *gain = pd->addItemDescription(QStringLiteral("Gain"), QStringLiteral("gain"), QMetaType::Double);
    gain->setTransformFactor(100);
    gain->minimum = -100;
    gain->maximum = 20;
    pd->addItemDescription(QStringLiteral("Mute"), QStringLiteral("mute"), QMetaType::Bool);
    TreeItemDescription *name = pd->addItemDescription(QStringLiteral("Name"), QStringLiteral("name"), QMetaType::QString);
    name->maximum = 31;
    TreeItemDescription *eqtype = pd->addItemDescription(QStringLiteral("EQ type"), QStringLiteral("eqtype"), QMetaType::Int);
    eqtype->minimum = 0;
    eqtype->maximum = 10;
    eqtype->setDefaultValue(4);
    TreeItemDescription *mode = pd->addItemDescription(QStringLiteral("Mode"), QStringLiteral("mode"), TreeItemDescription::EnumType);
    // The second list gives extra names for positions in the first: "true" stands for 1, which is
    // "Automatic", while "Manual" is 2.
    mode->setValueList({QStringLiteral("Off"), QStringLiteral("Automatic"), QStringLiteral("Manual")},
                       {{QStringLiteral("false"), 0}, {QStringLiteral("true"), 1}});
    TreeItemDescription *rate = pd->addItemDescription(QStringLiteral("Samplerate"), QStringLiteral("rate"), QMetaType::Int);
    // The item is an Int, yet its permitted values and its default are given as texts.
    rate->setValueList({QStringLiteral("44100"), QStringLiteral("48000"), QStringLiteral("96000")});
    rate->setDefaultValue(QStringLiteral("48000"));
    TreeItemDescription *count = pd->addItemDescription(QStringLiteral("Count"), QStringLiteral("count"), QMetaType::Int);
    count->minimum = -10;
    count->maximum = 1000000000;
    TreeItemDescription *level = pd->addItemDescription(QStringLiteral("Level"), QStringLiteral("level"), QMetaType::Double);
    level->setTransformFactor(1000);
    level->minimum = -1000;
    level->maximum = 1000;
    pd->addItemDescription(QStringLiteral("Enabled"), QStringLiteral("enabled"), QMetaType::Bool);
    TreeItemDescription *colour = pd->addItemDescription(QStringLiteral("Colour"), QStringLiteral("colour"), QMetaType::QColor);
    colour->setDefaultValue(QStringLiteral("#000000"));
    pd->addItemDescription(QStringLiteral("Coefficients"), QStringLiteral("coeffs"), Tebik::floatVectorTypeId());
    // Stands for a type the XML reader has no conversion for, so a test can check that the value
    // is kept and a warning logged.
    pd->addItemDescription(QStringLiteral("Stamp"), QStringLiteral("stamp"), QMetaType::QDateTime);

    const auto connect = [&pd](const char *parent, const char *child, int minElements, int maxElements) {
        pd->connectChild(QString::fromLatin1(parent), QString::fromLatin1(child), minElements, maxElements);
    };
    connect("configuration", "device", 1, 1);
    for (const char *leaf : {"name", "mode", "rate", "count", "level", "enabled", "colour"})
        connect("device", leaf, 1, 1);
    // A minimum of 0 means a new preset lacks this child; raise its child count before setting a
    // value.
    connect("device", "coeffs", 0, 1);
    connect("device", "marker", 0, 1);
    connect("device", "stamp", 0, 1);
    // Two inputs exist even if a document names none, and a ninth is refused. With the outputs,
    // these counts also set the routing matrix size.
    connect("device", "input", 2, 8);
    connect("device", "output", 2, 4);
    connect("input", "gain", 1, 1);
    connect("input", "mute", 1, 1);
    connect("output", "gain", 1, 1);
    connect("output", "name", 1, 1);
    connect("output", "eq", 0, 3);
    connect("eq", "eqtype", 1, 1);
    connect("eq", "gain", 1, 1);
    return pd;
}

} // namespace ZuvTest
