// The Designer window over a real working project, the real simulation and
// the real tabs; boxes and dialogs are answered by the scripted prompt.
#include "designerwindowfixture.h"

#include "zuv/designer/eqconfigurationwidget.h"
#include "zuv/designer/exports/exportvx4groupbox.h"
#include "zuv/designer/panels/presetoverviewwidget.h"
#include "zuv/designer/presetlist/hmxpresetlistview.h"
#include "zuv/designer/plots/plotgroup.h"
#include "zuv/designer/project/projectmanagementui.h"
#include "zuv/designer/window/hmxdeveloperwindow.h"
#include "zuv/devicetable/abstractconwindowfactory.h"
#include "zuv/tools/signalflow/signalflowdiagram1xn.h"
#include "zuv/tools/signalflow/signalflowelement.h"
#include "zuv/tools/signalflow/signalflowwindow.h"

#include "tebil/db/dbmanager.h"
#include "tebil/db/models/hmxppresetlistsqlmodel.h"
#include "tebil/designer/flashtools.h"
#include "tebil/devpresets/defaultdeveloperpresets.h"

#include "tebil/db/projectsettings.h"
#include "tebil/devconfig/devicetexts.h"
#include "tebil/devpresets/outputlayout.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/widgets/editors/delayeditor.h"
#include "tebik/widgets/inputs/cautiousdoublespinbox.h"
#include "tebik/widgets/inputs/cautiousspinbox.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/uiscale.h"

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPointer>
#include <QSqlQuery>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGroupBox>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <cmath>

#include "../../tebik/widgets/countingiconprovider.h"
#include "../../tebil/designer/flashtoolsfixture.h"
#include "logcapture.h"
#include "postedevents.h"
#include "unfocusedwheel.h"
#include "typeinto.h"
#include "waituntil.h"

#include <gtest/gtest.h>

