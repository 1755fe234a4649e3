// Every window and dialog of the program at its first size, as a user meets
// it with the demo devices and demo content: no shown text narrower than it
// needs, the window within the available screen, and a screenshot of each
// for a person to look at. One process holds one main window with the demo
// devices; each test opens a family of windows from it the way its menus
// and buttons do, inspects what appears, and closes it again.
#include "curvelevels.h"
#include "demowindows.h"
#include "pagechecks.h"
#include "pagesweep.h"
#include "screenshots.h"
#include "textfit.h"
#include "waituntil.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/device/device.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/device/presets/renamepresetrequest.h"
#include "tebik/preset/signal/biquadparam.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitemhelpers.h"
#include "tebik/widgets/eq/eqtablemodels.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/overlays/extendedbusyanimation.h"
#include "tebik/widgets/plots/plotcontrol.h"
#include "tebil/cusui/overviewmodel.h"
#include "tebil/devconfig/devicetexts.h"
#include "tebil/devicesui/messageboxuploadprompt.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/devices/synccategory.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/devices/syncmanagerbase.h"
#include "tebil/mock/mockdevice.h"
#include "tebil/scenario/audience/listenerobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/autoeq/autoeqsmodel.h"
#include "tebil/scenario/devices/deviceobject.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/loudspeakers/beamloudspeakersystemobject.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/mapping/abstractmappeddevice.h"
#include "tebil/scenario/mapping/devicemapper.h"
#include "tebil/scenario/mapping/systemconnecteddevicesmodel.h"
#include "tebil/simulation/simulation.h"
#include "zuv/app/demo/demodevicecontroller.h"
#include "zuv/app/devicedialogs/deviceinfodialog.h"
#include "zuv/app/mainwindow/systemmanagerwindow.h"
#include "zuv/cuscon/cusconcreatorwindow.h"
#include "zuv/dadui/audience/listenerobjecteditor.h"
#include "zuv/dadui/autoeq/applyautoeqwidget.h"
#include "zuv/dadui/autoeq/autoeqdialog.h"
#include "zuv/dadui/autoeq/autoeqeditor.h"
#include "zuv/dadui/autosplay/autosplaydialog.h"
#include "zuv/dadui/beamsteering/beamsteeringdialog.h"
#include "zuv/dadui/deviceeditor/deviceeditor.h"
#include "zuv/dadui/deviceeditor/speakergroupeditorsimulation.h"
#include "zuv/dadui/deviceeditor/vmpreseteditor.h"
#include "zuv/dadui/listenercurve.h"
#include "zuv/dadui/mainwindow/dadmainwindow.h"
#include "zuv/dadui/project/scenariopropertiesdialog.h"
#include "zuv/dadui/rigging/riggingplot.h"
#include "zuv/dadui/scenariodialogs/addconnecteddevicesdialog.h"
#include "zuv/dadui/spectrum.h"
#include "zuv/dadui/sync/identifydevicedialog.h"
#include "zuv/dadui/topviewplotcontrol.h"
#include "zuv/dadui/topviewwidget.h"
#include "zuv/designer/panels/presetoverviewwidget.h"
#include "zuv/designer/project/projectmanagementui.h"
#include "zuv/designer/window/hmxdeveloperwindow.h"
#include "zuv/devicetable/abstractcontrollerwindow.h"
#include "zuv/devicetable/abstractconwindowfactory.h"
#include "zuv/devicetable/deviceoverviewmodel.h"
#include "zuv/devicetable/managerdeviceentry.h"
#include "zuv/tools/definitions/dsdmanagerwindow.h"
#include "zuv/tools/deviceloggingwindow.h"
#include "zuv/tools/firmware/firmwareupdateuihelper.h"
#include "zuv/tools/devicemeterwidget.h"
#include "zuv/tools/simplemonitoringwindow.h"
#include "zuv/zlinecon/controllerwindow.h"
#include "zuv/zlinecon/yurelglassoverlay.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextBrowser>
#include <QToolBox>
#include <QVBoxLayout>

#include <qwt_plot_curve.h>
#include <qwt_scale_widget.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

using ScreenTest::arrayDesignerWithAFreshDemoHall;
using ScreenTest::arrayDesignerWithTheDemoHall;
using ScreenTest::awaitSimulatedLevels;
using ScreenTest::demoDevice;
using ScreenTest::entryOf;
using ScreenTest::expectNoProblems;
using ScreenTest::geometryText;
using ScreenTest::hallDevice;
using ScreenTest::hallSubsystem;
using ScreenTest::inSync;
using ScreenTest::lineControllerOf;
using ScreenTest::mainWindow;
using ScreenTest::offScreenProblems;
using ScreenTest::pageArea;
using ScreenTest::shots;
using ScreenTest::shownWindows;
using ScreenTest::SideColumnLinkedToTheDemoColumn;
using ScreenTest::walkChoices;
using E = Zuv::Man::ManagerDeviceEntry;

//! Renames the preset the device runs, as the user-preset manager does, and waits until the device table shows it.
bool renameActivePreset(Tebik::Device *device, const QString &name)
{
    const Tebik::PresetListSyncer *syncer = device ? device->presetListSyncer() : nullptr;
    if (!syncer || !syncer->activeIndex())
        return false;
    auto *rename = new Tebik::RenamePresetRequest(device, name, *syncer->activeIndex());
    QObject::connect(rename, &Tebik::AbstractRequest::finished, device,
                     [device] { device->presetListSyncer()->retrievePresetList(); });
    const Zuv::Man::DeviceOverviewModel *model = mainWindow->overviewModel();
    return ZuvTest::waitUntil(
        [=] {
            for (int row = 0; row < model->rowCount(); ++row)
                if (model->index(row, Zuv::Man::DeviceOverviewModel::PresetColumn).data().toString().startsWith(name))
                    return true;
            return false;
        },
        20000);
}

//! The one window that is shown now but was not among \a before.
QWidget *newWindow(const QList<QWidget *> &before)
{
    QWidget *found = nullptr;
    for (QWidget *window : shownWindows())
        if (!before.contains(window))
            found = window;
    return found;
}

// Where a window goes and how large it is does not hang on the platform's fonts or on the screen
// size asked for: these are judged on every platform, against the screen the platform has.

//! Once the window system has placed it, the window has the geometry it should have.
void expectGeometry(const QString &name, const QWidget *window, const QRect &expected)
{
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return window->geometry() == expected; }, 5000))
        << name.toStdString() << ": " << geometryText(window->geometry()).toStdString() << " instead of "
        << geometryText(expected).toStdString();
}

/*!
 * What an editor column of the array designer shows cut or out of reach: a
 * widget of a scroll area's form that reaches past the area's viewport
 * (under its vertical scroll bar or beyond the column), and a form or table
 * that scrolls sideways.
 */
QStringList editorColumnProblems(const QString &name, QWidget *column)
{
    QStringList problems;
    for (QAbstractScrollArea *area : column->findChildren<QAbstractScrollArea *>()) {
        if (!area->isVisible())
            continue;
        const QString areaName = area->objectName().isEmpty() ? QString::fromLatin1(area->metaObject()->className())
                                                              : area->objectName();
        if (area->horizontalScrollBar()->isVisible())
            problems << QStringLiteral("%1: %2 scrolls sideways").arg(name, areaName);
        auto *scroll = qobject_cast<QScrollArea *>(area);
        if (!scroll || !scroll->widget())
            continue;
        const QWidget *viewport = scroll->viewport();
        const auto reachesPast = [viewport](const QWidget *widget) {
            return widget->mapTo(viewport, QPoint(widget->width() - 1, 0)).x() - viewport->rect().right();
        };
        for (QWidget *widget : scroll->widget()->findChildren<QWidget *>()) {
            if (!widget->isVisible() || widget->isWindow())
                continue;
            // Widgets of a nested scroll area (a table's header and cells) are that area's to show.
            bool nested = false;
            for (QWidget *up = widget->parentWidget(); up && up != scroll; up = up->parentWidget())
                nested = nested || qobject_cast<QAbstractScrollArea *>(up);
            // Of a group that reaches too far, the outermost one is named.
            const QWidget *parent = widget->parentWidget();
            if (nested || reachesPast(widget) <= 0 || (parent != scroll->widget() && reachesPast(parent) > 0))
                continue;
            problems << QStringLiteral("%1: %2 %3 reaches %4 px past the %5's viewport of %6 px")
                            .arg(name, widget->objectName(), QString::fromLatin1(widget->metaObject()->className()))
                            .arg(reachesPast(widget))
                            .arg(areaName)
                            .arg(viewport->width());
        }
    }
    return problems;
}

//! What a widget is called in a problem: its object name, else its class.
QString widgetName(const QWidget *widget)
{
    return widget->objectName().isEmpty() ? QString::fromLatin1(widget->metaObject()->className())
                                          : widget->objectName();
}

//! The control strips of \a window's plots that reach past the canvas they lie on.
QStringList cutPlotControls(const QString &name, QWidget *window)
{
    QStringList problems;
    for (const Tebik::PlotControl *control : window->findChildren<Tebik::PlotControl *>()) {
        const QWidget *canvas = control->parentWidget();
        if (!control->isVisible() || !canvas || canvas->rect().contains(control->geometry()))
            continue;
        problems << QStringLiteral("%1: %2 at x %3..%4 reaches past the %5 px of its canvas in %6")
                        .arg(name, widgetName(control))
                        .arg(control->geometry().left())
                        .arg(control->geometry().right())
                        .arg(canvas->width())
                        .arg(widgetName(canvas->parentWidget()));
    }
    return problems;
}

/*!
 * The fields of \a area's form that the widget they lie in cuts (a number
 * box shown in half), of a group so cut the outermost one. Nested scroll
 * areas (tables, inner tool boxes) show their own content and are left out.
 */
