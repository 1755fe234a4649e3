// The Designer's left column: the resource overview of the working preset,
// the demo device editor and the preset overview, on a real project.
#include "designerprojecttestsupport.h"

#include "zuv/designer/panels/demodeviceeditordialog.h"
#include "zuv/designer/panels/resourceoverviewwidget.h"

#include "tebil/db/demodevicesingletontable.h"
#include "tebil/db/projectsettings.h"
#include "tebil/devconfig/resourceusage.h"

#include "testutil.h"
#include "waituntil.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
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

TEST(ResourceBars, StyleValueAndTextFollowTheUseOfTheCapacity)
{
    struct Case
    {
        int usage;
        int capacity;
        const QString &style;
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
        QProgressBar bar;
        ResourceOverviewWidget::updateBar(&bar, FixedResource(c.usage, c.capacity));
        EXPECT_EQ(bar.styleSheet(), c.style) << c.usage << "/" << c.capacity;
        EXPECT_EQ(bar.value(), c.value) << c.usage << "/" << c.capacity;
        EXPECT_EQ(bar.maximum(), c.capacity);
        EXPECT_EQ(bar.format(), c.text);
    }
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

TEST_F(SidePanels, ResourceOverviewFollowsTheWorkingPresetAndItsDevice)
{
    openManaged(141);
    ResourceOverviewWidget overview(&manager());
    overview.show();
    // An amplifier type: every row but the fixed inputs of 141.
    EXPECT_TRUE(overview.delayMemBar()->isVisible());
    EXPECT_TRUE(overview.biquadsBar()->isVisible());
    EXPECT_TRUE(overview.firTapsBar()->isVisible());
    EXPECT_FALSE(overview.inputsBar()->isVisible());
    EXPECT_EQ(overview.delayMemBar()->maximum(), 9548);
    EXPECT_EQ(overview.biquadsBar()->maximum(), 32);
    EXPECT_FALSE(overview.reportLabel()->text().isEmpty());

    // "Requires DSP v4" raises the delay memory at the next update.
    db().projectSettings()->setValue(QStringLiteral("required_hw_features"),
                                     db().projectSettings()->requiredHwFeatures() | 0x100u);
    overview.updateValues();
    EXPECT_EQ(overview.delayMemBar()->maximum(), 32304);

    // Another device type switches the rows at once.
    manager().switchDeviceType(136);
    EXPECT_TRUE(overview.inputsBar()->isVisible());
    EXPECT_EQ(overview.inputsBar()->maximum(), 4);
    manager().switchDeviceType(134);
    manager().clearProject();
    EXPECT_FALSE(overview.delayMemBar()->isVisible());
    EXPECT_FALSE(overview.biquadsBar()->isVisible());
    EXPECT_FALSE(overview.inputsBar()->isVisible());
    EXPECT_TRUE(overview.firTapsBar()->isVisible());

    // A preset outside the amplifier family shows no stale input figure.
    manager().switchDeviceType(64);
    manager().clearProject();
    ASSERT_NE(manager().workingPreset()->configTypeId(), 6500);
    EXPECT_TRUE(overview.inputsBar()->isVisible());
    EXPECT_TRUE(overview.inputsBar()->format().isEmpty());
    EXPECT_EQ(overview.inputsBar()->value(), 0);
}

TEST_F(SidePanels, DemoDeviceEditorWritesOnOkOnly)
{
    openManaged(141);
    Tebil::DemoDeviceSingletonTable *demo = db().demoDevices();
    Tebil::ProjectSettings *settings = db().projectSettings();
    QWidget window;
    DemoDeviceEditorDialog dialog(demo, settings, &window);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Device Parameters"));
    EXPECT_EQ(dialog.demoDevBox->title(), QStringLiteral("Device Parameters"));

    dialog.open();
    EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog.nameEdit->text(), demo->value(QStringLiteral("name")).toString());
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
    QTest::keyClicks(dialog.nameEdit, QString(40, QLatin1Char('n')));
    EXPECT_EQ(dialog.nameEdit->text().size(), 31);
    dialog.revisionBox->setValue(150);
    EXPECT_EQ(dialog.revisionBox->value(), 99);

    QSignalSpy demoChanged(demo, &Tebik::SqlSingeltonTable::somethingChanged);
    QSignalSpy settingsChanged(settings, &Tebik::SqlSingeltonTable::somethingChanged);
    dialog.aESCheckBox->setChecked(false);
    dialog.isStandaloneBox->setChecked(!settings->isStandalone());
    const bool standalone = dialog.isStandaloneBox->isChecked();
    dialog.accept();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    EXPECT_EQ(demo->value(QStringLiteral("name")).toString(), QString(31, QLatin1Char('n')));
    EXPECT_FALSE(demo->value(QStringLiteral("has_aes")).toBool());
    EXPECT_EQ(settings->revision(), 99);
    EXPECT_EQ(settings->isStandalone(), standalone);
    EXPECT_GE(demoChanged.count(), 2);
    EXPECT_EQ(settingsChanged.count(), 2);

    // An empty name is stored empty.
    dialog.open();
    dialog.nameEdit->clear();
    dialog.accept();
    EXPECT_EQ(demo->value(QStringLiteral("name")).toString(), QString());
}

TEST_F(SidePanels, DemoDeviceEditorOfADaProjectKeepsItsValues)
{
    openManaged(176);
    Tebil::DemoDeviceSingletonTable *demo = db().demoDevices();
    Tebil::ProjectSettings *settings = db().projectSettings();
    settings->setValue(QStringLiteral("revision"), 7);
    demo->setDemoDevice(QStringLiteral("DA demo"), true, false, true);
    DemoDeviceEditorDialog dialog(demo, settings);
    dialog.open();
    EXPECT_FALSE(dialog.isStandaloneBox->isEnabled());
    EXPECT_FALSE(dialog.standaloneDeviceLabel->isEnabled());
    EXPECT_FALSE(dialog.demoDevBox->isEnabled());
    EXPECT_EQ(dialog.nameEdit->text(), QStringLiteral("DA demo"));
    const bool standalone = settings->isStandalone();
    dialog.accept();
    EXPECT_EQ(demo->value(QStringLiteral("name")).toString(), QStringLiteral("DA demo"));
    EXPECT_TRUE(demo->value(QStringLiteral("has_analog2")).toBool());
    EXPECT_FALSE(demo->value(QStringLiteral("has_aes")).toBool());
    EXPECT_TRUE(demo->value(QStringLiteral("has_dante")).toBool());
    EXPECT_EQ(settings->revision(), 7);
    EXPECT_EQ(settings->isStandalone(), standalone);
}
