/*
 * Checks that a preset for a device of several components is split into one part per component,
 * and that the parts join back into an equal preset. Each output gets its own delay, so reading
 * the delays back shows which outputs went where and in what order. The out-division in the
 * preset's context drives the split, and joining sets it from the output counts of the parts.
 * Further tests pin down the errors with their exact texts, the values the context answers, and
 * the lookups that fall back to a default.
 */
#include "tebik/binpreset/xw/xwpresetpreprocessor.h"

#include "tebik/binpreset/preprocessexceptions.h"
#include "tebik/binpreset/presetlookups.h"
#include "tebik/binpreset/trivialpresetpreprocessor.h"
#include "tebik/binpreset/xw/xwpresetcontext.h"
#include "tebik/preset/tree/treeitem.h"

#include "testutil.h"
#include "xwtestsupport.h"

#include <QSignalSpy>

using namespace Tebik;

namespace {

const TIAddr componentIdx = XwBin::PresetPreprocessor::componentIndexAddr();

// A system preset of the description with component indexes, one delay per output.
std::unique_ptr<DPreset> systemPreset(int outputs, const QList<int> &division)
{
    // The name set here is the one that the incompatibility messages below quote as the preset's
    // name.
    auto preset = XwTest::repository().createOwnedPreset(252);
    preset->deviceItem()->setChildValue(QStringLiteral("name"), QStringLiteral("Stage"));
    preset->setChildCount(TIAddr{QStringLiteral("device")}, QStringLiteral("output"), outputs);
    // The children must exist before they are written, hence the count first. Output 3 carries
    // delay 103, so a lost, doubled or swapped output shows in the list of delays.
    for (int o = 0; o < outputs; ++o)
        preset->deviceItem()->child(QStringLiteral("output"), o)->setChildValue(QStringLiteral("delay"), 100 + o);
    // An empty division attaches no system context at all. With {2, 4} the context is made for a
    // type 273 device of two components, one per entry.
    if (!division.isEmpty())
        XwBin::attachSystemContext(*preset, division, XwTest::deviceData(273, division.size()));
    return preset;
}

QList<int> delays(const DPreset &preset)
{
    QList<int> result;
    for (const TreeItem *output : preset.deviceItem()->children(QStringLiteral("output")))
        result.append(output->childValue(QStringLiteral("delay")).toInt());
    return result;
}

// Returns the message of an E thrown by f, or a null string if f returns normally, so comparing
// with an empty string checks that nothing was thrown. An exception of another type passes through
// and fails the test. E has to be named by the caller; F is deduced.
template <typename E, typename F>
QString messageOf(F f)
{
    try {
        f();
    } catch (const E &e) {
        return e.message();
    }
    return QString();
}

// Deletes the parts at the end of the scope, also when an ASSERT leaves the test early. It must
// not be copied, since both copies would delete the same presets.
struct OwnedParts
{
    QList<DPreset *> parts;
    ~OwnedParts() { qDeleteAll(parts); }
};

} // namespace

TEST(PreprocessSplit, SplitsByOutDivisionAndJoinsBack)
{
    const auto system = systemPreset(6, {2, 4});
    const XwBin::PresetPreprocessor preprocessor(&XwTest::repository());
    const DeviceData device = XwTest::deviceData(273, 2);
    // The caller owns the returned parts.
    OwnedParts split{preprocessor.process(*system, device)};
    ASSERT_EQ(split.parts.size(), 2);
    // The division {2, 4} is taken as consecutive runs: outputs 0 and 1 go to the first part,
    // outputs 2 to 5 to the second.
    EXPECT_EQ(delays(*split.parts[0]), (QList<int>{100, 101}));
    EXPECT_EQ(delays(*split.parts[1]), (QList<int>{102, 103, 104, 105}));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(split.parts[i]->value(componentIdx).toInt(), i);
        EXPECT_EQ(split.parts[i]->configTypeId(), 252);
        EXPECT_EQ(split.parts[i]->context(), system->context());
    }

    // The joined preset is a new object that takes over the parent of the first part, so that part
    // gets a parent to pass on.
    QObject owner;
    split.parts[0]->setParent(&owner);
    DPreset *joined = preprocessor.unprocess(split.parts, device);
    ASSERT_NE(joined, nullptr);
    EXPECT_NE(joined, split.parts[0]);
    EXPECT_EQ(joined->parent(), &owner);
    EXPECT_EQ(delays(*joined), delays(*system));
    // -1 stands for a preset that belongs to no single component; the parts carried 0 and 1.
    EXPECT_EQ(joined->value(componentIdx).toInt(), -1);
    EXPECT_EQ(joined->value(XwBin::PresetContext::outDivisionAddr()).value<QList<int>>(), (QList<int>{2, 4}));
    EXPECT_EQ(joined->value(XwBin::PresetContext::deviceTypeIdAddr()).toInt(), 273);
    EXPECT_TRUE(joined->deviceItem()->subtreeEquals(*system->deviceItem()));
    // The parts were only read.
    EXPECT_EQ(split.parts[1]->value(componentIdx).toInt(), 1);
    // owner is destroyed before split. A part still parented to it would be deleted there and then
    // a second time by OwnedParts.
    split.parts[0]->setParent(nullptr);
    delete joined;
}

