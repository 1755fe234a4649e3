/*
 * Checks how TreeItem builds, changes and reports a tree of described items. A fixture links a
 * small set of descriptions first and then constructs the root from them, because the constructor
 * creates the mandatory children from those links. The tests change structure or values somewhere
 * below and read the outcome both from the tree and from signal spies on the root. Adding,
 * removing and setting a count respect the range in the description, while clearing or deleting
 * directly may go below it. Refused changes leave the tree and the signal counts as they were. A
 * few tests use items without any parent, and the last one uses a description whose range
 * contradicts itself.
 */
#include "tebik/preset/tree/treeitem.h"

#include "tebik/preset/util/exception.h"

#include "testutil.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include <memory>
#include <vector>

using namespace Tebik;

namespace {

//! configuration > device > output[2..4] > {gain, name, eq[0..3] > {eqtype, active}}, device > mode
class TreeItemTest : public ::testing::Test
{
protected:
    TreeItemTest()
    {
        configuration = make(QStringLiteral("Configuration"), QStringLiteral("configuration"), QMetaType::Void);
        device = make(QStringLiteral("Device"), QStringLiteral("device"), QMetaType::Void);
        output = make(QStringLiteral("Output"), QStringLiteral("output"), QMetaType::Void);
        gain = make(QStringLiteral("Gain"), QStringLiteral("gain"), QMetaType::Double);
        // Values are stored in tenths: 1.25 becomes 12.5, is rounded to 13 and reads back as 1.3.
        gain->setTransformFactor(10);
        gain->minimum = -100;
        gain->maximum = 20;
        name = make(QStringLiteral("Name"), QStringLiteral("name"), QMetaType::QString);
        // For a text item the maximum is a length in characters, not a value.
        name->maximum = 31;
        name->setDefaultValue(QStringLiteral("Out"));
        eq = make(QStringLiteral("EQ"), QStringLiteral("eq"), QMetaType::Void);
        eqtype = make(QStringLiteral("EQ type"), QStringLiteral("eqtype"), QMetaType::Int);
        active = make(QStringLiteral("Active"), QStringLiteral("active"), QMetaType::Bool);
        mode = make(QStringLiteral("Mode"), QStringLiteral("mode"), TreeItemDescription::EnumType);
        mode->setValueList({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        coeffs = make(QStringLiteral("Coefficients"), QStringLiteral("coeffs"), floatVectorTypeId());
        count = make(QStringLiteral("Count"), QStringLiteral("count"), QMetaType::Int);

        // The two numbers are the least and greatest count of that child. All links must exist
        // before the root is constructed, or the mandatory children would be missing. With these
        // ranges a new device gets two outputs and one mode, but no coeffs or count, and each
        // output gets a gain and a name but no eq.
        configuration->addChild(device, 1, 1);
        device->addChild(output, 2, 4);
        device->addChild(mode, 1, 1);
        device->addChild(coeffs, 0, 1);
        device->addChild(count, 0, 1);
        output->addChild(gain, 1, 1);
        output->addChild(name, 1, 1);
        output->addChild(eq, 0, 3);
        eq->addChild(eqtype, 1, 1);
        eq->addChild(active, 1, 1);

        // The second argument asks for the mandatory children. Tests that need a bare item with
        // just a value pass false instead.
        root.reset(new TreeItem(configuration, true, nullptr));
    }

    // Returns a plain pointer that stays usable while the vector grows, since only the unique_ptr
    // moves and not the description it owns.
    TreeItemDescription *make(const QString &n, const QString &tag, int type)
    {
        descriptions.push_back(std::make_unique<TreeItemDescription>(n, tag, type));
        return descriptions.back().get();
    }

    // child() throws when there is no match, so a broken fixture fails with ChildNotFoundError
    // instead of a null access.
    TreeItem *dev() const { return root->child(QStringLiteral("device")); }
    // Looks the output up anew on each call. After an insertion or a reordering the same n can
    // therefore mean another item, so tests that follow one item keep its pointer.
    TreeItem *out(int n) const { return dev()->child(QStringLiteral("output"), n); }

    // Declared before root so that it is destroyed after it: members go in reverse order, and the
    // items must not outlive the descriptions they were built from.
    std::vector<std::unique_ptr<TreeItemDescription>> descriptions;
    TreeItemDescription *configuration, *device, *output, *gain, *name, *eq, *eqtype, *active, *mode, *coeffs,
        *count;
    std::unique_ptr<TreeItem> root;
};

TEST_F(TreeItemTest, NewTreeHoldsMandatoryChildrenWithDefaults)
{
    EXPECT_EQ(dev()->childCount(QStringLiteral("output")), 2);
    EXPECT_EQ(dev()->childCount(QStringLiteral("coeffs")), 0);
    EXPECT_EQ(out(1)->childValue(QStringLiteral("name")), QVariant(QStringLiteral("Out")));
    EXPECT_EQ(out(1)->childValue(QStringLiteral("gain")), QVariant(0.0));
    // An enum item holds the position in its value list, so the default is 0 and not the text "A".
    EXPECT_EQ(dev()->childValue(QStringLiteral("mode")), QVariant(0));
    EXPECT_FALSE(root->value().isValid());
    EXPECT_EQ(out(0)->parentItem(), dev());
    EXPECT_EQ(root->parent(), nullptr) << "no QObject parenthood";
}

TEST_F(TreeItemTest, NavigationAndAddresses)
{
    // The root contributes nothing to an address; paths begin with the first level below it.
    EXPECT_TRUE(root->address().isEmpty());
    EXPECT_EQ(out(1)->address().toString(), QStringLiteral("/device[0]/output[1]"));
    EXPECT_EQ(out(1)->child(QStringLiteral("gain"))->address().toString(),
              QStringLiteral("/device[0]/output[1]/gain[0]"));
    EXPECT_EQ(root->position(), -1);
    EXPECT_EQ(out(1)->position(), 1);
    // Positions count only siblings with the same tag, so the single mode is 0 even though the
    // device also holds two outputs.
    EXPECT_EQ(dev()->child(QStringLiteral("mode"))->position(), 0);
    // Two outputs exist, at 0 and 1, so 2 is the first index past the end. findChild() answers
    // null here, where child() throws.
    EXPECT_EQ(dev()->findChild(QStringLiteral("output"), 2), nullptr);
    EXPECT_EQ(dev()->findChild(QStringLiteral("output"), -1), nullptr);
    try {
        dev()->child(QStringLiteral("output"), 2);
        FAIL() << "no exception";
    } catch (const ChildNotFoundError &e) {
        EXPECT_STREQ(e.what(), "ChildNotFoundError: Device has not enough children named output");
    }
    EXPECT_THROW(dev()->childValue(QStringLiteral("nothing")), ChildNotFoundError);
    EXPECT_TRUE(dev()->hasChild(QStringLiteral("mode")));
    // coeffs is allowed but optional and absent. hasChild() asks for an existing child, not for a
    // permitted one.
    EXPECT_FALSE(dev()->hasChild(QStringLiteral("coeffs")));
    EXPECT_TRUE(dev()->canAddChild(QStringLiteral("output")));
    // gain is a child of output, so the device refuses it although the tag exists elsewhere in the
    // tree.
    EXPECT_FALSE(dev()->canAddChild(QStringLiteral("gain")));
    // The device stands at its minimum of two outputs. An unknown tag also gives false, not an
    // exception.
    EXPECT_FALSE(dev()->canRemoveChild(QStringLiteral("output")));
    EXPECT_FALSE(dev()->canRemoveChild(QStringLiteral("unknown")));
}

TEST_F(TreeItemTest, AddChildUpToMaximumSignalsOnRootOnly)
{
    QSignalSpy rootSpy(root.get(), &TreeItem::structureChanged);
    // This second spy proves that the device itself stays silent. Listeners connect to the root
    // and learn the changed parent from the first argument.
    QSignalSpy devSpy(dev(), &TreeItem::structureChanged);
    dev()->addChild(QStringLiteral("output"));
    // The overload taking a description must behave like the one taking a tag. Together the two
    // calls fill the device from two outputs to the maximum of four.
    dev()->addChild(output);
    ASSERT_EQ(rootSpy.count(), 2);
    EXPECT_EQ(devSpy.count(), 0);
    EXPECT_EQ(rootSpy.at(1).at(0).value<TreeItem *>(), dev());
    EXPECT_EQ(rootSpy.at(1).at(1).value<ChangeType>(), Add);
    EXPECT_EQ(rootSpy.at(1).at(2).toString(), QStringLiteral("output"));
    // The arguments are parent, kind of change, child tag and position. The first added output got
    // position 2, the second 3.
    EXPECT_EQ(rootSpy.at(1).at(3).toInt(), 3);

    try {
        // A fifth output exceeds the maximum. The next attempt uses a tag the device does not
        // know, and the message must tell the two reasons apart.
        dev()->addChild(QStringLiteral("output"));
        FAIL() << "no exception";
    } catch (const FailedChildCreationError &e) {
        EXPECT_STREQ(e.what(), "FailedChildCreationError: Device could not create output: Add not allowed.");
    }
    try {
        dev()->addChild(QStringLiteral("gain"));
        FAIL() << "no exception";
    } catch (const FailedChildCreationError &e) {
        EXPECT_STREQ(e.what(), "FailedChildCreationError: Device could not create gain: Child xml-tag not known.");
    }
    EXPECT_EQ(rootSpy.count(), 2);
    EXPECT_EQ(dev()->childCount(QStringLiteral("output")), 4);
}

TEST_F(TreeItemTest, RemoveChildRespectsMinimumAndDeletesLater)
{
    QSignalSpy spy(root.get(), &TreeItem::structureChanged);
    try {
        // Removing one of two outputs would leave 1, below the minimum of 2. The message names the
        // size that would result, not the current one.
        dev()->removeChild(out(0));
        FAIL() << "no exception";
    } catch (const IllegalChildArraySizeError &e) {
        EXPECT_STREQ(e.what(), "Size 1 forbidden device > output, allowed range is 2..4");
    }
    EXPECT_EQ(spy.count(), 0);

    // A third output makes room for one removal. It also accounts for the first of the two signals
    // counted below.
    dev()->addChild(QStringLiteral("output"));
    // The QPointer turns null when the item is destroyed, which lets the test tell a detached item
    // from a deleted one.
    QPointer<TreeItem> removed = out(1);
    dev()->removeChild(removed);
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(1).value<ChangeType>(), Remove);
    // The reported position is the one the item had before it was removed.
    EXPECT_EQ(spy.at(1).at(3).toInt(), 1);
    EXPECT_EQ(dev()->childCount(QStringLiteral("output")), 2);
    ASSERT_FALSE(removed.isNull()) << "removed items live until the event loop runs";
    EXPECT_EQ(removed->parentItem(), nullptr);
    // No event loop runs in the test, so the pending deletion has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(removed.isNull());
}

TEST_F(TreeItemTest, SetChildCount)
{
    QSignalSpy spy(root.get(), &TreeItem::structureChanged);
    TreeItem *first = out(0);
    // Asking for the present count is no change and must not signal.
    dev()->setChildCount(QStringLiteral("output"), 2);
    EXPECT_EQ(spy.count(), 0);

    // Two children are added but a single signal is sent. As it stands for several children, it
    // carries Other and position -1 instead of Add and an index.
    dev()->setChildCount(QStringLiteral("output"), 4);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(1).value<ChangeType>(), Other);
    EXPECT_EQ(spy.at(0).at(3).toInt(), -1);
    EXPECT_EQ(out(0), first);
    EXPECT_EQ(out(3)->childCount(QStringLiteral("gain")), 1) << "new children are complete";
    EXPECT_EQ(dev()->childItems().last(), out(3)) << "new children come last";