namespace DesignerTest {
namespace {

//! An empty tool directory: neither program is found while it lives.
class NoFlashTools
{
public:
    // mEmpty is constructed before this body runs, so the path handed over is that of an existing
    // directory. The setting belongs to no window: it holds for each window built while this
    // object lives, so a test declares the object before its first makeWindow call.
    NoFlashTools() { Tebil::setFlashToolDirectory(mEmpty.path()); }
    // The destructor's body runs before mEmpty is destroyed, so the tool directory stops naming
    // the temporary directory before that is removed from the disk.
    ~NoFlashTools() { Tebil::setFlashToolDirectory(QString()); }

private:
    // Has to stay a member: a temporary inside the constructor would delete its directory at once,
    // and the path set there would lead nowhere.
    QTemporaryDir mEmpty;
};

// Adds to the window fixture what the tests below share: windows in a known state, lookups by
// visible text, and synthetic drags. The window is reached through mDevWindow, so the const
// helpers and acceptsDrag need a window built by makeWindow or buildWindow first; they don't check
// for null.
class DeveloperWindow : public DesignerWindowFixture
{
protected:
    //! A shown window of device type 141 over a cleared project, vendor 5 ("Five") registered.
    HmxDeveloperWindow &showClearedWindow()
    {
        // Filled in before makeWindow, because buildWindow hands the address of mVendors to the
        // window in its options. The vendor list of this window therefore offers id 5 besides the
        // built-in vendor.
        mVendors.names = {{5, QStringLiteral("Five")}};
        HmxDeveloperWindow &w = makeWindow(141);
        // The project is cleared under a window that exists already, and quiesce lets what follows
        // from that run out before the window is shown. Tests thus start from an empty project
        // that the window has taken in.
        manager().clearProject();
        quiesce();
        w.show();
        // EXPECT and not ASSERT: the fatal macros return without a value, which a function
        // returning a reference can't do. A window that is never exposed is recorded as a failure,
        // and the test goes on.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&w));
        return w;
    }
    //! What a dispatch export needs, chosen and typed as a user does: vendor 5, model id 12, model name "Box One".
    void typeDispatchSettings(PresetOverviewWidget *overview)
    {
        // The entry is found by its data, the vendor id, and not by its position. Without vendor 5
        // in mVendors, findData gives -1, the box is left without a selection, and the check of
        // vendorId below fails; callers therefore start from showClearedWindow.
        QComboBox *vendorBox = overview->vendorComboBox();
        vendorBox->setCurrentIndex(vendorBox->findData(5));
        Tebil::ProjectSettings *settings = db().projectSettings();
        EXPECT_EQ(settings->vendorId(), 5);
        QSpinBox *modelId = overview->modelIdSpinBox();
        // A fatal failure here ends this helper and not the calling test. Callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE so that they don't go on with half the settings typed.
        ASSERT_TRUE(modelId->isEnabled());
        modelId->setFocus();
        // Selecting the old text first makes the typed digits replace it; otherwise they would be
        // inserted into the number already there.
        modelId->selectAll();
        QTest::keyClicks(modelId, QStringLiteral("12"));
        // The box reads the digits as hexadecimal: "12" typed is 0x12, which is 18 in decimal. The
        // setting may follow the keys with a delay, so it is polled for up to two seconds before
        // the name is typed.
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return settings->modelId() == 0x12; }, 2000)) << settings->modelId();
        QLineEdit *name = overview->modelNameEdit();
        name->setFocus();
        QTest::keyClicks(name, QStringLiteral("Box One"));
        // Return commits the line edit; the check after it reads the project settings and not the
        // text of the edit.
        QTest::keyClick(name, Qt::Key_Return);
        EXPECT_EQ(settings->modelName(), QStringLiteral("Box One"));
    }
    //! The tab widget of the Speakers tab and its siblings, found as a user finds it: by its tab's name.
    static QTabWidget *tabsBesideThePlots(HmxDeveloperWindow &w)
    {
        // The search goes through the whole widget tree and compares the visible tab text, so
        // renaming the Speakers tab makes this return null. The callers assert the result before
        // using it.
        for (QTabWidget *t : w.findChildren<QTabWidget *>()) {
            for (int i = 0; i < t->count(); ++i) {
                if (t->tabText(i) == QLatin1String("Speakers"))
                    return t;
            }
        }
        return nullptr;
    }
    QStringList menuTitles() const
    {
        // The titles keep the ampersand that marks the mnemonic, so expectations are written as
        // "&File" and not "File". The order is that of the menu bar, which menuAction and several
        // tests rely on when they address a menu by its index.
        QStringList titles;
        for (QAction *a : mDevWindow->menuBar()->actions())
            titles << a->text();
        return titles;
    }
    bool acceptsDrag(const QList<QUrl> &urls)
    {
        // The data and the event may live on the stack because sendEvent delivers synchronously
        // and returns after the handler has run.
        QMimeData data;
        data.setUrls(urls);
        QDragEnterEvent event(QPoint(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Cleared before sending, so that a true result can come only from a handler that accepted
        // this drag and not from a state the event started with.
        event.setAccepted(false);
        QCoreApplication::sendEvent(mDevWindow.get(), &event);
        return event.isAccepted();
    }

    //! The only part of a controller-window factory the Designer uses: the main window's name and raising it.
    struct RaisingFactory : Zuv::Sui::AbstractConWindowFactory
    {
        bool isSupportedDevice(const Tebik::DeviceData &, const QByteArrayList &) const override { return false; }
        QString applicationName() const override { return QStringLiteral("Main"); }
        void raiseMainWindow() override { ++raised; }
        // Counts the calls instead of raising anything, so a test can tell one call from none or
        // two.
        int raised = 0;
    };

    //! Appends a stored copy of a device type's default preset and checks every row, as a project load does.
    bool appendDefaultPreset(const QString &name, int deviceType)
    {
        // The preset is made for the given device type, which need not be the project's own. That
        // is how tests get a row that can't be used: type 134 in a project of type 141, for
        // example.
        Tebil::DefaultDeveloperPresets defaults(db().presetContext(), sRepo);
        Tebil::HmxpPresetListSqlModel *list = manager().presetListModel();
        // The row is appended first and addPreset then fills it with the named preset. The recheck
        // comes last, so that the states of the rows take the new preset into account; a window
        // built afterwards finds them up to date.
        list->appendRow();
        const bool added = list->addPreset(name, *defaults.defaultPreset(deviceType, 4));
        list->recheckAllPresets();
        return added;
    }
    //! The tool tips of the diagrams' boxes of a kind.
    QStringList signalFlowBoxToolTips(SignalFlow::ComponentType type) const
    {
        // Collects one entry per box over all diagrams, repeated tips included. Callers compare
        // the number of matching entries with the size of the list, so dropping duplicates or
        // empty tips here would falsify that comparison.
        QStringList tips;
        for (SignalFlowDiagram1xn *diagram : mDevWindow->signalFlowWindow()->diagrams()) {
            for (SignalFlowElement *element : diagram->allElements()) {
                if (element->componentId().first == type)
                    tips << element->toolTip();
            }
        }
        return tips;
    }
    //! The enabled state of the diagrams' boxes of a kind; empty when there is none.
    QList<bool> signalFlowBoxesEnabled(SignalFlow::ComponentType type) const
    {
        // One entry per box, in the order of the diagrams. An empty list would satisfy a check
        // that all states are equal, so a caller that needs boxes to exist has to assert that the
        // list is not empty.
        QList<bool> states;
        for (SignalFlowDiagram1xn *diagram : mDevWindow->signalFlowWindow()->diagrams()) {
            for (SignalFlowElement *element : diagram->allElements()) {
                if (element->componentId().first == type)
                    states << element->isEnabled();
            }
        }
        return states;
    }
};

TEST_F(DeveloperWindow, MenusComeInOrderAndTheDeveloperMenuOnlyInTheDeveloperView)
{
    makeWindow(141, false);
    EXPECT_EQ(menuTitles(), QStringList({"&File", "&Device", "&View", "&Preset"}));
    // The first window holds plain pointers to the database and the manager of the fixture, so it
    // is destroyed before makeWindow opens a project again for the second one.
    mDevWindow.reset();
    makeWindow(141, true);
    EXPECT_EQ(menuTitles(), QStringList({"&File", "&Device", "&View", "&Preset", "&Developer"}));
}

TEST_F(DeveloperWindow, DeviceTypeShapesTabsBoxesAndActions)
{
    // Declared outside the loop, so that it outlives each window built in it; the checks on the
    // flash and binary export entries depend on the programs being absent for every type.
    const NoFlashTools noTools;
    struct Case
    {
        int type;
        bool inputs, eq, vx4, routing;
    };
    // What each type is expected to have. Type 134 alone shows the VX4 box and has neither Inputs
    // nor EQ / Gain; 176 has EQ / Gain without Inputs; 65, 135 and 154 add the routing box; 141
    // has both tabs and neither box.
    const Case cases[] = {{134, false, false, true, false},  {176, false, true, false, false},
                          {65, true, true, false, true},     {135, true, true, false, true},
                          {154, true, true, false, true},    {141, true, true, false, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        HmxDeveloperWindow &w = makeWindow(c.type);
        // Guards the rest of the round: if the project didn't open with the requested type, the
        // expectations of this row would be compared with those of another device.
        ASSERT_EQ(manager().deviceTypeId(), c.type);
        EXPECT_EQ(w.configurationTabs()->isTabEnabled(0), c.inputs);
        EXPECT_TRUE(w.configurationTabs()->isTabEnabled(1));
        EXPECT_TRUE(w.configurationTabs()->isTabEnabled(2));
        EXPECT_EQ(w.configurationTabs()->isTabEnabled(3), c.eq);
        // The window is not shown in this test, so isVisible would be false for each child.
        // isVisibleTo asks whether the box would appear if the window did.
        EXPECT_EQ(w.vx4Box()->isVisibleTo(&w), c.vx4);
        EXPECT_EQ(w.outputRoutingBox()->isVisibleTo(&w), c.routing);
        // The input box of the diagram opens the Inputs tab and the master and room EQ boxes the EQ / Gain tab,
        // each going with its tab: where the tab is disabled, the tab and its boxes say why. The other boxes,
        // each opening its tab, tell nothing.
        const struct
        {
            SignalFlow::ComponentType box;
            int tab;
            bool enabled;
            const char *why;
        } boxes[] = {{SignalFlow::Input, 0, c.inputs, "Devices of this type have no Inputs tab."},
                     {SignalFlow::InputEq, 3, c.eq, "Devices of this type have no EQ / Gain tab."}};
        for (const auto &b : boxes) {
            SCOPED_TRACE(b.why);
            const QList<bool> states = signalFlowBoxesEnabled(b.box);
            ASSERT_FALSE(states.isEmpty());
            // The number of boxes in the expected state has to equal the number of boxes, so a
            // single box that differs fails. With three boxes expected to be enabled, for example,
            // the count must be three.
            EXPECT_EQ(states.count(b.enabled), states.size());
            // An enabled tab must have no tip at all, so the reason turns into an empty string
            // there. The same value is then compared with the boxes' tips and with the tab's tip,
            // which keeps the two in step.
            const std::string why = b.enabled ? std::string() : b.why;
            for (const QString &tip : signalFlowBoxToolTips(b.box))
                EXPECT_EQ(tip.toStdString(), why);
            EXPECT_EQ(w.configurationTabs()->tabToolTip(b.tab).toStdString(), why);
            if (b.enabled) {
                // Starts from a different tab, so that the selection really has to switch: tab 0
                // is approached from tab 1, and tab 3 from tab 0. Had the target been current
                // already, the check would pass without any switching.
                w.configurationTabs()->setCurrentIndex(b.tab == 0 ? 1 : 0);
                w.selectSignalFlowComponent({b.box, 0});
                EXPECT_EQ(w.configurationTabs()->currentIndex(), b.tab);
            }
        }
        EXPECT_EQ(signalFlowBoxToolTips(SignalFlow::Crossover).count(QString()),
                  signalFlowBoxToolTips(SignalFlow::Crossover).size());
        EXPECT_FALSE(signalFlowBoxesEnabled(SignalFlow::Crossover).contains(false));
        // Without the programs both entries stay in their menus, disabled, and say why.
        for (QAction *action : {w.flashAction(), w.binaryExportAction()}) {
            EXPECT_TRUE(action->isVisible());
            EXPECT_FALSE(action->isEnabled());
            EXPECT_TRUE(action->toolTip().startsWith(QStringLiteral("Needs the programs flashrom and srec_cat")))
                << action->toolTip().toStdString();
            EXPECT_EQ(action->statusTip(), action->toolTip());
            // The message shows the directory as the platform writes it, with backslashes on
            // Windows, so the expected path is converted in the same way before comparing.
            EXPECT_TRUE(action->statusTip().contains(QDir::toNativeSeparators(Tebil::flashToolDirectory())));
        }
        // The window goes first and settle lets the remaining work run out, before the next round
        // opens a project of another type under a new window.
        mDevWindow.reset();
        settle();
    }
}

// Scrolling a panel with the wheel passes over its boxes: none of them may take a step from it, on any tab.
TEST_F(DeveloperWindow, AWheelOverBoxesWithoutFocusChangesNoneOnAnyTab)
{
    HmxDeveloperWindow &w = showClearedWindow();
    QTabWidget *tabs = tabsBesideThePlots(w);
    ASSERT_TRUE(tabs);
    for (int i = 0; i < tabs->count(); ++i) {
        SCOPED_TRACE(tabs->tabText(i).toStdString());
        if (!tabs->isTabEnabled(i))
            continue;
        // A page has to be the current one for its boxes to be visible, and quiesce lets the
        // switch finish before the wheel is tried on them.
        tabs->setCurrentIndex(i);
        quiesce();
        // The helper gives the names of the boxes that changed, and comparing with an empty list
        // makes a failure print them.
        EXPECT_EQ(ZuvTest::boxesTheWheelChangedUnfocused(tabs->widget(i)), QStringList());
    }
    // The panels beside the tabs; a plot's axis range boxes show only once its axis is clicked for editing.
    for (const char *panel : {"PresetOverviewWidget", "PlotGroupControl", "ExtraCurvePicker", "PhasePlotControl"}) {
        SCOPED_TRACE(panel);
        QWidget *found = nullptr;
        for (QWidget *child : w.findChildren<QWidget *>()) {
            // Matched by class name through the meta-object, so no header of these panels is
            // needed; renaming a class has to be followed here. If several children match, the
            // last one is used.
            if (child->inherits(panel))
                found = child;
        }
        ASSERT_TRUE(found);
        EXPECT_EQ(ZuvTest::boxesTheWheelChangedUnfocused(found), QStringList());
    }
    // A box clicked on one tab gets the focus back when its tab returns, with no click: the wheel scrolling
    // the page past it must leave it as it was.
    w.activateWindow();
    // Keyboard focus reaches a widget only in the active window. Without this wait, hasFocus below
    // could stay false for reasons that have nothing to do with the tabs.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    // Gives the first box on the page that a user could click into. Combo boxes are collected
    // before spin boxes, so a usable combo box wins wherever it stands on the page. Hidden,
    // disabled and unfocusable ones are passed over, and a page with none gives null.
    const auto firstBox = [](QWidget *page) -> QWidget * {
        QList<QWidget *> boxes;
        for (QComboBox *combo : page->findChildren<QComboBox *>())
            boxes << combo;
        for (QAbstractSpinBox *spin : page->findChildren<QAbstractSpinBox *>())
            boxes << spin;
        for (QWidget *box : qAsConst(boxes)) {
            if (box->isVisible() && box->isEnabled() && box->focusPolicy() != Qt::NoFocus)
                return box;
        }
        return nullptr;
    };
    // Counts the tabs on which the case really arose. Tabs without a usable box, or where the
    // focus did not return, are skipped, and without this count the loop could pass having tested
    // nothing.
    int checked = 0;
    for (int i = 0; i < tabs->count(); ++i) {
        SCOPED_TRACE(tabs->tabText(i).toStdString());
        if (!tabs->isTabEnabled(i))
            continue;
        tabs->setCurrentIndex(i);
        quiesce();
        QWidget *box = firstBox(tabs->widget(i));
        if (!box)
            continue;
        box->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(ZuvTest::waitUntil([box] { return box->hasFocus(); }, 10000));
        // Any other tab will do to take the page away and bring it back. The next one is used, and
        // for the last tab the one before it: of five tabs, index 1 goes to 2 and index 4 to 3.
        const int other = i == tabs->count() - 1 ? i - 1 : i + 1;
        tabs->setCurrentIndex(other);
        quiesce();
        tabs->setCurrentIndex(i);
        quiesce();
        QWidget *refocused = QApplication::focusWidget();
        // The focus landing elsewhere is no failure here: what is tested is the wheel over a box
        // that got its focus back without a click.
        if (refocused != box)
            continue;
        ++checked;
        EXPECT_EQ(ZuvTest::whatTheWheelChanged(box).toStdString(), "");
    }
    EXPECT_GT(checked, 0);
    // Nor does one ask about a change, as the device type's did before putting the previous type back.
    EXPECT_EQ(prompt.titles(), QStringList());
}

// A number typed with a digit more than a box shows, on every tab and panel: it rounds to the box's decimals,
// where a box that refuses the digit cuts the number ("2.2695" became 2.26).
TEST_F(DeveloperWindow, EveryNumberBoxRoundsDigitsTypedPastItsDecimals)
{
    HmxDeveloperWindow &w = showClearedWindow();
    QTabWidget *tabs = tabsBesideThePlots(w);
    ASSERT_TRUE(tabs);
    // Gathers every box that cuts or refuses, as "page/object: number", and is compared once at
    // the end. One run thus names all offenders instead of stopping at the first.
    QStringList cutting;
    int judged = 0;
    // Types one digit too many into each box and expects rounding. A box from 0 to 100 with two
    // decimals has the step 0.01 and the middle 50.00; "50.006" is tried and 50.01 expected, where
    // cutting would give 50.00.
    const auto judge = [&](QWidget *page, const QString &where) {
        for (QDoubleSpinBox *box : page->findChildren<QDoubleSpinBox *>()) {
            // A frequency box reads its own units and keeps half hertz.
            if (box->inherits("Tebik::FrequencyDoubleSpinBox"))
                continue;
            ++judged;
            const double step = std::pow(10.0, -box->decimals());
            // The middle of the range goes through the box's own text form and back, so that it is
            // a number the box can show exactly. The middle is used because rounding up by a step
            // there stays clear of the limits in any range wider than a few steps.
            const double middle = box->locale().toDouble(
                box->locale().toString((box->minimum() + box->maximum()) / 2, 'f', box->decimals()));
            QString number = box->locale().toString(middle, 'f', box->decimals());
            // A box without decimals shows no decimal point, so one has to be added before the
            // extra digit: 50 becomes "50.6", expected as 51. Without it the text would be "506",
            // another number altogether.
            if (box->decimals() == 0)
                number += box->locale().decimalPoint();
            number += QLatin1Char('6');
            // The extra digit 6 rounds away from zero, so the sign decides the direction: "50.006"
            // becomes 50.01, and "-5.006" becomes -5.01.
            const double rounded = middle < 0 ? middle - step : middle + step;
            // validate and valueFromText work on the full text of a spin box, so the prefix and
            // the suffix belong to what is passed.
            QString typed = box->prefix() + number + box->suffix();
            int pos = typed.size();
            // validate takes the text and the cursor position by reference and may change them, so
            // the value is read afterwards from the text it has left. An Invalid answer means that
            // the key would not have been accepted at all.
            const bool refused = box->validate(typed, pos) == QValidator::Invalid;
            // The tolerance of a hundredth of a step absorbs floating point error, while a cut
            // number is off by a whole step. With two decimals that is 0.0001 against 0.01.
            if (refused || std::abs(box->valueFromText(typed) - rounded) > step / 100)
                cutting << QStringLiteral("%1/%2: %3").arg(where, box->objectName(), number);
        }
    };
    for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabEnabled(i))
            continue;
        tabs->setCurrentIndex(i);
        quiesce();
        judge(tabs->widget(i), tabs->tabText(i));
    }
    for (const char *panel : {"PresetOverviewWidget", "PlotGroupControl", "ExtraCurvePicker", "PhasePlotControl"}) {
        for (QWidget *child : w.findChildren<QWidget *>()) {
            // Judges each child of the class, not just one, so a panel that occurs several times
            // is covered completely.
            if (child->inherits(panel))
                judge(child, QString::fromLatin1(panel));
        }
    }
    // Keeps the test from passing when no box was found, for example after the pages stopped using
    // QDoubleSpinBox.
    EXPECT_GT(judged, 0);
    // Each output's page repeats its boxes.
    cutting.removeDuplicates();
    EXPECT_EQ(cutting, QStringList());
}

