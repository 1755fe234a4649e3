// The user preset window over the demo devices, which the real device stack
// synchronises: one window per device, the free-space line, the link-state
// rules, the pending new-preset row and the requests that only the active
// window answers. The device manager binds 127.0.0.104.
#include "zuv/app/devicedialogs/userpresetmanagerwindow.h"

#include "apptestsupport.h"
#include "typeinto.h"
#include "waituntil.h"

#include "tebik/binpreset/binpresetregistration.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/device/device.h"
#include "tebik/device/presets/freeslotsource.h"
#include "tebik/device/presets/presetlistsyncer.h"
#include "tebik/device/requests/abstractrequest.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/devices/devicesregistration.h"
#include "tebil/devices/syncmanagerbase.h"
#include "tebil/devicesui/devicesuiregistration.h"
#include "tebil/devicesui/deviceuserpresetmodel.h"
#include "tebil/devpresetsui/userpresettableview.h"
#include "zuv/app/appstyle.h"
#include "zuv/app/mainwindow/systemmanagerwindow.h"
#include "zuv/devicetable/deviceoverviewmodel.h"
#include "zuv/devicetable/devicetableregistration.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using Zuv::Man::SystemManagerWindow;
using Zuv::Man::UserPresetManagerWindow;

namespace {

// Built at the first call and kept until the program ends, so it outlives the windows that are
// given its address.
const Tebil::DCRUniversal &repository()
{
    static const Tebil::DCRUniversal repo;
    return repo;
}

//! Records the dialogs the main window runs and closes them at once.
class DialogPrompt : public AppTest::RecordingPrompt
{
public:
    // Class names of the dialogs in the order they were run.
    QStringList classes;
    int execDialog(QDialog &dialog) override
    {
        // The meta object belongs to the dialog's actual class, so the name is the full one, such
        // as "Zuv::Sui::DeviceDoctorDialog", although the parameter is a plain QDialog.
        classes << QString::fromLatin1(dialog.metaObject()->className());
        return QDialog::Rejected;
    }
};

// Gives each test a main window of its own with demo devices, one of them picked for its user
// presets. Some tests build a preset window directly on the sync manager and the model, others
// take the main window's through openWindow. The second way also covers what the main window
// connects to it.
class UserPresetWindow : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Tebik::registerBinpresetLibrary();
        Tebil::registerDevicesLibrary();
        Tebil::registerDevicesuiLibrary();
        Zuv::registerDevicetableLibrary();
        Zuv::applyApplicationStyle(QString());
    }

    // A failed assertion here ends SetUp and keeps the test body from running, so the tests may
    // use device and sync unchecked.
    void SetUp() override
    {
        SystemManagerWindow::Options options;
        options.demoDevices = true;
        options.interfaceAddress = QHostAddress(QStringLiteral("127.0.0.104"));
        // The folder is temporary and goes with the fixture, so demo files do not outlast a test.
        options.demoFolder = demoFolder.path();
        window = std::make_unique<SystemManagerWindow>(&repository(), options);
        // A demo device whose user presets the window can show, once its list is in sync.
        for (Tebik::Device *candidate : window->deviceManager()->devices()) {
            // A device without user presets has no model; the first one that has a model is taken.
            if (window->deviceManager()->userPresetModel(candidate)) {
                device = candidate;
                break;
            }
        }
        ASSERT_NE(device, nullptr) << "the demo devices include one with user presets";
        sync = window->deviceManager()->syncManagerFor(device);
        // The tests set link states by hand, and they need a known state to start from.
        ASSERT_TRUE(ZuvTest::waitUntil(
            [this] { return sync->linkState(1) == Tebil::AbstractSyncManager::InSync; }, 10000));
    }

    // The free-slot source is global and would reach into the next test. The one installed below
    // refers to a loop variable, so it must not outlive its test. This runs after a failed
    // assertion too, and before the main window is destroyed.
    void TearDown() override { Tebik::setFreeSlotSource(nullptr); }

    // Null when the main window returns nothing or a window of another type.
    UserPresetManagerWindow *openWindow()
    {
        return qobject_cast<UserPresetManagerWindow *>(window->openUserPresetManager(device));
    }

    QTemporaryDir demoFolder;
    DialogPrompt prompt;
    // Declared after demoFolder and prompt and therefore destroyed before them.
    std::unique_ptr<SystemManagerWindow> window;
    // Borrowed, like sync, from the main window's device manager.
    Tebik::Device *device = nullptr;
    Tebil::SyncManagerBase *sync = nullptr;
};

