// The threshold entry's conversions between power, voltage and level and its
// maximum-power check; the peak and RMS band editors by limiter type and
// device family; the limiter editor and the "Limiter" tab on a real Designer
// model with the project's amplifier model.
#include "configurationtabfixture.h"
#include "typeinto.h"

#include "zuv/designer/eqeditor.h"
#include "zuv/designer/limiter/bandlimitereditors.h"
#include "zuv/designer/limiter/limitereditor.h"
#include "zuv/designer/limiter/limiterthresholdcomponent.h"
#include "zuv/designer/limiterconfigurationwidget.h"

#include "tebil/devpresets/rules/derivedvalues.h"
#include "tebil/devpresets/devpresetlayout.h"
#include "tebil/devpresets/outputlayout.h"

#include "tebik/config/amplifiercharacteristic.h"
#include "tebik/config/devicefamily.h"
#include "tebik/config/presettreefunctions.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/presetdescription.h"
#include "tebik/preset/tree/treeitem.h"
#include "tebik/widgets/inputs/cautiouscombobox.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"
#include "tebik/widgets/overlays/emptyroomhint.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QScrollArea>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace DesignerTabsTest;
using DesignerTest::addr;

namespace {

// Tests the editing of limiters from the inside out: first the threshold component alone, which
// recomputes its other boxes from the one being edited, then the band editors, the limiter editor
// and the whole tab on a loaded preset. What the widgets share is the working preset; tests write
// into it and read the widgets, or set a widget and read the preset. A test usually loads a
// device, sets the values it needs and then builds the tab, so that the tab opens on them.
// Amplifier data supplies the power limits that flag a threshold.
constexpr double kDbuReference = 0.77459667;

// Rounds an expected value to the one decimal of the boxes, so that comparing texts checks what
// the user reads.
QString oneDecimal(double value)
{
    return QString::number(value, 'f', 1);
}

bool violated(const QWidget *box)
{
    // A box on which the property was never set yields an invalid variant, which reads as false
    // and so counts as not flagged.
    return box->property("isRangeViolated").toBool();
}

// Holds the tab as a member for the helpers to use. Setting values and building the tab are
// separate steps, so a test can decide whether the tab finds a value on opening or sees it change
// later.
class LimiterTest : public ConfigurationTabTest
{
protected:
    void TearDown() override
    {
        // The tab was given a pointer to the manager, so it is destroyed before the base class
        // takes down its part.
        tab.reset();
        ConfigurationTabTest::TearDown();
    }
    void set(const QString &address, const QVariant &value)
    {
        // On an unknown address this leaves just this helper: the failure is recorded, nothing is
        // written and the calling test goes on.
        ASSERT_TRUE(working().contains(Tebik::TIAddr::fromString(address))) << address.toStdString();
        working().setValue(Tebik::TIAddr::fromString(address), value);
    }
    void set(const char *address, const QVariant &value) { set(QString::fromLatin1(address), value); }
    void makeTab()
    {
        tab = std::make_unique<LimiterConfigurationWidget>(&manager());
        tab->init();
        tab->resize(500, 1400);
        tab->show();
    }
    // Needs makeTab() first, since the tab pointer is empty until then.
    LimiterEditor *editor(int output) const { return tab->editors().at(output); }
    //! Every band of every output active, so the views show the parameters.
    void activateBands()
    {
        // Relies on the preset having two bands of both kinds at every output, because set() fails
        // on an address that does not exist.
        for (int i = 0; i < outputCount(); ++i) {
            for (const char *tag : {"band-peaklimiter", "band-rmslimiter"}) {
                for (int b = 0; b < 2; ++b) {
                    const QString band = QStringLiteral("/device/output[%1]/%2[%3]").arg(i).arg(QLatin1String(tag)).arg(b);
                    set(band + QStringLiteral("/active"), true);
                    // The side-chain EQ is optional, so its flag is set just where the preset has
                    // one.
                    if (working().contains(Tebik::TIAddr::fromString(band + QStringLiteral("/eq[0]/active"))))
                        set(band + QStringLiteral("/eq[0]/active"), true);
                }
            }
        }
    }
    //! 'H' hidden, 'C' shown with check mark, 'S' shown without; then the side-chain table and the cut-off.
    static QString view(const BandLimiterEditor *band)
    {
        QString text;
        // Hidden wins over the check mark, so a hidden band reads 'H' whether or not it can be
        // checked.
        text += band->isHidden() ? QLatin1Char('H') : band->isCheckable() ? QLatin1Char('C') : QLatin1Char('S');
        text += band->eqEditor()->isHidden() ? QLatin1Char('-') : QLatin1Char('t');
        // The cut-off box goes by one of two object names, so the second is tried when the first
        // is not found.
        const QWidget *cutOff = band->findChild<QWidget *>(QStringLiteral("eqFrequencyBox"));
        if (!cutOff)
            cutOff = band->findChild<QWidget *>(QStringLiteral("eqFrequencyDoubleSpinBox"));
        // This asks for the box's own state, not that of the band around it: a hidden band can
        // still read "H-f". A band without such a box reads '-'.
        text += cutOff && !cutOff->isHidden() ? QLatin1Char('f') : QLatin1Char('-');
        return text;
    }

