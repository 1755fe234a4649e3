// The overview of all custom controllers over the real custom-control and
// device managers, with simulated amplifiers on loopback UDP (manager on
// 127.0.0.95, amplifiers on .96 to .98): rows as controllers are found, the
// status texts and colours as devices go offline, the row actions and the
// row's end when its controller is erased.
#include "hostedampfixture.h"

#include "tebil/cus/submissionmodel.h"
#include "tebil/cusui/overviewmodel.h"

#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/guihelpers.h"

#include "countingiconprovider.h"
#include "logcapture.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QPointer>
#include <QSignalSpy>

using namespace HostedCus;
using Tebil::Cus::DefinitionState;
using Tebil::Cus::DeviceSyncer;
using Tebil::Cus::OverviewModel;
using ZuvTest::waitUntil;

namespace {

// An unscoped enum, so that the names convert to int by themselves: install() takes them in its
// QList<int>, and host() takes them to pick one amplifier.
enum Amp { A = 0, B = 1, C = 2 };

class Overview : public HostedAmpFixture
{
protected:
    // The style is one object for the whole program, so the icon provider is installed just when
    // none is set yet. Later tests find the provider of the first one and go on writing to the
    // same log.
    Overview()
        : HostedAmpFixture(95, {96, 97, 98})
    {
        Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
        if (!style->iconProvider())
            style->applyStyle(QString(), QString(), std::make_unique<WidgetsTest::CountingIconProvider>(&iconLog()));
    }

    //! The style caches icons: each is asked for once per program.
    static WidgetsTest::ProviderLog &iconLog()
    {
        // A function-local static outlives every fixture. The provider keeps reporting to this log
        // after the fixture that installed it is gone, which a log held as a fixture member could
        // not allow.
        static WidgetsTest::ProviderLog log;
        return log;
    }

    // A fatal failure in SetUp() makes GoogleTest skip the test body, so no test goes on without
    // its amplifiers.
    void SetUp() override { ASSERT_TRUE(findAll()); }