TEST(PreprocessSplit, DescriptionWithoutComponentIndex)
{
    auto system = XwTest::xwPreset(251, 3);
    XwBin::attachSystemContext(*system, {1, 2}, XwTest::deviceData(257, 2));
    // split() takes just the preset, so no component count of a device is compared here.
    OwnedParts split{XwBin::PresetPreprocessor::split(*system)};
    ASSERT_EQ(split.parts.size(), 2);
    EXPECT_EQ(split.parts[1]->deviceItem()->childCount(QStringLiteral("output")), 2);
    // This description has no item at the component index address; the split has to succeed
    // without adding one.
    EXPECT_FALSE(split.parts[1]->contains(componentIdx));
}

TEST(PreprocessProcess, ComponentCounts)
{
    const XwBin::PresetPreprocessor preprocessor(&XwTest::repository());
    const auto system = systemPreset(6, {2, 4});
    // One component: the preset goes as it is.
    EXPECT_TRUE(preprocessor.process(*system, XwTest::deviceData(257, 1)).isEmpty());
    // A split that does not match the device.
    EXPECT_EQ(messageOf<PresetIncompatible>([&] { preprocessor.process(*system, XwTest::deviceData(257, 3, QStringLiteral("Rack"))); }),
              QStringLiteral("Preset \"Stage\" is not compatible to Device \"Rack\": Component number mismatch: 3 in device, 2 in preset"));
    // No out-division: no parts at all.
    const auto plain = systemPreset(2, {});
    // The default device name of XwTest::deviceData() is Amp, which is why it appears in the
    // message.
    EXPECT_EQ(messageOf<PresetIncompatible>([&] { preprocessor.process(*plain, XwTest::deviceData(257, 2)); }),
              QStringLiteral("Preset \"Stage\" is not compatible to Device \"Amp\": Component number mismatch: 2 in device, 0 in preset"));
    // A division naming more outputs than there are.
    const auto tooShort = systemPreset(3, {2, 4});
    // Two entries match two components, so the count check passes. The failure comes later: the
    // second part would start at output 2 and need outputs 3 to 5, which do not exist.
    EXPECT_THROW(preprocessor.process(*tooShort, XwTest::deviceData(257, 2)), ChildNotFoundError);
}

TEST(PreprocessUnprocess, SinglePartIsReturnedItself)
{
    const XwBin::PresetPreprocessor preprocessor(&XwTest::repository());
    const auto part = systemPreset(3, {});
    part->setValue(componentIdx, 0);
    // A lone part is changed in place and handed back, so the unique_ptr stays its owner and
    // joined must not be deleted.
    DPreset *joined = preprocessor.unprocess({part.get()}, XwTest::deviceData(273, 1));
    EXPECT_EQ(joined, part.get());
    EXPECT_EQ(part->value(componentIdx).toInt(), -1);
    // The division is derived from the part's three outputs; none was attached before.
    EXPECT_EQ(part->value(XwBin::PresetContext::outDivisionAddr()).value<QList<int>>(), QList<int>{3});
}

TEST(PreprocessUnprocess, ComponentIndexRules)
{
    struct Case
    {
        QList<int> indexes;
        QString error; // empty: accepted
    };
    // A part's index must equal its position or be -1. In {0, 5, 2} the check stops at position 1,
    // so the correct 2 behind it plays no role.
    const QList<Case> cases{
        {{}, QStringLiteral("Error unprocessing \"0\" preset parts: Need at least one preset part")},
        {{1, 1}, QStringLiteral("Error unprocessing \"2\" preset parts: Wrong component idx: 1 (on initial component)")},
        {{0, 5, 2}, QStringLiteral("Error unprocessing \"3\" preset parts: Wrong component idx: 5 (on component 1)")},
        {{0, -1}, QString()},
        {{-1, 1, -1}, QString()},
    };
    const XwBin::PresetPreprocessor preprocessor(&XwTest::repository());
    for (const Case &c : cases) {
        std::vector<std::unique_ptr<DPreset>> owned;
        QList<DPreset *> parts;
        for (int index : c.indexes) {
            owned.push_back(systemPreset(2, {}));
            owned.back()->setValue(componentIdx, index);
            parts.append(owned.back().get());
        }
        DPreset *joined = nullptr;
        // joined stays null if unprocess() throws.
        const QString error = messageOf<PresetUnprocessingError>(
            [&] { joined = preprocessor.unprocess(parts, XwTest::deviceData(273, c.indexes.size())); });
        EXPECT_EQ(error, c.error);
        if (c.error.isEmpty()) {
            ASSERT_NE(joined, nullptr);
            // Each part has two outputs, so {-1, 1, -1} joins to six.
            EXPECT_EQ(joined->deviceItem()->childCount(QStringLiteral("output")), 2 * c.indexes.size());
            // The accepted cases have at least two parts, so joined is an object of its own. With
            // a single part it would be the part itself, already owned by the vector.
            delete joined;
        }
        for (int i = 0; i < parts.size(); ++i)
            EXPECT_EQ(parts[i]->value(componentIdx).toInt(), c.indexes[i]); // parts untouched
    }
}