    //! A band's side-chain cut-off: its boxes and the address of its EQ.
    struct CutOff
    {
        QDoubleSpinBox *frequency;
        QDoubleSpinBox *quality;
        QString eq;
    };
    //! The cut-offs of output 0's first peak and RMS bands, shown and enabled by the limiter type that has them.
    QList<CutOff> cutOffs()
    {
        // Loads the preset and builds the tab itself, so a test that calls this needs no setup of
        // its own.
        loadDefault(141, 2);
        activateBands();
        makeTab();
        editor(0)->typeSelector()->setCurrentIndex(1);
        // Lets pending events run, so that the boxes are looked at in the state the new type
        // leaves them in.
        QCoreApplication::processEvents();
        // Pairs each editor with the tag of its band, from which the EQ address is put together
        // below.
        const QList<std::pair<const BandLimiterEditor *, const char *>> bands{
            {editor(0)->peakEditor(0), "band-peaklimiter"}, {editor(0)->rmsEditor(0), "band-rmslimiter"}};
        QList<CutOff> found;
        for (const auto &band : bands) {
            QList<QDoubleSpinBox *> boxes;
            // Both frequency names come before both quality names; this order is what makes the
            // first box found the frequency and the second the quality.
            for (const char *name : {"eqFrequencyBox", "eqFrequencyDoubleSpinBox", "eqQualityBox", "eqQualityDoubleSpinBox"})
                if (auto *box = band.first->findChild<QDoubleSpinBox *>(QString::fromLatin1(name)))
                    boxes.append(box);
            EXPECT_EQ(boxes.size(), 2) << band.second;
            // The size is tested first, so the boxes are not taken from a list too short for it. A
            // band that fails is reported and left out, and the other one is still tested.
            if (boxes.size() != 2 || !boxes.at(0)->isEnabled() || !boxes.at(1)->isEnabled()) {
                ADD_FAILURE() << band.second << ": no enabled cut-off";
                continue;
            }
            found.append({boxes.at(0), boxes.at(1),
                          QStringLiteral("/device/output[0]/%1[0]/eq[0]/").arg(QLatin1String(band.second))});
        }
        return found;
    }

    std::unique_ptr<LimiterConfigurationWidget> tab;
};

} // namespace

TEST(LimiterThreshold, ConvertsPeakVoltageAndPowerIntoEachOther)
{
    struct Row
    {
        int mode;
        double ohm;
        double edited;
    };
    // Mode 1 is edited in volts peak, mode 0 in watts. 40 V peak into 8 ohm is 1600 / 16 = 100 W,
    // and 100 W into 4 ohm is the root of 400, so 20 V RMS.
    for (const Row &row : {Row{1, 8.0, 40.0}, Row{0, 4.0, 100.0}, Row{1, 4.0, 12.5}, Row{0, 8.0, 1500.0}}) {
        SCOPED_TRACE(row.mode);
        LimiterThresholdComponent threshold;
        threshold.setMode(row.mode);
        threshold.setImpedance(row.ohm);
        threshold.setRange(0, 6500);
        // Attached after mode, load and range are set, so the count holds nothing but the edit
        // below.
        QSignalSpy edits(&threshold, &Tebik::AbstractPresetValueEditor::valueChanged);
        threshold.editableBox()->setValue(row.edited);
        ASSERT_EQ(edits.count(), 1) << "the recomputed boxes emit nothing";
        EXPECT_EQ(edits.at(0).at(0).toDouble(), row.edited);

        // The peak is the RMS voltage times the root of two, so its square is halved in the power:
        // V * V / (2 * R).
        const double watt = row.mode == 1 ? row.edited * row.edited / (2 * row.ohm) : row.edited;
        const double vrms = row.mode == 1 ? row.edited / std::sqrt(2.0) : std::sqrt(row.edited * row.ohm);
        // The mode decides which box takes the entry; the others are derived from it.
        EXPECT_EQ(threshold.editableBox(), row.mode == 1 ? threshold.voltBox() : threshold.wattBox());
        EXPECT_EQ(threshold.wattBox()->isHidden(), row.mode == 1);
        // Half a watt leaves room for whole watts in the box: 12.5 V peak into 4 ohm is 19.53 W,
        // so 20 passes.
        EXPECT_NEAR(threshold.wattBox()->value(), watt, 0.5);
        EXPECT_EQ(threshold.voltBox()->cleanText(), oneDecimal(row.mode == 1 ? row.edited : vrms));
        // The level is worked out from the RMS voltage in both modes. 40 V peak is 28.28 V RMS,
        // and 20 * log10(28.28 / 0.7746) is 31.2.
        EXPECT_EQ(threshold.dbuBox()->cleanText(), oneDecimal(20 * std::log10(vrms / kDbuReference)));
        EXPECT_EQ(threshold.voltBox()->suffix(), row.mode == 1 ? QStringLiteral(" V (Peak)") : QStringLiteral(" V (RMS)"));
        EXPECT_EQ(threshold.voltBox()->isReadOnly(), row.mode == 0);
        // The value read back is the edited one itself and not one recalculated from the derived
        // boxes.
        EXPECT_EQ(threshold.numericValue(), row.edited);
    }
    // The issue's own numbers, worked out by hand.
    LimiterThresholdComponent peak;
    peak.setMode(1);
    peak.setImpedance(8.0);
    // Set by the program this time, not through the editable box; the derived boxes must follow
    // just the same.
    peak.setValue(40.0);
    EXPECT_EQ(peak.wattBox()->value(), 100.0);
    EXPECT_EQ(peak.voltBox()->cleanText(), QStringLiteral("40.0"));
    EXPECT_EQ(peak.dbuBox()->cleanText(), QStringLiteral("31.2"));
    LimiterThresholdComponent rms;
    rms.setImpedance(4.0);
    // No mode was set here: a new component takes its value as watts, so 100 into 4 ohm reads as
    // 20 V RMS.
    rms.setValue(100.0);
    EXPECT_EQ(rms.voltBox()->cleanText(), QStringLiteral("20.0"));
    EXPECT_EQ(rms.dbuBox()->cleanText(), QStringLiteral("28.2"));
}

