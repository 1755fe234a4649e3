/*
 * Exercises DPreset, which joins a tree of items, a routing matrix and an optional shared context
 * under one address scheme. A write through setValue() is checked or clamped against the
 * description and the device limits, stored, and then announced by valueChanged. Further tests
 * cover cloning, replacing the content between presetAboutToChange and presetChanged, selecting
 * items by pattern, and saving through a static writer function. A preset refers to its
 * description by plain pointer, so the description has to stay alive while the preset is in use.
 */
#include "tebik/preset/tree/dpreset.h"

#include "tebik/preset/util/exception.h"
#include "tebik/preset/device/hardwareconfig.h"
#include "tebik/preset/tree/presetcontext.h"
#include "tebik/preset/signal/routingmatrix.h"
#include "tebik/preset/tree/treeitem.h"

#include "testpresetdescription.h"
#include "testutil.h"

#include <QFile>
#include <QSignalSpy>

#include <cmath>
#include <limits>

using namespace Tebik;

namespace {

// An index left out of the text means 0: "/device/output[1]/gain" names the same item as
// "/device[0]/output[1]/gain[0]".
TIAddr addr(const char *text)
{
    return TIAddr::fromString(QString::fromLatin1(text));
}

//! A context answering /context[0]/level[0].
class TestContext : public PresetContext
{
public:
    QVariant value(const TIAddr &address) const override
    {
        // Any other address gives an invalid QVariant, not an exception.
        return hasValue(address) ? QVariant(mLevel) : QVariant();
    }
    bool hasValue(const TIAddr &address) const override { return address == TIAddr{QStringLiteral("context"), QStringLiteral("level")}; }
    DeviceSpecMini deviceTypeId() const override { return mId; }

    // The level is stored before the signal goes out, so a slot that reads value() sees the new
    // number. The signal is sent even if the level is unchanged.
    void setLevel(double level)
    {
        mLevel = level;
        Q_EMIT valueChanged(TIAddr{QStringLiteral("context"), QStringLiteral("level")});
    }