    //! Installs a controller through the submission model and waits for its row and its settled state.
    void install(const QByteArray &id, const QString &name, const QList<int> &amps)
    {
        // The count is taken before the submission, so the wait below asks for exactly one more
        // row, whether this is the first controller or the second.
        const int rows = model.rowCount();
        // The spy has to exist before the definition is submitted, or a signal sent during the
        // call itself would go uncounted.
        QSignalSpy finished(&submission, &Tebil::Cus::SubmissionModel::submissionFinished);
        submission.submitDefinition(devicesOf(amps), definitionOn(id, name, amps));
        ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }, 5000));
        ASSERT_TRUE(waitUntil([&] { return model.rowCount() == rows + 1; }, 5000));
        // The row can appear before all the devices have been added. Waiting for Complete with the
        // full number of devices lets the tests check the status text at once, without a further
        // wait.
        ASSERT_TRUE(awaitSyncer(id, DefinitionState::Complete, amps.size()));
    }

    QVariant cell(int row, int column, int role = Qt::DisplayRole) const
    {
        return model.index(row, column).data(role);
    }
    QString status(int row) const { return cell(row, OverviewModel::StatusColumn).toString(); }
    bool controllerCellEnabled(int row) const
    {
        return model.flags(model.index(row, OverviewModel::ControllerColumn)).testFlag(Qt::ItemIsEnabled);
    }
    // Takes a pointer to one of the style's getters, so the expected colour is read from the live
    // style at the moment of the check and no colour value is written into the tests.
    static QColor styleColour(QColor (Tebik::GlobalStyleParams::*colour)() const)
    {
        return (Tebik::GlobalStyleParams::instance()->*colour)();
    }

    // The order of these members counts. The model must exist before install() runs, since it has
    // rows just for controllers found during its life. The tester watches the model and is
    // declared after it, so it is destroyed first. In Fatal mode a breach of Qt's model rules ends
    // the program at once.
    Tebil::Cus::SubmissionModel submission{cus.get(), nullptr};
    OverviewModel model{cus.get()};
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(Overview, ARowPerFoundControllerInOrderWithItsCellsAndActions)
{
    install("first", QStringLiteral("First"), {A, B, C});
    install("second", QStringLiteral("Second"), {A});
    DeviceSyncer *first = cus->syncer("first");
    DeviceSyncer *second = cus->syncer("second");

    EXPECT_EQ(cell(0, 0).toString(), "First");
    EXPECT_EQ(cell(1, 0).toString(), "Second");
    EXPECT_EQ(status(0), "Ready (3 Devices)");
    EXPECT_EQ(status(1), "Ready (1 Device)");
    // A ready controller has no colour of its own: the invalid value leaves the choice to the
    // view. The colours of the other states are checked in the tests below.
    EXPECT_FALSE(cell(0, OverviewModel::StatusColumn, Qt::ForegroundRole).isValid());
    EXPECT_FALSE(cell(0, OverviewModel::ControllerColumn).isValid());

    const QStringList headers = {"Name", "Status", "Controller", "Menu"};
    // The null entry stands for the name column, which has no special kind. fromLatin1(nullptr)
    // gives an empty string, and so does an invalid variant's toString(), so the text check passes
    // for that column either way. The isValid() check after it is what tells a missing kind from
    // an empty one.
    const char *const kinds[] = {nullptr, "connection", "button", "menu"};
    for (int column = 0; column < OverviewModel::ColumnCount; ++column) {
        EXPECT_EQ(model.headerData(column, Qt::Horizontal).toString(), headers.at(column));
        EXPECT_FALSE(model.headerData(column, Qt::Vertical).isValid());
        EXPECT_EQ(cell(0, column, OverviewModel::CellKindRole).toString(), QString::fromLatin1(kinds[column]));
        EXPECT_EQ(cell(0, column, OverviewModel::CellKindRole).isValid(), kinds[column] != nullptr);
        // Compared as a variant and not through toBool(), so that a role without an answer fails
        // here instead of passing as false.
        EXPECT_EQ(cell(0, column, OverviewModel::BusyRole), QVariant(false));
    }
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::SizeHintRole).toSize(), Tebik::itemViewTextSize(32));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::SizeHintRole).toSize(), Tebik::itemViewTextSize(32));
    EXPECT_TRUE(model.flags(model.index(0, OverviewModel::StatusColumn)).testFlag(Qt::ItemIsEditable));
    EXPECT_FALSE(model.flags(model.index(0, OverviewModel::NameColumn)).testFlag(Qt::ItemIsEditable));
    EXPECT_TRUE(controllerCellEnabled(0));

    // The button's action, the menu's actions, nothing for the other cells.
    QAction *toggle = cell(0, OverviewModel::ControllerColumn, OverviewModel::ActionsRole).value<QAction *>();
    ASSERT_TRUE(toggle);
    EXPECT_EQ(toggle, model.actionFor(first, OverviewModel::ToggleControllerAction));
    EXPECT_TRUE(toggle->isCheckable());
    // The menu cell answers the same role with a list, while the button cell answers with a single
    // pointer. A reader has to ask for the type that fits the cell kind.
    const auto menu = cell(0, OverviewModel::MenuColumn, OverviewModel::ActionsRole).value<QList<QAction *>>();
    // Fatal, because fixed positions of the list are read below.
    ASSERT_EQ(menu.size(), 5);
    QStringList texts;
    for (QAction *action : menu)
        texts.append(action->text());
    EXPECT_EQ(texts, QStringList({"Show Detailed Status", "Clone for Editing...", "Save to file...", "",
                                  "Erase Custom Controller"}));
    EXPECT_TRUE(menu.at(3)->isSeparator());
    EXPECT_FALSE(toggle->icon().isNull());
    // Every entry of the menu has a picture, or a few would read as forgotten among bare ones.
    for (QAction *action : menu)
        EXPECT_EQ(action->icon().isNull(), action->isSeparator()) << action->text().toStdString();
    // Looks through the log of the whole program, not just this test's part: with the icons
    // cached, an earlier test may have been the one that caused the request.
    for (const char *icon : {"bar-chart/1/", "eraser/1/", "pulse/1/", "copy/1/", "export/1/"})
        EXPECT_TRUE(iconLog().svgRequests.contains(QString::fromLatin1(icon))) << icon;
    EXPECT_EQ(menu.at(3)->parent(), &model);
    EXPECT_TRUE(menu.at(1)->isEnabled());
    for (int column : {0, 1}) {
        const QVariant none = cell(0, column, OverviewModel::ActionsRole);
        // A cell without actions still answers with a typed, empty list. Checking the type keeps
        // an invalid variant, which also converts to an empty list, from passing.
        EXPECT_EQ(none.userType(), qMetaTypeId<QStringList>());
        EXPECT_TRUE(none.toStringList().isEmpty());
    }

    // Every action leaves the model as a request carrying the row's entry.
    QList<std::pair<QString, const OverviewModel::Entry *>> requests;
    bool shown = false;
    // The bool comes from the checkable action. Triggering it flips the check mark first, so one
    // trigger from the unchecked state asks for the controller to be shown.
    QObject::connect(&model, &OverviewModel::toggleControllerRequested, &model, [&](const OverviewModel::Entry *e, bool show) {
        requests.append({"toggle", e});
        shown = show;
    });
    const auto record = [&](const char *what) {
        // The inner lambda takes the label by value, since the parameter of the outer one is gone
        // when the signal arrives. The list is taken by reference and must outlive the triggers
        // below.
        return [&requests, what](const OverviewModel::Entry *e) { requests.append({QString::fromLatin1(what), e}); };
    };
    QObject::connect(&model, &OverviewModel::eraseRequested, &model, record("erase"));
    QObject::connect(&model, &OverviewModel::showDetailedStatusRequested, &model, record("status"));
    QObject::connect(&model, &OverviewModel::editRequested, &model, record("edit"));
    QObject::connect(&model, &OverviewModel::saveRequested, &model, record("save"));
    model.actionFor(second, OverviewModel::ToggleControllerAction)->trigger();
    // The action numbers do not follow the menu: 2 is the erase action, which stands last in the
    // menu, then 3, 4 and 5 ask for status, edit and save. The expected order further down rests
    // on this.
    for (int index : {2, 3, 4, 5})
        model.actionFor(second, index)->trigger();
    // Five triggers and five requests, so no action is sent twice or under two signals.
    ASSERT_EQ(requests.size(), 5);
    QStringList order;
    for (const auto &r : requests) {
        order.append(r.first);
        // The entry must belong to the second controller although the first has a row too, which
        // shows that the actions are kept per row.
        EXPECT_EQ(r.second->cusCon(), second);
        EXPECT_EQ(r.second->model(), &model);
    }
    EXPECT_EQ(order, QStringList({"toggle", "erase", "status", "edit", "save"}));
    EXPECT_TRUE(shown);

    // ActionCount is one past the last action, so this is the upper bound of the lookup. It and
    // the null controller give null instead of an action.
    EXPECT_EQ(model.actionFor(first, OverviewModel::ActionCount), nullptr);
    EXPECT_EQ(model.actionFor(nullptr, 1), nullptr);
    // Controllers known before the model was made are not its rows.
    OverviewModel late(cus.get());
    EXPECT_EQ(late.rowCount(), 0);
    EXPECT_EQ(late.actionFor(first, 1), nullptr);
}