TEST(LimiterThreshold, FlagsAPowerAboveTheMaximum)
{
    LimiterThresholdComponent threshold;
    // Until a load is known the component assumes a huge one, into which hardly any power flows.
    EXPECT_EQ(threshold.impedance(), 999999.0);
    EXPECT_EQ(threshold.maxPower(), 0.0);
    threshold.setValue(1.0);
    EXPECT_TRUE(violated(threshold.wattBox())) << "no maximum yet: every positive power is too much";

    threshold.setMode(1);
    threshold.setImpedance(8.0);
    threshold.setRange(0.1, 6500);
    // The range goes to the box that is edited; the derived watt box keeps its own wide maximum.
    EXPECT_EQ(threshold.voltBox()->maximum(), 6500.0);
    EXPECT_EQ(threshold.wattBox()->maximum(), 999999.0);
    threshold.setMaxPower(80.0);
    // 40 V peak into 8 ohm is 100 W, above the 80 W set just before.
    threshold.setValue(40.0);
    EXPECT_TRUE(violated(threshold.voltBox()));
    EXPECT_EQ(threshold.voltBox()->toolTip(), QStringLiteral("value exceeds maximum power"));
    // The mark and its tooltip belong on the box the user can correct, not on the derived one.
    EXPECT_FALSE(violated(threshold.wattBox()));
    EXPECT_TRUE(threshold.wattBox()->toolTip().isEmpty());
    // Raising the maximum alone must clear the mark, without a new entry. The comparison allows
    // equality.
    threshold.setMaxPower(100.0);
    EXPECT_FALSE(violated(threshold.voltBox())) << "100 W at a maximum of 100 W is allowed";
    EXPECT_TRUE(threshold.voltBox()->toolTip().isEmpty());
    // One volt more is 1681 / 16 = 105 W, so the mark has to come back.
    threshold.voltBox()->setValue(41.0);
    EXPECT_TRUE(violated(threshold.voltBox()));
}

TEST(LimiterThreshold, ThePeakFlagFollowsTheLoad)
{
    // 63.2 V peak is 499.3 W into 4 ohm and 998.6 W into 2 ohm.
    LimiterThresholdComponent threshold;
    threshold.setMode(1);
    threshold.setMaxPower(500.0);
    // Against the default load of 999999 ohm this is about 0.002 W, far below the maximum of 500
    // W.
    threshold.setValue(63.2);
    EXPECT_FALSE(violated(threshold.voltBox())) << "next to no power into the unknown load";
    const struct
    {
        double ohm;
        bool flagged;
    } loads[] = {{4.0, false}, {2.0, true}, {8.0, false}};
    // The threshold stays as it is and just the load changes. The last step, 8 ohm with about 250
    // W, shows that the mark also goes away again.
    for (const auto &load : loads) {
        threshold.setImpedance(load.ohm);
        EXPECT_EQ(violated(threshold.voltBox()), load.flagged) << load.ohm;
        EXPECT_EQ(threshold.voltBox()->toolTip().isEmpty(), !load.flagged) << load.ohm;
    }
}

TEST(LimiterThreshold, AnImpedanceOfZeroOrBelowShowsNoInfiniteOrUndefinedValue)
{
    // Zero makes the peak formula divide by zero, and in mode 0 it gives 0 V, whose logarithm is
    // minus infinity. A negative load puts a negative number under the root.
    for (const double ohm : {0.0, -4.0}) {
        for (const int mode : {0, 1}) {
            LimiterThresholdComponent threshold;
            threshold.setMode(mode);
            threshold.setImpedance(ohm);
            threshold.setValue(40.0);
            for (const QDoubleSpinBox *box : {threshold.wattBox(), threshold.voltBox(), threshold.dbuBox()}) {
                EXPECT_TRUE(std::isfinite(box->value())) << ohm << " " << mode << " " << box->objectName().toStdString();
                // The text is checked besides the value, because it is what the user would see.
                EXPECT_FALSE(box->text().contains(QStringLiteral("nan"), Qt::CaseInsensitive));
                EXPECT_FALSE(box->text().contains(QStringLiteral("inf"), Qt::CaseInsensitive));
            }
        }
    }
}

TEST_F(LimiterTest, ShowsTheBandsOfEachLimiterType)
{
    loadDefault(141, 2);
    // The bands are switched on before the tab opens; an inactive band would hide its parameters
    // and with them what the views compare.
    activateBands();
    makeTab();
    const struct
    {
        int type;
        const char *views; // peak 1, peak 2, RMS 1, RMS 2
    } rows[] = {
        {0, "S-f H-f S-f H-f"},
        {1, "S-f S-f S-f S-f"},
        {2, "Ct- Ct- Ct- Ct-"},
        {3, "H-f H-f H-f H-f"},
    };
    for (const auto &row : rows) {
        editor(0)->typeSelector()->setCurrentIndex(row.type);
        QCoreApplication::processEvents();
        // Fatal, because the views below mean nothing if the choice did not reach the preset.
        ASSERT_EQ(Tebil::enumValueOf(working().value(addr("/device/output[0]/limiter-type"))), row.type);
        const LimiterEditor *e = editor(0);
        // The cut-off shows where the type's rules left the side-chain's first band on.
        QString expected = QString::fromLatin1(row.views);
        const char *bands[] = {"band-peaklimiter[0]", "band-peaklimiter[1]", "band-rmslimiter[0]", "band-rmslimiter[1]"};
        // A view has three characters and a space, so the cut-off mark of band i is at 4 * i + 2:
        // for the first RMS band, i = 2, that is position 10.
        for (int i = 0; i < 4; ++i) {
            const QString eq = QStringLiteral("/device/output[0]/%1/eq[0]/active").arg(QLatin1String(bands[i]));
            if (expected.at(4 * i + 2) == QLatin1Char('f') && !working().value(Tebik::TIAddr::fromString(eq)).toBool())
                expected[4 * i + 2] = QLatin1Char('-');
        }
        // Put together in the same order as the expected text, peak bands before RMS bands.
        const QString views = view(e->peakEditor(0)) + QLatin1Char(' ') + view(e->peakEditor(1)) + QLatin1Char(' ')
            + view(e->rmsEditor(0)) + QLatin1Char(' ') + view(e->rmsEditor(1));
        EXPECT_EQ(views, expected) << "type " << row.type;
        EXPECT_EQ(e->typeSelector()->currentIndex(), row.type);
    }
    // The cut-off follows the side-chain's first band.
    editor(0)->typeSelector()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    // Starts and ends with on, so the box must both disappear and come back.
    for (const bool on : {true, false, true}) {
        set("/device/output[0]/band-peaklimiter[0]/eq[0]/active", on);
        EXPECT_EQ(view(editor(0)->peakEditor(0)), on ? QStringLiteral("S-f") : QStringLiteral("S--"));
    }

    // A band switched off in "Custom" shows only its "inactive" label.
    editor(0)->typeSelector()->setCurrentIndex(2);
    QCoreApplication::processEvents();
    set("/device/output[0]/band-rmslimiter[1]/active", false);
    const RmsLimiterEditor *band = editor(0)->rmsEditor(1);
    EXPECT_FALSE(band->inactiveLabel()->isHidden());
    // The parameters are hidden inside the band while the band itself stays, so it can be switched
    // on again from its own check mark.
    EXPECT_TRUE(band->findChild<QWidget *>(QStringLiteral("widget"))->isHidden());
    EXPECT_TRUE(band->eqEditor()->isHidden());
    // Checking the group writes the flag into the preset, and the label goes in answer.
    editor(0)->rmsEditor(1)->setChecked(true);
    EXPECT_TRUE(working().value(addr("/device/output[0]/band-rmslimiter[1]/active")).toBool());
    EXPECT_TRUE(band->inactiveLabel()->isHidden());
}

