#pragma once
// A Designer model with its project management over a window, the settings
// in a temporary INI file, and a prompt that answers boxes and file dialogs
// from a script while it records them.

#include "zuv/designer/project/projectmanagementui.h"

#include "tebik/widgets/prompt.h"

#include "../../tebil/designer/presetmanagerfixture.h"

#include <QAbstractButton>
#include <QDialog>
#include <QList>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <functional>
#include <memory>

namespace DesignerTest {

class ScriptedPrompt : public Tebik::Prompt
{
public:
    struct Box
    {
        QString kind;
        QString title;
        QString text;
        Qt::TextFormat format = Qt::PlainText;
    };

    void critical(QWidget *, const QString &title, const QString &text, Qt::TextFormat format) override
    {
        boxes.append({QStringLiteral("critical"), title, text, format});
    }
    void warning(QWidget *, const QString &title, const QString &text, Qt::TextFormat format) override
    {
        boxes.append({QStringLiteral("warning"), title, text, format});
    }
    //! Clicks the button whose text (without '&') is the next answer; none when the answers ran out.
    QAbstractButton *exec(QMessageBox &box) override
    {
        boxes.append({QStringLiteral("box"), box.windowTitle(), box.text(), box.textFormat()});
        QStringList visible;
        for (QAbstractButton *b : box.buttons()) {
            if (!b->isHidden())
                visible << QString(b->text()).remove(QLatin1Char('&'));
        }
        buttonTexts.append(visible);
        if (answers.isEmpty())
            return nullptr;
        const QString answer = answers.takeFirst();
        for (QAbstractButton *b : box.buttons()) {
            if (QString(b->text()).remove(QLatin1Char('&')) == answer)
                return b;
        }
        return nullptr;
    }
    QString getSaveFileName(QWidget *, const QString &caption, const QString &directory, const QString &filter,
                            QString *selectedFilter) override
    {
        dialogs.append({QStringLiteral("save"), caption, directory});
        if (selectedFilter)
            *selectedFilter = filter;
        return saveNames.isEmpty() ? QString() : saveNames.takeFirst();
    }
    QString getOpenFileName(QWidget *, const QString &caption, const QString &directory, const QString &) override
    {
        dialogs.append({QStringLiteral("open"), caption, directory});
        return openNames.isEmpty() ? QString() : openNames.takeFirst();
    }
    int execDialog(QDialog &dialog) override { return runDialog ? runDialog(dialog) : int(QDialog::Rejected); }

    QStringList titles() const
    {
        QStringList t;
        for (const Box &b : boxes)
            t << b.title;
        return t;
    }

    QList<Box> boxes;
    QList<QStringList> buttonTexts;
    QStringList answers;
    QStringList saveNames;
    QStringList openNames;
    //! Each file dialog: kind, caption and the directory it started in.
    QList<QStringList> dialogs;
    std::function<int(QDialog &)> runDialog;
};

//! A one-channel SPK file of 17 flat points on the 48 kHz grid at \a path; returns the path.
QString writeFlatSpk(const QString &path);

class ProjectManagementFixture : public PresetManagerTest
{
protected:
    void SetUp() override
    {
        PresetManagerTest::SetUp();
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setDefaultFormat(QSettings::IniFormat);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, mSettingsDir.path());
        QSettings().clear();
        Tebik::Prompt::install(&prompt);
    }
    void TearDown() override
    {
        mUi.reset();
        mWindow.reset();
        Tebik::Prompt::install(nullptr);
        QSettings().clear();
        PresetManagerTest::TearDown();
    }

    //! The model over a new working project, its saves run at once, and the project management.
    void openManaged(int deviceType = 141)
    {
        open(deviceType);
        mFirsComplete = true;
        // As at the first start: the model id follows the vendor.
        mManager->clearProject();
        makeUi();
    }
    void makeUi()
    {
        mUi.reset();
        mWindow = std::make_unique<QWidget>();
        mUi.reset(new ProjectManagementUI(mManager.get(), mWindow.get()));
    }
    ProjectManagementUI &ui() { return *mUi; }
    //! Renames row 0 and stores the name at once.
    void renameFirst(const QString &name);

    //! The working project saved as a file, with the SQL statements applied to the file.
    QString projectFile(const char *name, const QStringList &statements = {});

    ScriptedPrompt prompt;
    QTemporaryDir mSettingsDir;
    std::unique_ptr<QWidget> mWindow;
    std::unique_ptr<ProjectManagementUI> mUi;
};

} // namespace DesignerTest
