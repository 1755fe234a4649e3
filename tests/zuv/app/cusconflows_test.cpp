// The main window's custom-controller files: saving and editing an installed
// controller with the warnings about incomplete data, creating one from a
// file, and the creator's say when the window closes.
#include "zuv/app/mainwindow/systemmanagerwindow.h"

#include "flowprompt.h"
#include "logcapture.h"
#include "testutil.h"

#include "tebik/binpreset/binpresetregistration.h"
#include "tebik/binpreset/cuscon/cuscongainvalue.h"
#include "tebik/binpreset/cuscon/cusconvalue.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/preset/util/filenames.h"
#include "tebil/cus/abstractcuscon.h"
#include "tebil/cus/cusconfile.h"
#include "tebil/cusui/overviewmodel.h"
#include "tebil/devices/devicesregistration.h"
#include "zuv/app/appstyle.h"
#include "zuv/cuscon/cusconcreatorwindow.h"
#include "zuv/devicetable/devicetableregistration.h"

#include <QApplication>
#include <QList>
#include <QCloseEvent>
#include <QDir>
#include <QStandardPaths>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

using Zuv::Man::SystemManagerWindow;

// A function-local static, built at the first call and shared by the windows of all tests here. It
// outlives each window, which is handed just a pointer to it.
const Tebil::DCRUniversal &repository()
{
    static const Tebil::DCRUniversal repo;
    return repo;
}

//! A controller whose loading has ended: its definition, values and value state are fixed.
class LoadedCusCon : public Tebil::Cus::AbstractCusCon
{
public:
    // The definition and the values are taken by value and moved in, so the object owns its copies
    // and depends on nothing of the caller's.
    LoadedCusCon(Tebik::CusConDefinition definition, Tebik::CusConValues values, Tebil::Cus::ValueState state)
        : mDefinition(std::move(definition))
        , mValues(std::move(values))
        , mState(state)
    {
    }
    const Tebik::CusConDefinition &definition() const override { return mDefinition; }
    const Tebik::CusConValues &values() const override { return mValues; }
    // No devices, here and in the two lookups below, so the controller never counts as installed
    // anywhere; the editing test relies on this.
    const QSet<Tebik::Device *> devices() const override { return {}; }
    void setValue(int, QVariant) override {}
    void setCtlBypass(int, bool) override {}
    void setBypass(bool) override {}
    // The same state whether or not the definition is complete. The warning about an incomplete
    // controller therefore has to come from the definition itself, see nDevicesInvolved in
    // controller().
    Tebil::Cus::DefinitionState state() const override { return Tebil::Cus::DefinitionState(); }
    Tebil::Cus::ValueState valueState() const override { return mState; }
    QSet<Tebik::Device *> resourceStateFor(int) const override { return {}; }
    Tebik::Device *deviceForUniqueId(uint32_t) const override { return nullptr; }

private:
    Tebik::CusConDefinition mDefinition;
    Tebik::CusConValues mValues;
    Tebil::Cus::ValueState mState;
};

// Runs the window's file flows without any amplifier. A test prepares the prompt's answers, emits
// a request on the window's overview model or calls the window directly, then looks at the
// recorded questions and boxes, the log, the settings and the files written to the temporary
// folder.
class CusConFlows : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        Tebik::registerBinpresetLibrary();
        Tebil::registerDevicesLibrary();
        Zuv::registerDevicetableLibrary();
        Zuv::applyApplicationStyle(QString());
    }

    void SetUp() override
    {
        // An empty key removes all settings of the application. Without this, a "cusConPath"
        // remembered by an earlier test would replace the Documents folder as the starting
        // directory and break the check that a failed load stores none.
        QSettings().remove(QString());
        SystemManagerWindow::Options options;
        options.interfaceAddress = QHostAddress(QStringLiteral("127.0.0.109"));
        options.demoFolder = files.path();
        window = std::make_unique<SystemManagerWindow>(&repository(), options);
    }

    //! A gain control on device 1 and, when incomplete, a second device named but not found.
    static std::unique_ptr<LoadedCusCon> controller(bool definitionComplete, bool valuesInSync)
    {
        // The name carries a colon, angle brackets and a slash, so one string tests both the
        // making of a file name and the display of text that looks like markup.
        Tebik::CusConDefinition definition(QStringLiteral("Foyer: <b>A</b>"), QColor(1, 2, 3), QByteArray("foyer"));
        Tebik::CusConCtlDefinition gain;
        gain.name = "Main";
        gain.type = Tebik::CusConCtlType::Gain;
        gain.connections.push_back({1, Tebik::TIAddr::fromString(QStringLiteral("/device[0]/gain[0]"))});
        definition.addControl(std::move(gain));
        // The one connection names device 1, so a count of 2 leaves one device that the controls
        // don't account for. That is all that sets the incomplete controller apart.
        if (!definitionComplete)
            definition.nDevicesInvolved = 2;
        // The control has to be in the definition before this call, since the empty values are
        // laid out by it: slot 0 below is the gain control's. The -12 dB set there differs from an
        // empty value, so tests can tell kept values from default ones.
        Tebik::CusConValues values = definition.makeEmptyValues();
        Tebik::CusConGainValue level;
        level.gain = -12.0;
        values.ctlValues[0].value = QVariant::fromValue(level);
        return std::make_unique<LoadedCusCon>(definition, values,
                                              valuesInSync ? Tebil::Cus::ValueState::InSync
                                                           : Tebil::Cus::ValueState::OutOfSync);
    }

    void emitRequest(void (Tebil::Cus::OverviewModel::*signal)(const Tebil::Cus::OverviewModel::Entry *),
                     Tebil::Cus::AbstractCusCon *cusCon)
    {
        // The entry lives on the stack and is valid just while the signal runs. That is enough
        // because the window handles the request within the call; a receiver that kept the pointer
        // would be left with a dangling one.
        const Tebil::Cus::OverviewModel::Entry entry(window->cusOverviewModel(), cusCon);
        (window->cusOverviewModel()->*signal)(&entry);
    }

    // Declared ahead of the window, so the folder is removed after the window that uses it as its
    // demo folder is gone.
    QTemporaryDir files;
    AppTest::FlowPrompt prompt;
    ZuvTest::LogCapture log;
    std::unique_ptr<SystemManagerWindow> window;
};

