// The speaker definition manager over a real scenario configuration in
// temporary folders: archives written with the speaker definition tests'
// fixtures, verified on the global thread pool, installed into and removed
// from the application-data folder, with every box answered by the prompt.

#include "zuv/tools/definitions/dsdmanagerwindow.h"
#include "zuv/tools/definitions/descriptionfilemanagerdelegate.h"

#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/speakerdefs/libraries/dsdfilesmodel.h"
#include "tebil/speakerdefs/libraries/properspeakerlibrary.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/util/filenames.h"
#include "tebik/widgets/overlays/extendedbusyanimation.h"
#include "tebik/widgets/prompt.h"

#include "archivefixture.h"
#include "installeddefinitions.h"
#include "logcapture.h"
#include "waituntil.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using Zuv::Dad::DsdManagerWindow;
using namespace InstalledDefinitions;

namespace {

class DsdPrompt : public Tebik::Prompt
{
public:
    struct Box
    {
        QMessageBox::Icon icon;
        QString title, text;
        Qt::TextFormat format;
        QStringList buttons;
        //! Whether a busy overlay was showing while the box was up.
        bool overlayShown;
    };

    DsdPrompt() { install(this); }
    ~DsdPrompt() override { install(nullptr); }

    QAbstractButton *exec(QMessageBox &box) override
    {
        Box shown{box.icon(), box.windowTitle(), box.text(), box.textFormat(), {}, overlayShowing()};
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
    bool overlayShowing() const
    {
        if (!caller)
            return false;
        for (const Tebik::ExtendedBusyAnimation *overlay : caller->findChildren<Tebik::ExtendedBusyAnimation *>()) {
            if (overlay->isBusy())
                return true;
        }
        return false;
    }

    QList<Box> boxes;
    QStringList asked;
    QString answer;
    QString chosenFile;
    QWidget *caller = nullptr;
};

// Installed: "aa" version 3 and "zz" version 5, each holding crossover presets.
class DsdManager : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings().remove(QLatin1String(DsdManagerWindow::lastFileKey));
        for (const char *folder : {"presetlib", "demo-projects", "power_amp_library"})
            QDir(installation.path()).mkpath(QString::fromLatin1(folder));
        QDir(appData.path()).mkpath(QStringLiteral("speaker_library"));
        writeDefinition(installed(QStringLiteral("aa")), definition(QStringLiteral("aa"), 3),
                        presets({QStringLiteral("P1"), QStringLiteral("<P3>")}));
        writeDefinition(installed(QStringLiteral("zz")), definition(QStringLiteral("zz"), 5),
                        presets({QStringLiteral("P9")}));
        configuration = std::make_unique<Tebil::ScenarioConfiguration>(
            &ArchiveFixture::repository(), QDir(appData.path()), QDir(installation.path()), nullptr,
            builtInSpeakers.path());
        scenario = Tebil::ScenarioDbManager::createWorkingDb(*configuration);
        window = std::make_unique<DsdManagerWindow>(library(), scenario.get());
        caller.resize(400, 300);
        prompt.caller = &caller;
    }
    void TearDown() override
    {
        window.reset();
        scenario.reset();
        configuration.reset();
        QSettings().remove(QLatin1String(DsdManagerWindow::lastFileKey));
    }

    static QList<ArchiveFixture::Entry> presets(const QStringList &names)
    {
        ArchiveFixture::DddOptions options;
        options.xoverPresets = names;
        return {{QStringLiteral("presets.ddd"), ArchiveFixture::makeDdd(options)}};
    }
    QString installed(const QString &id) const { return appData.filePath(QStringLiteral("speaker_library/") + id); }
    Tebil::SpeakerLibraryModel *library() const { return configuration->speakerLibraryModel(); }
    int versionOf(const QString &id) const
    {
        const Tebil::DsdInfo::Entry entry = library()->library()->dsdInfoFor(id);
        return entry.dsdId == id ? entry.version : -1;
    }
    QString archive(const QJsonObject &descriptor, const QList<ArchiveFixture::Entry> &more = {})
    {
        const QString path = files.filePath(QStringLiteral("file%1.tvsd").arg(count++));
        writeDefinition(path, descriptor, more);
        return path;
    }
    //! Runs the installation from the caller window until its overlay is gone.
    void verify(const QString &path)
    {
        DsdManagerWindow::verifyAndInstall(window.get(), path, &caller);
        ASSERT_TRUE(ZuvTest::waitUntil(
            [&] { return caller.findChildren<Tebik::ExtendedBusyAnimation *>().isEmpty(); }, 30000));
    }
    QTableView *table() const { return window->findChild<QTableView *>(QStringLiteral("dsdTable")); }

