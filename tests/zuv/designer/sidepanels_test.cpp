// The Designer's left column: the resource overview of the working preset,
// the demo device editor and the preset overview, on a real project.
#include "designerprojecttestsupport.h"

#include "zuv/designer/panels/demodeviceeditordialog.h"
#include "zuv/designer/panels/presetoverviewwidget.h"
#include "zuv/designer/panels/resourceoverviewwidget.h"

#include "tebil/db/persistence/demodevicesingletontable.h"
#include "tebil/db/projectsettings.h"
#include "tebil/devconfig/devicetexts.h"
#include "tebil/devconfig/resourceusage.h"
#include "tebil/db/models/hmxppresetlistsqlmodel.h"

#include "testutil.h"
#include "typeinto.h"
#include "waituntil.h"

#include <QAbstractItemView>
#include <QLayout>
#include <QStyleOptionFrame>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QListView>
#include <QSpinBox>
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QStatusBar>
#include <QSpinBox>
#include <QTest>

#include <climits>

using namespace DesignerTest;

namespace {

using SidePanels = ProjectManagementFixture;

//! Fixed figures: the bar's rules, apart from what a preset happens to use.
class FixedResource : public Tebil::AbstractResource
{
public:
    // The base class gets nullptr as its argument: the object needs nothing beyond its two figures
    // and lives only for the one updateBar() call it is built for.
    FixedResource(int usage, int capacity)
        : Tebil::AbstractResource(nullptr)
        , mUsage(usage)
        , mCapacity(capacity)
    {
    }
    int usage() const override { return mUsage; }
    int capacity() const override { return mCapacity; }

private:
    int mUsage;
    int mCapacity;
};

} // namespace

// Each case is a usage, a capacity and what updateBar() must make of them. Of 32, 28 (87.5 %) is
// still low, 29 (about 90.6 %) is middle, and a full 32 stays middle: overflow starts only above
// the capacity. A capacity of 0 counts as overflow even when nothing is used. With INT_MAX as
// capacity the text drops the "/ capacity" part and shows the usage alone.
TEST(ResourceBars, StyleValueAndTextFollowTheUseOfTheCapacity)
{
    struct Case
    {
        int usage;
        int capacity;
        // As a reference member it leaves Case without assignment: the entries can be built into
        // the list and read, but not assigned to afterwards.
        const QString &style;
        // The value is the usage cut to the capacity: 33 of 32 gives 32, 5 of 0 gives 0.
        // QProgressBar ignores a value outside its range rather than clamping it, so the cut has
        // to happen before the value is set.
        int value;
        QString text;
    };
    const QList<Case> cases = {
        {28, 32, ResourceOverviewWidget::lowStyle, 28, "28 / 32"},
        {29, 32, ResourceOverviewWidget::middleStyle, 29, "29 / 32"},
        {32, 32, ResourceOverviewWidget::middleStyle, 32, "32 / 32"},
        {33, 32, ResourceOverviewWidget::overflowStyle, 32, "33 / 32"},
        {0, 0, ResourceOverviewWidget::overflowStyle, 0, "0 / 0"},
        {5, 0, ResourceOverviewWidget::overflowStyle, 0, "5 / 0"},
        {1200, INT_MAX, ResourceOverviewWidget::lowStyle, 1200, "1200"},
    };
    for (const Case &c : cases) {
        // A new bar for every case: on a shared one a value that was refused would leave the
        // previous case's figure behind and could pass for the right one.
        QProgressBar bar;
        ResourceOverviewWidget::updateBar(&bar, FixedResource(c.usage, c.capacity));
        // The two figures are streamed because a failure inside the loop would otherwise not tell
        // which case it came from.
        EXPECT_EQ(bar.styleSheet(), c.style) << c.usage << "/" << c.capacity;
        EXPECT_EQ(bar.value(), c.value) << c.usage << "/" << c.capacity;
        EXPECT_EQ(bar.maximum(), c.capacity);
        EXPECT_EQ(bar.format(), c.text);
    }
    // The loop above compares with the widget's own constants and so would pass whatever they
    // contain. Here the text itself is pinned, down to the runs of blanks, so a change of colour,
    // margin or spacing in the widget has to be repeated here.
    EXPECT_EQ(ResourceOverviewWidget::lowStyle,
              QStringLiteral("QProgressBar { text-align: center;} QProgressBar::chunk {               "
                             "background-color: rgba(69, 130, 230, 0.65);               margin: 2px;}"));
    EXPECT_EQ(ResourceOverviewWidget::middleStyle,
              QStringLiteral("QProgressBar { text-align: center;} QProgressBar::chunk {               "
                             "background-color: rgba(243, 243, 35, 0.85);               margin: 2px;}"));
    EXPECT_EQ(ResourceOverviewWidget::overflowStyle,
              QStringLiteral("QProgressBar { text-align: center;} QProgressBar::chunk {               "
                             "background-color: rgba(243, 35, 35, 0.95);               margin: 2px;}"));
}

