// The update check against a loopback HTTP responder on 127.0.0.105: which
// versions count as newer, what the file table holds, the addresses of the
// service and its pages, failed replies, and the notification dialog.
#include "zuv/app/updates/softwareupdatenotificationdialog.h"
#include "zuv/app/mainwindow/systemmanagerwindow.h"
#include "zuv/app/updates/systemupdatechecker.h"

#include "tebik/binpreset/binpresetregistration.h"
#include "tebik/config/dcruniversal.h"
#include "tebil/devices/devicesregistration.h"
#include "zuv/app/appstyle.h"
#include "zuv/devicetable/devicetableregistration.h"

#include "flowprompt.h"
#include "logcapture.h"
#include "waituntil.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QNetworkProxy>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTextBrowser>

#include <gtest/gtest.h>

using Zuv::Man::SoftwareUpdateNotificationDialog;
using Zuv::Man::SystemUpdateChecker;

namespace {

// Each test sets what the responder will answer, runs a checker against it, and reads the outcome
// from the updateAvailable signal, the captured log and the recorded request lines. Client and
// server share the test's thread, so a request only moves on while an event loop runs; check()
// does that waiting for the checker tests. The wait ends on a log line, which is why tests with
// several cases clear the log before each one. The dialog and window tests add recorders for shown
// dialogs and opened pages, and set the application version that the texts and addresses quote.
const QHostAddress responderAddress(QStringLiteral("127.0.0.105"));

//! A one-page web service: answers every GET with the configured status and body, or drops the connection.
class HttpResponder : public QObject
{
public:
    // Read only once a request has fully arrived, as are body and drop, so a test may change them
    // between checks on the same responder.
    int status = 200;
    QByteArray body;
    bool drop = false;
    // Gains one entry per complete request, dropped ones included, and is never cleared here, so
    // its size counts the requests.
    QList<QByteArray> requestLines;

    HttpResponder()
    {
        // Port 0 lets the system pick a free port, so addresses must come from address() rather
        // than be written out.
        EXPECT_TRUE(mServer.listen(responderAddress, 0));
        connect(&mServer, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the queue is emptied each
            // time.
            while (QTcpSocket *socket = mServer.nextPendingConnection()) {
                // The sockets stay alive until the responder is destroyed, so a pointer used as a
                // key in mPending cannot be reused by a later connection.
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
    }

    // The path is appended as it stands: "/svc" needs its own leading slash, and an empty path
    // leaves the address ending in the port.
    QString address(const QString &path = QString()) const
    {
        return QStringLiteral("http://127.0.0.105:%1%2").arg(mServer.serverPort()).arg(path);
    }

private:
    // A request may arrive in pieces, so the bytes are gathered per socket and nothing is answered
    // before the blank line that ends the headers.
    void serve(QTcpSocket *socket)
    {
        QByteArray &pending = mPending[socket];
        pending += socket->readAll();
        if (!pending.contains("\r\n\r\n"))
            return;
        requestLines << pending.left(pending.indexOf("\r\n"));
        if (drop) {
            // Closes without sending a byte, so the client sees a network error and the configured
            // status plays no part.
            socket->abort();
            return;
        }
        socket->write("HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Type: application/json\r\n"
                      "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
        // Closes only after the written reply has been sent; abort() would discard what is still
        // buffered.
        socket->disconnectFromHost();
    }

    QTcpServer mServer;
    QHash<QTcpSocket *, QByteArray> mPending;
};

//! Records the pages the dialog opens in the web browser.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    // Qt calls the handler by its name, so open() must remain a slot taking a QUrl. Only http
    // addresses are caught; those of another scheme would go to the desktop.
    UrlRecorder() { QDesktopServices::setUrlHandler(QStringLiteral("http"), this, "open"); }
    // The registration is process-wide and must not outlive this object.
    ~UrlRecorder() override { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); }
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};

// The test framework builds a new fixture for each test, so the responder's records and the log
// start afresh, while the application version is global and has to be put back.
class UpdateCheck : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy);
        mOldVersion = QCoreApplication::applicationVersion();
    }
    void TearDown() override { QCoreApplication::setApplicationVersion(mOldVersion); }

    //! Runs one check of \a current against the responder and waits for its evaluation.
    void check(SystemUpdateChecker &checker)
    {
        checker.checkForUpdates();
        // Needs a log without an earlier "Got reply:", or the wait would end at once. Failed
        // requests are expected to log this line too.
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return log.contains(QtDebugMsg, QStringLiteral("Got reply:")); }, 10000));
        // Lets work still queued after that log line run before the caller looks at the signal
        // spy.
        QCoreApplication::processEvents();
    }

    // The extra text is raw JSON members without a leading comma: "1.2" with "description":["x"]
    // gives {"name":"1.2","description":["x"]}.
    static QByteArray version(const QString &name, const QString &extra = QString())
    {
        return QStringLiteral("{\"name\":\"%1\"%2}").arg(name, extra.isEmpty() ? QString() : "," + extra).toUtf8();
    }

    HttpResponder responder;
    ZuvTest::LogCapture log;
    QString mOldVersion;
};

