// The device logger: the proposed file name, the path check, the records it
// appends, byte for byte, and every way logging stops; readings come from
// hand-built monitoring data and from a simulated amplifier whose sync manager
// streams while the logger holds it.
#include "zuv/tools/deviceloggingwindow.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/protocol/v2/monitoringdata.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/devices/synccategory.h"
#include "tebil/devices/syncmanagerbase.h"
#include "tebil/mock/amp2mockdevice.h"

#include "logcapture.h"
#include "monitoringpayloads.h"
#include "testdevice.h"
#include "testutil.h"
#include "waituntil.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using Zuv::Mui::DeviceLoggingWindow;
using ZuvTest::MonitoringSpec;
using ZuvTest::TestDevice;

namespace {

//! A test device that tells how many connections its signals have.
class CountingDevice : public TestDevice
{
public:
    using TestDevice::TestDevice;
    // QObject::receivers() is protected, which is why a subclass is needed. It finds the signal by
    // its text, so the signature here has to match the declaration, or the count would be 0
    // whatever is connected.
    int monitoringReceivers() const { return receivers(SIGNAL(receivedMonitoringData(Tebik::Device*,Tebik::MonitoringData,int))); }
};

// Built on first use and shared by all tests here. As a static it outlives the managers and
// devices that are given its address.
Tebil::DCRUniversal &repository()
{
    static Tebil::DCRUniversal repo;
    return repo;
}

// A file that cannot be opened gives an empty list, not a failure, so a test can poll this while
// the log is not there yet. A record without its closing line is left out.
QList<QJsonObject> records(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QList<QJsonObject> out;
    // Every record ends with a line holding only its closing brace.
    QByteArray current;
    for (const QByteArray &line : f.readAll().split('\n')) {
        current += line + '\n';
        // Closing braces of nested objects are indented, so a line that is exactly "}" ends a
        // whole record. The lines gathered so far then form one JSON document.
        if (line == "}") {
            out << QJsonDocument::fromJson(current).object();
            current.clear();
        }
    }
    return out;
}

class Logger : public ::testing::Test
{
protected:
    Logger()
        : manager(&repository(), QHostAddress(QStringLiteral("127.0.0.243")))
        , online(nullptr, Tebik::ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.244"))), 2)
        , offline(nullptr, Tebik::ConnectionInfo(QHostAddress(QStringLiteral("127.0.0.245"))), 1)
    {
        // Points the saved path into the temporary folder, so the proposals of each test start
        // from there and not from a path left in the settings.
        QSettings().setValue(QLatin1String(DeviceLoggingWindow::LogPathKey), dir.filePath(QStringLiteral("temperatures.log")));
        online.data.first()[33] = 'H';
        online.data.first()[34] = 'i';
        // Has the top bit set on purpose: the log writes the id as a signed 32-bit number, so
        // 2147483649 appears as 2147483649 - 4294967296 = -2147483647.
        online.uid = 0x80000001u;
        offline.online = QBitArray(1, false);
        offline.uid = 7;
    }
    ~Logger() override { QSettings().remove(QLatin1String(DeviceLoggingWindow::LogPathKey)); }

    // Emits the device's signal directly, without any network. The tests write a record right
    // after it without running the event loop, so they rely on the window taking the reading
    // during the emit.
    void feed(TestDevice &device, quint32 word, std::array<qint8, 4> temperatures, int component = 0)
    {
        MonitoringSpec spec;
        spec.status = MonitoringSpec::Status{word, temperatures};
        Q_EMIT device.receivedMonitoringData(&device, Tebik::MonitoringData(ZuvTest::monitoringPayload(spec)),
                                             component);
    }
    QString logPath() const { return dir.filePath(QStringLiteral("run.log")); }

    QTemporaryDir dir;
    Tebil::DeviceManager manager;
    CountingDevice online;
    TestDevice offline;
};

TEST_F(Logger, ProposesTheFirstFreeName)
{
    EXPECT_EQ(DeviceLoggingWindow::proposedLogPath(), dir.filePath(QStringLiteral("temperatures.log")));
    ZuvTest::writeFile(dir, QStringLiteral("temperatures.log"), "x");
    ZuvTest::writeFile(dir, QStringLiteral("temperatures_1.log"), "x");
    EXPECT_EQ(DeviceLoggingWindow::proposedLogPath(), dir.filePath(QStringLiteral("temperatures_2.log")));
    // The saved name is reduced to its stem: ".old.txt" and the number "_1" are dropped and ".log"
    // is put on. As temperatures.log and temperatures_1.log exist, the proposal is
    // temperatures_2.log.
    QSettings().setValue(QLatin1String(DeviceLoggingWindow::LogPathKey), dir.filePath(QStringLiteral("temperatures_1.old.txt")));
    EXPECT_EQ(DeviceLoggingWindow::proposedLogPath(), dir.filePath(QStringLiteral("temperatures_2.log")));

    DeviceLoggingWindow window(&manager);
    EXPECT_EQ(window.filePathEdit->text(), dir.filePath(QStringLiteral("temperatures_2.log")));
    EXPECT_TRUE(window.logButton->isEnabled());
}

TEST_F(Logger, LogOnlyForANewFileInAReadableFolder)
{
    DeviceLoggingWindow window(&manager);
    ZuvTest::writeFile(dir, QStringLiteral("there.log"), "x");
    struct Case {
        QString path;
        bool acceptable;
        QString reason;
    };
    for (const Case &c : {Case{dir.filePath(QStringLiteral("new.log")), true, QString()},
                          Case{dir.filePath(QStringLiteral("there.log")), false,
                               QStringLiteral("there.log exists already: choose the name of a new file.")},
                          Case{dir.filePath(QStringLiteral("missing/new.log")), false,
                               QStringLiteral("The folder %1 does not exist.").arg(dir.filePath(QStringLiteral("missing")))},
                          Case{QString(), false, QStringLiteral("Enter the path of a new log file.")}}) {
        // Setting the text is enough to run the check again. The window was made before there.log
        // was written, so the check has to look at the disk now.
        window.filePathEdit->setText(c.path);
        EXPECT_EQ(window.logButton->isEnabled(), c.acceptable) << c.path.toStdString();
        // A disabled button always comes with its reason in view.
        EXPECT_EQ(window.pathProblem->isHidden(), c.acceptable) << c.path.toStdString();
        EXPECT_EQ(window.pathProblem->text(), c.reason);
        // For an accepted path the tooltip describes the logging instead of a reason, so it is
        // compared for refused paths only.
        if (!c.acceptable) {
            EXPECT_EQ(window.logButton->toolTip(), c.reason);
        }
    }
}

TEST_F(Logger, TheButtonSaysWhereItLogsAndReadsAsRunningWhileItLogs)
{
    DeviceLoggingWindow window(&manager);
    window.filePathEdit->setText(logPath());
    const QString file = QDir::toNativeSeparators(logPath());
    EXPECT_EQ(window.logButton->text(), QStringLiteral("LOG"));
    EXPECT_EQ(window.logButton->toolTip(),
              QStringLiteral("Press to log the temperatures and protection flags of every online device every 5 s "
                             "to %1.")
                  .arg(file));
    window.logButton->click();
    ASSERT_TRUE(window.isLogging());
    EXPECT_TRUE(window.logButton->isChecked());
    EXPECT_EQ(window.logButton->text(), QStringLiteral("LOGGING"));
    EXPECT_EQ(window.logButton->toolTip(), QStringLiteral("Logging to %1; press to stop.").arg(file));
    window.logButton->click();
    EXPECT_FALSE(window.isLogging());
    EXPECT_EQ(window.logButton->text(), QStringLiteral("LOG"));
    // Only the opening words are compared. By now run.log exists, and the test leaves open which
    // path the tooltip names after a run.
    EXPECT_TRUE(window.logButton->toolTip().startsWith(QStringLiteral("Press to log "))) << window.logButton->toolTip().toStdString();
}

TEST_F(Logger, TheWindowComesBackWhereItWasLeftAlsoAfterARestart)
{
    QSettings().remove(QStringLiteral("deviceLoggerGeometry"));
    QRect left;
    {
        DeviceLoggingWindow window(&manager);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QRect available = window.screen()->availableGeometry();
        // Shifted by 20 and 10 pixels so that the place differs from where the window opens by
        // itself. It must still fit the screen, or the window might be moved when it is shown
        // again.
        left = window.geometry().translated(-20, -10);
        ASSERT_TRUE(available.contains(left));
        window.setGeometry(left);
        window.close();
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        EXPECT_EQ(window.geometry(), left) << "shown again";
        window.close();
    }
    // The first window is destroyed by now, so the position can only come from the settings.
    // Before, the same object was merely shown again.
    DeviceLoggingWindow again(&manager);
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    EXPECT_EQ(again.geometry(), left) << "made anew";
    again.close();
    QSettings().remove(QStringLiteral("deviceLoggerGeometry"));
}

TEST_F(Logger, WithoutASavedPathTheDocumentsFolderIsMadeForTheLog)
{
    QSettings().remove(QLatin1String(DeviceLoggingWindow::LogPathKey));
    // On Unix QStandardPaths finds the documents folder through HOME and the user directories file
    // in the configuration folder. Both variables are redirected, so that the result lies in the
    // temporary folder and not in the account running the test.
    const QByteArray home = qgetenv("HOME");
    const QByteArray xdgConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", QFile::encodeName(dir.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString proposed = DeviceLoggingWindow::proposedLogPath();
    // The environment is restored before the first assertion, because a failing ASSERT leaves the
    // test at once and the tests after it would run with the temporary home.
    qputenv("HOME", home);
    // A null array means that the variable was not set at all. It is then removed again, since
    // setting it to an empty value would not be the same.
    if (xdgConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", xdgConfig);
    ASSERT_TRUE(documents.startsWith(dir.path())) << documents.toStdString();
    EXPECT_EQ(proposed, QDir(documents).filePath(QStringLiteral("temperatures.log")));
    EXPECT_TRUE(QFileInfo(documents).isDir()) << "a fresh account's missing documents folder is made";
}

TEST_F(Logger, RecordsAreByteExactAndCoverOnePeriodEach)
{
    manager.addDevice(&online);
    manager.addDevice(&offline);
    DeviceLoggingWindow window(&manager);
    // An hour between ticks keeps the timer out of the test. The three records expected below are
    // one from the click and two from the direct calls.
    window.tickTimer()->setInterval(3600 * 1000); // ticks come from the test
    window.filePathEdit->setText(logPath());
    window.logButton->click();
    ASSERT_TRUE(window.isLogging());
    EXPECT_FALSE(window.browseButton->isEnabled());
    EXPECT_FALSE(window.closeWarning->isHidden());
    EXPECT_EQ(QSettings().value(QLatin1String(DeviceLoggingWindow::LogPathKey)).toString(), logPath());

    // The record keeps the highest value per channel over both components: 40, 45, 42 give 45; 10,
    // 11, 9 give 11; -5, -6, -7 give -5. The flag set in the second reading stays in the record
    // although the next reading has none.
    feed(online, 0, {40, 10, -5, 0});
    feed(online, 1u << 7, {45, 11, -6, 0}, 1);
    // These values must not show up, as the device is offline.
    feed(offline, 0, {90, 90, 90, 90});
    feed(online, 0, {42, 9, -7, 0});
    window.writeLogRecord();
    // No reading arrives between the two calls, so this record covers an empty period. It has to
    // show -1000 and no flags again, not the values of the record before.
    window.writeLogRecord();

    QFile f(logPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    // The first record was written at the start, before any reading.
    const QByteArray first = "{\n"
                             "    \"devices\": [\n"
                             "        {\n"
                             "            \"data\": {\n"
                             "                \"protected\": \"0000\",\n"
                             "                \"temperatures\": [\n"
                             "                    -1000,\n"
                             "                    -1000,\n"
                             "                    -1000,\n"
                             "                    -1000\n"
                             "                ]\n"
                             "            },\n"
                             "            \"name\": \"Hi\",\n"
                             "            \"uniqueId\": -2147483647\n"
                             "        }\n"
                             "    ],\n"
                             "    \"timestamp\": \"";
    ASSERT_TRUE(all.startsWith(first)) << all.toStdString();
    // The time cannot be known beforehand, so its form is matched instead, together with the
    // closing brace and line end that finish a record.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\"timestamp\": \"\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}\"\n}\n"))
                    .match(QString::fromUtf8(all))
                    .hasMatch());

    const QList<QJsonObject> recs = records(logPath());
    ASSERT_EQ(recs.size(), 3);
    const QJsonObject second = recs.at(1).value(QStringLiteral("devices")).toArray().at(0).toObject();
    EXPECT_EQ(recs.at(1).value(QStringLiteral("devices")).toArray().size(), 1) << "the offline device is left out";
    EXPECT_EQ(second.value(QStringLiteral("data")).toObject().value(QStringLiteral("temperatures")).toArray(),
              (QJsonArray{45, 11, -5, 0}));
    EXPECT_EQ(second.value(QStringLiteral("data")).toObject().value(QStringLiteral("protected")).toString(),
              QStringLiteral("0010"));
    const QJsonObject third = recs.at(2).value(QStringLiteral("devices")).toArray().at(0).toObject();
    EXPECT_EQ(third.value(QStringLiteral("data")).toObject().value(QStringLiteral("temperatures")).toArray(),
              (QJsonArray{-1000, -1000, -1000, -1000}))
        << "every period starts afresh";
    EXPECT_EQ(third.value(QStringLiteral("data")).toObject().value(QStringLiteral("protected")).toString(),
              QStringLiteral("0000"));
}

TEST_F(Logger, NoDeviceOnlineWritesAnEmptyArrayOnTwoLines)
{
    manager.addDevice(&offline);
    DeviceLoggingWindow window(&manager);
    window.filePathEdit->setText(logPath());
    // Starting writes the first record at once and the second click stops, so the file holds a
    // record without any tick. The managed device is offline and counts as none.
    window.logButton->click();
    window.logButton->click();
    QFile f(logPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("{\n    \"devices\": [\n    ],\n    \"timestamp\": \""));
}

TEST_F(Logger, AnUnwritableFileStopsLogging)
{
    DeviceLoggingWindow window(&manager);
    const QString gone = dir.filePath(QStringLiteral("gone/run.log"));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("gone")));
    window.filePathEdit->setText(gone);
    ASSERT_TRUE(window.logButton->isEnabled());
    // The folder goes after the path was accepted, and the button stays enabled because the text
    // has not changed. The failure thus shows up when the file is opened for the first record.
    ASSERT_TRUE(QDir(dir.filePath(QStringLiteral("gone"))).removeRecursively());
    ZuvTest::LogCapture log;
    window.logButton->click();
    EXPECT_TRUE(log.contains(QtCriticalMsg, QStringLiteral("Failed logging to")));
    EXPECT_FALSE(window.logButton->isChecked());
    EXPECT_FALSE(window.isLogging());
    EXPECT_TRUE(window.filePathEdit->isEnabled());
}

TEST_F(Logger, EveryWayOfClosingStops)
{
    manager.addDevice(&online);
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        DeviceLoggingWindow window(&manager);
        // Each round needs a name of its own, because a file that exists already is refused and
        // logging would not start.
        window.filePathEdit->setText(dir.filePath(QStringLiteral("close%1.log").arg(way)));
        window.show();
        window.logButton->click();
        ASSERT_TRUE(window.isLogging());
        if (way == 0)
            window.closeButton->click();
        else if (way == 1)
            QTest::keyClick(&window, Qt::Key_Escape);
        else
            window.close();
        EXPECT_FALSE(window.isLogging());
        EXPECT_FALSE(window.tickTimer()->isActive());
        EXPECT_FALSE(window.logButton->isChecked());
        // The window still exists at this point, so a count of 0 comes from stopping and not from
        // its destruction. The device is shared by the three rounds, and a leftover connection
        // would show up here.
        EXPECT_EQ(online.monitoringReceivers(), 0);
    }
}