// One widget lives through all the changes of device type, so a row left over from an earlier type
// shows up as a failure.
TEST_F(SidePanels, ResourceOverviewFollowsTheWorkingPresetAndItsDevice)
{
    openManaged(141);
    ResourceOverviewWidget overview(&manager());
    // The widget must be shown first: isVisible() is false for any child whose parent is hidden,
    // which would fail the positive checks and make the negative ones pass for nothing.
    overview.show();
    // An amplifier type: every row but the fixed inputs of 141.
    EXPECT_TRUE(overview.delayMemBar()->isVisible());
    EXPECT_TRUE(overview.biquadsBar()->isVisible());
    EXPECT_TRUE(overview.firTapsBar()->isVisible());
    EXPECT_FALSE(overview.inputsBar()->isVisible());
    // These are the limits without feature bit 0x100. The delay memory is checked again further
    // down, with the bit set.
    EXPECT_EQ(overview.delayMemBar()->maximum(), 9548);
    EXPECT_EQ(overview.biquadsBar()->maximum(), 32);
    EXPECT_FALSE(overview.reportLabel()->text().isEmpty());

    // "Requires DSP v4" raises the delay memory at the next update.
    db().projectSettings()->setValue(QStringLiteral("required_hw_features"),
                                     db().projectSettings()->requiredHwFeatures() | 0x100u);
    // The bit was or-ed into the stored features, which leaves the others as they were. The widget
    // is then told to read them again.
    overview.updateValues();
    EXPECT_EQ(overview.delayMemBar()->maximum(), 32304);

    // Another device type switches the rows at once.
    manager().switchDeviceType(136);
    // No updateValues() here, unlike after the feature bit: the overview has to learn of the new
    // type from the manager.
    EXPECT_TRUE(overview.inputsBar()->isVisible());
    EXPECT_EQ(overview.inputsBar()->maximum(), 4);
    manager().switchDeviceType(134);
    manager().clearProject();
    // Of the four rows checked in this test, type 134 leaves just the FIR taps.
    EXPECT_FALSE(overview.delayMemBar()->isVisible());
    EXPECT_FALSE(overview.biquadsBar()->isVisible());
    EXPECT_FALSE(overview.inputsBar()->isVisible());
    EXPECT_TRUE(overview.firTapsBar()->isVisible());

    // A preset outside the amplifier family shows no stale input figure.
    manager().switchDeviceType(64);
    manager().clearProject();
    // The precondition of the checks below: with a preset of type 6500 an input figure could be
    // legitimate, so the test stops rather than judge it.
    ASSERT_NE(manager().workingPreset()->configTypeId(), 6500);
    EXPECT_TRUE(overview.inputsBar()->isVisible());
    // The row itself stays visible here. What must go is its content: an earlier type gave this
    // bar a maximum of 4, and neither a text nor a value may remain from then.
    EXPECT_TRUE(overview.inputsBar()->format().isEmpty());
    EXPECT_EQ(overview.inputsBar()->value(), 0);
}

// One dialog object is opened three times: cancelled, accepted with changes, and accepted with an
// empty name. Each open() has to load the fields from the two tables again, because the widgets
// otherwise keep what was last typed.
TEST_F(SidePanels, DemoDeviceEditorWritesOnOkOnly)
{
    openManaged(141);
    Tebil::DemoDeviceSingletonTable *demo = db().demoDevices();
    Tebil::ProjectSettings *settings = db().projectSettings();
    QWidget window;
    // Declared after its parent window, the dialog is destroyed before it. The other way round the
    // window would delete a child that lives on the stack.
    DemoDeviceEditorDialog dialog(demo, settings, &window);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Device Parameters"));
    EXPECT_EQ(dialog.demoDevBox->title(), QStringLiteral("Device Parameters"));

    // QDialog::open() returns at once and makes the dialog window modal, so the test can work on
    // the fields without a nested event loop.
    dialog.open();
    EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog.nameEdit->text(), demo->value(QStringLiteral("name")).toString());
    // The stored flag is kept so that the edit below is its opposite, whatever the project holds:
    // a discarded edit can then be told from one that never changed anything.
    const bool dante = demo->value(QStringLiteral("has_dante")).toBool();
    EXPECT_EQ(dialog.danteCheckBox->isChecked(), dante);
    // Cancel discards the edits: the next open shows the stored values.
    dialog.nameEdit->setText(QStringLiteral("Discarded"));
    dialog.danteCheckBox->setChecked(!dante);
    dialog.reject();
    dialog.open();
    EXPECT_EQ(dialog.nameEdit->text(), demo->value(QStringLiteral("name")).toString());
    EXPECT_EQ(dialog.danteCheckBox->isChecked(), dante);

    // The name takes 31 characters; the revision stops at 99.
    dialog.nameEdit->clear();
    // The field was cleared first, as typed keys are added to the text already there. Of the 40
    // keys the last 9 find it full.
    QTest::keyClicks(dialog.nameEdit, QString(40, QLatin1Char('n')));
    EXPECT_EQ(dialog.nameEdit->text().size(), 31);
    // A spin box clamps a value set from code to its range, so 150 arrives as 99. This is also the
    // revision that accept() stores below.
    dialog.revisionBox->setValue(150);
    EXPECT_EQ(dialog.revisionBox->value(), 99);

    // The spies start just before the last edits and accept(), so the signals of the earlier steps
    // are not in their counts.
    QSignalSpy demoChanged(demo, &Tebik::SqlSingeltonTable::somethingChanged);
    QSignalSpy settingsChanged(settings, &Tebik::SqlSingeltonTable::somethingChanged);
    dialog.aESCheckBox->setChecked(false);
    // Turned to the opposite of the stored value, so that accept() has a real change to write.
    dialog.isStandaloneBox->setChecked(!settings->isStandalone());
    const bool standalone = dialog.isStandaloneBox->isChecked();
    dialog.accept();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(demo->value(QStringLiteral("name")).toString(), QString(31, QLatin1Char('n')));
    EXPECT_FALSE(demo->value(QStringLiteral("has_aes")).toBool());
    EXPECT_EQ(settings->revision(), 99);
    EXPECT_EQ(settings->isStandalone(), standalone);
    // For the demo device only a lower bound is asked. The settings must report exactly two
    // changes, matching the revision and the standalone flag; one write more fails the test.
    EXPECT_GE(demoChanged.count(), 2);
    EXPECT_EQ(settingsChanged.count(), 2);

    // An empty name is stored empty.
    dialog.open();
    dialog.nameEdit->clear();
    dialog.accept();
    // QString() also equals an empty string that is not null, so this does not tell which of the
    // two the table holds.
    EXPECT_EQ(demo->value(QStringLiteral("name")).toString(), QString());
}

