// The DSP definition manager over a real scenario configuration in
// temporary installation and application-data folders: signed definition
// files written by the project-database export, the installed library's
// rows with their uninstall buttons, and every answer of the check.

#include "zuv/tools/definitions/dddmanagerwindow.h"
#include "zuv/tools/definitions/descriptionfilemanagerdelegate.h"

#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/scenario/devices/devicesmodel.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/speakerdefs/libraries/dsplibrary.h"
#include "tebil/speakerdefs/systems/scenarioobjectinterfaces.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/util/filenames.h"
#include "tebik/widgets/prompt.h"

#include "archivefixture.h"
#include "definitionfiles.h"

#include <QAbstractButton>
#include <QFile>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using DefinitionFiles::Definition;
using Zuv::Dad::DddManagerWindow;

namespace {

//! Records the boxes the managers show and answers them with a button text.
class ManagerPrompt : public Tebik::Prompt
{
public:
    struct Box
    {
        QMessageBox::Icon icon;
        QString title, text;
        Qt::TextFormat format;
        QStringList buttons;
    };

    ManagerPrompt() { install(this); }
    ~ManagerPrompt() override { install(nullptr); }

    QAbstractButton *exec(QMessageBox &box) override
    {
        Box shown{box.icon(), box.windowTitle(), box.text(), box.textFormat(), {}};
        QAbstractButton *chosen = nullptr;
        for (QAbstractButton *button : box.buttons()) {
            shown.buttons << button->text();
            if (button->text() == answer)
                chosen = button;
        }
        boxes.append(shown);
        return chosen;
    }
    QString getOpenFileName(QWidget *, const QString &caption, const QString &directory,
                            const QString &filter) override
    {
        asked << caption << directory << filter;
        return chosenFile;
    }

    QList<Box> boxes;
    QStringList asked;
    QString answer;
    QString chosenFile;
};

class ScenarioDevices : public Tebil::DeviceTypeUsageInterface
{
public:
    bool hasDeviceWithTypeIdText(const QString &text) const override { return used.contains(text); }
    QStringList used;
};

Definition amp(int modelId, int revision = 1, const QStringList &presets = {QStringLiteral("One"), QStringLiteral("Two")},
               const QString &name = QStringLiteral("Amp"))
{
    Definition d;
    d.modelId = modelId;
    d.revision = revision;
    d.presets = presets;
    d.modelName = name;
    return d;
}

QString typeIdText(int modelId)
{
    return QStringLiteral("0x04:002a:%1").arg(modelId, 4, 16, QLatin1Char('0'));
}

// A built-in definition of model 1 and an installed one of model 2, "Am<p>".
class DddManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings().remove(QLatin1String(DddManagerWindow::lastFileKey));
        for (const char *folder : {"presetlib", "demo-projects", "power_amp_library"})
            QDir(installation.path()).mkpath(QString::fromLatin1(folder));
        QDir(appData.path()).mkpath(QStringLiteral("speaker_library"));
        QDir(appData.path()).mkpath(QStringLiteral("amp_library"));
        DefinitionFiles::writeDefinition(installation.filePath(QStringLiteral("demo-projects/builtin.ddd")), amp(1));
        DefinitionFiles::writeDefinition(appData.filePath(QStringLiteral("amp_library/0x04_002a_0002")),
                                         amp(2, 3, {QStringLiteral("One"), QStringLiteral("Two")},
                                             QStringLiteral("Am<p>")));
        configuration = std::make_unique<Tebil::ScenarioConfiguration>(
            &ArchiveFixture::repository(), QDir(appData.path()), QDir(installation.path()), nullptr,
            builtInSpeakers.path());
        scenario = Tebil::ScenarioDbManager::createWorkingDb(*configuration);
        library()->setDeviceModel(&devices);
        window = std::make_unique<DddManagerWindow>(library(), scenario.get());
    }
    void TearDown() override
    {
        window.reset();
        scenario.reset();
        configuration.reset();
        QSettings().remove(QLatin1String(DddManagerWindow::lastFileKey));
    }

    Tebil::DspLibrary *library() const { return configuration->dspLibrary(); }
    QString file(const Definition &definition, bool tamper = false)
    {
        const QString path = files.filePath(QStringLiteral("file%1.ddd").arg(count++));
        DefinitionFiles::writeDefinition(path, definition, tamper);
        return path;
    }
    int revisionOf(int modelId) const
    {
        const int row = library()->rowOf(typeIdText(modelId));
        return row < 0 ? -1 : library()->index(row, Tebil::DspLibrary::RevisionColumn).data().toInt();
    }
    QTableView *table() const { return window->findChild<QTableView *>(QStringLiteral("dddTable")); }
    QPushButton *uninstallButton(int row) const
    {
        return qobject_cast<QPushButton *>(table()->indexWidget(library()->index(row, 4)));
    }

    QTemporaryDir installation;
    QTemporaryDir appData;
    QTemporaryDir builtInSpeakers;
    QTemporaryDir files;
    int count = 0;
    ScenarioDevices devices;
    ManagerPrompt prompt;
    std::unique_ptr<Tebil::ScenarioConfiguration> configuration;
    Tebil::ScenarioDbManagerPtr scenario;
    std::unique_ptr<DddManagerWindow> window;
};

