// The recallable presets of a device, the preset selector, the recall error
// and the take-over question.
#include "zuv/devicetable/devicetoolprompts.h"

#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/widgets/prompt.h"

#include "devicetablefixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QMessageBox>
#include <QSignalSpy>

using namespace ZuvTest;
using Index = Tebik::PresetInfoList::Index;

namespace {

//! Records each box and answers with the button its chooser picks.
class RecordingPrompt : public Tebik::Prompt
{
public:
    // The box is recorded before the chooser runs, so titles, texts and icons gain an entry even
    // when no button is picked. Entry i of the three lists belongs to box i, counted from the
    // first one shown.
    QAbstractButton *exec(QMessageBox &box) override
    {
        titles << box.windowTitle();
        texts << box.text();
        icons << box.icon();
        // Calling an empty std::function throws, so an unset chooser is tested first. The null
        // then returned stands for a box closed without a button.
        return choose ? choose(box) : nullptr;
    }
    // The button returned has to be one of the buttons of the box passed in, or null.
    std::function<QAbstractButton *(QMessageBox &)> choose;
    QStringList titles;
    QStringList texts;
    QList<QMessageBox::Icon> icons;
};

class DeviceToolPrompts : public DeviceTableFixture
{
protected:
    // The constructor body runs after the members are built, so the installed pointer refers to a
    // finished prompt.
    DeviceToolPrompts() { Tebik::Prompt::install(&prompt); }
    // The destructor body runs before the members are destroyed: the prompt is uninstalled while
    // it still exists, and no dangling pointer is left installed for later tests.
    ~DeviceToolPrompts() override { Tebik::Prompt::install(nullptr); }

