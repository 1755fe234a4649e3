// The submission panel over simulated amplifiers found over loopback UDP by a
// real device manager (127.0.0.65; the amplifiers on .66 and .67), which are
// told to refuse chosen commands so that every state of the panel is reached.
#include "zuv/cuscon/cuscondefinitionsubmitdialog.h"

#include "hostedampfixture.h"
#include "testicons.h"

#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebil/cus/submissionmodel.h"
#include "tebil/speakerdefs/systems/devicetypeexpert.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QState>
#include <QTableView>
#include <QTest>

#include <tuple>

using namespace HostedCus;
using Tebil::Cus::DefinitionState;
using ZuvTest::waitUntil;
using Result = CusConDefinitionSubmitDialog::Result;

namespace {

// Unscoped on purpose: the values convert to int, so lists such as {A, B} can go straight to the
// helpers that take a QList<int>.
enum Amp { A = 0, B = 1 };

// Serves two ends: as the filter of commands() it counts definition writes, and as refuseBusy it
// makes an amplifier refuse them while other commands still get through.
bool isDefinitionWrite(const Tebik::BasicHeader &h)
{
    return isWrite(h, DefinitionMessage);
}

// Drives one dialog through its state machine. The tests click its buttons and compare the names
// logged in entered, the label text and the two signal spies with what the scenario should give.
class SubmitDialog : public HostedAmpFixture
{
protected:
    SubmitDialog()
        : HostedAmpFixture(65, {66, 67})
    {
        creator.resize(900, 600);
        // Logs each state by its object name as it is entered. The connections are made before any
        // submit(), so the log holds the whole path from "query" on, in order.
        for (QState *state : dialog.findChildren<QState *>())
            QObject::connect(state, &QState::entered, state,
                             [this, state] { entered.append(state->objectName()); });
    }

    // Runs before the first fixture object is built, so Result is a known meta type when the
    // finished spy is constructed and its argument can be read back with value<Result>().
    static void SetUpTestSuite()
    {
        installTestIcons();
        qRegisterMetaType<CusConDefinitionSubmitDialog::Result>();
    }

    void SetUp() override { ASSERT_TRUE(findAll()); }

    // Gives a copy in a unique_ptr, the form submit() is handed. Its id "new-panel" differs from
    // the "old-panel" of installOld(), so both versions can be told apart on one amplifier.
    std::unique_ptr<Tebik::CusConDefinition> newDefinition(const QList<int> &amps,
                                                           const QString &name = QStringLiteral("New"))
    {
        return std::make_unique<Tebik::CusConDefinition>(*definitionOn("new-panel", name, amps));
    }

    //! Installs the old version on the amplifiers and gives its synchroniser.
    Tebil::Cus::DeviceSyncer *installOld(const QList<int> &amps)
    {
        // A separate model installs the old version, so the dialog's state log and spies are still
        // empty when the test proper begins.
        Tebil::Cus::SubmissionModel installer(cus.get(), &expert);
        QSignalSpy finished(&installer, &Tebil::Cus::SubmissionModel::submissionFinished);
        installer.submitDefinition(devicesOf(amps), definitionOn("old-panel", QStringLiteral("Old"), amps));
        // EXPECT instead of ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value. The wait also keeps the local installer alive until it has finished.
        EXPECT_TRUE(waitUntil([&] { return finished.count() == 1; }, 5000));
        EXPECT_TRUE(awaitSyncer("old-panel", DefinitionState::Complete, amps.size()));
        return cus->syncer("old-panel");
    }

    Tebik::CusConValues someValues(const QList<int> &amps)
    {
        // The definition built here only gives the values their shape for these amplifiers. The
        // first value is then set to a gain of -6.0, so the result is more than the empty default.
        Tebik::CusConValues values = definitionOn("x", QStringLiteral("x"), amps)->makeEmptyValues();
        values.ctlValues[0].value = QVariant::fromValue(Tebik::CusConGainValue{false, -6.0});
        return values;
    }