// An input delay typed in samples, the project saved, the window made anew as at a start of the program and the
// file opened: the boxes show what was typed, as the preset holds it, where they showed one sample less (108 smp,
// 2.25 ms, 772 mm for 109) while the preset kept 109.
TEST_F(DeveloperWindow, ATypedInputDelayComesBackAsTypedAfterSaveAndReopen)
{
    showClearedWindow();
    // Finds the editor anew through the window that exists now, because an editor dies with its
    // window. The tab is made current first, so that its boxes can be typed into. value(0) gives
    // null for an empty list, and so does a window without this tab.
    const auto inputDelay = [this]() -> Tebik::DelayEditor * {
        for (AbstractConfigurationWidget *tab : mDevWindow->tabList()) {
            if (auto *eq = qobject_cast<EqConfigurationWidget *>(tab)) {
                mDevWindow->configurationTabs()->setCurrentWidget(eq);
                quiesce();
                return eq->delayEditors().value(0);
            }
        }
        return nullptr;
    };
    const Tebik::TIAddr delay = addr("/device/input[0]/delay");
    struct Case {
        const char *typed;
        int samples;
        const char *ms;
        const char *mm;
    };
    // The three units describe one delay at 48 samples per millisecond and 343 mm per millisecond.
    // For 109 samples that is 109 / 48 = 2.2708, shown as 2.27 ms, and 2.2708 x 343 = 778.9, shown
    // as 779 mm.
    for (const Case &c : {Case{"109", 109, "2.27 ms", "779 mm"}, Case{"48", 48, "1.00 ms", "343 mm"}}) {
        SCOPED_TRACE(c.typed);
        Tebik::DelayEditor *editor = inputDelay();
        ASSERT_TRUE(editor);
        ZuvTest::typeInto(editor->samplesBox(), QString::fromLatin1(c.typed));
        // Checked before saving, so that a failure to take the typed number is told apart from a
        // loss on the way through the file.
        ASSERT_EQ(manager().workingPreset()->value(delay).toInt(), c.samples);
        const QString file = path(qPrintable(QStringLiteral("delay%1.hmxp").arg(c.samples)));
        // The answer has to be in place before the entry is triggered, since the file dialog is
        // answered from it while the trigger runs.
        prompt.saveNames = QStringList{file};
        menuAction(0, QStringLiteral("Save Project as..."))->trigger();
        quiesce();
        ASSERT_TRUE(QFile::exists(file));

        mDevWindow.reset();
        // buildWindow and not makeWindow: the new window is put over the project that is open
        // already, with no second call of open.
        buildWindow().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(mDevWindow.get()));
        menuAction(0, QStringLiteral("New Project"))->trigger();
        quiesce();
        // New Project must have put another delay into the working preset. If the old value were
        // still there, finding it after the open would prove nothing about the file.
        ASSERT_NE(manager().workingPreset()->value(delay).toInt(), c.samples);
        prompt.openNames = QStringList{file};
        menuAction(0, QStringLiteral("Open Project..."))->trigger();
        quiesce();
        ASSERT_EQ(manager().workingPreset()->value(delay).toInt(), c.samples);
        // The pointer from the start of the round belongs to the destroyed window and must not be
        // used any more.
        editor = inputDelay();
        ASSERT_TRUE(editor);
        EXPECT_EQ(editor->samplesBox()->text().toStdString(), std::to_string(c.samples) + " smp");
        EXPECT_EQ(editor->msBox()->text().toStdString(), c.ms);
        EXPECT_EQ(editor->mmBox()->text().toStdString(), c.mm);
        // Answers left over would be given to the boxes of the next round, which has its own
        // questions.
        prompt.answers.clear();
    }
}

TEST_F(DeveloperWindow, TheUnnamedProjectHasTheBareTitleAndSaveAsksForAFile)
{
    HmxDeveloperWindow &w = makeWindow();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Divode Ridareri"));
    // Save on a project with no file yet asks for one, as "Save Project as..." does; cancelled, nothing is written.
    ASSERT_TRUE(w.saveAction()->isEnabled());
    // No file name is scripted, so the dialog that comes up is cancelled; the prompt still records
    // it, which is what the checks below read.
    w.saveAction()->trigger();
    ASSERT_EQ(prompt.dialogs.size(), 1);
    // Only the first two entries of the record are compared, the kind of dialog and its title, so
    // the others may change without breaking this test.
    EXPECT_EQ(prompt.dialogs.at(0).mid(0, 2), (QStringList{"save", "Save Project"}));
    EXPECT_TRUE(prompt.boxes.isEmpty()) << prompt.titles().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Divode Ridareri"));
}

