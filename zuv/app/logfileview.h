#pragma once

#include <QDialog>
#include <QString>

#include <memory>
#include <stdexcept>

namespace Zuv::Man {

namespace Ui {
class LogFileView;
} // namespace Ui

//! The current log file cannot be read (or the program logs to the console).
class NoLogException : public std::runtime_error
{
public:
    NoLogException();
};

//! Non-modal window with the current log file as text and the export of all
//! log files as one zip archive.
class LogFileView : public QDialog
{
    Q_OBJECT

public:
    explicit LogFileView(QWidget *parent = nullptr);
    ~LogFileView() override;

    //! The file the application logs to now; empty when it logs to the console.
    QString logFilePath() const;

    //! Reloads the whole file; throws NoLogException when it cannot be read.
    void refresh();
    //! refresh, telling the user in a box instead of throwing. False on failure.
    bool refreshOrReport();
    //! Asks for an archive name and zips the log directory into it; a failure
    //! is reported in a box. False when cancelled or failed.
    bool exportLogArchive();

private:
    //! This window while it is shown, else the window it belongs to: where boxes and dialogs open.
    QWidget *dialogParent();

    std::unique_ptr<Ui::LogFileView> mUi;
};

} // namespace Zuv::Man