QStringList cutFields(const QString &name, QScrollArea *area)
{
    QStringList problems;
    QWidget *form = area->widget();
    const auto cut = [](const QWidget *widget) {
        return !widget->parentWidget()->rect().contains(widget->geometry());
    };
    for (QWidget *widget : form->findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->isWindow() || !cut(widget))
            continue;
        bool inner = false;
        for (QWidget *up = widget->parentWidget(); up != form && !inner; up = up->parentWidget())
            inner = qobject_cast<QAbstractScrollArea *>(up) || cut(up);
        if (inner)
            continue;
        const QRect room = widget->parentWidget()->rect();
        const QRect field = widget->geometry();
        problems << QStringLiteral("%1: %2 of %3x%4 px reaches %5 px below and %6 px right of %7, %8x%9 px")
                        .arg(name, widgetName(widget))
                        .arg(field.width())
                        .arg(field.height())
                        .arg(std::max(0, field.bottom() - room.bottom()))
                        .arg(std::max(0, field.right() - room.right()))
                        .arg(widgetName(widget->parentWidget()))
                        .arg(room.width())
                        .arg(room.height());
    }
    return problems;
}

/*!
 * Where the meters of a monitoring window lie in their box: together in its
 * middle, not beside a wide empty band with the last ones pressed against the
 * edge. Empty when the space left of them and right of them differ by less
 * than 9 px.
 */
QStringList metersOffCentre(const QString &name, const Zuv::Mui::DeviceMeterWidget *meters)
{
    QRect shown;
    for (const QWidget *child : meters->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (child->isVisible())
            shown |= child->geometry();
    const int left = shown.left();
    const int right = meters->width() - 1 - shown.right();
    if (std::abs(left - right) <= 8)
        return {};
    return {QStringLiteral("%1: the meters lie %2 px from the left and %3 px from the right of their box of %4 px")
                .arg(name)
                .arg(left)
                .arg(right)
                .arg(meters->width())};
}

} // namespace

