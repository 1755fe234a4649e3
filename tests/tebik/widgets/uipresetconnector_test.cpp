/*
 * Checks how a connector ties Qt widgets to addresses in a preset and carries values both ways
 * between them. A typical test registers widgets first, then either changes the preset and looks
 * at the widgets, or edits a widget and looks at the preset. Edits are written at once or, for
 * deferred editors, held back and marked until they are submitted. Ranges, value converters and
 * state functions that hide or disable widgets hang on the same registrations. The fixture shares
 * one preset, its description and one window among the helpers; the last test calls the free
 * helper functions without a connector.
 */
#include "logcapture.h"
#include "testpresetdescription.h"
#include "testutil.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/widgets/inputs/cautiousspinbox.h"
#include "tebik/widgets/editors/delayeditor.h"
#include "tebik/widgets/inputs/lineedit.h"
#include "tebik/widgets/editors/uipresetconnector.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

using namespace Tebik;
using State = UiPresetConnector::ElementState;

namespace {

// An index left out of the text means 0, so "/device/output/gain" names the gain of output 0.
TIAddr addr(const char *text)
{
    return TIAddr::fromString(QString::fromLatin1(text));
}

//! The output gains have a narrower recommended range than their limits.
class RecommendedRangeDescription : public PresetDescription
{
public:
    // Only the last tag of the address counts, so the narrow range holds for the gain of inputs as
    // well as outputs. The empty check has to come first, because last() needs at least one
    // element.
    std::pair<double, double> recommendedRange(const DPreset *preset, const TIAddr &address) const override
    {
        if (!address.isEmpty() && address.last().tag == QLatin1String("gain"))
            return {-10.0, 0.0};
        return PresetDescription::recommendedRange(preset, address);
    }
};

// The layout belongs to the window, and so does each widget put into it through add(). Connectors
// that the tests make as locals are gone before any of these members.
class UiPresetConnectorTest : public ::testing::Test
{
protected:
    UiPresetConnectorTest()
    {
        // The description is filled before the preset is built on it, so the preset starts from
        // the complete set of items.
        ZuvTest::fillTestPresetDescription(description);
        preset = std::make_unique<DPreset>(&description);
        layout = new QVBoxLayout(&window);
    }

    // The widget is made without a parent; adding it to the window's layout gives it one, so tests
    // need not delete it.
    template<typename W>
    W *add()
    {
        auto *widget = new W;
        layout->addWidget(widget);
        return widget;
    }

    // The range is wider than the item's -100 to 20, so the box itself cuts off no value under
    // test; a fresh QDoubleSpinBox starts at 0 and could not show -6. With keyboard tracking off,
    // typed text gives one valueChanged when it is committed instead of one for each key.
    QDoubleSpinBox *gainBox()
    {
        auto *box = add<QDoubleSpinBox>();
        box->setRange(-1000, 1000);
        box->setKeyboardTracking(false);
        return box;
    }