TEST_F(DeveloperWindow, TheFirstStartLeavesNothingToSave)
{
    // A working project without a device type, as on the very first start:
    // the window picks the first type itself, which is no change of the user's.
    HmxDeveloperWindow &w = makeWindow(0);
    quiesce();
    // The check of the title alone would not be enough for a user's question on closing, so the
    // dirty state is read directly from the project management as well.
    EXPECT_FALSE(w.projectManagement()->isDirty());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Divode Ridareri"));
    // File > New Project on it changes nothing in view; the status bar says that it ran.
    QAction *newProject = w.menuBar()->actions().at(0)->menu()->actions().at(0);
    ASSERT_EQ(newProject->text(), QStringLiteral("New Project"));
    // No save question may come up here, since nothing is dirty; a box recorded by the prompt
    // would mean that the window's own choice of a type counted as a change.
    newProject->trigger();
    EXPECT_TRUE(prompt.boxes.isEmpty()) << prompt.titles().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w.statusBar()->currentMessage(), QStringLiteral("Started a new, unnamed project."));
}

TEST_F(DeveloperWindow, TheTitleNamesTheOpenProjectAndMarksChanges)
{
    HmxDeveloperWindow &w = makeWindow();
    // A generic project: no vendor model to be checked against.
    const QString file = projectFile("MyProj.hmxp", {"UPDATE project_settings SET vendor_id = 1, model_id = 65535"});
    w.openProject(file);
    // Asserted first, with the titles of the recorded boxes as the message, so that a refused open
    // shows its reason instead of just a wrong title.
    ASSERT_TRUE(w.saveAction()->isEnabled()) << prompt.titles().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("MyProj - Divode Ridareri"));
    w.projectManagement()->markDirty();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("MyProj* - Divode Ridareri"));
}

TEST_F(DeveloperWindow, AClonedPresetMarksTheProjectAndNewAsksBeforeItIsLost)
{
    HmxDeveloperWindow &w = makeWindow();
    appendPreset(QStringLiteral("Speech"));
    appendPreset(QStringLiteral("Music"));
    const QString file = projectFile("Module.hmxp", {"UPDATE project_settings SET vendor_id = 1, model_id = 65535"});
    w.openProject(file);
    w.show();
    quiesce();
    ASSERT_EQ(w.windowTitle(), QStringLiteral("Module - Divode Ridareri"))
        << prompt.titles().join(QLatin1Char('|')).toStdString();
    // The presets added above had made the working project worth a question before the open.
    prompt.boxes.clear();
    Tebil::HmxpPresetListSqlModel *list = manager().presetListModel();
    ASSERT_EQ(list->rowCount(), 3);
    // The working preset must be unchanged at this point, so that the asterisk expected later
    // comes from the clone and from nothing earlier.
    ASSERT_FALSE(manager().isWorkingPresetDirty());

    // "+ New" > Clone Current Preset, the name typed into the list's editor.
    w.presetOverview()->cloneAction()->trigger();
    // Cloning opens a line edit inside the list for the name of the new row. The list is searched
    // for it right after the trigger, so the editor has to open synchronously.
    auto *editor = w.presetOverview()->presetList()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Speech Copy"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The row counts in the list while its preset is still waiting to be stored. The test waits
    // until nothing is pending, for at most five seconds, before it reads the name and the title.
    ASSERT_TRUE(ZuvTest::waitUntil([list] { return !list->appendPending(); }, 5000));
    ASSERT_EQ(list->rowCount(), 4);
    // Rows count from 0, so index 3 is the fourth row, the one added to the three present before.
    EXPECT_EQ(list->nameAt(3), QStringLiteral("Speech Copy"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Module* - Divode Ridareri"));
    EXPECT_TRUE(w.saveAction()->isEnabled());

    // File > New Project asks first; Cancel keeps the clone.
    prompt.answers = QStringList{"Cancel"};
    menuAction(0, QStringLiteral("New Project"))->trigger();
    EXPECT_EQ(prompt.titles(), QStringList{"Save current project?"});
    EXPECT_EQ(list->rowCount(), 4);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Module* - Divode Ridareri"));
}

TEST_F(DeveloperWindow, TheStatusBarTellsOfTheProjectOpenedAfterANewOne)
{
    HmxDeveloperWindow &w = makeWindow();
    const QString file = projectFile("Opened.hmxp", {"UPDATE project_settings SET vendor_id = 1, model_id = 65535"});
    // The message of the new project is put up first on purpose: the open that follows has to
    // replace it, and not merely write into an empty status bar.
    menuAction(0, QStringLiteral("New Project"))->trigger();
    ASSERT_EQ(w.statusBar()->currentMessage(), QStringLiteral("Started a new, unnamed project."));
    prompt.openNames = QStringList{file};
    menuAction(0, QStringLiteral("Open Project..."))->trigger();
    ASSERT_EQ(w.windowTitle(), QStringLiteral("Opened - Divode Ridareri"))
        << prompt.titles().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(w.statusBar()->currentMessage(),
              QStringLiteral("Opened the project \"%1\".").arg(QDir::toNativeSeparators(file)));
}

TEST_F(DeveloperWindow, AStatusMessageLeavesThePanelsWhereTheyAre)
{
    HmxDeveloperWindow &w = makeWindow();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Posted events are delivered before the geometry is read, because Qt carries out layout
    // changes through such events; read too early, the old geometry would hide a shift. The result
    // is text such as "1000x600 at 0,24", so a failure shows both places in full.
    const auto panels = [&w] {
        ZuvTest::deliverPostedEvents();
        const QRect central = w.centralWidget()->geometry();
        return QStringLiteral("%1x%2 at %3,%4")
            .arg(central.width())
            .arg(central.height())
            .arg(central.x())
            .arg(central.y())
            .toStdString();
    };
    const std::string before = panels();
    menuAction(0, QStringLiteral("New Project"))->trigger();
    ASSERT_EQ(w.statusBar()->currentMessage(), QStringLiteral("Started a new, unnamed project."));
    EXPECT_EQ(panels(), before) << "the message moved the panels";
    // The end of a message is tested as well as its start, since a status bar that shrinks back
    // would move the panels just as one that grows.
    w.statusBar()->clearMessage();
    EXPECT_EQ(panels(), before) << "the message's end moved the panels";
}

TEST_F(DeveloperWindow, ShowMainRaisesTheMainWindowThroughTheFactory)
{
    RaisingFactory factory;
    // The pointer must be set before makeWindow, because buildWindow passes mFactory to the
    // constructor of the window.
    mFactory = &factory;
    HmxDeveloperWindow &w = makeWindow();
    QAction *show = nullptr;
    for (QAction *a : w.menuBar()->actions().at(2)->menu()->actions()) {
        if (a->text() == QStringLiteral("Show Main"))
            show = a;
    }
    ASSERT_NE(show, nullptr);
    show->trigger();
    EXPECT_EQ(factory.raised, 1);
    // The factory is a local of this test and is gone before TearDown runs, so the window that
    // holds a pointer to it is destroyed here first.
    mDevWindow.reset();
}

TEST_F(DeveloperWindow, OnlyOneLocalProjectFileIsAcceptedAsADrop)
{
    makeWindow();
    // Nothing creates these files in this test, so the answer is given from the addresses alone.
    // "B.HMXP" shows that the case of the suffix doesn't matter.
    const QUrl project = QUrl::fromLocalFile(path("a.hmxp"));
    EXPECT_TRUE(acceptsDrag({project}));
    EXPECT_TRUE(acceptsDrag({QUrl::fromLocalFile(path("B.HMXP"))}));
    EXPECT_FALSE(acceptsDrag({project, QUrl::fromLocalFile(path("b.hmxp"))}));
    EXPECT_FALSE(acceptsDrag({QUrl(QStringLiteral("https://example.invalid/a.hmxp"))}));
    EXPECT_FALSE(acceptsDrag({QUrl::fromLocalFile(path("a.tvp"))}));
}

TEST_F(DeveloperWindow, HidingThePlotsFixesTheWidth)
{
    HmxDeveloperWindow &w = makeWindow();
    const QList<QAction *> view = w.viewActions();
    // The entries of viewActions are toggles, with index 1 for the configuration tabs and index 2
    // for the plots. Without the plots the minimum and the maximum width are equal, so the user
    // can't change the width.
    view[2]->trigger();
    EXPECT_EQ(w.minimumWidth(), Tebik::UiScale::px(640));
    EXPECT_EQ(w.maximumWidth(), Tebik::UiScale::px(640));
    EXPECT_EQ(w.minimumHeight(), Tebik::UiScale::px(690));
    // With the tabs hidden as well, the left column remains, and both the width and the least
    // height shrink again.
    view[1]->trigger();
    EXPECT_EQ(w.maximumWidth(), Tebik::UiScale::px(220));
    EXPECT_EQ(w.minimumHeight(), Tebik::UiScale::px(400));
    view[1]->trigger();
    view[2]->trigger();
    // 16777215 is Qt's QWIDGETSIZE_MAX, the value of a widget without a maximum size. Showing the
    // parts again must therefore lift the fixed width and not just enlarge it.
    EXPECT_EQ(w.maximumWidth(), 16777215);
    // The minimum width is the larger of the design width and what the layout needs. Where
    // px(1024) is 1024, a hint of 1100 gives 1100 and a hint of 900 gives 1024.
    EXPECT_EQ(w.minimumSize(), QSize(std::max(Tebik::UiScale::px(1024), w.minimumSizeHint().width()),
                                     Tebik::UiScale::px(690)));
}

TEST_F(DeveloperWindow, DraggedAsNarrowAsItGoesTheWindowKeepsThePlotColumnWhole)
{
    HmxDeveloperWindow &w = makeWindow();
    // The window manager stops the user's drag at the window's minimum: below its layout's need the plots are cut.
    EXPECT_GE(w.minimumWidth(), w.minimumSizeHint().width());
    // And so again once the plots come back after the editor alone was shown.
    const QList<QAction *> view = w.viewActions();
    // Two triggers hide the plots and show them again. Both steps set the size limits, so the
    // minimum after the second has to take the layout's need into account once more.
    view[2]->trigger();
    view[2]->trigger();
    EXPECT_GE(w.minimumWidth(), w.minimumSizeHint().width());
}

TEST_F(DeveloperWindow, TheWindowOpensInsideTheScreenEvenWhereItsMinimumIsLarger)
{
    HmxDeveloperWindow &w = showClearedWindow();
    // availableGeometry leaves out areas such as a task bar, and frameGeometry includes the title
    // bar, so the window counts as inside only with its whole frame.
    const QRect available = w.screen()->availableGeometry();
    EXPECT_TRUE(available.contains(w.frameGeometry()))
        << w.frameGeometry().x() << "," << w.frameGeometry().y() << " " << w.frameGeometry().width() << "x"
        << w.frameGeometry().height();
    // Hiding and showing the plots sets the minimums again; the window stays on the screen.
    const QList<QAction *> view = w.viewActions();
    view[2]->trigger();
    view[2]->trigger();
    EXPECT_TRUE(available.contains(w.frameGeometry())) << w.frameGeometry().height();
}

TEST_F(DeveloperWindow, StartupIsFinishedExactlyOnce)
{
    HmxDeveloperWindow &w = makeWindow();
    // mStartups is raised by the startupComplete callback given to the window in buildWindow. The
    // curves may be complete by the time the constructor returns, so the expected count is 1 in
    // that case and 0 otherwise.
    const int atConstruction = mStartups;
    EXPECT_EQ(atConstruction, w.plotGroup()->allCurvesComplete() ? 1 : 0);
    ASSERT_TRUE(ZuvTest::waitUntil([this] { return mStartups > 0; }, 20000));
    EXPECT_EQ(mStartups, 1);
    // The signal is sent by hand to stand for a later computation, as any change of the preset can
    // cause. The callback must not run a second time for it.
    Q_EMIT w.plotGroup()->curveComputationCompleted();
    EXPECT_EQ(mStartups, 1);
}

TEST_F(DeveloperWindow, SignalFlowAndTabsFollowEachOther)
{
    HmxDeveloperWindow &w = makeWindow();
    w.configurationTabs()->setCurrentIndex(0);
    // -1 means that no input is selected, which is the state on the Inputs tab even though the
    // diagram marks the box of input 0 as active.
    EXPECT_EQ(w.currentlySelectedInput(), -1);
    EXPECT_EQ(w.signalFlowWindow()->activeComponent(), SignalFlow::ComponentId(SignalFlow::Input, 0));
    // Output and ChannelEq share tab 1, so the relation can't be reversed one to one: going back
    // from tab 1 gives Output, as checked further down.
    const struct
    {
        SignalFlow::ComponentType type;
        int tab;
    } cases[] = {{SignalFlow::Output, 1}, {SignalFlow::ChannelEq, 1}, {SignalFlow::Crossover, 2},
                 {SignalFlow::InputEq, 3}, {SignalFlow::Limiter, 4}};
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.type));
        w.selectSignalFlowComponent({c.type, 0});
        EXPECT_EQ(w.configurationTabs()->currentIndex(), c.tab);
    }
    // The opposite direction: changing the tab has to move the active box in the diagram. The
    // selected input follows too, from 0 on the crossover tab back to -1 on the speakers tab.
    w.configurationTabs()->setCurrentIndex(2);
    EXPECT_EQ(w.signalFlowWindow()->activeComponent().first, SignalFlow::Crossover);
    EXPECT_EQ(w.currentlySelectedInput(), 0);
    w.configurationTabs()->setCurrentIndex(1);
    EXPECT_EQ(w.signalFlowWindow()->activeComponent().first, SignalFlow::Output);
    EXPECT_EQ(w.currentlySelectedInput(), -1);
}