// On type 176 the demo device group and the standalone box are disabled, yet the dialog can still
// be accepted. The stored values must come through that unchanged instead of being replaced by
// what disabled fields happen to hold.
TEST_F(SidePanels, DemoDeviceEditorOfADaProjectKeepsItsValues)
{
    openManaged(176);
    Tebil::DemoDeviceSingletonTable *demo = db().demoDevices();
    Tebil::ProjectSettings *settings = db().projectSettings();
    // Set before open(), so the dialog has a known revision to load and must give the same one
    // back.
    settings->setValue(QStringLiteral("revision"), 7);
    // The flags are mixed on purpose of the check: has_aes is false and the other two are true, so
    // an accept() that wrote all on or all off would be noticed.
    demo->setDemoDevice(QStringLiteral("DA demo"), true, false, true);
    DemoDeviceEditorDialog dialog(demo, settings);
    dialog.open();
    EXPECT_FALSE(dialog.isStandaloneBox->isEnabled());
    EXPECT_FALSE(dialog.standaloneDeviceLabel->isEnabled());
    EXPECT_FALSE(dialog.demoDevBox->isEnabled());
    EXPECT_EQ(dialog.nameEdit->text(), QStringLiteral("DA demo"));
    // Read before accept() and compared after it; the project's own setting counts here, not a
    // fixed expectation.
    const bool standalone = settings->isStandalone();
    dialog.accept();
    EXPECT_EQ(demo->value(QStringLiteral("name")).toString(), QStringLiteral("DA demo"));
    EXPECT_TRUE(demo->value(QStringLiteral("has_analog2")).toBool());
    EXPECT_FALSE(demo->value(QStringLiteral("has_aes")).toBool());
    EXPECT_TRUE(demo->value(QStringLiteral("has_dante")).toBool());
    EXPECT_EQ(settings->revision(), 7);
    EXPECT_EQ(settings->isStandalone(), standalone);
}

namespace {

// Puts a shown PresetOverviewWidget on the managed project of the base fixture. The widget is
// built by make() and not in a SetUp(), because the tests differ in the device type they open;
// until make() has run, overview is null.
class PresetOverview : public ProjectManagementFixture
{
protected:
    // The order matters: the project is opened before its settings are handed to the widget, and
    // the vendor names are filled in before the widget that lists them is built. It ends with
    // show(), since many tests ask isVisible().
    void make(int deviceType = 141)
    {
        openManaged(deviceType);
        ui().restoreSettings();
        vendors.names = {{1, QStringLiteral("Morvenhal")}, {4, QStringLiteral("Four")}, {5, QStringLiteral("Five")}};
        overview = std::make_unique<PresetOverviewWidget>(&manager(), db().projectSettings(), &ui(), &vendors);
        overview->show();
    }
    // The widget goes first, because it was given pointers to the manager, the settings and the
    // UI, which the base fixture may take down in its own TearDown().
    void TearDown() override
    {
        overview.reset();
        ProjectManagementFixture::TearDown();
    }
    Tebil::ProjectSettings *settings() { return db().projectSettings(); }
    // Gives -1 when the list has no current row, as an invalid model index reports that row.
    int currentRow() const { return overview->presetList()->currentIndex().row(); }
    // Reads the names from the model in row order, not from the view, so it also includes a row
    // that is still waiting for its name.
    QStringList names()
    {
        QStringList n;
        for (int row = 0; row < manager().presetListModel()->rowCount(); ++row)
            n << manager().presetListModel()->nameAt(row);
        return n;
    }
    //! Picks a vendor as the user does.
    void pickVendor(int vendor)
    {
        // The box is searched by vendor id, with 255 for the unset entry. An id that is not listed
        // gives -1 and empties the selection without any failure, and picking the vendor that is
        // already current emits no index change.
        overview->vendorComboBox()->setCurrentIndex(overview->vendorComboBox()->findData(vendor));
    }

    Tebil::VendorInformation vendors;
    std::unique_ptr<PresetOverviewWidget> overview;
};

} // namespace

// The six types are switched through on one widget in the order of the list, so fields must come
// back as well as go: the model fields are hidden for 134 and 64 and have to be visible again for
// 128.
TEST_F(PresetOverview, FieldsFollowTheDeviceType)
{
    make(141);
    struct Case
    {
        int type;
        bool model;
        bool modelId;
        const char *nameLabel;
        bool userSelection;
        bool hardware;
    };
    const QList<Case> cases = {
        {141, true, true, "Model Name", true, true},
        {154, true, true, "Model Name", true, false},
        {176, true, false, "Packet Name", false, false},
        {134, false, true, "Model Name", false, false},
        {64, false, true, "Model Name", false, false},
        {128, true, true, "Model Name", true, true},
    };
    for (const Case &c : cases) {
        manager().switchDeviceType(c.type);
        EXPECT_EQ(overview->modelUi()->isVisible(), c.model) << c.type;
        // isHidden() asks for the widget's own setting, while isVisible() also depends on its
        // parents. The difference counts for 134 and 64, where the model id box is not hidden
        // although modelUi() is.
        EXPECT_EQ(overview->modelIdSpinBox()->isHidden(), !c.modelId) << c.type;
        EXPECT_EQ(overview->modelLabel()->text(), QString::fromLatin1(c.nameLabel)) << c.type;
        EXPECT_EQ(overview->extendedUserInputSelectionBox()->isHidden(), !c.userSelection) << c.type;
        EXPECT_EQ(overview->hardwareVersionBox()->isVisible(), c.hardware) << c.type;
        // Without the model fields nobody could see or change a vendor, and the project is
        // expected to hold the unset id 255.
        if (!c.model) {
            EXPECT_EQ(settings()->vendorId(), 255) << c.type;
        }
    }

    // The hardware version is bit 0x100 of the project's features, both ways.
    manager().switchDeviceType(141);
    // Bit 0x1 is there as a witness: 0x101 selects index 1, index 0 must clear 0x100 alone and
    // leave 0x1, and index 1 must bring back 0x101.
    settings()->setValue(QStringLiteral("required_hw_features"), 0x101);
    overview->updateHardwareVersionBox();
    EXPECT_EQ(overview->hardwareVersionBox()->currentIndex(), 1);
    overview->hardwareVersionBox()->setCurrentIndex(0);
    EXPECT_EQ(settings()->requiredHwFeatures(), 0x1u);
    overview->hardwareVersionBox()->setCurrentIndex(1);
    EXPECT_EQ(settings()->requiredHwFeatures(), 0x101u);
    EXPECT_EQ(overview->hardwareVersionBox()->itemText(1), QStringLiteral("Requires DSP v4"));
}

