#include "zuv/app/logfileview.h"
#include "tebik/preset/util/filenames.h"

#include "ui_logfileview.h"

#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/savefiledialog.h"
#include "tebik/widgets/windowgeometry.h"
#include "zuv/app/logging.h"
#include "zuv/app/productname.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace Zuv::Man {

NoLogException::NoLogException()
    : std::runtime_error("Failed to read logfile.")
{
}

LogFileView::LogFileView(QWidget *parent)
    : QDialog(parent)
    , mUi(std::make_unique<Ui::LogFileView>())
{
    // The sink is not asked here: asking creates the logs folder, which a console run has none of.
    mUi->setupUi(this);
    // Themed icons exist once the application style has installed its provider.
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    if (style && style->iconProvider()) {
        mUi->refreshButton->setIcon(style->icon(QStringLiteral("refresh"), 0));
        mUi->exportButton->setIcon(style->icon(QStringLiteral("export"), 0));
    }
    connect(mUi->refreshButton, &QPushButton::clicked, this, &LogFileView::refreshOrReport);
    connect(mUi->exportButton, &QPushButton::clicked, this, &LogFileView::exportLogArchive);
    // Opened again and again while the main window lives: it comes back where it was left, not centred anew.
    Tebik::reopenWhereLeft(this);
}

LogFileView::~LogFileView() = default;

void LogFileView::refresh()
{
    mUi->textView->clear();
    const QString path = logFilePath();
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw NoLogException();
    mUi->textView->appendPlainText(QString::fromUtf8(file.readAll()));
    mUi->exportButton->setEnabled(true);
}

QString LogFileView::logFilePath() const
{
    return Tebik::logSink().file.fileName();
}

bool LogFileView::refreshOrReport()
{
    try {
        refresh();
        return true;
    } catch (const NoLogException &e) {
        Tebik::Prompt::instance().critical(this, windowTitle(), QString::fromUtf8(e.what()));
        return false;
    }
}

QWidget *LogFileView::dialogParent()
{
    // The menu's export runs with this window hidden: a dialog over a hidden window opens where that
    // window would be, in the screen's corner.
    if (isVisible() || !parentWidget())
        return this;
    return parentWidget()->window();
}

bool LogFileView::exportLogArchive()
{
    // A run that logs to the console writes no file: the archive then holds only what earlier runs left,
    // and an archive of nothing would pass for the logs.
    const Tebik::LogSink &sink = Tebik::logSink();
    const bool thisRunLogsToFile = sink.file.isOpen();
    const int fileCount = int(sink.directory.entryList(QDir::Files).size());
    QWidget *over = dialogParent();
    if (fileCount == 0) {
        Tebik::Prompt::instance().warning(
            over, tr("Export Application Logs"),
            tr("There are no log files to export: this run writes its log to the console."));
        return false;
    }
    const QString proposed = QDir(Tebik::existingUserFolder(QStandardPaths::DesktopLocation))
                                 .filePath(tr("%1 - logs.zip").arg(productDisplayName()));
    const QString path = getSaveFileNameWithSuffix(over, tr("Export Application Logs"), proposed,
                                                   tr("zip-Archives") + QStringLiteral(" (*.zip)"));
    if (path.isEmpty())
        return false;
    if (Tebik::exportLogs(path)) {
        const QString shownPath = QDir::toNativeSeparators(path);
        if (thisRunLogsToFile) {
            Tebik::showStatusMessage(this, tr("Application logs exported to %1.").arg(shownPath));
        } else {
            Tebik::showStatusMessage(
                this, tr("This run logs to the console: only %n log file(s) of earlier runs exported to %1.",
                         nullptr, fileCount)
                          .arg(shownPath));
        }
        return true;
    }
    Tebik::Prompt::instance().critical(over, tr("Export Application Logs"),
                                       tr("The application logs could not be written to %1.").arg(path));
    return false;
}

} // namespace Zuv::Man
