#include "zuv/tools/simplemonitoringwindow.h"

#include "tebik/device/device.h"
#include "tebik/preset/util/keeptogether.h"
#include "tebik/preset/device/devicedata.h"
#include "tebik/preset/device/devicetypeid.h"
#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/windowgeometry.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/overlays/ledindicator.h"
#include "tebil/devconfig/devicetexts.h"
#include "tebil/devices/synccategory.h"
#include "zuv/tools/designerpresetmodel.h"
#include "zuv/tools/devicemeterwidget.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QTextDocument>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Zuv::Mui {

SimpleMonitoringWindow::SimpleMonitoringWindow(Tebil::AbstractSyncManager *syncManager,
                                               const Tebik::DeviceConfigRepo *configRepo,
                                               const DeviceModelNamer *typeExpert, QWidget *parent)
    : QDialog(parent)
    , mSyncManager(syncManager)
    , mConfigRepo(configRepo)
    , mTypeExpert(typeExpert)
{
    buildForm();
    updateTitle();
    updateSelfDiagnostic();
    showDspReport();
    updateLinkState();
    meteringWidget->setConfigRepo(mConfigRepo);
    meteringWidget->setDevice(device());
    connect(device(), &Tebik::Device::deviceDataChanged, this, &SimpleMonitoringWindow::refreshDeviceInfo);
    connect(mSyncManager, &Tebil::AbstractSyncManager::linkStateChanged, this,
            &SimpleMonitoringWindow::updateLinkState);
    connect(device(), &Tebik::Device::onlineStateChanged, this, &SimpleMonitoringWindow::updateLinkState);
}

SimpleMonitoringWindow::~SimpleMonitoringWindow() = default;

Tebik::Device *SimpleMonitoringWindow::device() const
{
    return mSyncManager->device();
}

void SimpleMonitoringWindow::buildForm()
{
    resize(400, 627);
    mGeometryKey = QStringLiteral("monitoringWindowGeometry/%1").arg(device()->uniqueId(), 8, 16, QLatin1Char('0'));
    Tebik::keepWindowOnScreen(this, mGeometryKey);
    auto *layout = new QVBoxLayout(this);
    heading = new QLabel(QStringLiteral("<h2>Monitoring xyz</h2>"), this);
    heading->setProperty("ziz4_style", tr("heading"));
    layout->addWidget(heading);

    auto *meters = new QGroupBox(tr("Meters"), this);
    auto *metersLayout = new QVBoxLayout(meters);
    meteringWidget = new DeviceMeterWidget(meters);
    meteringWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    metersLayout->addWidget(meteringWidget);
    layout->addWidget(meters);

    auto *info = new QGroupBox(tr("Device Info"), this);
    auto *grid = new QGridLayout(info);
    grid->addWidget(new QLabel(tr("DSPs"), info), 0, 0, 1, 1);
    grid->addWidget(new QLabel(tr("Link State"), info), 0, 2, 1, 2);
    dspReportDisplay = new QTextBrowser(info);
    dspReportDisplay->setSizePolicy(QSizePolicy::Expanding, dspReportDisplay->sizePolicy().verticalPolicy());
    grid->addWidget(dspReportDisplay, 1, 0, 3, 2);
    linkStateLed = new Tebik::LedIndicator(info);
    linkStateLed->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    linkStateLed->setMinimumSize(24, 24);
    grid->addWidget(linkStateLed, 1, 2, 1, 1);
    linkStateDisplay = new QLineEdit(info);
    linkStateDisplay->setReadOnly(true);
    grid->addWidget(linkStateDisplay, 1, 3, 1, 1);
    grid->addWidget(new QLabel(tr("Self Diagnostic"), info), 2, 2, 1, 2);
    diagnosticDisplay = new QTextBrowser(info);
    diagnosticDisplay->setSizePolicy(QSizePolicy::Expanding, diagnosticDisplay->sizePolicy().verticalPolicy());
    // Words wrap whole: breaking anywhere would split the last word kept with the one before ("error" over "s").
    diagnosticDisplay->setWordWrapMode(QTextOption::WordWrap);
    grid->addWidget(diagnosticDisplay, 3, 2, 1, 2);
    layout->addWidget(info);
}

