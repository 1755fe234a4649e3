/*
 * Checks the behaviour that AbstractCusCon supplies to its implementations: names and types looked
 * up by position, stored bypass states with their signals, and enumerations that Qt can print. A
 * minimal subclass holds one definition and the values made from it, and passes bypass changes on
 * to the helpers of the base class. The tests read the result back through the accessors and count
 * the signals with spies.
 */
#include "tebil/cus/abstractcuscon.h"

#include "testutil.h"

#include <QDebug>
#include <QMetaEnum>
#include <QSignalSpy>

namespace {

using Tebik::CusConCtlType;

// The least implementation: it stores through the interface's own helpers.
class FixedCusCon : public Tebil::Cus::AbstractCusCon
{
public:
    explicit FixedCusCon(Tebik::CusConDefinition definition)
        : mDefinition(std::move(definition))
        , mValues(mDefinition.makeEmptyValues())
    {
    }

    const Tebik::CusConDefinition &definition() const override { return mDefinition; }
    const Tebik::CusConValues &values() const override { return mValues; }
    const QSet<Tebik::Device *> devices() const override { return {}; }
    void setValue(int, QVariant) override {}
    // Both bypass setters leave storing and signalling to the base class. An emit of their own
    // here would double the counts that the spies check.
    void setCtlBypass(int pos, bool isBypass) override { storeCtlBypass(mValues, pos, isBypass); }
    void setBypass(bool isBypass) override { storeBypass(mValues, isBypass); }
    Tebil::Cus::DefinitionState state() const override { return Tebil::Cus::DefinitionState::Complete; }
    Tebil::Cus::ValueState valueState() const override { return Tebil::Cus::ValueState::InSync; }
    QSet<Tebik::Device *> resourceStateFor(int) const override { return {}; }
    Tebik::Device *deviceForUniqueId(uint32_t) const override { return nullptr; }

private:
    // Must stay declared ahead of mValues. Members are initialised in the order of declaration,
    // and mValues is built from this member, since the constructor's parameter has been moved from
    // by then.
    Tebik::CusConDefinition mDefinition;
    Tebik::CusConValues mValues;
};

Tebik::CusConDefinition twoControls()
{
    Tebik::CusConDefinition definition(QStringLiteral("Panel"), QColor(), QByteArray("panel-1"));
    // Only the first entry spells out the pair type; the braces of the second take it over. The
    // first name ends in the single byte E9, which is not valid UTF-8 by itself.
    for (const auto &[name, type] : {std::pair<const char *, CusConCtlType>{"Main \xe9", CusConCtlType::Gain},
                                     {"Delay", CusConCtlType::Delay}}) {
        Tebik::CusConCtlDefinition control;
        control.name = name;
        control.type = type;
        definition.addControl(std::move(control));
    }
    return definition;
}

TEST(CusInterface, FixedPositionsAreNamedForEveryDefinition)
{
    FixedCusCon empty(Tebik::CusConDefinition(QStringLiteral("Empty"), QColor(), QByteArray("e")));
    FixedCusCon two(twoControls());
    // Positions -1 and -2 do not index the control list, so they have names even when the
    // definition holds no controls.
    for (const FixedCusCon *cusCon : {&empty, &two}) {
        EXPECT_EQ(cusCon->controlName(-1), QStringLiteral("Bypass"));
        EXPECT_EQ(cusCon->controlName(-2), QStringLiteral("Value List Size"));
    }
    EXPECT_EQ(empty.controlCount(), 0);
}

TEST(CusInterface, ControlsAreReadWithinTheList)
{
    FixedCusCon cusCon(twoControls());
    ASSERT_EQ(cusCon.controlCount(), 2);
    // The byte E9 has to come out as the character U+00E9, written C3 A9 in UTF-8. The name is
    // therefore read as Latin-1; reading it as UTF-8 would lose the letter.
    EXPECT_EQ(cusCon.controlName(0), QString::fromUtf8("Main \xc3\xa9"));
    EXPECT_EQ(cusCon.controlType(0), CusConCtlType::Gain);
    EXPECT_EQ(cusCon.controlName(1), QStringLiteral("Delay"));
    EXPECT_EQ(cusCon.controlType(1), CusConCtlType::Delay);
    // 2 is the first position past the end and -3 the first one below the named negative
    // positions. Both read as NOTSET with an empty name.
    for (int pos : {2, 100, -3}) {
        EXPECT_EQ(cusCon.controlType(pos), CusConCtlType::NOTSET) << pos;
        EXPECT_TRUE(cusCon.controlName(pos).isEmpty()) << pos;
    }
    // The bypass position has a name but is not a control, so it has no type.
    EXPECT_EQ(cusCon.controlType(-1), CusConCtlType::NOTSET);
}

TEST(CusInterface, BypassSignalsOnlyFollowChanges)
{
    FixedCusCon cusCon(twoControls());
    QSignalSpy ctlSpy(&cusCon, &Tebil::Cus::AbstractCusCon::bypassCtlStateChanged);
    QSignalSpy cusConSpy(&cusCon, &Tebil::Cus::AbstractCusCon::bypassCusConStateChanged);

    // New values start without bypass, so setting false changes nothing and must stay silent.
    cusCon.setCtlBypass(1, false);
    cusCon.setBypass(false);
    EXPECT_EQ(ctlSpy.count(), 0);
    EXPECT_EQ(cusConSpy.count(), 0);

    // The repeated call must not signal again: two calls, one change, one signal carrying the
    // position and the new state.
    cusCon.setCtlBypass(1, true);
    cusCon.setCtlBypass(1, true);
    ASSERT_EQ(ctlSpy.count(), 1);
    EXPECT_EQ(ctlSpy.at(0), (QVariantList{1, true}));
    EXPECT_TRUE(cusCon.values().ctlValues.at(1).isBypass);
    EXPECT_FALSE(cusCon.values().ctlValues.at(0).isBypass);

    cusCon.setBypass(true);
    cusCon.setBypass(true);
    ASSERT_EQ(cusConSpy.count(), 1);
    EXPECT_EQ(cusConSpy.at(0), QVariantList{true});
    EXPECT_TRUE(cusCon.values().isBypass);

    // A position without a value changes nothing.
    cusCon.setCtlBypass(2, true);
    cusCon.setCtlBypass(-1, true);
    EXPECT_EQ(ctlSpy.count(), 1);
}

TEST(CusInterface, EnumerationsPrintTheirNames)
{
    const QMetaEnum definitionStates = QMetaEnum::fromType<Tebil::Cus::DefinitionState>();
    const char *const names[] = {"Empty",   "CtlsComplete", "Inconsistent", "Complete",
                                 "PartiallyOffline", "Offline", "BeingErased", "Erased"};
    ASSERT_EQ(definitionStates.keyCount(), 8);
    // Looking up by number pins the order as well as the names. A missing value would give a null
    // pointer, which does not match any of the names.
    for (int v = 0; v < 8; ++v)
        EXPECT_STREQ(definitionStates.valueToKey(v), names[v]);
    const QMetaEnum valueStates = QMetaEnum::fromType<Tebil::Cus::ValueState>();
    ASSERT_EQ(valueStates.keyCount(), 5);
    EXPECT_STREQ(valueStates.valueToKey(0), "OutOfSync");
    EXPECT_STREQ(valueStates.valueToKey(4), "CmdsQueued");
    EXPECT_STREQ(QMetaEnum::fromType<Tebil::Cus::SyncLossReason>().valueToKey(1), "UnreadableFormat");

    QString logged;
    // The temporary QDebug ends with this statement and has written its text to the string by
    // then, so the checks below see all of it.
    QDebug(&logged) << Tebil::Cus::ValueState::InSyncConflict << Tebil::Cus::SyncLossReason::Unknown;
    EXPECT_TRUE(logged.contains(QLatin1String("InSyncConflict"))) << logged.toStdString();
    EXPECT_TRUE(logged.contains(QLatin1String("Unknown"))) << logged.toStdString();
}

} // namespace