// The steps build on one another: each vendor pick starts from the model id the previous step left
// in the settings.
TEST_F(PresetOverview, VendorAndModelIdFieldsWriteTheirColumns)
{
    make(141);
    QComboBox *vendorBox = overview->vendorComboBox();
    // The unset entry plus the three vendors of make(), which follow in the order of their ids: 1,
    // 4, 5.
    ASSERT_EQ(vendorBox->count(), 4);
    EXPECT_EQ(vendorBox->itemText(0), QStringLiteral("NOT SET"));
    EXPECT_EQ(vendorBox->itemData(0, Qt::ForegroundRole).value<QColor>(), QColor(170, 0, 90));
    EXPECT_EQ(vendorBox->itemData(1).toInt(), 1);
    EXPECT_EQ(vendorBox->itemText(3), QStringLiteral("Five"));

    // Vendor 5 on type 0x80.
    manager().switchDeviceType(128);
    pickVendor(5);
    settings()->setValue(QStringLiteral("model_id"), 1);
    QSpinBox *modelId = overview->modelIdSpinBox();
    // The spin box shows three hexadecimal parts: vendor 5 as 05, type 128 as 0080 and model 1 as
    // 0001. Only the last part is the box's value.
    EXPECT_EQ(modelId->text(), QStringLiteral("0x05:0080:0001"));
    EXPECT_TRUE(modelId->isEnabled());
    EXPECT_EQ(modelId->toolTip(), QStringLiteral("Vendor Id : Type Id : Product Id"));
    EXPECT_TRUE(vendorBox->styleSheet().isEmpty());
    settings()->setValue(QStringLiteral("model_id"), 0x1234);
    // The box follows a change in the settings without a call to the widget.
    EXPECT_EQ(modelId->text(), QStringLiteral("0x05:0080:1234"));

    // Typing in the spin box is written 90 ms after the last change.
    QSignalSpy written(settings(), &Tebik::SqlSingeltonTable::somethingChanged);
    // Two changes in a row: the second comes before the first has been written, so 0x20 must never
    // reach the settings.
    modelId->setValue(0x20);
    modelId->setValue(0x21);
    // Checked without returning to the event loop: the write has to wait for the timer, and the
    // settings still hold the old id.
    EXPECT_EQ(settings()->modelId(), 0x1234);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return settings()->modelId() == 0x21; }, 2000));
    // The signal's first argument names the column. Only "model_id" is counted, so a change of
    // another column does no harm, while separate writes for 0x20 and 0x21 would give 2.
    int modelWrites = 0;
    for (const QList<QVariant> &signal : written)
        modelWrites += signal.first().toString() == QLatin1String("model_id");
    EXPECT_EQ(modelWrites, 1);

    // The generic vendor: model 0xFFFF, field disabled and marked.
    pickVendor(1);
    // Picking the vendor writes two columns: the 0x21 typed above gives way to 0xFFFF without the
    // field being touched.
    EXPECT_EQ(settings()->vendorId(), 1);
    EXPECT_EQ(settings()->modelId(), 0xFFFF);
    EXPECT_FALSE(modelId->isEnabled());
    EXPECT_EQ(modelId->toolTip(), QStringLiteral("Generic Model ID for device type.\nThe chosen vendor has no model "
                                                 "ids of its own: choose one that has to change it."));
    EXPECT_EQ(modelId->styleSheet(), QStringLiteral("\n\t\tcolor: rgb(170, 0, 90);\n"));
    // Another vendor keeps the model id outside the crossover family.
    pickVendor(4);
    // The id stays at 0xFFFF, but the field is open again and its tip now speaks of changing it.
    EXPECT_EQ(settings()->modelId(), 0xFFFF);
    EXPECT_TRUE(modelId->isEnabled());
    EXPECT_EQ(modelId->toolTip(), QStringLiteral("Generic Model ID for device type,\nchange for DDD export."));

    // On a crossover project another vendor gets model 1.
    manager().switchDeviceType(176);
    // Vendor 1 is picked first so that vendor 5 is reached from the generic vendor. On type 141
    // the same kind of step kept 0xFFFF; here it must end with 1.
    pickVendor(1);
    pickVendor(5);
    EXPECT_EQ(settings()->modelId(), 1);
    pickVendor(255);
    // The style has to have polished the box before its palette is read, or the colour could still
    // be the one from before.
    vendorBox->ensurePolished();
    EXPECT_EQ(vendorBox->palette().color(QPalette::ButtonText), QColor(170, 0, 90));
}

// An unset vendor reads in warning red in the box; its popup lists the vendors
// in the text colour, only the unset entry red.
TEST_F(PresetOverview, OnlyTheUnsetVendorIsRed)
{
    make(176);
    QComboBox *vendorBox = overview->vendorComboBox();
    const QColor warning(170, 0, 90);
    // Both directions on one box: red for the unset vendor first, then the red has to go again for
    // vendor 5.
    for (const int vendor : {255, 5}) {
        SCOPED_TRACE(vendor);
        pickVendor(vendor);
        vendorBox->ensurePolished();
        // Compares two truth values, so it fails both when the unset vendor is not red and when a
        // real one is.
        EXPECT_EQ(vendorBox->palette().color(QPalette::ButtonText) == warning, vendor == 255);
        vendorBox->showPopup();
        QAbstractItemView *list = vendorBox->view();
        // The popup may need the event loop before it is visible, hence the wait instead of a
        // plain check.
        ASSERT_TRUE(ZuvTest::waitUntil([list] { return list->isVisible(); }, 10000));
        // The view's palette must not take over the red of the box, not even while the unset
        // vendor is chosen. Entry 0 gets its red from its own foreground role.
        EXPECT_NE(list->palette().color(QPalette::Text).name().toStdString(), warning.name().toStdString());
        EXPECT_EQ(vendorBox->itemData(0, Qt::ForegroundRole).value<QColor>(), warning);
        // Closed before the next vendor is picked, so that each round opens the popup itself.
        vendorBox->hidePopup();
    }
}