TEST_F(LimiterTest, TheCutOffFrequencyTakesKilohertzAsTyped)
{
    for (const CutOff &c : cutOffs()) {
        SCOPED_TRACE(c.eq.toStdString());
        // Kept in half hertz, as the preset keeps it.
        ZuvTest::typeInto(c.frequency, QStringLiteral("2.2695 kHz"));
        // An exact comparison is possible because halves have an exact binary form.
        EXPECT_EQ(working().value(Tebik::TIAddr::fromString(c.eq + QStringLiteral("frequency"))).toDouble(), 2269.5);
        EXPECT_EQ(c.frequency->text().toStdString(), "2269.5 Hz");
        // The prefix counts without the unit too: "1.5k" is 1500 Hz.
        ZuvTest::typeInto(c.frequency, QStringLiteral("1.5k"));
        EXPECT_EQ(working().value(Tebik::TIAddr::fromString(c.eq + QStringLiteral("frequency"))).toDouble(), 1500.0);
    }
}

TEST_F(LimiterTest, TheCutOffQKeepsThreeDecimals)
{
    for (const CutOff &c : cutOffs()) {
        SCOPED_TRACE(c.eq.toStdString());
        ZuvTest::typeInto(c.quality, QStringLiteral("0.707"));
        // Kept in 1/400: 0.707 is 0.7075, its nearest.
        EXPECT_DOUBLE_EQ(working().value(Tebik::TIAddr::fromString(c.eq + QStringLiteral("quality"))).toDouble(), 0.7075);
        // 0.707 is 282.8 steps of 1/400, so 283 steps are stored; the box must still read what was
        // typed.
        EXPECT_EQ(c.quality->text().toStdString(), "0.707");
    }
}

TEST_F(LimiterTest, TheModulesPeakBandsNeverShowTheirTimeParameters)
{
    loadDefault(141, 2);
    activateBands();
    makeTab();
    // The rule under test belongs to this configuration type, so the test stops if the loaded
    // device has another one.
    ASSERT_EQ(working().configTypeId(), 6500);
    // Type 3 is left out: the peak band is hidden as a whole there.
    for (int type = 0; type < 3; ++type) {
        set("/device/output[0]/limiter-type", type);
        for (const char *name : {"lookaheadBox", "attackBox", "releaseBox", "holdTimeBox", "lookaheadLabel",
                                 "attackLabel", "releaseLabel", "holdTimeLabel"})
            EXPECT_TRUE(editor(0)->peakEditor(0)->findChild<QWidget *>(QString::fromLatin1(name))->isHidden())
                << name << " type " << type;
    }
}

TEST_F(LimiterTest, AnotherFamilysAttackFollowsItsLookahead)
{
    loadDefault(176, 3);
    // The counterpart of the test above: the time parameters are expected to show on a device with
    // another configuration type.
    ASSERT_NE(working().configTypeId(), 6500);
    activateBands();
    set("/device/output[0]/band-peaklimiter[0]/lookahead", true);
    makeTab();
    const PeakLimiterEditor *peak = editor(0)->peakEditor(0);
    auto *attack = peak->findChild<QWidget *>(QStringLiteral("attackBox"));
    auto *attackLabel = peak->findChild<QWidget *>(QStringLiteral("attackLabel"));
    // Shown but disabled: with look-ahead on, the attack is greyed and not hidden as on the
    // modules.
    EXPECT_FALSE(attack->isHidden());
    EXPECT_FALSE(attack->isEnabled());
    EXPECT_FALSE(attackLabel->isEnabled());
    // Greyed, it says why.
    for (QWidget *w : {attack, attackLabel})
        EXPECT_EQ(w->toolTip().toStdString(),
                  "Greyed while \"Lookahead\" is on: the attack only counts without look-ahead.");
    for (const char *name : {"lookaheadBox", "releaseBox", "holdTimeBox"})
        EXPECT_FALSE(peak->findChild<QWidget *>(QString::fromLatin1(name))->isHidden()) << name;

    // Switched through the box, so this covers the whole way round: the flag goes into the preset,
    // and the attack becomes usable and loses its explanation.
    peak->findChild<QCheckBox *>(QStringLiteral("lookaheadBox"))->setChecked(false);
    EXPECT_FALSE(working().value(addr("/device/output[0]/band-peaklimiter[0]/lookahead")).toBool());
    EXPECT_TRUE(attack->isEnabled());
    EXPECT_EQ(attack->toolTip(), QString());
}