    // 1 lies below and 5 above the range 2..4. The range is checked before anything is touched, so
    // all four outputs remain.
    EXPECT_THROW(dev()->setChildCount(QStringLiteral("output"), 1), IllegalChildArraySizeError);
    EXPECT_THROW(dev()->setChildCount(QStringLiteral("output"), 5), IllegalChildArraySizeError);
    EXPECT_EQ(dev()->childCount(QStringLiteral("output")), 4);
    EXPECT_EQ(spy.count(), 1);

    // Shrinking from 4 to 3 takes the child at the end. It is still alive when its parent is
    // queried below, since nothing has delivered a deferred deletion yet.
    QPointer<TreeItem> last = out(3);
    dev()->setChildCount(QStringLiteral("output"), 3);
    EXPECT_EQ(dev()->childCount(QStringLiteral("output")), 3);
    EXPECT_EQ(out(0), first) << "the last children go";
    EXPECT_EQ(last->parentItem(), nullptr);
}

TEST_F(TreeItemTest, OtherStructureChanges)
{
    QSignalSpy spy(root.get(), &TreeItem::structureChanged);
    // Value changes do not go through structureChanged, so the spy still counts from zero at the
    // insertion. The names make each output recognisable after it moves.
    out(0)->setChildValue(QStringLiteral("name"), QStringLiteral("first"));
    out(1)->setChildValue(QStringLiteral("name"), QStringLiteral("second"));

    // insertChild reports Other with the new position
    auto *extra = new TreeItem(output, true, nullptr);
    extra->setChildValue(QStringLiteral("name"), QStringLiteral("inserted"));
    // The new item goes in front of the given sibling, which gives first, inserted, second.
    dev()->insertChild(extra, out(1));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(1).value<ChangeType>(), Other);
    EXPECT_EQ(spy.at(0).at(3).toInt(), 1);
    EXPECT_EQ(out(1)->childValue(QStringLiteral("name")), QVariant(QStringLiteral("inserted")));