struct Refusal
{
    const char *name;
    std::function<Definition()> definition;
    bool tamper;
    const char *title;
    const char *text;
};

class DddRefusal : public DddManager, public ::testing::WithParamInterface<Refusal>
{
};

} // namespace

TEST_F(DddManager, TheFormShowsTheLibraryWithColumnsFittingTheirTextsAndAnUninstallButtonPerRow)
{
    EXPECT_EQ(window->objectName(), QStringLiteral("Zuv__Dad__DddManagerWindow"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("DSP Definition Manager"));
    EXPECT_TRUE(window->property("joinWithAbove").toBool());
    ASSERT_TRUE(table());
    EXPECT_EQ(table()->model(), library());
    EXPECT_TRUE(qobject_cast<Zuv::Sui::DescriptionFileManagerDelegate *>(table()->itemDelegate()));
    // Every column shows its header and its texts whole; the presets take what is left.
    QHeaderView *header = table()->horizontalHeader();
    for (int column : {0, 1, 2, 4})
        EXPECT_EQ(header->sectionResizeMode(column), QHeaderView::ResizeToContents) << column;
    EXPECT_EQ(header->sectionResizeMode(3), QHeaderView::Stretch);
    EXPECT_FALSE(table()->verticalHeader()->isVisible());

    devices.used = QStringList{typeIdText(2)};
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_EQ(library()->rowCount(), 2);
    QPushButton *builtIn = uninstallButton(0);
    QPushButton *installed = uninstallButton(1);
    ASSERT_TRUE(builtIn && installed);
    EXPECT_EQ(builtIn->toolTip(),
              QStringLiteral("DSP Definition belongs to this software packet and cannot be uninstalled"));
    EXPECT_FALSE(builtIn->isEnabled());
    EXPECT_EQ(installed->toolTip(), QStringLiteral("DSP Definition is currently in use"));
    EXPECT_FALSE(installed->isEnabled());
    EXPECT_EQ(installed->iconSize(), QSize(32, 32));
    EXPECT_TRUE(installed->text().isEmpty());

    // Repainting reuses the button and refreshes it from the model.
    devices.used.clear();
    table()->viewport()->update();
    ASSERT_TRUE(QTest::qWaitFor([&] { return installed->isEnabled(); }, 2000));
    EXPECT_EQ(uninstallButton(1), installed);
    EXPECT_EQ(installed->toolTip(), QStringLiteral("Click to uninstall"));
}

TEST_F(DddManager, UninstallingAsksAndOnlyTheUninstallButtonRemovesTheDefinition)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    QPushButton *button = uninstallButton(1);
    ASSERT_TRUE(button && button->isEnabled());

    prompt.answer = QStringLiteral("Cancel");
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(prompt.boxes.size(), 1);
    const ManagerPrompt::Box &box = prompt.boxes.at(0);
    EXPECT_EQ(box.icon, QMessageBox::Question);
    EXPECT_EQ(box.title, QStringLiteral("Uninstall DSP Definition"));
    EXPECT_EQ(box.text, QStringLiteral("Click \"Uninstall\" in order to irrevocably remove the DSP definition for "
                                       "\"Am<p>\" from your system."));
    EXPECT_EQ(box.format, Qt::PlainText);
    EXPECT_EQ(box.buttons, (QStringList{QStringLiteral("Uninstall Am<p>"), QStringLiteral("Cancel")}));
    EXPECT_EQ(library()->rowCount(), 2);

    prompt.answer = QStringLiteral("Uninstall Am<p>");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(library()->rowCount(), 1);
    EXPECT_EQ(library()->rowOf(typeIdText(2)), -1);

    // An id no row carries names nothing and asks nothing.
    window->uninstall(QStringLiteral("0x04:002a:0063"));
    EXPECT_EQ(prompt.boxes.size(), 2);
}