TEST_F(UserPresetWindow, OneWindowPerDeviceTitledWithItsName)
{
    UserPresetManagerWindow *first = openWindow();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), QStringLiteral("User Presets on \"%1\"").arg(device->name()));
    EXPECT_EQ(first->objectName(), QStringLiteral("Zuv__Man__UserPresetManagerWindow"));
    first->close();
    // Closing must leave the object alive: opening again returns the same pointer and shows it
    // once more.
    EXPECT_EQ(openWindow(), first);
    EXPECT_TRUE(first->isVisible());
    EXPECT_TRUE(window->anyModuleWindowVisible());
    EXPECT_TRUE(first->table()->isEnabled());
    EXPECT_EQ(first->table()->model(), window->deviceManager()->userPresetModel(device));
}

TEST_F(UserPresetWindow, TheFreeSpaceLineFollowsTheReportedCount)
{
    struct Case
    {
        int free;
        bool labelShown;
        const char *text;
        bool buttonEnabled;
    };
    // With -1 the line stays hidden and the button usable. A count of 0 shows the line and
    // disables the button, and 1 shows it with the button enabled.
    const Case cases[] = {{-1, false, "", true},
                          {0, true, "No space left on device", false},
                          {1, true, "Space left for 1 more preset(s)", true}};
    for (const Case &c : cases) {
        // Installed before the window is built, so the window cannot pick up the count of the
        // previous case.
        Tebik::setFreeSlotSource([&c](const Tebik::PresetListSyncer *) { return c.free; });
        UserPresetManagerWindow upm(sync, window->deviceManager()->userPresetModel(device));
        auto *label = upm.findChild<QLabel *>(QStringLiteral("freeSpaceLabel"));
        auto *button = upm.findChild<QPushButton *>(QStringLiteral("newPresetButton"));
        // Emitted by hand in place of a real list read, to make the window look at the count
        // again.
        Q_EMIT device->presetListSyncer()->retrievedPresetList(device);
        // The window is not shown, so isVisible would be false in all cases. isHidden tells
        // whether the label itself was hidden.
        EXPECT_EQ(!label->isHidden(), c.labelShown) << c.free;
        if (c.labelShown) {
            EXPECT_EQ(label->text(), QString::fromLatin1(c.text));
        }
        EXPECT_EQ(button->isEnabled(), c.buttonEnabled) << c.free;
    }
}

