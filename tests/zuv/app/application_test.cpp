#include "apptestsupport.h"
#include "testutil.h"

#include "tebik/preset/util/exception.h"
#include "zuv/app/application.h"

#include <QFileOpenEvent>
#include <QLocalSocket>
#include <QSharedMemory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <csignal>

using AppTest::application;

namespace {

QString helper()
{
    return QStringLiteral(ZUV_APP_TEST_HELPER);
}

//! An echo instance of the helper, started and waited for until it says
//! whether it is the first.
struct EchoChild
{
    QProcess process;

    EchoChild(const QString &appName, int expectedMessages, const QString &appDataDir = AppTest::appDataPath)
    {
        QProcessEnvironment env = AppTest::childEnvironment(appName, appDataDir);
        env.insert(QStringLiteral("ZUV_TEST_MODE"), QStringLiteral("echo"));
        env.insert(QStringLiteral("ZUV_TEST_ECHO_COUNT"), QString::number(expectedMessages));
        // The later starts may take seconds on a loaded machine: the echo instance
        // ends when the expected messages arrived, not after a fixed time.
        env.remove(QStringLiteral("ZUV_TEST_QUIT_AFTER_MS"));
        process.setProcessEnvironment(env);
        process.start(helper(), {});
    }
    ~EchoChild()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished();
        }
    }
    QString firstLine()
    {
        while (!process.canReadLine() && process.waitForReadyRead(10000)) {
        }
        return QString::fromUtf8(process.readLine()).trimmed();
    }
    QStringList finish()
    {
        process.waitForFinished(70000);
        return QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

} // namespace

TEST(ApplicationKey, IsDerivedFromOrganisationApplicationNameAndDataDirectory)
{
    const QString dir = QStringLiteral("/srv/tarvos");
    const QString key = Tebik::Application::instanceKey(QStringLiteral("Brenholt"), QStringLiteral("Tarvos"), dir);
    EXPECT_EQ(key, QStringLiteral("qYFiNk6CX+4DAseakIjpXu_IHRTZ6QktptTbZ8AzT3M="));
    EXPECT_EQ(Tebik::Application::instanceKey(QStringLiteral("Brenholt"), QStringLiteral("Tarvos"),
                                              QStringLiteral("/srv/./tarvos/")),
              key);
    EXPECT_NE(Tebik::Application::instanceKey(QStringLiteral("Brenholt"), QStringLiteral("Tarvos2"), dir), key);
    EXPECT_NE(Tebik::Application::instanceKey(QStringLiteral("Brenholt2"), QStringLiteral("Tarvos"), dir), key);
    EXPECT_NE(Tebik::Application::instanceKey(QStringLiteral("Brenholt"), QStringLiteral("Tarvos"),
                                              QStringLiteral("/srv/tarvos2")),
              key);
}

TEST(ApplicationInstance, TheTestProcessIsTheFirstInstance)
{
    EXPECT_FALSE(application->isSecondaryInstance());
}

TEST(ApplicationMessages, AMessageWrittenInPiecesArrivesAsOne)
{
    QSignalSpy spy(application, &Tebik::Application::receivedMessage);
    QLocalSocket socket;
    socket.connectToServer(
        Tebik::Application::instanceKey(QStringLiteral("Brenholt"), AppTest::applicationName, AppTest::appDataPath));
    ASSERT_TRUE(socket.waitForConnected(2000));
    const QByteArray path = QStringLiteral("open:/tmp/Grüße/ein langer Pfad.zux").toUtf8();
    socket.write(path.left(9));
    ASSERT_TRUE(socket.waitForBytesWritten(2000));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    socket.write(path.mid(9));
    ASSERT_TRUE(socket.waitForBytesWritten(2000));
    socket.disconnectFromServer();
    ASSERT_TRUE(spy.wait(3000) || spy.count() == 1);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toByteArray(), path);
}

