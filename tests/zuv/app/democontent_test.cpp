// The demo content the build writes beside the executable, started as
// --d3mo starts it: every demo device comes in sync, the speaker module with
// the named presets of its project, and each demo amplifier with its custom
// controller installed. The controllers name their amplifiers by the unique
// ids the demo devices get as the first simulated devices of the process, so
// this test runs in a process of its own (ctest zuv_app_demo_content).
#include "apptestsupport.h"

#include "tebik/binpreset/binpresetregistration.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebil/cusui/overviewmodel.h"
#include "tebil/devconfig/devicetexts.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/devices/devicesregistration.h"
#include "tebil/devices/syncmanagerbase.h"
#include "tebil/mock/mockdevice.h"
#include "tebil/mock/virtualdevicespec.h"
#include "zuv/app/appstyle.h"
#include "zuv/app/demo/demodevicecontroller.h"
#include "zuv/app/mainwindow/systemmanagerwindow.h"
#include "zuv/devicetable/abstractcontrollerwindow.h"
#include "zuv/devicetable/deviceoverviewmodel.h"
#include "zuv/devicetable/devicetableregistration.h"
#include "zuv/devicetable/managerdeviceentry.h"

#include "logcapture.h"
#include "waituntil.h"

#include <QDir>
#include <QAction>
#include <QApplication>
#include <QHostAddress>
#include <QImage>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const Tebil::DCRUniversal &demoRepository()
{
    static const Tebil::DCRUniversal repo;
    return repo;
}

QStringList presetNames(const Tebik::Device *device)
{
    QStringList names;
    const Tebik::PresetListSyncer *syncer = device->presetListSyncer();
    if (!syncer || syncer->presetInfoList().componentCount() == 0)
        return names;
    const Tebik::PresetInfoList &list = syncer->presetInfoList();
    for (int i = 0; i < list.count(0); ++i)
        names << list.nameAt(i);
    return names;
}

//! The push button the device table shows in a cell of the device's row; null while the cell is not drawn.
QPushButton *cellButton(const Zuv::Man::SystemManagerWindow &window, const Tebik::Device *device, int column)
{
    auto *table = window.findChild<QTableView *>(QStringLiteral("deviceTableView"));
    if (!table)
        return nullptr;
    const QAbstractItemModel *model = table->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex name = model->index(row, Zuv::Man::DeviceOverviewModel::NameColumn);
        if (name.data().toString() == device->name())
            return qobject_cast<QPushButton *>(table->indexWidget(name.siblingAtColumn(column)));
    }
    return nullptr;
}

QPushButton *controllerButton(const Zuv::Man::SystemManagerWindow &window, const Tebik::Device *device)
{
    return cellButton(window, device, Zuv::Man::DeviceOverviewModel::ControllerColumn);
}

//! The lightness of the lightest pixel the widget draws within the rectangle, by default everywhere.
int lightestInk(QWidget *widget, const QRect &within = QRect())
{
    const QImage image = widget->grab(within.isValid() ? within : widget->rect()).toImage();
    int lightest = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            lightest = std::max(lightest, QColor(image.pixel(x, y)).lightness());
    return lightest;
}

QList<Zuv::Sui::AbstractControllerWindow *> visibleControllerWindows()
{
    QList<Zuv::Sui::AbstractControllerWindow *> windows;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *window = qobject_cast<Zuv::Sui::AbstractControllerWindow *>(widget); window && window->isVisible())
            windows << window;
    return windows;
}