TEST_F(DeveloperWindow, HardwareVersionIsAskedOnlyWhereItMatters)
{
    // Counts the dialogs that were run. The hook rejects each one, so the test can tell an answer
    // taken from the project from one that needed the user.
    int asked = 0;
    prompt.runDialog = [&asked](QDialog &) {
        ++asked;
        return int(QDialog::Rejected);
    };
    HmxDeveloperWindow &w = makeWindow(141);
    // A cancelled dialog gives an empty optional, which differs from version 0; callers can thus
    // stop instead of going on with a version nobody chose.
    EXPECT_FALSE(w.chooseHardwareVersion().has_value());
    EXPECT_EQ(asked, 1);
    // With this value stored in the project the version follows from the settings: the answer is
    // 1, and the counter stays at 1 because no further dialog runs.
    db().projectSettings()->setValue(QStringLiteral("required_hw_features"), 0x100);
    EXPECT_EQ(w.chooseHardwareVersion(), std::optional<int>(1));
    EXPECT_EQ(asked, 1);
    mDevWindow.reset();
    settle();
    // Outside the module range, and a module type of the range without the choice.
    for (int type : {65, 134}) {
        SCOPED_TRACE(type);
        HmxDeveloperWindow &other = makeWindow(type);
        EXPECT_EQ(other.chooseHardwareVersion(), std::optional<int>(0));
        EXPECT_EQ(asked, 1);
        mDevWindow.reset();
        settle();
    }
}

TEST_F(DeveloperWindow, CancelledExportsWriteNothingAndKeepTheirPaths)
{
    // The paths are stored before the window is built, so they are present whether they are read
    // at the start or only at the export.
    QSettings().setValue(QStringLiteral("spkExportPath"), path("spk"));
    QSettings().setValue(QStringLiteral("binaryPath"), path("x.flash"));
    HmxDeveloperWindow &w = makeWindow();
    // Rejects each dialog that is run, and no file name is scripted for the save dialogs, so all
    // three exports below are cancelled by the user's answer.
    prompt.runDialog = [](QDialog &) { return int(QDialog::Rejected); };
    w.exportCurvesAsSpks();
    w.exportProjectToBinary();
    w.exportPresetToXml();
    EXPECT_EQ(QSettings().value(QStringLiteral("spkExportPath")).toString(), path("spk"));
    EXPECT_EQ(QSettings().value(QStringLiteral("binaryPath")).toString(), path("x.flash"));
    EXPECT_TRUE(prompt.boxes.isEmpty());
}

TEST_F(DeveloperWindow, AnUnwritableBinaryPresetIsReported)
{
    HmxDeveloperWindow &w = makeWindow();
    // The directories in this path are not created, so the file can't be opened for writing. One
    // critical box is expected, neither silence nor a second message.
    prompt.saveNames << path("missing/dir/preset.bin");
    w.exportPresetToBinary();
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_EQ(prompt.boxes.first().kind, QStringLiteral("critical"));
}

TEST_F(DeveloperWindow, VirtualOutputActionsFollowTheOutputLayout)
{
    HmxDeveloperWindow &w = makeWindow();
    const QList<QAction *> actions = w.presetActions();
    Tebik::DPreset &preset = *manager().workingPreset();
    // The entries apply to presets of configuration type 6500. For another type the test checks
    // that all of them are disabled and ends there, because the layout checks below would have no
    // meaning.
    if (preset.configTypeId() != 6500) {
        for (QAction *a : actions)
            EXPECT_FALSE(a->isEnabled());
        return;
    }
    Tebil::OutputLayout before(preset);
    EXPECT_EQ(actions[2]->isEnabled(), before.virtualAfter() > 0);
    EXPECT_EQ(actions[3]->isEnabled(), before.virtualBefore() > 0);
    // Each trigger adds one virtual output, and the entry disables itself when the layout is full.
    // The loop depends on that: an entry that stayed enabled would keep it running for ever.
    while (actions[0]->isEnabled())
        actions[0]->trigger();
    const Tebil::OutputLayout full(preset);
    EXPECT_EQ(full.totalOutputs(), 6);
    EXPECT_GT(full.virtualAfter(), 0);
    // The limit of six counts all outputs together, so the other add entry has to be disabled too,
    // although nothing was added on its side.
    EXPECT_FALSE(actions[1]->isEnabled());
    EXPECT_TRUE(actions[2]->isEnabled());
    // Removing one output leads from six to five, which has to enable the add entry again.
    actions[2]->trigger();
    EXPECT_EQ(Tebil::OutputLayout(preset).totalOutputs(), 5);
    EXPECT_TRUE(actions[0]->isEnabled());
}