    // Entry i of the list names the old position of the child that moves to i. From first,
    // inserted, second the order 2, 0, 1 makes second, first, inserted.
    dev()->reorderChildren(QStringLiteral("output"), {2, 0, 1});
    EXPECT_EQ(out(0)->childValue(QStringLiteral("name")), QVariant(QStringLiteral("second")));
    EXPECT_EQ(out(1)->childValue(QStringLiteral("name")), QVariant(QStringLiteral("first")));
    EXPECT_EQ(out(2)->childValue(QStringLiteral("name")), QVariant(QStringLiteral("inserted")));
    EXPECT_EQ(dev()->childItems().first()->xmlTag(), QStringLiteral("mode")) << "reordered children go last";
    EXPECT_EQ(spy.count(), 2);

    // Brings one output back to its defaults in place: "first" at position 1 becomes "Out" and the
    // neighbours keep their positions.
    dev()->resetChild(QStringLiteral("output"), 1);
    EXPECT_EQ(out(1)->childValue(QStringLiteral("name")), QVariant(QStringLiteral("Out")));
    EXPECT_EQ(out(1)->position(), 1);
    ASSERT_EQ(spy.count(), 3);
    EXPECT_EQ(spy.at(2).at(3).toInt(), 1);

    TreeItem source(output, true, nullptr);
    source.setChildValue(QStringLiteral("name"), QStringLiteral("copy"));
    // The given items are copied, not adopted. That is why the same source may appear twice and
    // why it may live on the stack.
    dev()->replaceChildren(QStringLiteral("output"), {&source, &source});
    EXPECT_EQ(dev()->childCount(QStringLiteral("output")), 2);
    EXPECT_EQ(out(1)->childValue(QStringLiteral("name")), QVariant(QStringLiteral("copy")));
    EXPECT_NE(out(1), &source);
    EXPECT_EQ(spy.count(), 4);

