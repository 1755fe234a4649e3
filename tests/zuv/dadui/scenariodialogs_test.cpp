// The dialogs that take connected devices and library speaker systems into a
// scenario: connected devices are simulated amplifiers on a MockDeviceHost
// polled over loopback (manager on 127.0.9.1, hosts on 127.0.9.2 to .5) by the real
// device manager; speaker systems come from the speaker-system fixture's
// archive installed into the working scenario's application-data folder.

#include "zuv/dadui/scenariodialogs/addconnecteddevicesdialog.h"
#include "zuv/dadui/scenariodialogs/addspeakersystemdialog.h"
#include "zuv/tools/definitions/dsdmanagerwindow.h"

#include "amplifierworld.h"
#include "hostfixture.h"
#include "speakersystemfixture.h"

#include "tebil/cus/manager.h"
#include "tebil/mock/amp2mockdevice.h"
#include "tebil/scenario/loudspeakers/loudspeakersystemobject.h"
#include "tebil/scenario/mapping/systemconnecteddevicesmodel.h"
#include "tebil/speakerdefs/libraries/properspeakerlibrary.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"

#include "tebik/config/defaultpresets.h"
#include "tebik/widgets/prompt.h"

#include "waituntil.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QJsonArray>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace {

using Zuv::Dad::AddConnectedDevicesDialog;
using Zuv::Dad::AddSpeakerSystemDialog;
using ZuvTest::waitUntil;

// Gives one loopback address per participant, so dialogIp(2) is 127.0.9.2. Separate addresses let
// several hosts use one port on the same machine.
QHostAddress dialogIp(int n)
{
    return QHostAddress(QStringLiteral("127.0.9.%1").arg(n));
}

// Stands in for the program's message boxes and file dialogs while it lives and records what was
// asked. A real modal box would wait for a user and hang the test. The destructor uninstalls it,
// so no pointer to a dead object stays behind.
class DialogPrompt : public Tebik::Prompt
{
public:
    DialogPrompt() { install(this); }
    ~DialogPrompt() override { install(nullptr); }

    // Title and text are added as two entries, so one message makes the list two longer.
    void critical(QWidget *parent, const QString &title, const QString &text, Qt::TextFormat) override
    {
        criticals << title << text;
        parents << parent;
    }
    // Answers like a file dialog that was cancelled: the question is recorded and nothing gets
    // installed.
    QString getOpenFileName(QWidget *parent, const QString &caption, const QString &, const QString &) override
    {
        asked << caption;
        parents << parent;
        return QString();
    }

    QStringList criticals;
    QStringList asked;
    // Shared by both kinds of prompt, in the order in which they came up; value(0) is the parent
    // of the first one, whichever kind it was.
    QList<QWidget *> parents;
};

// Looks the button up by its standard role, since the dialog replaces its text.
QPushButton *okButton(QDialogButtonBox *box)
{
    return box->button(QDialogButtonBox::Ok);
}

//! Four simulated amplifiers, each on a host of its own (127.0.9.2 to .5); the test puts one into the scenario first.
class ConnectedDevicesDialog : public AmplifierWorld::World
{
protected:
    ConnectedDevicesDialog()
        : deviceManager(&repository(), dialogIp(1))
    {
        // Sets up the first host together with the manager. The remaining hosts take over its port
        // in the loop below and differ from it in their address.
        bound = HostTest::pollHostQuickly(deviceManager, hosts[0], dialogIp(1), dialogIp(2));
        QList<QHostAddress> targets{dialogIp(2)};
        for (int i = 1; i < 4; ++i) {
            // After one failed bind the && skips the others. The target list is still filled, but
            // the tests stop at their check of bound before they wait for devices.
            bound = bound && hosts[i].bind(dialogIp(2 + i), hosts[0].port());
            targets << dialogIp(2 + i);
        }
        deviceManager.ipExchanger()->setDiscoveryTargets(targets);
        const Tebik::DeviceSpecMini typeId(4, Tebik::DeviceTypeId(176), {1});
        for (quint32 i = 0; i < 4; ++i) {
            // Type 176 and vendor 4 repeat what typeId says, so the device data and the type used
            // for the default preset agree. Name and number differ for each amplifier, with names
            // running from "Amp 1" to "Amp 4".
            Tebik::DeviceData data = HostTest::deviceDataOf(176);
            data.setName(QStringLiteral("Amp %1").arg(i + 1));
            data.setVendorId(4);
            amps.push_back(std::make_unique<Tebil::Amp2MockDevice>(data, &repository(), typeId, 0x0C0D0E01u + i));
            const std::unique_ptr<Tebik::DPreset> running = Tebil::createDefaultPresetForType(&repository(), typeId);
            amps.back()->setLivePreset(*running);
            hosts[i].addComponent(amps.back().get());
        }
        connected = std::make_unique<Tebil::SystemConnectedDevicesModel>(&deviceManager, &cusManager, manager.get(),
                                                                         configuration.get());
        // Polling starts last, when the hosts have their amplifiers and the model exists, so the
        // model sees every device arrive.
        deviceManager.initIpPolling();
    }