TEST_P(DddRefusal, ShowsTheErrorAndInstallsNothing)
{
    const QString path = GetParam().definition ? file(GetParam().definition(), GetParam().tamper)
                                               : files.filePath(QStringLiteral("garbage.ddd"));
    if (!GetParam().definition) {
        QFile garbage(path);
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write("not a definition database");
    }
    // A device of the scenario runs the installed model 2.
    devices.used = QStringList{typeIdText(2)};
    ASSERT_GE(scenario->devicesModel()->addAmplifier(0x2a, 0, 2, 4, QStringLiteral("Amp"),
                                                     Tebik::PresetInfoList::Index()),
              0);
    QSettings().setValue(QLatin1String(DddManagerWindow::lastFileKey), QStringLiteral("before"));
    prompt.chosenFile = path;
    window->installDdd(window.get());
    ASSERT_EQ(prompt.boxes.size(), 1);
    const ManagerPrompt::Box &box = prompt.boxes.at(0);
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(box.title, QString::fromUtf8(GetParam().title));
    EXPECT_EQ(box.text, QString::fromUtf8(GetParam().text));
    EXPECT_EQ(library()->rowCount(), 2);
    EXPECT_EQ(revisionOf(2), 3);
    EXPECT_EQ(QSettings().value(QLatin1String(DddManagerWindow::lastFileKey)).toString(), QStringLiteral("before"));
}

INSTANTIATE_TEST_SUITE_P(
    DddManager, DddRefusal,
    ::testing::Values(
        Refusal{"NoDatabase", nullptr, false, "DDD not readable", "Sorry, but I cannot read the selected DDD."},
        Refusal{"Tampered", [] { return amp(5); }, true, "DDD corrupt",
                "The signature of the DDD file could not be verified."},
        Refusal{"NoModelId", [] { return amp(65535); }, false, "DDD without model id",
                "The DDD file is not assigned to a model id, so it names no DSP model to install. Export the project "
                "from the Designer for a vendor that has model ids of its own."},
        Refusal{"NoVendor",
                [] {
                    Definition d = amp(5);
                    d.vendorId = 255;
                    return d;
                },
                false, "Error Installing DDD",
                "The DDD you are trying to import is not compatible with this application version."},
        Refusal{"BuiltIn", [] { return amp(1, 9); }, false, "DDD Fixed in Application",
                "The definition for this DSP model is hard-wired in this application and cannot be replaced like "
                "this. Please update the software instead."},
        Refusal{"NotStandalone",
                [] {
                    Definition d = amp(5);
                    d.standalone = false;
                    return d;
                },
                false, "DDD no Standalone Device",
                "The DDD file does not represent a standalone amplifer and cannot be imported by this application "
                "version."},
        Refusal{"BreaksAUsedDefinition", [] { return amp(2, 4, {QStringLiteral("One")}); }, false,
                "DDD Breaks Compatibility with Current Scenario",
                "The DDD you are trying to install removes or redefines Base Presets for devices that are currently "
                "in use. In order to import it, please first remove these devices manually or start with an empty "
                "project."}),
    [](const ::testing::TestParamInfo<Refusal> &info) { return std::string(info.param.name); });

