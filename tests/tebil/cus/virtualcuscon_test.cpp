// The creator's preview controller over the control list (device manager
// bound to 127.0.5.1): a plain value store that follows the list's rows,
// names and band counts, and tells whether an EQ left its default.
#include "creatorfixture.h"

#include "tebil/cus/cusconeq.h"
#include "tebil/cus/virtualcuscon.h"

#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebik/binpreset/cuscon/cusconmutevalue.h"
#include "tebik/preset/util/tableroles.h"

#include <QAction>
#include <QSignalSpy>

#include <cmath>

using namespace CreatorTest;
using Tebik::CusConEqValue;
using Tebik::CusConMuteValue;
using Tebik::CusConValue;
using Tebil::Cus::VirtualCusCon;

namespace {

// Puts the preview controller on a control list with a gain, an EQ and a mute, changes it through
// its setters or through the list, and reads back values, definition and signals. The setters
// store and announce, while taking over a whole set of values stores in silence. Edits to the list
// renew the definition and carry each remaining value along with its control. An EQ counts as
// changed once it is set singly, but is compared with its default when a whole set is taken over.
// Spies are made just before the step under test, so that setup is not counted.
Tebik::CusConGainValue gain(double dB)
{
    Tebik::CusConGainValue value;
    value.gain = dB;
    return value;
}

//! A copy of the EQ with its own band list, changed by edit.
CusConEqValue edited(const CusConEqValue &eq, const std::function<void(CusConEqValue::Bands &)> &edit)
{
    // The value holds its bands through a shared pointer, so editing in place would also change
    // the defaults it came from. An EQ without a band list starts from an empty one.
    auto bands = std::make_shared<CusConEqValue::Bands>(eq.bands() ? *eq.bands() : CusConEqValue::Bands());
    edit(*bands);
    return CusConEqValue(bands);
}

// The order in which the controls are added fixes their positions: gain at 0, an EQ of three bands
// at 1 and mute at 2. The tests rely on these numbers.
class Preview : public CreatorFixture
{
protected:
    Preview()
    {
        model.addControl(control("Vol", CusConCtlType::Gain, {{AmpA, 0}}));
        model.addControl(control("EQ", CusConCtlType::EqParametric, {{AmpA, 1}}, 3));
        model.addControl(control("Cut", CusConCtlType::Mute, {{AmpA, 2}}));
    }

    QVariant valueAt(const VirtualCusCon &cusCon, int pos) const { return cusCon.values().ctlValues.at(pos).value; }