TEST(PreprocessTrivial, LeavesPresetsAlone)
{
    const TrivialPresetPreprocessor trivial;
    const auto preset = systemPreset(2, {1, 1});
    // As with the XW preprocessor, an empty list tells the caller to use the preset unchanged.
    EXPECT_TRUE(trivial.process(*preset, XwTest::deviceData(64, 1)).isEmpty());
    EXPECT_EQ(trivial.unprocess({preset.get()}, DeviceData()), preset.get());
    // The same pointer twice is enough, since the error reports the number of parts.
    EXPECT_EQ(messageOf<PresetUnprocessingError>([&] { trivial.unprocess({preset.get(), preset.get()}, DeviceData()); }),
              QStringLiteral("Error unprocessing \"2\" preset parts: Not Implemented"));
}

TEST(PreprocessContext, AnswersItsFourAddresses)
{
    XwBin::PresetContext context(257);
    EXPECT_DOUBLE_EQ(context.value(XwBin::PresetContext::adcInDbuAddr()).toDouble(), 24.2);
    EXPECT_EQ(context.value(XwBin::PresetContext::deviceTypeIdAddr()).toInt(), 257);
    const auto *amplifier =
        context.value(XwBin::PresetContext::amplifierCharacteristicAddr()).value<const AmplifierCharacteristic *>();
    ASSERT_NE(amplifier, nullptr);
    EXPECT_EQ(amplifier->deviceType(), 257);
    EXPECT_TRUE(context.value(XwBin::PresetContext::outDivisionAddr()).value<QList<int>>().isEmpty());
    // The accessor deviceTypeId() is null although the address above answers 257, so the two are
    // not interchangeable.
    EXPECT_TRUE(context.deviceTypeId().isNull());

    // The spy has to exist before the setters run. It counts three signals: one for the division,
    // one for setting the override and one for clearing it.
    QSignalSpy changes(&context, &PresetContext::valueChanged);
    context.setOutDivision({4, 4});
    context.setAdcInDbuOverride(18.5);
    EXPECT_DOUBLE_EQ(context.value(XwBin::PresetContext::adcInDbuAddr()).toDouble(), 18.5);
    // Without an override the level falls back to the default of the device type, 24.2 for 257.
    context.setAdcInDbuOverride(std::nullopt);
    EXPECT_DOUBLE_EQ(context.value(XwBin::PresetContext::adcInDbuAddr()).toDouble(), 24.2);
    EXPECT_EQ(changes.count(), 3);
    EXPECT_DOUBLE_EQ(XwBin::PresetContext(273).adcInDbu(), 28.15);

    // An address matches with its index included, so the same path with last index 1 is unknown
    // and gives an invalid variant.
    for (const TIAddr &address : {XwBin::PresetContext::outDivisionAddr(), XwBin::PresetContext::adcInDbuAddr()}) {
        EXPECT_TRUE(context.hasValue(address));
        const TIAddr indexed = address.withLastIndex(1);
        EXPECT_FALSE(context.hasValue(indexed)) << qPrintable(indexed.toString());
        EXPECT_FALSE(context.value(indexed).isValid());
    }
    EXPECT_FALSE(context.hasValue(TIAddr{QStringLiteral("context"), QStringLiteral("base-preset")}));
}

TEST(PreprocessLookups, IntValueAtAndDeviceName)
{
    const auto preset = systemPreset(2, {1, 1});
    EXPECT_EQ(deviceNameOf(*preset), QStringLiteral("Stage"));
    EXPECT_EQ(intValueAt(*preset, XwBin::PresetContext::deviceTypeIdAddr(), 9), 273);
    EXPECT_EQ(intValueAt(*preset, TIAddr{QStringLiteral("device"), QStringLiteral("output"), 1, QStringLiteral("delay")}, 9), 101);
    // Output 7 does not exist, so the fallback 9 comes back.
    EXPECT_EQ(intValueAt(*preset, TIAddr{QStringLiteral("device"), QStringLiteral("output"), 7}, 9), 9);
    EXPECT_EQ(intValueAt(*preset, TIAddr(), 9), 9);
    // The fallback covers a missing value, not one that fails to convert: the name exists, but
    // "Stage" is no number and becomes 0.
    EXPECT_EQ(intValueAt(*preset, TIAddr{QStringLiteral("device"), QStringLiteral("name")}, 9), 0);
}
