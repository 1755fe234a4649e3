/*
 * Logs the peak temperatures and protection flags of the devices to a file at a fixed interval.
 * Monitoring data arrives by signal and is gathered per device by accumulate; the timer calls
 * writeLogRecord, which writes one record and resets the gathered values. The checkable log button
 * is the master switch: its toggled signal starts and stops logging, and startLogging and
 * stopLogging set the button themselves, so both ways in end in the same state. A non-null
 * mLogFile marks logging as running.
 */
#include "zuv/tools/deviceloggingwindow.h"

#include "tebik/device/device.h"
#include "tebik/protocol/v2/monitoringdata.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/savefiledialog.h"
#include "tebik/widgets/windowgeometry.h"
#include "tebil/devices/devicemanager.h"
#include "tebil/devices/synccategory.h"
#include "tebil/devices/syncmanagerbase.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSpacerItem>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace Zuv::Mui {

DeviceLoggingWindow::DeviceLoggingWindow(Tebil::DeviceManager *deviceManager, QWidget *parent)
    : QDialog(parent)
    , mDeviceManager(deviceManager)
    , mTimer(new QTimer(this))
{
    // Must come first, as everything below uses the widgets made here.
    buildForm();
    mTimer->setInterval(DefaultTickMs);
    mTimer->setSingleShot(false);
    QSizePolicy policy = closeWarning->sizePolicy();
    // The hidden warning keeps its place in the layout, so nothing moves when logging starts.
    policy.setRetainSizeWhenHidden(true);
    closeWarning->setSizePolicy(policy);
    closeWarning->hide();
    // Set before textChanged is connected, which is why checkFilePath is called by hand at the
    // end.
    filePathEdit->setText(proposedLogPath());

    // The toggled connections made in buildForm run before this one, and that order matters. If
    // startLogging fails, it releases the button at once, and the nested toggled(false) hides the
    // warning and enables the path fields again. Connected the other way round, the outer
    // toggled(true) would come last and leave them disabled.
    connect(logButton, &QPushButton::toggled, this, [this](bool down) {
        if (down) {
            // Saved only when logging starts, so the next proposal builds on the last path used,
            // not on one merely typed.
            QSettings().setValue(QLatin1String(LogPathKey), filePathEdit->text());
            startLogging();
        } else {
            stopLogging();
        }
    });
    connect(filePathEdit, &QLineEdit::textChanged, this, &DeviceLoggingWindow::checkFilePath);
    connect(browseButton, &QPushButton::clicked, this, &DeviceLoggingWindow::browse);
    // A device that turns up while logging runs joins in; the others are attached by startLogging.
    connect(mDeviceManager, &Tebil::DeviceManager::deviceFound, this, [this](Tebik::Device *device) {
        if (mLogFile)
            attachDevice(device);
    });
    connect(mTimer, &QTimer::timeout, this, &DeviceLoggingWindow::writeLogRecord);
    // Reads the button's state rather than the signal's argument, so it is also right after a
    // start that failed and released the button.
    connect(logButton, &QPushButton::toggled, this, &DeviceLoggingWindow::updateLogButton);
    checkFilePath();
    // Made once with the main window and opened again and again: it comes back where it was left, also
    // after a restart.
    Tebik::keepWindowOnScreen(this, QLatin1String(GeometryKey));
}

DeviceLoggingWindow::~DeviceLoggingWindow()
{
    mTimer->stop();
    mHolds.clear();
    // Deleting the QFile closes it, and deleting null does nothing.
    delete mLogFile;
}

void DeviceLoggingWindow::buildForm()
{
    setWindowTitle(tr("Device Logger"));
    resize(469, 200);
    setFixedHeight(200);
    setMinimumWidth(469);
    auto *layout = new QVBoxLayout(this);

    auto *pathRow = new QHBoxLayout;
    pathRow->setSpacing(0);
    filePathEdit = new QLineEdit(this);
    filePathEdit->setPlaceholderText(tr("Enter file path"));
    filePathEdit->setProperty("blockPos", QStringLiteral("left"));
    browseButton = new QPushButton(tr("Browse"), this);
    browseButton->setProperty("blockPos", QStringLiteral("right"));
    pathRow->addWidget(filePathEdit);
    pathRow->addWidget(browseButton);
    layout->addLayout(pathRow);
    pathProblem = new QLabel(this);
    pathProblem->setProperty("isWarning", true);
    pathProblem->setTextFormat(Qt::PlainText);
    pathProblem->setWordWrap(true);
    pathProblem->hide();
    layout->addWidget(pathProblem);

    logButton = new QPushButton(tr("LOG"), this);
    logButton->setCheckable(true);
    QFont bold = logButton->font();
    bold.setWeight(QFont::Bold);
    logButton->setFont(bold);
    logButton->setSizePolicy(logButton->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    layout->addWidget(logButton);

    auto *bottom = new QHBoxLayout;
    closeWarning = new QLabel(tr("<b>Warning</b>: Closing this window will stop the logging process!"), this);
    closeWarning->setProperty("isAlert", true);
    // Two lines beside the button rather than a cut sentence.
    closeWarning->setWordWrap(true);
    bottom->addWidget(closeWarning, 1);
    bottom->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    closeButton = new QPushButton(tr("Close"), this);
    closeButton->setFixedWidth(120);
    bottom->addWidget(closeButton);
    layout->addLayout(bottom);

    connect(logButton, &QPushButton::toggled, closeWarning, &QWidget::setVisible);
    connect(logButton, &QPushButton::toggled, browseButton, &QWidget::setDisabled);
    connect(logButton, &QPushButton::toggled, filePathEdit, &QWidget::setDisabled);
    // Goes through the reject override, as do the Escape key and the title bar's close button, so
    // each of them stops logging.
    connect(closeButton, &QPushButton::clicked, this, &QDialog::reject);
}

namespace {

//! The documents folder, made when a fresh account has none, else the home folder.
QString defaultLogFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QDir().mkpath(documents))
        return documents;
    return QDir::homePath();
}

} // namespace

