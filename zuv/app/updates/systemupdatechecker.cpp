/*
 * Fetches the service's version history and works out what follows the running version.
 * checkForUpdates() starts the request, onReplyFinished() drops unexpected or failed replies, and
 * evaluate() turns a good body into a history, an installer flag, a message and the file addresses
 * in mFiles. updateAvailable is emitted only if something newer was found; a failure or an
 * up-to-date version shows up in the log alone.
 */
#include "zuv/app/updates/systemupdatechecker.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace Zuv::Man {

const char *const updateServiceAddress = "";

namespace {

//! Non-string elements read as empty lines, as a missing key reads as an empty list.
QStringList stringList(const QJsonValue &value)
{
    // toArray() gives an empty array for any other type, so a description sent as one plain string
    // yields no lines.
    QStringList lines;
    for (const QJsonValue &line : value.toArray())
        lines << line.toString();
    return lines;
}

} // namespace

// The base address is brought to end in "/", because file and version names are appended to it
// directly: "x/updates" and "x/updates/" both lead to "x/updates/version_history.json".
SystemUpdateChecker::SystemUpdateChecker(const QString &currentVersion, const QString &serviceAddress,
                                         QObject *parent)
    : QObject(parent)
    , mBaseAddress(serviceAddress.endsWith(QLatin1Char('/')) ? serviceAddress : serviceAddress + QLatin1Char('/'))
    , mCurrentVersion(currentVersion)
    , mNetwork(new QNetworkAccessManager(this))
{
    // Needed for the history to travel as a signal argument through queued connections.
    qRegisterMetaType<Zuv::Man::SystemUpdateChecker::History>();
    connect(mNetwork, &QNetworkAccessManager::finished, this, &SystemUpdateChecker::onReplyFinished);
}

void SystemUpdateChecker::checkForUpdates()
{
    qDebug() << "Checking for updates on" << mBaseAddress << "...";
    mNetwork->get(QNetworkRequest(QUrl(mBaseAddress + QStringLiteral("version_history.json"))));
    // Setting the state after get() is early enough: get() returns at once and the finished signal
    // comes later through the event loop.
    mRequestState = 1;
}

void SystemUpdateChecker::onReplyFinished(QNetworkReply *reply)
{
    qDebug() << "Got reply:" << reply->bytesAvailable() << "bytes";
    if (mRequestState != 1) {
        qDebug() << "Got some NetworkReply in state" << mRequestState;
        // The receiver has to dispose of the reply. It is deleted later, not at once, because it
        // may still be in use while its finished signal is being handled.
        reply->deleteLater();
        return;
    }
    // An error page or a broken transfer is no information at all: its body
    // must never be read as a version history.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Without an HTTP response the attribute is invalid and reads as 0, which fails the range test
    // just as 301 or 404 does.
    if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) {
        qWarning().noquote() << "Update check failed:" << reply->errorString() << "(HTTP status" << status << ")";
        qDebug() << "No updates found.";
    } else {
        evaluate(reply->readAll());
    }
    reply->deleteLater();
}

void SystemUpdateChecker::evaluate(const QByteArray &body)
{
    const QJsonDocument document = QJsonDocument::fromJson(body);
    QJsonArray versions;
    if (document.isArray())
        versions = document.array();
    else
        qWarning() << "Reply is not a json-array:" << body;

    for (const QJsonValue &element : qAsConst(versions)) {
        if (element.isObject())
            qDebug() << "Found version:" << element.toObject().value(QStringLiteral("name")).toString();
        else
            qDebug() << "Found a non-object element";
    }
    qDebug() << "Current version is" << mCurrentVersion;

    QList<QJsonObject> newer;
    // Versions are not compared by number; their position in the list decides. With 1.0, 1.1, 1.2
    // and 1.1 running, only 1.2 is newer. If the running version is not listed, nothing counts as
    // newer.
    bool currentSeen = false;
    for (const QJsonValue &element : qAsConst(versions)) {
        if (!element.isObject())
            continue;
        const QJsonObject version = element.toObject();
        if (version.value(QStringLiteral("name")).toString() == mCurrentVersion)
            currentSeen = true;
        else if (currentSeen)
            newer << version;
    }
    if (newer.isEmpty()) {
        qDebug() << "No updates found.";
        return;
    }

    History history;
    bool installerRequired = false;
    QString message;
    // Skipped versions count too: going from 1.0 to 1.2, an installer required by 1.1 is still
    // required. The first non-empty message in list order wins.
    for (const QJsonObject &version : qAsConst(newer)) {
        history << Version{version.value(QStringLiteral("name")).toString(),
                           stringList(version.value(QStringLiteral("description"))),
                           stringList(version.value(QStringLiteral("description_designer"))),
                           stringList(version.value(QStringLiteral("description_dad")))};
        installerRequired = installerRequired || version.value(QStringLiteral("installer_required")).toBool();
        if (message.isEmpty())
            message = version.value(QStringLiteral("message")).toString();
    }

    for (const QJsonObject &version : qAsConst(newer)) {
        const QString name = version.value(QStringLiteral("name")).toString();
        // The name is a directory in the file addresses, so none can be formed without it. The
        // version has already entered the history and stays there.
        if (name.isEmpty()) {
            qWarning() << "Found version without name in history. Skipping.";
            continue;
        }
        const QJsonArray changed = version.value(QStringLiteral("files_changed")).toArray();
        for (const QJsonValue &file : changed) {
            const QString path = file.toString();
            if (path.isEmpty()) {
                qWarning() << "Found unnamed file in history. Skipping.";
                continue;
            }
            // For version 1.2, the path "a/b" is the key and "1.2/a/b" below the base address is
            // the source.
            mFiles.insert(path, QUrl(mBaseAddress + name + QLatin1Char('/') + path));
        }
        // Each version with changed files also brings its catalogue, for 1.2 "cats/1.2.cat" from
        // "1.2/files.cat". The version in the key keeps the catalogues of several versions apart.
        if (!changed.isEmpty())
            mFiles.insert(QStringLiteral("cats/%1.cat").arg(name), QUrl(mBaseAddress + name + QStringLiteral("/files.cat")));
    }
    qDebug() << "files:" << mFiles;

    // Emitted last, so a directly connected slot already finds mFiles filled.
    Q_EMIT updateAvailable(history, installerRequired, message);
}

} // namespace Zuv::Man
