#pragma once
// A working scenario with its project manager, settings in a temporary
// folder, and a prompt that answers the project dialogs from a script and
// records every box it was shown.

#include "listenerobjectsfixture.h"
#include "testutil.h"

#include "tebik/widgets/prompt.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/file/systemprojectmanager.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <functional>
#include <memory>

namespace DaduiProjectTest {

class ScriptedPrompt : public Tebik::Prompt
{
public:
    struct Box
    {
        QString kind; // "critical", "warning" or the icon of a built box ("question", "warningBox")
        QString title, text;
        Qt::TextFormat format = Qt::AutoText;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };

    //! Answers of the built boxes, in order; NoButton (or none left) closes the box like Escape.
    QList<QMessageBox::StandardButton> answers;
    //! Answers of the file dialogs, in order; none left or empty is a cancel.
    QStringList files;
    QStringList fileCaptions, fileDirectories;
    QList<Box> boxes;
    std::function<int(QDialog &)> dialogHandler;

    ScriptedPrompt() { Tebik::Prompt::install(this); }
    ~ScriptedPrompt() override { Tebik::Prompt::install(nullptr); }

    void critical(QWidget *, const QString &title, const QString &text, Qt::TextFormat format) override
    {
        boxes.append({QStringLiteral("critical"), title, text, format, QMessageBox::Ok, QMessageBox::NoButton});
    }
    void warning(QWidget *, const QString &title, const QString &text, Qt::TextFormat format) override
    {
        boxes.append({QStringLiteral("warning"), title, text, format, QMessageBox::Ok, QMessageBox::NoButton});
    }
    QAbstractButton *exec(QMessageBox &box) override
    {
        const QString kind = box.icon() == QMessageBox::Question ? QStringLiteral("question")
                             : box.icon() == QMessageBox::Warning ? QStringLiteral("warningBox")
                                                                  : QStringLiteral("other");
        boxes.append({kind, box.windowTitle(), box.text(), box.textFormat(), box.standardButtons(),
                      box.defaultButton() ? box.standardButton(box.defaultButton()) : QMessageBox::NoButton});
        const QMessageBox::StandardButton answer = answers.isEmpty() ? QMessageBox::NoButton : answers.takeFirst();
        return answer == QMessageBox::NoButton ? nullptr : box.button(answer);
    }
    QString getSaveFileName(QWidget *, const QString &caption, const QString &directory, const QString &filter,
                            QString *selectedFilter) override
    {
        fileCaptions << caption;
        fileDirectories << directory;
        if (selectedFilter)
            *selectedFilter = filter;
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    QString getOpenFileName(QWidget *, const QString &caption, const QString &directory, const QString &) override
    {
        fileCaptions << caption;
        fileDirectories << directory;
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    int execDialog(QDialog &dialog) override
    {
        if (dialogHandler)
            return dialogHandler(dialog);
        dialog.reject();
        return dialog.result();
    }

    QStringList titles() const
    {
        QStringList result;
        for (const Box &box : boxes)
            result << box.title;
        return result;
    }
};

//! Settings go to an INI file of a temporary folder for the life of the fixture.
class ProjectSettings
{
public:
    ProjectSettings()
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("zuv-tests"));
        QCoreApplication::setApplicationName(QStringLiteral("dadui-project"));
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        QSettings().clear();
    }
    QTemporaryDir dir;
};

class ProjectTest : public ScenarioDbTest::ListenerObjectsTest
{
protected:
    ProjectTest()
    {
        spm = std::make_unique<Tebil::SystemProjectManager>(manager.get());
        // Building the fixture's rows counts as a change; the tests start from a saved state.
        spm->setProjectDirty(false);
    }
    ~ProjectTest() override { spm.reset(); }

    //! A project file of the working scenario in the projects folder.
    QString project(const QString &fileName)
    {
        const QString path = projects.filePath(fileName);
        // Writing a copy stamps the scenario row, which counts as a change; the copy leaves the state as it was.
        const bool dirty = spm->projectDirty();
        EXPECT_TRUE(manager->writeProject(path));
        spm->setProjectDirty(dirty);
        return path;
    }

    Tebil::Scenario *scenario() const { return manager->scenario(); }

    ProjectSettings settings;
    QTemporaryDir projects;
    ScriptedPrompt prompt;
    std::unique_ptr<Tebil::SystemProjectManager> spm;
};

} // namespace DaduiProjectTest