TEST_F(DddManager, ANewDefinitionInstallsWithoutAQuestionAndRemembersTheFile)
{
    const QString path = file(amp(5));
    prompt.chosenFile = path;
    window->installDdd(window.get());
    EXPECT_TRUE(prompt.boxes.isEmpty());
    ASSERT_EQ(prompt.asked.size(), 3);
    EXPECT_EQ(prompt.asked.at(0), QStringLiteral("Install DSP Definition ..."));
    EXPECT_EQ(prompt.asked.at(1), Tebik::existingUserFolder(QStandardPaths::DocumentsLocation));
    EXPECT_EQ(prompt.asked.at(2), QStringLiteral("Device Definition Data (*.ddd)"));
    EXPECT_EQ(library()->rowCount(), 3);
    EXPECT_EQ(revisionOf(5), 1);
    EXPECT_EQ(QSettings().value(QLatin1String(DddManagerWindow::lastFileKey)).toString(), path);

    // The next dialog starts there; a cancelled one changes nothing.
    prompt.chosenFile.clear();
    window->installDdd(window.get());
    EXPECT_EQ(prompt.asked.at(4), path);
    EXPECT_TRUE(prompt.boxes.isEmpty());
    EXPECT_FALSE(window->verifyAndInstall(QString(), window.get()));
}

TEST_F(DddManager, ReplacingAnInstalledRevisionAsksAndOnlyOkInstalls)
{
    struct Case
    {
        int revision;
        QStringList presets;
        QMessageBox::Icon icon;
        Qt::TextFormat format;
        const char *text;
    };
    const QStringList same{QStringLiteral("One"), QStringLiteral("Two")};
    const Case cases[] = {
        {3, same, QMessageBox::Question, Qt::PlainText,
         "The same DSP definition for \"Am<p>\" (Id: 0x04:002a:0002) seems to be already installed. Do you want to "
         "reinstall it?"},
        {2, same, QMessageBox::Warning, Qt::RichText,
         "A <i>newer</i> revision of the DSP Definition for \"Am&lt;p&gt;\" (Id: 0x04:002a:0002) is already "
         "installed. Do you want to replace it by the older version?"},
        {4, {QStringLiteral("One")}, QMessageBox::Warning, Qt::PlainText,
         "The version you are about to install breaks compatibility with the previously installed version of the DSP "
         "Definition for \"Am<p>\" (Id: 0x04:002a:0002). Scenarios built with the old version will become invalid. "
         "Do you want to go on installing?"},
        {2, {QStringLiteral("Two")}, QMessageBox::Warning, Qt::RichText,
         "The version you are about to install breaks compatibility with the previously installed (but "
         "<i>newer</i>) version of the DSP Definition for \"Am&lt;p&gt;\" (Id: 0x04:002a:0002). Scenarios built "
         "with the previously installed version will become invalid. Do you want to go on installing?"},
        {3, {QStringLiteral("Two"), QStringLiteral("One")}, QMessageBox::Warning, Qt::PlainText,
         "The version you are about to install breaks compatibility with the previously installed (older) version of "
         "the DSP Definition for \"Am<p>\" (Id: 0x04:002a:0002), despite both having the same revision number. "
         "Scenarios built with the previously installed version will become invalid. Do you want to go on "
         "installing?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        const QString path = file(amp(2, c.revision, c.presets, QStringLiteral("Am<p>")));
        prompt.boxes.clear();
        prompt.answer = QStringLiteral("Cancel");
        EXPECT_FALSE(window->verifyAndInstall(path, window.get()));
        ASSERT_EQ(prompt.boxes.size(), 1);
        const ManagerPrompt::Box &box = prompt.boxes.at(0);
        EXPECT_EQ(box.icon, c.icon);
        EXPECT_EQ(box.title, QStringLiteral("Replace Installed DSP Definition?"));
        EXPECT_EQ(box.text, QString::fromUtf8(c.text));
        EXPECT_EQ(box.format, c.format);
        EXPECT_EQ(box.buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
        EXPECT_EQ(revisionOf(2), 3) << "Cancel installs nothing";

        prompt.answer = QStringLiteral("OK");
        EXPECT_TRUE(window->verifyAndInstall(path, window.get()));
        EXPECT_EQ(revisionOf(2), c.revision);
        // Back to the starting point for the next case.
        library()->install(file(amp(2, 3, same, QStringLiteral("Am<p>"))), typeIdText(2));
    }
}