TEST_F(DeveloperWindow, FlashAndBinaryExportAreOfferedWithTheToolsForModulesWithInputs)
{
    // The counterpart of NoFlashTools: here the programs are found, so an entry that stays
    // disabled is disabled because of the device type.
    FlashTools tools;
    for (const auto &c : {std::pair<int, bool>{141, true}, {134, false}, {176, false}}) {
        SCOPED_TRACE(c.first);
        HmxDeveloperWindow &w = makeWindow(c.first, true);
        EXPECT_TRUE(w.flashAction()->isVisible());
        EXPECT_TRUE(w.binaryExportAction()->isVisible());
        EXPECT_EQ(w.flashAction()->isEnabled(), c.second);
        EXPECT_EQ(w.binaryExportAction()->isEnabled(), c.second);
        // An enabled entry has no status tip. Otherwise the tip names the device type and not the
        // programs, which are present in this test.
        EXPECT_EQ(w.flashAction()->statusTip(),
                  c.second ? QString() : QStringLiteral("Projects of this device type cannot be flashed."));
        // The Device menu shows the reason of a disabled entry.
        EXPECT_TRUE(w.flashAction()->menu() == nullptr);
        // The entry is looked up by its text in the Device menu, index 1, and must be the very
        // action the window returns; a copy would not follow its state.
        EXPECT_TRUE(menuAction(1, w.flashAction()->text()) == w.flashAction());
        EXPECT_TRUE(mDevWindow->menuBar()->actions().at(1)->menu()->toolTipsVisible());
        mDevWindow.reset();
        settle();
    }
}

TEST_F(DeveloperWindow, ViewEntriesShowAndHideThePartsAndSignalFlowFollowsItsWindow)
{
    HmxDeveloperWindow &w = makeWindow();
    const QList<QAction *> view = w.viewActions();
    ASSERT_EQ(view.size(), 4);
    EXPECT_EQ(view[0]->shortcut(), QKeySequence(QStringLiteral("Alt+0")));
    EXPECT_EQ(view[3]->shortcut(), QKeySequence(QStringLiteral("Alt+4")));
    // In the order of the first three view entries, so that one index serves both lists. The
    // window is not shown, hence isVisibleTo instead of isVisible.
    const QList<QWidget *> parts{w.leftColumn(), w.configurationTabs(), w.plotGroup()};
    for (int i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(view[i]->isChecked());
        EXPECT_TRUE(parts[i]->isVisibleTo(&w));
        view[i]->trigger();
        EXPECT_FALSE(parts[i]->isVisibleTo(&w));
        view[i]->trigger();
        EXPECT_TRUE(parts[i]->isVisibleTo(&w));
    }

    SignalFlowWindow *flow = w.signalFlowWindow();
    EXPECT_FALSE(view[3]->isChecked());
    EXPECT_FALSE(flow->isVisible());
    // The signal flow has a window of its own, so here isVisible can be used although the main
    // window was never shown.
    view[3]->trigger();
    EXPECT_TRUE(flow->isVisible());
    // Closed by its own title bar: the entry follows.
    flow->close();
    // The check mark must follow the window and not only the entry's own trigger. Otherwise the
    // next trigger would try to hide a window that is closed already.
    EXPECT_FALSE(view[3]->isChecked());
    flow->show();
    EXPECT_TRUE(view[3]->isChecked());
    view[3]->trigger();
    EXPECT_FALSE(flow->isVisible());
}

TEST_F(DeveloperWindow, ADroppedProjectFileIsOpened)
{
    HmxDeveloperWindow &w = makeWindow();
    const QString file = projectFile("Dropped.hmxp", {"UPDATE project_settings SET vendor_id = 1, model_id = 65535"});
    // As a real drag: the accepted enter makes the window the target of the drop.
    ASSERT_TRUE(acceptsDrag({QUrl::fromLocalFile(file)}));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(file)});
    QDropEvent drop(QPointF(1, 1), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The capture starts just before the event is sent, so the line found in it comes from this
    // drop.
    ZuvTest::LogCapture log;
    QCoreApplication::sendEvent(&w, &drop);
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Dropped on Developer:")));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Dropped - Divode Ridareri"))
        << prompt.titles().join(QLatin1Char('|')).toStdString();
}

TEST_F(DeveloperWindow, AdaptedPresetsAreAnnouncedBeforeTheWindowIsShown)
{
    installIconProvider();
    open();
    // Does by hand what makeWindow does before it builds the window, because the preset has to be
    // in the list before the constructor looks at the rows.
    mFirsComplete = true;
    // A row with repairable issues: the Z-line default's older peak limiters.
    ASSERT_TRUE(appendDefaultPreset(QStringLiteral("Needs repair"), 154));
    HmxDeveloperWindow &w = buildWindow();
    ASSERT_EQ(prompt.titles(), QStringList{QStringLiteral("Presets Were Adapted")});
    EXPECT_TRUE(prompt.boxes.first().text.startsWith(
        QStringLiteral("The Presets in the current working Project have been adapted")));
    // The window is never shown in this test, so the box recorded above was put up during
    // construction.
    EXPECT_FALSE(w.isVisible());

    // A project that needs nothing says nothing.
    mDevWindow.reset();
    prompt.boxes.clear();
    // Built over the same project: the first window has adapted the row, so this one finds nothing
    // to repair. The boxes were cleared before, so a repeated message would be seen.
    buildWindow();
    EXPECT_TRUE(prompt.boxes.isEmpty());
}

TEST_F(DeveloperWindow, AWarningRowIsDrawnWithoutAnIconProvider)
{
    open();
    mFirsComplete = true;
    // A preset of another device family cannot be used in this project: its row warns.
    ASSERT_TRUE(appendDefaultPreset(QStringLiteral("Foreign"), 134));

    // Batch modes and tests start without the application's icon factory.
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    // The style is a single instance for the whole process, so an earlier test may have left a
    // provider in it. Passing none here makes the outcome independent of the order of the tests.
    style->applyStyle(QString(), QString(), nullptr);
    HmxDeveloperWindow &w = buildWindow();
    w.resize(w.minimumSize());
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    HmxPresetListView *view = w.presetOverview()->presetList();
    // The added preset is the last row, and its name stands in column 1. The name is asserted
    // first, so that the colour and the icon below are surely read from that row.
    const QModelIndex foreign = view->model()->index(view->model()->rowCount() - 1, 1);
    ASSERT_EQ(foreign.data(Qt::DisplayRole).toString(), QStringLiteral("Foreign"));
    ASSERT_TRUE(foreign.data(Qt::ForegroundRole).isValid());
    EXPECT_TRUE(qvariant_cast<QIcon>(foreign.data(Qt::DecorationRole)).isNull());
    // Grabbing makes the widgets paint themselves, which brings the warning row without an icon
    // through the drawing code even where nothing appears on a screen.
    EXPECT_FALSE(view->grab().isNull());
    EXPECT_FALSE(w.grab().isNull());
    mDevWindow.reset();
    // Puts a provider back into the shared style for the tests that follow, after the window
    // painted without one is gone.
    installIconProvider();
}

TEST_F(DeveloperWindow, EveryMenuIconLoads)
{
    HmxDeveloperWindow &w = makeWindow(141, true);
    // The menu bar's menus show none: only the New preset button's entries have icons, each its own.
    QList<QMenu *> menus{w.presetOverview()->newButton()->menu()};
    for (QAction *menu : w.menuBar()->actions())
        menus << menu->menu();
    QStringList withIcons;
    for (const QMenu *menu : menus) {
        for (QAction *a : menu->actions()) {
            if (a->icon().isNull())
                continue;
            SCOPED_TRACE(a->text().toStdString());
            withIcons << a->text();
            // An icon made from a path that can't be loaded is not null by itself; only asking for
            // a pixmap shows whether there is a picture.
            EXPECT_FALSE(a->icon().pixmap(QSize(16, 16)).isNull());
        }
    }
    EXPECT_EQ(withIcons, (QStringList{"Default Preset", "Clone Current Preset"}));
}