    double mLevel = 4.0;
    // Tests write this member directly and no signal follows, so a preset has to ask for the
    // device type when it needs it.
    DeviceSpecMini mId;
};

//! Rules of a derived preset kind: the gain range of an output depends on its input-ref.
class DependentRangeDescription : public PresetDescription
{
public:
    // For "/device/output[1]/input-ref" the result is the gain of the same output followed by the
    // device name. The preset announces the ranges in this order.
    TIBAList recommendedRangeDependents(const TIAddr &address) const override
    {
        // The empty check comes first because an empty address has no last element to look at.
        if (address.isEmpty() || address.last().tag != QLatin1String("input-ref"))
            return {};
        return TIBAList{address.parent(), QStringLiteral("gain")} += TIBAList{QStringLiteral("device"), QStringLiteral("name")};
    }
};

class DPresetTest : public ::testing::Test
{
protected:
    // The fixture owns the description. Presets are locals of the test bodies, so they are
    // destroyed before it.
    std::unique_ptr<PresetDescription> pd = ZuvTest::makeTestPresetDescription();
};

TEST_F(DPresetTest, NewPresetHasCompleteDefaultTree)
{
    DPreset preset(pd.get());
    EXPECT_EQ(preset.configTypeId(), -3);
    EXPECT_EQ(preset.context(), nullptr);
    EXPECT_EQ(preset.root()->xmlTag(), QStringLiteral("configuration"));
    EXPECT_EQ(preset.deviceItem(), preset.item(addr("/device[0]")));
    EXPECT_EQ(preset.childCount(addr("/device"), QStringLiteral("output")), 2);
    EXPECT_EQ(preset.value(addr("/device/output[1]/gain")), QVariant(0.0));
    EXPECT_EQ(preset.matrix()->inputCount(), 2);
    EXPECT_EQ(preset.matrix()->outputCount(), 2);
    EXPECT_EQ(preset.matrix()->parent(), &preset);
    EXPECT_TRUE(preset.deviceTypeId().isNull());
    EXPECT_EQ(preset.deviceTypeId().vendorId, 0xFF);
    // The empty address names the root for item(), although contains() answers false for it.
    EXPECT_EQ(preset.item(TIAddr()), preset.root());
    // findItem() reports an absent item as null, while item() and value() throw for an address
    // below it.
    EXPECT_EQ(preset.findItem(addr("/device/output[2]")), nullptr);
    EXPECT_THROW(preset.item(addr("/device/output[2]/gain")), ChildNotFoundError);
    EXPECT_THROW(preset.value(addr("/device/output[2]/gain")), ChildNotFoundError);
    EXPECT_EQ(preset.itemDescription(QStringLiteral("gain"))->unit(), QStringLiteral("dB"));
    EXPECT_EQ(preset.itemDescription(QStringLiteral("nothing")), nullptr);
    EXPECT_EQ(DPreset::maxNameLength, 22);
}

TEST_F(DPresetTest, ContainsByAddressSpace)
{
    DPreset preset(pd.get());
    EXPECT_FALSE(preset.contains(TIAddr()));
    EXPECT_TRUE(preset.contains(addr("/device[0]")));
    EXPECT_TRUE(preset.contains(addr("/device[0]/input[1]/mute")));
    EXPECT_FALSE(preset.contains(addr("/device[0]/input[2]")));
    EXPECT_FALSE(preset.contains(addr("/device[0]").withLastIndex(-1)));
    EXPECT_FALSE(preset.contains(addr("/device[0]/nothing[0]")));

    EXPECT_FALSE(preset.contains(addr("/context[0]/level[0]")));
    // Without a context its addresses read as an invalid value, whereas an absent tree item makes
    // value() throw.
    EXPECT_FALSE(preset.value(addr("/context[0]/level[0]")).isValid());
    preset.setContext(std::make_shared<TestContext>());
    EXPECT_TRUE(preset.contains(addr("/context[0]/level[0]")));
    EXPECT_FALSE(preset.contains(addr("/context[0]/level[1]")));
    EXPECT_EQ(preset.value(addr("/context[0]/level[0]")), QVariant(4.0));

    const TIAddr entry = RoutingMatrix::entryAddress(1, 1);
    EXPECT_TRUE(preset.contains(entry));
    // A new preset has two inputs and two outputs, so the matrix indexes run from 0 to 1 and input
    // 2 is outside.
    EXPECT_FALSE(preset.contains(RoutingMatrix::entryAddress(2, 1)));
    EXPECT_EQ(preset.value(entry).value<RoutingItem>(), RoutingItem());
    // The preset already exists when the flag changes, so contains() has to follow the current
    // state of the description.
    pd->setHasRoutingMatrix(false);
    EXPECT_FALSE(preset.contains(entry));
}

TEST_F(DPresetTest, ClampingOnSet)
{
    DPreset preset(pd.get());
    const TIAddr gain = addr("/device/output[0]/gain");
    // The third argument turns clamping on. With it 1000 becomes the maximum of 20; without it the
    // same value throws and the stored value stays as it was.
    EXPECT_TRUE(preset.setValue(gain, 1000.0, true));
    EXPECT_EQ(preset.value(gain), QVariant(20.0));
    // NaN compares false with both limits, so plain range comparisons would let it through. It
    // needs a defined result of its own.
    EXPECT_TRUE(preset.setValue(gain, std::nan(""), true));
    EXPECT_EQ(preset.value(gain), QVariant(-100.0)) << "NaN becomes the minimum";
    EXPECT_TRUE(preset.setValue(gain, 1.25, true));
    EXPECT_EQ(preset.value(gain), QVariant(1.3)) << "stored through the binary value";
    EXPECT_THROW(preset.setValue(gain, 1000.0, false), IllegalItemData);
    EXPECT_EQ(preset.value(gain), QVariant(1.3));

    const TIAddr name = addr("/device/name");
    const QString forty(40, QLatin1Char('x'));
    // Text is clamped by length: 40 characters are cut to 31. A control character is replaced by a
    // question mark instead of being dropped.
    EXPECT_TRUE(preset.setValue(name, forty, true));
    EXPECT_EQ(preset.value(name).toString(), forty.left(31));
    EXPECT_THROW(preset.setValue(name, forty, false), IllegalItemData);
    EXPECT_TRUE(preset.setValue(name, QStringLiteral("a") + QChar(0x0001), true));
    EXPECT_EQ(preset.value(name), QVariant(QStringLiteral("a?")));

    const TIAddr count = addr("/device/count");
    // The exact message matters here, which EXPECT_THROW cannot check. FAIL() returns from the
    // test if nothing is thrown.
    try {
        preset.setValue(count, 12, true);
        FAIL() << "integers are not clamped";
    } catch (const IllegalItemData &e) {
        EXPECT_STREQ(e.what(), "Illegal data 12 (int) for item of tag count.");
    }
    EXPECT_EQ(preset.value(count), QVariant(0.0));

    const TIAddr mode = addr("/device/mode");
    EXPECT_THROW(preset.setValue(mode, 3, true), IllegalItemData) << "enums are left unchanged";
    EXPECT_TRUE(preset.setValue(mode, 2, true));
}

TEST(DPresetDeviceLimits, DoublesAreClampedToTheDeviceLimits)
{
    // The description is given a pointer to the hardware data, so hardware is declared first and
    // destroyed last.
    HardwareConfig hardware;
    PresetLimitTable table;
    // Limits are found by configuration type, then vendor, then address pattern. The pattern
    // covers the gain of any output but no input gain.
    table.byVendor[4] = {PresetLimit{TIBAList::fromString(QStringLiteral("/device/output[*]/gain")), -10, 10}};
    hardware.limits.insert(4002, table);
    const auto pd = ZuvTest::makeTestPresetDescription(&hardware);
    DPreset preset(pd.get());
    preset.setConfigTypeId(4002);
    const TIAddr gain = addr("/device/output[1]/gain");
    const TIAddr inputGain = addr("/device/input[1]/gain");

    auto context = std::make_shared<TestContext>();
    // The context still has a default device type at this point, so no vendor entry applies and
    // the range comes from the description.
    preset.setContext(context);
    EXPECT_EQ(preset.valueRange(gain), std::make_pair(-100.0, 20.0)) << "no vendor: description range";
    // The vendor changes after the context was set and without a signal. valueRange() must still
    // reflect it on the next call.
    context->mId = DeviceSpecMini(4, DeviceTypeId(176), {1});
    EXPECT_EQ(preset.valueRange(gain), std::make_pair(-10.0, 10.0));
    EXPECT_EQ(preset.valueRange(inputGain), std::make_pair(-100.0, 20.0)) << "no matching pattern";

    EXPECT_TRUE(preset.setValue(gain, 1000.0, true));
    EXPECT_EQ(preset.value(gain), QVariant(10.0));
    // NaN now becomes -10, the lower device limit, and no longer the -100 of the description.
    EXPECT_TRUE(preset.setValue(gain, std::nan(""), true));
    EXPECT_EQ(preset.value(gain), QVariant(-10.0));
    EXPECT_TRUE(preset.setValue(inputGain, 1000.0, true));
    EXPECT_EQ(preset.value(inputGain), QVariant(20.0));

    preset.setConfigTypeId(4003);
    EXPECT_EQ(preset.valueRange(gain), std::make_pair(-100.0, 20.0)) << "limits are per configuration type";
    preset.setConfigTypeId(4002);
    context->mId = DeviceSpecMini(49, DeviceTypeId(176), {1});
    EXPECT_EQ(preset.valueRange(gain), std::make_pair(-100.0, 20.0)) << "limits are per vendor";
    // Without a context the vendor is unknown, so the description range applies although the
    // configuration type still matches.
    preset.setContext(nullptr);
    EXPECT_EQ(preset.valueRange(gain), std::make_pair(-100.0, 20.0));
}

TEST_F(DPresetTest, TextLimitBeyondIntRangeIsNoLimit)
{
    // The limit is a double, but text lengths are integers. A maximum too large for int has to
    // mean "no limit", because converting it directly would be undefined behaviour.
    pd->itemDescription(QStringLiteral("name"))->maximum = std::numeric_limits<double>::max();
    DPreset preset(pd.get());
    const QString longText(300, QLatin1Char('y'));
    EXPECT_TRUE(preset.setValue(addr("/device/name"), longText, true));
    EXPECT_EQ(preset.value(addr("/device/name")).toString(), longText);
    pd->itemDescription(QStringLiteral("name"))->maximum = std::numeric_limits<double>::infinity();
    // The extra character makes the value differ from the stored one. Setting an equal value would
    // return false.
    EXPECT_TRUE(preset.setValue(addr("/device/name"), longText + QStringLiteral("z"), true));
    EXPECT_EQ(preset.value(addr("/device/name")).toString().size(), 301);
}

TEST_F(DPresetTest, ValueChangeSignals)
{
    // The description is declared before the preset and so outlives it.
    auto derived = std::make_unique<DependentRangeDescription>();
    ZuvTest::fillTestPresetDescription(*derived);
    DPreset preset(derived.get());
    QList<QString> events;
    QObject::connect(&preset, &DPreset::valueChanged, &preset,
                     [&events](const TIAddr &a) { events.append(QStringLiteral("value ") + a.toString()); });
    QObject::connect(&preset, &DPreset::recommendedRangeChanged, &preset,
                     [&events](const TIAddr &a) { events.append(QStringLiteral("range ") + a.toString()); });

    EXPECT_FALSE(preset.setValue(addr("/device/output[1]/input-ref"), 0));
    EXPECT_TRUE(events.isEmpty()) << "storing the stored value emits nothing";
    // The value signal comes first, so a slot that reacts to a range signal can already read the
    // new input-ref. One range signal follows for each dependent address.
    EXPECT_TRUE(preset.setValue(addr("/device/output[1]/input-ref"), 1));
    EXPECT_EQ(events, (QList<QString>{QStringLiteral("value /device[0]/output[1]/input-ref[0]"),
                                      QStringLiteral("range /device[0]/output[1]/gain[0]"),
                                      QStringLiteral("range /device[0]/name[0]")}));
    events.clear();
    // A write directly on the item, bypassing DPreset::setValue(), is announced by the preset too.
    // No range signal follows because mute is not an input-ref.
    preset.item(addr("/device/input[1]/mute"))->setValue(true);
    EXPECT_EQ(events, QList<QString>{QStringLiteral("value /device[0]/input[1]/mute[0]")});
}

TEST_F(DPresetTest, StructureAndMatrixSignals)
{
    DPreset preset(pd.get());
    QSignalSpy structure(&preset, &DPreset::structureChanged);
    QSignalSpy values(&preset, &DPreset::valueChanged);
    // Setting a count sends a single signal of type Other, and the child index -1 stands for no
    // particular item. Adding one child reports Add and the address of the new child relative to
    // its parent.
    preset.setChildCount(addr("/device"), QStringLiteral("output"), 3);
    ASSERT_EQ(structure.count(), 1);
    EXPECT_EQ(structure.at(0).at(0).value<TIAddr>(), addr("/device[0]"));
    EXPECT_EQ(structure.at(0).at(1).value<ChangeType>(), Other);
    EXPECT_EQ(structure.at(0).at(2).value<TIAddr>().toString(), QStringLiteral("/output[-1]"));
    // The matrix is resized together with the tree, which makes output 2 usable for the setEntry()
    // call below.
    EXPECT_EQ(preset.matrix()->outputCount(), 3);

    preset.item(addr("/device/output[2]"))->addChild(QStringLiteral("eq"));
    ASSERT_EQ(structure.count(), 2);
    EXPECT_EQ(structure.at(1).at(0).value<TIAddr>(), addr("/device[0]/output[2]"));
    EXPECT_EQ(structure.at(1).at(1).value<ChangeType>(), Add);
    EXPECT_EQ(structure.at(1).at(2).value<TIAddr>(), addr("/eq[0]"));

    EXPECT_TRUE(preset.matrix()->setEntry(1, 2, 0.0, 0.0, false, false));
    // The spy has been attached from the start, so a count of 1 also shows that the structure
    // changes sent no valueChanged.
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values.at(0).at(0).value<TIAddr>(), RoutingMatrix::entryAddress(1, 2));
}