    // Clearing ignores the minimum of two and leaves the tree incomplete. repairChildCounts() then
    // fills it up again, also without a signal.
    dev()->clearChildren(QStringLiteral("output"));
    EXPECT_EQ(dev()->childCount(QStringLiteral("output")), 0);
    EXPECT_EQ(spy.count(), 4) << "clearing is silent";
    root->repairChildCounts();
    EXPECT_EQ(dev()->childCount(QStringLiteral("output")), 2);
    EXPECT_EQ(spy.count(), 4);
}

TEST_F(TreeItemTest, ReorderWithoutAPermutationChangesNothing)
{
    out(0)->setChildValue(QStringLiteral("name"), QStringLiteral("first"));
    out(1)->setChildValue(QStringLiteral("name"), QStringLiteral("second"));
    const QList<TreeItem *> before = dev()->childItems();
    QSignalSpy spy(root.get(), &TreeItem::structureChanged);
    // With two outputs only {0, 1} and {1, 0} are permutations. These lists are empty, too short,
    // repeating, out of range at either end, or too long.
    const QList<QList<int>> orders{{}, {1}, {0, 0}, {0, 2}, {-1, 0}, {1, 0, 2}};
    for (const QList<int> &order : orders) {
        dev()->reorderChildren(QStringLiteral("output"), order);
        EXPECT_EQ(dev()->childItems(), before) << order.size();
    }
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(out(1)->childValue(QStringLiteral("name")), QVariant(QStringLiteral("second")));
}