TEST_F(DeveloperWindow, EveryResourcePathOfTheDesignerExists)
{
    // The window registers the resources of the libraries it is made of.
    makeWindow();
    // Matches a quoted string that begins with ":/" and captures it without the quotes. A path put
    // together at run time from several pieces is not checked as a whole.
    const QRegularExpression literal(QStringLiteral("\"(:/[^\"]+)\""));
    int paths = 0;
    QDirIterator it(QStringLiteral(ZUV_DESIGNER_SOURCE_DIR), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile source(it.next());
        ASSERT_TRUE(source.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(source.readAll());
        for (auto m = literal.globalMatch(text); m.hasNext();) {
            const QString resource = m.next().captured(1);
            ++paths;
            EXPECT_TRUE(QFile::exists(resource)) << resource.toStdString() << " in " << it.fileName().toStdString();
            // Pictures must also load, not just exist. A path without any dot counts as a picture
            // too, so ":/icons/plus" is drawn, while ":/style.qss" only has to exist.
            const bool picture = resource.endsWith(QLatin1String(".png")) || resource.endsWith(QLatin1String(".svg"))
                                 || !resource.contains(QLatin1Char('.'));
            if (picture) {
                EXPECT_FALSE(QIcon(resource).pixmap(QSize(16, 16)).isNull()) << resource.toStdString();
            }
        }
    }
    // Guards against an empty search: with a wrong source directory or a pattern that matches
    // nothing, the loop would check no path and the test would still pass.
    EXPECT_GT(paths, 20);
}

TEST_F(DeveloperWindow, OutputHandlersLogTheirFourWords)
{
    HmxDeveloperWindow &w = makeWindow();
    if (manager().workingPreset()->configTypeId() != 6500)
        GTEST_SKIP() << "the working preset is no developer preset";
    // The order matters: both adds come before the removes, since a remove entry is disabled until
    // there is a virtual output on its side, and triggering a disabled action does nothing.
    const struct
    {
        int action;
        const char *line;
    } cases[] = {{0, "add virtual output above speaker."},
                 {1, "add virtual output below speaker."},
                 {2, "remove virtual output above speaker."},
                 {3, "remove virtual output below speaker."}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        // A new capture for each entry, so a line logged by an earlier trigger can't satisfy a
        // later check.
        ZuvTest::LogCapture log;
        w.presetActions().at(c.action)->trigger();
        EXPECT_TRUE(log.contains(QtDebugMsg, QString::fromLatin1(c.line)));
    }
    // One add and one remove on each side cancel out, which also shows that the entries changed
    // the layout in pairs and did not merely log.
    EXPECT_EQ(Tebil::OutputLayout(*manager().workingPreset()).virtualBefore(), 0);
    EXPECT_EQ(Tebil::OutputLayout(*manager().workingPreset()).virtualAfter(), 0);
}

TEST_F(DeveloperWindow, PresetsOfAnotherConfigTypeOfferNoOutputChanges)
{
    const HmxDeveloperWindow &w = makeWindow();
    ASSERT_EQ(manager().workingPreset()->configTypeId(), 6500);
    // The entry has to be enabled at first; otherwise finding it disabled at the end would not
    // show that the change of the preset caused it.
    ASSERT_TRUE(w.presetActions().at(0)->isEnabled());
    // A VX4 preset in the working slot: its outputs are not the developer preset's to change.
    Tebil::DefaultDeveloperPresets defaults(db().presetContext(), sRepo);
    // The content is replaced inside the same preset object, and the test calls no update
    // afterwards. The entries have to notice the change by themselves.
    manager().workingPreset()->assign(*defaults.defaultPreset(134, 4));
    ASSERT_NE(manager().workingPreset()->configTypeId(), 6500);
    for (QAction *a : w.presetActions())
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
}

TEST_F(DeveloperWindow, EachGreyedPresetEntrySaysWhyInTheMenu)
{
    const HmxDeveloperWindow &w = makeWindow();
    ASSERT_EQ(manager().workingPreset()->configTypeId(), 6500);
    const QMenu *menu = w.menuBar()->actions().at(3)->menu();
    // The menu must hold exactly these actions in this order, so the tips checked through
    // presetActions are the ones a user sees in the menu.
    ASSERT_EQ(menu->actions(), w.presetActions());
    EXPECT_TRUE(menu->toolTipsVisible());
    // Each entry's tool tip names what keeps it greyed, and an entry that can be used has none.
    const auto expectReasons = [&w](const char *state) {
        for (const QAction *a : w.presetActions()) {
            SCOPED_TRACE(std::string(state) + ": " + a->text().toStdString());
            // QAction gives its text as the tool tip when none was set, so a tip equal to the text
            // counts as no tip.
            const QString tip = a->toolTip() == a->text() ? QString() : a->toolTip();
            // Compares two truth values: an enabled entry must have no tip and a disabled one must
            // have one. Both mistakes, a missing reason and a leftover one, fail here.
            EXPECT_EQ(tip.isEmpty(), a->isEnabled()) << tip.toStdString();
            EXPECT_EQ(a->statusTip(), tip);
        }
    };
    // The developer preset without virtual outputs: only an add can be used.
    ASSERT_EQ(Tebil::OutputLayout(*manager().workingPreset()).virtualAfter(), 0);
    EXPECT_FALSE(w.presetActions().at(2)->isEnabled());
    expectReasons("no virtual outputs");
    Tebil::DefaultDeveloperPresets defaults(db().presetContext(), sRepo);
    manager().workingPreset()->assign(*defaults.defaultPreset(134, 4));
    ASSERT_FALSE(w.presetActions().at(0)->isEnabled());
    expectReasons("another device type");
}

TEST_F(DeveloperWindow, AnUnwritableXmlPresetIsReported)
{
    makeWindow(141, true);
    prompt.saveNames << path("missing/dir/preset.xml");
    // Index 4 is the Developer menu, which exists only in the developer view; that is why the
    // window is made with it.
    menuAction(4, QStringLiteral("Export current Preset to xml..."))->trigger();
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_EQ(prompt.boxes.first().kind, QStringLiteral("critical"));
    EXPECT_FALSE(QFile::exists(path("missing/dir/preset.xml")));
}

} // namespace
} // namespace DesignerTest

namespace DesignerTest {
namespace {

} // namespace

TEST_F(DeveloperWindow, TheDispatchExportSaysWhatItStillNeeds)
{
    mVendors.names = {{5, QStringLiteral("Five")}};
    HmxDeveloperWindow &w = makeWindow(141);
    manager().clearProject();
    quiesce();
    Tebil::ProjectSettings *settings = db().projectSettings();
    QAction *ddd = w.dddExportAction();
    struct Case
    {
        int vendor;
        int modelId;
        const char *name;
        const char *reason;
    };
    // Each row meets one more need than the reasons before it. The first lacks everything but
    // reports just the vendor, so the order is vendor, model id, name. Vendors 255 and 1 get the
    // same reason, and the empty reason of the last row stands for an available export.
    const Case cases[] = {
        {255, 0xFFFF, "", "Choose a vendor with model ids of its own, then a model id and a model name."},
        {1, 0xFFFF, "Box", "Choose a vendor with model ids of its own, then a model id and a model name."},
        {5, 0xFFFF, "Box", "Choose a model id other than the generic 0xffff."},
        {5, 0x12, "", "Enter a model name."},
        {5, 0x12, "Box", ""},
    };
    // An available export explains the abbreviation of its menu entry instead.
    const QString explained = QStringLiteral("DDD: Device Definition Data file (.ddd)");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reason);
        // The settings are written directly, without the boxes of the window, so
        // updateDddExportAction is called to have the entry judged anew.
        settings->setValues({{QStringLiteral("vendor_id"), c.vendor},
                             {QStringLiteral("model_id"), c.modelId},
                             {QStringLiteral("model_name"), QString::fromLatin1(c.name)}});
        w.updateDddExportAction();
        EXPECT_EQ(ddd->isEnabled(), QByteArray(c.reason).isEmpty());
        EXPECT_EQ(ddd->statusTip(), ddd->isEnabled() ? explained : QString::fromLatin1(c.reason));
        EXPECT_EQ(ddd->toolTip(), ddd->statusTip());
    }
    EXPECT_TRUE(mDevWindow->menuBar()->actions().at(0)->menu()->toolTipsVisible());

    // A preset with an issue blocks the export as well, and says so.
    ASSERT_TRUE(appendDefaultPreset(QStringLiteral("Foreign"), 134));
    // Makes sure that the added preset really counts as invalid; without an issue in the list the
    // reason expected below could not appear.
    ASSERT_FALSE(manager().allPresetsValid());
    w.updateDddExportAction();
    EXPECT_FALSE(ddd->isEnabled());
    EXPECT_EQ(ddd->statusTip(), QStringLiteral("Every preset of the project must be free of issues."));

    manager().switchDeviceType(134);
    w.updateDddExportAction();
    EXPECT_TRUE(ddd->statusTip().startsWith(QStringLiteral("Projects of this device type cannot be exported as Device Definition Data (DDD).")));
}

