#pragma once

#include "testwatchdog.h"

#include "tebik/widgets/prompt.h"
#include "tebik/config/dcruniversal.h"
#include "zuv/app/startup.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QUuid>

namespace Tebik {
class Application;
} // namespace Tebik

namespace AppTest {

extern Tebik::Application *application;
extern QString applicationName;
extern QString appDataPath;

//! The configuration repository with every linked library registered, made once for the whole executable.
inline const Tebil::DCRUniversal &linkedRepository()
{
    static const Tebil::DCRUniversal *repo = [] {
        Zuv::registerLinkedLibraries();
        return new Tebil::DCRUniversal();
    }();
    return *repo;
}

//! An application name no other test or run uses.
inline QString uniqueName()
{
    return QStringLiteral("TarvosTest-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(13);
}

//! Records boxes and answers save dialogs with a fixed name and filter.
class RecordingPrompt : public Tebik::Prompt
{
public:
    struct Box
    {
        QString kind, title, text;
        Qt::TextFormat format = Qt::PlainText;
    };
    QList<Box> boxes;
    //! A box built by its caller: title, text, its buttons' texts and roles.
    struct Question
    {
        QString title, text;
        QStringList buttons;
        QList<QMessageBox::ButtonRole> roles;
        QString defaultButton;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
    };
    QList<Question> questions;
    //! The text of the button that answers such boxes; none when empty.
    QString answer;
    QString saveAnswer;
    QString saveFilterAnswer;
    QString askedDirectory;
    QString askedFilter;

    RecordingPrompt() { Tebik::Prompt::install(this); }
    ~RecordingPrompt() override { Tebik::Prompt::install(nullptr); }

    void critical(QWidget *, const QString &title, const QString &text, Qt::TextFormat format) override
    {
        boxes.append({QStringLiteral("critical"), title, text, format});
    }
    void warning(QWidget *, const QString &title, const QString &text, Qt::TextFormat format) override
    {
        boxes.append({QStringLiteral("warning"), title, text, format});
    }
    QAbstractButton *exec(QMessageBox &box) override
    {
        Question question{box.windowTitle(), box.text(), {}, {}, QString(), box.icon()};
        QAbstractButton *chosen = nullptr;
        for (QAbstractButton *button : box.buttons()) {
            question.buttons << button->text();
            question.roles << box.buttonRole(button);
            if (button->text() == answer)
                chosen = button;
        }
        if (box.defaultButton())
            question.defaultButton = box.defaultButton()->text();
        questions.append(question);
        return chosen;
    }
    QString getSaveFileName(QWidget *, const QString &, const QString &directory, const QString &filter,
                            QString *selectedFilter) override
    {
        askedDirectory = directory;
        askedFilter = filter;
        if (selectedFilter)
            *selectedFilter = saveFilterAnswer;
        return saveAnswer;
    }
};

//! A finished child process of the test helper or the executable.
struct ChildResult
{
    int exitCode = -100;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    QString out;
    QString err;
};

inline QProcessEnvironment childEnvironment(const QString &appName, const QString &appDataDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("ZUV_TEST_APP_NAME"), appName);
    env.insert(QStringLiteral("ZUV_APPDATA_DIR"), appDataDir);
    env.remove(QStringLiteral("ZUV_TEST_MODE"));
    // Interactive runs show the main window; this lets them end without a user.
    env.insert(QStringLiteral("ZUV_TEST_QUIT_AFTER_MS"), QStringLiteral("1500"));
    return env;
}

/*!
 * How long a child may run: nearly as long as the test itself may before the
 * watchdog takes it as hung, so that a slow (sanitized, loaded) build gets the
 * time and a child that never ends is still stopped in time to show its
 * output. No limit where the watchdog is off.
 */
inline int childTimeLimitMs()
{
    const int seconds = ZuvTest::TestWatchdog::configuredSeconds();
    return seconds > 0 ? seconds * 900 : -1;
}

/*!
 * For a child that quits on its own once what the test waits for has
 * happened: the quit time that still ends it, should that never come, within
 * childTimeLimitMs().
 */
inline QString childQuitAfterMs()
{
    const int limit = childTimeLimitMs();
    return QString::number(limit > 0 ? limit / 9 * 8 : 170000);
}

inline ChildResult runChild(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                            const QString &workingDir = QString())
{
    QProcess process;
    process.setProcessEnvironment(env);
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    process.start(program, args);
    ChildResult result;
    // A sanitized build starts the application many times slower; a child
    // that never ends keeps the default exit code and still shows its output.
    const bool finished = process.waitForStarted(30000) && process.waitForFinished(childTimeLimitMs());
    if (!finished) {
        process.kill();
        process.waitForFinished();
    } else {
        result.exitCode = process.exitCode();
        result.exitStatus = process.exitStatus();
    }
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}

} // namespace AppTest
