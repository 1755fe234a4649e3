// The controls of a custom controller over a scripted controller: which
// rows and tabs a definition gives, what an edit sends, how values show, when
// the controls can be used, the resource warnings and the level-meter wiring.
#include "zuv/cuscon/cusconuitabwidget.h"

#include "scriptedcuscon.h"
#include "testicons.h"

#include "zuv/cuscon/cusconmeterwidget.h"
#include "zuv/cuscon/cusconuicontrols.h"
#include "zuv/cuscon/overflowwarninglabel.h"

#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebik/binpreset/cuscon/cusconmutevalue.h"
#include "tebik/binpreset/cuscon/cusconvalue.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/widgets/editors/delay192editor.h"
#include "tebik/widgets/eq/eqgui.h"
#include "tebik/widgets/eq/eqtablemodels.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"
#include "tebik/widgets/tables/fixedrelativecolumnsizetableview.h"

#include "logcapture.h"
#include "testdevice.h"

#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using CusConUI::TabWidget;
using Tebik::CusConCtlType;
using Tebil::Cus::DefinitionState;
using Tebil::Cus::ValueState;

// The repository is built on the first call and shared by the tests. As a function static it
// outlives each TabWidget that is given its address.
const Tebik::DeviceConfigRepo &repository()
{
    static const Tebil::DCRUniversal repo;
    return repo;
}

// Builds one control with a connection per device, all at the same address. The default device 7
// is the uid a test gives its device when it wants the control's connection to match. The band
// count matters for a parametric EQ alone: 3 bands give a table of 3 rows.
Tebik::CusConCtlDefinition ctl(const char *name, CusConCtlType type, QList<quint32> devices = {7},
                                   const QString &address = QStringLiteral("/device[0]/input[0]"), int bands = 0)
{
    Tebik::CusConCtlDefinition c;
    c.name = name;
    c.type = type;
    for (quint32 uid : devices)
        c.connections.push_back({uid, Tebik::TIAddr::fromString(address)});
    if (type == CusConCtlType::EqParametric)
        c.defaultValueEq = Tebik::CusConEqValue(std::make_shared<Tebik::CusConEqValue::Bands>(size_t(bands)));
    return c;
}

// A control's index in the vector becomes its position in the definition, the number that tests
// pass to control() and that widgets carry as ctlPos.
Tebik::CusConDefinition definitionOf(std::vector<Tebik::CusConCtlDefinition> controls)
{
    Tebik::CusConDefinition def(QStringLiteral("Desk"), QColor(1, 2, 3), QByteArray("desk"));
    for (Tebik::CusConCtlDefinition &c : controls)
        def.addControl(std::move(c));
    return def;
}

// The arguments run the other way round from the value's fields: gain(-2.37, true) builds {true,
// -2.37}.
QVariant gain(double dB, bool mute = false)
{
    return QVariant::fromValue(Tebik::CusConGainValue{mute, dB});
}

QVariant mute(Tebik::CusConMuteValue state)
{
    return QVariant::fromValue(state);
}

// Each test calls build() once, then plays the controller's side by emitting its signals or
// setting its states, and the user's side through the widgets. What the widgets send is read from
// the lists valueCalls and bypassCalls, so an empty list shows that a change coming from the
// controller was not sent back.
class TabWidgetTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Tebik::registerCusConMetaTypes();
        installTestIcons();
    }

    //! The content of a controller over the controls.
    void build(std::vector<Tebik::CusConCtlDefinition> controls)
    {
        cusCon = std::make_unique<ScriptedCusCon>(definitionOf(std::move(controls)));
        tabs = std::make_unique<TabWidget>();
        tabs->setCusCon(cusCon.get(), &repository());
    }

    // Gives the widget covering a grid cell, or null for an empty one. A widget spanning several
    // columns is returned for each of them. The definition must have a row page.
    QWidget *at(int row, int column) const
    {
        QLayoutItem *item = tabs->gainDelayGrid()->itemAtPosition(row, column);
        return item ? item->widget() : nullptr;
    }

    // The position is that in the definition, not the grid row or tab index. The result is null
    // when the control there is of another class, so tests can check its kind with it.
    template <class T>
    T *control(int pos) const
    {
        return dynamic_cast<T *>(tabs->entries().value(pos).control);
    }

    // The controller is declared first and therefore destroyed last, as the tab widget was given a
    // plain pointer to it.
    std::unique_ptr<ScriptedCusCon> cusCon;
    std::unique_ptr<TabWidget> tabs;
};

