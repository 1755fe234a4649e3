#pragma once

#include <QApplication>
#include <QByteArray>
#include <QString>

#include <functional>
#include <utility>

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
    /*!
     * The nonzero byte a first instance writes into its segment, so a later
     * start tells the segment of its own key from another key's segment that
     * the system happens to file under the same number.
     */
    static char instanceMark(const QString &key);

    //! True when another instance of the key ran when this one started: it
    //! held the key's segment, or it answered under the key.
    bool isSecondaryInstance() const { return mServer == nullptr; }
    //! Delivers one message to the first instance within \a timeoutMs for
    //! connecting and again for writing.
    bool sendMessage(const QByteArray &message, int timeoutMs);

    bool lastWindowHasClosed() const { return mLastWindowHasClosed; }

    //! Unattended runs log an escaped exception instead of showing a box before they end with code 1.
    void setUnattended(bool unattended) { mUnattended = unattended; }
    //! Also told, in unattended runs, what an escaped exception said; an empty reporter tells nobody.
    void setEscapedErrorReporter(std::function<void(const QString &what)> reporter)
    {
        mEscapedErrorReporter = std::move(reporter);
    }

    bool notify(QObject *receiver, QEvent *event) override;

Q_SIGNALS:
    //! All bytes one later start sent before closing its connection.
    void receivedMessage(const QByteArray &message);
    void fileOpenRequested(const QString &fnam);

protected:
    bool event(QEvent *event) override;

private:
    void acceptConnection();
    //! Whether the existing segment under our key's number is our key's.
    bool segmentIsOurs();
    void reportEscapedException(const QString &what);

    QString mKey;
    QSharedMemory *mSharedMemory = nullptr;
    QLocalServer *mServer = nullptr;
    bool mLastWindowHasClosed = false;
    bool mUnattended = false;
    std::function<void(const QString &what)> mEscapedErrorReporter;
};

} // namespace Tebik
