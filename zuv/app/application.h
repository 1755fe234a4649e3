#pragma once

#include <QApplication>
#include <QByteArray>
#include <QString>

class QLocalServer;
class QSharedMemory;

namespace Tebik {

/*!
 * The program's application object. It keeps the program to one interactive
 * instance per data directory through a one-byte shared-memory segment and a
 * local server named by one key, carries messages of later starts to the first instance, turns
 * file-open events into a signal, and ends the event loop with code 1 after
 * telling the user about an exception that escaped an event handler.
 */
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(const QString &organisation, const QString &application, int &argc, char **argv);
    ~Application() override;

    /*!
     * SHA-256 of "TebikApplication", organisation and application name and
     * the data directory's absolute path in Base64 with "/" turned
     * into "_". Starts with another data directory are instances of their own:
     * each keeps its working files.
     */
    static QString instanceKey(const QString &organisation, const QString &application, const QString &dataDir);

    //! True when another process held the segment when this one started.
    bool isSecondaryInstance() const { return mServer == nullptr; }
    //! Delivers one message to the first instance within \a timeoutMs for
    //! connecting and again for writing.
    bool sendMessage(const QByteArray &message, int timeoutMs);

    bool lastWindowHasClosed() const { return mLastWindowHasClosed; }

    //! Unattended runs log an escaped exception instead of showing a box before they end with code 1.
    void setUnattended(bool unattended) { mUnattended = unattended; }

    bool notify(QObject *receiver, QEvent *event) override;

Q_SIGNALS:
    //! All bytes one later start sent before closing its connection.
    void receivedMessage(const QByteArray &message);
    void fileOpenRequested(const QString &fnam);

protected:
    bool event(QEvent *event) override;

private:
    void acceptConnection();
    void reportEscapedException(const QString &what);

    QString mKey;
    QSharedMemory *mSharedMemory = nullptr;
    QLocalServer *mServer = nullptr;
    bool mLastWindowHasClosed = false;
    bool mUnattended = false;
};

} // namespace Tebik
