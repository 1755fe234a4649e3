/*
 * Compares the encoder mapping stored on a connected device with the one the scenario's preset
 * library calls for. If the library assigns a slot twice, the dialog reports that and reads no
 * device. Otherwise choosing a device starts a request, whose entries are sorted into slots and
 * compared with the expected slots one by one. Just one request counts at a time: a new choice
 * drops the one before it.
 */
#include "zuv/dadui/presetlib/readonlylibexaminedialog.h"

#include "zuv/dad/presetlib/devicelibuploadmodel.h"

#include "tebik/device/device.h"
#include "tebik/device/presets/retrievepresetmappingrequest.h"
#include "tebil/scenario/presets/devicespecmodel.h"

#include <QComboBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace Zuv::Dad {

ReadOnlyLibExamineDialog::ReadOnlyLibExamineDialog(const Tebil::PresetsSystemModel *presets,
                                                   Tebil::SystemConnectedDevicesModel *devices,
                                                   const Tebik::SqlSingeltonTable &scenario, QWidget *parent)
    : QDialog(parent)
{
    mUploads = new DeviceLibUploadModel(devices, this);
    mFilter = new ReadOnlyLibFilteredUploadModel(mUploads, this);
    // The info has to be filled before the check is made, which takes it, and it is used again
    // when the expected slots are worked out.
    mInfo = Tebil::PresetLibDescriptionInfo(scenario);
    mCheck = std::make_unique<Tebil::PresetLibCheck>(presets, mInfo);

    setWindowTitle(tr("Read-only Device Lib: Examine..."));
    resize(441, 428);
    auto *layout = new QVBoxLayout(this);
    mDeviceSelector = new QComboBox(this);
    mDeviceSelector->setObjectName(QStringLiteral("deviceSelector"));
    layout->addWidget(mDeviceSelector);
    mStatusView = new QTextBrowser(this);
    mStatusView->setObjectName(QStringLiteral("libStatusView"));
    layout->addWidget(mStatusView);
    auto *closeButton = new QPushButton(tr("Close"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    layout->addWidget(closeButton, 0, Qt::AlignRight);

    // The filter gets its device types before the selector gets the filter, so the selector's
    // first choice is made from the filtered list.
    mFilter->setDeviceTypeIds(mCheck->deviceTypeIds());
    mDeviceSelector->setModel(mFilter);
    mDeviceSelector->setModelColumn(0);

    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    connect(mDeviceSelector, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ReadOnlyLibExamineDialog::startRetrieval);

    if (mCheck->hasDuplicates()) {
        // Nothing is read from a device while the library itself is invalid.
        disconnect(mDeviceSelector, nullptr, this, nullptr);
        mDeviceSelector->setEnabled(false);
        mStatusView->setHtml(duplicateAssignmentsReport());
        return;
    }
    mDeviceSelector->setEnabled(true);
    // The selector chose its first device before the signal was connected, so that retrieval is
    // started by hand. Without a device the status stays empty.
    if (selectedDevice())
        startRetrieval();
}

ReadOnlyLibExamineDialog::~ReadOnlyLibExamineDialog() = default;

// Gives null for an empty selector as well as for an entry that holds no device, so callers have
// one case to check.
Tebik::Device *ReadOnlyLibExamineDialog::selectedDevice() const
{
    if (mDeviceSelector->currentIndex() < 0)
        return nullptr;
    return mDeviceSelector->currentData(Qt::UserRole).value<Tebik::Device *>();
}

// Replaces any earlier request by one for the device now selected. The old one is disconnected
// before abort(), since aborting may itself report a failure.
void ReadOnlyLibExamineDialog::startRetrieval()
{
    if (mRequest) {
        // Its failure must not overwrite what the next request shows.
        disconnect(mRequest, nullptr, this, nullptr);
        mRequest->abort();
    }
    Tebik::Device *device = selectedDevice();
    if (!device) {
        mStatusView->setText(tr("No valid device selected"));
        return;
    }
    auto *request = new Tebik::RetrievePresetMappingRequest(device);
    mRequest = request;
    mStatusView->setText(tr("Fetching data from device..."));
    // Both signals are connected before start(), so an outcome reported from within start() is not
    // missed.
    connect(request, &Tebik::AbstractRequest::finished, this, &ReadOnlyLibExamineDialog::onMappingRetrieved);
    connect(request, &Tebik::AbstractRequest::failed, this, [this](Tebik::AbstractRequest::FailureReason reason) {
        mStatusView->setText(tr("Failed retrieving info from device: %1").arg(Tebik::AbstractRequest::failureReasonText(reason)));
    });
    request->start();
}

void ReadOnlyLibExamineDialog::onMappingRetrieved()
{
    // The entries are read from the request itself, so without one there is nothing to report.
    if (!mRequest) {
        mStatusView->clear();
        return;
    }
    mDeviceMapping = Tebik::assignPresetMappingSlots(mRequest->entries());
    mStatusView->setHtml(mappingReport());
}

// The expected slots are worked out from the library at the time of the report; the device's slots
// come from the last retrieval.
QString ReadOnlyLibExamineDialog::mappingReport() const
{
    return compareMappings(mDeviceMapping, Tebil::presetLibSlots(mCheck->uploadList(1), mInfo));
}

// Checks from coarse to fine: no entries, a different number of entries, then the entries pair by
// pair. Three slots against four expected ones give the size message and no comparison. Both lists
// must be in the same slot order, because they are matched by position.
QString ReadOnlyLibExamineDialog::compareMappings(const QList<Tebik::PresetMappingSlot> &device,
                                                  const QList<Tebik::PresetMappingSlot> &expected)
{
    if (device.isEmpty())
        return tr("<b>No encoder-preset-mapping found on device</b>");
    if (device.size() != expected.size())
        return tr("<b>Device returns mapping of unexpected size: %1 (should be %2) entries")
            .arg(device.size())
            .arg(expected.size());
    QStringList differing;
    for (int i = 0; i < device.size(); ++i) {
        // The size check above keeps this index within both lists. The name shown comes from the
        // expected slot; the assignment words alone decide. If just the words at index 2 differ,
        // that one slot is listed.
        const Tebik::PresetMappingSlot &want = expected.at(i);
        if (device.at(i).assignmentWord != want.assignmentWord)
            differing << Tebil::dsiName(want.dsi) + QLatin1Char('/')
                             + Tebil::presetSlotName(Tebil::PresetSlot{want.encoderBank, want.encoderPosition});
    }
    if (differing.isEmpty())
        return tr("<b>Encoder-preset-mapping agrees with DAD scenario");
    return tr("<h3>The following entries differ on device:</h3>") + QStringLiteral("<p>")
        + differing.join(QStringLiteral(", ")) + QStringLiteral("</p>");
}

// Walks through the specifications and not the map of duplicates, so the report follows their
// order and leaves out those without an entry.
QString ReadOnlyLibExamineDialog::duplicateAssignmentsReport() const
{
    QString html = tr("<h3>Preset Lib not valid: contains duplicate assignments</h3>") + QStringLiteral("<ul>");
    for (Tebil::DeviceSpecObject *spec : mCheck->specs()) {
        const auto entry = mCheck->duplicates.constFind(spec);
        if (entry == mCheck->duplicates.constEnd())
            continue;
        const QStringList groups = Tebil::presetGroupNames(*entry);
        // An entry without group names still gets its line, with "-" in place of the names.
        const QString text = groups.isEmpty() ? QStringLiteral("-") : groups.join(QStringLiteral("; "));
        html += QStringLiteral("<li><strong>%1</strong>: %2</li>").arg(spec->description().toHtmlEscaped(), text.toHtmlEscaped());
    }
    return html + QStringLiteral("</ul>");
}

} // namespace Zuv::Dad