TEST_F(Overview, StatusFollowsDevicesGoingOfflineWithTheStyleColoursAndTheActionsAllowed)
{
    install("panel", QStringLiteral("Panel"), {A, B, C});
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    ZuvTest::LogCapture log;

    // One silent amplifier of three gives the state between complete and offline. The change shows
    // some time after this call, hence the wait of up to eight seconds.
    host(C).setSilent(true);
    ASSERT_TRUE(waitUntil([&] { return cus->syncer("panel")->state() == DefinitionState::PartiallyOffline; }, 8000));
    EXPECT_EQ(status(0), "2 of 3 Devices Ready");
    EXPECT_EQ(cell(0, 1, Qt::ForegroundRole).value<QColor>(), styleColour(&Tebik::GlobalStyleParams::semiAlertFontColor));
    EXPECT_TRUE(controllerCellEnabled(0));
    // One signal has to span the status cell (column 1) and the controller cell (column 2),
    // because the state decides the text of the one and whether the other is enabled. Other
    // changes may be announced as well, so a single match is enough.
    EXPECT_TRUE(std::any_of(changed.begin(), changed.end(), [&](const QList<QVariant> &args) {
        return args.at(0).toModelIndex() == model.index(0, 1) && args.at(1).toModelIndex() == model.index(0, 2);
    }));
    // Must match the logged text letter by letter. Both counts stay at 3 with one device offline:
    // a silent device still counts as claimed and added.
    EXPECT_TRUE(log.contains(QtDebugMsg, "Defintion state changed for Panel (panel): complete=true, "
                                         "nDevicesClaimed=3, nDevicesAdded=3"))
        << log.lines().join('\n').toStdString();

    host(A).setSilent(true);
    host(B).setSilent(true);
    ASSERT_TRUE(waitUntil([&] { return cus->syncer("panel")->state() == DefinitionState::Offline; }, 8000));
    EXPECT_EQ(status(0), "Offline");
    EXPECT_EQ(cell(0, 1, Qt::ForegroundRole).value<QColor>(), styleColour(&Tebik::GlobalStyleParams::tableFontColourWeak));
    // The button is disabled once the last device is gone, while cloning stays possible, as the
    // next check shows. The two are ruled by different conditions.
    EXPECT_FALSE(controllerCellEnabled(0));
    EXPECT_TRUE(model.actionFor(cus->syncer("panel"), OverviewModel::CloneForEditingAction)->isEnabled());
}