TEST_F(UserPresetWindow, TheLinkStateEnablesTheWindowOrTheTable)
{
    UserPresetManagerWindow upm(sync, window->deviceManager()->userPresetModel(device));
    auto *button = upm.findChild<QPushButton *>(QStringLiteral("newPresetButton"));
    // While syncing, the window stays enabled and just the table and the button are locked.
    sync->setItemState(1, Tebil::AbstractSyncManager::Syncing);
    EXPECT_TRUE(upm.isEnabled());
    EXPECT_FALSE(upm.table()->isEnabled());
    EXPECT_FALSE(button->isEnabled());
    // Out of sync disables the whole window, and its child widgets with it.
    sync->setItemState(1, Tebil::AbstractSyncManager::OutOfSync);
    EXPECT_FALSE(upm.isEnabled());
    // Going back to InSync has to lift both kinds of lock.
    sync->setItemState(1, Tebil::AbstractSyncManager::InSync);
    EXPECT_TRUE(upm.isEnabled());
    EXPECT_TRUE(upm.table()->isEnabled());
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(UserPresetWindow, FailuresShowInTheStatusLineAndTheRepairLinkAsksForTheDoctor)
{
    UserPresetManagerWindow upm(sync, window->deviceManager()->userPresetModel(device));
    auto *status = upm.findChild<QLabel *>(QStringLiteral("statusLabel"));
    EXPECT_TRUE(status->isHidden());
    Tebil::DeviceUserPresetModel *model = window->deviceManager()->userPresetModel(device);
    // The model's signals are emitted directly, so no request goes to the device. The failure text
    // must replace the progress text.
    Q_EMIT model->startedSending(QStringLiteral("Renaming preset..."));
    Q_EMIT model->failedSending(QStringLiteral("<b>Renaming failed</b>"));
    EXPECT_FALSE(status->isHidden());
    EXPECT_EQ(status->text(), QStringLiteral("<b>Renaming failed</b>"));
    Q_EMIT model->finishedSending();
    EXPECT_TRUE(status->isHidden());
    QSignalSpy doctor(&upm, &UserPresetManagerWindow::deviceDoctorRequested);
    // The signal works although the label is hidden by now; the request must carry the device the
    // window belongs to.
    Q_EMIT status->linkActivated(QStringLiteral("#"));
    ASSERT_EQ(doctor.size(), 1);
    EXPECT_EQ(doctor.at(0).at(0).value<Tebik::Device *>(), device);
}

TEST_F(UserPresetWindow, AFailureMessageIsShownWholeInsideTheWindow)
{
    UserPresetManagerWindow *upm = openWindow();
    ASSERT_NE(upm, nullptr);
    // Geometry is meaningful once the window is really on screen and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(upm));
    // As small as a window restored from an earlier session may be: the message makes it grow.
    upm->resize(upm->width(), 150);
    // Lets the resize settle, so that any growth seen later comes from the message.
    QCoreApplication::processEvents();
    auto *status = upm->findChild<QLabel *>(QStringLiteral("statusLabel"));
    Tebil::DeviceUserPresetModel *model = window->deviceManager()->userPresetModel(device);
    Q_EMIT model->failedSending(QStringLiteral("<h3>Failed submitting new preset:</h3><p>Our request was rejected by "
                                               "\"DEMO Column\" (error code 1)</p>"));
    // The layout reacts to the longer text through posted events, which have to run before the
    // sizes are read.
    QCoreApplication::processEvents();
    ASSERT_TRUE(status->isVisible());
    // The whole rectangle of the label must lie inside; a bottom edge beyond the window's height
    // fails.
    EXPECT_TRUE(upm->rect().contains(status->geometry())) << "label " << status->geometry().bottom() << " window "
                                                          << upm->height();
    // The height the wrapped text needs at the current width; a lower label would cut lines off.
    EXPECT_GE(status->height(), status->heightForWidth(status->width()));
}

TEST_F(UserPresetWindow, TheRepairLinkOfTheMainWindowsUserPresetWindowRunsTheDoctor)
{
    UserPresetManagerWindow *upm = openWindow();
    ASSERT_NE(upm, nullptr);
    // A preset window on its own just emits a request. Here the main window has to answer it, and
    // the dialog prompt closes the doctor at once, so the emission returns.
    Q_EMIT upm->findChild<QLabel *>(QStringLiteral("statusLabel"))->linkActivated(QStringLiteral("#"));
    EXPECT_EQ(prompt.classes, QStringList{QStringLiteral("Zuv::Sui::DeviceDoctorDialog")});
}

TEST_F(UserPresetWindow, EscapeInTheNewPresetsEditorRemovesThePendingRow)
{
    UserPresetManagerWindow *upm = openWindow();
    ASSERT_NE(upm, nullptr);
    Tebil::DeviceUserPresetModel *model = window->deviceManager()->userPresetModel(device);
    // Counted before the click, because the pending row is part of rowCount.
    const int rows = model->rowCount();
    upm->findChild<QPushButton *>(QStringLiteral("newPresetButton"))->click();
    EXPECT_EQ(model->rowCount(), rows + 1);
    // An open item editor is a child of the table, so finding a line edit there means that a name
    // is being edited.
    auto *editor = upm->table()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr) << "the new row's name is being edited";
    QTest::keyClick(editor, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(model->rowCount(), rows);
}

TEST_F(UserPresetWindow, ANewPresetNameThatReturnCannotTakeSaysWhyInTheStatusLine)
{
    UserPresetManagerWindow *upm = openWindow();
    ASSERT_NE(upm, nullptr);
    Tebil::DeviceUserPresetModel *model = window->deviceManager()->userPresetModel(device);
    ASSERT_GT(model->rowCount(), 0);
    // A name already in the table serves as the duplicate, which is why at least one row is
    // required.
    const QString taken = model->index(0, 0).data().toString();
    auto *status = upm->findChild<QLabel *>(QStringLiteral("statusLabel"));
    upm->findChild<QPushButton *>(QStringLiteral("newPresetButton"))->click();
    auto *editor = upm->table()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr) << "the new row's name is being edited";
    struct Case
    {
        QString name, why;
    };
    const Case cases[] = {{QString(), QStringLiteral("A preset name cannot be empty.")},
                          {taken, QStringLiteral("The device has a preset named \"%1\" already.").arg(taken)}};
    for (const Case &c : cases) {
        editor->setText(c.name);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents();
        // The pointer is compared, so closing the editor and opening a new one would fail as well.
        ASSERT_EQ(upm->table()->findChild<QLineEdit *>(), editor) << "Return keeps a refused name in its editor";
        EXPECT_EQ(editor->toolTip(), c.why);
        EXPECT_FALSE(status->isHidden()) << c.name.toStdString();
        // The label shows rich text, so the reason arrives escaped, while the tooltip keeps it
        // plain. In the duplicate case the quotation marks around the name become &quot; in the
        // label.
        EXPECT_EQ(status->text(), c.why.toHtmlEscaped());
    }
    // A name typed on beyond what the device keeps: the refused key says why.
    ZuvTest::typeInto(editor, QStringLiteral("Sunday Service Main Hall Evening"));
    // The text is cut at 22 characters: "Sunday Service Main " has 20 and "Ha" fills the rest, so
    // the next key, "l", is the first one refused.
    EXPECT_EQ(editor->text(), QStringLiteral("Sunday Service Main Ha"));
    EXPECT_EQ(editor->toolTip(), QStringLiteral("A name has at most 22 characters."));
    EXPECT_EQ(status->text(), QStringLiteral("A name has at most 22 characters."));
    // Adding " 2" makes a name that is neither empty nor the taken one.
    editor->setText(taken + QStringLiteral(" 2"));
    EXPECT_TRUE(editor->toolTip().isEmpty());
    EXPECT_TRUE(status->isHidden()) << "an acceptable name takes the reason back";
    // Clearing makes the name unacceptable again, so that Escape has a reason to take away.
    editor->clear();
    QTest::keyClick(editor, Qt::Key_Escape);
    // The editor is removed by a deferred delete, which ordinary event processing may leave
    // pending; sending these events explicitly makes it go now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(upm->table()->findChild<QLineEdit *>(), nullptr);
    EXPECT_TRUE(status->isHidden()) << "the reason goes with the editor";
}