// The name field shows a whole name of the length it takes where the panel
// has the room, at the panel's narrowest as beside a wide window.
TEST_F(PresetOverview, TheNameFieldShowsAWholeNameOfItsLength)
{
    make(176);
    QLineEdit *name = overview->modelNameEdit();
    // The sample has 23 characters and is cut to the field's limit. Were the limit raised above
    // 23, left() would return the whole sample and the assertion below would stop the test: a
    // longer sample is needed then.
    const QString longest = QStringLiteral("Two-Way Speaker Preset1").left(name->maxLength());
    ASSERT_EQ(longest.size(), name->maxLength());
    name->setText(longest);
    // The least width is taken from the widget, so the test follows a change of the panel's
    // layout.
    for (const int width : {overview->minimumWidth(), 320}) {
        SCOPED_TRACE(width);
        overview->resize(width, overview->height());
        // A top-level window may get its new size only after the window system has answered. The
        // events processed next let the layout reach the field before it is measured.
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return overview->width() == width; }, 10000));
        QCoreApplication::processEvents();
        QStyleOptionFrame option;
        option.initFrom(name);
        // initFrom() fills only the general part of the option. Without the frame width the style
        // would calculate the field too narrow.
        option.lineWidth = name->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, name);
        const QMargins margins = name->textMargins();
        // What QLineEdit itself adds around its text: the frame, its two-pixel text margin and the cursor.
        const int needed = name->style()
                               ->sizeFromContents(QStyle::CT_LineEdit, &option,
                                                  QSize(name->fontMetrics().horizontalAdvance(longest) + 4 + 1
                                                            + margins.left() + margins.right(),
                                                        name->height()),
                                                  name)
                               .width();
        // The width of a whole row: the panel less the margins of its layout.
        const int room = overview->width() - overview->layout()->contentsMargins().left()
                         - overview->layout()->contentsMargins().right();
        // Where the name does not fit the row, the field must at least fill it. If 200 pixels are
        // needed and the row has 180, then 180 will do; in a row of 300 it must be 200.
        EXPECT_GE(name->width(), std::min(needed, room)) << "needs " << needed << ", row " << room;
    }
}

// Whether an empty name is acceptable depends on the model id and the device type, so the same
// validator question is asked again after each change of the two.
TEST_F(PresetOverview, AnEmptyModelNameOnlyForGenericModelsOrPackets)
{
    make(141);
    QLineEdit *name = overview->modelNameEdit();
    // Asks the validator directly, since a line edit also lets intermediate input stand and its
    // text alone would not show the verdict. The text is taken by value because validate() may
    // change it. The validator is fetched on every call, so one exchanged in between is used.
    auto accepts = [name](QString text) {
        int pos = 0;
        return name->validator()->validate(text, pos) == QValidator::Acceptable;
    };
    pickVendor(5);
    settings()->setValue(QStringLiteral("model_id"), 7);
    EXPECT_FALSE(accepts(QString()));
    EXPECT_TRUE(accepts(QStringLiteral("Model A")));
    EXPECT_FALSE(accepts(QStringLiteral(" leading")));
    // The two bytes are the UTF-8 form of one letter outside ASCII: names are not limited to plain
    // ASCII.
    EXPECT_TRUE(accepts(QString::fromUtf8("Caf\xc3\xa9")));
    settings()->setValue(QStringLiteral("model_id"), 0xFFFF);
    EXPECT_TRUE(accepts(QString()));
    // Back to an ordinary id before the switch: with 0xFFFF left in place the empty name would
    // already be acceptable, and the next check would say nothing about type 176.
    settings()->setValue(QStringLiteral("model_id"), 7);
    manager().switchDeviceType(176);
    EXPECT_TRUE(accepts(QString()));

    // Finished editing writes the name; the check box its column.
    manager().switchDeviceType(141);
    // setText() does not emit editingFinished(), so the signal is sent by hand.
    name->setText(QStringLiteral("Typed"));
    Q_EMIT name->editingFinished();
    EXPECT_EQ(settings()->modelName(), QStringLiteral("Typed"));
    QTest::mouseClick(overview->extendedUserInputSelectionBox(), Qt::LeftButton);
    // Compared with the state of the box and not with a fixed value, so it holds whichever way the
    // click turned it.
    EXPECT_EQ(settings()->isFullUserSelectionMode(), overview->extendedUserInputSelectionBox()->isChecked());
}

// The same rule for two fields with different limits: the model name of the panel and the name in
// the demo device dialog.
TEST_F(PresetOverview, NamesTypedOnBeyondWhatTheDevicesKeepSaySo)
{
    make(141);
    Tebil::DemoDeviceSingletonTable *demo = db().demoDevices();
    DemoDeviceEditorDialog dialog(demo, settings());
    dialog.open();
    // Both fields get the same 40 characters. The model name keeps 23, ending in "Spee"; the demo
    // device keeps 31, and its last one is the blank after "Main", so nothing may trim the text
    // while it is typed.
    const struct
    {
        QLineEdit *edit;
        const char *kept;
        const char *why;
    } fields[] = {{overview->modelNameEdit(), "TwoWay Module TW12 Spee", "A name has at most 23 characters."},
                  {dialog.nameEdit, "TwoWay Module TW12 Speech Main ", "A name has at most 31 characters."}};
    // The model name's own tip says how long a name may be, before a key is refused.
    EXPECT_EQ(overview->modelNameEdit()->toolTip().toStdString(),
              "Name of the product\nA name has at most 23 characters.");
    for (const auto &f : fields) {
        SCOPED_TRACE(f.edit->objectName().toStdString());
        // Taken before typing: the notice replaces the tip for a while, and this is the text that
        // has to return.
        const QString ownTip = f.edit->toolTip();
        ZuvTest::typeInto(f.edit, QStringLiteral("TwoWay Module TW12 Speech Main Hall Left"));
        EXPECT_EQ(f.edit->text().toStdString(), f.kept);
        EXPECT_EQ(f.edit->toolTip().toStdString(), f.why);
        // The next change gives the field its own tip back.
        QTest::keyClick(f.edit, Qt::Key_Backspace);
        EXPECT_EQ(f.edit->toolTip(), ownTip);
    }
}

