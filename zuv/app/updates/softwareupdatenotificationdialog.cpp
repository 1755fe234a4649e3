/*
 * Presents the version history found by the update check and sends the user to the service's web
 * pages. The constructor builds the widgets once with stand-by texts; each showUpdates() call then
 * replaces the label and the rich text and runs the same dialog again. The page buttons open an
 * address in the web browser and close the dialog, which ends the modal run. Both addresses are
 * put together on demand from the stored service address.
 */
#include "zuv/app/updates/softwareupdatenotificationdialog.h"

#include "tebik/widgets/prompt.h"
#include "tebik/widgets/windowgeometry.h"
#include "zuv/app/productname.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace Zuv::Man {

namespace {

// Turns the lines A and B into "<ul><li>A</li><li>B</li></ul>"; an empty list gives a single "-"
// so that its heading does not stand alone. arg() fills the lowest-numbered place marker present,
// so the lone %3 takes the line.
QString section(const QStringList &lines)
{
    QString html = QStringLiteral("<ul>");
    if (lines.isEmpty())
        html += QStringLiteral("<li>-</li>");
    // Change lines are the service's own markup and are rendered as such.
    for (const QString &line : lines)
        html += QStringLiteral("<li>%3</li>").arg(line);
    return html + QStringLiteral("</ul>");
}

} // namespace

SoftwareUpdateNotificationDialog::SoftwareUpdateNotificationDialog(const QString &serviceAddress, QWidget *parent)
    : QDialog(parent)
    , mServiceAddress(serviceAddress)
{
    setObjectName(QStringLiteral("Zuv__Man__SoftwareUpdateNotificationDialog"));
    resize(539, 300);
    setWindowTitle(tr("Software Update Available"));

    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    // This text only fills the label until showUpdates() sets the real version numbers.
    mInfoLabel = new QLabel(tr("You are currently using version ABC, but version XYZ is available for download:"), this);
    mInfoLabel->setObjectName(QStringLiteral("infoLabel"));
    layout->addWidget(mInfoLabel);
    mChangelogBrowser = new QTextBrowser(this);
    mChangelogBrowser->setObjectName(QStringLiteral("changelogBrowser"));
    // Without this, a click on a link in the change text would make the browser load the target in
    // place of the changelog.
    mChangelogBrowser->setOpenLinks(false);
    mChangelogBrowser->setToolTip(tr("Application Changelog"));
    layout->addWidget(mChangelogBrowser);

    auto *buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    auto *changelogButton = new QPushButton(tr("View Complete Changelog"), this);
    changelogButton->setObjectName(QStringLiteral("viewChangelogButton"));
    // Push buttons in a QDialog are auto-default and take over Enter when focused. Switched off
    // here, Enter still means the download button while this one has the focus.
    changelogButton->setAutoDefault(false);
    auto *downloadButton = new QPushButton(tr("Download Latest Version"), this);
    downloadButton->setObjectName(QStringLiteral("downloadButton"));
    downloadButton->setDefault(true);
    auto *closeButton = new QPushButton(tr("Close"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    // The two page buttons share the spare width equally; Close, without a stretch factor, does
    // not take part.
    buttons->addWidget(changelogButton, 1);
    buttons->addWidget(downloadButton, 1);
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);

    // close() only hides the dialog and ends its modal run. The object must survive, as it is
    // shown again for later updates.
    connect(changelogButton, &QPushButton::clicked, this, [this] {
        openChangelog();
        close();
    });
    connect(downloadButton, &QPushButton::clicked, this, [this] {
        QDesktopServices::openUrl(downloadUrl());
        close();
    });
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    // Shown again on each update found while the main window lives: it comes back where it was left.
    Tebik::reopenWhereLeft(this);
}

QUrl SoftwareUpdateNotificationDialog::downloadUrl() const
{
    return QUrl(mServiceAddress + QStringLiteral("/current.php"));
}

QUrl SoftwareUpdateNotificationDialog::changelogUrl() const
{
    // For version 2.1.0 the page part becomes "/changelog.html?since=2.1.0&show=designer,dad".
    // Tolerant parsing lets QUrl encode characters such as a blank in the version string.
    const QString sections = QStringList{QStringLiteral("designer"), QStringLiteral("dad")}.join(QLatin1Char(','));
    return QUrl(mServiceAddress
                    + QStringLiteral("/changelog.html?since=%1&show=%2")
                          .arg(QCoreApplication::applicationVersion(), sections),
                QUrl::TolerantMode);
}

void SoftwareUpdateNotificationDialog::openChangelog()
{
    QDesktopServices::openUrl(changelogUrl());
}

// Versions appear in the order of the history. One with three empty lists is left out entirely;
// one with at least a single line gets all three headings, with "-" under the empty ones.
QString SoftwareUpdateNotificationDialog::changelogHtml(const SystemUpdateChecker::History &changes)
{
    QString html = QStringLiteral("<h1>") + tr("Changelog") + QStringLiteral("</h1>");
    for (const SystemUpdateChecker::Version &version : changes) {
        if (version.description.isEmpty() && version.descriptionDesigner.isEmpty() && version.descriptionDad.isEmpty())
            continue;
        html += QStringLiteral("<h2>%1</h2>").arg(version.name);
        html += QStringLiteral("<h4>%1 / %2</h4>")
                    .arg(productDisplayName(), QCoreApplication::translate("Config", "Controller"));
        html += section(version.description);
        html += QStringLiteral("<h4>%1</h4>").arg(QCoreApplication::translate("Config", "Divode Ridareri"));
        html += section(version.descriptionDesigner);
        html += QStringLiteral("<h4>%1</h4>").arg(dadDisplayName());
        html += section(version.descriptionDad);
    }
    return html;
}

void SoftwareUpdateNotificationDialog::showUpdates(const SystemUpdateChecker::History &changes)
{
    // Also guards last() below, which must not be called on an empty list.
    if (changes.isEmpty())
        return;
    // The last entry is taken as the newest, which relies on the order in which
    // SystemUpdateChecker::evaluate() appends. With 1.0 running and a history of 1.1 and 1.2, the
    // label offers 1.2.
    mInfoLabel->setText(tr("We have version %1 available for download (you're currently using %2).")
                            .arg(changes.last().name, QCoreApplication::applicationVersion()));
    // Replaces the whole content, so nothing of an earlier report remains.
    mChangelogBrowser->setHtml(changelogHtml(changes));
    mChangelogBrowser->setToolTip(tr("%1 Changelog").arg(productDisplayName()));
    Tebik::Prompt::instance().execDialog(*this);
}

} // namespace Zuv::Man