TEST_F(LimiterTest, ThresholdsFollowThePresetAndItsRanges)
{
    loadDefault(141, 2);
    activateBands();
    makeTab();
    const RmsLimiterEditor *rms = editor(0)->rmsEditor(0);
    const PeakLimiterEditor *peak = editor(0)->peakEditor(0);
    set("/device/output[0]/band-rmslimiter[0]/powerthreshold", 250.0);
    EXPECT_EQ(rms->thresholdBox()->wattBox()->value(), 250.0);
    // Minimum and maximum must be those the preset gives for this very address.
    const auto range = working().valueRange(addr("/device/output[0]/band-rmslimiter[0]/powerthreshold"));
    EXPECT_EQ(rms->thresholdBox()->wattBox()->minimum(), range.first);
    EXPECT_EQ(rms->thresholdBox()->wattBox()->maximum(), range.second);
    // The peak band goes the other way, from the volt box into the preset, and is stored in volts
    // and not in watts.
    peak->thresholdBox()->voltBox()->setValue(30.0);
    EXPECT_DOUBLE_EQ(working().value(addr("/device/output[0]/band-peaklimiter[0]/threshold-vpk")).toDouble(), 30.0);
}

TEST_F(LimiterTest, ThePeakThresholdKeepsTheVoltsAsTyped)
{
    loadDefault(141, 2);
    activateBands();
    makeTab();
    // The user types into the active window: the box then holds the application's focus.
    tab->activateWindow();
    // A window is activated asynchronously, so typing has to wait until it really is the active
    // one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(tab.get()));
    QDoubleSpinBox *volts = editor(0)->peakEditor(0)->thresholdBox()->voltBox();
    // Each key is written into the preset as it is typed; what comes back must not retype the box under the
    // user's fingers ("70" shown as "70.0" took the point and the digit after it).
    for (const char *typed : {"70.7", "89.4", "123.5", "0.5"}) {
        SCOPED_TRACE(typed);
        ZuvTest::typeInto(volts, QString::fromLatin1(typed));
        // The text must end as typed plus the suffix; a box rewritten between two keys would show
        // other digits.
        EXPECT_EQ(volts->text().toStdString(), std::string(typed) + " V (Peak)");
        EXPECT_DOUBLE_EQ(working().value(addr("/device/output[0]/band-peaklimiter[0]/threshold-vpk")).toDouble(),
                         QString::fromLatin1(typed).toDouble());
    }
}

TEST_F(LimiterTest, ANewImpedanceTakesTheAmplifiersPowerAtThatLoad)
{
    loadDefault(141, 2);
    const Tebik::AmplifierCharacteristic &amp = manager().ampModel();
    // Without power data there would be no power to take over when the load changes.
    ASSERT_FALSE(amp.isFirstRouteEmpty()) << "the project's amplifier has power data";
    for (int output = 0; output < 2; ++output) {
        SCOPED_TRACE(output);
        // The amplifier's data go by physical channel, which need not have the number of the
        // output in the preset.
        const int physical = Tebil::OutputLayout(working()).physicalIndex(Tebik::deviceOutputAddr(output));
        // From twice the lowest load down to it (4 ohm where the channel takes it).
        const double low = std::max(4.0, amp.minLoadImpedance(physical));
        set(QStringLiteral("/device/output[%1]/impedance").arg(output), 2 * low);
        // Built after the impedance is set, so the box starts at twice the load and the edit below
        // is a real change.
        makeTab();
        LimiterEditor *e = editor(output);
        ASSERT_EQ(e->impedanceBox()->value(), 2 * low);
        // The box does not let the user go below what the channel can drive.
        EXPECT_EQ(e->impedanceBox()->minimum(), amp.minLoadImpedance(physical));
        e->impedanceBox()->setValue(low);
        const double power = amp.powerAtLoad(physical, low);
        ASSERT_GT(power, 0.0);
        // Makes sure the two loads differ in power; otherwise a maximum left over from the old
        // load would pass the checks below.
        EXPECT_NE(power, amp.powerAtLoad(physical, 2 * low));
        EXPECT_DOUBLE_EQ(working().value(Tebik::deviceOutputAddr(output).child(QStringLiteral("impedance"))).toDouble(), low);
        EXPECT_DOUBLE_EQ(working().value(Tebik::deviceOutputAddr(output).child(QStringLiteral("maxw"))).toDouble(), power);
        // The power box shows whole watts, while the preset above keeps the exact value.
        EXPECT_EQ(e->powerBox()->value(), std::round(power));
        // The new limit must reach the bands of both kinds, since their thresholds are flagged
        // against it.
        for (int b = 0; b < 2; ++b) {
            EXPECT_EQ(e->peakEditor(b)->thresholdBox()->maxPower(), power) << b;
            EXPECT_EQ(e->rmsEditor(b)->thresholdBox()->maxPower(), power) << b;
            EXPECT_EQ(e->rmsEditor(b)->thresholdBox()->impedance(), low) << b;
        }
        // Closed before the next round, so the next impedance is written with no tab open and
        // found by a fresh one.
        tab.reset();
    }
}