TEST_F(DPresetTest, ContextValuesArePassedOn)
{
    DPreset preset(pd.get());
    auto context = std::make_shared<TestContext>();
    preset.setContext(context);
    QSignalSpy spy(&preset, &DPreset::valueChanged);
    context->setLevel(6.0);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).value<TIAddr>().toString(), QStringLiteral("/context[0]/level[0]"));

    // Replacing the context must both cut the signal connection and release the shared pointer.
    // The use count of 1 that remains is the local variable.
    preset.setContext(std::make_shared<TestContext>());
    context->setLevel(7.0);
    EXPECT_EQ(spy.count(), 1) << "the old context is disconnected";
    EXPECT_EQ(context.use_count(), 1);
}

TEST_F(DPresetTest, CloneIsIndependentAndSharesTheContext)
{
    DPreset preset(pd.get());
    auto context = std::make_shared<TestContext>();
    preset.setContext(context);
    preset.setConfigTypeId(4002);
    // The third input makes index 2 valid for the gain and for the matrix entry set next.
    preset.setChildCount(addr("/device"), QStringLiteral("input"), 3);
    preset.setValue(addr("/device/input[2]/gain"), -6.5);
    preset.matrix()->setEntry(2, 1, 1.5, 0.25, true, false);

    QSignalSpy spy(&preset, &DPreset::valueChanged);
    std::unique_ptr<DPreset> copy = preset.clone();
    EXPECT_EQ(spy.count(), 0);
    // The unique_ptr owns the copy. A QObject parent would delete it as well, so it must have
    // none.
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(copy->context(), context);
    EXPECT_EQ(copy->configTypeId(), 4002);
    EXPECT_TRUE(copy->deviceItem()->subtreeEquals(*preset.deviceItem()));
    EXPECT_EQ(copy->value(addr("/device/input[2]/gain")), QVariant(-6.5));
    EXPECT_EQ(copy->matrix()->inputCount(), 3);
    EXPECT_EQ(copy->matrix()->entry(2, 1), preset.matrix()->entry(2, 1));

    copy->setValue(addr("/device/input[2]/gain"), 3.0);
    EXPECT_EQ(preset.value(addr("/device/input[2]/gain")), QVariant(-6.5));
    EXPECT_EQ(spy.count(), 0);

    QSignalSpy copySpy(copy.get(), &DPreset::valueChanged);
    copy->matrix()->setEntry(0, 0, 1, 1, true, true);
    context->setLevel(1.0);
    // One signal comes from the matrix entry and one from the shared context.
    EXPECT_EQ(copySpy.count(), 2) << "the clone's matrix and context are connected";
}