// Proposes the first free name built on the last one used. A saved "run_3.log" is cut to "run"; if
// run.log and run_1.log exist, the result is run_2.log. The name is cut at its first dot, so
// "a.b.log" continues as "a".
QString DeviceLoggingWindow::proposedLogPath()
{
    const QString fallback = QDir(defaultLogFolder()).absoluteFilePath(QStringLiteral("temperatures.log"));
    const QFileInfo saved(QSettings().value(QLatin1String(LogPathKey), fallback).toString());
    QString base = saved.fileName().section(QLatin1Char('.'), 0, 0);
    static const QRegularExpression counter(QStringLiteral("_\\d+$"));
    base.remove(counter);
    const QString stem = QDir(saved.absolutePath()).absoluteFilePath(base);
    QString candidate = stem + QStringLiteral(".log");
    for (int i = 1; QFileInfo::exists(candidate); ++i)
        candidate = stem + QStringLiteral("_%1").arg(i) + QStringLiteral(".log");
    return candidate;
}

void DeviceLoggingWindow::browse()
{
    const QString path = getSaveFileNameWithSuffix(this, tr("Log to..."), QDir::cleanPath(filePathEdit->text()),
                                                   QStringLiteral("*.log"));
    // An empty result leaves the path alone; a new one reaches checkFilePath through textChanged.
    if (!path.isEmpty())
        filePathEdit->setText(path);
}

// The first problem found is the one shown. An existing file is refused, so a newly chosen path
// starts a new log.
void DeviceLoggingWindow::checkFilePath()
{
    const QFileInfo file(filePathEdit->text());
    const QFileInfo dir(file.absolutePath());
    // The button is only ever disabled with the reason in view.
    QString problem;
    if (filePathEdit->text().isEmpty())
        problem = tr("Enter the path of a new log file.");
    else if (file.exists())
        problem = tr("%1 exists already: choose the name of a new file.").arg(file.fileName());
    else if (!dir.exists() || !dir.isDir())
        problem = tr("The folder %1 does not exist.").arg(QDir::toNativeSeparators(dir.absoluteFilePath()));
    else if (!dir.isReadable())
        problem = tr("The folder %1 cannot be read.").arg(QDir::toNativeSeparators(dir.absoluteFilePath()));
    const bool acceptable = problem.isEmpty();
    logButton->setEnabled(acceptable);
    pathProblem->setText(problem);
    pathProblem->setVisible(!acceptable);
    Tebik::setStyleFlag(filePathEdit, "acceptableInput", acceptable, false);
    // Comes last because the tooltip takes the button's enabled state and the problem text set
    // above.
    updateLogButton();
}

void DeviceLoggingWindow::updateLogButton()
{
    const QString file = QDir::toNativeSeparators(filePathEdit->text());
    if (logButton->isChecked()) {
        logButton->setText(tr("LOGGING"));
        logButton->setToolTip(tr("Logging to %1; press to stop.").arg(file));
    } else {
        logButton->setText(tr("LOG"));
        // An interval of 1500 ms shows as 1.5 s. Both values go in with a single arg call, so a
        // "%1" inside the path is not taken for a placeholder.
        logButton->setToolTip(logButton->isEnabled()
                                  ? tr("Press to log the temperatures and protection flags of every online device "
                                       "every %1 s to %2.")
                                        .arg(QString::number(mTimer->interval() / 1000.0), file)
                                  : pathProblem->text());
    }
}

void DeviceLoggingWindow::attachDevice(Tebik::Device *device)
{
    // The unique connection keeps a device that is attached twice from delivering its data twice.
    // It needs a member function as the slot; a lambda would not work with it.
    connect(device, &Tebik::Device::receivedMonitoringData, this, &DeviceLoggingWindow::onMonitoringData,
            Qt::UniqueConnection);
    if (Tebil::SyncManagerBase *sync = mDeviceManager->syncManagerFor(device))
        mHolds.emplace_back(QSet<int>{Tebil::SyncCategory::Monitoring}, sync);
}