TEST_F(LimiterTest, ThePresetCheckFlagsTheThresholdsTheFieldsFlag)
{
    // The shipped thresholds, 89.4 V peak and 1000 W, exceed both outputs' maximum power (500 W at 4 ohm,
    // 220 W at 8 ohm); output 2's RMS band is brought within it, output 1's second peak band switched on.
    loadDefault(141, 2);
    // Type 2 makes the bands follow their own active flags, which the following lines set one by
    // one.
    for (int output = 0; output < 2; ++output)
        set(QStringLiteral("/device/output[%1]/limiter-type").arg(output), 2);
    set("/device/output[0]/band-peaklimiter[0]/active", true);
    set("/device/output[0]/band-peaklimiter[1]/active", true);
    set("/device/output[0]/band-peaklimiter[1]/threshold-vpk", 60.0);
    set("/device/output[0]/band-rmslimiter[0]/active", true);
    set("/device/output[1]/band-peaklimiter[0]/active", true);
    set("/device/output[1]/band-rmslimiter[0]/active", true);
    set("/device/output[1]/band-rmslimiter[0]/powerthreshold", 200.0);
    // The tab opens on the stored preset, as after saving and opening the project again.
    makeTab();
    // Two lists of addresses are gathered, one from the preset's own check and one from the marks
    // in the editors; they must name the same thresholds.
    QStringList checked;
    for (const Tebik::PresetIssue &issue : working().validate())
        checked << issue.addresses.first().toString();
    QStringList flagged;
    for (int output = 0; output < 2; ++output) {
        for (int b = 0; b < 2; ++b) {
            // The casts give peak and RMS editors one common pointer type, which the braced list
            // needs.
            for (const BandLimiterEditor *band : {static_cast<const BandLimiterEditor *>(editor(output)->peakEditor(b)),
                                                  static_cast<const BandLimiterEditor *>(editor(output)->rmsEditor(b))}) {
                const LimiterThresholdComponent *threshold = band->thresholdBox();
                // An inactive band is passed over even if its box is marked.
                if (working().value(band->address().child(QStringLiteral("active"))).toBool()
                    && violated(threshold->editableBox()))
                    flagged << band->address().child(QString::fromLatin1(
                                   band->inherits("PeakLimiterEditor") ? "threshold-vpk" : "powerthreshold")).toString();
            }
        }
    }
    // 89.4 V peak is 999 W into 4 ohm and 499.5 W into 8 ohm, above 500 W and 220 W. The second
    // peak band stays out because 60 V into 4 ohm is 450 W, and so does the last RMS band with 200
    // W.
    const QStringList expected{"/device[0]/output[0]/band-peaklimiter[0]/threshold-vpk[0]",
                               "/device[0]/output[0]/band-rmslimiter[0]/powerthreshold[0]",
                               "/device[0]/output[1]/band-peaklimiter[0]/threshold-vpk[0]"};
    // The two lists are gathered in different orders, so both are sorted before they are compared.
    flagged.sort();
    checked.sort();
    EXPECT_EQ(flagged, expected);
    EXPECT_EQ(checked, expected);
}

TEST_F(LimiterTest, ShowsTheCompatibilityNoteForCustomOnModules)
{
    loadDefault(141, 2);
    makeTab();
    // The note is expected for module devices, so the device has to be one for the table to apply.
    ASSERT_TRUE(Tebil::isHmxModuleDeviceType(manager().ampModel().deviceType()));
    const struct
    {
        int type;
        bool note;
    } rows[] = {{0, false}, {1, false}, {2, true}, {3, false}};
    // Type 3 after type 2 checks that the note goes away again.
    for (const auto &row : rows) {
        editor(0)->typeSelector()->setCurrentIndex(row.type);
        EXPECT_EQ(Tebil::enumValueOf(working().value(addr("/device/output[0]/limiter-type"))), row.type);
        EXPECT_EQ(!editor(0)->compatibilityNote()->isHidden(), row.note) << row.type;
    }
}

TEST_F(LimiterTest, TitlesTheBandsByType)
{
    loadDefault(141, 2);
    makeTab();
    const struct
    {
        int type;
        const char *titles;
    } rows[] = {
        {1, "Peak (LF Limiter Band)|Peak (HF Limiter Band)|RMS (LF Limiter Band)|RMS (HF Limiter Band)"},
        {2, "Peak (Band 1)|Peak (Band 2)|RMS (Band 1)|RMS (Band 2)"},
        {0, "Peak|Peak (Band 2)|RMS|RMS (Band 2)"},
        {3, "Peak|Peak (Band 2)|RMS|RMS (Band 2)"},
    };
    // Types 0 and 3 come after the two that rename the bands, so the plain titles must come back
    // and nothing may remain of "LF Limiter Band" or "Band 1".
    for (const auto &row : rows) {
        editor(0)->typeSelector()->setCurrentIndex(row.type);
        QCoreApplication::processEvents();
        const LimiterEditor *e = editor(0);
        // Joined into one text, so a failure shows the four titles side by side.
        const QString titles = QStringList{e->peakEditor(0)->title(), e->peakEditor(1)->title(), e->rmsEditor(0)->title(),
                                           e->rmsEditor(1)->title()}
                                   .join(QLatin1Char('|'));
        EXPECT_EQ(titles, QString::fromLatin1(row.titles)) << row.type;
    }
}

TEST_F(LimiterTest, WarnsOfAUserControllableLimiterOnAFixedOutput)
{
    loadDefault(141, 2);
    set("/device/output[0]/limiter-type", 0);
    makeTab();
    LimiterEditor *e = editor(0);
    // The warning needs both conditions, a limiter open to the user and an output that is not
    // special. At first the former is missing.
    EXPECT_TRUE(e->controllerWarning()->isHidden());
    EXPECT_FALSE(e->userControllableBox()->isHidden());
    e->userControllableBox()->setChecked(true);
    EXPECT_TRUE(working().value(addr("/device/output[0]/limiter-configurable")).toBool());
    EXPECT_FALSE(e->controllerWarning()->isHidden());
    set("/device/output[0]/is-special", true);
    // Marking the output as special removes the second condition, and the warning goes while the
    // box stays checked.
    EXPECT_TRUE(e->controllerWarning()->isHidden());
    set("/device/output[0]/limiter-type", 1);
    EXPECT_TRUE(e->userControllableBox()->isHidden()) << "only the simple limiter is user controllable";
}

