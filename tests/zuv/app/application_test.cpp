#include "apptestsupport.h"
#include "testutil.h"

#include "tebik/preset/util/exception.h"
#include "zuv/app/application.h"

#include <QFileOpenEvent>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSharedMemory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <csignal>
#include <memory>

#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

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

QString keyOf(const QString &appName)
{
    return Tebik::Application::instanceKey(QStringLiteral("Brenholt"), appName, AppTest::appDataPath);
}

//! The file whose inode and device the system folds into the number of a key's segment.
QByteArray segmentFile(const QString &key)
{
    return QFile::encodeName(QSharedMemory(key).nativeKey());
}

void sendRaw(const QString &key, const QByteArray &bytes)
{
    QLocalSocket socket;
    socket.connectToServer(key);
    ASSERT_TRUE(socket.waitForConnected(2000));
    socket.write(bytes);
    socket.waitForBytesWritten(2000);
    socket.disconnectFromServer();
}

//! A segment of some other program that the system files under the same
//! number as the segment of \a key, held attached as by a running program.
struct ForeignSegment
{
    QByteArray file;
    int id = -1;
    void *memory = reinterpret_cast<void *>(-1);

    ForeignSegment(const QString &key, int size, char firstByte)
        : file(segmentFile(key))
    {
        QFile(QFile::decodeName(file)).open(QIODevice::WriteOnly);
        id = ::shmget(::ftok(file.constData(), 'Q'), size_t(size), IPC_CREAT | IPC_EXCL | 0600);
        if (id != -1)
            memory = ::shmat(id, nullptr, 0);
        if (attached())
            *static_cast<char *>(memory) = firstByte;
    }
    ~ForeignSegment()
    {
        if (attached())
            ::shmdt(memory);
        if (id != -1)
            ::shmctl(id, IPC_RMID, nullptr);
        QFile::remove(QFile::decodeName(file));
    }
    bool attached() const { return memory != reinterpret_cast<void *>(-1); }
};

/*!
 * An application name whose key's segment number no segment holds, so that
 * what a start finds there is up to the test: with parallel runs, and
 * segments that killed programs left behind, a fresh name finds its number
 * taken now and then. The number follows the inode of the key file, so the
 * file is made here, kept and removed with the object.
 */
struct NameWithFreeNumber
{
    QString name;
    QString key;
    QByteArray file;
    //! Files of taken numbers stay till the end, or a retry could get the same inode back.
    QList<QByteArray> rejected;