TEST(ApplicationMessages, BytesSentBeforeTheHandlerRunsAreDelivered)
{
    // sendMessage completes before the event loop has accepted the
    // connection: the handler finds the bytes already there.
    QSignalSpy spy(application, &Tebik::Application::receivedMessage);
    ASSERT_TRUE(application->sendMessage(QByteArrayLiteral("raise"), 100));
    EXPECT_EQ(spy.count(), 0);
    ASSERT_TRUE(spy.wait(3000));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toByteArray(), QByteArrayLiteral("raise"));
}

TEST(ApplicationEvents, FileOpenEventsBecomeASignal)
{
    QSignalSpy spy(application, &Tebik::Application::fileOpenRequested);
    QFileOpenEvent event(QStringLiteral("/tmp/a b.dad"));
    EXPECT_TRUE(QCoreApplication::sendEvent(application, &event));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toString(), QStringLiteral("/tmp/a b.dad"));
}

TEST(ApplicationEvents, AnExceptionEscapingATimerShowsOneBoxAndEndsWithOne)
{
    AppTest::RecordingPrompt prompt;
    QTimer::singleShot(0, application, [] { throw Tebik::Exception(QStringLiteral("disk on fire")); });
    // The guard goes with the test: left pending, it would end the event loops of later tests.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, application, [] { QCoreApplication::exit(7); });
    guard.start(5000);
    EXPECT_EQ(application->exec(), 1);
    ASSERT_EQ(prompt.boxes.size(), 1);
    EXPECT_EQ(prompt.boxes.at(0).kind, QStringLiteral("critical"));
    EXPECT_EQ(prompt.boxes.at(0).title, QStringLiteral("Something has gone wrong..."));
    EXPECT_EQ(prompt.boxes.at(0).text,
              QStringLiteral("Tell this to the support team, they may be able to help you:\n\"disk on fire\""));
}

TEST(ApplicationEvents, ClosingTheLastWindowIsRemembered)
{
    EXPECT_FALSE(application->lastWindowHasClosed());
    QWidget window;
    QTimer::singleShot(0, application, [&] {
        window.show();
        window.close();
    });
    // Closing the last window may end the loop first; the timer must not outlive the test then.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, application, [] { QCoreApplication::exit(0); });
    guard.start(200);
    application->exec();
    EXPECT_TRUE(application->lastWindowHasClosed());
}

TEST(ApplicationInstance, ASecondProcessWithTheSameNamesIsSecondary)
{
    const QString name = AppTest::uniqueName();
    EchoChild first(name, 1);
    ASSERT_EQ(first.firstLine(), QStringLiteral("first"));
    EchoChild second(name, 0);
    EXPECT_EQ(second.firstLine(), QStringLiteral("secondary"));
    // A process with another name runs beside them as a first instance.
    EchoChild other(AppTest::uniqueName(), 0);
    EXPECT_EQ(other.firstLine(), QStringLiteral("first"));
}

TEST(ApplicationInstance, AnotherDataDirectoryMakesAnInstanceOfItsOwn)
{
    const QString name = AppTest::uniqueName();
    QTemporaryDir otherData;
    EchoChild first(name, 1);
    ASSERT_EQ(first.firstLine(), QStringLiteral("first"));
    EchoChild other(name, 1, otherData.path());
    EXPECT_EQ(other.firstLine(), QStringLiteral("first"));
    // A start over the other directory hands its file to the instance of that directory only.
    QProcessEnvironment env = AppTest::childEnvironment(name, otherData.path());
    AppTest::ChildResult open = AppTest::runChild(helper(), {QStringLiteral("/tmp/other.zux")}, env);
    EXPECT_EQ(open.exitCode, 0) << open.err.toStdString();
    const QStringList received = other.finish();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(QByteArray::fromHex(received.at(0).toLatin1()), QByteArrayLiteral("open:/tmp/other.zux"));
    QLocalSocket socket;
    socket.connectToServer(Tebik::Application::instanceKey(QStringLiteral("Brenholt"), name, AppTest::appDataPath));
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write("marker");
    socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
    const QStringList firstReceived = first.finish();
    ASSERT_EQ(firstReceived.size(), 1);
    EXPECT_EQ(QByteArray::fromHex(firstReceived.at(0).toLatin1()), QByteArrayLiteral("marker"));
}