TEST_F(LimiterTest, ARefreshWritesNothingIntoThePreset)
{
    loadDefault(141, 3);
    activateBands();
    set("/device/output[1]/limiter-type", 2);
    makeTab();
    // Attached after the tab is built, so what is counted comes from the refreshes alone.
    QSignalSpy writes(&working(), &Tebik::DPreset::valueChanged);
    tab->refresh();
    // The editors are refreshed directly as well, so that none is left out by what the tab chooses
    // to refresh.
    for (LimiterEditor *e : tab->editors())
        e->refresh();
    QStringList written;
    // The addresses are collected so that a failure names the values that were written.
    for (const QVariantList &args : writes)
        written << args.at(0).value<Tebik::TIAddr>().toString();
    EXPECT_TRUE(written.isEmpty()) << written.join(QLatin1Char(' ')).toStdString();
}

TEST_F(LimiterTest, WithoutBandLimitersOnePeakAndOneRmsEditorAreShown)
{
    loadDefault(134, 4);
    // Confirms the premise in the preset's description: this device has no band limiters.
    ASSERT_FALSE(working().description()->isValidAddress(addr("/device/output[0]/band-peaklimiter[0]")));
    makeTab();
    const LimiterEditor *e = editor(0);
    // The first editor of each kind is bound to the output's single limiter instead of a band.
    EXPECT_EQ(e->peakEditor(0)->address(), addr("/device/output[0]/peaklimiter[0]"));
    EXPECT_EQ(e->rmsEditor(0)->address(), addr("/device/output[0]/rmslimiter[0]"));
    // The second editors exist but have nothing to edit, so they are hidden.
    EXPECT_TRUE(e->peakEditor(1)->isHidden());
    EXPECT_TRUE(e->rmsEditor(1)->isHidden());
    EXPECT_FALSE(e->peakEditor(0)->isHidden());
    EXPECT_FALSE(e->rmsEditor(0)->isHidden());
    EXPECT_EQ(e->peakEditor(0)->title(), QStringLiteral("Peak"));
}

TEST_F(LimiterTest, AVirtualOutputsPageIsDisabledAndItsEditorNotRefreshed)
{
    loadDefault(141, 3);
    set("/device/output[2]/virtual", true);
    // A negative physical index is how the layout says that no amplifier channel stands behind the
    // output.
    ASSERT_LT(Tebil::OutputLayout(working()).physicalIndex(Tebik::deviceOutputAddr(2)), 0);
    makeTab();
    ASSERT_GE(tab->outputTabWidget()->count(), 3);
    // The page stays in the tab bar, disabled, so the numbers of the other pages do not shift.
    EXPECT_FALSE(tab->outputTabWidget()->isTabEnabled(2));
    EXPECT_TRUE(tab->outputTabWidget()->isTabEnabled(0));
    LimiterEditor *e = editor(2);
    // With signals blocked, 77 stays in the box and does not reach the preset. Box and preset then
    // disagree, and a refresh that did load the values would show.
    e->impedanceBox()->blockSignals(true);
    e->impedanceBox()->setValue(77.0);
    e->impedanceBox()->blockSignals(false);
    e->refresh();
    EXPECT_EQ(e->impedanceBox()->value(), 77.0) << "not reloaded";
}

TEST_F(LimiterTest, CopiesImpedancesTypesAndBandLimiters)
{
    loadDefault(141, 2);
    // Added before the edits below, which go into the working preset, so the target gets them by
    // the copy.
    const int row = appendPreset(QStringLiteral("Target"));
    makeTab();
    set("/device/output[1]/impedance", 8.0);
    set("/device/output[1]/limiter-type", 2);
    set("/device/output[0]/band-rmslimiter[1]/powerthreshold", 321.0);
    set("/device/output[0]/extgain", 20.0);
    Q_EMIT tab->copyMenu()->aboutToShow();
    QAction *action = nullptr;
    // Remembers the action whose data is the target's row; it is triggered after the loop, once it
    // is known to exist.
    for (QAction *a : tab->copyMenu()->actions())
        action = a->data().toInt() == row ? a : action;
    ASSERT_TRUE(action);
    action->trigger();
    EXPECT_DOUBLE_EQ(stored(row, "/device/output[1]/impedance").toDouble(), 8.0);
    EXPECT_EQ(Tebil::enumValueOf(stored(row, "/device/output[1]/limiter-type")), 2);
    EXPECT_DOUBLE_EQ(stored(row, "/device/output[0]/band-rmslimiter[1]/powerthreshold").toDouble(), 321.0);
    EXPECT_NE(stored(row, "/device/output[0]/extgain").toDouble(), 20.0) << "the gain is not a limiter setting";
    EXPECT_EQ(tab->title(), QStringLiteral("Limiter"));
    EXPECT_EQ(tab->copyButton()->text(), QStringLiteral("Copy Limiter Settings to ..."));
}

TEST_F(LimiterTest, TheLevelBoxesWriteAndFollowThePreset)
{
    loadDefault(141, 2);
    makeTab();
    LimiterEditor *e = editor(0);
    const Tebik::TIAddr output = Tebik::deviceOutputAddr(0);
    // The two level boxes are compared with the functions that derive these levels from the
    // preset, so no formula is repeated here.
    EXPECT_NEAR(e->dacBox()->value(), Tebil::maxOutputLevel(working(), output), 0.01);
    EXPECT_NEAR(e->totalGainBox()->value(), Tebil::outputLevelWithGain(working(), output), 0.05);

    // Entered in the box, the level is turned back into the stored voltage; the total gain must
    // move along with it.
    e->dacBox()->setValue(5.0);
    EXPECT_NEAR(Tebil::maxOutputLevel(working(), output), 5.0, 0.05) << "maxv keeps two decimals";
    EXPECT_NEAR(e->totalGainBox()->value(), Tebil::outputLevelWithGain(working(), output), 0.05);

    set("/device/output[0]/extgain", 20.0);
    EXPECT_EQ(e->gainBox()->value(), 20.0);
    EXPECT_NEAR(e->totalGainBox()->value(), Tebil::outputLevelWithGain(working(), output), 0.05);
    // A program can set a spin box that is read-only for the user, so this works whichever state
    // the check further down finds.
    e->gainBox()->setValue(22.0);
    EXPECT_DOUBLE_EQ(working().value(addr("/device/output[0]/extgain")).toDouble(), 22.0);

    set("/device/output[0]/maxw", 300.0);
    EXPECT_EQ(e->powerBox()->value(), 300.0);
    // The power limit also has to reach the threshold fields when it is changed in the preset and
    // not through the impedance.
    EXPECT_EQ(e->rmsEditor(0)->thresholdBox()->maxPower(), 300.0);
    // Whether the user may type here depends on the amplifier model: the gain is locked when it
    // brings power data, the level when it has output routing.
    EXPECT_EQ(e->gainBox()->isReadOnly(), !manager().ampModel().isFirstRouteEmpty());
    EXPECT_EQ(e->dacBox()->isReadOnly(), !manager().ampModel().hasNoOutputRouting());
}