    RecordingPrompt prompt;
};

// Each case builds a device with one block per preset list, feeds it the lists and compares the
// names that remain. A preset has to survive the comparison between the components, the
// incompatibility mark and the bank rule of the device type.
TEST_F(DeviceToolPrompts, RecallableListDropsIncompatibleAndForeignBanks)
{
    // Entry i of lists is what block i reports. A third value in a ListEntry, such as the 2 on B,
    // carries the incompatibility mark; the third argument of Index is the bank.
    struct Case {
        quint16 type;
        QList<QList<ListEntry>> lists;
        QStringList expected;
    };
    const QList<Case> cases = {
        // Inconsistent lists give nothing to recall.
        {257, {{{Index(0, false, 0), "A"}}, {{Index(0, false, 0), "B"}}}, {}},
        // One component marks B incompatible: B is in both lists but not recallable.
        {257,
         {{{Index(0, false, 0), "A"}, {Index(1, false, 0), "B", 2}}, {{Index(0, false, 0), "A"}, {Index(1, false, 0), "B"}}},
         {QStringLiteral("A")}},
        // Type 273 offers bank 0 only; other types every bank.
        {273, {{{Index(0, false, 0), "A"}, {Index(0, false, 1), "Bank1"}}}, {QStringLiteral("A")}},
        {257, {{{Index(0, false, 0), "A"}, {Index(0, false, 1), "Bank1"}}}, {QStringLiteral("A"), QStringLiteral("Bank1")}},
    };
    for (const Case &c : cases) {
        // As many blocks as lists, all of the same type, firmware and name, so that nothing but
        // the lists tells the components apart.
        QList<BlockSpec> blocks;
        for (int i = 0; i < c.lists.size(); ++i)
            blocks << BlockSpec{c.type, 0x01000000, "Main"};
        TableDevice *device = makeDevice(blocks);
        readLists(device, c.lists);
        EXPECT_EQ(Zuv::Sui::recallablePresetNames(device), c.expected) << c.type;
        // Names, indexes and entries are three views of the same selection, so their sizes have to
        // agree.
        EXPECT_EQ(Zuv::Sui::recallablePresetIndexes(device).size(), c.expected.size());
        EXPECT_EQ(Zuv::Sui::recallablePresetEntries(device).size(), c.expected.size());
    }
    EXPECT_TRUE(Zuv::Sui::recallablePresetNames(nullptr).isEmpty());
}

TEST_F(DeviceToolPrompts, SelectorMarksTheDirtyActivePresetCurrentWithoutSignals)
{
    TableDevice *device = makeDevice({{257, 0x01000000, "Main"}});
    // The last two arguments make index 1 the active preset and mark it as changed, which is where
    // the asterisk in \"Second*\" comes from.
    readLists(device, {{{Index(0, false, 0), "First"}, {Index(1, false, 0), "Second"}}}, Index(1, false, 0), true);
    ASSERT_TRUE(device->presetListSyncer()->activeIndex().has_value());

    QComboBox box;
    // The spy is attached before filling. Qt selects the first item added to an empty box and
    // emits this signal, so a count of 0 shows that the fill suppresses it.
    QSignalSpy changed(&box, qOverload<int>(&QComboBox::currentIndexChanged));
    Zuv::Sui::fillPresetLibComboBox(device, &box);
    EXPECT_EQ(changed.count(), 0);
    ASSERT_EQ(box.count(), 2);
    EXPECT_EQ(box.itemText(1), QStringLiteral("Second*"));
    EXPECT_EQ(box.currentIndex(), 1);
    EXPECT_EQ(box.itemData(0).value<Index>(), Index(0, false, 0));
}

TEST_F(DeviceToolPrompts, SelectorPlaceholderNamesAnActivePresetOutsideBankZero)
{
    TableDevice *device = makeDevice({{273, 0x01000000, "Main"}});
    // Type 273 drops bank 1, so the active preset has no row: one item remains, no row is current,
    // and the placeholder shows the name instead.
    readLists(device, {{{Index(0, false, 0), "A"}, {Index(2, false, 1), "Hidden"}}}, Index(2, false, 1));
    QComboBox box;
    Zuv::Sui::fillPresetLibComboBox(device, &box);
    EXPECT_EQ(box.count(), 1);
    EXPECT_EQ(box.currentIndex(), -1);
    EXPECT_EQ(box.placeholderText(), QStringLiteral("Hidden"));

    // The same box is reused while it still holds A and the placeholder Hidden, so the checks also
    // show that a fill replaces both.
    TableDevice *inconsistent = makeDevice({{257, 0x01000000, "Main"}, {257, 0x01000000, "Main"}});
    readLists(inconsistent, {{{Index(0, false, 0), "A"}}, {{Index(0, false, 0), "B"}}});
    Zuv::Sui::fillPresetLibComboBox(inconsistent, &box);
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(box.placeholderText(), QStringLiteral("-"));

    // A null device leaves the box empty and its placeholder alone.
    box.setPlaceholderText(QStringLiteral("untouched"));
    // An item is added so that the emptying for a null device can be seen.
    box.addItem(QStringLiteral("x"));
    Zuv::Sui::fillPresetLibComboBox(nullptr, &box);
    EXPECT_EQ(box.count(), 0);
    EXPECT_EQ(box.placeholderText(), QStringLiteral("untouched"));
}

TEST_F(DeviceToolPrompts, RecallErrorTextFollowsTheReason)
{
    TableDevice *device = makeDevice({{257, 0x01000000, "Stage <Left>"}});
    // The request yields no commands and is not sent here; it supplies the device name and the
    // error code 65535 seen in the first text.
    auto *request = new Tebik::SimpleCommandRequest(device, [](const Tebik::AbstractDeviceCommandFactory *) {
        return QList<Tebik::DeviceCommand>();
    });
    // The order fixes the positions checked below: 1 is the rejection at 0, 2 the timeout at 1,
    // while 0 and 3 both fall to the internal error at 2 and 3.
    for (int reason : {1, 2, 0, 3})
        Zuv::Sui::showPresetRecallError(nullptr, request, reason);
    ASSERT_EQ(prompt.texts.size(), 4);
    EXPECT_EQ(prompt.titles.at(0), QStringLiteral("Preset Recall Failed"));
    EXPECT_EQ(prompt.icons.at(0), QMessageBox::Warning);
    EXPECT_EQ(prompt.texts.at(0), QStringLiteral("Preset recall was rejected by \"Stage <Left>\". (Error code: 65535)"));
    EXPECT_EQ(prompt.texts.at(1), QStringLiteral("Preset recall on \"Stage <Left>\" timed out."));
    EXPECT_EQ(prompt.texts.at(2), QStringLiteral("Preset recall on \"Stage <Left>\" failed due to an internal error "
                                                 "(reason: 0). Please contact support."));
    EXPECT_TRUE(prompt.texts.at(3).contains(QStringLiteral("(reason: 3)")));
    // The request still belongs to the test after the four calls, so it is deleted here.
    delete request;
}

TEST_F(DeviceToolPrompts, TakeOverOnlyOnItsButton)
{
    TableDevice *device = makeDevice({{257, 0x01000000, "Amp"}});
    // The button is found by its exact label, because QMessageBox::button() looks up standard
    // buttons. If the label changes, the chooser returns null and the first expectation below
    // fails.
    prompt.choose = [](QMessageBox &box) -> QAbstractButton * {
        for (QAbstractButton *b : box.buttons()) {
            if (b->text() == QStringLiteral("Take Over"))
                return b;
        }
        return nullptr;
    };
    EXPECT_TRUE(Zuv::Sui::askTakeOverConnection(device, nullptr));
    EXPECT_EQ(prompt.titles.last(), QStringLiteral("Take Over Connection to \"Amp\""));
    EXPECT_EQ(prompt.texts.last(),
              QStringLiteral("\"Amp\" is currently engaged with another control unit. Do you want to take over its "
                             "connection?"));
    // An explicit Cancel and, further down, no button at all both have to count as a refusal.
    prompt.choose = [](QMessageBox &box) { return box.button(QMessageBox::Cancel); };
    EXPECT_FALSE(Zuv::Sui::askTakeOverConnection(device, nullptr));
    // Closed with the window's button: no button at all.
    prompt.choose = nullptr;
    EXPECT_FALSE(Zuv::Sui::askTakeOverConnection(device, nullptr));
}

} // namespace