struct NewerCase
{
    const char *current;
    QByteArray history;
    QStringList newer;
};

TEST_F(UpdateCheck, OnlyVersionsAfterTheExactCurrentNameAreNewer)
{
    // Position in the array decides, not the size of the number. With current 1.1, the entries
    // 1.1, 7, 1.1, 1.2, 1.3 give 1.2 and 1.3: the non-object and the repeated current name are
    // passed over. "1.2.1 " with a space and "V1.2.1" do not match 1.2.1, so the 1.3 after them is
    // not reported, just as when the current version is absent.
    const QList<NewerCase> cases = {
        {"1.1", "[" + version("1.0") + "," + version("1.1") + "," + version("1.2") + "]", {"1.2"}},
        {"1.2", "[" + version("1.0") + "," + version("1.1") + "," + version("1.2") + "]", {}},
        {"1.2.1", "[" + version("1.2.1 ") + "," + version("1.3") + "]", {}},
        {"1.2.1", "[" + version("V1.2.1") + "," + version("1.3") + "]", {}},
        {"1.1", "[" + version("1.1") + ",7," + version("1.1") + "," + version("1.2") + "," + version("1.3") + "]",
         {"1.2", "1.3"}},
        {"1.1", "[" + version("1.1") + "," + version("1.1") + "]", {}},
        {"2.0", "[" + version("1.0") + "]", {}},
    };
    for (const NewerCase &c : cases) {
        SCOPED_TRACE(c.history.toStdString());
        log.clear();
        responder.body = c.history;
        SystemUpdateChecker checker(QString::fromLatin1(c.current), responder.address());
        QSignalSpy spy(&checker, &SystemUpdateChecker::updateAvailable);
        check(checker);
        if (c.newer.isEmpty()) {
            EXPECT_EQ(spy.count(), 0);
            EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("No updates found.")));
            continue;
        }
        // All newer versions arrive in a single signal; the spy must hold it before at(0) may be
        // used.
        ASSERT_EQ(spy.count(), 1);
        QStringList names;
        for (const SystemUpdateChecker::Version &v : spy.at(0).at(0).value<SystemUpdateChecker::History>())
            names << v.name;
        EXPECT_EQ(names, c.newer);
    }
}

TEST_F(UpdateCheck, NewerVersionsGiveDescriptionsFlagMessageAndTheirFiles)
{
    // Four entries follow the current 1.0. Between them they hold a file listed twice, an empty
    // file name, a version without a name and a description that is not a string.
    responder.body = "[" + version("1.0") + ","
        + version("1.1", "\"message\":\"\",\"installer_required\":false,\"files_changed\":[\"a.bin\",\"b.bin\"],"
                         "\"description\":[\"one\",2],\"description_dad\":[\"dad\"]")
        + "," + version("1.2", "\"message\":\"first\",\"files_changed\":[\"\"]") + ","
        + version("", "\"files_changed\":[\"c.bin\"]") + ","
        + version("1.3", "\"message\":\"second\",\"installer_required\":true,\"files_changed\":[\"a.bin\"]") + "]";
    SystemUpdateChecker checker(QStringLiteral("1.0"), responder.address(QStringLiteral("/svc")));
    QSignalSpy spy(&checker, &SystemUpdateChecker::updateAvailable);
    check(checker);

    ASSERT_EQ(spy.count(), 1);
    const auto history = spy.at(0).at(0).value<SystemUpdateChecker::History>();
    // The nameless version stays in the history, between 1.2 and 1.3, although it adds no files.
    ASSERT_EQ(history.size(), 4);
    // The number 2 keeps its place in the list as an empty string.
    EXPECT_EQ(history.at(0).description, QStringList({"one", ""}));
    EXPECT_EQ(history.at(0).descriptionDad, QStringList({"dad"}));
    EXPECT_TRUE(history.at(0).descriptionDesigner.isEmpty());
    EXPECT_EQ(history.at(2).name, QString());
    // One version asking for the installer is enough: 1.1 says false, 1.2 says nothing, 1.3 says
    // true.
    EXPECT_TRUE(spy.at(0).at(1).toBool());
    // The first message with text wins: 1.1 has an empty one, 1.2 has "first", and "second" from
    // 1.3 is not used.
    EXPECT_EQ(spy.at(0).at(2).toString(), QStringLiteral("first"));

    const QString base = responder.address(QStringLiteral("/svc/"));
    // A file listed twice points to the later version, so a.bin comes from 1.3 while b.bin stays
    // with 1.1. Every newer named version adds a catalogue entry, even 1.2 with no usable file.
    // The nameless version contributes neither c.bin nor a catalogue.
    const QHash<QString, QUrl> expected = {
        {"a.bin", QUrl(base + "1.3/a.bin")},
        {"b.bin", QUrl(base + "1.1/b.bin")},
        {"cats/1.1.cat", QUrl(base + "1.1/files.cat")},
        {"cats/1.2.cat", QUrl(base + "1.2/files.cat")},
        {"cats/1.3.cat", QUrl(base + "1.3/files.cat")},
    };
    EXPECT_EQ(checker.files(), expected);
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("Found unnamed file in history. Skipping.")), 1);
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("Found version without name in history. Skipping.")), 1);
    // Only the history is requested; the file addresses are worked out without fetching them.
    EXPECT_EQ(responder.requestLines, QList<QByteArray>({"GET /svc/version_history.json HTTP/1.1"}));
}