    // Tests that type or check visibility need this first: key focus requires an active window,
    // and isVisible() stays false while the window is hidden. A failed assertion here leaves only
    // this helper, and the test body goes on.
    void showActive()
    {
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Selecting everything makes the typed text replace the old value, and Return commits it,
    // which is the moment a box without keyboard tracking reports its change.
    static void typeInto(QAbstractSpinBox *box, const QString &text)
    {
        box->setFocus();
        box->selectAll();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    }

    // Members are destroyed in reverse order: the window with its widgets, then the preset, then
    // the description. The preset was given a pointer to the description, so keep the description
    // declared before it.
    RecommendedRangeDescription description;
    std::unique_ptr<DPreset> preset;
    QWidget window;
    QVBoxLayout *layout;
};

} // namespace

TEST_F(UiPresetConnectorTest, RefreshAllFillsWidgetsWithoutWritingBack)
{
    preset->setValue(addr("/device/output[1]/gain"), -6.0);
    preset->setValue(addr("/device/input[1]/mute"), true);
    preset->setValue(addr("/device/name"), QStringLiteral("Stage left"));
    UiPresetConnector connector(preset.get(), nullptr);
    auto *gain = gainBox();
    auto *mute = add<QCheckBox>();
    auto *name = add<QLineEdit>();
    auto *slider = add<QSlider>();
    slider->setRange(0, 10);
    connector.setBaseAddress(addr("/device"));
    connector.connectEditor(gain, TIAddr{QStringLiteral("output"), 1, QStringLiteral("gain")});
    connector.connectEditor(mute, TIAddr{QStringLiteral("input"), 1, QStringLiteral("mute")});
    connector.connectEditor(name, TIAddr{QStringLiteral("name")});
    connector.connectEditor(slider, TIAddr{QStringLiteral("count")});
    preset->setValue(addr("/device/count"), 4);

    // The box still shows 0 here because connecting does not fill it, so the refresh to -6 emits
    // valueChanged once. The refresh leaves the widget's signals on, and still none of them may
    // come back as a preset change.
    QSignalSpy gainEmitted(gain, QOverload<double>::of(&QDoubleSpinBox::valueChanged));
    QSignalSpy presetChanged(preset.get(), &DPreset::valueChanged);
    connector.refreshAll();
    EXPECT_EQ(gain->value(), -6.0);
    EXPECT_EQ(gainEmitted.count(), 1);
    EXPECT_TRUE(mute->isChecked());
    EXPECT_EQ(name->text(), QStringLiteral("Stage left"));
    EXPECT_EQ(slider->value(), 4);
    EXPECT_EQ(presetChanged.count(), 0);
    // The property holds the address relative to the base: /device is left out.
    EXPECT_EQ(gain->property("addr").value<TIAddr>(), addr("/output[1]/gain"));
}

TEST_F(UiPresetConnectorTest, AnEditIsWrittenOnceAndReachesTheOtherWidgets)
{
    UiPresetConnector connector(preset.get(), nullptr);
    auto *a = gainBox();
    auto *b = gainBox();
    // a shows one more than the preset holds, so an echo into it would show.
    connector.setValueConverters(a, [](const QVariant &v) { return v; },
                                 [](const QVariant &v) { return QVariant(v.toDouble() + 1); });
    // The first converter turns the widget's value into the preset's, the second the preset's into
    // the widget's. With 0 in the preset, a therefore shows 0 + 1 = 1.
    connector.connectEditor(a, addr("/device/output/gain"));
    connector.connectEditor(b, addr("/device/output/gain"));
    connector.refreshAll();
    EXPECT_EQ(a->value(), 1.0);
    showActive();

    QSignalSpy presetChanged(preset.get(), &DPreset::valueChanged);
    typeInto(a, QStringLiteral("5"));
    EXPECT_EQ(presetChanged.count(), 1);
    EXPECT_EQ(preset->value(addr("/device/output/gain")).toDouble(), 5.0);
    EXPECT_EQ(b->value(), 5.0);
    // Typing 5 stores 5; an echo back through the converter would have turned the box to 6.
    EXPECT_EQ(a->value(), 5.0) << "the focused editor was overwritten by its own echo";

    typeInto(b, QStringLiteral("-7"));
    EXPECT_EQ(presetChanged.count(), 2);
    // The edit came from b this time, so a is updated through its converter: -7 + 1 = -6.
    EXPECT_EQ(a->value(), -6.0);
}

TEST_F(UiPresetConnectorTest, ComboBoxWritesItemDataOrIndex)
{
    UiPresetConnector connector(preset.get(), nullptr);
    auto *byData = add<QComboBox>();
    for (int v : {10, 20, 30})
        byData->addItem(QString::number(v), v);
    // This switches the box from its index to the data of its items. The choice at index 2 is then
    // stored as 30, and a stored 20 is found again at index 1.
    setUseData(byData);
    auto *byIndex = add<QComboBox>();
    byIndex->addItems({QStringLiteral("zero"), QStringLiteral("one"), QStringLiteral("two")});
    connector.connectEditor(byData, addr("/device/output/input-ref"));
    connector.connectEditor(byIndex, addr("/device/count"));

    byData->setCurrentIndex(2);
    byIndex->setCurrentIndex(2);
    EXPECT_EQ(preset->value(addr("/device/output/input-ref")).toInt(), 30);
    EXPECT_EQ(preset->value(addr("/device/count")).toInt(), 2);

    preset->setValue(addr("/device/output/input-ref"), 20);
    EXPECT_EQ(byData->currentIndex(), 1);
    preset->setValue(addr("/device/count"), 1);
    EXPECT_EQ(byIndex->currentIndex(), 1);
}

TEST_F(UiPresetConnectorTest, DeferredEditorsAreMarkedUntilSubmitted)
{
    UiPresetConnector connector(preset.get(), nullptr);
    auto *count = add<QSpinBox>();
    // The box accepts up to 50 while the item stops at 10, so a value the preset refuses can be
    // entered further down.
    count->setRange(0, 50);
    auto *mute = add<QCheckBox>();
    connector.connectDeferredEditor(count, addr("/device/count"));
    connector.connectDeferredEditor(mute, addr("/device/input/mute"));
    connector.refreshAll();
    QSignalSpy submitted(&connector, &UiPresetConnector::submittedChangesToPreset);

    // The mark comes from comparing with the preset, which holds 0: 3 sets it, and going back to 0
    // clears it without a submit.
    count->setValue(3);
    EXPECT_TRUE(count->property("dirty").toBool());
    EXPECT_EQ(preset->value(addr("/device/count")).toInt(), 0);
    count->setValue(0);
    EXPECT_FALSE(count->property("dirty").toBool()) << "back at the preset value";

    count->setValue(4);
    mute->setChecked(true);
    EXPECT_TRUE(mute->property("dirty").toBool());
    // One submit writes both waiting editors but emits its signal only once.
    connector.submitChanges();
    EXPECT_EQ(submitted.count(), 1);
    EXPECT_EQ(preset->value(addr("/device/count")).toInt(), 4);
    EXPECT_TRUE(preset->value(addr("/device/input/mute")).toBool());
    EXPECT_FALSE(count->property("dirty").toBool());
    EXPECT_FALSE(mute->property("dirty").toBool());

    // 40 is beyond the item's limit: the preset keeps 4 and the mark stays.
    count->setValue(40);
    connector.submitChanges();
    EXPECT_EQ(preset->value(addr("/device/count")).toInt(), 4);
    EXPECT_TRUE(count->property("dirty").toBool());

    // The signal is emitted even when no deferred editor is registered, so a receiver can't take
    // it as proof that something was written.
    UiPresetConnector empty(preset.get(), nullptr);
    QSignalSpy emptySubmitted(&empty, &UiPresetConnector::submittedChangesToPreset);
    empty.submitChanges();
    EXPECT_EQ(emptySubmitted.count(), 1);
}

TEST_F(UiPresetConnectorTest, ElementStatesHideDisableOrLeaveWidgets)
{
    UiPresetConnector connector(preset.get(), nullptr);
    int answer = 7;
    // The answer is captured by reference, so the test changes the variable and calls refreshAll()
    // to have it applied. The starting 7 leaves both widgets as they were.
    auto state = [&answer](const UiPresetConnector::PresetProxy &) { return State(answer); };
    auto *plain = add<QSpinBox>();
    auto *group = add<QGroupBox>();
    group->setCheckable(true);
    connector.setElementStateFunction(plain, state);
    connector.connectEditor(group, addr("/device/input/mute"), state);
    showActive();
    EXPECT_TRUE(plain->isVisible());
    EXPECT_TRUE(plain->isEnabled());
    EXPECT_TRUE(group->isCheckable());

    answer = UiPresetConnector::Hidden;
    connector.refreshAll();
    EXPECT_FALSE(plain->isVisible());
    EXPECT_FALSE(group->isVisible());

    answer = UiPresetConnector::Disabled;
    connector.refreshAll();
    EXPECT_TRUE(plain->isVisible());
    EXPECT_FALSE(plain->isEnabled());
    EXPECT_TRUE(group->isEnabled()) << "a group box loses its check box instead";
    EXPECT_FALSE(group->isCheckable());

    // The value changes while the group has no check box; once the box is back it has to show the
    // current value, not the one from before.
    preset->setValue(addr("/device/input/mute"), true);
    answer = UiPresetConnector::Enabled;
    connector.refreshAll();
    EXPECT_TRUE(plain->isEnabled());
    EXPECT_TRUE(group->isCheckable());
    EXPECT_TRUE(group->isChecked());

    // An answer of 0 changes nothing either: the widgets keep the enabled state from the step
    // before.
    answer = 0;
    connector.refreshAll();
    EXPECT_TRUE(plain->isEnabled());
    EXPECT_TRUE(group->isCheckable());
}

TEST_F(UiPresetConnectorTest, StatesFollowTheAddressesReadAtRegistration)
{
    UiPresetConnector connector(preset.get(), nullptr);
    int parentReads = 0;
    int gainsReads = 0;
    auto *readsParent = add<QWidget>();
    auto *readsGains = add<QWidget>();
    // The function runs once at registration, and the addresses it reads through the proxy decide
    // which later changes run it again. Its expectations are checked anew on each run.
    connector.setElementStateFunction(readsParent, [&](const UiPresetConnector::PresetProxy &proxy) {
        ++parentReads;
        EXPECT_FALSE(proxy.value(addr("/device/output[0]")).isValid());
        // Outputs exist up to index 3, yet the wildcard read below returns only two gains, so
        // exists() does not tell how many values such a read gives.
        EXPECT_TRUE(proxy.exists(addr("/device/output[3]")));
        EXPECT_FALSE(proxy.exists(addr("/device/output[4]")));
        return UiPresetConnector::Enabled;
    });
    connector.setElementStateFunction(readsGains, [&](const UiPresetConnector::PresetProxy &proxy) {
        ++gainsReads;
        const QVariantList gains = proxy.values(TIBAList{QStringLiteral("device"), QStringLiteral("output"),
                                                         TIBA::Wildcard{}, QStringLiteral("gain")});
        EXPECT_EQ(gains.size(), 2);
        return gains.value(1).toDouble() < 0 ? UiPresetConnector::Disabled : UiPresetConnector::Enabled;
    });
    EXPECT_EQ(parentReads, 1);
    EXPECT_EQ(gainsReads, 1);

    // Deeper than the parent's recorded pattern: only the gains reader runs.
    preset->setValue(addr("/device/output[1]/gain"), -3.0);
    EXPECT_EQ(parentReads, 1);
    EXPECT_EQ(gainsReads, 2);
    EXPECT_FALSE(readsGains->isEnabled());

    // A change announced for a parent reaches every pattern below it.
    Q_EMIT preset->valueChanged(addr("/device/output[0]"));
    EXPECT_EQ(parentReads, 2);
    EXPECT_EQ(gainsReads, 3);

    // Neither function read the count, so neither runs.
    preset->setValue(addr("/device/count"), 3);
    EXPECT_EQ(parentReads, 2);
    EXPECT_EQ(gainsReads, 3);
}

TEST_F(UiPresetConnectorTest, RangesComeFromThePresetThroughConverters)
{
    UiPresetConnector connector(preset.get(), nullptr);
    auto *inverted = gainBox();
    auto *count = add<QSpinBox>();
    auto *delay = add<DelayEditor>();
    connector.setValueConverters(inverted, [](const QVariant &v) { return QVariant(-v.toDouble()); },
                                 [](const QVariant &v) { return QVariant(-v.toDouble()); });
    connector.connectEditor(inverted, addr("/device/output/gain"));
    connector.connectEditor(count, addr("/device/count"));
    connector.connectEditor(delay, addr("/device/output/input-ref"));
    // addRangeWidget() takes no address, so the widgets are connected to theirs first.
    connector.addRangeWidget(inverted);
    connector.addRangeWidget(count);
    connector.addRangeWidget(delay);
    // Negating the limits -100 to 20 swaps their ends: the upper limit 20 becomes the minimum -20,
    // and the lower limit -100 the maximum 100.
    EXPECT_EQ(inverted->minimum(), -20.0);
    EXPECT_EQ(inverted->maximum(), 100.0);
    EXPECT_EQ(count->minimum(), 0);
    EXPECT_EQ(count->maximum(), 10);
    EXPECT_EQ(delay->samplesBox()->maximum(), 256);

    // Shown 5 is preset -5: inside the recommended -10..0.
    inverted->setValue(5);
    EXPECT_EQ(preset->value(addr("/device/output/gain")).toDouble(), -5.0);
    EXPECT_FALSE(inverted->property("isRangeViolated").toBool());
    // Shown -5 is preset 5: above the recommended 0 but within the limit of 20, so the value is
    // written and only the mark is set.
    inverted->setValue(-5);
    EXPECT_EQ(preset->value(addr("/device/output/gain")).toDouble(), 5.0);
    EXPECT_TRUE(inverted->property("isRangeViolated").toBool());
    Q_EMIT preset->recommendedRangeChanged(addr("/device/output/gain"));
    EXPECT_TRUE(inverted->property("isRangeViolated").toBool());
}

TEST_F(UiPresetConnectorTest, ChangesOutsideTheBaseReachNoWidget)
{
    UiPresetConnector connector(preset.get(), nullptr);
    auto *box = gainBox();
    connector.setBaseAddress(addr("/device/output[0]"));
    connector.connectEditor(box, TIAddr{QStringLiteral("gain")});
    preset->setValue(addr("/device/output[1]/gain"), -9.0);
    // The input's gain ends in the same tag as the connected one, so matching on the last tag
    // alone would wrongly change the box.
    preset->setValue(addr("/device/input[0]/gain"), -8.0);
    EXPECT_EQ(box->value(), 0.0);
    preset->setValue(addr("/device/output[0]/gain"), -4.0);
    EXPECT_EQ(box->value(), -4.0);

    // The base may move afterwards; refreshAll follows it.
    connector.setBaseAddress(addr("/device/output[1]"));
    connector.refreshAll();
    EXPECT_EQ(box->value(), -9.0);
}

TEST_F(UiPresetConnectorTest, RefusedWriteIsLoggedAndRestored)
{
    UiPresetConnector connector(preset.get(), nullptr);
    auto *count = add<QSpinBox>();
    count->setRange(0, 50);
    connector.connectEditor(count, addr("/device/count"));
    preset->setValue(addr("/device/count"), 2);
    ZuvTest::LogCapture log;
    count->setValue(40);
    // The item's maximum is 10, so 40 is refused; the box falls back to the 2 held by the preset.
    // The logged path spells out the indexes left out above.
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Fail writing /device[0]/count[0] to preset: restoring")))
        << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(count->value(), 2);
    EXPECT_EQ(preset->value(addr("/device/count")).toInt(), 2);

    // An edit to the value the preset already holds is no failure.
    log.clear();
    // The new box still shows 0, so setting 2 is a real edit whose value the preset already has.
    auto *second = add<QSpinBox>();
    connector.connectEditor(second, addr("/device/count"));
    second->setValue(2);
    EXPECT_FALSE(log.contains(QtDebugMsg, QStringLiteral("Fail writing")));
}

TEST_F(UiPresetConnectorTest, TextEditorsAreCutToTheItemLength)
{
    UiPresetConnector connector(preset.get(), nullptr);
    auto *text = add<QPlainTextEdit>();
    auto *line = add<LineEdit>();
    connector.connectEditor(text, addr("/device/name"));
    connector.connectEditor(line, addr("/device/output[1]/name"));
    showActive();

    text->setFocus();
    // These are 34 characters, of which the item keeps 31. The cut happens while typing, and the
    // cursor must stay at the end of the shortened text.
    QTest::keyClicks(text, QStringLiteral("0123456789012345678901234567890123"));
    EXPECT_EQ(text->toPlainText(), QStringLiteral("0123456789012345678901234567890"));
    EXPECT_EQ(preset->value(addr("/device/name")).toString(), text->toPlainText());
    EXPECT_EQ(text->textCursor().position(), 31);

    line->setFocus();
    QTest::keyClicks(line, QStringLiteral("Sub"));
    EXPECT_TRUE(preset->value(addr("/device/output[1]/name")).toString().isEmpty()) << "written on finishing only";
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(preset->value(addr("/device/output[1]/name")).toString(), QStringLiteral("Sub"));
    // Return has made "Sub" the finished text, so Escape drops what was typed since and goes back
    // to it.
    QTest::keyClicks(line, QStringLiteral("woofer"));
    QTest::keyClick(line, Qt::Key_Escape);
    EXPECT_EQ(line->text(), QStringLiteral("Sub"));
}

TEST_F(UiPresetConnectorTest, DestroyedWidgetsLeaveEveryRegistration)
{
    // With no second argument the connector becomes a child of the preset and is deleted along
    // with it.
    auto *connector = new UiPresetConnector(preset.get());
    EXPECT_EQ(connector->parent(), preset.get());
    auto *box = gainBox();
    auto *deferred = add<QSpinBox>();
    connector->connectEditor(box, addr("/device/output/gain"), [](const UiPresetConnector::PresetProxy &proxy) {
        return proxy.value(addr("/device/count")).toInt() > 0 ? UiPresetConnector::Disabled : UiPresetConnector::Enabled;
    });
    connector->connectDeferredEditor(deferred, addr("/device/count"));
    connector->addRangeWidget(box);
    connector->setValueConverters(box, [](const QVariant &v) { return v; }, [](const QVariant &v) { return v; });
    delete box;
    delete deferred;
    // Each call from here on goes through another registration of the deleted widgets: the state
    // function reading the count, the editor, the range, the refresh and the deferred submit. None
    // may touch a deleted widget.
    preset->setValue(addr("/device/count"), 3);
    preset->setValue(addr("/device/output/gain"), -1.0);
    Q_EMIT preset->recommendedRangeChanged(addr("/device/output/gain"));
    connector->refreshAll();
    connector->submitChanges();
    // A leftover entry for the deferred box, which was never set to 3, could have overwritten this
    // value on submit.
    EXPECT_EQ(preset->value(addr("/device/count")).toInt(), 3);
}

TEST(UiPresetConnectorHelpers, SetEditorValueFillsEachWidgetKind)
{
    auto pd = ZuvTest::makeTestPresetDescription();
    DPreset preset(pd.get());
    QDoubleSpinBox box;
    preset.setValue(addr("/device/output/gain"), -12.5);
    // The range has to be in place before the value: a fresh box starts at a minimum of 0 and
    // would cut -12.5 to 0.
    initSpinBoxFromItem(*preset.item(addr("/device/output/gain")), &box);
    EXPECT_EQ(box.minimum(), -100.0);
    EXPECT_EQ(box.maximum(), 20.0);
    EXPECT_EQ(box.value(), -12.5);

    QComboBox combo;
    combo.addItem(QStringLiteral("a"), QStringLiteral("Alpha"));
    combo.addItem(QStringLiteral("b"), QStringLiteral("beta"));
    setUseData(&combo);
    // The search goes by item data, not by the visible text: the entry shown as "b" carries
    // "beta". When nothing matches, as with "alpha" against "Alpha", the selection is cleared
    // instead of staying on the old entry.
    setEditorValue(&combo, QStringLiteral("beta"));
    EXPECT_EQ(combo.currentIndex(), 1);
    setEditorValue(&combo, QStringLiteral("alpha"));
    EXPECT_EQ(combo.currentIndex(), -1) << "data match is exact and case-sensitive";
    QPlainTextEdit text;
    setEditorValue(&text, QStringLiteral("x"));
    EXPECT_EQ(text.toPlainText(), QStringLiteral("x"));
    QGroupBox group;
    group.setCheckable(true);
    // A group box made checkable starts out checked, so false is a visible change.
    setEditorValue(&group, false);
    EXPECT_FALSE(group.isChecked());
}