    template<class W = QPushButton>
    W *child(const char *name) const
    {
        // The lookup goes by object name and gives null for an unknown one, so the names used in
        // the tests must match those in the dialog.
        return dialog.findChild<W *>(QString::fromLatin1(name));
    }
    QString message() const { return child<QLabel>("msgLabel")->text(); }
    // A property that was never set reads as false.
    bool alert() const { return child<QLabel>("msgLabel")->property("isAlert").toBool(); }
    // The tests rely on these pages: 0 holds the close button, 1 the back, cancel and retry
    // buttons after a failure, 2 the question before installing.
    int page() const { return child<QStackedWidget>("buttonBoxStack")->currentIndex(); }
    // Looks through the whole log, so a state entered earlier satisfies it at once. To wait for a
    // second visit, clear entered first or count the entries.
    bool awaitState(const QString &name) { return waitUntil([&] { return entered.contains(name); }, 8000); }

    Tebil::Dad::DeviceTypeExpert expert{nullptr};
    // Parent of the dialog and declared before it: members are destroyed in reverse order, so the
    // dialog goes first and the parent never deletes a member object.
    QWidget creator;
    CusConDefinitionSubmitDialog dialog{cus.get(), &expert, &creator};
    QSignalSpy completed{&dialog, &CusConDefinitionSubmitDialog::completed};
    QSignalSpy finished{&dialog, &CusConDefinitionSubmitDialog::finished};
    QStringList entered;
};

TEST_F(SubmitDialog, ANewControllerWithoutValuesIsConfirmedInstalledAndSummarised)
{
    // isVisible() is true only when the ancestors are shown too. Without this the table would read
    // as hidden in every state, and the check after "done" would fail.
    creator.show();
    // With no old syncer and no values, the path skips "removingOldVersion" and
    // "submittingValues".
    dialog.submit(devicesOf({A, B}), newDefinition({A, B}), nullptr, std::nullopt);
    EXPECT_TRUE(dialog.isActive());
    ASSERT_TRUE(awaitState("query"));
    EXPECT_EQ(page(), 2);
    EXPECT_FALSE(child<QTableView>("devicesTable")->isVisible());
    EXPECT_TRUE(message().contains("<li>Please <b>turn off all input signals</b> before proceeding!"));
    EXPECT_FALSE(message().contains("Not all of the devices"));
    EXPECT_EQ(child<QLabel>("msgLabel")->textFormat(), Qt::RichText);
    // Nothing may be written to the amplifier before the question is confirmed.
    EXPECT_EQ(commands(A, isDefinitionWrite), 0);

    QTest::mouseClick(child("qpOkButton"), Qt::LeftButton);
    ASSERT_TRUE(awaitState("done"));
    EXPECT_EQ(entered, QStringList({"query", "installing", "done"}));
    EXPECT_EQ(message(), "Custom Controller \"New\" has been installed on 2 device(s).");
    EXPECT_EQ(completed.count(), 1);
    EXPECT_EQ(page(), 0);
    EXPECT_TRUE(child("closeButton")->isEnabled());
    EXPECT_TRUE(child<QTableView>("devicesTable")->isVisible());
    EXPECT_EQ(dialog.model()->rowCount(), 2);
    EXPECT_TRUE(amp(B).cusCons().contains("new-panel"));

    QTest::mouseClick(child("closeButton"), Qt::LeftButton);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).value<Result>(), CusConDefinitionSubmitDialog::CloseCreator);
    EXPECT_FALSE(dialog.isActive());
}

TEST_F(SubmitDialog, AnEditedControllerRemovesItsOldVersionAndSubmitsTheValues)
{
    Tebil::Cus::DeviceSyncer *old = installOld({A});
    ASSERT_NE(old, nullptr);
    const Tebik::CusConValues values = someValues({A, B});
    dialog.submit(devicesOf({A, B}), newDefinition({A, B}), old, values);
    ASSERT_TRUE(awaitState("query"));
    QTest::mouseClick(child("qpOkButton"), Qt::LeftButton);
    ASSERT_TRUE(awaitState("done"));
    EXPECT_EQ(entered, QStringList({"query", "installing", "removingOldVersion", "submittingValues", "done"}));
    // The old version was on A alone and the new one goes to A and B: A counts as replaced, no
    // device loses the controller, and B is newly installed, hence 1, 0 and 1.
    EXPECT_EQ(message(), "Custom Controller \"New\" has been replaced on 1 device(s), removed from 0 device(s) and "
                         "newly installed on 1 device(s).");
    EXPECT_EQ(completed.count(), 1);
    EXPECT_FALSE(amp(A).cusCons().contains("old-panel"));
    EXPECT_EQ(amp(B).cusCons().value("new-panel").values, values);
}