    QTemporaryDir installation;
    QTemporaryDir appData;
    QTemporaryDir builtInSpeakers;
    QTemporaryDir files;
    int count = 0;
    DsdPrompt prompt;
    //! A main window, as the windows that install definitions are; its status bar tells what was done.
    QMainWindow caller;
    std::unique_ptr<Tebil::ScenarioConfiguration> configuration;
    Tebil::ScenarioDbManagerPtr scenario;
    std::unique_ptr<DsdManagerWindow> window;
};

} // namespace

TEST_F(DsdManager, TheFormListsTheInstalledDefinitionsWithoutTheOriginColumnOfAPackageWithoutFactoryLibraries)
{
    EXPECT_EQ(window->objectName(), QStringLiteral("Zuv__Dad__DsdManagerWindow"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Speaker Definition Manager"));
    ASSERT_TRUE(table());
    EXPECT_EQ(table()->model(), window->tableModel());
    EXPECT_EQ(table()->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(qobject_cast<Zuv::Sui::DescriptionFileManagerDelegate *>(table()->itemDelegate()));
    ASSERT_EQ(window->tableModel()->rowCount(), 2);
    QHeaderView *header = table()->horizontalHeader();
    // Names, headers ("Uninstall") and the button are never cut to a fixed width.
    for (int column : {0, 1, 2, 4, 5})
        EXPECT_EQ(header->sectionResizeMode(column), QHeaderView::ResizeToContents) << column;
    EXPECT_EQ(header->sectionResizeMode(3), QHeaderView::Stretch);
    EXPECT_FALSE(QDir(QStringLiteral(":/vendor")).exists(QStringLiteral("speaker_library")));
    EXPECT_TRUE(header->isSectionHidden(4));
    EXPECT_FALSE(header->isSectionHidden(5));

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto *button = qobject_cast<QPushButton *>(table()->indexWidget(window->tableModel()->index(1, 5)));
    ASSERT_TRUE(button);
    EXPECT_EQ(button->toolTip(), QStringLiteral("Click to uninstall"));
    ASSERT_TRUE(button->isEnabled());

    prompt.answer = QStringLiteral("Cancel");
    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_EQ(prompt.boxes.at(0).title, QStringLiteral("Uninstall Speaker Definition"));
    EXPECT_EQ(prompt.boxes.at(0).icon, QMessageBox::Question);
    EXPECT_EQ(prompt.boxes.at(0).text, QStringLiteral("Click \"Uninstall\" in order to irrevocably remove the speaker "
                                                      "definition Minimal from your system."));
    EXPECT_EQ(prompt.boxes.at(0).buttons, (QStringList{QStringLiteral("Uninstall Minimal"), QStringLiteral("Cancel")}));
    EXPECT_EQ(versionOf(QStringLiteral("zz")), 5);
    prompt.answer = QStringLiteral("Uninstall Minimal");
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(versionOf(QStringLiteral("zz")), -1);
    EXPECT_EQ(window->tableModel()->rowCount(), 1);
}

TEST_F(DsdManager, TheChosenFileIsRememberedAtOnceAndANewDefinitionIsImportedUnderTheOverlay)
{
    const QString path = archive(definition(QStringLiteral("new")));
    prompt.chosenFile = path;
    QString importCaption;
    QCursor *importCursor = nullptr;
    QObject::connect(library(), &QAbstractItemModel::modelAboutToBeReset, &caller, [&] {
        const auto overlays = caller.findChildren<Tebik::ExtendedBusyAnimation *>();
        importCaption = overlays.isEmpty() ? QStringLiteral("no overlay") : overlays.first()->text();
        importCursor = QApplication::overrideCursor();
        if (importCursor) {
            EXPECT_EQ(importCursor->shape(), Qt::WaitCursor);
        }
    });

    DsdManagerWindow::installDsd(window.get(), &caller);
    ASSERT_EQ(prompt.asked.size(), 3);
    EXPECT_EQ(prompt.asked.at(0), QStringLiteral("Install Speaker Definition..."));
    EXPECT_EQ(prompt.asked.at(1), Tebik::existingUserFolder(QStandardPaths::DocumentsLocation));
    EXPECT_EQ(prompt.asked.at(2), QStringLiteral("tarvos speaker definition (*.tvsd)"));
    EXPECT_EQ(QSettings().value(QLatin1String(DsdManagerWindow::lastFileKey)).toString(), path)
        << "stored before the verification ends";
    const auto overlays = caller.findChildren<Tebik::ExtendedBusyAnimation *>();
    ASSERT_EQ(overlays.size(), 1);
    EXPECT_EQ(overlays.first()->text(), QStringLiteral("Validating TVSD..."));
    EXPECT_TRUE(overlays.first()->isBusy());

    ASSERT_TRUE(ZuvTest::waitUntil([&] { return caller.findChildren<Tebik::ExtendedBusyAnimation *>().isEmpty(); },
                                   30000));
    EXPECT_TRUE(prompt.boxes.isEmpty());
    EXPECT_EQ(versionOf(QStringLiteral("new")), 3);
    EXPECT_EQ(importCaption, QStringLiteral("Importing TVSD..."));
    EXPECT_TRUE(importCursor);
    EXPECT_FALSE(QApplication::overrideCursor()) << "the wait cursor is restored";
    EXPECT_EQ(window->tableModel()->rowCount(), 3);
    EXPECT_EQ(caller.statusBar()->currentMessage(), QStringLiteral("Speaker definition \"file0.tvsd\" installed."));
}

TEST_F(DsdManager, EveryConflictIsListedInOneBoxAndNothingIsInstalled)
{
    prompt.chosenFile = archive(definition(QStringLiteral("new")),
                                presets({QStringLiteral("P1"), QStringLiteral("<P3>"), QStringLiteral("P9")}));
    DsdManagerWindow::installDsd(window.get(), &caller);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return caller.findChildren<Tebik::ExtendedBusyAnimation *>().isEmpty(); },
                                   30000));
    ASSERT_EQ(prompt.boxes.size(), 1);
    const DsdPrompt::Box &box = prompt.boxes.at(0);
    EXPECT_EQ(box.icon, QMessageBox::Critical);
    EXPECT_EQ(box.title, QStringLiteral("Speaker Definition Conflict"));
    EXPECT_EQ(box.format, Qt::RichText);
    EXPECT_EQ(box.text, QStringLiteral("<p>The tarvos speaker definition you are trying to import contains definitions "
                                       "that are conflicting with others that are currently installed:</p><ul>"
                                       "<li>Preset: ..P1 already found in aa</li>"
                                       "<li>Preset: ..&lt;P3&gt; already found in aa</li>"
                                       "<li>Preset: ..P9 already found in zz</li></ul>"));
    EXPECT_FALSE(box.overlayShown) << "the overlay is hidden before the box";
    EXPECT_EQ(versionOf(QStringLiteral("new")), -1);
    EXPECT_TRUE(caller.statusBar()->currentMessage().isEmpty()) << "nothing was installed";
    EXPECT_EQ(QSettings().value(QLatin1String(DsdManagerWindow::lastFileKey)).toString(), prompt.chosenFile)
        << "the refused file is remembered too";
}