TEST_F(LimiterTest, TheTotalGainSaysWhichGainItSumsAndKeepsOutTheOutputsOwn)
{
    loadDefault(141, 2);
    makeTab();
    LimiterEditor *e = editor(0);
    // The output's gain is the DSP's and shows in the curves, the total gain the converters' and the amplifier's.
    const double total = e->totalGainBox()->value();
    set("/device/output[0]/gain", -6.2);
    // The tolerance is far below the 6.2 dB just set, so even a small share of that gain in the
    // total would fail.
    EXPECT_NEAR(e->totalGainBox()->value(), total, 1e-9);
    const std::string tip = "Gain from the analog input to the speaker with the DSP at 0 dB: DAC out plus Amplifier "
                            "Gain, less the analog input level that reaches digital full scale. The output's own gain "
                            "and filters (EQ / Gain and Crossover tabs) come on top of it.";
    EXPECT_EQ(e->totalGainBox()->toolTip().toStdString(), tip);
    // The label explains the sum just as the box does, so the help is found from either.
    EXPECT_EQ(e->findChild<QLabel *>(QStringLiteral("totalGainAnalogInLabel"))->toolTip().toStdString(), tip);
}

TEST_F(LimiterTest, AChangeOfDeviceTypeReloadsEveryEditor)
{
    loadDefault(141, 2);
    makeTab();
    for (LimiterEditor *e : tab->editors().mid(0, 2)) {
        // The box is moved to its maximum behind the preset's back; blocked signals keep the value
        // from being stored, so just the widget is out of date.
        const QSignalBlocker blocker(e->impedanceBox());
        e->impedanceBox()->setValue(e->impedanceBox()->maximum());
    }
    // Sent by hand with the type the device already has: the preset stays as it is, and the signal
    // alone has to bring the editors back to it.
    Q_EMIT manager().deviceTypeChanged(Tebik::DeviceTypeId(manager().deviceTypeId()));
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(editor(i)->impedanceBox()->value(),
                  working().value(Tebik::deviceOutputAddr(i).child(QStringLiteral("impedance"))).toDouble())
            << i;
}

TEST_F(LimiterTest, TheTypeChoiceIsLabelledAndTheRoomOfAnOutputWithoutLimiterSaysWhatGoesThere)
{
    loadDefault(141, 2);
    makeTab();
    // Geometry is compared below, so the window must be on screen and laid out first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(tab.get()));
    const Tebik::CautiousComboBox *selector = editor(0)->typeSelector();
    const QLabel *label = nullptr;
    for (const QLabel *candidate : editor(0)->findChildren<QLabel *>())
        if (candidate->buddy() == selector)
            label = candidate;
    ASSERT_TRUE(label) << "the choice showing \"Off\" says nothing of what it chooses";
    EXPECT_EQ(label->text(), "Limiter Type");
    EXPECT_FALSE(label->isHidden());
    EXPECT_FALSE(selector->toolTip().isEmpty());

    auto *hint = tab->findChild<Tebik::EmptyRoomHint *>();
    ASSERT_TRUE(hint) << "the room under an output without limiter says nothing";
    EXPECT_EQ(hint->text(), "With the limiter Off nothing guards this output's speaker: choose Simple, 2 Band or "
                            "Custom as Limiter Type above to set its peak and RMS limiters here.");
    // Positions are compared in the coordinates of the scrolled content, into which the widgets
    // are mapped below.
    const QWidget *content = tab->scrollArea()->widget();
    // Type 3 comes up after 0 and after 1 again, so the hint must disappear and return more than
    // once.
    for (const int type : {3, 0, 3, 2, 1, 3}) {
        editor(0)->typeSelector()->setCurrentIndex(type);
        // Delivers the waiting layout requests at once, so that the text's place is read after the
        // page has been arranged anew.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // A null rectangle means that no text is shown.
        const QRect text = hint->textRect();
        if (type != 3) {
            EXPECT_TRUE(text.isNull()) << "type " << type << ": the bands fill the page";
            continue;
        }
        ASSERT_FALSE(text.isNull()) << "type " << type;
        const QWidget *toggles = editor(0)->userControllableAmpBox()->isHidden() ? editor(0)->userControllableBox()
                                                                                  : editor(0)->userControllableAmpBox();
        // The lowest edge of what is still shown above the hint. Hidden toggles count as 0, so
        // then the selector alone decides.
        const int below = std::max(selector->mapTo(content, QPoint(0, selector->height())).y(),
                                   toggles->isHidden() ? 0 : toggles->mapTo(content, QPoint(0, toggles->height())).y());
        EXPECT_GE(text.top(), below) << "under the type choice and what it leaves shown";
        EXPECT_TRUE(content->rect().contains(text));
    }
    // Another output's page with its own limiter on has no such room.
    editor(1)->typeSelector()->setCurrentIndex(0);
    tab->outputTabWidget()->setCurrentIndex(1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_TRUE(hint->textRect().isNull());
}