TEST_F(SubmitDialog, AReplacementOnTheOldDevicesOnlyReadsAsReplaced)
{
    Tebil::Cus::DeviceSyncer *old = installOld({A, B});
    dialog.submit(devicesOf({A, B}), newDefinition({A, B}), old, std::nullopt);
    ASSERT_TRUE(awaitState("query"));
    QTest::mouseClick(child("qpOkButton"), Qt::LeftButton);
    ASSERT_TRUE(awaitState("done"));
    EXPECT_EQ(entered, QStringList({"query", "installing", "removingOldVersion", "done"}));
    // Old and new cover the same two devices, so the text leaves out the removed and newly
    // installed counts.
    EXPECT_EQ(message(), "Custom Controller \"New\" has been replaced on 2 device(s).");
}

// Each case on a fresh fixture: erasing what one case installed races with the devices' own resyncs,
// and a controller left behind would change what the next case installs.
class SubmitDialogPartialInstall : public SubmitDialog,
                                   public ::testing::WithParamInterface<std::tuple<int, const char *, const char *>>
{
};

TEST_P(SubmitDialogPartialInstall, FailedRemovalsAndValuesStillCountAsInstalled)
{
    const auto [refused, state, text] = GetParam();
    // The old version sits on B alone while the new one goes to A, so B only has something to
    // erase and A only something to receive.
    Tebil::Cus::DeviceSyncer *old = installOld({B});
    // A plain copy for the lambda below, since a structured binding cannot be captured before
    // C++20.
    const int refusedType = refused;
    // Set only after installOld(), so that the refusal meets the dialog's commands and not the
    // preparation.
    amp(B).refuseBusy = [refusedType](const Tebik::BasicHeader &h) { return h.type() == refusedType; };
    amp(A).refuseBusy = amp(B).refuseBusy;
    dialog.submit(devicesOf({A}), newDefinition({A}), old, someValues({A}));
    ASSERT_TRUE(awaitState("query"));
    QTest::mouseClick(child("qpOkButton"), Qt::LeftButton);
    ASSERT_TRUE(awaitState(state));
    EXPECT_EQ(message(), QString::fromLatin1(text).arg(QCoreApplication::applicationName()));
    // The definition itself arrived, so neither case is shown as an alert, and completed is still
    // emitted once.
    EXPECT_FALSE(alert());
    EXPECT_EQ(completed.count(), 1);
    EXPECT_TRUE(child("closeButton")->isEnabled());
    amp(A).refuseBusy = nullptr;
    amp(B).refuseBusy = nullptr;
    QTest::mouseClick(child("closeButton"), Qt::LeftButton);
}

// Each case gives the refused message type, the state the panel ends in and its text. The test
// body replaces %1 with the application name; the second text has no such place and stays as it
// is.
INSTANTIATE_TEST_SUITE_P(
    Cases, SubmitDialogPartialInstall,
    ::testing::Values(
        std::make_tuple(int(EraseMessage), "oldVersionNotRemoved",
                        "Custom Controller \"New\" has been fully installed on 1 device(s),\nbut not all parts of the "
                        "old version could be removed.\nYou may later remove these parts manually via %1."),
        std::make_tuple(int(ValuesMessage), "valuesNotSubmitted",
                        "Custom Controller \"New\" has been fully installed on 1 device(s),\nbut the initial values "
                        "could not be submitted to all devices.\nAudio state may not be as expected!")));