/*!
 * A model name as long as the field keeps, typed into the field at its
 * least width and confirmed with Return, then the field left by Tab: the
 * field shows the name's first letters, where it stayed scrolled to its end.
 */
TEST_F(PresetOverview, ALongModelNameShowsItsStartOnceLeft)
{
    make(141);
    // The least width makes the name too long for the field, without which there would be nothing
    // to scroll.
    overview->resize(overview->minimumSizeHint());
    overview->activateWindow();
    // Only an active window has a focus widget, and the test needs the focus in the field and then
    // its loss through Tab.
    ASSERT_TRUE(QTest::qWaitForWindowActive(overview.get()));
    QLineEdit *name = overview->modelNameEdit();
    // Wide letters: a name of the field's length in narrow ones fits the whole row.
    ZuvTest::typeInto(name, QStringLiteral("WWWWWWWW WWWWWWWW WWWWWWWW"));
    QTest::keyClick(name, Qt::Key_Return);
    // Return leaves the cursor at the end and the field scrolled there. If the start is visible
    // even now, the last check would pass without proving anything.
    ASSERT_FALSE(ZuvTest::showsItsStart(name)) << "the field shows the whole name: no case";
    QTest::keyClick(name, Qt::Key_Tab);
    // Makes sure Tab really moved the focus, since leaving the field is what must bring the start
    // back.
    ASSERT_FALSE(name->hasFocus());
    EXPECT_TRUE(ZuvTest::showsItsStart(name)) << name->text().toStdString();
    // 26 characters were typed and 23 kept, so the last word has five letters left of eight.
    EXPECT_EQ(settings()->modelName(), QStringLiteral("WWWWWWWW WWWWWWWW WWWWW"));

    // Shown again from the project's settings after a change of the vendor, it still reads from its start.
    pickVendor(4);
    ASSERT_EQ(settings()->vendorId(), 4);
    ASSERT_EQ(name->text(), QStringLiteral("WWWWWWWW WWWWWWWW WWWWW"));
    EXPECT_TRUE(ZuvTest::showsItsStart(name)) << "shown again";
}

// The box, the stored bridging_mode and the prompts have to agree after each step. The answers are
// queued in the order in which the questions come, and each step starts from the mode the previous
// one stored.
TEST_F(PresetOverview, BridgingModesAskBeforeTheyChangeTheProject)
{
    make(136);
    QComboBox *box = overview->bridgingModeBox();
    QStringList items;
    // Text and data are joined into one string per entry, so a single comparison covers labels,
    // modes and order.
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i) + QStringLiteral("=") + box->itemData(i).toString();
    EXPECT_EQ(items, (QStringList{"All Outputs SE=0", "1(+)+2(-) BTL, 3+4 SE=1", "1+2 SE, 3(+)+4(-) BTL=2",
                                  "1(+)+2(-) BTL, 3(+)+4(-) BTL=3", "Custom...=4"}));
    // value(1) gives an empty pair when the list is too short, so a missing entry fails the
    // comparison instead of reading past the end.
    EXPECT_EQ(PresetOverviewWidget::bridgingItems(132).value(1).first, QStringLiteral("Bridge Tied Load 2(+)+3(-)"));
    EXPECT_EQ(PresetOverviewWidget::bridgingItems(149).value(1).first, QStringLiteral("Bridge Tied Load 3(+)+4(-)"));
    EXPECT_EQ(PresetOverviewWidget::bridgingItems(131).size(), 2);
    for (int hidden : {64, 65, 130, 134, 135, 138, 140, 146, 154, 176})
        EXPECT_TRUE(PresetOverviewWidget::bridgingItems(hidden).isEmpty()) << hidden;

    // The same mode again asks nothing.
    box->setCurrentIndex(0);
    // setCurrentIndex() does not emit activated(), which a user's pick would. The test therefore
    // does both for each choice.
    Q_EMIT box->activated(0);
    EXPECT_TRUE(prompt.boxes.isEmpty());

    // Cancel keeps the stored mode; convert stores the new one.
    prompt.answers = QStringList{"Cancel"};
    box->setCurrentIndex(1);
    Q_EMIT box->activated(1);
    EXPECT_EQ(prompt.boxes.last().title, QStringLiteral("Changing Device Configuration"));
    EXPECT_EQ(prompt.buttonTexts.last(),
              (QStringList{"Convert to New Configuration", "Start a New Project", "Cancel"}));
    // After Cancel the box has to be set back as well, or it would show a mode the project does
    // not have.
    EXPECT_EQ(box->currentIndex(), 0);
    EXPECT_EQ(settings()->deviceConfiguration().value("bridging_mode").toInt(), 0);
    prompt.answers = QStringList{"Convert to New Configuration"};
    box->setCurrentIndex(1);
    Q_EMIT box->activated(1);
    EXPECT_EQ(settings()->deviceConfiguration().value("bridging_mode").toInt(), 1);
    EXPECT_EQ(box->currentIndex(), 1);
    EXPECT_FALSE(overview->customRoutingLabel()->isVisible());

    // "Custom..." always opens the routing dialog; a cancelled dialog changes nothing.
    int dialogs = 0;
    // Takes the place of running the dialog: it counts the calls and returns the result at once,
    // so the test does not block on a modal window.
    prompt.runDialog = [&](QDialog &) {
        ++dialogs;
        return int(QDialog::Rejected);
    };
    box->setCurrentIndex(4);
    Q_EMIT box->activated(4);
    EXPECT_EQ(dialogs, 1);
    // The rejected dialog puts the box back to the last stored mode, which is 1 by now and not 0.
    EXPECT_EQ(box->currentIndex(), 1);
    prompt.runDialog = [&](QDialog &) {
        ++dialogs;
        return int(QDialog::Accepted);
    };
    // Two questions follow the accepted dialog: first what to do with the project, then, because
    // it is marked dirty, what to do with the unsaved changes.
    prompt.answers = QStringList{"Start a New Project", "Discard"};
    ui().markDirty();
    box->setCurrentIndex(4);
    Q_EMIT box->activated(4);
    EXPECT_EQ(settings()->deviceConfiguration().value("bridging_mode").toInt(), 4);
    EXPECT_EQ(box->currentIndex(), 4);
    EXPECT_TRUE(overview->customRoutingLabel()->isVisible());
    EXPECT_EQ(overview->customRoutingLabel()->text(), PresetOverviewWidget::routingText(settings()->deviceConfiguration()));
    // The choice was a new project, so the window no longer has a project file.
    EXPECT_FALSE(ui().hasProjectFile());
    prompt.answers = QStringList{"Cancel"};
    box->setCurrentIndex(4);
    Q_EMIT box->activated(4);
    // One rejected, one accepted and now a third: unlike the other modes, "Custom..." opens its
    // dialog even when it is already the current mode, so that the routing can be edited.
    EXPECT_EQ(dialogs, 3);

    // The routing text: one line per driving output.
    const QJsonObject custom{{"bridging_mode", 4},
                             {"routing", QJsonArray{QJsonObject{{"source", 0}, {"phase_invert", false}},
                                                    QJsonObject{{"source", 0}, {"phase_invert", true}},
                                                    QJsonObject{{"source", 1}, {"phase_invert", false}},
                                                    QJsonObject{{"source", -1}, {"phase_invert", false}}}}};
    // Outputs 1 and 2 share source 0 with the second inverted, which makes one bridged line.
    // Output 3 alone on source 1 is single ended. Output 4 has source -1 and gets no line. Sources
    // count from 0 in the data and from O1 in the text.
    EXPECT_EQ(PresetOverviewWidget::routingText(custom), QString::fromUtf8("O1 → 1(+)+2(-) BTL\nO2 → 3(+) SE"));
}