TEST_F(DPresetTest, AssignIsBracketedAndSilentInBetween)
{
    DPreset source(pd.get());
    source.setConfigTypeId(360);
    source.setContext(std::make_shared<TestContext>());
    source.setChildCount(addr("/device"), QStringLiteral("output"), 4);
    source.setValue(addr("/device/output[3]/gain"), 2.5);
    source.matrix()->setEntry(1, 3, 9.0, 0.0, true, false);

    DPreset target(pd.get());
    auto own = std::make_shared<TestContext>();
    target.setContext(own);
    QList<QString> events;
    QObject::connect(&target, &DPreset::presetAboutToChange, &target, [&] { events.append(QStringLiteral("about")); });
    QObject::connect(&target, &DPreset::presetChanged, &target, [&] { events.append(QStringLiteral("changed")); });
    QObject::connect(&target, &DPreset::valueChanged, &target, [&] { events.append(QStringLiteral("value")); });
    QObject::connect(&target, &DPreset::structureChanged, &target, [&] { events.append(QStringLiteral("structure")); });

    // With true the target keeps its own context and takes over the rest; with false it also
    // adopts the context of the source. Between the two bracketing signals no value or structure
    // signal is sent, so a listener has to reload everything on presetChanged.
    target.assign(source, true);
    EXPECT_EQ(events, (QList<QString>{QStringLiteral("about"), QStringLiteral("changed")}));
    EXPECT_EQ(target.context(), own);
    EXPECT_EQ(target.configTypeId(), 360);
    EXPECT_EQ(target.value(addr("/device/output[3]/gain")), QVariant(2.5));
    EXPECT_EQ(target.matrix()->outputCount(), 4);
    EXPECT_EQ(target.matrix()->entry(1, 3).gain, 9.0);

    target.assign(source, false);
    EXPECT_EQ(target.context(), source.context());

    // A preset of another type takes the other description and a new tree.
    auto otherDescription = ZuvTest::makeTestPresetDescription();
    DPreset other(otherDescription.get());
    target.assign(other);
    EXPECT_EQ(target.description(), otherDescription.get());
    EXPECT_EQ(target.childCount(addr("/device"), QStringLiteral("output")), 2);
    EXPECT_EQ(target.root()->description(), otherDescription->itemDescription(QStringLiteral("configuration")));
    events.clear();
    // Assigning a preset with another description replaces the tree, so the connections have to be
    // made again for the new items.
    target.setValue(addr("/device/output[0]/gain"), 1.0);
    EXPECT_EQ(events, QList<QString>{QStringLiteral("value")}) << "the new tree is connected";
}