void DeviceLoggingWindow::onMonitoringData(Tebik::Device *device, const Tebik::MonitoringData &data, int)
{
    accumulate(device, data);
}

// Keeps the highest value of each of the four channels and lets a flag stick once it is set, so a
// short peak between two records is not lost. Readings of 41, 44 and 43 log 44. Status bits 6 to 9
// become flags 0 to 3.
void DeviceLoggingWindow::accumulate(Tebik::Device *device, const Tebik::MonitoringData &data)
{
    DeviceLogAccumulator &acc = mAccumulators[device];
    for (int i = 0; i < 4; ++i) {
        acc.temperatures[size_t(i)] = std::max(acc.temperatures[size_t(i)], qint32(data.statusByte(i)));
        if (data.testStatusBit(6 + i))
            acc.protectedFlags.set(size_t(i));
    }
}

void DeviceLoggingWindow::writeLogRecord()
{
    // Also catches a file that could not be opened. Stopping ends the timer, so the error is
    // reported once and not on every tick.
    if (!mLogFile || !mLogFile->isWritable()) {
        qCritical() << "Failed logging to" << (mLogFile ? mLogFile->fileName() : filePathEdit->text());
        stopLogging();
        return;
    }
    QJsonArray devices;
    for (Tebik::Device *device : mDeviceManager->devices()) {
        // A reference, so that the reset at the end of the loop reaches the stored values.
        DeviceLogAccumulator &acc = mAccumulators[device];
        if (device->allComponentsOnline()) {
            QJsonArray temperatures;
            for (const qint32 t : acc.temperatures)
                temperatures.append(t);
            QString flags;
            // Flag 3 comes first and flag 0 last: with only flag 1 set the text is "0010".
            for (int i = 3; i >= 0; --i)
                flags += acc.protectedFlags.test(size_t(i)) ? QLatin1Char('1') : QLatin1Char('0');
            QJsonObject data;
            data.insert(QStringLiteral("protected"), flags);
            data.insert(QStringLiteral("temperatures"), temperatures);
            QJsonObject entry;
            entry.insert(QStringLiteral("data"), data);
            entry.insert(QStringLiteral("name"), device->name());
            entry.insert(QStringLiteral("uniqueId"), qint32(device->uniqueId()));
            devices.append(entry);
        }
        // Done for devices left out of the record too, so values from before a dropout do not
        // appear in a later record.
        acc = DeviceLogAccumulator();
    }
    QJsonObject record;
    record.insert(QStringLiteral("devices"), devices);
    record.insert(QStringLiteral("timestamp"),
                  QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")));
    // Each record is a complete JSON object appended to the file, so a reader has to parse the
    // objects one after another. The flush below brings out errors that the file's buffer would
    // hide until later.
    const QByteArray bytes = QJsonDocument(record).toJson(QJsonDocument::Indented);
    // A write that fails (a full disk, a vanished drive) ends logging instead of losing records silently.
    if (mLogFile->write(bytes) != bytes.size() || !mLogFile->flush()) {
        qCritical() << "Failed logging to" << mLogFile->fileName();
        stopLogging();
    }
}

void DeviceLoggingWindow::startLogging()
{
    // Logging always runs with the button down; pressing it comes back here.
    if (!logButton->isChecked()) {
        // Emits toggled, whose handler runs this method again with the button down. Logging has
        // been started by the time the call returns, and going on would start it twice.
        logButton->setChecked(true);
        return;
    }
    for (Tebik::Device *device : mDeviceManager->devices())
        attachDevice(device);
    delete mLogFile;
    mLogFile = new QFile(filePathEdit->text());
    // Append keeps the earlier records when logging is stopped and started again on the same path.
    // The result is not tested here, since the first writeLogRecord below notices a file that is
    // not open.
    mLogFile->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    mTimer->start();
    logButton->setChecked(true);
    // The first record is written at once, not after one interval. It has to follow the timer
    // start: if it fails, stopLogging stops the timer, which would otherwise be started afterwards
    // and keep running.
    writeLogRecord();
}

// May be called when nothing is being logged, as reject does; each step then has no effect.
void DeviceLoggingWindow::stopLogging()
{
    mTimer->stop();
    mHolds.clear();
    if (mLogFile) {
        mLogFile->close();
        delete mLogFile;
        mLogFile = nullptr;
    }
    // Removes every connection from the device to this window, whichever signal it uses.
    for (Tebik::Device *device : mDeviceManager->devices())
        disconnect(device, nullptr, this, nullptr);
    // Comes last because it emits toggled if the button was down, and that calls this method
    // again. The second pass finds no file and the button already up, so it ends there.
    logButton->setChecked(false);
}

void DeviceLoggingWindow::reject()
{
    stopLogging();
    QDialog::reject();
}

} // namespace Zuv::Mui