TEST_F(TreeItemTest, ValueChangesSignalTheLineOnce)
{
    TreeItem *gainItem = out(1)->child(QStringLiteral("gain"));
    QSignalSpy spy(root.get(), &TreeItem::itemChanged);
    // setValue() returns whether the stored value changed, and it stores the rounded value, not
    // the one passed in.
    EXPECT_TRUE(gainItem->setValue(1.25));
    EXPECT_EQ(gainItem->value(), QVariant(1.3));
    ASSERT_EQ(spy.count(), 1);
    const auto line = spy.at(0).at(0).value<QList<TreeItem *>>();
    // The signal carries the changed item followed by its ancestors up to the root, so a listener
    // can refresh the whole line without walking the tree.
    EXPECT_EQ(line, (QList<TreeItem *>{gainItem, out(1), dev(), root.get()}));

    // 1.31 gives 13.1 and rounds to 13, the number already stored for 1.3, so there is neither a
    // change nor a signal.
    EXPECT_FALSE(gainItem->setValue(1.31)) << "same binary value";
    EXPECT_EQ(spy.count(), 1);

    TreeItem *nameItem = out(1)->child(QStringLiteral("name"));
    EXPECT_FALSE(nameItem->setValue(QStringLiteral("Out")));
    // The control character is not allowed in XML text and is replaced by a question mark instead
    // of refusing the whole text.
    EXPECT_TRUE(nameItem->setValue(QStringLiteral("Sub") + QChar(0x0002)));
    EXPECT_EQ(nameItem->value(), QVariant(QStringLiteral("Sub?")));
    EXPECT_EQ(spy.count(), 2);

    // Text that is no number throws before the item is touched, so the old value stays.
    EXPECT_THROW(gainItem->setValue(QStringLiteral("loud")), IllegalItemData);
    EXPECT_EQ(gainItem->value(), QVariant(1.3));
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(TreeItemTest, EnumBinaryValues)
{
    TreeItem *modeItem = dev()->child(QStringLiteral("mode"));
    QSignalSpy spy(root.get(), &TreeItem::itemChanged);
    // Three entries allow the positions 0 to 2.
    EXPECT_THROW(modeItem->setBinaryValue(5), IllegalItemData);
    EXPECT_THROW(modeItem->setBinaryValue(-1), IllegalItemData);
    EXPECT_FALSE(modeItem->setBinaryValue(0));
    EXPECT_TRUE(dev()->setChildBinaryValue(QStringLiteral("mode"), 2));
    EXPECT_EQ(modeItem->value(), QVariant(2));
    EXPECT_EQ(modeItem->valueText(), QStringLiteral("C"));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(modeItem->hasValue(2));
    EXPECT_FALSE(modeItem->hasValue(1));
}

TEST_F(TreeItemTest, ValueTexts)
{
    TreeItem free(mode, false, nullptr);
    // setValue() would refuse a position outside the three entries, so the test writes through the
    // reference that value() returns. The text then falls back to the bare number.
    const_cast<QVariant &>(free.value()) = 7; // a value read from a damaged file
    EXPECT_EQ(free.valueText(), QStringLiteral("7"));

    TreeItem fir(coeffs, false, nullptr);
    EXPECT_EQ(fir.valueText(), QString());
    fir.setValue(QVariant::fromValue(FloatVector{1.0f, 0.5f}));
    // Each number is written with nine decimals and followed by a space, the last one included.
    EXPECT_EQ(fir.valueText(), QStringLiteral("1.000000000e+00 5.000000000e-01 "));
    EXPECT_TRUE(fir.hasValue(QVariant::fromValue(FloatVector{1.0f, 0.5f})));
    EXPECT_FALSE(fir.setValue(QVariant::fromValue(FloatVector{1.0f, 0.5f})));

    TreeItem flag(active, false, nullptr);
    EXPECT_EQ(flag.valueText(), QStringLiteral("false"));
    flag.setValue(true);
    EXPECT_EQ(flag.valueText(), QStringLiteral("true"));

    TreeItem number(count, false, nullptr);
    // Integer items keep their value as a double. Qt's default formatting of that double would
    // give 1e+06.
    number.setValue(1000000);
    EXPECT_EQ(number.value().userType(), int(QMetaType::Double));
    EXPECT_EQ(number.valueText(), QStringLiteral("1000000")) << "integers never in exponent notation";
    number.setValue(-3);
    EXPECT_EQ(number.valueText(), QStringLiteral("-3"));
}

TEST_F(TreeItemTest, CloneIsDeepAndKeepsDefaultForInvalidValue)
{
    out(1)->setChildValue(QStringLiteral("gain"), -6.0);
    // The caller owns the clone, which has no parent.
    std::unique_ptr<TreeItem> copy(dev()->clone());
    EXPECT_EQ(copy->parentItem(), nullptr);
    EXPECT_EQ(copy->child(QStringLiteral("output"), 1)->childValue(QStringLiteral("gain")), QVariant(-6.0));
    copy->child(QStringLiteral("output"), 1)->setChildValue(QStringLiteral("gain"), 3.0);
    EXPECT_EQ(out(1)->childValue(QStringLiteral("gain")), QVariant(-6.0));

    TreeItem nameItem(name, false, nullptr);
    // Puts the item into a state without a value. A clone starts from the description's default
    // and must not overwrite it with the invalid variant.
    const_cast<QVariant &>(nameItem.value()) = QVariant();
    std::unique_ptr<TreeItem> nameCopy(nameItem.clone());
    EXPECT_EQ(nameCopy->value(), QVariant(QStringLiteral("Out")));
}

TEST_F(TreeItemTest, DestroyingASubtreeDetachesItAtOnce)
{
    TreeItem *victim = out(1);
    QSignalSpy spy(root.get(), &TreeItem::structureChanged);
    // Deleting directly bypasses the minimum of two and sends no signal. The destructor has to
    // take the item out of its parent at once, or the device would keep a dangling pointer.
    delete victim;
    EXPECT_EQ(dev()->childCount(QStringLiteral("output")), 1);
    EXPECT_EQ(spy.count(), 0);
}

} // namespace

namespace {

TEST(TreeItemBrokenDescription, MoreMandatoryChildrenThanAllowedThrowsCleanly)
{
    TreeItemDescription parent(QStringLiteral("Parent"), QStringLiteral("parent"), QMetaType::Void);
    TreeItemDescription kid(QStringLiteral("Kid"), QStringLiteral("kid"), QMetaType::Int);
    // Three are required but only two allowed, so the third mandatory child cannot be added. As
    // the constructor throws, the destructor of that item never runs, and children already created
    // have to be released another way.
    parent.addChild(&kid, 3, 2);
    EXPECT_THROW(TreeItem(&parent, true, nullptr), FailedChildCreationError);
}

} // namespace
