#pragma once

#include "zuv/app/updates/systemupdatechecker.h"

#include <QDialog>
#include <QUrl>

class QLabel;
class QPushButton;
class QTextBrowser;

namespace Zuv::Man {

/*!
 * Tells the user which newer versions exist and what they change, and leads
 * to the service's download and changelog pages in the web browser. Made once
 * and shown again for every report of the update check.
 */
class SoftwareUpdateNotificationDialog : public QDialog
{
    Q_OBJECT

public:
    //! \a serviceAddress is the configured address as it stands; page addresses add their own "/".
    explicit SoftwareUpdateNotificationDialog(const QString &serviceAddress, QWidget *parent = nullptr);

    //! Fills the dialog from a non-empty history and runs it modally.
    void showUpdates(const Zuv::Man::SystemUpdateChecker::History &changes);
    //! Opens the changelog page of the versions after the running one.
    void openChangelog();

    QUrl changelogUrl() const;
    QUrl downloadUrl() const;
    //! The rich text of the changelog view, made by showUpdates.
    static QString changelogHtml(const SystemUpdateChecker::History &changes);

private:
    QString mServiceAddress;
    QLabel *mInfoLabel;
    QTextBrowser *mChangelogBrowser;
};

} // namespace Zuv::Man