TEST_F(UpdateCheck, AnAddressEndingInASlashGetsNoSecondOne)
{
    responder.body = "[]";
    SystemUpdateChecker checker(QStringLiteral("1.0"), responder.address(QStringLiteral("/svc/")));
    EXPECT_EQ(checker.baseAddress(), responder.address(QStringLiteral("/svc/")));
    EXPECT_EQ(checker.requestState(), 0);
    check(checker);
    // The value 1 does not depend on the reply: the window test reads it straight after
    // construction.
    EXPECT_EQ(checker.requestState(), 1);
    EXPECT_EQ(responder.requestLines, QList<QByteArray>({"GET /svc/version_history.json HTTP/1.1"}));

    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.1"));
    SoftwareUpdateNotificationDialog dialog(QStringLiteral("http://example.org/svc/"));
    EXPECT_EQ(dialog.downloadUrl().toString(), QStringLiteral("http://example.org/svc//current.php"));
    EXPECT_EQ(dialog.changelogUrl().toString(),
              QStringLiteral("http://example.org/svc//changelog.html?since=1.2.1&show=designer,dad"));
}

TEST_F(UpdateCheck, FailedRepliesFindNoUpdates)
{
    // A history with a newer version, served with an error status, is no information either.
    const QByteArray newer = "[" + version(QStringLiteral("1.0")) + "," + version(QStringLiteral("2.0")) + "]";
    // The 404 and 500 rows carry a valid history with 2.0 in it, which shows that the status is
    // judged before the body. An object or an empty body with status 200 fails later, as not being
    // an array.
    const struct
    {
        int status;
        QByteArray body;
        bool drop;
        const char *warning;
    } cases[] = {{404, "<html>Not Found</html>", false, "Update check failed:"},
                 {404, newer, false, "Update check failed:"},
                 {500, newer, false, "Update check failed:"},
                 {200, "{\"name\":\"2.0\"}", false, "Reply is not a json-array:"},
                 {200, "", false, "Reply is not a json-array:"},
                 {200, newer, true, "Update check failed:"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.status);
        SCOPED_TRACE(c.body.constData());
        log.clear();
        // All three settings are written for each case, so none carries over from the row before.
        responder.status = c.status;
        responder.body = c.body;
        responder.drop = c.drop;
        SystemUpdateChecker checker(QStringLiteral("1.0"), responder.address());
        QSignalSpy spy(&checker, &SystemUpdateChecker::updateAvailable);
        check(checker);
        EXPECT_EQ(spy.count(), 0);
        EXPECT_TRUE(log.contains(QtWarningMsg, QString::fromLatin1(c.warning)))
            << log.lines().join('\n').toStdString();
        EXPECT_TRUE(log.contains(QtDebugMsg, QStringLiteral("No updates found.")));
    }
}