TEST_F(SubmitDialog, APartialFailureOffersRetryWhileAllDevicesAreOnline)
{
    amp(B).refuseBusy = isDefinitionWrite;
    dialog.submit(devicesOf({A, B}), newDefinition({A, B}), nullptr, std::nullopt);
    ASSERT_TRUE(awaitState("query"));
    QTest::mouseClick(child("qpOkButton"), Qt::LeftButton);
    ASSERT_TRUE(awaitState("failedPartially"));
    EXPECT_EQ(message(), "Installing Custom Controller \"New\" failed on 1 of 2 device(s)");
    EXPECT_TRUE(alert());
    EXPECT_EQ(page(), 1);
    EXPECT_EQ(child("backButton")->text(), "Remove Incomplete Custom Controller\nand Go Back to Creator");
    EXPECT_EQ(child("cancelButton")->text(), "Cancel\n(leave incomplete)");
    EXPECT_EQ(completed.count(), 0);

    // Offline, B cannot be retried.
    host(B).setSilent(true);
    // The button follows the device's state while the panel is open: it goes grey once B has timed
    // out and comes back when B answers again.
    ASSERT_TRUE(waitUntil([&] { return !child("retryButton")->isEnabled(); }, 6000));
    host(B).setSilent(false);
    ASSERT_TRUE(waitUntil([&] { return child("retryButton")->isEnabled(); }, 6000));

    // The retry sends the definition again only to B.
    amp(B).refuseBusy = nullptr;
    const int writesA = commands(A, isDefinitionWrite);
    // Leaves only the retry's own states in the log, which shows that a retry goes straight to
    // "installing" without asking again.
    entered.clear();
    QTest::mouseClick(child("retryButton"), Qt::LeftButton);
    ASSERT_TRUE(awaitState("done"));
    EXPECT_EQ(entered, QStringList({"installing", "done"}));
    EXPECT_EQ(commands(A, isDefinitionWrite), writesA);
    EXPECT_FALSE(alert());
    EXPECT_EQ(completed.count(), 1);
    EXPECT_TRUE(amp(B).cusCons().contains("new-panel"));
}

TEST_F(SubmitDialog, AFailureOnAllGoesBackAfterErasingAndCancellingTheQuerySendsNothing)
{
    amp(A).refuseBusy = isDefinitionWrite;
    amp(B).refuseBusy = isDefinitionWrite;
    // A name with markup shows as it is written.
    dialog.submit(devicesOf({A, B}), newDefinition({A, B}, QStringLiteral("<i>New</i>")), nullptr, std::nullopt);
    ASSERT_TRUE(awaitState("query"));
    QTest::mouseClick(child("qpOkButton"), Qt::LeftButton);
    ASSERT_TRUE(awaitState("failedOnAll"));
    EXPECT_EQ(message(), "Installing Custom Controller \"<i>New</i>\" failed on all devices.");
    // Plain text keeps the <i> of the name literal, whereas the question before it is rich text.
    EXPECT_EQ(child<QLabel>("msgLabel")->textFormat(), Qt::PlainText);
    EXPECT_TRUE(alert());
    // Compare the partial failure, where the same button offers to remove the incomplete
    // controller first.
    EXPECT_EQ(child("backButton")->text(), "Back to Custom Controller Creator");
    EXPECT_EQ(child("cancelButton")->text(), "Cancel");
    QTest::mouseClick(child("backButton"), Qt::LeftButton);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).value<Result>(), CusConDefinitionSubmitDialog::BackToCreator);

    // Cancelling the question sends nothing.
    amp(A).refuseBusy = nullptr;
    amp(B).refuseBusy = nullptr;
    // Taken after the refusals are lifted, so any write the second submission sent would raise the
    // sum.
    const int writes = commands(A, isDefinitionWrite) + commands(B, isDefinitionWrite);
    dialog.submit(devicesOf({A, B}), newDefinition({A, B}), nullptr, std::nullopt);
    // awaitState("query") would return at once here, because the first round's entry is still in
    // the log.
    ASSERT_TRUE(waitUntil([&] { return entered.count("query") == 2; }, 3000));
    QTest::mouseClick(child("qpCancelButton"), Qt::LeftButton);
    // The spy keeps the first round's signal too, so the cancelled question is the second entry,
    // at index 1.
    ASSERT_EQ(finished.count(), 2);
    EXPECT_EQ(finished.at(1).at(0).value<Result>(), CusConDefinitionSubmitDialog::BackToCreator);
    EXPECT_EQ(commands(A, isDefinitionWrite) + commands(B, isDefinitionWrite), writes);
    EXPECT_FALSE(dialog.isActive());
}

} // namespace