TEST(ApplicationInstance, AKilledFirstInstanceLeavesNoObstacle)
{
    const QString name = AppTest::uniqueName();
    {
        EchoChild killed(name, 1);
        ASSERT_EQ(killed.firstLine(), QStringLiteral("first"));
        ::kill(pid_t(killed.process.processId()), SIGKILL);
        killed.process.waitForFinished();
    }
    EchoChild next(name, 0);
    EXPECT_EQ(next.firstLine(), QStringLiteral("first"));
}

// Hand-over from a second start of the program to a running first instance.
TEST(StartupHandOver, ASecondStartDeliversTheFileOrRaiseAndEndsWithZero)
{
    const QString name = AppTest::uniqueName();
    EchoChild first(name, 2);
    ASSERT_EQ(first.firstLine(), QStringLiteral("first"));
    const QProcessEnvironment env = AppTest::childEnvironment(name, AppTest::appDataPath);
    const QString path = QStringLiteral("/tmp/Über Größe ß €.zux");
    AppTest::ChildResult open = AppTest::runChild(helper(), {path}, env);
    EXPECT_EQ(open.exitCode, 0) << open.err.toStdString();
    AppTest::ChildResult raise = AppTest::runChild(helper(), {}, env);
    EXPECT_EQ(raise.exitCode, 0) << raise.err.toStdString();
    const QStringList received = first.finish();
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(QByteArray::fromHex(received.at(0).toLatin1()), QByteArrayLiteral("open:") + path.toUtf8());
    EXPECT_EQ(QByteArray::fromHex(received.at(1).toLatin1()), QByteArrayLiteral("raise"));
}

TEST(StartupHandOver, ASegmentWithoutServerIsReportedAsNotResponding)
{
    const QString name = AppTest::uniqueName();
    QSharedMemory segment(Tebik::Application::instanceKey(QStringLiteral("Brenholt"), name, AppTest::appDataPath));
    ASSERT_TRUE(segment.create(1));
    AppTest::ChildResult result =
        AppTest::runChild(helper(), {}, AppTest::childEnvironment(name, AppTest::appDataPath));
    EXPECT_EQ(result.exitCode, 255);
    EXPECT_TRUE(result.err.contains(QStringLiteral(
        "BOX critical Brenholt Tarvos Not Responding | There seems to be antoher open instance of Brenholt "
        "Tarvos, but it is not responding.")))
        << result.err.toStdString();
}

TEST(StartupHandOver, ABatchRunNeverHandsOver)
{
    const QString name = AppTest::uniqueName();
    EchoChild first(name, 1);
    ASSERT_EQ(first.firstLine(), QStringLiteral("first"));
    AppTest::ChildResult batch = AppTest::runChild(helper(), {QStringLiteral("--log"), QStringLiteral("console"),
                                                              QStringLiteral("--suffixes"), QStringLiteral("--xovIdx"),
                                                              QStringLiteral("lib"), QStringLiteral("f.zux")},
                                                   AppTest::childEnvironment(name, AppTest::appDataPath));
    EXPECT_EQ(batch.exitCode, 0) << batch.err.toStdString();
    // The modes run in their fixed order, whatever the order of the options: the index first.
    EXPECT_TRUE(batch.out.startsWith(QStringLiteral("{\n    \"ddd_signatures\""))) << batch.out.toStdString();
    EXPECT_GT(batch.out.indexOf(QStringLiteral("\"cuscon-definition\"")), batch.out.indexOf(QStringLiteral("manufacturers")));
    // The echo instance got nothing: the next delivery is the first it prints.
    QLocalSocket socket;
    socket.connectToServer(Tebik::Application::instanceKey(QStringLiteral("Brenholt"), name, AppTest::appDataPath));
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write("marker");
    socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
    const QStringList received = first.finish();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(QByteArray::fromHex(received.at(0).toLatin1()), QByteArrayLiteral("marker"));
}