TEST(Screens, MainWindowWithTheDemoDevices)
{
    for (const char *name : {"DEMO Amp", "DEMO Amp2", "DEMO Column", "DEMO Module"})
        EXPECT_TRUE(ZuvTest::waitUntil([name] { return inSync(demoDevice(QString::fromLatin1(name))); }, 20000))
            << name;
    // The custom controllers of the demo amplifiers have arrived.
    ZuvTest::waitUntil([] { return mainWindow->cusOverviewModel()->rowCount() == 2; }, 10000);
    expectNoProblems(shots->inspect(QStringLiteral("main-window"), mainWindow));
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * What each entry of a device row's menu opens, among them the questions of
 * the entries that change or erase the device: the screenshot taker answers
 * them with no button, which cancels, so the device stays as it is for the
 * windows after. Not here: what acts without asking first (identify, resync,
 * lock, a return to the encoder setting, reboot, the switch into the
 * update mode, an install of speaker presets, which only the amplifiers
 * take), and entries whose only window is a file dialog.
 */
TEST(Screens, DeviceRowDialogs)
{
    const QStringList pages{
        QStringLiteral("DEMO Amp-Device/Network Settings..."),
        QStringLiteral("DEMO Amp-Update Preset Library..."),
        QStringLiteral("DEMO Amp-Change Vendor Id..."),
        QStringLiteral("DEMO Amp-Manage User Presets..."),
        QStringLiteral("DEMO Amp-Configure"),
        QStringLiteral("DEMO Amp-Configure-Gain Sensitivity"),
        QStringLiteral("DEMO Amp-Set Device PIN..."),
        QStringLiteral("DEMO Amp-Reset Audio State-box"),
        QStringLiteral("DEMO Amp-Erase All Custom Controllers-box"),
        QStringLiteral("DEMO Amp-Reset Flash-box"),
        QStringLiteral("DEMO Amp-Erase Flash-box"),
        QStringLiteral("DEMO Amp-device-info"),
        QStringLiteral("DEMO Amp2-Device/Network Settings..."),
        QStringLiteral("DEMO Amp2-Change Vendor Id..."),
        QStringLiteral("DEMO Amp2-Manage User Presets..."),
        QStringLiteral("DEMO Amp2-Reset Audio State-box"),
        QStringLiteral("DEMO Amp2-Erase All Custom Controllers-box"),
        QStringLiteral("DEMO Amp2-Reset Flash-box"),
        QStringLiteral("DEMO Amp2-Erase Flash-box"),
        QStringLiteral("DEMO Amp2-device-info"),
        QStringLiteral("DEMO Column-Device/Network Settings..."),
        QStringLiteral("DEMO Column-Change Vendor Id..."),
        QStringLiteral("DEMO Column-Manage User Presets..."),
        QStringLiteral("DEMO Column-Monitor Device..."),
        QStringLiteral("DEMO Column-Reset Flash-box"),
        QStringLiteral("DEMO Column-Erase Flash-box"),
        QStringLiteral("DEMO Column-device-info"),
        QStringLiteral("DEMO Module-Device/Network Settings..."),
        QStringLiteral("DEMO Module-Change Vendor Id..."),
        QStringLiteral("DEMO Module-Manage User Presets..."),
        QStringLiteral("DEMO Module-Erase Flash-box"),
        QStringLiteral("DEMO Module-Reset Device to Generic-box"),
        QStringLiteral("DEMO Module-device-info"),
    };
    ScreenTest::PageSweep sweep(pages);
    const QList<int> opening{E::DeviceNetworkSettings, E::UpdateFirmware,   E::UpdatePresetLibrary,
                             E::ChangeVendorId,        E::SendVendorData,   E::EditModelInfo,
                             E::ManageUserPresets,     E::MonitorDevice,    E::EncoderSettingDemo,
                             E::ConfigureInput,        E::RestoreDeviceConsistency, E::SetDevicePin,
                             E::RemovePinProtection,   E::ResetAudioState,  E::EraseAllCustomControllers,
                             E::ResetFlash,            E::EraseFlash,       E::ResetDeviceToGeneric};
    for (const char *device : {"DEMO Amp", "DEMO Amp2", "DEMO Column", "DEMO Module"}) {
        const E *entry = entryOf(QString::fromLatin1(device));
        ASSERT_TRUE(entry) << device;
        for (int index : opening) {
            QAction *action = entry->action(index);
            if (!action || !action->isVisible() || !action->isEnabled())
                continue;
            const QString name = QString::fromLatin1(device) + QLatin1Char('-') + action->text();
            // Some devices offer an entry that has no window of its own ("Configure" without inputs to set).
            sweep.judgeOpened(name, [action] { action->trigger(); }, false);
        }
        sweep.judgeOpened(QString::fromLatin1(device) + QStringLiteral("-device-info"),
                          [entry] { mainWindow->openDeviceInfo(entry); });
    }
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * The question an upload of the Designer's project asks where the device
 * has the speaker library already, as the upload's prompt asks it over the
 * main window: the whole library of the demo's two-way speaker on "DEMO
 * Amp", its sentence closed by the device's name.
 */
TEST(Screens, ReUploadPresetsQuestion)
{
    const QString name = QStringLiteral("DEMO Amp-Upload Designer Project-Re-Upload Presets");
    ScreenTest::PageSweep sweep({name});
    Tebik::Device *device = demoDevice(QStringLiteral("DEMO Amp"));
    ASSERT_TRUE(device);
    Tebik::XoverPresetInfoList library;
    Tebik::XoverPresetInfoProvider::Info info;
    info.productLineId = QStringLiteral("my.line");
    info.productLineName = QStringLiteral("My Speaker Line");
    info.speakerComponentId = QStringLiteral("twoway");
    info.speakerComponentName = QStringLiteral("Two Way Box");
    info.presetId = QStringLiteral("default");
    info.presetDisplayName = QStringLiteral("Default");
    info.channelCategories = {1};
    info.location = qint32(0);
    library.addInfo(info);
    const QList<Tebil::XoverPresetDuplicateAge> installed{
        {Tebik::XoverPresetInfoList::Key{0, 0, 0}, Tebik::XoverPresetInfoList::Key{0, 0, 7}, std::nullopt}};
    sweep.judgeOpened(name, [&] {
        Tebil::MessageBoxUploadPrompt().askXoverDuplicates(mainWindow, library, installed, device->name());
    });
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * The device info dialog of a demo device closed with an edited name: its
 * question, with a Discard and a Cancel button whose icons the style gives,
 * on the main window's sheet.
 */
TEST(Screens, DeviceInfoAsksBeforeItDropsAnEdit)
{
    const QString name = QStringLiteral("DEMO Amp-device-info-closed with an edit");
    ScreenTest::PageSweep sweep({name + QStringLiteral("-box")});
    Tebik::Device *device = demoDevice(QStringLiteral("DEMO Amp"));
    ASSERT_TRUE(device);
    const Tebil::VendorInformation vendors;
    Zuv::Man::DeviceInfoDialog dialog(device, &vendors, mainWindow);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    auto *deviceName = dialog.findChild<QLineEdit *>(QStringLiteral("deviceNameLineEdit"));
    ASSERT_TRUE(deviceName);
    deviceName->setText(device->name() + QStringLiteral(" Left"));
    // The question is judged and left unanswered: the dialog stays with its edit.
    sweep.judgeOpened(name, [&dialog] { dialog.reject(); });
    EXPECT_TRUE(dialog.isVisible());
    dialog.done(QDialog::Rejected);
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * The monitoring window of each demo device: its meters together in the
 * middle of their box, and its DSP report whole: the meters above take the
 * room they are given, and the report must not end up in a strip of a few
 * pixels behind its own scroll bar.
 */
TEST(Screens, MonitoringWindowsShowTheirWholeDspReport)
{
    const std::initializer_list<const char *> names{"DEMO Amp", "DEMO Amp2", "DEMO Column", "DEMO Module"};
    QStringList pages;
    for (const char *name : names)
        pages << QString::fromLatin1(name) + QStringLiteral("-monitoring");
    ScreenTest::PageSweep sweep(pages);
    for (const char *name : names) {
        Tebik::Device *device = demoDevice(QString::fromLatin1(name));
        ASSERT_TRUE(device) << name;
        ASSERT_TRUE(entryOf(QString::fromLatin1(name))) << name;
        auto *window = qobject_cast<Zuv::Mui::SimpleMonitoringWindow *>(mainWindow->openMonitoringWindow(device));
        ASSERT_TRUE(window) << name;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << name;
        QTextBrowser *report = window->dspReportDisplay;
        // "1 DSP:" or "2 DSPs:" heads the list of the device's DSPs.
        static const QRegularExpression dspHeading(QStringLiteral("\\d+ DSPs?:"));
        EXPECT_TRUE(ZuvTest::waitUntil([report] { return report->toPlainText().contains(dspHeading); }, 10000))
            << name << ": " << report->toPlainText().toStdString();
        // The report's document laid out in the window at its size.
        ScreenTest::awaitLaidOut(window);
        const QString shot = QString::fromLatin1(name) + QStringLiteral("-monitoring");
        sweep.judgeEveryTab(shot, window);
        QStringList problems = metersOffCentre(shot, window->meteringWidget);
        if (report->verticalScrollBar()->isVisible() || report->horizontalScrollBar()->isVisible()
            || report->document()->size().height() > report->viewport()->height() + 1) {
            problems << QStringLiteral("%1: the DSP report of %2 px height is shown in %3 px with a scroll bar")
                            .arg(shot)
                            .arg(report->document()->size().height())
                            .arg(report->viewport()->height());
        }
        expectNoProblems(problems);
        window->close();
    }
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

TEST(Screens, LineControllerOfADemoAmplifier)
{
    const E *entry = entryOf(QStringLiteral("DEMO Amp"));
    ASSERT_TRUE(entry);
    expectNoProblems(shots->openAndInspect(QStringLiteral("line-controller-DEMO-Amp"),
                                           [entry] { mainWindow->toggleController(entry, true); }));

    // The EQ table's number editor open on a negative gain must show the whole number.
    mainWindow->toggleController(entry, true);
    QWidget *controller = nullptr;
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->windowTitle().startsWith(QStringLiteral("DEMO Amp")))
            controller = window;
    ASSERT_TRUE(controller);
    QTabWidget *tabs = controller->findChild<QTabWidget *>();
    ASSERT_TRUE(tabs);
    tabs->setCurrentIndex(tabs->count() - 1);
    QTableView *eqTable = nullptr;
    QModelIndex negative;
    const auto findNegative = [&] {
        for (QTableView *table : controller->findChildren<QTableView *>()) {
            const QAbstractItemModel *model = table->model();
            for (int row = 0; model && row < model->rowCount() && !negative.isValid(); ++row)
                for (int column = 0; column < model->columnCount() && !negative.isValid(); ++column)
                    if (model->index(row, column).data().toString() == QStringLiteral("-9.9 dB"))
                        negative = model->index(row, column);
            if (negative.isValid()) {
                eqTable = table;
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(ZuvTest::waitUntil(findNegative, 10000)) << "no EQ band at -9.9 dB";
    // The editor takes the cell's geometry: the table laid out in the window first.
    ScreenTest::awaitLaidOut(controller);
    eqTable->edit(negative);
    expectNoProblems(shots->inspect(QStringLiteral("line-controller-eq-editor"), controller));
    controller->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * The line controller of an amplifier whose live preset has come before the
 * window opens, as where the array designer holds the device of its scenario:
 * opened with the dashboard in front, its channel page in front afterwards,
 * the window keeps the size it opened with.
 */
TEST(Screens, LineControllerOpenedOverALivePresetKeepsItsSizeThroughItsPages)
{
    const E *entry = entryOf(QStringLiteral("DEMO Amp"));
    ASSERT_TRUE(entry);
    auto *sync = qobject_cast<Tebil::SyncManagerAmp2 *>(entry->syncManager());
    ASSERT_TRUE(sync);
    const Tebil::SyncCategoryHold hold({Tebil::SyncCategory::Preset}, sync);
    ASSERT_TRUE(ZuvTest::waitUntil(
        [sync] { return sync->linkState(Tebil::SyncCategory::Preset) == Tebil::AbstractSyncManager::InSync; }, 20000));
    // Opened as for the first time: without the place an earlier window of the device left.
    QSettings().remove(QStringLiteral("lineControllerWindowGeometry"));
    const std::unique_ptr<QWidget> controller(mainWindow->conWindowFactory()->openControllerWindow(sync, nullptr));
    ASSERT_TRUE(controller);
    auto *tabs = controller->findChild<QTabWidget *>();
    ASSERT_TRUE(tabs && tabs->count() > 1) << "no channel page as the window opens";
    ASSERT_EQ(tabs->currentIndex(), 0);
    expectNoProblems(shots->inspect(QStringLiteral("line-controller-opened-over-a-live-preset"), controller.get()));
    controller->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * Windows that fit themselves to the screen open with their frame on it and
 * their title bar within reach, also where they are taller than a small
 * screen allows: the Designer at its first opening and when a new window
 * comes back to the place the last one left, and the array designer with
 * the demo hall.
 */
TEST(Screens, FittedWindowsOpenWithTheirTitleBarOnTheScreen)
{
    QPointer<HmxDeveloperWindow> designer = mainWindow->openDesigner();
    ASSERT_TRUE(designer);
    // Mapped, and grown to the minimum its content asks for, which a window fitted to the screen follows.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(designer));
    ScreenTest::awaitLaidOut(designer);
    expectNoProblems(offScreenProblems(QStringLiteral("designer at its first opening"), designer));

    // Closed, and a new window opened where it was.
    designer->close();
    delete designer.data();
    QCoreApplication::processEvents();
    designer = mainWindow->openDesigner();
    ASSERT_TRUE(designer);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(designer));
    ScreenTest::awaitLaidOut(designer);
    expectNoProblems(offScreenProblems(QStringLiteral("designer opened again"), designer));
    designer->hide();

    Zuv::Dad::DadMainWindow *dad = arrayDesignerWithTheDemoHall();
    ASSERT_TRUE(dad);
    dad->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dad));
    ScreenTest::awaitLaidOut(dad);
    expectNoProblems(offScreenProblems(QStringLiteral("array-designer"), dad));
    dad->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

TEST(Screens, Designer)
{
    expectNoProblems(shots->openAndInspect(QStringLiteral("designer"), [] { mainWindow->openDesigner(); }));
    // The demo speaker module's project: crossover, EQs and limiters with values.
    shots->setAnswer(QStringLiteral("Discard"));
    expectNoProblems(shots->openAndInspect(QStringLiteral("designer-speaker-module"), [] {
        mainWindow->openFileByType(ScreenTest::demoFolder() + QStringLiteral("/speaker-module.hmxp"));
    }));
    shots->setAnswer(QString());
    HmxDeveloperWindow *designer = mainWindow->openDesigner();
    ASSERT_TRUE(designer);
    // Opened, not refused: the window works on the project's file and its presets.
    EXPECT_EQ(designer->projectManagement()->projectName(), QStringLiteral("speaker-module"));
    EXPECT_EQ(designer->presetOverview()->findChild<QListView *>(QStringLiteral("presetList"))->model()->rowCount(), 3);

    // The crossover's and the limiter's modes show their settings only when chosen: each choice in turn.
    QTabWidget *tabs = designer->configurationTabs();
    for (const QString &page : {QStringLiteral("Crossover"), QStringLiteral("Limiter")}) {
        int tab = 0;
        while (tab < tabs->count() && tabs->tabText(tab).remove(QLatin1Char('&')) != page)
            ++tab;
        ASSERT_LT(tab, tabs->count()) << page.toStdString();
        tabs->setCurrentIndex(tab);
        walkChoices(QStringLiteral("designer-") + page, designer, tabs->widget(tab));
    }
    designer->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*
 * The Designer as a user meets it: shown with a new project, and then File >
 * Open Project picks the demo speaker module. A project with more outputs
 * than the new one stands in the window as it was shown, on the screen.
 */
TEST(Screens, DesignerOpensAProjectWhereItStands)
{
    HmxDeveloperWindow *designer = mainWindow->openDesigner();
    ASSERT_TRUE(designer);
    const auto fileAction = [designer](const QString &text) {
        for (QAction *action : designer->findChildren<QAction *>())
            if (action->text() == text)
                return action;
        return static_cast<QAction *>(nullptr);
    };
    QAction *newProject = fileAction(QStringLiteral("New Project"));
    QAction *openProject = fileAction(QStringLiteral("Open Project..."));
    ASSERT_TRUE(newProject && openProject);
    // Shown afresh with a new project, so that the window is held from that showing.
    designer->hide();
    shots->setAnswer(QStringLiteral("Discard"));
    newProject->trigger();
    shots->setAnswer(QString());
    ASSERT_TRUE(designer->projectManagement()->projectName() != QLatin1String("speaker-module"));
    designer->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(designer));
    ScreenTest::awaitLaidOut(designer);
    expectNoProblems(shots->unsteady(QStringLiteral("designer-new-project"), designer));

    shots->setOpenFileAnswer(ScreenTest::demoFolder() + QStringLiteral("/speaker-module.hmxp"));
    openProject->trigger();
    ASSERT_EQ(designer->projectManagement()->projectName(), QStringLiteral("speaker-module"));
    expectNoProblems(
        shots->inspect(QStringLiteral("designer-opened-speaker-module"), designer, ScreenTest::Shots::Pages::AsShown));
    designer->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

TEST(Screens, ArrayDesignerWithTheDemoHall)
{
    Zuv::Dad::DadMainWindow *dad = arrayDesignerWithTheDemoHall();
    ASSERT_TRUE(dad);
    Tebil::ScenarioDbManager *scenario = mainWindow->scenarioDatabase();
    // The speakers' measurements loaded: the window as it is then, not under its busy overlay.
    EXPECT_TRUE(ZuvTest::waitUntil([dad] { return !dad->loadingOverlay()->isBusy(); }, 30000));
    expectNoProblems(shots->inspect(QStringLiteral("array-designer"), dad));

    // The beam column's steering dialog.
    Tebil::BeamLoudspeakerSystemObject *beam = nullptr;
    for (Tebil::DeviceObject *device : scenario->devicesModel()->deviceObjects())
        if (auto *found = qobject_cast<Tebil::BeamLoudspeakerSystemObject *>(device))
            beam = found;
    ASSERT_TRUE(beam);
    Zuv::Dad::BeamsteeringDialog steering(scenario, dad);
    steering.setStyleSheet(dad->styleSheet());
    expectNoProblems(shots->openAndInspect(QStringLiteral("beam-steering"), [&] { steering.openFor(beam); }));
    steering.hide();

    // The main array's "Auto Splay..." dialog, as its Rigging rows open it over the window: it builds its
    // button box before the box has a window to lie in.
    {
        auto *array =
            qobject_cast<Tebil::LoudspeakerSystemObject *>(ScreenTest::hallDevice(QStringLiteral("Main Array")));
        ASSERT_TRUE(array);
        std::unique_ptr<Zuv::Dad::AutoSplayDialog> splay;
        expectNoProblems(shots->openAndInspect(QStringLiteral("array-designer-auto-splay"), [&] {
            splay = std::make_unique<Zuv::Dad::AutoSplayDialog>(scenario, array, nullptr, false, dad);
            splay->show();
        }));
    }

    // An automatic EQ over the demo hall and its dialog.
    Tebil::AutoEqsModel *autoEqs = scenario->autoEqsModel();
    autoEqs->createDefaultAutoEq();
    ASSERT_GT(autoEqs->rowCount(), 0);
    dad->showAutoEqObject(autoEqs->autoEqAt(autoEqs->rowCount() - 1));
    expectNoProblems(shots->inspect(QStringLiteral("array-designer-auto-eq"), dad));
    expectNoProblems(shots->openAndInspect(QStringLiteral("auto-eq"), [dad, autoEqs] {
        dad->autoEqEditor()->openAutoEqDialogFor(autoEqs->autoEqAt(autoEqs->rowCount() - 1));
    }));
    // Its result page with each way to apply the result.
    Zuv::Dad::AutoEqDialog *autoEqDialog = dad->findChild<Zuv::Dad::AutoEqDialog *>();
    ASSERT_TRUE(autoEqDialog);
    autoEqDialog->show();
    auto *autoEqTabs = autoEqDialog->findChild<QTabWidget *>();
    ASSERT_TRUE(autoEqTabs);
    autoEqTabs->setCurrentIndex(autoEqTabs->count() - 1);
    walkChoices(QStringLiteral("auto-eq-apply"), autoEqDialog, autoEqTabs->currentWidget());
    autoEqDialog->hide();

    expectNoProblems(shots->openAndInspect(QStringLiteral("array-designer-properties"),
                                           [dad] { dad->scenarioPropertiesDialog()->showNormal(); }));
    dad->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * The array designer's dialogs over the connected devices, at their first
 * size: every cell of their device tables reads whole, the type of the
 * simulated devices included (their tool tips do not excuse a cut).
 */
TEST(Screens, ArrayDesignerConnectedDeviceDialogs)
{
    for (const char *name : {"DEMO Amp", "DEMO Column"})
        ASSERT_TRUE(entryOf(QString::fromLatin1(name))) << name;
    Zuv::Dad::DadMainWindow *dad = arrayDesignerWithTheDemoHall();
    ASSERT_TRUE(dad);
    Tebil::ScenarioDbManager *scenario = mainWindow->scenarioDatabase();
    Tebil::SystemConnectedDevicesModel *connected = mainWindow->connectedDevicesModel();
    ASSERT_TRUE(connected);

    const auto cutCells = [](QWidget *dialog, const char *tableName) {
        QStringList cut;
        auto *table = dialog->findChild<QTableView *>(QString::fromLatin1(tableName));
        if (!table)
            return QStringList{QStringLiteral("no table ") + QString::fromLatin1(tableName)};
        if (table->model()->rowCount() == 0)
            return QStringList{QStringLiteral("no device listed in ") + QString::fromLatin1(tableName)};
        for (const ScreenTest::Clipped &clipped : ScreenTest::clippedCells(table))
            cut << clipped.describe();
        return cut;
    };

    // Add > Connected Devices in the Devices list.
    ASSERT_FALSE(dad->deviceAddActions().isEmpty());
    dad->deviceAddActions().first()->trigger();
    auto *add = dad->findChild<Zuv::Dad::AddConnectedDevicesDialog *>();
    ASSERT_TRUE(add);
    expectNoProblems(shots->inspect(QStringLiteral("array-designer-add-connected-devices"), add));
    expectNoProblems(cutCells(add, "devicesTable"));
    add->hide();

    // Device tab > Identify... of the demo hall's beam column.
    Tebil::BeamLoudspeakerSystemObject *beam = nullptr;
    for (Tebil::DeviceObject *device : scenario->devicesModel()->deviceObjects())
        if (auto *found = qobject_cast<Tebil::BeamLoudspeakerSystemObject *>(device))
            beam = found;
    ASSERT_TRUE(beam);
    Zuv::Dad::IdentifyDeviceDialog identify(connected, beam, dad);
    identify.setStyleSheet(dad->styleSheet());
    expectNoProblems(shots->inspect(QStringLiteral("array-designer-identify-device"), &identify));
    expectNoProblems(cutCells(&identify, "deviceTable"));
    identify.hide();
    dad->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

TEST(Screens, CustomControllers)
{
    expectNoProblems(shots->openAndInspect(QStringLiteral("custom-controller-creator"), [] { mainWindow->newCusCon(); }));
    const Tebil::Cus::OverviewModel *controllers = mainWindow->cusOverviewModel();
    ASSERT_TRUE(ZuvTest::waitUntil([controllers] { return controllers->rowCount() == 2; }, 10000));
    for (int row = 0; row < controllers->rowCount(); ++row) {
        const QString name = controllers->index(row, 0).data().toString();
        const QModelIndex button = controllers->index(row, Tebil::Cus::OverviewModel::ControllerColumn);
        auto *toggle = button.data(Tebil::Cus::OverviewModel::ActionsRole).value<QAction *>();
        ASSERT_TRUE(toggle) << name.toStdString();
        // Opened once its button can be clicked, as a user opens it: with its controls known.
        ASSERT_TRUE(ZuvTest::waitUntil([&button] { return button.flags().testFlag(Qt::ItemIsEnabled); }, 10000))
            << name.toStdString();
        expectNoProblems(shots->openAndInspect(QStringLiteral("custom-controller-") + name, [toggle] { toggle->trigger(); }));
        const QList<QAction *> menu = controllers->index(row, Tebil::Cus::OverviewModel::MenuColumn)
                                          .data(Tebil::Cus::OverviewModel::ActionsRole)
                                          .value<QList<QAction *>>();
        if (!menu.isEmpty() && menu.first() && menu.first()->isEnabled())
            expectNoProblems(shots->openAndInspect(QStringLiteral("custom-controller-status-") + name,
                                                   [&menu] { menu.first()->trigger(); }));
        // The creator with the installed controller's definition: its devices and their addresses.
        if (menu.size() > 1 && menu.at(1) && menu.at(1)->isEnabled()) {
            expectNoProblems(shots->openAndInspect(QStringLiteral("custom-controller-creator-") + name,
                                                   [&menu] { menu.at(1)->trigger(); }));
            // Its first control chosen: the channels of the devices with their addresses. Opened again from the
            // menu, as a user opens it: a window shown again the moment it was hidden can be placed by the
            // window manager's late answer to the hide.
            menu.at(1)->trigger();
            QWidget *creator = mainWindow->cusConCreator();
            ASSERT_TRUE(creator);
            ASSERT_TRUE(QTest::qWaitForWindowExposed(creator));
            auto *controls = creator->findChild<QAbstractItemView *>(QStringLiteral("controlsList"));
            ASSERT_TRUE(controls);
            controls->setCurrentIndex(controls->model()->index(0, 0));
            expectNoProblems(shots->inspect(QStringLiteral("custom-controller-creator-%1-control").arg(name), creator));
            // At the size it opens at, a channel's address ("1/2: Example Channel") reads whole beside its device in
            // both tables; only a window the user shrank cuts it.
            if (!qEnvironmentVariableIsSet("ZUV_SCREENS_SMALLEST")) {
                QWidget *page = creator->findChild<QWidget *>(QStringLiteral("definitionPageMulti"));
                ASSERT_TRUE(page);
                for (const char *tableName : {"channelsTable", "connsTable"}) {
                    auto *table = page->findChild<QTableView *>(QString::fromLatin1(tableName));
                    ASSERT_TRUE(table) << tableName;
                    QStringList cut;
                    for (const ScreenTest::Clipped &clipped : ScreenTest::clippedCells(table))
                        cut << clipped.describe();
                    expectNoProblems(cut);
                }
            }
            creator->hide();
        }
    }
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

TEST(Screens, ManagersAndTools)
{
    expectNoProblems(shots->openAndInspect(QStringLiteral("speaker-definition-manager"),
                                           [] { mainWindow->dsdManagerWindow()->showNormal(); }));
    expectNoProblems(shots->openAndInspect(QStringLiteral("speaker-preset-browser"),
                                           [] { mainWindow->browseLocalLibrary(); }));
    expectNoProblems(shots->openAndInspect(QStringLiteral("device-logger"),
                                           [] { Tebik::showAndActivate(mainWindow->deviceLogger()); }));
    if (mainWindow->conWindowFactory() && mainWindow->conWindowFactory()->hasVirtualDeviceManager())
        expectNoProblems(shots->openAndInspect(QStringLiteral("virtual-device-manager"),
                                               [] { mainWindow->conWindowFactory()->showVirtualDeviceManager(); }));
    expectNoProblems(shots->openAndInspect(QStringLiteral("firmware-update-multiple"), [] {
        mainWindow->firmwareHelper()->updateFirmwareOnMultipleDevices();
    }));
    expectNoProblems(shots->openAndInspect(QStringLiteral("firmware-upload-multiple"), [] {
        mainWindow->firmwareHelper()->uploadCustomFirmwareOnMultipleDevices();
    }));
    expectNoProblems(shots->openAndInspect(QStringLiteral("about"), [] { mainWindow->showAbout(); }));
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * A preset named as long as a device allows takes room from the other
 * columns of the fixed-width device table: the device's type and address
 * stay whole, and the name is cut with the whole of it as tool tip.
 */
TEST(Screens, DeviceTableWithLongPresetNames)
{
    const QString longName = QStringLiteral("Wedding Reception Hall");
    ASSERT_LE(longName.size(), Tebik::DPreset::maxNameLength);
    for (const char *name : {"DEMO Amp", "DEMO Amp2"}) {
        ASSERT_TRUE(entryOf(QString::fromLatin1(name))) << name;
        ASSERT_TRUE(renameActivePreset(demoDevice(QString::fromLatin1(name)), longName)) << name;
    }
    expectNoProblems(shots->inspect(QStringLiteral("main-window-long-preset-names"), mainWindow));

    auto *table = mainWindow->findChild<QTableView *>(QStringLiteral("deviceTableView"));
    ASSERT_TRUE(table);
    QStringList cut;
    for (const ScreenTest::Clipped &clipped : ScreenTest::clippedCells(table))
        for (int column : {Zuv::Man::DeviceOverviewModel::TypeColumn, Zuv::Man::DeviceOverviewModel::ConnectionColumn})
            if (clipped.widget.endsWith(QStringLiteral(",%1").arg(column)))
                cut << clipped.describe();
    expectNoProblems(cut);
    const QAbstractItemModel *model = table->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        const QModelIndex preset = model->index(row, Zuv::Man::DeviceOverviewModel::PresetColumn);
        if (preset.data().toString().startsWith(longName)) {
            EXPECT_TRUE(preset.data(Qt::ToolTipRole).toString().contains(longName)) << "row " << row;
        }
    }
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * The controller window of a device that has gone offline: the glass pane
 * over it says so and offers "Synchronize".
 */
TEST(Screens, ControllerOfADeviceGoneOffline)
{
    auto *device = qobject_cast<Tebik::MockDevice *>(demoDevice(QStringLiteral("DEMO Amp")));
    ASSERT_TRUE(device);
    ZlineCon::ControllerWindow *controller = lineControllerOf(QStringLiteral("DEMO Amp"));
    ASSERT_TRUE(controller);
    ZlineCon::YurelGlassOverlay *overlay = controller->glassOverlay();
    ASSERT_TRUE(overlay);
    device->setOnline(false);
    const bool shown = ZuvTest::waitUntil(
        [overlay] { return overlay->isActive() && overlay->actionButton()->isVisibleTo(overlay); }, 30000);
    EXPECT_TRUE(shown) << "the pane did not cover the window of the offline device";
    if (shown) {
        EXPECT_EQ(overlay->actionButton()->text(), QStringLiteral("Synchronize"));
        expectNoProblems(shots->inspect(QStringLiteral("line-controller-offline"), controller));
    }
    device->setOnline(true);
    EXPECT_TRUE(ZuvTest::waitUntil([device] { return inSync(device); }, 30000));
    controller->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * The automatic EQ of a subsystem with a speaker: target bands on its model
 * curve page, and on its apply page the bands the search found, each with
 * its on/off box.
 */
TEST(Screens, AutomaticEqWithAResult)
{
    auto *dad = qobject_cast<Zuv::Dad::DadMainWindow *>(mainWindow->openHmxSystem());
    ASSERT_TRUE(dad);
    Tebil::ScenarioDbManager *scenario = mainWindow->scenarioDatabase();
    ASSERT_TRUE(scenario);
    const auto speakers = [scenario] {
        QList<Tebil::LoudspeakerSystemObject *> systems;
        for (Tebil::DeviceObject *device : scenario->devicesModel()->deviceObjects())
            if (auto *system = qobject_cast<Tebil::LoudspeakerSystemObject *>(device))
                systems.append(system);
        return systems;
    };
    // The demo hall, unless an earlier test left it open.
    if (speakers().isEmpty())
        dad->openProjectFile(ScreenTest::demoFolder() + QStringLiteral("/demo-hall.tvp"), false);
    ASSERT_TRUE(ZuvTest::waitUntil([&speakers] { return !speakers().isEmpty(); }, 20000));
    const QList<Tebil::LoudspeakerSystemObject *> systems = speakers();

    Tebil::AutoEqsModel *autoEqs = scenario->autoEqsModel();
    autoEqs->createDefaultAutoEq();
    ASSERT_GT(autoEqs->rowCount(), 0);
    Tebil::AutoEqObject *autoEq = autoEqs->autoEqAt(autoEqs->rowCount() - 1);
    ASSERT_TRUE(autoEq);
    systems.first()->setValue(QStringLiteral("ls.auto_eq_id"), autoEq->id());
    ASSERT_TRUE(ZuvTest::waitUntil([autoEq] { return !autoEq->loudspeakerSystems().isEmpty(); }, 5000));
    // Target bands as a user adds them, more than the table shows at once.
    QList<Tebik::EqBand> target;
    for (double frequency : {80.0, 160.0, 250.0, 500.0, 1200.0, 2500.0, 4500.0, 8000.0, 12500.0, 16000.0}) {
        Tebik::BiquadParam band;
        band.frequency = frequency;
        band.gain = -4.5;
        band.quality = 1.41;
        target.append({band, true});
    }
    autoEq->setBiquads(target);
    dad->showAutoEqObject(autoEq);
    dad->autoEqEditor()->openAutoEqDialogFor(autoEq);
    auto *dialog = dad->findChild<Zuv::Dad::AutoEqDialog *>();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(ZuvTest::waitUntil([autoEq] { return autoEq->isModelCurveReady(); }, 30000));
    dialog->tabs()->setCurrentIndex(0);
    expectNoProblems(shots->inspect(QStringLiteral("auto-eq-target"), dialog));

    dialog->tabs()->setCurrentIndex(1);
    auto *recompute = dialog->applyPage()->findChild<QPushButton *>(QStringLiteral("recomputeButton"));
    auto *result = dialog->applyPage()->findChild<QTableView *>(QStringLiteral("eqTable"));
    ASSERT_TRUE(recompute && result);
    if (!recompute->isVisible()) {
        // The kind chosen for the subsystem applies an FIR; the bands are found for the IIR kinds.
        auto *kinds = dialog->applyPage()->findChild<QComboBox *>(QStringLiteral("applyToSelector"));
        ASSERT_TRUE(kinds);
        kinds->setCurrentIndex(Zuv::Dad::ApplyAutoEqWidget::VirtualMatrix);
    }
    ASSERT_TRUE(ZuvTest::waitUntil([recompute] { return recompute->isVisible() && recompute->isEnabled(); }, 10000));
    recompute->click();
    ASSERT_TRUE(ZuvTest::waitUntil([result] { return result->model()->rowCount() > 0; }, 60000));
    expectNoProblems(shots->inspect(QStringLiteral("auto-eq-result"), dialog));
    dialog->hide();
    dad->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * The custom-controller creator with channels named as long as a user may
 * name them: an address that its column cannot hold is cut, with the whole
 * address as the cell's tool tip.
 */
TEST(Screens, CustomControllerCreatorWithLongChannelNames)
{
    const QString longName = QStringLiteral("Balcony Delay Left Top");
    const Tebik::TIAddr nameAddr = Tebik::TIAddr{"device", "input", 0}.child(QStringLiteral("name"), 0);
    const Tebil::Cus::OverviewModel *controllers = mainWindow->cusOverviewModel();
    ASSERT_TRUE(ZuvTest::waitUntil([controllers] { return controllers->rowCount() == 2; }, 10000));
    // An installed controller's "edit" entry, once it is offered.
    QAction *edit = nullptr;
    ZuvTest::waitUntil(
        [controllers, &edit] {
            for (int row = 0; row < controllers->rowCount() && !edit; ++row) {
                const QList<QAction *> menu = controllers->index(row, Tebil::Cus::OverviewModel::MenuColumn)
                                                  .data(Tebil::Cus::OverviewModel::ActionsRole)
                                                  .value<QList<QAction *>>();
                if (menu.size() > 1 && menu.at(1) && menu.at(1)->isEnabled())
                    edit = menu.at(1);
            }
            return edit != nullptr;
        },
        20000);
    ASSERT_TRUE(edit) << "no installed controller to edit";
    edit->trigger();
    QWidget *creator = mainWindow->cusConCreator();
    ASSERT_TRUE(creator);
    creator->show();
    auto *controls = creator->findChild<QAbstractItemView *>(QStringLiteral("controlsList"));
    ASSERT_TRUE(controls);
    ASSERT_TRUE(ZuvTest::waitUntil([controls] { return controls->model()->rowCount() > 0; }, 10000));
    controls->setCurrentIndex(controls->model()->index(0, 0));

    // The creator reads the devices' live presets; a user names their first channels meanwhile, as the
    // controller's channel name field does: into the live preset, which goes to the device.
    // The sweeps that follow name pages after the channels: the names the devices had come back at the end.
    QList<QPair<QPointer<Tebik::DPreset>, QString>> namedBefore;
    const auto restoreNames = qScopeGuard([&namedBefore, &nameAddr] {
        for (const auto &named : namedBefore)
            if (named.first)
                named.first->setValue(nameAddr, named.second, true);
    });
    for (const char *name : {"DEMO Amp", "DEMO Amp2"}) {
        ASSERT_TRUE(entryOf(QString::fromLatin1(name))) << name;
        auto *sync = qobject_cast<Tebil::SyncManagerAmp2 *>(
            mainWindow->deviceManager()->syncManagerFor(demoDevice(QString::fromLatin1(name))));
        ASSERT_TRUE(sync && sync->preset()) << name;
        ASSERT_TRUE(ZuvTest::waitUntil(
            [sync] { return sync->preset()->childCount(Tebik::TIAddr{"device"}, QStringLiteral("input")) > 0; },
            20000))
            << name;
        namedBefore.append({sync->preset(), sync->preset()->value(nameAddr).toString()});
        sync->preset()->setValue(nameAddr, longName, true);
        ASSERT_EQ(sync->preset()->value(nameAddr).toString(), longName) << name;
    }
    // Both channel tables list the long names.
    const auto shown = [creator, &longName] {
        int count = 0;
        for (QTableView *table : creator->findChildren<QTableView *>())
            for (int r = 0; table->isVisible() && table->model() && r < table->model()->rowCount(); ++r)
                count += table->model()->index(r, 1).data().toString().endsWith(longName) ? 1 : 0;
        return count;
    };
    EXPECT_TRUE(ZuvTest::waitUntil([&shown] { return shown() >= 2; }, 10000)) << shown();
    expectNoProblems(shots->inspect(QStringLiteral("custom-controller-creator-long-channel-names"), creator));
    creator->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * The array designer's Subsystem editor with the demo hall's first
 * automatic EQ: its form, with the virtual matrix channel's EQ table, lies
 * within the column with a margin on either side instead of running past
 * its right edge.
 */
TEST(Screens, SubsystemEditorOfTheDemoHall)
{
    auto *dad = qobject_cast<Zuv::Dad::DadMainWindow *>(mainWindow->openHmxSystem());
    ASSERT_TRUE(dad);
    Tebil::ScenarioDbManager *scenario = mainWindow->scenarioDatabase();
    ASSERT_TRUE(scenario);
    if (scenario->devicesModel()->rowCount() == 0)
        dad->openProjectFile(ScreenTest::demoFolder() + QStringLiteral("/demo-hall.tvp"), false);
    ASSERT_TRUE(ZuvTest::waitUntil([scenario] { return scenario->devicesModel()->rowCount() > 0; }, 20000));
    Tebil::AutoEqsModel *autoEqs = scenario->autoEqsModel();
    if (autoEqs->rowCount() == 0)
        autoEqs->createDefaultAutoEq();
    ASSERT_GT(autoEqs->rowCount(), 0);
    dad->show();
    dad->showAutoEqObject(autoEqs->autoEqAt(0));
    ASSERT_EQ(dad->editorTabs()->currentWidget(), dad->autoEqEditor());
    expectNoProblems(shots->inspect(QStringLiteral("subsystem-editor"), dad));

    // Neither the scroll area nor the editor column cuts the form at the right:
    // it fits, or the scroll area shows the rest when scrolled sideways.
    QScrollArea *area = dad->autoEqEditor()->scrollArea();
    const QRect form = area->widget()->geometry();
    if (form.right() > area->viewport()->rect().right()) {
        EXPECT_TRUE(area->horizontalScrollBar()->isVisible()) << "the form runs past the scroll area";
    }
    const QWidget *page = dad->autoEqEditor();
    EXPECT_LE(page->width(), page->parentWidget()->width()) << "the editor runs past the column";
    EXPECT_GT(area->widget()->layout()->contentsMargins().right(), 0);
    dad->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * The windows a device's row opens and that stay open beside the main window:
 * the line controller, the user presets and the monitor, of every demo device
 * that offers them. Each opens at a first size within the screen with its
 * texts whole, and a new one of the same device opens where and as large as
 * the user left the last one.
 */
TEST(Screens, ModuleWindowsOfEveryDemoDevice)
{
    struct Kind
    {
        const char *name;
        int action;
    };
    const QList<Kind> kinds{{"line-controller", E::ToggleController},
                            {"user-presets", E::ManageUserPresets},
                            {"monitor", E::MonitorDevice}};
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    int opened = 0;
    for (Tebik::MockDevice *device : mainWindow->demoController()->devices()) {
        const E *entry = entryOf(device->name());
        ASSERT_TRUE(entry) << device->name().toStdString();
        for (const Kind &kind : kinds) {
            QAction *action = entry->action(kind.action);
            if (!action || !action->isVisible() || !action->isEnabled())
                continue;
            const bool controller = kind.action == E::ToggleController;
            const auto open = [&] {
                const QList<QWidget *> before = shownWindows();
                if (controller)
                    mainWindow->toggleController(entry, true);
                else
                    action->trigger();
                ZuvTest::waitUntil([&] { return newWindow(before) != nullptr; }, 10000);
                return newWindow(before);
            };
            const QString name = device->name() + QLatin1Char('-') + QLatin1String(kind.name);
            QWidget *window = open();
            ASSERT_TRUE(window) << name.toStdString();
            ++opened;
            EXPECT_TRUE(ZuvTest::waitUntil([&] { return offScreenProblems(name, window).isEmpty(); }, 5000))
                << offScreenProblems(name, window).join(QLatin1Char('\n')).toStdString();
            // A controller window has its channel pages beside the dashboard once the device's live preset
            // has arrived.
            if (qobject_cast<ZlineCon::ControllerWindow *>(window)) {
                const QTabWidget *pages = window->findChild<QTabWidget *>();
                EXPECT_TRUE(pages && ZuvTest::waitUntil([pages] { return pages->count() > 1; }, 20000))
                    << name.toStdString() << ": no channel page";
            }
            expectNoProblems(shots->inspect(name, window));

            // Left elsewhere and larger where the screen has room, with its frame (or the title bar it
            // will get) on the screen, then closed.
            const QRect room = available.marginsRemoved(ScreenTest::frameMargins(window));
            const QSize larger =
                (window->size() + QSize(23, 17)).boundedTo(room.size()).expandedTo(window->minimumSize());
            const QPoint corner = room.topLeft()
                                  + QPoint(std::max(0, std::min(37, room.width() - larger.width())),
                                           std::max(0, std::min(28, room.height() - larger.height())));
            const QRect left(corner, larger);
            window->setGeometry(left);
            expectGeometry(name, window, left);
            window->close();
            QWidget *again = nullptr;
            if (controller) {
                // The main window keeps its controller window; a new one comes from the factory.
                again = mainWindow->conWindowFactory()->openControllerWindow(entry->syncManager(), nullptr);
            } else {
                delete window;
                again = open();
            }
            ASSERT_TRUE(again) << name.toStdString();
            expectGeometry(name + QStringLiteral(" opened again, not where it was left"), again, left);
            if (controller)
                delete again;
            else
                again->hide();
        }
    }
    EXPECT_GE(opened, 4) << "the demo devices offer a controller, user presets and a monitor";
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * The speaker preset browser with a product line and then a speaker chosen:
 * the speaker and preset columns show their names whole.
 */
TEST(Screens, SpeakerPresetBrowserWithAChoice)
{
    const QList<QWidget *> before = shownWindows();
    mainWindow->browseLocalLibrary();
    ZuvTest::waitUntil([&] { return newWindow(before) != nullptr; }, 10000);
    QWidget *browser = newWindow(before);
    ASSERT_TRUE(browser);
    auto *lines = browser->findChild<QListView *>(QStringLiteral("listProdLineOfficial"));
    auto *speakers = browser->findChild<QListView *>(QStringLiteral("listSpeaker"));
    ASSERT_TRUE(lines && speakers);
    ASSERT_GT(lines->model()->rowCount(), 0);
    for (int line = 0; line < lines->model()->rowCount(); ++line) {
        lines->setCurrentIndex(lines->model()->index(line, 0));
        const QString lineName = QStringLiteral("speaker-preset-browser-line-%1").arg(line);
        expectNoProblems(shots->inspect(lineName, browser));
        const QModelIndex first = speakers->model()->index(0, 0, speakers->rootIndex());
        ASSERT_TRUE(first.isValid()) << lineName.toStdString();
        speakers->setCurrentIndex(first);
        expectNoProblems(shots->inspect(lineName + QStringLiteral("-speaker"), browser));
    }
    browser->close();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * The demo hall's first subsystem equalised in the array designer as a user
 * does it (Auto EQ..., Recompute, OK into the virtual matrix), its spectrum
 * photographed, then its high shelf switched to 0 dB in the subsystem's
 * channel EQ: the Stalls curve the window shows follows the edit.
 */
TEST(Screens, SpectrumOfTheDemoHallFollowsItsEditedAutomaticEq)
{
    auto *dad = qobject_cast<Zuv::Dad::DadMainWindow *>(mainWindow->openHmxSystem());
    ASSERT_TRUE(dad);
    Tebil::ScenarioDbManager *scenario = mainWindow->scenarioDatabase();
    ASSERT_TRUE(scenario);
    // Earlier tests move systems into subsystems of their own: the hall as the build wrote it.
    ASSERT_TRUE(scenario->loadFrom(ScreenTest::demoFolder() + QStringLiteral("/demo-hall.tvp")));
    ASSERT_TRUE(ZuvTest::waitUntil([scenario] { return scenario->devicesModel()->rowCount() > 0; }, 20000));
    auto *simulation = qobject_cast<Tebil::Simulation *>(scenario->simulation());
    ASSERT_TRUE(simulation);
    if (!simulation->isActive())
        simulation->setActive(true);
    Zuv::Dad::Spectrum *spectrum = dad->spectrum();
    dad->show();
    dad->viewTabs()->setCurrentWidget(spectrum);
    Zuv::Dad::ListenerCurve *stalls = nullptr;
    for (Zuv::Dad::ListenerCurve *curve : spectrum->curvesOfKind(Tebil::ListenerObject::staticMetaObject))
        if (curve->listenerName() == QLatin1String("Stalls"))
            stalls = curve;
    ASSERT_TRUE(stalls);
    // An edit reaches the simulation on its way through the scenario; once the system built for it is
    // adopted, the curves compute anew.
    QSignalSpy rebuilt(simulation, &Tebil::ScenarioSimulation::audioSystemChanged);
    const auto settled = [&] {
        const bool adopted = ZuvTest::waitUntil([&] { return rebuilt.count() > 0; }, 60000);
        rebuilt.clear();
        return adopted
               && ZuvTest::waitUntil(
                   [&] { return !simulation->isBuilding() && stalls->curveState() == Zuv::Dad::ListenerCurve::Ready; },
                   60000);
    };

    Tebil::AutoEqObject *autoEq = scenario->autoEqsModel()->autoEqAt(0);
    ASSERT_TRUE(autoEq);
    dad->showAutoEqObject(autoEq);
    dad->autoEqEditor()->openAutoEqDialogFor(autoEq);
    auto *dialog = dad->findChild<Zuv::Dad::AutoEqDialog *>();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(ZuvTest::waitUntil([autoEq] { return autoEq->isModelCurveReady(); }, 60000));
    dialog->tabs()->setCurrentIndex(1);
    Zuv::Dad::ApplyAutoEqWidget *page = dialog->applyPage();
    ASSERT_EQ(page->findChild<QComboBox *>(QStringLiteral("applyToSelector"))->currentIndex(),
              int(Zuv::Dad::ApplyAutoEqWidget::VirtualMatrix));
    page->findChild<QPushButton *>(QStringLiteral("recomputeButton"))->click();
    ASSERT_TRUE(ZuvTest::waitUntil([page] { return !page->isIirComputing(); }, 60000));
    expectNoProblems(shots->inspect(QStringLiteral("demo-hall-auto-eq-result"), dialog));
    rebuilt.clear();
    page->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok)->click();
    ASSERT_TRUE(settled());
    expectNoProblems(shots->inspect(QStringLiteral("demo-hall-spectrum-auto-eq-applied"), spectrum));
    const double applied16k = ZuvTest::levelNear(stalls->curve(), 16000.0);
    const double applied20k = ZuvTest::levelNear(stalls->curve(), 20000.0);

    // The user's edit: the found high shelf to 0 dB in the subsystem's channel EQ.
    auto *channel = dad->autoEqEditor()->findChild<Zuv::Dad::VirtualMatrixChannelEditor *>();
    ASSERT_TRUE(channel);
    Tebik::DynamicEqTableModel *bands = channel->model();
    int gainColumn = -1;
    for (int c = 0; c < bands->columnCount(); ++c)
        if (bands->headerData(c, Qt::Horizontal).toString().startsWith(QStringLiteral("Gain")))
            gainColumn = c;
    ASSERT_GE(gainColumn, 0);
    int shelf = -1;
    for (int row = 0; row < bands->rowCount(); ++row)
        if (bands->index(row, 1).data().toString().startsWith(QStringLiteral("High Shelf")))
            shelf = row;
    ASSERT_GE(shelf, 0) << "the fit found no high shelf";
    rebuilt.clear();
    ASSERT_TRUE(bands->setData(bands->index(shelf, gainColumn), 0.0, Qt::EditRole));
    ASSERT_TRUE(settled());
    expectNoProblems(shots->inspect(QStringLiteral("demo-hall-spectrum-high-shelf-off"), spectrum));
    // The side column of the other subsystem covers the stalls below some 10 kHz; above, the edit shows.
    EXPECT_LT(ZuvTest::levelNear(stalls->curve(), 16000.0), applied16k - 2.0);
    EXPECT_LT(ZuvTest::levelNear(stalls->curve(), 20000.0), applied20k - 2.0);
    dialog->hide();
}

/*!
 * The Subsystem tab of the demo hall with the simulation on, which gives the
 * virtual matrix channel its input voltage: the voltage in its three units,
 * the channel's EQ table and the rest of the form lie beside the scroll bar,
 * whole, without scrolling sideways.
 */
TEST(Screens, SubsystemTabWithTheSimulationOn)
{
    Zuv::Dad::DadMainWindow *dad = arrayDesignerWithTheDemoHall();
    ASSERT_TRUE(dad);
    Tebil::ScenarioDbManager *scenario = mainWindow->scenarioDatabase();
    ASSERT_TRUE(ZuvTest::waitUntil([scenario] { return scenario->listenerObjectsModel()->rowCount() > 0; }, 20000));
    // A subsystem with a speaker, whose channel the simulation feeds (earlier tests may have moved speakers).
    Tebil::AutoEqsModel *autoEqs = scenario->autoEqsModel();
    Tebil::AutoEqObject *fed = nullptr;
    ASSERT_TRUE(ZuvTest::waitUntil(
        [autoEqs, &fed] {
            for (int row = 0; row < autoEqs->rowCount() && !fed; ++row)
                if (!autoEqs->autoEqAt(row)->loudspeakerSystems().isEmpty())
                    fed = autoEqs->autoEqAt(row);
            return fed != nullptr;
        },
        20000));
    dad->show();
    auto *signal = dad->topView()->plotControl()->findChild<QComboBox *>(QStringLiteral("signalBox"));
    ASSERT_TRUE(signal);
    signal->setCurrentIndex(signal->findData(2));
    dad->showAutoEqObject(fed);
    ASSERT_EQ(dad->editorTabs()->currentWidget(), dad->autoEqEditor());
    auto *volts = dad->autoEqEditor()->findChild<QWidget *>(QStringLiteral("systemVoltageDisplay"));
    ASSERT_TRUE(volts);
    EXPECT_TRUE(ZuvTest::waitUntil([volts] { return volts->isVisible(); }, 20000)) << "no system input voltage";
    ScreenTest::awaitLaidOut(dad);
    expectNoProblems(editorColumnProblems(QStringLiteral("array-designer-subsystem-simulation"), dad->autoEqEditor()));
    expectNoProblems(shots->inspect(QStringLiteral("array-designer-subsystem-simulation"), dad));
    signal->setCurrentIndex(signal->findData(1));
    dad->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * The demo hall's side column in the Device tab with the simulation on: the
 * rigging plot opens beside the plan view, and the plan view's SPL colour
 * scale stays whole inside the window at its first size, which lies on the
 * screen.
 */
TEST(Screens, PlanViewShowsItsWholeColourScaleBesideADeviceWithTheSimulationOn)
{
    Zuv::Dad::DadMainWindow *dad = arrayDesignerWithTheDemoHall();
    ASSERT_TRUE(dad);
    Tebil::ScenarioDbManager *scenario = mainWindow->scenarioDatabase();
    Tebil::DeviceObject *column = nullptr;
    for (Tebil::DeviceObject *device : scenario->devicesModel()->deviceObjects())
        if (device->name() == QLatin1String("Side Column"))
            column = device;
    ASSERT_TRUE(column);
    dad->show();
    Zuv::Dad::TopViewWidget *plan = dad->topView();
    auto *signal = plan->plotControl()->findChild<QComboBox *>(QStringLiteral("signalBox"));
    ASSERT_TRUE(signal);
    signal->setCurrentIndex(signal->findData(2));
    dad->showDeviceObject(column);
    QwtScaleWidget *scale = plan->axisWidget(QwtPlot::yRight);
    EXPECT_TRUE(ZuvTest::waitUntil([scale] { return scale->isVisible(); }, 20000)) << "no colour scale";
    // The levels shown, for the eye, and the window grown to the minimum the scale adds, which the plan view
    // asks for.
    EXPECT_TRUE(awaitSimulatedLevels(dad));
    ScreenTest::awaitLaidOut(dad);

    QStringList problems;
    problems << offScreenProblems(QStringLiteral("array-designer-side-column"), dad);
    // Cut by the plan view's edge or squeezed below what its labels and title need.
    const QRect scaleInWindow(scale->mapTo(dad, QPoint(0, 0)), scale->size());
    const QRect planInWindow(plan->mapTo(dad, QPoint(0, 0)), plan->size());
    if (!planInWindow.contains(scaleInWindow) || !dad->rect().contains(scaleInWindow))
        problems << QStringLiteral("colour scale at x %1..%2 outside the plan view's x %3..%4 (window %5 px, "
                                   "its layout needs %6 px)")
                        .arg(scaleInWindow.left())
                        .arg(scaleInWindow.right())
                        .arg(planInWindow.left())
                        .arg(planInWindow.right())
                        .arg(dad->width())
                        .arg(dad->minimumSizeHint().width());
    if (scale->width() < scale->minimumSizeHint().width())
        problems << QStringLiteral("colour scale %1 px wide, its labels need %2 px")
                        .arg(scale->width())
                        .arg(scale->minimumSizeHint().width());
    expectNoProblems(problems);
    expectNoProblems(shots->inspect(QStringLiteral("array-designer-side-column-simulation"), dad));
    signal->setCurrentIndex(signal->findData(1));
    dad->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * The rigging plot beside the plan view with each speaker of the demo hall
 * and the simulation on, whose colour scale takes room from the plan view:
 * the plot's perspective selector, like every control strip of the window's
 * plots, lies whole on its canvas.
 */
TEST(Screens, PlotControlsLieWholeOnTheirCanvasBesideTheRiggingPlot)
{
    Zuv::Dad::DadMainWindow *dad = arrayDesignerWithTheDemoHall();
    ASSERT_TRUE(dad);
    dad->show();
    Zuv::Dad::TopViewWidget *plan = dad->topView();
    auto *signal = plan->plotControl()->findChild<QComboBox *>(QStringLiteral("signalBox"));
    ASSERT_TRUE(signal);
    signal->setCurrentIndex(signal->findData(2));
    QwtScaleWidget *scale = plan->axisWidget(QwtPlot::yRight);
    for (const QString &name : {QStringLiteral("Main Array"), QStringLiteral("Side Column")}) {
        Tebil::DeviceObject *system = hallDevice(name);
        ASSERT_TRUE(system) << name.toStdString();
        dad->showDeviceObject(system);
        EXPECT_TRUE(ZuvTest::waitUntil([scale] { return scale->isVisible(); }, 20000)) << "no colour scale";
        ASSERT_TRUE(dad->riggingPlot()->isVisible()) << name.toStdString();
        EXPECT_TRUE(awaitSimulatedLevels(dad)) << name.toStdString();
        ScreenTest::awaitLaidOut(dad);
        const QString shot = QStringLiteral("array-designer-rigging-") + name;
        expectNoProblems(cutPlotControls(shot, dad));
        expectNoProblems(shots->inspect(shot, dad));
    }
    signal->setCurrentIndex(signal->findData(1));
    dad->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * Each page of the Device tab with each speaker of the demo hall, the
 * linked side column's own sections included: every field lies whole in the
 * widget that holds it (the main array's rigging angles down to the last),
 * and what the column cannot hold the page scrolls to.
 */
TEST(Screens, DeviceTabPagesShowTheirFieldsWholeOrScroll)
{
    SideColumnLinkedToTheDemoColumn hall;
    ASSERT_TRUE(hall.linked);
    int pages = 0;
    for (const QString &name : {QStringLiteral("Main Array"), QStringLiteral("Side Column")}) {
        Tebil::DeviceObject *system = hallDevice(name);
        ASSERT_TRUE(system) << name.toStdString();
        hall.dad->show();
        hall.dad->showDeviceObject(system);
        QToolBox *box = hall.dad->deviceEditor()->toolBox();
        for (int page = 0; page < box->count(); ++page) {
            if (!box->isItemEnabled(page))
                continue;
            box->setCurrentIndex(page);
            ScreenTest::awaitLaidOut(hall.dad);
            QScrollArea *area = pageArea(box, page);
            ASSERT_TRUE(area) << name.toStdString() << " " << box->itemText(page).toStdString();
            const QString shot = QStringLiteral("array-designer-device-%1-%2").arg(name, box->itemText(page));
            expectNoProblems(cutFields(shot, area));
            expectNoProblems(shots->inspect(shot, hall.dad));
            ++pages;
        }
    }
    EXPECT_GE(pages, 7) << "the main array's speaker, simulation and routing, the column's four";
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * The linked side column's channel EQ in the Device tab's Audio Control:
 * the table shows every band of the channel, without a scroll bar of its
 * own and in no scroll box of its own inside the page, which scrolls as a
 * whole instead.
 */
TEST(Screens, DeviceTabEqTableShowsEveryBandInThePage)
{
    SideColumnLinkedToTheDemoColumn hall;
    QScrollArea *page = hall.open(QStringLiteral("Audio Control"));
    ASSERT_TRUE(page) << "no side column linked to the demo column";
    // The editor builds its channels anew when the preset changes, and the last build's tables wait hidden
    // for their deletion: the table shown.
    QTableView *table = nullptr;
    ASSERT_TRUE(ZuvTest::waitUntil(
        [page, &table] {
            for (QTableView *shown : page->widget()->findChildren<QTableView *>(QStringLiteral("eqTable")))
                if (shown->isVisible() && shown->model() && shown->model()->rowCount() > 0)
                    table = shown;
            return table != nullptr;
        },
        20000));
    const QString shot = QStringLiteral("array-designer-device-eq");
    expectNoProblems(shots->inspect(shot, hall.dad));
    expectNoProblems(ScreenTest::rowsOutOfSight(shot, table, page));
    // The page scrolled to the table, for the eye.
    page->ensureWidgetVisible(table, 0, 0);
    expectNoProblems(shots->inspect(shot + QStringLiteral("-scrolled"), hall.dad));
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * The linked side column's Preset Library section: both transfer buttons
 * between the device's and the local list read their whole text, the upload
 * button as its neighbour does ("Download").
 */
TEST(Screens, PresetLibrarySectionTransferButtonsReadTheirText)
{
    SideColumnLinkedToTheDemoColumn hall;
    QScrollArea *page = hall.open(QStringLiteral("Preset Library"));
    ASSERT_TRUE(page) << "no side column linked to the demo column";
    auto *upload = page->widget()->findChild<QPushButton *>(QStringLiteral("buttonUpload"));
    auto *download = page->widget()->findChild<QPushButton *>(QStringLiteral("buttonDownload"));
    ASSERT_TRUE(upload && download);
    ASSERT_TRUE(ZuvTest::waitUntil([upload] { return upload->isVisible(); }, 20000)) << "no device section";
    const QString shot = QStringLiteral("array-designer-device-preset-library");
    expectNoProblems(shots->inspect(shot, hall.dad));
    QStringList problems;
    for (const QPushButton *button : {upload, download})
        if (button->text().isEmpty())
            problems << QStringLiteral("%1: %2 shows its icon without a text (tool tip \"%3\")")
                            .arg(shot, button->objectName(), button->toolTip());
    expectNoProblems(problems);
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * The Subsystem tab of the demo hall's main array with five bands in its
 * virtual matrix channel, as an automatic EQ leaves there: the channel's
 * table shows every band, without a scroll bar and in no scroll box of its
 * own, the tab's page scrolling as a whole where the column is lower.
 */
TEST(Screens, SubsystemTabEqTableShowsEveryBandInThePage)
{
    Zuv::Dad::DadMainWindow *dad = arrayDesignerWithAFreshDemoHall();
    ASSERT_TRUE(dad);
    Tebil::AutoEqObject *subsystem = hallSubsystem(QStringLiteral("Main Array Subsystem"));
    ASSERT_TRUE(subsystem);
    dad->show();
    dad->showAutoEqObject(subsystem);
    Zuv::Dad::AutoEqEditor *editor = dad->autoEqEditor();
    Tebik::DynamicEqTableModel *bands = editor->vmChannelEditor()->model();
    while (bands->rowCount() < 5 && bands->canAppendItem())
        bands->appendItem();
    ASSERT_EQ(bands->rowCount(), 5);
    auto *table = editor->vmChannelEditor()->findChild<QTableView *>(QStringLiteral("eqTableView"));
    ASSERT_TRUE(table);
    ScreenTest::awaitLaidOut(dad);
    const QString shot = QStringLiteral("array-designer-subsystem-eq");
    expectNoProblems(shots->inspect(shot, dad));
    // The inspection went through the other tabs and back.
    ScreenTest::awaitLaidOut(dad);
    expectNoProblems(ScreenTest::rowsOutOfSight(shot, table, editor->scrollArea()));
    editor->scrollArea()->ensureWidgetVisible(table, 0, 0);
    expectNoProblems(shots->inspect(shot + QStringLiteral("-scrolled"), dad));
    // The hall as it was, for the tests that follow.
    arrayDesignerWithAFreshDemoHall();
    dad->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * The automatic EQ of the demo hall's main array subsystem, its "Apply to
 * DSPs" page after "Recompute" with as many bands as it offers by default
 * and with eight: the IIR table shows every band the search found, without
 * a scroll bar of its own, beside the "Apply to..." pane, in a dialog that
 * lies on the screen.
 */
TEST(Screens, AutomaticEqResultShowsEveryBand)
{
    Zuv::Dad::DadMainWindow *dad = arrayDesignerWithTheDemoHall();
    ASSERT_TRUE(dad);
    Tebil::AutoEqObject *subsystem = hallSubsystem(QStringLiteral("Main Array Subsystem"));
    ASSERT_TRUE(subsystem);
    dad->show();
    dad->showAutoEqObject(subsystem);
    dad->autoEqEditor()->openAutoEqDialogFor(subsystem);
    auto *dialog = dad->findChild<Zuv::Dad::AutoEqDialog *>();
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(ZuvTest::waitUntil([subsystem] { return subsystem->isModelCurveReady(); }, 30000));
    dialog->tabs()->setCurrentIndex(1);
    QWidget *page = dialog->applyPage();
    auto *kinds = page->findChild<QComboBox *>(QStringLiteral("applyToSelector"));
    auto *count = page->findChild<QSpinBox *>(QStringLiteral("nBiquadsSpinBox"));
    auto *recompute = page->findChild<QPushButton *>(QStringLiteral("recomputeButton"));
    auto *result = page->findChild<QTableView *>(QStringLiteral("eqTable"));
    ASSERT_TRUE(kinds && count && recompute && result);
    // The bands are found for the IIR kinds.
    kinds->setCurrentIndex(Zuv::Dad::ApplyAutoEqWidget::VirtualMatrix);
    for (const int bands : {count->value(), 8}) {
        count->setValue(bands);
        ASSERT_TRUE(ZuvTest::waitUntil([recompute] { return recompute->isVisible() && recompute->isEnabled(); }, 10000));
        recompute->click();
        ASSERT_TRUE(ZuvTest::waitUntil(
            [result, recompute, bands] { return result->model()->rowCount() == bands && recompute->isEnabled(); },
            60000))
            << bands << " bands";
        const QString shot = QStringLiteral("auto-eq-result-%1-bands").arg(bands);
        expectNoProblems(shots->inspect(shot, dialog));
        ScreenTest::awaitLaidOut(dialog);
        expectNoProblems(ScreenTest::rowsOutOfSight(shot, result, dialog));
    }
    dialog->reject();
    dad->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * A listener position added to the demo hall in the Audience tab: its form
 * keeps no room for the area pages it does not show, and shows its sound
 * field down to the last level without scrolling.
 */
TEST(Screens, AudienceTabShowsAListenerPositionWithoutScrolling)
{
    Zuv::Dad::DadMainWindow *dad = arrayDesignerWithAFreshDemoHall();
    ASSERT_TRUE(dad);
    Tebil::ListenerObjectsModel *listeners = mainWindow->scenarioDatabase()->listenerObjectsModel();
    listeners->createObject(Tebil::ListenerObject::Position);
    Tebil::ListenerObject *position = listeners->listenerObjectAt(listeners->rowCount() - 1);
    ASSERT_TRUE(position && position->objectType() == Tebil::ListenerObject::Position);
    dad->show();
    dad->showListenerObject(position);
    Zuv::Dad::ListenerObjectEditor *editor = dad->listenerObjectEditor();
    ASSERT_EQ(editor->currentObject(), position);
    const QString shot = QStringLiteral("array-designer-audience-position");
    expectNoProblems(shots->inspect(shot, dad));
    ScreenTest::awaitLaidOut(dad);
    auto *form = editor->findChild<QScrollArea *>(QStringLiteral("scrollArea"));
    ASSERT_TRUE(form);
    const QWidget *last = editor->levelBoxes().last();
    QStringList problems;
    if (form->verticalScrollBar()->isVisible()
        || last->mapTo(form->viewport(), QPoint(0, last->height())).y() > form->viewport()->height())
        problems << QStringLiteral("%1: the form of %2 px scrolls in %3 px to reach %4")
                        .arg(shot)
                        .arg(form->widget()->minimumSizeHint().height())
                        .arg(form->viewport()->height())
                        .arg(last->objectName());
    expectNoProblems(problems);
    arrayDesignerWithAFreshDemoHall();
    dad->hide();
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}

/*!
 * The Simulation section of a loudspeaker system in the Device tab, and the
 * one the tab shows for a speaker group: the speaker state's mute and solo
 * buttons show their letters whole under the program's style, whose padding
 * takes the room of a button kept too narrow.
 */
TEST(Screens, SimulationSectionShowsTheSpeakerStateButtonsWhole)
{
    Zuv::Dad::DadMainWindow *dad = arrayDesignerWithTheDemoHall();
    ASSERT_TRUE(dad);
    Tebil::DeviceObject *system = hallDevice(QStringLiteral("Main Array"));
    ASSERT_TRUE(system);
    dad->show();
    dad->showDeviceObject(system);
    QToolBox *box = dad->deviceEditor()->toolBox();
    int simulation = -1;
    for (int page = 0; page < box->count(); ++page)
        if (box->itemText(page) == QLatin1String("Simulation") && box->isItemEnabled(page))
            simulation = page;
    ASSERT_GE(simulation, 0) << "no Simulation section for the main array";
    box->setCurrentIndex(simulation);
    ScreenTest::awaitLaidOut(dad);
    QWidget *section = box->widget(simulation);
    for (const char *name : {"muteButton", "soloButton"}) {
        auto *button = section->findChild<QAbstractButton *>(QString::fromLatin1(name));
        ASSERT_TRUE(button && button->isVisible()) << name;
    }
    expectNoProblems(shots->inspect(QStringLiteral("array-designer-device-simulation"), dad));
    dad->hide();

    // A group's section, with the window's style, as the tab holds it for a selected group.
    QWidget holder;
    holder.setStyleSheet(dad->styleSheet());
    auto *layout = new QVBoxLayout(&holder);
    auto *group = new Zuv::Dad::SpeakerGroupEditorSimulation(mainWindow->scenarioDatabase(), &holder);
    layout->addWidget(group);
    holder.resize(dad->deviceEditor()->width(), group->sizeHint().height());
    ASSERT_TRUE(group->muteButton()->isVisibleTo(&holder) && group->soloButton()->isVisibleTo(&holder));
    expectNoProblems(shots->inspect(QStringLiteral("speaker-group-simulation"), &holder));
    if (!ScreenTest::judged)
        GTEST_SKIP() << "no screen of the size asked for: problems printed, not judged";
}