    // Devices arrive through the event loop, so the test waits for the fourth row, at most 8000
    // ms. False means that some device did not show up in time.
    bool allAnnounced() { return waitUntil([&] { return connected->rowCount() == 4; }, 8000); }
    // Sorted because the selection model promises no order for its rows; the tests can then
    // compare with a plain list.
    QList<int> selectedRows(const AddConnectedDevicesDialog &dialog) const
    {
        QList<int> rows;
        for (const QModelIndex &index : dialog.devicesTable()->selectionModel()->selectedRows())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }

    Tebil::MockDeviceHost hosts[4];
    // Kept as a flag because the ASSERT macros cannot be used in a constructor. Each test that
    // needs the devices checks it first.
    bool bound = false;
    // The order of these members matters: the CUS manager and the model both take the address of
    // the device manager, so they are declared after it and destroyed before it.
    Tebil::DeviceManager deviceManager;
    Tebil::Cus::Manager cusManager{&deviceManager, &repository()};
    std::vector<std::unique_ptr<Tebil::Amp2MockDevice>> amps;
    std::unique_ptr<Tebil::SystemConnectedDevicesModel> connected;
};

TEST_F(ConnectedDevicesDialog, TheFormShowsTheModelAndOkFollowsTheSelection)
{
    // Built before any device is awaited, so the form is checked first and the rows then arrive in
    // an existing dialog.
    AddConnectedDevicesDialog dialog(connected.get());
    EXPECT_EQ(dialog.objectName(), QStringLiteral("Zuv__Dad__AddConnectedDevicesDialog"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Add Connected Devices to Scenario"));
    EXPECT_EQ(dialog.size(), QSize(500, 300));
    QTableView *table = dialog.findChild<QTableView *>(QStringLiteral("devicesTable"));
    ASSERT_EQ(table, dialog.devicesTable());
    EXPECT_EQ(table->model(), connected.get());
    EXPECT_EQ(table->selectionMode(), QAbstractItemView::MultiSelection);
    EXPECT_EQ(table->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(table->property("hasHeader").toBool());
    EXPECT_FALSE(table->verticalHeader()->isVisible());
    EXPECT_EQ(table->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
    EXPECT_EQ(table->horizontalHeader()->sectionResizeMode(3), QHeaderView::ResizeToContents);
    EXPECT_FALSE(table->horizontalHeader()->sectionsClickable());
    QPushButton *ok = okButton(dialog.buttonBox());
    EXPECT_EQ(ok->text(), QStringLiteral("Add Selected Devices"));
    EXPECT_FALSE(ok->isEnabled());

    ASSERT_TRUE(bound);
    ASSERT_TRUE(allAnnounced());
    // Rows that arrive by themselves select nothing; without a selection there is nothing to
    // confirm, however full the table is.
    EXPECT_FALSE(ok->isEnabled());
    table->selectionModel()->select(connected->index(2, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    EXPECT_TRUE(ok->isEnabled());
    table->selectionModel()->clearSelection();
    EXPECT_FALSE(ok->isEnabled());
}

TEST_F(ConnectedDevicesDialog, OpeningSelectsTheAddableRowsAndOkAddsEverySelectedDevice)
{
    ASSERT_TRUE(bound);
    ASSERT_TRUE(allAnnounced());
    // Row 1 goes into the scenario beforehand. It stays in the model but is no longer enabled,
    // which is what the preselection has to respect.
    connected->addToScenario(1);
    ASSERT_EQ(devices->amplifier2Objects().size(), 1);
    ASSERT_FALSE(connected->flags(connected->index(1, 0)) & Qt::ItemIsEnabled);

    AddConnectedDevicesDialog dialog(connected.get());
    // A selection left from an earlier opening does not survive the next one.
    dialog.devicesTable()->selectionModel()->select(connected->index(1, 0),
                                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    dialog.showWithPreselection();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // Rows 0, 2 and 3 of the four: the one already in the scenario is left out, and the selection
    // made on it before opening is gone.
    EXPECT_EQ(selectedRows(dialog), (QList<int>{0, 2, 3}));
    ASSERT_TRUE(okButton(dialog.buttonBox())->isEnabled());

    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QTest::mouseClick(okButton(dialog.buttonBox()), Qt::LeftButton);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_FALSE(dialog.isVisible());
    QStringList names;
    // Names are compared after sorting, as the order of adding is not the point. Four names with
    // "Amp 2" once show that the device added earlier was not added again.
    for (Tebil::Amplifier2Object *amp : devices->amplifier2Objects())
        names << amp->name();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (QStringList{"Amp 1", "Amp 2", "Amp 3", "Amp 4"}));

    // Everything is in the scenario now: nothing is preselected, nothing to confirm.
    dialog.showWithPreselection();
    EXPECT_TRUE(selectedRows(dialog).isEmpty());
    EXPECT_FALSE(okButton(dialog.buttonBox())->isEnabled());
}

TEST_F(ConnectedDevicesDialog, CancelAddsNothing)
{
    ASSERT_TRUE(bound);
    ASSERT_TRUE(allAnnounced());
    AddConnectedDevicesDialog dialog(connected.get());
    dialog.showWithPreselection();
    // All four rows are selected when Cancel is pressed, so an empty scenario afterwards shows
    // that the selection alone adds nothing.
    EXPECT_EQ(selectedRows(dialog), (QList<int>{0, 1, 2, 3}));
    QTest::mouseClick(dialog.buttonBox()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(devices->amplifier2Objects().isEmpty());
}

// The fixture's systems, a line array with its own DSP under a long name with
// characters outside Latin-1, a nameless cluster and a single speaker without
// components, which the scenario refuses.
void editDialogSystems(QJsonObject &descriptor)
{
    QJsonArray systems = descriptor.value("speaker_systems").toArray();
    // The array grows while the loop runs, so the appended systems are visited too. Their ids
    // match none of the branches, so they add nothing more and the loop ends.
    for (int i = 0; i < systems.size(); ++i) {
        QJsonObject system = systems.at(i).toObject();
        const QString id = system.value("speaker_system_id").toString();
        // The runs of blanks, the length and the euro sign, written as its three UTF-8 bytes, each
        // give the name clean-up something to do.
        if (id == "~.dspline")
            system["name"] = QString::fromUtf8("Very  long   line array \xe2\x82\xac with DSP of the maker");
        if (id == "~.cluster") {
            // A copy of the whole cluster with another id, so it differs from a valid system in
            // its empty name and nothing else.
            QJsonObject nameless = system;
            nameless["speaker_system_id"] = "~.nameless";
            nameless["name"] = "";
            systems.append(nameless);
        }
        if (id == "~.single") {
            QJsonObject empty = system;
            empty["speaker_system_id"] = "~.emptysingle";
            empty["name"] = "Empty";
            // With no components the system still appears in the library list, but adding it
            // fails; the failure test relies on that.
            empty["component_ids"] = QJsonArray{};
            systems.append(empty);
        }
        // Appending leaves the earlier positions alone, so index i still belongs to the system
        // read above.
        systems[i] = system;
    }
    descriptor["speaker_systems"] = systems;
}

class SpeakerSystemDialog : public AmplifierWorld::World
{
protected:
    void SetUp() override
    {
        // The library lives until the end of this function, so its archive is copied into the
        // application-data folder and not used in place.
        const SpeakerSystemFixture::Library speakers(editDialogSystems);
        const QString target = QDir(appData.path()).filePath(QStringLiteral("speaker_library/systems.tvsd"));
        // QFile::copy neither creates the folder nor overwrites a file, so the folder has to exist
        // and the target must be free.
        ASSERT_TRUE(QFile::copy(speakers.archivePath(), target));
        // The model has to read the folder again after the copy. The check that follows makes sure
        // the edited descriptor arrived, and not some other library.
        configuration->speakerLibraryModel()->reload();
        ASSERT_TRUE(manager->speakerLibrary()->systemIds().contains("sd.nameless"));
        definitions = std::make_unique<Zuv::Dad::DsdManagerWindow>(configuration->speakerLibraryModel(),
                                                                   manager.get());
        dialog = std::make_unique<AddSpeakerSystemDialog>(configuration.get(), devices, definitions.get());
    }
    // The dialog holds a pointer to the definitions window, so it goes first. Both are gone before
    // the fixture's members and the scenario behind them are destroyed.
    void TearDown() override
    {
        dialog.reset();
        definitions.reset();
    }

    QListView *list() const { return dialog->systemLibraryList(); }
    // The system id is kept under Qt::UserRole. Looking rows up by id keeps the tests independent
    // of how the list is sorted; an unknown id gives -1.
    int rowOf(const QString &systemId) const
    {
        Tebil::SpeakerLibraryModel *model = configuration->speakerLibraryModel();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row).data(Qt::UserRole).toString() == systemId)
                return row;
        }
        return -1;
    }
    // ClearAndSelect replaces any earlier choice, so one row is selected afterwards even where the
    // dialog kept the selection of its last opening.
    void select(const QString &systemId) const
    {
        list()->selectionModel()->select(configuration->speakerLibraryModel()->index(rowOf(systemId)),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    QStringList systemNames() const
    {
        QStringList names;
        for (Tebil::LoudspeakerSystemObject *system : devices->loudspeakerSystems())
            names << system->name();
        return names;
    }

    // Declared before the windows, so it is installed when they are built and is still there when
    // they go.
    DialogPrompt prompt;
    std::unique_ptr<Zuv::Dad::DsdManagerWindow> definitions;
    std::unique_ptr<AddSpeakerSystemDialog> dialog;
};

TEST_F(SpeakerSystemDialog, TheFormListsTheInstalledSystemsAndOkNeedsOneSelectedRow)
{
    EXPECT_EQ(dialog->objectName(), QStringLiteral("Zuv__Dad__AddSpeakerSystemDialog"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Add Speaker System"));
    EXPECT_EQ(dialog->size(), QSize(400, 300));
    ASSERT_EQ(dialog->findChild<QListView *>(QStringLiteral("systemLibraryList")), list());
    EXPECT_EQ(list()->model(), configuration->speakerLibraryModel());
    EXPECT_TRUE(list()->property("joinWithBelow").toBool());
    auto *install = dialog->findChild<QPushButton *>(QStringLiteral("importDsdButton"));
    auto *manage = dialog->findChild<QPushButton *>(QStringLiteral("manageDsdButton"));
    ASSERT_TRUE(install && manage);
    EXPECT_EQ(install->text(), QStringLiteral("Install Speaker Definition..."));
    EXPECT_TRUE(install->property("joinWithAbove").toBool());
    EXPECT_EQ(manage->text(), QStringLiteral("Manage Speaker Definitions ..."));
    auto *inner = dialog->findChild<QVBoxLayout *>(QStringLiteral("verticalLayout_2"));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->spacing(), 0);
    EXPECT_EQ(inner->contentsMargins().bottom(), 0);

    QPushButton *ok = okButton(dialog->buttonBox());
    EXPECT_FALSE(ok->isEnabled());
    select("sd.line");
    EXPECT_TRUE(ok->isEnabled());
    // The row was not deselected by anyone, yet after a reload it no longer counts; the button has
    // to follow the model here and not just the user's clicks.
    configuration->speakerLibraryModel()->reload();
    EXPECT_FALSE(ok->isEnabled());

    // Installing asks for the archive with the dialog as parent; managing shows the manager.
    QTest::mouseClick(install, Qt::LeftButton);
    ASSERT_EQ(prompt.asked.size(), 1);
    EXPECT_EQ(prompt.parents.value(0), dialog.get());
    QTest::mouseClick(manage, Qt::LeftButton);
    EXPECT_TRUE(definitions->isVisible());
    // Neither installing nor managing definitions adds a system to the scenario.
    EXPECT_TRUE(devices->loudspeakerSystems().isEmpty());
}

TEST_F(SpeakerSystemDialog, ADoubleClickAddsTheSystemUnderItsDefaultName)
{
    dialog->showDialog();
    // The position of the item in the viewport is known once the list is laid out, so the window
    // must be shown before visualRect is asked.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    const QRect item = list()->visualRect(configuration->speakerLibraryModel()->index(rowOf("sd.line")));
    ASSERT_TRUE(item.isValid());
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    // A real double click begins with the press that selects the item.
    QTest::mousePress(list()->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
    QTest::mouseRelease(list()->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
    QTest::mouseDClick(list()->viewport(), Qt::LeftButton, Qt::NoModifier, item.center());
    // One double click must accept once. A second signal would mean that the click and the button
    // both confirmed.
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_FALSE(dialog->isVisible());
    // The default name is "My " followed by the name in the library.
    EXPECT_EQ(systemNames(), QStringList{"My Line"});
    EXPECT_TRUE(prompt.criticals.isEmpty());
    // The selection stays for the next opening.
    dialog->showDialog();
    // Unlike the dialog for connected devices, which selects anew at every opening, this one can
    // be confirmed again at once.
    EXPECT_TRUE(okButton(dialog->buttonBox())->isEnabled());
}

TEST_F(SpeakerSystemDialog, NamesAreFixedUpForOwnDspAndFailuresAreReportedBeforeClosing)
{
    const struct
    {
        const char *systemId;
        QString name;
    } cases[] = {
        // Simplified, cut to 31 characters without the blank the cut leaves (the devices refuse a name ending in
        // one), the euro sign outside Latin-1 replaced.
        {"sd.dspline", QStringLiteral("My Very long line array ? with")},
        {"sd.nameless", QStringLiteral("My -- unknown --")},
        {"sd.cluster", QStringLiteral("My Cluster")},
    };
    // Grows with each case, since systems added earlier stay in the scenario. Comparing the full
    // list also shows that a later addition leaves the earlier names alone.
    QStringList expected;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.systemId);
        dialog->showDialog();
        select(QString::fromLatin1(c.systemId));
        QTest::mouseClick(okButton(dialog->buttonBox()), Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
        expected << c.name;
        EXPECT_EQ(systemNames(), expected);
    }
    // Counted out: "My " is 3 characters, "Very long line array " brings it to 24, "? " to 26 and
    // "with" to 30. Character 31 is the blank before "DSP", which is dropped after the cut.
    EXPECT_EQ(expected.first().size(), 30) << "31 characters less the blank the cut left";
    EXPECT_TRUE(prompt.criticals.isEmpty());

    dialog->showDialog();
    select("sd.emptysingle");
    QSignalSpy accepted(dialog.get(), &QDialog::accepted);
    QTest::mouseClick(okButton(dialog->buttonBox()), Qt::LeftButton);
    // One message makes two entries, title and text. That the list is exactly these two also shows
    // that the failure is reported once.
    EXPECT_EQ(prompt.criticals, (QStringList{"Failed to Add Speaker System...",
                                             "An error occurred when trying to add the speaker system."}));
    EXPECT_EQ(prompt.parents.value(0), dialog.get());
    // The dialog closes as accepted even though adding failed. The message, with the dialog as its
    // parent, is what tells the user; the scenario keeps its three systems.
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(systemNames(), expected);
}

} // namespace