TEST_F(UserPresetWindow, RenameAndDeleteRequestsReachOnlyTheActiveWindow)
{
    Tebil::DeviceUserPresetModel *model = window->deviceManager()->userPresetModel(device);
    // The simulated device stores the new preset and lists it, as a real one would.
    ASSERT_TRUE(model->setData(model->addPendingRow(), QStringLiteral("Rehearsal")));
    // The index used below is read from the device's list, which must have an entry first.
    ASSERT_TRUE(ZuvTest::waitUntil(
        [this] { return !device->presetListSyncer()->presetInfoList().entries().isEmpty(); }, 10000));
    UserPresetManagerWindow *upm = openWindow();
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    const Tebik::PresetInfoList::Index index = device->presetListSyncer()->presetInfoList().indexAt(0);
    // The model is shared, so its request signals can reach a window that is not active. Such a
    // window must open neither an editor nor a confirmation.
    Q_EMIT model->presetRenameRequested(index);
    EXPECT_EQ(upm->table()->findChild<QLineEdit *>(), nullptr);
    Q_EMIT model->presetDeleteRequested(index);
    EXPECT_TRUE(prompt.questions.isEmpty());

    upm->activateWindow();
    QApplication::setActiveWindow(upm);
    // Without this check, a platform that refuses the activation would look like a window ignoring
    // its requests.
    ASSERT_EQ(QApplication::activeWindow(), upm);
    Q_EMIT model->presetDeleteRequested(index);
    EXPECT_EQ(prompt.questions.size(), 1) << "the delete confirmation of the active window";
    Q_EMIT model->presetRenameRequested(index);
    EXPECT_NE(upm->table()->findChild<QLineEdit *>(), nullptr);
}

