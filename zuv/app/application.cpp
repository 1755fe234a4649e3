#include "zuv/app/application.h"

#include "tebik/preset/util/appdatadir.h"
#include "tebik/widgets/prompt.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileOpenEvent>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QSharedMemory>
#include <QThread>

#include <exception>
#include <memory>

namespace Tebik {

namespace {

constexpr int markWaitMs = 1000;
// A listening server accepts at once, even when its event loop is busy.
constexpr int probeTimeoutMs = 1000;

bool serverAnswers(const QString &key)
{
    QLocalSocket socket;
    socket.connectToServer(key, QIODevice::WriteOnly);
    return socket.waitForConnected(probeTimeoutMs);
}

} // namespace

Application::Application(const QString &organisation, const QString &application, int &argc, char **argv)
    : QApplication(argc, argv)
{
    setOrganizationName(organisation);
    setApplicationName(application);
    // The default data directory follows the names just set.
    mKey = instanceKey(organisation, application, appDataDir().absolutePath());
    mSharedMemory = new QSharedMemory(mKey, this);

    // A first instance that was killed leaves its segment behind on Unix; the
    // last detach removes such an orphan, so attach and detach once first.
    if (mSharedMemory->attach())
        mSharedMemory->detach();

    bool first = mSharedMemory->create(1, QSharedMemory::ReadWrite);
    if (first) {
        static_cast<volatile char *>(mSharedMemory->data())[0] = instanceMark(mKey);
        // An instance that started beside another key's segment holds no
        // segment; only its server tells that it runs.
        if (serverAnswers(mKey)) {
            mSharedMemory->detach();
            first = false;
        }
    } else if (mSharedMemory->error() == QSharedMemory::AlreadyExists && !segmentIsOurs()) {
        first = !serverAnswers(mKey);
    }
    if (first) {
        QLocalServer::removeServer(mKey);
        mServer = new QLocalServer(this);
        mServer->setSocketOptions(QLocalServer::UserAccessOption);
        mServer->listen(mKey);
        connect(mServer, &QLocalServer::newConnection, this, &Application::acceptConnection);
    }
    connect(this, &QGuiApplication::lastWindowClosed, this, [this] { mLastWindowHasClosed = true; });
}

Application::~Application() = default;

bool Application::segmentIsOurs()
{
    // The system numbers a segment by 16 bits of the inode and 8 of the device
    // of a file named after the key, so the segment found may belong to
    // another key, of this program or of any other. Ours is one byte holding
    // our key's mark.
    if (!mSharedMemory->attach(QSharedMemory::ReadOnly))
        return false;
    bool ours = false;
    if (mSharedMemory->size() == 1) {
        const volatile char *byte = static_cast<const volatile char *>(mSharedMemory->constData());
        // A first instance marks its segment right after creating it; a zero
        // seen in between must not make this start a first instance too.
        QElapsedTimer waited;
        waited.start();
        while (*byte == 0 && waited.elapsed() < markWaitMs)
            QThread::msleep(5);
        ours = *byte == instanceMark(mKey);
    }
    mSharedMemory->detach();
    return ours;
}

QString Application::instanceKey(const QString &organisation, const QString &application, const QString &dataDir)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(QByteArrayLiteral("TebikApplication"));
    hash.addData(organisation.toUtf8());
    hash.addData(application.toUtf8());
    // The separator keeps a name ending like the directory begins apart from another pair.
    hash.addData(QByteArray(1, '\0'));
    hash.addData(QFile::encodeName(QDir::cleanPath(QDir(dataDir).absolutePath())));
    return QString::fromLatin1(hash.result().toBase64()).replace(QLatin1Char('/'), QLatin1Char('_'));
}

char Application::instanceMark(const QString &key)
{
    const QByteArray digest = QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha256);
    return char(1 + quint8(digest.at(0)) % 255);
}

bool Application::sendMessage(const QByteArray &message, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(mKey, QIODevice::ReadWrite);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(message);
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

void Application::acceptConnection()
{
    while (QLocalSocket *socket = mServer->nextPendingConnection()) {
        // A message is everything the sender wrote before it closed, so a
        // path that arrives in pieces reaches the receiver whole.
        auto buffer = std::make_shared<QByteArray>();
        QPointer<QLocalSocket> guard(socket);
        auto readAll = [guard, buffer] {
            if (guard)
                buffer->append(guard->readAll());
        };
        connect(socket, &QLocalSocket::readyRead, this, readAll);
        connect(socket, &QLocalSocket::disconnected, this, [this, guard, buffer, readAll] {
            readAll();
            if (!buffer->isEmpty())
                Q_EMIT receivedMessage(*buffer);
            buffer->clear();
            if (guard)
                guard->deleteLater();
        });
        readAll();
        if (socket->state() == QLocalSocket::UnconnectedState) {
            if (!buffer->isEmpty())
                Q_EMIT receivedMessage(*buffer);
            buffer->clear();
            socket->deleteLater();
        }
    }
}

bool Application::event(QEvent *event)
{
    if (event->type() == QEvent::FileOpen) {
        Q_EMIT fileOpenRequested(static_cast<QFileOpenEvent *>(event)->file());
        return true;
    }
    return QApplication::event(event);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        reportEscapedException(QString::fromUtf8(e.what()));
    } catch (const char *text) {
        reportEscapedException(QString::fromUtf8(text));
    }
    return false;
}

void Application::reportEscapedException(const QString &what)
{
    if (mUnattended) {
        qCritical().noquote() << "Unhandled exception, ending the run:" << what;
        if (mEscapedErrorReporter)
            mEscapedErrorReporter(what);
        exit(1);
        return;
    }
    // The box runs a nested event loop; a handler that throws again while it
    // is open must not stack a second box on the first.
    static bool reporting = false;
    if (reporting) {
        exit(1);
        return;
    }
    reporting = true;
    Prompt::instance().critical(
        nullptr, tr("Something has gone wrong..."),
        tr("Tell this to the support team, they may be able to help you:\n\"%1\"").arg(what));
    reporting = false;
    exit(1);
}

} // namespace Tebik
