#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace Zuv::Man {

//! The maker's web service for version history and downloads; empty in this build, which switches the check off.
extern const char *const updateServiceAddress;

/*!
 * Asks the maker's web service once whether versions newer than the running
 * one have been published. The version history lists versions oldest first;
 * everything after the entry named exactly like the running version counts as
 * newer. Per-version files and catalogues are only addressed, not fetched.
 */
class SystemUpdateChecker : public QObject
{
    Q_OBJECT

public:
    //! One entry of the version history.
    struct Version
    {
        QString name;
        QStringList description;
        QStringList descriptionDesigner;
        QStringList descriptionDad;
    };
    using History = QList<Version>;

    //! A "/" is appended to \a serviceAddress when it has none at its end.
    SystemUpdateChecker(const QString &currentVersion, const QString &serviceAddress, QObject *parent = nullptr);

    //! Requests the version history; the answer arrives as updateAvailable when it lists newer versions.
    void checkForUpdates();

    QString baseAddress() const { return mBaseAddress; }
    QString currentVersion() const { return mCurrentVersion; }
    //! 0 before the history was requested, 1 from then on.
    int requestState() const { return mRequestState; }
    //! Relative file path to the address it is downloaded from, newest version winning.
    QHash<QString, QUrl> files() const { return mFiles; }

Q_SIGNALS:
    void updateAvailable(Zuv::Man::SystemUpdateChecker::History changes, bool isInstallerRequired, QString message);

private:
    void onReplyFinished(QNetworkReply *reply);
    void evaluate(const QByteArray &body);

    QString mBaseAddress;
    QString mCurrentVersion;
    QNetworkAccessManager *mNetwork;
    QHash<QString, QUrl> mFiles;
    int mRequestState = 0;
};

} // namespace Zuv::Man

Q_DECLARE_METATYPE(Zuv::Man::SystemUpdateChecker::History)