TEST_F(DPresetTest, ReplaceDeviceItemRepairsCounts)
{
    DPreset preset(pd.get());
    // The preset takes over this object: the test does not delete it, and deviceItem() later
    // returns the same pointer.
    auto *device = new TreeItem(pd->itemDescription(QStringLiteral("device")), false, nullptr);
    // The test adds one input and neither an output nor a name. The second input, both outputs and
    // the name are filled in by replaceDeviceItem().
    device->adoptChild(new TreeItem(pd->itemDescription(QStringLiteral("input")), true, nullptr));
    QList<QString> events;
    QObject::connect(&preset, &DPreset::presetAboutToChange, &preset, [&] { events.append(QStringLiteral("about")); });
    QObject::connect(&preset, &DPreset::presetChanged, &preset, [&] { events.append(QStringLiteral("changed")); });
    preset.replaceDeviceItem(device);
    EXPECT_EQ(events, (QList<QString>{QStringLiteral("about"), QStringLiteral("changed")}));
    EXPECT_EQ(preset.deviceItem(), device);
    EXPECT_EQ(preset.childCount(addr("/device"), QStringLiteral("input")), 2) << "mandatory items created";
    EXPECT_EQ(preset.childCount(addr("/device"), QStringLiteral("output")), 2);
    EXPECT_TRUE(preset.contains(addr("/device/name")));
    EXPECT_EQ(preset.root()->childCount(QStringLiteral("device")), 1);
    EXPECT_EQ(preset.matrix()->inputCount(), 2);
}