TEST(DemoContent, EveryDeviceOfTheBuiltFolderComesInSyncWithItsPresetsAndController)
{
    if (Tebil::peekVirtualDeviceUniqueId() != 0xFFFF0000u)
        GTEST_SKIP() << "needs a process whose first simulated devices are the demo devices";
    Tebik::registerBinpresetLibrary();
    Tebil::registerDevicesLibrary();
    Zuv::registerDevicetableLibrary();
    Zuv::applyApplicationStyle(QString());
    const QDir folder(QStringLiteral(ZUV_DEMO_PROJECTS));
    ASSERT_TRUE(folder.exists()) << ZUV_DEMO_PROJECTS;
    ASSERT_FALSE(folder.entryList({QStringLiteral("*.hmxp")}, QDir::Files).isEmpty());
    ASSERT_EQ(folder.entryList({QStringLiteral("*.tvcd")}, QDir::Files).size(), 2);

    Zuv::Man::SystemManagerWindow::Options options;
    options.demoDevices = true;
    options.demoFolder = folder.path();
    options.interfaceAddress = QHostAddress(QStringLiteral("127.0.0.186"));
    const auto window = std::make_unique<Zuv::Man::SystemManagerWindow>(&demoRepository(), options);

    QMap<QString, Tebik::Device *> byName;
    for (Tebik::MockDevice *device : window->demoController()->devices())
        byName.insert(device->name(), device);
    EXPECT_EQ(QSet<QString>(byName.keyBegin(), byName.keyEnd()),
              (QSet<QString>{"DEMO Amp", "DEMO Amp2", "DEMO Column", "DEMO Module"}));

    for (Tebik::Device *device : qAsConst(byName)) {
        const Tebil::SyncManagerBase *sync = window->deviceManager()->syncManagerFor(device);
        ASSERT_TRUE(sync) << device->name().toStdString();
        EXPECT_TRUE(ZuvTest::waitUntil(
            [&] { return sync->overallLinkState() == Tebil::AbstractSyncManager::InSync; }, 15000))
            << device->name().toStdString() << " stays " << int(sync->overallLinkState());
        // No warning sign: a demo device lacks nothing a real one has.
        EXPECT_TRUE(ZuvTest::waitUntil([&] { return Tebil::presetLibraryProblems(device).isEmpty(); }, 5000))
            << device->name().toStdString() << ": " << Tebil::presetLibraryProblems(device).join("; ").toStdString();
    }

    EXPECT_TRUE(ZuvTest::waitUntil([&] { return presetNames(byName.value("DEMO Module")).size() == 3; }, 10000));
    EXPECT_EQ(presetNames(byName.value("DEMO Module")), (QStringList{"Speech", "Music", "Stage Monitor"}));
    for (const char *amp : {"DEMO Amp", "DEMO Amp2"}) {
        EXPECT_TRUE(ZuvTest::waitUntil([&] { return presetNames(byName.value(amp)).size() == 3; }, 10000)) << amp;
        EXPECT_EQ(presetNames(byName.value(amp)), (QStringList{"Concert", "Speech", "Background Music"})) << amp;
    }
    EXPECT_EQ(presetNames(byName.value("DEMO Column")), (QStringList{"Narrow Beam", "Wide Beam", "Tilted Down"}));

    // One controller on each demo amplifier.
    const Tebil::Cus::OverviewModel *controllers = window->cusOverviewModel();
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return controllers->rowCount() == 2; }, 10000)) << controllers->rowCount();
    QStringList names;
    for (int row = 0; row < controllers->rowCount(); ++row)
        names << controllers->index(row, 0).data().toString();
    names.sort();
    EXPECT_EQ(names, (QStringList{"Hall", "Stage"}));
    // A rescan says when every device asked has answered.
    window->rescanCustomControllers();
    EXPECT_TRUE(window->statusBar()->currentMessage().startsWith(QStringLiteral("Asking ")));
    EXPECT_TRUE(ZuvTest::waitUntil(
        [&] { return window->statusBar()->currentMessage() == QStringLiteral("Rescan done: 2 custom controller(s) found."); },
        10000))
        << window->statusBar()->currentMessage().toStdString();

    // The controller buttons of the device table: only the line controller's type has a controller
    // window; every other demo device's button stays disabled and its cell says why.
    window->show();
    ASSERT_TRUE(window->findChild<QTableView *>(QStringLiteral("deviceTableView")));
    for (const char *name : {"DEMO Module", "DEMO Column", "DEMO Amp2"}) {
        Tebik::Device *device = byName.value(name);
        EXPECT_TRUE(ZuvTest::waitUntil([&] { return controllerButton(*window, device) != nullptr; }, 5000)) << name;
        QPushButton *button = controllerButton(*window, device);
        ASSERT_TRUE(button) << name;
        EXPECT_FALSE(button->isEnabled()) << name;
        const QModelIndex cell = window->overviewModel()->index(window->overviewModel()->rowOf(device),
                                                                Zuv::Man::DeviceOverviewModel::ControllerColumn);
        EXPECT_EQ(cell.data(Qt::ToolTipRole).toString(), QStringLiteral("No controller window is available for this device"))
            << name;
        // The button covers its cell: it must give the reason itself.
        EXPECT_EQ(button->toolTip(), cell.data(Qt::ToolTipRole).toString()) << name;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(visibleControllerWindows().isEmpty()) << name;
    }

    // The input buttons: only the line controller's type has an input configuration to open; the others
    // are disabled and say why, and a click logs nothing.
    for (const char *name : {"DEMO Column", "DEMO Amp2"}) {
        Tebik::Device *device = byName.value(name);
        QPushButton *input = nullptr;
        EXPECT_TRUE(ZuvTest::waitUntil(
            [&] { return (input = cellButton(*window, device, Zuv::Man::DeviceOverviewModel::InputColumn)); }, 5000))
            << name;
        ASSERT_TRUE(input) << name;
        EXPECT_FALSE(input->isEnabled()) << name;
        EXPECT_EQ(input->toolTip(), QStringLiteral("No input configuration is available for this device")) << name;
        ZuvTest::LogCapture log;
        QTest::mouseClick(input, Qt::LeftButton);
        EXPECT_FALSE(log.contains(QtCriticalMsg, QStringLiteral("openInputSettingsForDevice: not the sync manager of "
                                                                "a line controller device")))
            << name;
    }
    EXPECT_EQ(cellButton(*window, byName.value("DEMO Column"), Zuv::Man::DeviceOverviewModel::InputColumn)->text(),
              QStringLiteral("Analog"));
    // A cell that opens a list to choose from reads as one: the arrow of a combo box lies at its right, where
    // its text does not reach.
    {
        auto *table = window->findChild<QTableView *>(QStringLiteral("deviceTableView"));
        const QAbstractItemModel *model = table->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex input = model->index(row, Zuv::Man::DeviceOverviewModel::InputColumn);
            if (model->index(row, 0).data().toString() != QLatin1String("DEMO Module"))
                continue;
            ASSERT_EQ(input.data(Zuv::Man::DeviceOverviewModel::CellKindRole).toString(), QStringLiteral("valuelist"));
            ASSERT_TRUE(input.flags().testFlag(Qt::ItemIsEnabled));
            ASSERT_GT(input.data(Zuv::Man::DeviceOverviewModel::ChoicesRole).toStringList().size(), 1);
            const QRect cell = table->visualRect(input);
            const QRect arrowPlace(cell.right() - 14, cell.top() + 2, 12, cell.height() - 4);
            EXPECT_GT(lightestInk(table->viewport(), arrowPlace), 150) << "no arrow beside \""
                                                                      << input.data().toString().toStdString() << '"';
        }
    }
    // A greyed button looks greyed: its icon no lighter than the greyed text of the input button beside it.
    {
        QPushButton *input = cellButton(*window, byName.value("DEMO Amp2"), Zuv::Man::DeviceOverviewModel::InputColumn);
        QPushButton *controller = controllerButton(*window, byName.value("DEMO Amp2"));
        ASSERT_TRUE(input && controller);
        ASSERT_FALSE(input->isEnabled());
        ASSERT_FALSE(controller->isEnabled());
        EXPECT_LE(lightestInk(controller), lightestInk(input) + 8)
            << "greyed text " << lightestInk(input) << ", greyed icon " << lightestInk(controller);
    }
    // A simulated device takes no firmware, and its menu says so.
    QAction *firmware = window->overviewModel()->entryAction(byName.value("DEMO Amp"),
                                                             Zuv::Man::ManagerDeviceEntry::UploadCustomFirmware);
    EXPECT_TRUE(firmware->isVisible());
    EXPECT_FALSE(firmware->isEnabled());
    EXPECT_EQ(firmware->toolTip(), QStringLiteral("A simulated device takes no firmware"));

    Tebik::Device *amp = byName.value("DEMO Amp");
    QPushButton *ampInput = nullptr;
    EXPECT_TRUE(ZuvTest::waitUntil(
        [&] { return (ampInput = cellButton(*window, amp, Zuv::Man::DeviceOverviewModel::InputColumn)); }, 5000));
    ASSERT_TRUE(ampInput);
    EXPECT_TRUE(ampInput->isEnabled());
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return controllerButton(*window, amp) != nullptr; }, 5000));
    QPushButton *ampButton = controllerButton(*window, amp);
    ASSERT_TRUE(ampButton);
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return ampButton->isEnabled(); }, 5000));
    QTest::mouseClick(ampButton, Qt::LeftButton);
    EXPECT_TRUE(ZuvTest::waitUntil([] { return visibleControllerWindows().size() == 1; }, 5000));
    EXPECT_TRUE(ampButton->isChecked());
    const QList<Zuv::Sui::AbstractControllerWindow *> opened = visibleControllerWindows();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first()->windowTitle().startsWith(QStringLiteral("DEMO Amp"))) << opened.first()->windowTitle().toStdString();
    // A second click hides the window again.
    QTest::mouseClick(ampButton, Qt::LeftButton);
    EXPECT_TRUE(ZuvTest::waitUntil([] { return visibleControllerWindows().isEmpty(); }, 5000));
}

} // namespace