void SimpleMonitoringWindow::updateTitle()
{
    const QString title = tr("Monitoring: %1").arg(device()->name());
    setWindowTitle(title);
    // The name is the user's text: it must not restyle the heading.
    heading->setText(QStringLiteral("<h2>%1</h2>").arg(title.toHtmlEscaped()));
}

void SimpleMonitoringWindow::updateSelfDiagnostic()
{
    const QStringList problems = Tebil::presetLibraryProblems(device());
    if (problems.isEmpty()) {
        // Narrowed, the sentence wraps: its last line never holds "errors" alone.
        diagnosticDisplay->setHtml(Tebik::lastWordsKeptTogether(tr("Device self diagnostic reports no errors")));
    } else {
        QString html = QStringLiteral("<ul>");
        for (const QString &p : problems)
            html += QStringLiteral("<li>") + p + QStringLiteral("</li>");
        diagnosticDisplay->setHtml(html + QStringLiteral("</ul>"));
    }
    Tebik::setStyleFlag(diagnosticDisplay, "isAlert", !problems.isEmpty(), false);
}

void SimpleMonitoringWindow::updateLinkState()
{
    const Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    const auto show = [this](const QColor &colour, const QString &text) {
        linkStateLed->setBrush(QBrush(colour, Qt::SolidPattern));
        linkStateDisplay->setText(text);
        // A line edit narrower than its text shows the text's end: "Connected" read "onnected".
        linkStateDisplay->setMinimumWidth(Tebik::lineEditWidthShowing(linkStateDisplay, text));
    };
    if (!device()->allComponentsOnline()) {
        show(style ? style->meterBackground() : QColor(), tr("Offline"));
        return;
    }
    switch (mSyncManager->overallLinkState()) {
    case Tebil::AbstractSyncManager::InSync:
        show(style ? style->linkIndicatorInSync() : QColor(), tr("Connected"));
        break;
    case Tebil::AbstractSyncManager::Syncing:
        show(style ? style->linkIndicatorSyncing() : QColor(), tr("Communicating..."));
        break;
    case Tebil::AbstractSyncManager::OutOfSync:
        show(style ? style->linkIndicatorOutOfSync() : QColor(), tr("Communication Problems"));
        break;
    case Tebil::AbstractSyncManager::Unreadable:
        show(style ? style->linkIndicatorOutOfSync() : QColor(), tr("State Unreadable"));
        break;
    }
}

void SimpleMonitoringWindow::refreshDeviceInfo()
{
    updateTitle();
    updateSelfDiagnostic();
    showDspReport();
}

void SimpleMonitoringWindow::showDspReport()
{
    dspReportDisplay->setHtml(dspReport(device()));
    fitDspReport();
}

void SimpleMonitoringWindow::fitDspReport()
{
    // The report is a few lines: the meters, which take every pixel they are given, must not squeeze it into a
    // strip behind a scroll bar. Only a device with very many DSPs scrolls, above a third of the screen.
    const std::unique_ptr<QTextDocument> measure(dspReportDisplay->document()->clone());
    measure->setDefaultFont(dspReportDisplay->document()->defaultFont());
    measure->setTextWidth(-1);
    const qreal width = std::ceil(measure->idealWidth());
    // Tall enough also for the text wrapped beside a scroll bar: a box laid out with one while it was small
    // then loses it again instead of keeping it for the wrapped lines.
    measure->setTextWidth(std::max<qreal>(1.0, width - dspReportDisplay->verticalScrollBar()->sizeHint().width()));
    // The frame and whatever padding the style gives the box lie between its edge and the text.
    const QMargins margins = dspReportDisplay->contentsMargins();
    const QScreen *screen = this->screen();
    const int cap = screen ? screen->availableGeometry().height() / 3 : 300;
    dspReportDisplay->setMinimumSize(int(width) + margins.left() + margins.right(),
                                     std::min(int(std::ceil(measure->size().height())) + margins.top() + margins.bottom(),
                                              cap));
}

