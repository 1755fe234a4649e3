/*
 * Puts the command box and an export button into one window and writes the working project preset
 * to an XML file through the exporter passed in. exportVx4Xml() asks for the path at once but
 * leaves the writing to a continuation given to the preset model, so the preset is looked up only
 * when that runs.
 */
#include "zuv/tools/devtools.h"
#include "tebik/preset/util/filenames.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/savefiledialog.h"
#include "zuv/tools/devicecommbox.h"

#include <QDebug>
#include <QFrame>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>

DevTools::DevTools(Tebik::DeviceCommunicator *communicator, Zuv::Mui::DesignerPresetModel *presetManager,
                   QAbstractItemModel *deviceModel, QWidget *parent, Zuv::Mui::Vx4FirExportFunction exporter)
    : QMainWindow(parent)
    , mPresetManager(presetManager)
    , mExporter(std::move(exporter))
{
    setWindowTitle(tr("Devtools"));
    auto *frame = new QFrame(this);
    auto *layout = new QVBoxLayout(frame);
    mCommBox = new DeviceCommBox(communicator, presetManager, deviceModel);
    layout->addWidget(mCommBox);
    mExportButton = new QPushButton(tr("Export VX4 plain text..."), frame);
    layout->addWidget(mExportButton);
    setCentralWidget(frame);
    mExportButton->setEnabled(mPresetManager && mExporter);
    connect(mExportButton, &QPushButton::clicked, this, &DevTools::exportVx4Xml);
}

DevTools::~DevTools() = default;

void DevTools::exportVx4Xml()
{
    // Repeats the button's condition because the method is public and can be called without the
    // button.
    if (!mPresetManager || !mExporter)
        return;
    QSettings settings;
    const QString start =
        settings.value(QLatin1String(ExportPathKey),
                       Tebik::existingUserFolder(QStandardPaths::DocumentsLocation))
            .toString();
    const QString path = getSaveFileNameWithSuffix(this, tr("Export vx4 XML..."), start,
                                                   QStringLiteral("VX4 FIR XML (*.xml)"));
    // A cancelled dialog gives an empty path; the remembered one stays.
    if (path.isEmpty())
        return;
    // Stored before the export runs, so the next dialog starts from this path even if writing
    // fails.
    settings.setValue(QLatin1String(ExportPathKey), path);
    // The window may be gone by the time the continuation runs, so it captures this guarded
    // pointer instead of a bare this.
    const QPointer<DevTools> self(this);
    mPresetManager->schedulePresetWrite([self, path] {
        if (!self)
            return;
        // Asked for here and not before scheduling, so that the address is the one valid when the
        // continuation runs.
        const Hmx::PresetAddr addr = self->mPresetManager->workingPresetAddr();
        // Only a preset of the project's own list has a row to read back.
        if (addr.object)
            return;
        const std::unique_ptr<Tebik::DPreset> preset = self->mPresetManager->projectPresetAt(addr.row, true);
        if (!preset)
            return;
        // The exporter throws when the file cannot be written; the continuation
        // runs from an event handler, which must not see the exception.
        try {
            self->mExporter(*preset, path, self->mPresetManager->signalFlowSim(), false);
        } catch (const Tebik::Exception &e) {
            qWarning() << "VX4 export to" << path << "failed:" << e.message();
            Tebik::Prompt::instance().critical(self, tr("Export VX4 FIR"), e.message());
        }
    });
}
