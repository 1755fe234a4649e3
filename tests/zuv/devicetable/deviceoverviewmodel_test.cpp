// The device overview model over devices registered with a real device
// manager: rows, cell data, roles by number, editing and drops.
#include "zuv/devicetable/deviceoverviewmodel.h"

#include "tebil/db/dbmanager.h"
#include "tebil/db/padd/padddbmanager.h"
#include "tebil/devconfig/devicetexts.h"
#include "tebil/devices/syncmanagerbase.h"
#include "tebil/devpresets/lists/poweramppresetmimedata.h"
#include "tebil/devpresets/lists/xoverpresetmimedata.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "zuv/devicetable/managerdeviceentry.h"

#include "devicetablefixture.h"
#include "logcapture.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QFont>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace ZuvTest;
using Zuv::Man::DeviceOverviewModel;
using Index = Tebik::PresetInfoList::Index;

namespace {

// Runs each test against a non-developer model that listens to the fixture's manager, so
// addDevice() is what fills the rows. Every "...Requested" signal goes to the sink. The model
// tester checks each change the model signals and, in Fatal mode, aborts the run on a broken rule
// of the item-model contract. It is declared after the model and so is destroyed first.
class OverviewModel : public DeviceTableFixture
{
protected:
    OverviewModel() { connectAllRequests(model.get(), &sink); }

    QVariant cell(int row, int column, int role) const { return model->data(model->index(row, column), role); }

    //! Lets every command the device was sent so far time out, so its sync categories are out of sync.
    void timeOutEverything()
    {
        // A timeout can make the syncers send more commands, so one pass may not be enough. If
        // round one handles positions 0 to 4 and two commands follow, round two takes 5 and 6, and
        // round three finds nothing and stops. The limit of 8 ends the loop even if commands keep
        // coming.
        for (int round = 0; round < 8; ++round) {
            // Works on a copy, because reportTimeout() may lead to new commands being queued while
            // the loop runs.
            const QList<Tebik::DeviceCommand> queued = communicator.queued;
            bool any = false;
            for (int i = 0; i < queued.size(); ++i) {
                if (answeredCommands.contains(i))
                    continue;
                // Commands are remembered by their position in the queue, in the set that
                // loadLists() uses too, so neither answers a command twice. This holds only as
                // long as the queue just grows.
                answeredCommands.insert(i);
                communicator.reportTimeout(queued.at(i));
                any = true;
            }
            pump();
            if (!any)
                break;
        }
    }

    // A test that needs developer mode builds a second model here on the same manager; both then
    // hear of each device added afterwards.
    std::unique_ptr<DeviceOverviewModel> makeModel(bool developer)
    {
        return std::make_unique<DeviceOverviewModel>(&manager, &repository(), nullptr, developer);
    }

