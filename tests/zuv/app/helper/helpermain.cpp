// Runs the entry function under the application name of the environment
// variable ZUV_TEST_APP_NAME; message boxes are printed to stderr as
// "BOX <kind> <title> | <text>" instead of waiting for a user.
//
// ZUV_TEST_MODE=echo: only the application object; a first instance prints
// "first" and then every received message in hex, one per line, until
// ZUV_TEST_ECHO_COUNT messages arrived (or 60 s passed; it ignores
// ZUV_TEST_QUIT_AFTER_MS); a secondary one prints "secondary".
// ZUV_TEST_MODE=fatal: opens the session log, writes a line and a fatal one.
// ZUV_TEST_MODE=unmovable: ends as for a working database that can be neither
// read nor moved aside, the database being ZUV_TEST_PATH.
// ZUV_TEST_QUIT_AFTER_MS=n: an interactive run quits its event loop after n ms
// (and again every n ms, should the first quit come before the loop runs).
// ZUV_TEST_QUIT_ON_BOX=1: it also quits once a message box was printed, so a
// test waiting for a box does not depend on how fast the start-up is.
// ZUV_TEST_TRIGGER=<text>: once a window with a menu entry of that text
// shows, it triggers the entry, prints "WINDOW <title>" for every visible
// window and quits.
#include "tebik/widgets/prompt.h"
#include "zuv/app/application.h"
#include "zuv/app/logging.h"
#include "zuv/app/startup.h"
#include "zuv/app/startupguard.h"

#include "tebik/preset/util/appdatadir.h"

#include <QAction>
#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QMessageBox>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace {

class StderrPrompt : public Tebik::Prompt
{
public:
    void critical(QWidget *, const QString &title, const QString &text, Qt::TextFormat) override { print("critical", title, text); }
    void warning(QWidget *, const QString &title, const QString &text, Qt::TextFormat) override { print("warning", title, text); }
    //! Built boxes are printed and left unanswered.
    QAbstractButton *exec(QMessageBox &box) override
    {
        print("question", box.windowTitle(), box.text());
        return nullptr;
    }

private:
    static void print(const char *kind, const QString &title, const QString &text)
    {
        std::fprintf(stderr, "BOX %s %s | %s\n", kind, title.toUtf8().constData(), text.toUtf8().constData());
        std::fflush(stderr);
        if (qEnvironmentVariableIntValue("ZUV_TEST_QUIT_ON_BOX") == 1 && QCoreApplication::instance())
            QTimer::singleShot(0, QCoreApplication::instance(), &QCoreApplication::quit);
    }
};

int echo(int argc, char **argv, const QString &name)
{
    // As the program's start does: the data directory is part of the instance.
    Tebik::setAppDataDirOverride(qEnvironmentVariable("ZUV_APPDATA_DIR"));
    Tebik::Application app(QStringLiteral("Brenholt"), name, argc, argv);
    if (app.isSecondaryInstance()) {
        std::printf("secondary\n");
        return 0;
    }
    int remaining = qEnvironmentVariableIntValue("ZUV_TEST_ECHO_COUNT");
    QObject::connect(&app, &Tebik::Application::receivedMessage, &app, [&](const QByteArray &message) {
        std::printf("%s\n", message.toHex().constData());
        std::fflush(stdout);
        if (--remaining <= 0)
            app.exit(0);
    });
    // Only a deadline far beyond any slow start ends it early: the test waits
    // for the messages it expects, not for a time.
    QTimer::singleShot(60000, &app, [&] { app.exit(3); });
    std::printf("first\n");
    std::fflush(stdout);
    return remaining > 0 ? app.exec() : 0;
}

//! Lets interactive runs end on their own: the main window would wait for a user.
void scheduleQuit()
{
    const int ms = qEnvironmentVariableIntValue("ZUV_TEST_QUIT_AFTER_MS");
    // An echo instance lives until it received what the test expects.
    if (ms <= 0 || qgetenv("ZUV_TEST_MODE") == "echo")
        return;
    auto *timer = new QTimer(QCoreApplication::instance());
    QObject::connect(timer, &QTimer::timeout, QCoreApplication::instance(), &QCoreApplication::quit);
    timer->start(ms);
}

//! Triggers the entry when the first window that has it shows; what happens then is the test's to see.
class TriggerOnShow : public QObject
{
public:
    explicit TriggerOnShow(const QString &text, QObject *parent)
        : QObject(parent)
        , mText(text)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWidget *>(watched);
        if (event->type() != QEvent::Show || !window || !window->isWindow())
            return false;
        for (QAction *action : window->findChildren<QAction *>()) {
            if (action->text() != mText)
                continue;
            QCoreApplication::instance()->removeEventFilter(this);
            triggerInLoop(action);
            break;
        }
        return false;
    }

private:
    //! Start-up turns the events before the event loop runs, and a quit then would be lost.
    static void triggerInLoop(QAction *action)
    {
        QTimer::singleShot(0, action, [action] {
            if (QThread::currentThread()->loopLevel() == 0) {
                triggerInLoop(action);
                return;
            }
            action->trigger();
            for (const QWidget *shown : QApplication::topLevelWidgets()) {
                if (shown->isVisible())
                    std::printf("WINDOW %s\n", shown->windowTitle().toUtf8().constData());
            }
            std::fflush(stdout);
            QCoreApplication::quit();
        });
    }

    QString mText;
};

void installTrigger()
{
    const QString text = qEnvironmentVariable("ZUV_TEST_TRIGGER");
    if (text.isEmpty() || qgetenv("ZUV_TEST_MODE") == "echo")
        return;
    QCoreApplication *app = QCoreApplication::instance();
    app->installEventFilter(new TriggerOnShow(text, app));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(scheduleQuit)
Q_COREAPP_STARTUP_FUNCTION(installTrigger)

int main(int argc, char **argv)
{
    const QString name = qEnvironmentVariable("ZUV_TEST_APP_NAME", QStringLiteral("TarvosTest"));
    const QByteArray mode = qgetenv("ZUV_TEST_MODE");
    if (mode == "echo")
        return echo(argc, argv, name);
    if (mode == "fatal") {
        Tebik::setAppDataDirOverride(qEnvironmentVariable("ZUV_APPDATA_DIR"));
        Tebik::openSessionLog(Tebik::logSink());
        qInstallMessageHandler(Tebik::fileMessageHandler);
        qDebug() << "before the end";
        qFatal("the end");
    }
    StderrPrompt prompt;
    Tebik::Prompt::install(&prompt);
    if (mode == "unmovable") {
        QCoreApplication app(argc, argv);
        Zuv::abortOnUnmovableWorkingDatabase(nullptr, qEnvironmentVariable("ZUV_TEST_PATH"));
    }
    Zuv::AppIdentity identity;
    identity.application = name;
    return Zuv::runApplication(argc, argv, identity);
}