// A simulated amplifier streams while the logger holds it; the real tick writes its readings.
TEST(LoggerSimulated, HeldAmplifierIsLoggedEveryTick)
{
    QTemporaryDir dir;
    Tebil::DeviceManager manager(&repository(), QHostAddress(QStringLiteral("127.0.0.246")));
    Tebik::DeviceData data;
    data.append(Tebik::DeviceData::Block{});
    // The block is zeroed otherwise; its first byte has to hold the same 176 as the type id below.
    data.first()[0] = 176;
    data.setName(QStringLiteral("Amp"));
    const Tebik::DeviceSpecMini typeId(4, Tebik::DeviceTypeId(176), {1});
    Tebil::Amp2MockDevice device(data, &repository(), typeId, 0x5EED0246u);
    device.setLivePreset(*Tebil::createDefaultPresetForType(&repository(), typeId));
    manager.addDevice(&device);
    Tebil::SyncManagerBase *sync = manager.syncManagerFor(&device);
    ASSERT_NE(sync, nullptr);

    DeviceLoggingWindow window(&manager);
    const QString path = dir.filePath(QStringLiteral("amp.log"));
    window.filePathEdit->setText(path);
    EXPECT_EQ(window.tickTimer()->interval(), 5000);
    QElapsedTimer clock;
    clock.start();
    window.logButton->click();
    // Starting takes a hold on the monitoring category of the device's sync manager, which keeps
    // readings coming while the window logs.
    EXPECT_TRUE(sync->isHeld(Tebil::SyncCategory::Monitoring));
    // The first record is written by the click and the second by the first tick after about 5 s,
    // so 8 s leave room for a slow run.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return records(path).size() >= 2; }, 8000));
    // Coarse timers may fire up to 5 % early.
    EXPECT_GE(clock.elapsed(), 4700);
    // The second record is the one to look at: the first was written at the start, before the
    // amplifier had sent readings to the logger.
    const QJsonObject amp = records(path).at(1).value(QStringLiteral("devices")).toArray().at(0).toObject();
    EXPECT_EQ(amp.value(QStringLiteral("name")).toString(), QStringLiteral("Amp"));
    EXPECT_EQ(amp.value(QStringLiteral("data")).toObject().value(QStringLiteral("temperatures")).toArray(),
              (QJsonArray{42, 42, 42, 42}));
    EXPECT_EQ(amp.value(QStringLiteral("data")).toObject().value(QStringLiteral("protected")).toString(),
              QStringLiteral("0000"));
    window.reject();
    EXPECT_FALSE(sync->isHeld(Tebil::SyncCategory::Monitoring));
    sync->stopPulsing();
}

} // namespace