    std::unique_ptr<DeviceOverviewModel> model = makeModel(false);
    RequestSink sink;
    QAbstractItemModelTester tester{model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(OverviewModel, AnnouncedDevicesGetOneRowEachAndKeepIt)
{
    // Set up before the first device, so it counts every announcement: two from addDevice(), a
    // third from the repeated deviceFound and a fourth when the first device goes offline.
    QSignalSpy online(model.get(), &Tebil::AbstractDeviceOverviewModel::deviceOnlineStateChanged);
    TableDevice *first = addDevice({{273, 0x01000000, "First"}});
    TableDevice *second = addDevice({{257, 0x01000000, "Second"}});
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->columnCount(), 7);
    EXPECT_EQ(model->deviceAt(0), first);
    EXPECT_EQ(model->rowOf(second), 1);
    EXPECT_EQ(model->syncManagerAt(0), manager.syncManagerFor(first));
    EXPECT_NE(model->syncManagerAt(0), nullptr);

    // Announced again: the row is refreshed, not duplicated.
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    // Emits the manager's signal directly, which repeats the announcement without registering the
    // device again.
    Q_EMIT manager.deviceFound(first);
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(online.count(), 3);
    ASSERT_FALSE(changed.isEmpty());
    // The last change must span columns 0 to 6 of row 0, the whole row, since a new announcement
    // may affect any cell.
    EXPECT_EQ(changed.last().at(0).toModelIndex(), model->index(0, 0));
    EXPECT_EQ(changed.last().at(1).toModelIndex(), model->index(0, 6));

    // Offline devices stay listed.
    first->setAllOnline(false);
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(online.count(), 4);
}

TEST_F(OverviewModel, UnsupportedDevicesAreListedInDeveloperModeOnly)
{
    LogCapture log;
    addDevice({{999, 0x01000000, "Odd"}});
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Detected unsupported device")));

    // Created after the first odd device, so another one is announced below. Both models hear of
    // that one, but only this model gives it a row.
    auto developerModel = makeModel(true);
    TableDevice *odd = addDevice({{999, 0x01000000, "Odd"}});
    EXPECT_EQ(model->rowCount(), 0);
    ASSERT_EQ(developerModel->rowCount(), 1);
    // Roles are asked for by number on purpose of the check: renumbering the enum would still
    // compile wherever names are used, but fails here.
    const auto role = [&](int r) { return developerModel->data(developerModel->index(0, 2), r); };
    EXPECT_EQ(role(261).toInt(), DeviceOverviewModel::No);
    // The type is checked separately because toInt() would also turn a double -1.0 or a text "-1"
    // into -1.
    EXPECT_EQ(role(266).type(), QVariant::Int);
    EXPECT_EQ(role(266).toInt(), -1);
    EXPECT_EQ(role(263).toString(), Tebil::presetLibraryProblemText(odd));
    EXPECT_EQ(role(262).value<Tebil::SyncManagerBase *>(), nullptr);
}

TEST_F(OverviewModel, CellsOfAnIdleDevice)
{
    TableDevice *device = addDevice({{273, 0x01000000, "Stage <L>"}});
    EXPECT_EQ(cell(0, 0, Qt::DisplayRole).toString(), QStringLiteral("Stage <L>"));
    EXPECT_EQ(cell(0, 2, Qt::DisplayRole).toString(), QStringLiteral("127.0.0.181"));
    EXPECT_EQ(cell(0, 3, Qt::DisplayRole).toString(), QStringLiteral("-"));
    // The rich-text tooltip shows the name as text, its last word kept with the one before where the heading wraps.
    EXPECT_TRUE(cell(0, 0, Qt::ToolTipRole).toString().startsWith(QStringLiteral("<h3>Stage\u00a0&lt;L&gt;</h3>")))
        << cell(0, 0, Qt::ToolTipRole).toString().toStdString();
    // One kind per column, in column order. Column 1 has no special kind, so its entry is an empty
    // string.
    const QStringList kinds = {QStringLiteral("warning"), QString(), QStringLiteral("connection"),
                               QStringLiteral("valuelist"), QStringLiteral("button"), QStringLiteral("button"),
                               QStringLiteral("menu")};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(cell(0, c, 257).toString(), kinds.at(c)) << c;
    // Only the address is compared, not the whole ConnectionInfo.
    EXPECT_EQ(cell(0, 0, 256).value<Tebik::ConnectionInfo>().ipAddress, device->connectionInfo().ipAddress);
    EXPECT_EQ(cell(0, 4, 258).value<QAction *>(), model->entryAction(device, Zuv::Man::ManagerDeviceEntry::ConfigureInput));
    EXPECT_EQ(cell(0, 5, 258).value<QAction *>(), model->entryAction(device, Zuv::Man::ManagerDeviceEntry::ToggleController));
    EXPECT_FALSE(cell(0, 0, 260).toBool());
    EXPECT_FALSE(cell(0, 0, 267).toBool());
    EXPECT_EQ(model->headerData(5, Qt::Horizontal).toString(), QStringLiteral("Controller"));
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Current Preset"));
    // Without a controller factory the controller cell is disabled; the list is empty, so is the preset cell.
    EXPECT_FALSE(model->flags(model->index(0, 5)) & Qt::ItemIsEnabled);
    EXPECT_FALSE(model->flags(model->index(0, 3)) & Qt::ItemIsEnabled);
    EXPECT_TRUE(model->flags(model->index(0, 6)) & Qt::ItemIsEnabled);
    // Editable and enabled are separate flags. The preset cell stays editable while its list is
    // empty, and the missing enabled flag is what keeps a view from opening an editor.
    EXPECT_TRUE(model->flags(model->index(0, 3)) & Qt::ItemIsEditable);
}

TEST_F(OverviewModel, TheNameToolTipNeverLeavesTheNamesLastWordAloneOnALine)
{
    addDevice({{273, 0x01000000, "Club Nightjar Main Amp Rack A,s"}});
    QTextDocument tip;
    tip.setHtml(cell(0, 0, Qt::ToolTipRole).toString());
    const QTextBlock heading = tip.begin();
    // An empty heading has no fragment to take the font from, so this has to hold before the
    // metrics are built.
    ASSERT_TRUE(heading.begin() != heading.end());
    // Wrapped as narrow as a tool tip wraps it: "Main Amp Rack" fills a line.
    const QFontMetricsF metrics(heading.begin().fragment().charFormat().font());
    // The text width of a document includes its margin on both sides, hence twice the margin on
    // top of the measured words. The last 2 pixels are slack against rounding; with Qt's default
    // margin of 4 that adds 10 in all.
    tip.setTextWidth(metrics.horizontalAdvance(QStringLiteral("Main Amp Rack")) + 2 * tip.documentMargin() + 2);
    // Lays the heading out at that width.
    ASSERT_GT(tip.documentLayout()->blockBoundingRect(heading).height(), 0);
    const QTextLayout *layout = heading.layout();
    // If the heading fitted on one line, its last line would be the whole name and the check below
    // would pass without any wrapping.
    ASSERT_GT(layout->lineCount(), 1);
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    // textStart() counts from the start of the block, as heading.text() does. Trimming removes a
    // blank at the end of the line, which would otherwise pass for one between two words.
    const QString lastLine = heading.text().mid(last.textStart(), last.textLength()).trimmed();
    // More than one word: a blank, breaking or not, between them.
    EXPECT_TRUE(lastLine.contains(QLatin1Char(' ')) || lastLine.contains(QChar(0xa0))) << lastLine.toStdString();
}

TEST_F(OverviewModel, DirtyActivePresetIsMarkedInDisplayOnly)
{
    TableDevice *device = addDevice({{257, 0x01000000, "Amp"}});
    loadLists({{{Index(0, false, 0), "First"}, {Index(1, false, 0), "Second"}}}, Index(1, false, 0), true);
    ASSERT_TRUE(device->presetListSyncer()->activeIndex().has_value());
    EXPECT_EQ(cell(0, 3, Qt::DisplayRole).toString(), QStringLiteral("Second*"));
    EXPECT_EQ(cell(0, 3, Qt::EditRole).toString(), QStringLiteral("Second"));
    EXPECT_EQ(cell(0, 3, Qt::ToolTipRole).toString(), QStringLiteral("Second*"));
    // Roles 258 and 259 are parallel lists: position 1 holds "Second" in the names and Index(1,
    // false, 0) in the values. An editor shows the one and sends back the other.
    EXPECT_EQ(cell(0, 3, 258).toStringList(), (QStringList{QStringLiteral("First"), QStringLiteral("Second")}));
    const QVariantList values = cell(0, 3, 259).value<QVariantList>();
    ASSERT_EQ(values.size(), 2);
    EXPECT_EQ(values.at(1).value<Index>(), Index(1, false, 0));
    EXPECT_TRUE(model->flags(model->index(0, 3)) & Qt::ItemIsEnabled);

    QSignalSpy recall(model.get(), &DeviceOverviewModel::presetRecallRequested);
    // Setting the value sends a recall request for the device and the chosen index. With the
    // display role the same call is refused.
    EXPECT_TRUE(model->setData(model->index(0, 3), QVariant::fromValue(Index(0, false, 0))));
    ASSERT_EQ(recall.count(), 1);
    EXPECT_EQ(recall.at(0).at(0).value<Tebik::Device *>(), device);
    EXPECT_EQ(recall.at(0).at(1).value<Index>(), Index(0, false, 0));
    EXPECT_FALSE(model->setData(model->index(0, 3), QVariant::fromValue(Index(0, false, 0)), Qt::DisplayRole));
}

TEST_F(OverviewModel, AnActivePresetWithoutANameIsLoggedOncePerChange)
{
    TableDevice *device = addDevice({{257, 0x01000000, "Amp"}});
    // The list names index 0 only, so making 1 or 2 active leaves the cell without a name to show.
    const QList<QList<ListEntry>> lists{{{Index(0, false, 0), "First"}}};
    const QString message = QStringLiteral("Couldn't find name for active preset idx:");
    LogCapture log;
    const auto reports = [&] {
        const QStringList lines = log.lines();
        return std::count_if(lines.begin(), lines.end(), [&](const QString &l) { return l.contains(message); });
    };
    // Asks for the active preset again and lets loadLists() answer the new read; the earlier ones
    // are already marked as answered. The ASSERT leaves only the lambda, not the test.
    const auto activate = [&](const Index &active) {
        device->presetListSyncer()->refreshActivePreset();
        pump();
        loadLists(lists, active);
        ASSERT_EQ(device->presetListSyncer()->activeIndex(), active);
    };
    loadLists(lists, Index(1, false, 0));
    // A view asks for the data at every repaint, so five reads must still leave a single line in
    // the log.
    for (int repaint = 0; repaint < 5; ++repaint)
        EXPECT_EQ(cell(0, 3, Qt::DisplayRole).toString(), QStringLiteral("-"));
    EXPECT_EQ(reports(), 1);

    activate(Index(2, false, 0));
    cell(0, 3, Qt::DisplayRole);
    // The tool tip looks up the same name, yet two roles read for one change still make one
    // report: the count goes from 1 to 2.
    cell(0, 3, Qt::ToolTipRole);
    EXPECT_EQ(reports(), 2) << "another unnamed index is news";

    activate(Index(0, false, 0));
    EXPECT_EQ(cell(0, 3, Qt::DisplayRole).toString(), QStringLiteral("First"));
    // Index 2 was reported before, but "First" was active in between. The model therefore has to
    // compare with the last state, not with all indexes it ever reported, and the count becomes 3.
    activate(Index(2, false, 0));
    cell(0, 3, Qt::DisplayRole);
    EXPECT_EQ(reports(), 3) << "after a named preset, the same unnamed index is a change again";
}

TEST_F(OverviewModel, InconsistentListAsksForTheDoctor)
{
    addDevice({{257, 0x01000000, "Amp"}, {257, 0x01000000, "Amp"}});
    loadLists({{{Index(0, false, 0), "A"}}, {{Index(0, false, 0), "B"}}});
    EXPECT_EQ(cell(0, 3, Qt::DisplayRole).toString(), QStringLiteral("inconsistent"));
    EXPECT_EQ(cell(0, 3, 257).toString(), QStringLiteral("pseudobutton"));
    EXPECT_TRUE(cell(0, 3, Qt::FontRole).value<QFont>().italic());
    EXPECT_EQ(cell(0, 3, Qt::ToolTipRole).toString(),
              QStringLiteral("The preset list on \"Amp\" is inconsistent. Click to repair."));
    EXPECT_EQ(cell(0, 3, Qt::ForegroundRole).value<QColor>(), Tebik::GlobalStyleParams::instance()->alertFontColor());
    // An inconsistent list offers no names, so there is nothing to choose by mistake before the
    // repair.
    EXPECT_TRUE(cell(0, 3, 258).toStringList().isEmpty());

    QSignalSpy doctor(model.get(), &DeviceOverviewModel::deviceDoctorRequested);
    QSignalSpy recall(model.get(), &DeviceOverviewModel::presetRecallRequested);
    // The same setData() call that recalls a preset on a consistent list asks for the doctor here.
    // The recall spy staying at 0 shows that the value is not taken for a preset.
    EXPECT_TRUE(model->setData(model->index(0, 3), true));
    EXPECT_EQ(doctor.count(), 1);
    EXPECT_EQ(recall.count(), 0);
}

TEST_F(OverviewModel, OutOfSyncRowOffersResyncOnEveryColumn)
{
    addDevice({{273, 0x01000000, "Speaker"}});
    timeOutEverything();
    // Confirms that the timeouts really brought the row out of sync, as everything below depends
    // on that state.
    ASSERT_EQ(model->syncManagerAt(0)->overallLinkState(), Tebil::AbstractSyncManager::OutOfSync);
    EXPECT_EQ(cell(0, 0, 261).toInt(), DeviceOverviewModel::MayRetry);
    EXPECT_EQ(cell(0, 0, Qt::DecorationRole).type(), QVariant::Icon);
    const QColor semiAlert = Tebik::GlobalStyleParams::instance()->semiAlertFontColor();
    // The resync hint replaces the tool tip each column has otherwise, such as the name heading in
    // column 0, and the colour applies to the whole row.
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(cell(0, c, Qt::ToolTipRole).toString(), QStringLiteral("\"Speaker\" is out of sync - click to resync"))
            << c;
        EXPECT_EQ(cell(0, c, Qt::ForegroundRole).value<QColor>(), semiAlert) << c;
    }
    EXPECT_EQ(cell(0, 2, 266).toInt(), -1);
}

TEST_F(OverviewModel, DropsGoToOnlineDevicesThatTakeThem)
{
    // Declared before the project, so it is destroyed after it: the folder is removed only once
    // the database in it has been released.
    QTemporaryDir dir;
    std::shared_ptr<Tebil::AbstractDddPresetDb> ddd =
        Tebil::DbManager::createWorkingProject(&repository(), nullptr, dir.filePath(QStringLiteral("project")));
    std::shared_ptr<Tebil::AbstractPaddPresetDb> padd = Tebil::PaddDbManager::createTemporary(&repository());
    Tebil::XoverPresetMimeData xover(ddd, {0});
    Tebil::PowerAmpPresetMimeData powerAmp(padd, {0});
    // The order of these calls fixes the rows used below: type 176 is row 0, 177 is row 1 and 273
    // is row 2. Row 3 is therefore the first one past the end.
    TableDevice *da = addDevice({{176, 0x01000000, "DA"}});
    addDevice({{177, 0x01000000, "DA177"}});
    addDevice({{273, 0x01000000, "Speaker"}});

    EXPECT_TRUE(model->canDropMimeData(&xover, Qt::CopyAction, 0, 0, QModelIndex()));
    EXPECT_FALSE(model->canDropMimeData(&xover, Qt::MoveAction, 0, 0, QModelIndex()));
    EXPECT_FALSE(model->canDropMimeData(&xover, Qt::CopyAction, 2, 0, QModelIndex()));
    EXPECT_FALSE(model->canDropMimeData(&xover, Qt::CopyAction, 3, 0, QModelIndex()));
    // The two kinds of preset data are told apart by device: row 0 takes the crossover preset but
    // not the power amplifier one, which row 1 accepts.
    EXPECT_FALSE(model->canDropMimeData(&powerAmp, Qt::CopyAction, 0, 0, QModelIndex()));
    EXPECT_TRUE(model->canDropMimeData(&powerAmp, Qt::CopyAction, 1, 0, QModelIndex()));
    QMimeData text;
    text.setText(QStringLiteral("x"));
    EXPECT_FALSE(model->canDropMimeData(&text, Qt::CopyAction, 0, 0, QModelIndex()));
    da->setAllOnline(false);
    // The very drop that row 0 accepted above is refused once the device is offline, and the drop
    // flag goes with it.
    EXPECT_FALSE(model->canDropMimeData(&xover, Qt::CopyAction, 0, 0, QModelIndex()));
    EXPECT_FALSE(model->flags(model->index(0, 0)) & Qt::ItemIsDropEnabled);

    QSignalSpy upload(model.get(), &DeviceOverviewModel::uploadSelectionRequested);
    QSignalSpy uploadPa(model.get(), &DeviceOverviewModel::uploadSelectionPARequested);
    LogCapture log;
    // Row 1 is still online, because only the first device was switched off.
    EXPECT_TRUE(model->dropMimeData(&xover, Qt::CopyAction, 1, 0, QModelIndex()));
    EXPECT_TRUE(model->dropMimeData(&powerAmp, Qt::CopyAction, 1, 0, QModelIndex()));
    // With three rows, row 7 does not exist. This and the unknown data in the next drop are
    // refused with a warning each, and the counts of one below show that neither asked for an
    // upload.
    EXPECT_FALSE(model->dropMimeData(&xover, Qt::CopyAction, 7, 0, QModelIndex()));
    EXPECT_FALSE(model->dropMimeData(&text, Qt::CopyAction, 1, 0, QModelIndex()));
    EXPECT_EQ(upload.count(), 1);
    EXPECT_EQ(uploadPa.count(), 1);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Trying to drop mimeData at unknown row")));
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Trying to drop unknown mimeData")));
}

TEST_F(OverviewModel, InputChoiceIsSentAndItsFailureReported)
{
    // A second-generation amplifier chooses its input from a list.
    addDevice({{140, 0x01000000, "Amp"}});
    const QStringList names = cell(0, 4, 258).toStringList();
    const QVariantList values = cell(0, 4, 259).value<QVariantList>();
    ASSERT_FALSE(values.isEmpty());
    EXPECT_EQ(names.size(), values.size());
    EXPECT_EQ(cell(0, 4, 257).toString(), QStringLiteral("valuelist"));
    EXPECT_TRUE(model->flags(model->index(0, 4)) & Qt::ItemIsEnabled);

    QSignalSpy failed(model.get(), &DeviceOverviewModel::setInputFailed);
    // Marks the end of the queue, so that only the commands sent for this choice are timed out
    // below.
    const int before = communicator.queued.size();
    // True means only that the request was accepted. Whether the device took the input is known
    // later, and a failure arrives through setInputFailed.
    EXPECT_TRUE(model->setData(model->index(0, 4), values.last()));
    pump();
    ASSERT_GT(communicator.queued.size(), before);
    // The size is read again on every pass, so a command queued by a timeout is timed out as well.
    // These positions are not entered in answeredCommands, so loadLists() must not be called after
    // this loop.
    for (int i = before; i < communicator.queued.size(); ++i)
        communicator.reportTimeout(communicator.queued.at(i));
    pump();
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(1).value<Tebik::AbstractRequest::FailureReason>(), Tebik::AbstractRequest::TimedOut);
}

TEST_F(OverviewModel, InputSelectionWithoutSyncManagerIsRefused)
{
    // An unsupported device gets a row in developer mode only, and has no sync manager. That makes
    // it the way to reach an input cell with nothing to send the choice through.
    auto developerModel = makeModel(true);
    addDevice({{999, 0x01000000, "Odd"}});
    // Starts after the device is added, so the message about the unsupported device is not part of
    // this capture.
    LogCapture log;
    EXPECT_FALSE(developerModel->setData(developerModel->index(0, 4), 1));
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Input Select fail: No syncer for")));
}

} // namespace