TEST_F(UpdateCheck, DialogListsTheChangesAndOpensTheServicePages)
{
    QCoreApplication::setApplicationVersion(QStringLiteral("1.1"));
    AppTest::FlowPrompt prompt;
    UrlRecorder browser;
    SoftwareUpdateNotificationDialog dialog(QStringLiteral("http://example.org/svc"));
    EXPECT_EQ(dialog.objectName(), QStringLiteral("Zuv__Man__SoftwareUpdateNotificationDialog"));
    auto *download = dialog.findChild<QPushButton *>(QStringLiteral("downloadButton"));
    ASSERT_NE(download, nullptr);
    EXPECT_TRUE(download->isDefault());

    // The three lists after the name fill the three headed sections of the changelog in this
    // order.
    const SystemUpdateChecker::History history = {
        {QStringLiteral("1.2"), {QStringLiteral("<b>bold</b>")}, {}, {QStringLiteral("dad line")}},
        {QStringLiteral("1.3"), {}, {}, {}},
    };
    // An empty list beside filled ones shows as "-", while 1.3, with three empty lists, gets no
    // heading at all.
    EXPECT_EQ(SoftwareUpdateNotificationDialog::changelogHtml(history),
              QStringLiteral("<h1>Changelog</h1><h2>1.2</h2><h4>Brenholt Tarvos / Controller</h4><ul><li><b>bold</b></li>"
                             "</ul><h4>Divode Ridareri</h4><ul><li>-</li></ul><h4>DAD</h4><ul><li>dad line</li></ul>"));
    dialog.showUpdates(history);
    // The version offered is the last in the history, even though it has no changelog lines.
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("infoLabel"))->text(),
              QStringLiteral("We have version 1.3 available for download (you're currently using 1.1)."));
    EXPECT_EQ(dialog.findChild<QTextBrowser *>(QStringLiteral("changelogBrowser"))->toolTip(),
              QStringLiteral("Brenholt Tarvos Changelog"));
    EXPECT_EQ(prompt.dialogs, QStringList({"Software Update Available"}));

    dialog.findChild<QPushButton *>(QStringLiteral("viewChangelogButton"))->click();
    download->click();
    EXPECT_EQ(browser.urls, QList<QUrl>({QUrl(QStringLiteral("http://example.org/svc/changelog.html?since=1.1&show=designer,dad")),
                                         QUrl(QStringLiteral("http://example.org/svc/current.php"))}));
}

//! The "View Changelog" entry of the window's menus, or null.
QAction *changelogAction(QMainWindow &window)
{
    // Searches level by level, adding each submenu's entries at the end of the list. The text must
    // match exactly, so a mnemonic ampersand in it would hide the entry.
    QList<QAction *> pending = window.menuBar()->actions();
    while (!pending.isEmpty()) {
        QAction *action = pending.takeFirst();
        if (action->text() == QLatin1String("View Changelog"))
            return action;
        if (action->menu())
            pending << action->menu()->actions();
    }
    return nullptr;
}

TEST_F(UpdateCheck, TheWindowChecksOnceWhenItHasAServiceAndShowsWhatIsNew)
{
    Tebik::registerBinpresetLibrary();
    Tebil::registerDevicesLibrary();
    Zuv::registerDevicetableLibrary();
    Zuv::applyApplicationStyle(QString());
    // Static, so that it outlives both windows, which are given its address.
    static const Tebil::DCRUniversal repository;
    QCoreApplication::setApplicationVersion(QStringLiteral("1.1"));
    AppTest::FlowPrompt prompt;
    UrlRecorder browser;
    QTemporaryDir demoFolder;
    Zuv::Man::SystemManagerWindow::Options options;
    options.interfaceAddress = QHostAddress(QStringLiteral("127.0.0.108"));
    options.demoFolder = demoFolder.path();

    // This build has no service: no request and no menu entry.
    EXPECT_EQ(options.updateServiceAddress, QString());
    {
        // The inner scope destroys this window before the second one is built with the same
        // interface address.
        Zuv::Man::SystemManagerWindow window(&repository, options);
        EXPECT_EQ(window.updateChecker()->requestState(), 0);
        EXPECT_EQ(changelogAction(window), nullptr);
    }

    responder.body = "[" + version("1.0") + "," + version("1.1") + "," + version("1.2", "\"description\":[\"x\"]") + "]";
    options.updateServiceAddress = responder.address(QStringLiteral("/svc"));
    Zuv::Man::SystemManagerWindow window(&repository, options);
    // Constructing the window starts the check; the test itself never calls checkForUpdates().
    EXPECT_EQ(window.updateChecker()->requestState(), 1);
    // Waits for the dialog rather than the log, as the dialog is the last step of the chain from
    // reply to user.
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return !prompt.dialogs.isEmpty(); }, 10000));
    EXPECT_EQ(prompt.dialogs, QStringList({"Software Update Available"}));
    EXPECT_EQ(window.updateDialog()->findChild<QLabel *>(QStringLiteral("infoLabel"))->text(),
              QStringLiteral("We have version 1.2 available for download (you're currently using 1.1)."));
    EXPECT_EQ(responder.requestLines.size(), 1);

    QAction *changelog = changelogAction(window);
    ASSERT_NE(changelog, nullptr);
    changelog->trigger();
    // The recorder takes this address, so the page is not requested from the responder although it
    // bears the responder's address.
    EXPECT_EQ(browser.urls, QList<QUrl>({QUrl(responder.address(QStringLiteral("/svc/changelog.html?since=1.1&show=designer,dad")))}));
}

} // namespace

#include "updatecheck_test.moc"