TEST_F(TabWidgetTest, OnlyEqControlsGiveOnlyEqTabs)
{
    build({ctl("Low", CusConCtlType::EqParametric, {7}, QStringLiteral("/device[0]/input[0]"), 2),
           ctl("High", CusConCtlType::EqParametric, {7}, QStringLiteral("/device[0]/input[1]"), 3)});
    EXPECT_EQ(tabs->gainDelayPage(), nullptr);
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Low");
    EXPECT_EQ(tabs->tabText(1), "High");
    // The page carries its control's position. It equals the tab index here only because no row
    // page stands in front of the EQ tabs.
    EXPECT_EQ(tabs->widget(1)->property("ctlPos"), QVariant(1));
    EXPECT_EQ(control<CusConUI::CtlEq>(1)->model()->rowCount(), 3);
    EXPECT_EQ(tabs->entries().value(1).tabIndex, 1);
}

TEST_F(TabWidgetTest, GainEqAndDelayGiveARowPageAndTheEqTab)
{
    // Positions, rows and tabs differ in this definition. Vol, Wait and Odd take rows 0, 1 and 2
    // although Wait is at position 2 and Odd at 3, because Tone gets a tab and no row. The type 9
    // stands for one the widget does not support.
    build({ctl("Vol", CusConCtlType::Gain), ctl("Tone", CusConCtlType::EqParametric, {7},
                                                         QStringLiteral("/device[0]/input[0]"), 2),
           ctl("Wait", CusConCtlType::Delay), ctl("Odd", CusConCtlType(9))});
    ASSERT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), "Gain / Delay");
    EXPECT_EQ(tabs->tabText(1), "Tone");

    auto *gainCtl = control<CusConUI::CtlGain>(0);
    ASSERT_TRUE(gainCtl);
    EXPECT_EQ(qobject_cast<QLabel *>(at(0, 1))->text(), "Vol");
    EXPECT_EQ(at(0, 2), gainCtl->slider());
    EXPECT_EQ(at(0, 5), gainCtl->slider()) << "the slider spans columns 2 to 5";
    EXPECT_EQ(at(0, 6), gainCtl->spinBox());
    EXPECT_TRUE(qobject_cast<OverflowWarningLabel *>(at(0, 0)));
    // isHidden() is used because the tab widget itself is not shown: isVisible() would be false
    // for its children whatever their own state.
    EXPECT_TRUE(at(0, 0)->isHidden());
    EXPECT_EQ(gainCtl->slider()->property("ctlPos"), QVariant(0));
    EXPECT_TRUE(gainCtl->muteButton()->isHidden());

    EXPECT_EQ(qobject_cast<QLabel *>(at(1, 1))->text(), "Wait");
    EXPECT_EQ(at(1, 2), control<CusConUI::CtlDelay>(2)->editor());
    // The bypass button shares column 6 with the spin box of a gain row.
    auto *bypass = qobject_cast<QPushButton *>(at(1, 6));
    ASSERT_TRUE(bypass);
    EXPECT_EQ(bypass->text(), "Bypass");
    EXPECT_EQ(tabs->entries().value(2).bypassButton, bypass);
    EXPECT_EQ(control<CusConUI::CtlDelay>(2)->editor()->property("ctlPos"), QVariant(2));

    EXPECT_EQ(qobject_cast<QLabel *>(at(2, 2))->text(), "Control unsupported by this software version");
}