TEST_F(UserPresetWindow, RenamingAPresetKeepsItsOwnNameAcceptableButRefusesAnotherPresetsName)
{
    Tebil::DeviceUserPresetModel *model = window->deviceManager()->userPresetModel(device);
    for (const QString &name : {QStringLiteral("Rehearsal"), QStringLiteral("Speech")}) {
        ASSERT_TRUE(model->setData(model->addPendingRow(), name));
        // The second name is sent after the device lists the first, so the two saves do not
        // overlap.
        ASSERT_TRUE(ZuvTest::waitUntil(
            [this, name] { return device->presetListSyncer()->presetInfoList().containsName(name); }, 20000))
            << name.toStdString();
    }
    UserPresetManagerWindow *upm = openWindow();
    ASSERT_NE(upm, nullptr);
    upm->activateWindow();
    QApplication::setActiveWindow(upm);
    auto *status = upm->findChild<QLabel *>(QStringLiteral("statusLabel"));
    // A copy, so a later refresh of the device's list does not change it.
    const Tebik::PresetInfoList list = device->presetListSyncer()->presetInfoList();
    Q_EMIT model->presetRenameRequested(list.indexAt(0));
    auto *editor = upm->table()->findChild<QLineEdit *>();
    ASSERT_NE(editor, nullptr) << "the renamed row's name is being edited";
    const QString own = editor->text();
    // The editor may hold either name, depending on the list order: "Speech" gives "Rehearsal",
    // anything else gives "Speech". Both are stored by now, so the choice is a taken name that is
    // not the row's own.
    const QString other = own == QStringLiteral("Speech") ? QStringLiteral("Rehearsal") : QStringLiteral("Speech");
    // The check for duplicates has to leave out the row being edited, or its unchanged name would
    // be refused from the start.
    EXPECT_TRUE(editor->hasAcceptableInput()) << own.toStdString();
    EXPECT_EQ(editor->toolTip(), QString());
    EXPECT_TRUE(status->isHidden()) << status->text().toStdString();
    editor->setText(other);
    EXPECT_FALSE(editor->hasAcceptableInput());
    EXPECT_EQ(editor->toolTip(), QStringLiteral("The device has a preset named \"%1\" already.").arg(other));
    editor->setText(own);
    EXPECT_TRUE(editor->hasAcceptableInput()) << "typing its own name back is fine";
}

//! The demo beam column's user presets through the real device stack.
class ColumnPresets : public UserPresetWindow
{
protected:
    void SetUp() override
    {
        UserPresetWindow::SetUp();
        // A fatal failure in the base SetUp returns just from that function. Without this check
        // the code below would go on with a window or device that may not be ready.
        if (HasFatalFailure())
            return;
        for (Tebik::Device *candidate : window->deviceManager()->devices()) {
            if (candidate->name() == QLatin1String("DEMO Column"))
                column = candidate;
        }
        ASSERT_NE(column, nullptr);
        // The base class waited for its own device, which need not be the column, so the column's
        // link is awaited separately.
        Tebil::SyncManagerBase *columnSync = window->deviceManager()->syncManagerFor(column);
        ASSERT_TRUE(ZuvTest::waitUntil(
            [&] { return columnSync->linkState(1) == Tebil::AbstractSyncManager::InSync; }, 10000));
        model = window->deviceManager()->userPresetModel(column);
        ASSERT_NE(model, nullptr);
    }