// One combination of definition and value state, with the warning it calls for and whether the
// file gets values. textStart is just the beginning of the expected text, enough to tell the
// warnings apart.
struct SaveCase
{
    const char *name;
    bool definitionComplete;
    bool valuesInSync;
    const char *title; // empty: no warning
    const char *textStart;
    bool writesValues;
};

class CusConSaveFlow : public CusConFlows, public ::testing::WithParamInterface<SaveCase>
{
};

// Runs one save from the request to the file and reads the file back with the program's own
// reader. The definition must be there in each case; the values must be there exactly when the row
// says so.
TEST_P(CusConSaveFlow, WarnsByWhatIsIncompleteAndSavesValuesOnlyWhenInSync)
{
    const SaveCase &c = GetParam();
    const std::unique_ptr<LoadedCusCon> cusCon = controller(c.definitionComplete, c.valuesInSync);
    const QString path = files.filePath("saved.tvcd");
    prompt.saveAnswer = path;
    emitRequest(&Tebil::Cus::OverviewModel::saveRequested, cusCon.get());

    EXPECT_TRUE(log.contains(QtDebugMsg, "Save Foyer: <b>A</b> (foyer) ..."));
    if (*c.title) {
        ASSERT_EQ(prompt.boxes.size(), 1);
        EXPECT_EQ(prompt.boxes[0].kind, "warning");
        EXPECT_EQ(prompt.boxes[0].title, c.title);
        EXPECT_TRUE(prompt.boxes[0].text.startsWith(c.textStart)) << prompt.boxes[0].text.toStdString();
    } else {
        EXPECT_TRUE(prompt.boxes.isEmpty());
    }
    // With no folder remembered, the proposal lies in the Documents folder. Each character unfit
    // for a file name becomes an underscore: in "Foyer: <b>A</b>" the colon, both "<", both ">"
    // and the slash are replaced, which gives "Foyer_ _b_A__b_".
    EXPECT_EQ(prompt.askedDirectory, QDir(Tebik::existingUserFolder(QStandardPaths::DocumentsLocation))
                                         .filePath("Foyer_ _b_A__b_"));
    EXPECT_EQ(prompt.askedFilter, "Custom Controller (*.tvcd)");
    const Tebil::Cus::CusConFile file = Tebil::Cus::readCusConFile(path);
    ASSERT_TRUE(file.definition);
    EXPECT_EQ(file.definition->displayName, "Foyer: <b>A</b>");
    // Values out of sync are left out of the file altogether and not written as defaults, so a
    // reader can tell that there were none.
    EXPECT_EQ(bool(file.values), c.writesValues);
    if (file.values) {
        EXPECT_EQ(file.values->ctlValues[0].value.value<Tebik::CusConGainValue>().gain, -12.0);
    }
    // The folder of the saved file is remembered, not the path of the file.
    EXPECT_EQ(QSettings().value("cusConPath").toString(), files.path());
    // A busy cursor set during the save must have been taken back by now, with or without a
    // warning in between.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The second and fourth rows show the precedence: with the definition incomplete, its title is
// used even when the values are out of sync as well, and the text then speaks of both. Values are
// written in the first and third rows, the two that are in sync.
const SaveCase saveCases[] = {
    {"Complete", true, true, "", "", true},
    {"ValuesNotInSync", true, false, "Custom Controller values not in sync",
     "The values of the Custom Controller you are about to save are not in sync.", false},
    {"DeviceMissing", false, true, "Incomplete Custom Controller",
     "You are saving an incomplete Custom Controller. It could not be loaded completely", true},
    {"BothIncomplete", false, false, "Incomplete Custom Controller",
     "You are saving an incomplete Custom Controller. Both the values", false},
};

INSTANTIATE_TEST_SUITE_P(Controllers, CusConSaveFlow, ::testing::ValuesIn(saveCases),
                         [](const ::testing::TestParamInfo<SaveCase> &info) { return std::string(info.param.name); });

// The remembered folder is set beforehand so that the test can tell "left alone" from "never set".
// The target lies in a subfolder "missing" that nobody creates, which makes the write fail.
TEST_F(CusConFlows, AFailedWriteIsShownAndRemembersNothing)
{
    QSettings().setValue("cusConPath", files.path());
    const std::unique_ptr<LoadedCusCon> cusCon = controller(true, true);
    const QString path = files.filePath("missing/saved.tvcd");
    prompt.saveAnswer = path;
    emitRequest(&Tebil::Cus::OverviewModel::saveRequested, cusCon.get());

    EXPECT_TRUE(log.contains(QtWarningMsg, "CusCon definitinon " + path + " couldn't be written:"));
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(prompt.questions[0].title, "Failed Saving Custom Controller");
    EXPECT_EQ(prompt.questions[0].text,
              "The Custom Controller \"Foyer: <b>A</b>\" could not be saved to " + path + ".");
    EXPECT_EQ(QSettings().value("cusConPath").toString(), files.path());

    // With no file name given, as after a cancelled file dialog, the save ends quietly: nothing
    // was attempted, so no failure is reported.
    prompt.saveAnswer.clear();
    prompt.questions.clear();
    emitRequest(&Tebil::Cus::OverviewModel::saveRequested, cusCon.get());
    EXPECT_TRUE(prompt.questions.isEmpty());
}

TEST_F(CusConFlows, EditingLoadsTheCreatorWithDefaultValuesWhenNotInSync)
{
    CusConCreatorWindow *creator = window->cusConCreator();
    ASSERT_NE(creator, nullptr);
    // The controller in sync comes first: it must open without a box, so that the single box
    // counted after the second request can belong to the one out of sync alone.
    const std::unique_ptr<LoadedCusCon> inSync = controller(true, true);
    emitRequest(&Tebil::Cus::OverviewModel::editRequested, inSync.get());
    EXPECT_TRUE(log.contains(QtDebugMsg, "Open Foyer: <b>A</b> (foyer) ..."));
    EXPECT_TRUE(prompt.boxes.isEmpty());
    EXPECT_TRUE(creator->isVisible());
    EXPECT_EQ(creator->definition().cusConId, "foyer");
    EXPECT_EQ(creator->values().ctlValues[0].value.value<Tebik::CusConGainValue>().gain, -12.0);
    // No device lists the controller, so there is no installed one to follow.
    EXPECT_EQ(creator->installedController(), nullptr);

    const std::unique_ptr<LoadedCusCon> outOfSync = controller(true, false);
    emitRequest(&Tebil::Cus::OverviewModel::editRequested, outOfSync.get());
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_TRUE(prompt.boxes[0].text.startsWith("The values of the Custom Controller you are about to clone"));
    // The -12 dB of the second controller must not get through. The creator falls back to the
    // empty values of its own definition, which also clears what the first edit had loaded.
    EXPECT_EQ(creator->values(), creator->definition().makeEmptyValues());
}

TEST_F(CusConFlows, LoadingFromFileFillsTheCreatorOrNamesTheUnreadableFile)
{
    const std::unique_ptr<LoadedCusCon> cusCon = controller(true, true);
    const QString good = files.filePath("good.tvcd");
    Tebil::Cus::writeCusConFile(cusCon->definition(), &cusCon->values(), good);
    QFile bad(files.filePath("bad.tvcd"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Well-formed JSON with a number where the definition should be, so the file passes the parser
    // and has to be refused for its content.
    bad.write("{\"CusConDefinition\": 3}");
    bad.close();

    // The unreadable file goes first, while the settings are still empty and the creator hidden.
    // After a good load, neither check below could show that the failure left them alone.
    prompt.openAnswer = bad.fileName();
    window->loadCusConFromFile();
    ASSERT_EQ(prompt.opens.size(), 1);
    EXPECT_EQ(prompt.opens[0].caption, "Create new Custom Controller from File...");
    EXPECT_EQ(prompt.opens[0].filter, "Custom Controller (*.tvcd)");
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(prompt.questions[0].title, "Unreadable Custom Controller");
    EXPECT_EQ(prompt.questions[0].text,
              "The file \"" + bad.fileName() + "\" could not be read as a Custom Controller definition.");
    EXPECT_FALSE(QSettings().contains("cusConPath"));
    EXPECT_FALSE(window->cusConCreator()->isVisible());

    prompt.openAnswer = good;
    window->loadCusConFromFile();
    // Still the Documents folder: the failed attempt did not make its folder the next starting
    // point. The good file then does, as the setting below shows.
    EXPECT_EQ(prompt.opens[1].directory, Tebik::existingUserFolder(QStandardPaths::DocumentsLocation));
    CusConCreatorWindow *creator = window->cusConCreator();
    EXPECT_TRUE(creator->isVisible());
    EXPECT_EQ(creator->definition().displayName, "Foyer: <b>A</b>");
    EXPECT_EQ(creator->values(), cusCon->values());
    EXPECT_EQ(QSettings().value("cusConPath").toString(), files.path());

    // A new controller after a loaded one must start empty and count as unchanged, so that closing
    // it right away raises no question.
    window->newCusCon();
    EXPECT_TRUE(creator->definition().controls.empty());
    EXPECT_FALSE(creator->hasUnsavedChanges());
}

TEST_F(CusConFlows, UnsavedCreatorEditsCanStopTheWindowClosing)
{
    window->newCusCon();
    CusConCreatorWindow *creator = window->cusConCreator();
    // Marks the creator as changed without a real edit; the asterisk in the title and the question
    // on closing both follow from this mark.
    creator->markDirty();
    EXPECT_EQ(creator->windowTitle(), "Custom Controller Creator*");

    prompt.answer = QStringLiteral("Cancel");
    QCloseEvent refused;
    // Sent directly and handled before the call returns, so the event itself then tells whether
    // the window agreed to close.
    QCoreApplication::sendEvent(window.get(), &refused);
    EXPECT_FALSE(refused.isAccepted());
    ASSERT_EQ(prompt.questions.size(), 1);
    EXPECT_EQ(prompt.questions[0].title, "Save Custom Controller?");
    EXPECT_EQ(prompt.questions[0].text, "Do you want to save the current editing state before closing this window?");
    EXPECT_EQ(prompt.questions[0].buttons.size(), 3);
    EXPECT_TRUE(creator->hasUnsavedChanges());

    // Discarding lets the creator go; the window then asks about its visible module windows.
    prompt.answer = QStringLiteral("Discard");
    EXPECT_TRUE(creator->queryClose());
    EXPECT_FALSE(creator->hasUnsavedChanges());
    EXPECT_EQ(creator->windowTitle(), "Custom Controller Creator");
}

// Takes three entries that replace the creator's content through the same two answers. Cancel must
// leave definition and mark untouched and stop before a file dialog opens; Discard must let the
// entry go through.
TEST_F(CusConFlows, TheCreatorsEntriesAskBeforeReplacingUnsavedEdits)
{
    const std::unique_ptr<LoadedCusCon> cusCon = controller(true, true);
    const QString good = files.filePath("good.tvcd");
    Tebil::Cus::writeCusConFile(cusCon->definition(), &cusCon->values(), good);
    prompt.openAnswer = good;

    // New, from file and edit installed: Cancel keeps the edits and asks nothing further.
    const QList<std::function<void()>> entries{
        [&] { window->newCusCon(); },
        [&] { window->loadCusConFromFile(); },
        [&] { emitRequest(&Tebil::Cus::OverviewModel::editRequested, cusCon.get()); },
    };
    CusConCreatorWindow *creator = window->cusConCreator();
    for (int i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        // Each round starts from a new, changed controller. The Discard at the end of the round
        // before left nothing unsaved, so this call asks no question of its own.
        window->newCusCon();
        creator->markDirty();
        const std::string kept = creator->definition().cusConId;
        prompt.questions.clear();
        prompt.opens.clear();
        prompt.answer = QStringLiteral("Cancel");
        entries.at(i)();
        ASSERT_EQ(prompt.questions.size(), 1);
        EXPECT_EQ(prompt.questions[0].title, "Save Custom Controller?");
        EXPECT_TRUE(prompt.opens.isEmpty());
        EXPECT_TRUE(creator->hasUnsavedChanges());
        EXPECT_EQ(creator->definition().cusConId, kept);

        prompt.answer = QStringLiteral("Discard");
        entries.at(i)();
        EXPECT_FALSE(creator->hasUnsavedChanges());
        // The file and the installed controller both carry the id "foyer". Entry 0 makes a new
        // controller, for which this test knows no id to compare with.
        if (i > 0) {
            EXPECT_EQ(creator->definition().cusConId, "foyer");
        }
    }
}

} // namespace