QString SimpleMonitoringWindow::dspReport(const Tebik::Device *device) const
{
    const Tebik::DeviceData data = device->deviceData();
    const QByteArrayList entries = device->descriptionEntries();
    const QString model = mTypeExpert ? mTypeExpert->modelName(device, false) : QStringLiteral("-- unknown --");
    QString html = tr("<strong>Device Model</strong>: %1<br/>").arg(model.toHtmlEscaped());
    const bool consistent = data.hasConsistentFirmware();
    html += tr("<strong>Firmware</strong>: %1<br/>")
                .arg(consistent ? data.firmwareVersion().toString() : QStringLiteral("inconsistent"));
    const int claimed = data.channelCount();
    if (claimed == 0)
        return html;
    if (data.size() != claimed)
        return html + QStringLiteral("<p>Mismatch of component count: %1 claimed, %2 found</p>").arg(claimed).arg(data.size());
    if (entries.size() != claimed)
        return html + QStringLiteral("<p>Mismatch of component count (2): %1 claimed, %2 found</p>")
                          .arg(claimed)
                          .arg(entries.size());
    // Without a translation "%n" fills in the number only: the singular needs a text of its own.
    html += data.size() == 1 ? tr("<h3>1 DSP:</h3>") : tr("<h3>%n DSPs:</h3>", nullptr, data.size());
    html += QStringLiteral("<ol>");
    for (int i = 0; i < data.size(); ++i) {
        const Tebik::DeviceData block = data.component(i);
        html += QStringLiteral("<li>")
            + Tebik::formatDeviceTypeId(block.vendorId(), block.deviceTypeId(),
                                        Tebik::DeviceData::componentTypeWord(entries, i));
        const QString name = Tebik::DeviceData::componentName(entries, i);
        if (!name.isEmpty())
            html += QStringLiteral(" (") + name.toHtmlEscaped() + QStringLiteral(")");
        if (!consistent)
            html += QStringLiteral(", FW: ") + block.firmwareVersion().toString();
        html += QStringLiteral("</li>");
    }
    return html + QStringLiteral("</ol>");
}

void SimpleMonitoringWindow::showEvent(QShowEvent *event)
{
    mMonitoringHold = Tebil::SyncCategoryHold({Tebil::SyncCategory::Monitoring}, mSyncManager);
    // Only now the style has given the report its font. The wider report must not take its width from the
    // link state beside it.
    fitDspReport();
    // The link state's text, too, is measured again in the style's font.
    updateLinkState();
    // What the report and the meters' scales (aligned to their bars as the meters show) need now reaches the
    // window before it maps, from the innermost layouts out: the window grew a moment after it opened.
    const QList<QWidget *> inside = findChildren<QWidget *>();
    for (auto widget = inside.crbegin(); widget != inside.crend(); ++widget) {
        if (QLayout *own = (*widget)->layout())
            own->activate();
    }
    layout()->activate();
    // Opened for the first time the window takes the width its content asks for; reopened, the width the user
    // narrowed it to, as long as its content fits.
    const bool leftByUser = mShownBefore || QSettings().contains(mGeometryKey);
    mShownBefore = true;
    const int least = leftByUser ? minimumSizeHint().width() : sizeHint().width();
    if (width() < least)
        resize(least, height());
    QDialog::showEvent(event);
}

void SimpleMonitoringWindow::hideEvent(QHideEvent *event)
{
    mMonitoringHold = Tebil::SyncCategoryHold();
    QDialog::hideEvent(event);
}

} // namespace Zuv::Mui