    // The names as the table shows them, in row order and with a pending row included. Comparing
    // them with listedNames tells whether the table and the column agree.
    QStringList rowNames() const
    {
        QStringList names;
        for (int r = 0; r < model->rowCount(); ++r)
            names << model->data(model->index(r, 0)).toString();
        return names;
    }

    //! The names in the order of the list last read from the column.
    QStringList listedNames() const
    {
        QStringList names;
        const Tebik::PresetInfoList &list = column->presetListSyncer()->presetInfoList();
        // The component count is checked first, so a list that has not been read yet gives no
        // names instead of a lookup in a missing component.
        for (int i = 0; list.componentCount() > 0 && i < list.count(0); ++i)
            names << list.nameAt(i);
        return names;
    }

    //! Starts an operation of the model and waits for its end: empty when it succeeded, else the explanation.
    QString outcome(const std::function<void()> &start)
    {
        // Both spies exist before the operation starts, so an end that is signalled inside start()
        // is caught too.
        QSignalSpy failed(model, &Tebil::DeviceUserPresetModel::failedSending);
        QSignalSpy finished(model, &Tebil::DeviceUserPresetModel::finishedSending);
        start();
        // A timeout gives "no end", which is not empty, so callers that expect success fail on it.
        if (!ZuvTest::waitUntil([&] { return !failed.isEmpty() || !finished.isEmpty(); }, 10000))
            return QStringLiteral("no end");
        // A failure wins when both signals came; its explanation is the signal's first argument.
        return failed.isEmpty() ? QString() : failed.first().first().toString();
    }

    //! Saves the column's current state under the name; true once the table shows it.
    bool store(const QString &name)
    {
        // The result of setData is ignored here because the model's end signals decide.
        const QString failure = outcome([&] { model->setData(model->addPendingRow(), name); });
        EXPECT_EQ(failure, QString()) << name.toStdString();
        // The wait for the row is skipped after a failure. A finished save need not be in the
        // table yet, hence the second wait.
        return failure.isEmpty() && ZuvTest::waitUntil([&] { return rowNames().contains(name); }, 10000);
    }

    void moveUp(int row)
    {
        // The actions come from the model's row data, as a menu would get them, and are found by
        // their text.
        for (QAction *action : model->data(model->index(row, 0), Tebil::DeviceUserPresetModel::RowActionsRole)
                                   .value<QList<QAction *>>()) {
            if (action->text() == QLatin1String("Move Up in List")) {
                // A failure here leaves this helper alone, not the test. Nothing has been
                // triggered then, so the surrounding outcome() runs into its timeout and returns
                // "no end".
                ASSERT_TRUE(action->isVisible() && action->isEnabled());
                action->trigger();
                return;
            }
        }
        ADD_FAILURE() << "no Move Up in row " << row;
    }

    Tebik::Device *column = nullptr;
    Tebil::DeviceUserPresetModel *model = nullptr;
};

TEST_F(ColumnPresets, TheCurrentStateIsStoredAsANewUserPreset)
{
    ASSERT_TRUE(store(QStringLiteral("Rehearsal")));
    // The simulated column lists it, as a real one would.
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return listedNames().contains(QStringLiteral("Rehearsal")); }, 10000));
}