// A new preset is a row first and gets its name second: the action adds the row, opens the list's
// editor on it and leaves the append pending until a name is committed.
TEST_F(PresetOverview, NewPresetsAreNamedThroughTheListsEditor)
{
    make(141);
    ASSERT_EQ(currentRow(), 0);
    // A default preset whose name is left empty.
    overview->defaultPresetAction()->trigger();
    ASSERT_EQ(manager().presetListModel()->rowCount(), 2);
    EXPECT_EQ(currentRow(), 1);
    // The inline editor is a child of the list only while it is open, so it has to be looked up
    // anew for each row.
    auto *editor = overview->presetList()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    editor->clear();
    // The delegate commits after the editor has seen the key.
    QTest::keyClick(editor, Qt::Key_Return);
    // The commit comes later through the event loop, and the end of the pending append is the sign
    // that the row has been stored.
    ASSERT_TRUE(ZuvTest::waitUntil([this] { return !manager().presetListModel()->appendPending(); }, 5000));
    EXPECT_EQ(names(), (QStringList{"<Unnamed Preset>", "<Unnamed Preset>"}));
    EXPECT_FALSE(manager().presetListModel()->appendPending());
    EXPECT_EQ(currentRow(), 1);

    // A clone with a name typed around blanks.
    touch(QStringLiteral("Cloned content"));
    overview->cloneAction()->trigger();
    ASSERT_EQ(currentRow(), 2);
    // Calls the slot directly and so bypasses the editor, which stays open until the Escape below.
    // Blanks around the name of a new preset are trimmed.
    overview->onNameCommitted(2, QStringLiteral("  Clone  "));
    EXPECT_EQ(names().value(2), QStringLiteral("Clone"));
    EXPECT_EQ(stored(2, "/device/name").toString(), QStringLiteral("Cloned content"));

    // With the working preset waiting for its FIRs, the new row waits for its write.
    QTest::keyClick(overview->presetList()->findChild<QLineEdit *>(), Qt::Key_Escape);
    select(0);
    // The fixture now reports the FIRs as incomplete, so the edit made by touch() cannot be
    // written yet. A new row has to wait for that write, or the edit could be lost with the change
    // of the working preset.
    mFirsComplete = false;
    touch(QStringLiteral("Waiting"));
    const int rows = manager().presetListModel()->rowCount();
    overview->defaultPresetAction()->trigger();
    EXPECT_EQ(manager().presetListModel()->rowCount(), rows);
    mFirsComplete = true;
    // Completion releases both steps: the waiting edit goes into row 0, and the new row is added.
    // The row count from before is therefore the index of the new row.
    manager().onAllFirsCompleted();
    EXPECT_EQ(manager().presetListModel()->rowCount(), rows + 1);
    EXPECT_EQ(stored(0, "/device/name").toString(), QStringLiteral("Waiting"));
    overview->onNameCommitted(rows, QStringLiteral("Later"));
    EXPECT_EQ(names().value(rows), QStringLiteral("Later"));

    // Renaming an existing preset stores the text as typed, but a blank one is not taken.
    overview->onNameCommitted(0, QStringLiteral(" Stage"));
    overview->onNameCommitted(0, QStringLiteral("   "));
    // Reads the table again, so the name checked is the stored one and not just what the model
    // held. " Stage" keeps its leading blank, other than the trimmed name of a new preset.
    manager().presetListModel()->select();
    EXPECT_EQ(names().value(0), QStringLiteral(" Stage"));
}