TEST_F(DeveloperWindow, ADefaultPresetIsExportedForDispatchAndReadBack)
{
    // Without registered vendors the list still offers the built-in one.
    {
        HmxDeveloperWindow &w = makeWindow(141);
        QComboBox *vendorBox = w.presetOverview()->vendorComboBox();
        // The list has one entry before the vendor, so the built-in one stands at index 1.
        ASSERT_EQ(vendorBox->count(), 2);
        EXPECT_EQ(vendorBox->itemText(1), QStringLiteral("Morvenhal"));
        mDevWindow.reset();
        settle();
    }

    HmxDeveloperWindow &w = showClearedWindow();
    QAction *ddd = w.dddExportAction();
    EXPECT_FALSE(ddd->isEnabled());

    PresetOverviewWidget *overview = w.presetOverview();
    Tebil::ProjectSettings *settings = db().projectSettings();
    // The model id is typed, the arrows step it, and the name is typed.
    ASSERT_NO_FATAL_FAILURE(typeDispatchSettings(overview));
    QSpinBox *modelId = overview->modelIdSpinBox();
    modelId->setFocus();
    // One step up from 0x12 gives 0x13. This is the value expected in the exported file later, so
    // the export has to use the stepped id and not the typed one.
    QTest::keyClick(modelId, Qt::Key_Up);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return settings->modelId() == 0x13; }, 2000)) << settings->modelId();

    // "+ New > Default Preset"
    Tebil::HmxpPresetListSqlModel *list = manager().presetListModel();
    // Rows count from 0, so the old number of rows is also the index of the row about to be added;
    // it is used that way for the name and the working preset.
    const int rows = list->rowCount();
    overview->defaultPresetAction()->trigger();
    ASSERT_EQ(list->rowCount(), rows + 1);
    // The name editor opens on the new row; the typed name stores the preset.
    QLineEdit *nameEditor = overview->presetList()->findChild<QLineEdit *>();
    ASSERT_TRUE(nameEditor);
    EXPECT_TRUE(nameEditor->hasFrame()) << "a framed editor shows the list waits for a name";
    QTest::keyClicks(nameEditor, QStringLiteral("Fresh"));
    QTest::keyClick(nameEditor, Qt::Key_Return);
    quiesce();
    EXPECT_EQ(list->nameAt(rows), QStringLiteral("Fresh"));
    w.updateDddExportAction();
    ASSERT_TRUE(ddd->isEnabled()) << ddd->statusTip().toStdString();
    EXPECT_EQ(ddd->statusTip(), QStringLiteral("DDD: Device Definition Data file (.ddd)"));

    // The new row is the working preset.
    ASSERT_EQ(manager().workingPresetAddr().row, rows);
    const std::unique_ptr<Tebik::DPreset> fresh = manager().workingPresetForExport();
    // The expected image is made from the working preset before the export, with a converter of
    // the test's own, and compared byte for byte with what the file holds.
    const QByteArray freshImage = Tebik::BinaryConverter(sRepo).treeToBinary(*fresh);

    const QString target = path("dispatch.ddd");
    prompt.saveNames = QStringList{target};
    ddd->trigger();
    // The file may exist before it is complete, so settle follows the wait before the file is
    // opened.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return QFile::exists(target); }, 10000));
    settle();
    EXPECT_TRUE(prompt.boxes.isEmpty());

    const std::unique_ptr<Tebil::DbManager> written = Tebil::DbManager::openReadOnly(sRepo, target);
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->checkDddSignature());
    EXPECT_EQ(written->projectSettings()->vendorId(), 5);
    EXPECT_EQ(written->projectSettings()->modelId(), 0x13);
    EXPECT_EQ(written->projectSettings()->modelName(), QStringLiteral("Box One"));
    // One binary image per preset, the new default preset's last.
    QSqlQuery query(written->connection());
    // Sorted by id, so the image of the preset added last is the last one; without ORDER BY, SQL
    // promises no order.
    ASSERT_TRUE(query.exec(QStringLiteral("SELECT data FROM binary_presets ORDER BY id")));
    QList<QByteArray> images;
    while (query.next())
        images << query.value(0).toByteArray();
    ASSERT_EQ(images.size(), rows + 1);
    EXPECT_EQ(images.last(), freshImage);
}

TEST_F(DeveloperWindow, ANewUserExportsADefaultCrossoverPresetWithTheBuiltInVendor)
{
    // No registered vendor: the built-in one has no model ids, so a project of
    // a device type with models says why it cannot be exported.
    HmxDeveloperWindow &w = makeWindow(141);
    manager().clearProject();
    quiesce();
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    QAction *ddd = w.dddExportAction();
    w.updateDddExportAction();
    EXPECT_FALSE(ddd->isEnabled());
    EXPECT_EQ(ddd->statusTip(), QStringLiteral("Needs a vendor with model ids of its own, and none is registered. "
                                               "Projects of the device type DA 176 are exported with the vendor "
                                               "Morvenhal."));

    // The device type DA, started over as a new project.
    PresetOverviewWidget *overview = w.presetOverview();
    QComboBox *types = overview->findChild<QComboBox *>(QStringLiteral("deviceTypeSelector"));
    ASSERT_TRUE(types);
    // Changing the device type asks what to do with the project, so the answer is scripted before
    // the index changes.
    prompt.answers = QStringList{QStringLiteral("Start a new Project")};
    types->setCurrentIndex(types->findData(176));
    quiesce();
    ASSERT_EQ(manager().deviceTypeId(), 176);
    ASSERT_EQ(manager().configTypeId(), 4000);

    QComboBox *vendorBox = overview->vendorComboBox();
    // Only the built-in vendor is offered. It is picked by its id 1, which findData looks up in
    // the entry's data, and not by its position.
    ASSERT_EQ(vendorBox->count(), 2);
    vendorBox->setCurrentIndex(vendorBox->findData(1));
    Tebil::ProjectSettings *settings = db().projectSettings();
    EXPECT_EQ(settings->vendorId(), 1);
    // This device type has no model ids to enter, so the box is hidden and the name alone
    // completes the settings.
    EXPECT_FALSE(overview->modelIdSpinBox()->isVisibleTo(overview));
    QLineEdit *name = overview->modelNameEdit();
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Demo Packet"));
    QTest::keyClick(name, Qt::Key_Return);

    // The new project's preset is made from the defaults; it is renamed as a user does.
    Tebil::HmxpPresetListSqlModel *list = manager().presetListModel();
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->nameAt(0), QStringLiteral("<Unnamed Preset>"));
    ASSERT_TRUE(list->setName(0, QStringLiteral("Fresh")));
    quiesce();
    // State 0 is that of a row without issues; the row's tool tip is printed on failure because it
    // tells what is wrong.
    EXPECT_EQ(list->presetState(0), 0) << list->presetToolTip(0).toStdString();
    EXPECT_TRUE(manager().allPresetsValid());
    w.updateDddExportAction();
    ASSERT_TRUE(ddd->isEnabled()) << ddd->statusTip().toStdString();

    const QString target = path("packet.ddd");
    // The question about starting over was recorded by the prompt, so the list is emptied to let
    // the check after the export see new boxes only.
    prompt.boxes.clear();
    prompt.saveNames = QStringList{target};
    ddd->trigger();
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return QFile::exists(target); }, 10000));
    settle();
    EXPECT_TRUE(prompt.boxes.isEmpty());

    const std::unique_ptr<Tebil::DbManager> written = Tebil::DbManager::openReadOnly(sRepo, target);
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->checkDddSignature());
    EXPECT_EQ(written->projectSettings()->vendorId(), 1);
    EXPECT_EQ(written->projectSettings()->modelName(), QStringLiteral("Demo Packet"));
    // The crossover family's export carries the presets themselves, under names made from their content.
    Tebil::PresetListSqlModel *presets = written->presetModel();
    ASSERT_TRUE(presets);
    ASSERT_EQ(presets->presetCount(), 1);
    const std::unique_ptr<Tebik::DPreset> read = presets->presetAt(0, false);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->configTypeId(), 4000);
    EXPECT_EQ(read->value(addr("/device/speaker-meta/product-line-id")).toString(), QStringLiteral("dummy.xyzline"));
    EXPECT_EQ(read->value(addr("/device/speaker-meta/preset-id")).toString(), QStringLiteral("default"));
}

TEST_F(DeveloperWindow, ExportingWhileANewPresetIsStillUnnamedLeavesItOut)
{
    HmxDeveloperWindow &w = showClearedWindow();
    PresetOverviewWidget *overview = w.presetOverview();
    ASSERT_NO_FATAL_FAILURE(typeDispatchSettings(overview));
    w.updateDddExportAction();
    QAction *ddd = w.dddExportAction();
    ASSERT_TRUE(ddd->isEnabled()) << ddd->statusTip().toStdString();

    // "+ New > Default Preset", its name editor left open: the row has no stored preset yet.
    Tebil::HmxpPresetListSqlModel *list = manager().presetListModel();
    const int rows = list->rowCount();
    overview->defaultPresetAction()->trigger();
    ASSERT_EQ(list->rowCount(), rows + 1);
    // A QPointer turns null when the editor is destroyed, so the check after the export can tell
    // whether the export closed it; a plain pointer would dangle.
    QPointer<QLineEdit> nameEditor = overview->presetList()->findChild<QLineEdit *>();
    ASSERT_TRUE(nameEditor);

    const QString target = path("dispatch.ddd");
    prompt.saveNames = QStringList{target};
    // The list has a row without a stored preset at this moment, and an export that tried to read
    // it could throw. The macro reports that as a failure of this test.
    EXPECT_NO_THROW(ddd->trigger());
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return QFile::exists(target); }, 10000));
    settle();
    EXPECT_TRUE(prompt.boxes.isEmpty());

    // A valid export of the stored presets only.
    {
        // Held in a block of its own, so the query and the database of the exported file are
        // closed before the test goes on with the project.
        const std::unique_ptr<Tebil::DbManager> written = Tebil::DbManager::openReadOnly(sRepo, target);
        ASSERT_TRUE(written);
        EXPECT_TRUE(written->checkDddSignature());
        QSqlQuery query(written->connection());
        ASSERT_TRUE(query.exec(QStringLiteral("SELECT COUNT(*) FROM binary_presets")));
        ASSERT_TRUE(query.next());
        // The number of rows before the new one was added: the unnamed row must leave no image in
        // the file, not even an empty one.
        EXPECT_EQ(query.value(0).toInt(), rows);
    }

    // The new row is still there to be named and stored.
    ASSERT_TRUE(nameEditor);
    QTest::keyClicks(nameEditor, QStringLiteral("Fresh"));
    QTest::keyClick(nameEditor, Qt::Key_Return);
    quiesce();
    // presetCount is compared and not rowCount, which had included the new row before it was
    // named; this shows that the name typed after the export still stored the preset.
    EXPECT_EQ(list->presetCount(), rows + 1);
    EXPECT_EQ(list->nameAt(rows), QStringLiteral("Fresh"));
}

} // namespace DesignerTest