TEST_F(ColumnPresets, MovingAPresetUpKeepsTheNewOrderOnTheColumn)
{
    ASSERT_TRUE(store(QStringLiteral("Rehearsal")));
    ASSERT_TRUE(store(QStringLiteral("Soundcheck")));
    const QStringList before = rowNames();
    // Other presets may come first, so just the last two rows are compared; new presets join at
    // the end.
    ASSERT_EQ(before.mid(before.size() - 2), (QStringList{"Rehearsal", "Soundcheck"}));

    // With n rows this moves row n - 1 to n - 2, so the order "Rehearsal", "Soundcheck" becomes
    // "Soundcheck", "Rehearsal".
    EXPECT_EQ(outcome([&] { moveUp(before.size() - 1); }), QString());
    QStringList expected = before;
    expected.swapItemsAt(before.size() - 2, before.size() - 1);
    // The list read back from the column after the reorder holds the new order, and the table shows it.
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return listedNames() == expected; }, 10000)) << listedNames().join(',').toStdString();
    // Checked after the column's own list has the new order, so the table is compared with what
    // the column holds and not with a mere local change.
    EXPECT_EQ(rowNames(), expected);
    // A preset saved afterwards joins the end without undoing the order.
    ASSERT_TRUE(store(QStringLiteral("Encore")));
    EXPECT_EQ(rowNames(), expected + QStringList{QStringLiteral("Encore")});
}

TEST_F(ColumnPresets, ReturningToTheEncoderSettingRunsTheLibraryPresetTheEncodersSelect)
{
    // Saving runs the new preset; the encoders still stand where the column started, on its first library preset.
    ASSERT_TRUE(store(QStringLiteral("Rehearsal")));
    Zuv::Man::DeviceOverviewModel *table = window->overviewModel();
    // The index reads live data at each call, but it is not persistent: it holds as long as the
    // rows of the table stay where they are.
    const QModelIndex current = table->index(table->rowOf(column), Zuv::Man::DeviceOverviewModel::PresetColumn);
    // The new preset must be running first. Otherwise "Narrow Beam" could be what the table showed
    // all along, and the return would prove nothing.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return current.data().toString() == QLatin1String("Rehearsal"); }, 10000))
        << current.data().toString().toStdString();

    window->returnToEncoderSetting(table->entryFor(column));
    EXPECT_TRUE(ZuvTest::waitUntil([&] { return current.data().toString() == QLatin1String("Narrow Beam"); }, 10000))
        << current.data().toString().toStdString();
    // The table's text could be right by itself, so the column's active preset is checked as well.
    // It may be absent, hence the assertion before it is dereferenced.
    const std::optional<Tebik::PresetInfoList::Index> active = column->presetListSyncer()->activeIndex();
    ASSERT_TRUE(active.has_value());
    EXPECT_EQ(column->presetListSyncer()->presetInfoList().name(*active), QStringLiteral("Narrow Beam"));
}

TEST_F(ColumnPresets, AMoveTheColumnCannotTakeLeavesTheRowsAsTheColumnHoldsThem)
{
    // A preset under the user flag, which the column's reordering does not cover.
    const std::unique_ptr<Tebik::DPreset> preset(repository().createPreset(252, nullptr));
    preset->setValue(Tebik::TIAddr{QStringLiteral("device"), QStringLiteral("name")}, QStringLiteral("Flagged"));
    // Submitted through the list syncer, because store() goes through the model and leaves no
    // choice of index.
    Tebik::AbstractRequest *stored =
        column->presetListSyncer()->submitPreset(preset.get(), Tebik::PresetInfoList::Index(7, true, 0), false);
    ASSERT_NE(stored, nullptr);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return rowNames().contains(QStringLiteral("Flagged")); }, 10000));
    const QStringList before = rowNames();

    // The move action is offered and enabled for this row as well, so the refusal has to come from
    // the operation and reach failedSending.
    const QString failure = outcome([&] { moveUp(before.indexOf(QStringLiteral("Flagged"))); });
    EXPECT_TRUE(failure.contains(QStringLiteral("Failed reordering presets"))) << failure.toStdString();
    // The rows must match the order from before the attempt, and so must the column's own list: a
    // failed move may leave neither of them half changed.
    EXPECT_EQ(rowNames(), before);
    EXPECT_EQ(listedNames(), before);
}

} // namespace