    static constexpr int EqPos = 1;
};

TEST_F(Preview, StartsWithTheDefaultsOfTheModelsControls)
{
    VirtualCusCon cusCon(&model);
    const Tebik::CusConDefinition &def = cusCon.definition();
    EXPECT_EQ(def.nameAsQString(), "preview");
    EXPECT_EQ(def.displayColour, QColor(Qt::blue));
    // Fatal, because the next line indexes into the list.
    ASSERT_EQ(def.controls.size(), 3u);
    EXPECT_EQ(def.controls[1].defaultValueEq, Tebil::Cus::defaultEqValue(3));
    EXPECT_EQ(cusCon.values(), def.makeEmptyValues());
    EXPECT_EQ(cusCon.values().ctlValues.size(), 3);
    EXPECT_FALSE(cusCon.values().isBypass);
    // The preview has no devices to wait for, so it reports a complete definition and synchronous
    // values from the start.
    EXPECT_EQ(cusCon.state(), Tebil::Cus::DefinitionState::Complete);
    EXPECT_EQ(cusCon.valueState(), Tebil::Cus::ValueState::InSync);
    EXPECT_TRUE(cusCon.devices().isEmpty());
    // The controls name this amplifier in their connections, yet the preview resolves no device
    // for it.
    EXPECT_EQ(cusCon.deviceForUniqueId(AmpA), nullptr);
    for (int pos = 0; pos < 3; ++pos)
        EXPECT_TRUE(cusCon.resourceStateFor(pos).isEmpty());
    EXPECT_FALSE(cusCon.eqDiffersFromDefault(EqPos));
}

TEST_F(Preview, BypassesAreAnnouncedOnlyWhenTheyChange)
{
    VirtualCusCon cusCon(&model);
    QSignalSpy bypass(&cusCon, &VirtualCusCon::bypassCusConStateChanged);
    QSignalSpy ctlBypass(&cusCon, &VirtualCusCon::bypassCtlStateChanged);
    cusCon.setBypass(true);
    // The first call changes the initial false to true; this one changes nothing and must stay
    // silent.
    cusCon.setBypass(true);
    ASSERT_EQ(bypass.count(), 1);
    EXPECT_EQ(bypass.first().at(0).toBool(), true);
    EXPECT_TRUE(cusCon.values().isBypass);
    cusCon.setCtlBypass(2, true);
    cusCon.setCtlBypass(2, true);
    // False is already the initial state of control 0, so of these three calls only the first is
    // announced.
    cusCon.setCtlBypass(0, false);
    ASSERT_EQ(ctlBypass.count(), 1);
    EXPECT_EQ(ctlBypass.first().at(0).toInt(), 2);
    EXPECT_TRUE(cusCon.values().ctlValues.at(2).isBypass);
}

TEST_F(Preview, SettingAnEqMarksItChangedOnce)
{
    VirtualCusCon cusCon(&model);
    QSignalSpy values(&cusCon, &VirtualCusCon::valueChanged);
    QSignalSpy defaultness(&cusCon, &VirtualCusCon::eqDefaultnessStateChanged);
    const CusConEqValue louder = edited(cusCon.definition().controls[1].defaultValueEq,
                                        [](CusConEqValue::Bands &b) { b[0].first.gain = 3.0; });

    cusCon.setValue(EqPos, QVariant::fromValue(louder));
    // Marking the EQ as changed is announced on the first set only. The later sets leave the count
    // at 1, while the value itself is announced each time, up to 3.
    EXPECT_EQ(defaultness.count(), 1);
    ASSERT_EQ(values.count(), 1);
    EXPECT_EQ(values.first().at(0).toInt(), EqPos);
    EXPECT_EQ(values.first().at(1).value<CusConEqValue>(), louder);
    EXPECT_TRUE(cusCon.eqDiffersFromDefault(EqPos));

    // Set back to its default, it still counts as changed.
    cusCon.setValue(EqPos, QVariant::fromValue(cusCon.definition().controls[1].defaultValueEq));
    EXPECT_EQ(defaultness.count(), 1);
    EXPECT_EQ(values.count(), 2);
    EXPECT_TRUE(cusCon.eqDiffersFromDefault(EqPos));

    cusCon.setValue(0, QVariant::fromValue(gain(-6.0)));
    // A gain has no such mark, so setting it adds a value signal and nothing else.
    EXPECT_EQ(defaultness.count(), 1);
    EXPECT_EQ(values.count(), 3);
    EXPECT_EQ(valueAt(cusCon, 0).value<Tebik::CusConGainValue>(), gain(-6.0));
}

TEST_F(Preview, AnEqDiffersFromItsDefaultByAnyBandFieldOrCount)
{
    const CusConEqValue defaults = Tebil::Cus::defaultEqValue(3);
    // The equal copy has a band list of its own, so equality goes by content and not by pointer.
    // The gain of 1e-9 shows that there is no tolerance, and a NaN differs because it equals
    // nothing.
    const struct
    {
        const char *what;
        CusConEqValue eq;
        bool differs;
    } cases[] = {
        {"an equal copy", edited(defaults, [](CusConEqValue::Bands &) {}), false},
        {"no band list", CusConEqValue(), true},
        {"a band fewer", edited(defaults, [](CusConEqValue::Bands &b) { b.pop_back(); }), true},
        {"another frequency", edited(defaults, [](CusConEqValue::Bands &b) { b[2].first.frequency += 1.0; }), true},
        {"another type", edited(defaults, [](CusConEqValue::Bands &b) { b[1].first.eqtype += 1; }), true},
        {"another quality", edited(defaults, [](CusConEqValue::Bands &b) { b[0].first.quality *= 2.0; }), true},
        {"another gain", edited(defaults, [](CusConEqValue::Bands &b) { b[0].first.gain = 1e-9; }), true},
        {"switched off", edited(defaults, [](CusConEqValue::Bands &b) { b[1].second = false; }), true},
        {"a NaN", edited(defaults, [](CusConEqValue::Bands &b) { b[0].first.gain = std::nan(""); }), true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A new preview for each case, so that no mark is left over from the one before.
        VirtualCusCon cusCon(&model);
        Tebik::CusConValues values = cusCon.values();
        values.ctlValues[EqPos].value = QVariant::fromValue(c.eq);
        // Goes through the whole set on purpose: setting the EQ singly would mark it as changed
        // without comparing, and the equal copy would fail.
        cusCon.setValues(values);
        EXPECT_EQ(cusCon.eqDiffersFromDefault(EqPos), c.differs);
    }
}

TEST_F(Preview, ANewBandCountRestoresTheDefaultEq)
{
    VirtualCusCon cusCon(&model);
    cusCon.setValue(0, QVariant::fromValue(gain(-3.0)));
    // An EQ without bands and, below, a bypass move the control away from its initial state, so
    // that the reset by the new band count can be seen.
    cusCon.setValue(EqPos, QVariant::fromValue(CusConEqValue()));
    cusCon.setCtlBypass(EqPos, true);
    ASSERT_TRUE(cusCon.eqDiffersFromDefault(EqPos));
    QSignalSpy defaultness(&cusCon, &VirtualCusCon::eqDefaultnessStateChanged);
    QSignalSpy definition(&cusCon, &VirtualCusCon::definitionChanged);

    ASSERT_TRUE(model.setData(model.index(EqPos, 0), 5, DefinitionModel::NBandsRole));
    // The mark goes from changed back to default, which is one announcement.
    EXPECT_EQ(defaultness.count(), 1);
    // Asks for at least one, since the number of signals for one edit of the list is left open.
    EXPECT_GE(definition.count(), 1);
    EXPECT_EQ(cusCon.definition().controls[1].defaultValueEq, Tebil::Cus::defaultEqValue(5));
    const CusConValue &eq = cusCon.values().ctlValues.at(EqPos);
    EXPECT_EQ(eq.value.value<CusConEqValue>(), Tebil::Cus::defaultEqValue(5));
    // The reset takes in the bypass of the EQ as well, while the gain at position 0 keeps its -3
    // dB.
    EXPECT_FALSE(eq.isBypass);
    EXPECT_FALSE(cusCon.eqDiffersFromDefault(EqPos));
    EXPECT_EQ(valueAt(cusCon, 0).value<Tebik::CusConGainValue>(), gain(-3.0));
}

TEST_F(Preview, AddedAndRemovedControlsKeepTheOtherValues)
{
    VirtualCusCon cusCon(&model);
    cusCon.setValue(0, QVariant::fromValue(gain(-3.0)));
    cusCon.setValue(2, QVariant::fromValue(CusConMuteValue::Muted));
    QSignalSpy definition(&cusCon, &VirtualCusCon::definitionChanged);

    // The middle control goes.
    model.index(EqPos, DefinitionModel::RemoveColumn).data(Tebik::Action).value<QAction *>()->trigger();
    // Fatal, since the positions read below must exist.
    ASSERT_EQ(cusCon.values().ctlValues.size(), 2);
    EXPECT_EQ(cusCon.definition().controls.size(), 2u);
    EXPECT_EQ(valueAt(cusCon, 0).value<Tebik::CusConGainValue>(), gain(-3.0));
    // The mute stood at position 2 and moves up to 1 with its value. Had values stayed at their
    // positions, the EQ's would be found here.
    EXPECT_EQ(valueAt(cusCon, 1).value<CusConMuteValue>(), CusConMuteValue::Muted);
    EXPECT_EQ(definition.count(), 1);

    model.addControl(control("Wait", CusConCtlType::Delay, {{AmpA, 3}}));
    ASSERT_EQ(cusCon.values().ctlValues.size(), 3);
    // The new control comes last and starts with the empty value of its type from the renewed
    // definition.
    EXPECT_EQ(cusCon.values().ctlValues.at(2), cusCon.definition().makeEmptyValues().ctlValues.at(2));
    EXPECT_EQ(valueAt(cusCon, 0).value<Tebik::CusConGainValue>(), gain(-3.0));
    EXPECT_EQ(valueAt(cusCon, 1).value<CusConMuteValue>(), CusConMuteValue::Muted);

    // A rename only renews the definition.
    ASSERT_TRUE(model.setData(model.index(0, 0), "Volume"));
    EXPECT_EQ(cusCon.definition().controls[0].name, "Volume");
    EXPECT_EQ(valueAt(cusCon, 0).value<Tebik::CusConGainValue>(), gain(-3.0));
}

TEST_F(Preview, ALoadedDefinitionStartsFromItsDefaults)
{
    VirtualCusCon cusCon(&model);
    // Gain, EQ and bypass are all moved off their defaults first, so that anything kept across the
    // load would show in the comparison.
    cusCon.setValue(0, QVariant::fromValue(gain(-3.0)));
    cusCon.setValue(EqPos, QVariant::fromValue(CusConEqValue()));
    cusCon.setBypass(true);

    Tebik::CusConDefinition loaded(QStringLiteral("Loaded"), Qt::red, QByteArray("loaded-id"));
    // EQ and gain trade places compared with the list before, so a value kept by position would
    // land on a control of another type.
    loaded.addControl(control("EQ", CusConCtlType::EqParametric, {{AmpA, 0}}, 2));
    loaded.addControl(control("Vol", CusConCtlType::Gain, {{AmpA, 1}}));
    model.setDefinition(loaded);
    // The preview keeps its own name; only the controls come from the loaded definition.
    EXPECT_EQ(cusCon.definition().nameAsQString(), "preview");
    // Compares the complete set, so the bypass of the whole controller has to be back to false
    // too.
    EXPECT_EQ(cusCon.values(), cusCon.definition().makeEmptyValues());
    EXPECT_FALSE(cusCon.eqDiffersFromDefault(0));
}

TEST_F(Preview, TakenOverValuesShowNoMuteStateAndAreNotAnnounced)
{
    VirtualCusCon cusCon(&model);
    Tebik::CusConValues file = cusCon.values();
    file.isBypass = true;
    file.ctlValues[0].value = QVariant::fromValue(gain(2.5));
    file.ctlValues[2].value = QVariant::fromValue(CusConMuteValue::Muted);
    file.ctlValues[2].isBypass = true;

    QSignalSpy values(&cusCon, &VirtualCusCon::valueChanged);
    QSignalSpy loaded(&cusCon, &VirtualCusCon::valuesLoaded);
    QSignalSpy bypass(&cusCon, &VirtualCusCon::bypassCusConStateChanged);
    QSignalSpy ctlBypass(&cusCon, &VirtualCusCon::bypassCtlStateChanged);
    QSignalSpy defaultness(&cusCon, &VirtualCusCon::eqDefaultnessStateChanged);
    cusCon.setValues(file);
    EXPECT_TRUE(cusCon.values().isBypass);
    EXPECT_EQ(valueAt(cusCon, 0).value<Tebik::CusConGainValue>(), gain(2.5));
    // Only the mute value is replaced by no state; the bypass of the same control is taken over as
    // given.
    EXPECT_EQ(valueAt(cusCon, 2).value<CusConMuteValue>(), CusConMuteValue::NoState);
    EXPECT_TRUE(cusCon.values().ctlValues.at(2).isBypass);
    // Whoever hands over a whole set gets no signal for it, so a display has to be brought up to
    // date separately.
    for (const QSignalSpy *spy : {&values, &loaded, &bypass, &ctlBypass, &defaultness})
        EXPECT_EQ(spy->count(), 0);
}

} // namespace