TEST_F(PresetOverview, ABlankNameKeepsTheOldOneOrTakesTheDefaultAndTheStatusLineSaysSo)
{
    make(141);
    QMainWindow window;
    overview->setParent(&window);
    // The window becomes the widget's parent and would delete it on leaving the test, although the
    // unique_ptr owns it. The guard is declared after the window and so runs before its
    // destructor, also when an assertion returns early.
    const auto unparent = qScopeGuard([this] { overview->setParent(nullptr); });
    window.setCentralWidget(overview.get());
    window.show();
    overview->onNameCommitted(0, QStringLiteral("Stage"));
    overview->onNameCommitted(0, QString());
    manager().presetListModel()->select();
    EXPECT_EQ(names().value(0), QStringLiteral("Stage"));
    // The message names the preset by the name it keeps, so it must be built from the stored name
    // and not from the refused text.
    EXPECT_EQ(window.statusBar()->currentMessage(),
              QStringLiteral("A preset name cannot be empty: \"Stage\" keeps its name."));

    overview->defaultPresetAction()->trigger();
    auto *editor = overview->presetList()->findChild<QLineEdit *>();
    ASSERT_TRUE(editor);
    editor->setText(QStringLiteral("  "));
    QTest::keyClick(editor, Qt::Key_Return);
    // Blank text still completes the append. The row must not stay pending, so it gets the default
    // name.
    ASSERT_TRUE(ZuvTest::waitUntil([this] { return !manager().presetListModel()->appendPending(); }, 5000));
    EXPECT_EQ(names().value(1), QStringLiteral("<Unnamed Preset>"));
    EXPECT_EQ(window.statusBar()->currentMessage(),
              QStringLiteral("A preset name cannot be empty: the new preset is named \"<Unnamed Preset>\"."));
}

TEST_F(PresetOverview, ANewCrossoverPresetTakesAPresetIdOfItsOwn)
{
    // Two presets of one speaker with one preset id are a duplicate the project cannot be exported with.
    make(176);
    Tebil::HmxpPresetListSqlModel *list = manager().presetListModel();
    // Asks the resource usage of each preset whether it has a duplicate in the list, and stops at
    // the first one found.
    const auto duplicated = [&] {
        for (int row = 0; row < list->presetCount(); ++row) {
            if (Tebil::PresetResourceUsage(list->parsedPreset(row), list, row).duplicateCrossover())
                return true;
        }
        return false;
    };
    touch(QStringLiteral("Cloned content"));
    overview->cloneAction()->trigger();
    overview->onNameCommitted(1, QStringLiteral("Clone"));
    // The third preset comes from the default and not from a clone. It would bring the id
    // "default" too, so both ways of adding a preset need the renumbering.
    overview->defaultPresetAction()->trigger();
    overview->onNameCommitted(2, QStringLiteral("Another default"));
    ASSERT_EQ(list->presetCount(), 3);
    QStringList ids;
    for (int row = 0; row < 3; ++row)
        ids << stored(row, "/device/speaker-meta/preset-id").toString();
    // The existing preset keeps its id, and the later ones get the next free number behind it,
    // starting at 2.
    EXPECT_EQ(ids, (QStringList{"default", "default_2", "default_3"}));
    // Only the id of the clone is replaced; the content it was cloned with stays.
    EXPECT_EQ(stored(1, "/device/name").toString(), QStringLiteral("Cloned content"));
    EXPECT_FALSE(duplicated());
}

TEST_F(PresetOverview, TheSelectionFollowsDeletesAndSwaps)
{
    make(141);
    appendPreset(QStringLiteral("B"));
    appendPreset(QStringLiteral("C"));
    appendPreset(QStringLiteral("D"));
    // The model reads the table again so that the appended presets have rows to select.
    manager().presetListModel()->select();
    const QString first = names().first();
    overview->selectRow(2);
    EXPECT_EQ(manager().workingPresetAddr().row, 2);

    // Deleting above keeps the same preset.
    overview->onDeleteRequested(0);
    EXPECT_EQ(names(), (QStringList{"B", "C", "D"}));
    // C was in row 2 and moves up to row 1 when row 0 goes. The selection follows the preset, not
    // the row number.
    EXPECT_EQ(currentRow(), 1);
    EXPECT_EQ(names().value(currentRow()), QStringLiteral("C"));
    // Deleting the current one selects the one above, or row 0.
    overview->onDeleteRequested(1);
    EXPECT_EQ(currentRow(), 0);
    EXPECT_EQ(names(), (QStringList{"B", "D"}));
    overview->onDeleteRequested(0);
    // There is no row above row 0, so the selection stays at 0, which now holds D.
    EXPECT_EQ(currentRow(), 0);
    EXPECT_EQ(names(), QStringList{"D"});

    appendPreset(QStringLiteral("E"));
    manager().presetListModel()->select();
    overview->selectRow(0);
    overview->onPresetSwapRequested(0, 1);
    EXPECT_EQ(names(), (QStringList{"E", "D"}));
    // D was selected in row 0 and has moved to row 1. The view and the manager's working address
    // must both move along, or further edits would go to E.
    EXPECT_EQ(currentRow(), 1);
    EXPECT_EQ(manager().workingPresetAddr().row, 1);
    Q_UNUSED(first);

    // A preset of a device has no row here; clone needs one of the list.
    QObject device;
    Q_EMIT manager().workingPresetAddrChanged(Hmx::PresetAddr{&device, 0});
    EXPECT_EQ(currentRow(), -1);
    EXPECT_FALSE(overview->cloneAction()->isEnabled());
    // A null device means a preset of the project's list, so the row counts again and cloning is
    // possible.
    Q_EMIT manager().workingPresetAddrChanged(Hmx::PresetAddr{nullptr, 0});
    EXPECT_EQ(currentRow(), 0);
    EXPECT_TRUE(overview->cloneAction()->isEnabled());
    // A loaded project starts at row 0.
    overview->selectRow(1);
    Q_EMIT manager().projectLoaded();
    EXPECT_EQ(currentRow(), 0);
}

TEST_F(PresetOverview, ANewPresetThatCannotBeStoredEndsTheProgram)
{
    // The project database is the application's own: a row it refuses means
    // the working state can no longer be trusted.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    make(141);
    overview->defaultPresetAction()->trigger();
    const int last = manager().presetListModel()->rowCount() - 1;
    // The name must meet a pending row: only then does committing it try to store a new preset,
    // while on a stored row it would be a rename.
    ASSERT_TRUE(manager().presetListModel()->appendPending());
    // The statement runs in the child process alone, so the dropped table does not affect the
    // parent's project. The child must end with a failure and print the text on stderr; it is a
    // regular expression, in which the dot matches any character.
    EXPECT_DEATH(
        {
            QSqlQuery(db().connection()).exec(QStringLiteral("DROP TABLE presets"));
            overview->onNameCommitted(last, QStringLiteral("Doomed"));
        },
        "Aborting programme.");
}