    NameWithFreeNumber()
    {
        for (int attempt = 0; attempt < 100; ++attempt) {
            name = AppTest::uniqueName();
            key = keyOf(name);
            file = segmentFile(key);
            QFile(QFile::decodeName(file)).open(QIODevice::WriteOnly);
            if (::shmget(::ftok(file.constData(), 'Q'), 0, 0) == -1 && errno == ENOENT)
                return;
            rejected << file;
        }
    }
    ~NameWithFreeNumber()
    {
        for (const QByteArray &f : rejected + QList<QByteArray>{file})
            QFile::remove(QFile::decodeName(f));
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

TEST(ApplicationInstance, ASegmentOfAnotherKeyUnderTheSameNumberIsNotOurs)
{
    // The system numbers a segment by 16 bits of its key file's inode, so
    // segments of unrelated keys meet under one number now and then. Each
    // case puts such a segment under the number of the key of the instance
    // started next.
    enum class Occupant { InstanceOfAnotherKey, OneByteSegmentOfAnotherProgram, LargerSegmentStartingWithOurMark };
    const struct
    {
        Occupant occupant;
        const char *name;
    } cases[] = {
        {Occupant::InstanceOfAnotherKey, "an instance of another key"},
        {Occupant::OneByteSegmentOfAnotherProgram, "a zero byte of another program"},
        {Occupant::LargerSegmentStartingWithOurMark, "a larger segment starting with our mark"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Occupant occupant = c.occupant;
        const NameWithFreeNumber ours;
        const QString &name = ours.name;
        const QString &key = ours.key;
        std::unique_ptr<NameWithFreeNumber> otherName;
        std::unique_ptr<EchoChild> other;
        std::unique_ptr<ForeignSegment> foreign;
        switch (occupant) {
        case Occupant::InstanceOfAnotherKey:
            // Its mark differs, as almost any other key's does.
            do
                otherName = std::make_unique<NameWithFreeNumber>();
            while (Tebik::Application::instanceMark(otherName->key) == Tebik::Application::instanceMark(key));
            other = std::make_unique<EchoChild>(otherName->name, 1);
            ASSERT_EQ(other->firstLine(), QStringLiteral("first"));
            // A second name of its key file gives our key its very number.
            QFile::remove(QFile::decodeName(ours.file));
            ASSERT_EQ(::link(otherName->file.constData(), ours.file.constData()), 0) << qt_error_string().toStdString();
            break;
        case Occupant::OneByteSegmentOfAnotherProgram:
            foreign = std::make_unique<ForeignSegment>(key, 1, '\0');
            break;
        case Occupant::LargerSegmentStartingWithOurMark:
            foreign = std::make_unique<ForeignSegment>(key, 4096, Tebik::Application::instanceMark(key));
            break;
        }
        ASSERT_TRUE(!foreign || foreign->attached()) << qt_error_string().toStdString();
        // Qt looks for the segment of the key exactly there.
        QSharedMemory probe(key);
        ASSERT_TRUE(probe.attach(QSharedMemory::ReadOnly)) << probe.errorString().toStdString();
        probe.detach();

        EchoChild first(name, 2);
        const QString role = first.firstLine();
        if (role != QStringLiteral("first")) {
            ADD_FAILURE() << "started as " << role.toStdString();
            continue;
        }
        // A later start of the same key finds the instance by its server and hands over.
        const QProcessEnvironment env = AppTest::childEnvironment(name, AppTest::appDataPath);
        AppTest::ChildResult open = AppTest::runChild(helper(), {QStringLiteral("/tmp/a.zux")}, env);
        EXPECT_EQ(open.exitCode, 0) << open.err.toStdString();
        // With the other segment gone a start gets a segment of its own key,
        // yet the instance without one is still the first.
        if (other) {
            sendRaw(otherName->key, "marker");
            EXPECT_EQ(other->finish(), QStringList{QString::fromLatin1(QByteArray("marker").toHex())});
        }
        foreign.reset();
        AppTest::ChildResult raise = AppTest::runChild(helper(), {}, env);
        EXPECT_EQ(raise.exitCode, 0) << raise.err.toStdString();
        const QStringList received = first.finish();
        ASSERT_EQ(received.size(), 2);
        EXPECT_EQ(QByteArray::fromHex(received.at(0).toLatin1()), QByteArrayLiteral("open:/tmp/a.zux"));
        EXPECT_EQ(QByteArray::fromHex(received.at(1).toLatin1()), QByteArrayLiteral("raise"));
    }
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
    // The server may never have listened, or a cleaner of the temporary
    // folder took its socket file from a running first instance.
    for (const bool runningInstance : {false, true}) {
        SCOPED_TRACE(runningInstance ? "a first instance whose socket file is gone" : "a marked segment alone");
        const NameWithFreeNumber free;
        QSharedMemory segment(free.key);
        std::unique_ptr<EchoChild> first;
        if (runningInstance) {
            first = std::make_unique<EchoChild>(free.name, 1);
            ASSERT_EQ(first->firstLine(), QStringLiteral("first"));
            ASSERT_TRUE(QLocalServer::removeServer(free.key));
        } else {
            ASSERT_TRUE(segment.create(1));
            *static_cast<char *>(segment.data()) = Tebik::Application::instanceMark(free.key);
        }
        AppTest::ChildResult result =
            AppTest::runChild(helper(), {}, AppTest::childEnvironment(free.name, AppTest::appDataPath));
        EXPECT_EQ(result.exitCode, 255);
        EXPECT_TRUE(result.err.contains(QStringLiteral(
            "BOX critical Brenholt Tarvos Not Responding | There seems to be antoher open instance of Brenholt "
            "Tarvos, but it is not responding.")))
            << result.err.toStdString();
    }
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