TEST_F(TabWidgetTest, TypedGainMovesTheSliderAndCallsTheControllerOnce)
{
    build({ctl("Vol", CusConCtlType::Gain)});
    auto *gainCtl = control<CusConUI::CtlGain>(0);
    gainCtl->spinBox()->setFocus();
    // Selecting all first makes the typed text replace the old value instead of being added to it;
    // Return then commits the edit.
    QTest::keyClick(gainCtl->spinBox(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(gainCtl->spinBox(), QStringLiteral("2.3"));
    QTest::keyClick(gainCtl->spinBox(), Qt::Key_Return);
    // The slider counts tenths of a decibel, so 2.3 in the box is 23 on the slider.
    EXPECT_EQ(gainCtl->slider()->value(), 23);
    // Box and slider update each other, so a single call shows that this does not send the same
    // edit twice.
    ASSERT_EQ(cusCon->valueCalls.size(), 1);
    EXPECT_EQ(cusCon->valueCalls[0].first, 0);
    const auto sent = cusCon->valueCalls[0].second.value<Tebik::CusConGainValue>();
    EXPECT_DOUBLE_EQ(sent.gain, 2.3);
    EXPECT_FALSE(sent.isMute);

    // A gain from the controller shows rounded in the box and cut toward zero on the slider, and goes nowhere.
    Q_EMIT cusCon->valueChanged(0, gain(-2.37, true));
    // The box has one decimal, so -2.37 rounds to -2.4. The slider gets -23.7 cut to -23, so the
    // two may differ by one step after a value from the controller.
    EXPECT_DOUBLE_EQ(gainCtl->spinBox()->value(), -2.4);
    EXPECT_EQ(gainCtl->slider()->value(), -23);
    EXPECT_TRUE(gainCtl->muteButton()->isChecked());
    EXPECT_EQ(cusCon->valueCalls.size(), 1);

    // The slider in its turn sets the box; the hidden mute travels along.
    gainCtl->slider()->setValue(-65);
    EXPECT_DOUBLE_EQ(gainCtl->spinBox()->value(), -6.5);
    ASSERT_EQ(cusCon->valueCalls.size(), 2);
    // The mute came with the controller's last value and the user cannot see it. Sending false
    // here would unmute the channel when only its level was moved.
    EXPECT_TRUE(cusCon->valueCalls[1].second.value<Tebik::CusConGainValue>().isMute);
}

TEST_F(TabWidgetTest, AMuteStaysDisabledUntilAStateIsKnownAndShowsAPartialMute)
{
    build({ctl("Hush", CusConCtlType::Mute)});
    QPushButton *button = control<CusConUI::CtlMute>(0)->button();
    EXPECT_FALSE(button->isEnabled());

    Q_EMIT cusCon->valueChanged(0, mute(Tebik::CusConMuteValue::PartiallyMuted));
    // A partial mute is a known state, so the button can be used. It stays unchecked and is marked
    // by the extMute property instead.
    EXPECT_TRUE(button->isEnabled());
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(button->property("extMute"), QVariant(true));
    EXPECT_TRUE(cusCon->valueCalls.isEmpty());

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(cusCon->valueCalls.size(), 1);
    // The button was unchecked, so a click on a partial mute checks it and mutes fully instead of
    // unmuting. The mark goes with the click, without the test emitting a new state.
    EXPECT_EQ(cusCon->valueCalls[0].second.value<Tebik::CusConMuteValue>(), Tebik::CusConMuteValue::Muted);
    EXPECT_EQ(button->property("extMute"), QVariant(false));

    Q_EMIT cusCon->valueChanged(0, mute(Tebik::CusConMuteValue::NoState));
    EXPECT_FALSE(button->isEnabled());
    // A known state enables the button again, so that the disabling below can only come from the
    // syncing values.
    Q_EMIT cusCon->valueChanged(0, mute(Tebik::CusConMuteValue::NotMuted));
    EXPECT_TRUE(button->isEnabled());
    cusCon->setStates(DefinitionState::Complete, ValueState::Syncing);
    // The test calls this itself after setStates(), so the check does not depend on the scripted
    // controller announcing the change.
    tabs->updateControlsEditable();
    EXPECT_FALSE(button->isEnabled());
}

TEST_F(TabWidgetTest, ControlsCanBeUsedOnlyWithAUsableDefinitionAndSettledValues)
{
    build({ctl("Vol", CusConCtlType::Gain), ctl("Wait", CusConCtlType::Delay),
           ctl("Tone", CusConCtlType::EqParametric, {7}, QStringLiteral("/device[0]/input[0]"), 1)});
    // Reads the five widgets afresh on each call, in a fixed order, so that a mismatch in the
    // printed list points at the widget concerned.
    const auto enabled = [&] {
        QList<bool> result{control<CusConUI::CtlGain>(0)->slider()->isEnabled(),
                           control<CusConUI::CtlGain>(0)->spinBox()->isEnabled(),
                           control<CusConUI::CtlDelay>(1)->editor()->isEnabled(),
                           control<CusConUI::CtlEq>(2)->plot()->isEnabled(),
                           control<CusConUI::CtlEq>(2)->table()->isEnabled()};
        return result;
    };
    const QList<bool> all{true, true, true, true, true};
    const QList<bool> none{false, false, false, false, false};
    // Both states must allow editing. Each refused row pairs one refusing state with one accepted
    // elsewhere in the table, so the refusal has a single cause: Offline with InSync fails for the
    // definition, Complete with OutOfSync for the values. Queued commands do not block editing.
    const struct
    {
        DefinitionState definition;
        ValueState value;
        bool editable;
    } cases[] = {
        {DefinitionState::Complete, ValueState::Syncing, false},
        {DefinitionState::Complete, ValueState::CmdsQueued, true},
        {DefinitionState::PartiallyOffline, ValueState::InSync, true},
        {DefinitionState::CtlsComplete, ValueState::InSync, true},
        {DefinitionState::Complete, ValueState::OutOfSync, false},
        {DefinitionState::Complete, ValueState::InSyncConflict, false},
        {DefinitionState::Offline, ValueState::InSync, false},
        {DefinitionState::Inconsistent, ValueState::InSync, false},
    };
    for (const auto &c : cases) {
        cusCon->setStates(c.definition, c.value);
        tabs->updateControlsEditable();
        EXPECT_EQ(enabled(), c.editable ? all : none) << int(c.definition) << " " << int(c.value);
    }
}

TEST_F(TabWidgetTest, BypassButtonsStyleTheControlAndFollowTheController)
{
    build({ctl("Wait", CusConCtlType::Delay),
           ctl("Tone", CusConCtlType::EqParametric, {7}, QStringLiteral("/device[0]/input[0]"), 1)});
    QPushButton *delayBypass = tabs->entries().value(0).bypassButton;
    QPushButton *eqBypass = tabs->entries().value(1).bypassButton;
    ASSERT_TRUE(delayBypass && eqBypass);
    EXPECT_EQ(eqBypass->text(), "Bypass EQ");

    // A bypassed EQ reads dimmed, its plot and its table, as the other EQ views of the application show a bypass.
    const auto dimmed = [&] {
        QStringList dimmed;
        for (const QPair<QWidget *, int> &widget : control<CusConUI::CtlEq>(1)->widgets()) {
            const auto *effect = qobject_cast<const QGraphicsOpacityEffect *>(widget.first->graphicsEffect());
            if (effect && effect->isEnabled() && effect->opacity() < 1.0)
                dimmed << QString::fromLatin1(widget.first->metaObject()->className());
        }
        return dimmed;
    };
    const int widgets = int(control<CusConUI::CtlEq>(1)->widgets().size());
    // With fewer than two widgets, comparing the dimmed count with the total would not cover both
    // the plot and the table.
    ASSERT_GE(widgets, 2);
    EXPECT_TRUE(dimmed().isEmpty()) << dimmed().join(", ").toStdString();
    QTest::mouseClick(eqBypass, Qt::LeftButton);
    ASSERT_EQ(cusCon->bypassCalls.size(), 1);
    // The call carries the control's position, 1, and the new bypass state.
    EXPECT_EQ(cusCon->bypassCalls[0], qMakePair(1, true));
    EXPECT_EQ(control<CusConUI::CtlEq>(1)->plot()->property("isBypass"), QVariant(true));
    EXPECT_EQ(dimmed().size(), widgets) << dimmed().join(", ").toStdString();
    // The controller reports the opposite of what was clicked, and the button and the dimming have
    // to follow it.
    Q_EMIT cusCon->bypassCtlStateChanged(1, false);
    EXPECT_FALSE(eqBypass->isChecked());
    EXPECT_TRUE(dimmed().isEmpty()) << dimmed().join(", ").toStdString();

    Q_EMIT cusCon->bypassCtlStateChanged(0, true);
    EXPECT_TRUE(delayBypass->isChecked());
    EXPECT_EQ(control<CusConUI::CtlDelay>(0)->editor()->property("isBypass"), QVariant(true));
}

TEST_F(TabWidgetTest, LoadedValuesFillEveryControlWithAnEntry)
{
    build({ctl("Vol", CusConCtlType::Gain), ctl("In", CusConCtlType::LevelMeter),
           ctl("Wait", CusConCtlType::Delay)});
    Tebik::CusConValues values;
    Tebik::CusConValue g;
    g.type = CusConCtlType::Gain;
    g.value = gain(-12.0);
    // The meter's value has a type and no content. It still has to be in the list, since values
    // are matched by position: without it the delay would move from 2 to 1.
    Tebik::CusConValue meter;
    meter.type = CusConCtlType::LevelMeter;
    Tebik::CusConValue d;
    d.type = CusConCtlType::Delay;
    // The delay is given as a plain integer and read back as the same number from the editor.
    d.value = 960;
    d.isBypass = true;
    values.ctlValues = {g, meter, d};
    cusCon->setValues(values);
    EXPECT_EQ(control<CusConUI::CtlGain>(0)->slider()->value(), -120);
    EXPECT_EQ(control<CusConUI::CtlDelay>(2)->editor()->numericValue(), 960.0);
    EXPECT_TRUE(tabs->entries().value(2).bypassButton->isChecked());
    // Filling the widgets must not count as editing, or loading would send the values straight
    // back to the controller.
    EXPECT_TRUE(cusCon->valueCalls.isEmpty());
}

TEST_F(TabWidgetTest, DevicesShortOfResourcesAreNamedSortedAndEscaped)
{
    ZuvTest::TestDevice zed(nullptr, Tebik::ConnectionInfo());
    zed.data.setName(QStringLiteral("Zed"));
    ZuvTest::TestDevice amp(nullptr, Tebik::ConnectionInfo());
    // The name contains markup characters and sorts before Zed, while the list below names Zed
    // first. The expected tip therefore shows both the escaping and the sorting.
    amp.data.setName(QStringLiteral("Amp <1>"));
    build({ctl("Vol", CusConCtlType::Gain),
           ctl("Tone", CusConCtlType::EqParametric, {7}, QStringLiteral("/device[0]/input[0]"), 1)});

    // Changing the map does nothing by itself; the signal below makes the tabs read it. Position 1
    // is the EQ, warned about on its tab, and position 0 the gain, warned about in its row.
    cusCon->resources[1] = {&zed, &amp};
    cusCon->resources[0] = {&amp};
    Q_EMIT cusCon->overflowStateChanged();
    // QIcon has no equality operator, so the icons are compared by cache key, which matches only
    // when both share the same icon data.
    EXPECT_EQ(tabs->tabIcon(1).cacheKey(), Tebik::themedIcon(QStringLiteral("warning"), 1).cacheKey());
    EXPECT_EQ(tabs->tabToolTip(1),
              "<p>The devices ...</p><ul><li>Amp &lt;1&gt;</li><li>Zed</li></ul><p>... have exhausted their "
              "resources for Parametric EQ on the required channels. Therefore, <b>Tone</b> cannot be fully "
              "implemented.");
    auto *label = tabs->entries().value(0).warningLabel;
    EXPECT_FALSE(label->isHidden());
    EXPECT_EQ(control<CusConUI::CtlGain>(0)->spinBox()->property("isOverflow"), QVariant(true));

    // Besides ending the warnings, this drops the pointers to the two local devices, which are
    // destroyed before the fixture's controller.
    cusCon->resources.clear();
    Q_EMIT cusCon->overflowStateChanged();
    EXPECT_TRUE(tabs->tabToolTip(1).isEmpty());
    EXPECT_TRUE(tabs->tabIcon(1).isNull());
    EXPECT_TRUE(label->isHidden());
    EXPECT_EQ(control<CusConUI::CtlGain>(0)->spinBox()->property("isOverflow"), QVariant(false));
}

TEST_F(TabWidgetTest, MetersWithTwoConnectionsOrAnotherTagAreNotWired)
{
    // The capture has to start before build(), as the first warnings come while the controller is
    // being set.
    ZuvTest::LogCapture log;
    build({ctl("Both", CusConCtlType::LevelMeter, {7, 8}),
           ctl("Gain", CusConCtlType::LevelMeter, {7}, QStringLiteral("/device[0]/input[0]/gain[0]")),
           ctl("Later", CusConCtlType::LevelMeter, {7})});
    EXPECT_TRUE(log.contains(QtWarningMsg, "Unsupported connection number for level meter: 2"));
    EXPECT_TRUE(log.contains(QtWarningMsg, "Unsupported meter type: gain"));
    // All three wait at first, even the supported one at position 2, because device 7 has not
    // joined yet.
    EXPECT_EQ(tabs->pendingMeters().keys().size(), 3);
    EXPECT_TRUE(tabs->entries().isEmpty()) << "meters have no control entry";

    // The device joins: the meter with one input connection is wired, the others warn again.
    ZuvTest::TestDevice device(nullptr, Tebik::ConnectionInfo());
    device.uid = 7;
    // Clearing the log leaves just the warnings of the second attempt, so the count of 2 below
    // means one for each unsupported meter.
    log.clear();
    cusCon->addDevice(&device);
    QList<int> pending = tabs->pendingMeters().keys();
    // The keys are sorted so that the comparison does not depend on the order in which the
    // container returns them.
    std::sort(pending.begin(), pending.end());
    EXPECT_EQ(pending, (QList<int>{0, 1}));
    ASSERT_EQ(tabs->metersOf(&device).size(), 1);
    EXPECT_EQ(tabs->metersOf(&device).at(0)->address(), Tebik::TIAddr::fromString("/device[0]/input[0]"));
    // The wired meter is the third control, which its position confirms: its address alone is also
    // that of the first control.
    EXPECT_EQ(tabs->metersOf(&device).at(0)->property("ctlPos"), QVariant(2));
    EXPECT_EQ(log.count(QtWarningMsg, "Unsupported"), 2);
}

} // namespace
