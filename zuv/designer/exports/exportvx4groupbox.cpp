#include "zuv/designer/exports/exportvx4groupbox.h"

#include "zuv/designer/vx4channeleditor.h"

#include "tebil/designer/presetmanager.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/filenames.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/savefiledialog.h"

#include <QDebug>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>

const char ExportVx4GroupBox::settingsKey[] = "vx4XmlExportPath";

ExportVx4GroupBox::ExportVx4GroupBox(PresetManager *model, QWidget *parent)
    : QGroupBox(tr("VX4"), parent)
    , mModel(model)
    , mEditor(new Vx4ChannelEditor(model->workingPreset(), this))
    , mExport(new QPushButton(tr("Export VX4 FIR"), this))
    , mPlainExport(new QPushButton(tr("Export VX4 FIR (plain text)"), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(mEditor);
    layout->addWidget(mExport);
    layout->addWidget(mPlainExport);
    connect(mExport, &QPushButton::clicked, this, [this] { exportXml(true); });
    connect(mPlainExport, &QPushButton::clicked, this, [this] { exportXml(false); });
}

void ExportVx4GroupBox::exportXml(bool encipher)
{
    QSettings settings;
    const QString start =
        settings.value(QLatin1String(settingsKey), Tebik::existingUserFolder(QStandardPaths::DocumentsLocation))
            .toString();
    const QString path =
        getSaveFileNameWithSuffix(this, tr("Export vx4 XML..."), start, QStringLiteral("VX4 FIR XML (*.xml)"));
    if (path.isEmpty())
        return;
    settings.setValue(QLatin1String(settingsKey), path);
    const QPointer<ExportVx4GroupBox> self(this);
    mModel->schedulePresetWrite([self, path, encipher] {
        if (!self)
            return;
        const int row = self->mModel->workingPresetAddr().row;
        const std::unique_ptr<Tebik::DPreset> preset = row >= 0 ? self->mModel->projectPresetAt(row, true) : nullptr;
        try {
            if (!preset)
                throw Tebik::Exception(tr("The working preset is not a preset of the project."));
            Vx4FirExporter::exportToFile(*preset, path, self->mModel->signalFlowSim(), encipher);
        } catch (const Tebik::Exception &e) {
            qWarning() << "VX4 export to" << path << "failed:" << e.message();
            Tebik::Prompt::instance().critical(self, tr("Export VX4 FIR"), e.message());
        }
    });
}