TEST_F(DPresetTest, PatternSelection)
{
    DPreset preset(pd.get());
    preset.setChildCount(addr("/device"), QStringLiteral("output"), 3);
    const TIBAList gains = TIBAList::fromString(QStringLiteral("/device[0]/output[*]/gain[0]"));
    // Matches come in index order, so the third one is output 2.
    const QList<TIAddr> found = preset.addresses(gains);
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(found.at(2).toString(), QStringLiteral("/device[0]/output[2]/gain[0]"));
    EXPECT_EQ(preset.items(gains).first(), preset.item(found.first()));

    TIBAList twice = gains;
    twice += gains;
    // Overlapping patterns are not merged: three matches listed twice give six addresses.
    EXPECT_EQ(preset.addresses(twice).size(), 6);
    EXPECT_EQ(preset.items(TIBAList::fromString(QStringLiteral("/device/output[*]/eq[*]/gain"))).size(), 0);
    EXPECT_EQ(preset.items(TIBAList{TIAddr()}), QList<TreeItem *>{preset.root()});
    // Matrix addresses are not tree items, so a matrix pattern selects nothing here.
    EXPECT_TRUE(preset.items(TIBAList::fromString(QStringLiteral("/matrix/input[*]"))).isEmpty());

    QSignalSpy spy(&preset, &DPreset::valueChanged);
    // 40 lies above the maximum of 20 and is stored all the same, so callers must pass valid
    // values. The result is true when something changed and false when all items already held the
    // value.
    EXPECT_TRUE(preset.setValues(gains, 40.0)) << "no clamping and no validation";
    EXPECT_EQ(spy.count(), 3);
    EXPECT_EQ(preset.value(addr("/device/output[1]/gain")), QVariant(40.0));
    EXPECT_FALSE(preset.setValues(gains, 40.0));
}

bool writeMarker(const DPreset &preset, const QString &filePath)
{
    QFile f(filePath);
    // The write is tried only if the file opens, and an empty write counts as failure. The QFile
    // closes on return, so the test can read the content back.
    return f.open(QIODevice::WriteOnly) && f.write(QByteArray::number(preset.configTypeId())) > 0;
}

TEST_F(DPresetTest, SaveGoesThroughTheFileWriter)
{
    QTemporaryDir dir;
    DPreset preset(pd.get());
    preset.setConfigTypeId(251);
    // The writer is static and so shared by all presets. With none set save() throws, and the test
    // clears it again at the end so that later tests do not inherit it.
    DPreset::setFileWriter(nullptr);
    try {
        preset.save(dir.filePath(QStringLiteral("a.xml")));
        FAIL() << "no exception";
    } catch (const PresetSaveFailed &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Failed to save preset \"%1\".").arg(dir.filePath(QStringLiteral("a.xml"))));
    }
    DPreset::setFileWriter(&writeMarker);
    preset.save(dir.filePath(QStringLiteral("a.xml")));
    QFile f(dir.filePath(QStringLiteral("a.xml")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("251"));
    // Opening a file for writing does not create its directory, so writeMarker() returns false and
    // save() turns that into the exception.
    EXPECT_THROW(preset.save(dir.filePath(QStringLiteral("missing/b.xml"))), PresetSaveFailed);
    DPreset::setFileWriter(nullptr);
}

} // namespace