TEST_F(Overview, AnErasedControllerLosesItsRowBeforeItsSynchroniserGoes)
{
    install("panel", QStringLiteral("Panel"), {A, B});
    // A guarded pointer turns null when the synchroniser is deleted, which lets the test tell the
    // end of the row from the end of the object.
    QPointer<DeviceSyncer> syncer = cus->syncer("panel");
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    syncer->eraseEverywhere();
    // Checked without waiting: the row must stay and show the erasure as soon as eraseEverywhere()
    // returns.
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(status(0), "Being Erased");
    EXPECT_EQ(cell(0, 1, Qt::ForegroundRole).value<QColor>(), styleColour(&Tebik::GlobalStyleParams::tableFontColourWeak));
    EXPECT_EQ(cell(0, 3, OverviewModel::BusyRole), QVariant(true));
    EXPECT_FALSE(controllerCellEnabled(0));
    EXPECT_FALSE(model.actionFor(syncer, OverviewModel::CloneForEditingAction)->isEnabled());
    // The busy flag changed: the status cell is told.
    EXPECT_TRUE(std::any_of(changed.begin(), changed.end(), [&](const QList<QVariant> &args) {
        // Here the range is the status cell alone, unlike the change of state above, which reaches
        // to the controller cell.
        return args.at(0).toModelIndex() == model.index(0, 1) && args.at(1).toModelIndex() == model.index(0, 1);
    }));

    // Both start with values that fail the checks below, so a slot that does not run, or that
    // leaves early, cannot pass for a success.
    bool aliveAtRemoval = false;
    int changesAfterRemoval = -1;
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, &model, [&] {
        aliveAtRemoval = !syncer.isNull();
        if (!syncer)
            return;
        // Sends the synchroniser's own signals by hand while it is still alive but its row is
        // gone. If the model were still connected to it, it would announce changes for a row it no
        // longer has, and the count would rise.
        const int before = changed.count();
        Q_EMIT syncer->busyStateChanged();
        Q_EMIT syncer->stateChanged(true);
        changesAfterRemoval = changed.count() - before;
    });
    ASSERT_TRUE(waitUntil([&] { return model.rowCount() == 0; }, 5000));
    EXPECT_TRUE(aliveAtRemoval);
    EXPECT_EQ(changesAfterRemoval, 0);
    // The deletion follows the removal of the row and may come later, so it gets a wait of its
    // own.
    EXPECT_TRUE(waitUntil([&] { return syncer.isNull(); }, 3000));
    EXPECT_EQ(model.actionFor(syncer, 1), nullptr);
}

} // namespace