TEST_F(DsdManager, TheDefaultPresetLibraryIsNeverReplacedByACustomDefinition)
{
    verify(archive(definition(QStringLiteral("generic.preset_lib"), 9)));
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_EQ(prompt.boxes.at(0).title, QStringLiteral("Failed Installing TVSD"));
    EXPECT_EQ(prompt.boxes.at(0).text, QStringLiteral("The default preset lib cannot be overridden by a custom TVSD."));
    EXPECT_EQ(versionOf(QStringLiteral("generic.preset_lib")), -1);
}

TEST_F(DsdManager, ReplacingAnEqualOrNewerVersionAsksAndCancelLeavesTheDefinition)
{
    struct Case
    {
        int version;
        const char *text;
    };
    const Case cases[] = {
        {5, "This speaker definition seems to be already installed. Do you want to overwrite it with %1?"},
        {4, "A newer version of this speaker definition is already installed. Do you want to replace it with %1?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        const QString path = archive(definition(QStringLiteral("zz"), c.version), presets({QStringLiteral("P9")}));
        prompt.boxes.clear();
        prompt.answer = QStringLiteral("Cancel");
        verify(path);
        ASSERT_EQ(prompt.boxes.size(), 1);
        const DsdPrompt::Box &box = prompt.boxes.at(0);
        EXPECT_EQ(box.icon, QMessageBox::Question);
        EXPECT_EQ(box.title, QStringLiteral("Replace Installed Speaker Definition?"));
        EXPECT_EQ(box.text, QString::fromUtf8(c.text).arg(path));
        EXPECT_EQ(box.format, Qt::PlainText);
        EXPECT_EQ(box.buttons, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
        EXPECT_FALSE(box.overlayShown);
        EXPECT_EQ(versionOf(QStringLiteral("zz")), 5);

        prompt.boxes.clear();
        prompt.answer = QStringLiteral("OK");
        verify(path);
        EXPECT_EQ(prompt.boxes.size(), 1);
        EXPECT_EQ(versionOf(QStringLiteral("zz")), c.version);
        // Back to version 5 for the next case.
        ASSERT_TRUE(library()->install(archive(definition(QStringLiteral("zz"), 5), presets({QStringLiteral("P9")})),
                                       DsdId::Dsd(QStringLiteral("zz"))));
    }
}

TEST_F(DsdManager, AConfirmedReplacementTheLibraryRefusesIsReported)
{
    const QString path = archive(definition(QStringLiteral("zz"), 5), presets({QStringLiteral("P9")}));
    // The library cannot write its folder any more.
    ASSERT_TRUE(QDir(appData.filePath(QStringLiteral("speaker_library"))).removeRecursively());
    ASSERT_TRUE(QFile(appData.filePath(QStringLiteral("speaker_library"))).open(QIODevice::WriteOnly));
    prompt.answer = QStringLiteral("OK");
    verify(path);
    ASSERT_EQ(prompt.boxes.size(), 2);
    EXPECT_EQ(prompt.boxes.at(1).icon, QMessageBox::Critical);
    EXPECT_EQ(prompt.boxes.at(1).title, QStringLiteral("Failed Installing TVSD"));
    EXPECT_EQ(prompt.boxes.at(1).text, QStringLiteral("An error occurred while trying to install %1.").arg(path));
    EXPECT_FALSE(QApplication::overrideCursor());
}

TEST_F(DsdManager, ArchivesThatCannotBeVerifiedEndWithAnErrorAndADebugLineNamingTheState)
{
    struct Case
    {
        const char *state;
        std::function<QString()> file;
        const char *text;
    };
    const Case cases[] = {
        {"FileNotFound", [&] { return files.filePath(QStringLiteral("missing.tvsd")); },
         "The TVSD file could not be verified successfully."},
        {"Unreadable",
         [&] {
             QJsonObject d = definition(QStringLiteral("new"));
             d.remove(QStringLiteral("speaker_systems"));
             return archive(d);
         },
         "The TVSD file could not be verified successfully."},
        {nullptr,
         [&] {
             QJsonObject d = definition(QStringLiteral("new"));
             d["format_version"] = 5;
             return archive(d);
         },
         "The tarvos speaker definition you are trying to import is not compatible with this application version."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        prompt.boxes.clear();
        ZuvTest::LogCapture log;
        const QString path = c.file();
        verify(path);
        ASSERT_EQ(prompt.boxes.size(), 1);
        EXPECT_EQ(prompt.boxes.at(0).icon, QMessageBox::Critical);
        EXPECT_EQ(prompt.boxes.at(0).title, QStringLiteral("Error Installing Speaker Definition"));
        EXPECT_EQ(prompt.boxes.at(0).text, QString::fromUtf8(c.text));
        if (c.state) {
            EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("Verify result: \"%1\" -> %2").arg(path, QLatin1String(c.state))))
                << log.lines().join(QLatin1Char('\n')).toStdString();
        }
    }
    EXPECT_EQ(window->tableModel()->rowCount(), 2);
}

TEST_F(DsdManager, ACancelledVerificationIsReportedOnce)
{
    QJsonObject d = definition(QStringLiteral("new"));
    QJsonObject component = speakerComponent(QStringLiteral("~.box"));
    component["element"] = QJsonObject{{"type", "measured"},   {"measurement", "m"}, {"filter", QJsonArray{"bypass"}},
                                       {"max_power_aes", 200}, {"impedance", 8}};
    d["speaker_components"] = QJsonArray{component};
    d["measurements"] = QJsonArray{QJsonObject{{"measurement_id", "m"},  {"symmetry", "axial"},
                                               {"angle_step_h_deg", 90}, {"angle_v_deg", 0},
                                               {"measurement_voltage", 1.0}, {"spk_dir", "missing"}}};
    ZuvTest::LogCapture log;
    const QString path = archive(d);
    verify(path);
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !prompt.boxes.isEmpty(); }, 10000));
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_EQ(prompt.boxes.at(0).title, QStringLiteral("Error Installing Speaker Definition"));
    EXPECT_EQ(prompt.boxes.at(0).text, QStringLiteral("Failed to verify the %1 file.").arg(path));
    EXPECT_FALSE(prompt.boxes.at(0).overlayShown);
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("Verify file failed:")), 1);
    EXPECT_EQ(versionOf(QStringLiteral("new")), -1);
}
