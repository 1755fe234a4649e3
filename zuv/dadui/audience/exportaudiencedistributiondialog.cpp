/*
 * Runs an export in two stages. accept() gathers the settings into a Job, starts the simulation,
 * asks for a path and then disables the dialog while a future watcher waits. finishExport() takes
 * over when the future ends, checks the results against the sampled points and writes the file.
 * Both stages return to idle before the dialog closes on a failed or finished computation, since
 * the same dialog is opened again.
 */
#include "zuv/dadui/audience/exportaudiencedistributiondialog.h"

#include "zuv/dad/export/audiencedistributionfile.h"

#include "tebil/scenario/audience/listenerareaobject.h"
#include "tebil/scenario/audience/listenerobjectsmodel.h"
#include "tebil/scenario/file/scenario.h"
#include "tebil/scenario/file/scenariodbmanager.h"
#include "tebil/scenario/scenariofiltermodels.h"
#include "tebil/simulation/simulation.h"

#include "tebik/preset/signal/din.h"
#include "tebik/preset/util/filenames.h"
#include "tebik/widgets/guihelpers.h"
#include "tebik/widgets/overlays/busyanimation.h"
#include "tebik/widgets/prompt.h"
#include "tebik/widgets/savefiledialog.h"
#include "tebik/widgets/windowgeometry.h"

#include <QComboBox>
#include <QDebug>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QFutureWatcher>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QVBoxLayout>

#include <cmath>

namespace Zuv::Dad {

namespace {

const char *const kDistributionPathKey = "exportAudienceDistributionPath";
// Band types are numbered from 0 to 6, and the combo box row doubles as that number.
constexpr int kDistributionBandTypes = 7;

QLabel *distributionLabel(const char *objectName, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    return label;
}

} // namespace

// The manager is dereferenced here and again during each export. It is not owned, so it must not
// be null and must outlive the dialog.
ExportAudienceDistributionDialog::ExportAudienceDistributionDialog(Tebil::ScenarioDbManager *manager, QWidget *parent)
    : QDialog(parent)
    , mManager(manager)
    , mAreaBox(new QComboBox(this))
    , mBandTypeBox(new QComboBox(this))
    , mSamplesBox(new QDoubleSpinBox(this))
    , mButtonBox(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this))
    , mBusy(new Tebik::BusyAnimation(QStringLiteral("://styled-busy.gif"), this))
    , mAreas(new Tebil::FilterModelListenerAreas(manager->listenerObjectsModel(), this))
{
    setObjectName(QStringLiteral("Zuv__Dad__ExportAudienceDistributionDialog"));
    setWindowTitle(tr("Export Distribution over Audience Area..."));
    resize(344, 219);
    // Opened again and again while the array designer lives: it comes back where it was left, not centred anew.
    Tebik::reopenWhereLeft(this);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *form = new QFormLayout;
    form->setObjectName(QStringLiteral("formLayout"));
    form->setHorizontalSpacing(9);
    form->setVerticalSpacing(9);
    form->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(form);

    mAreaBox->setObjectName(QStringLiteral("areaComboBox"));
    mAreaBox->setMinimumContentsLength(30);
    mAreaBox->setModel(mAreas);
    // Column 2 is also what accept() reads as the area's name, so the name in the file matches the
    // one shown.
    mAreaBox->setModelColumn(2);
    form->addRow(distributionLabel("areaLabel", tr("Area"), this), mAreaBox);
    mBandTypeBox->setObjectName(QStringLiteral("bandTypeBox"));
    // Rows must be added in type order without gaps, because accept() passes the current row on as
    // the band type.
    for (int type = 0; type < kDistributionBandTypes; ++type)
        mBandTypeBox->addItem(Tebik::Din::bandTypeName(type));
    mBandTypeBox->setCurrentIndex(2);
    form->addRow(distributionLabel("bandTypeLabel", tr("Band Type"), this), mBandTypeBox);
    mSamplesBox->setObjectName(QStringLiteral("samplesPerMDoubleSpinBox"));
    mSamplesBox->setSuffix(QStringLiteral(" / m"));
    mSamplesBox->setDecimals(1);
    mSamplesBox->setMinimum(0.1);
    mSamplesBox->setSingleStep(0.1);
    mSamplesBox->setValue(1.0);
    form->addRow(distributionLabel("samplesPerMLabel", tr("Samples per m"), this), mSamplesBox);

    mButtonBox->setObjectName(QStringLiteral("buttonBox"));
    mButtonBox->button(QDialogButtonBox::Ok)->setText(tr("Export to CSV"));
    layout->addWidget(mButtonBox);
    // Ok leads to the override, which starts the export and leaves the dialog open; Cancel closes
    // it directly.
    connect(mButtonBox, &QDialogButtonBox::accepted, this, &ExportAudienceDistributionDialog::accept);
    connect(mButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

ExportAudienceDistributionDialog::~ExportAudienceDistributionDialog() = default;

bool ExportAudienceDistributionDialog::isComputing() const
{
    // The watcher is null before the first export and is created only after a path was chosen.
    // While the save dialog is open this is therefore still false, although the simulation may
    // already be running.
    return mWatcher && !mWatcher->isFinished();
}

void ExportAudienceDistributionDialog::setIdle()
{
    setEnabled(true);
    mBusy->setBusy(false);
}

void ExportAudienceDistributionDialog::openForArea(Tebil::AbstractPersistentObject *object)
{
    if (object) {
        // The match is by object id. An object that is not among the listed areas leaves the
        // previous selection in place.
        const int row = mAreaBox->findData(object->id(), Qt::UserRole);
        if (row >= 0)
            mAreaBox->setCurrentIndex(row);
    }
    setIdle();
    open();
}

void ExportAudienceDistributionDialog::accept()
{
    const QString remembered =
        QSettings()
            .value(QString::fromLatin1(kDistributionPathKey),
                   Tebik::existingUserFolder(QStandardPaths::DocumentsLocation))
            .toString();
    // The settings are copied into the job once, and the copy travels with the computation, so the
    // finishing stage does not depend on the spin box or on the selected area.
    Job job;
    job.bandType = mBandTypeBox->currentIndex();
    const QModelIndex areaIndex = mAreas->index(mAreaBox->currentIndex(), 0);
    auto *area = qobject_cast<Tebil::ListenerAreaObject *>(areaIndex.data(Qt::UserRole + 2).value<QObject *>());
    // With no area selected the index is invalid, the cast yields null and the dialog closes
    // without a message.
    if (!area) {
        QDialog::reject();
        return;
    }
    job.areaName = areaIndex.sibling(areaIndex.row(), 2).data().toString();
    const QString suggestion = Tebik::sanitizedFilePath(remembered, job.areaName, QStringLiteral("csv"));
    job.samplesPerMetre = mSamplesBox->value();
    // The grid grows with the square of the density; a grid that cannot be held is refused up front.
    const double expected = area->surfaceArea() * job.samplesPerMetre * job.samplesPerMetre;
    // The finite check is needed for NaN, which would pass the comparison. An area of 400 square
    // metres at 10 samples per metre gives 40000 expected points; at 50 per metre it gives exactly
    // 1000000, which is still accepted.
    if (!std::isfinite(expected) || expected > MaxSamplePoints) {
        failComputation(false, 0, int(std::min(expected, 2.0e9)));
        return;
    }
    job.points = area->mappingGrid(job.samplesPerMetre);
    // If the cast fails, the future is default-constructed, which Qt treats as cancelled. The
    // error then appears only after a path was chosen, through finishExport().
    auto *simulation = qobject_cast<Tebil::Simulation *>(mManager->simulation());
    // The simulation starts before the save dialog opens, so it can already work while the user
    // picks a path.
    QFuture<QList<double>> future =
        simulation ? simulation->audienceDistribution(job.points, job.bandType) : QFuture<QList<double>>();

    job.path = getSaveFileNameWithSuffix(this, tr("Export Distribution to CSV..."), suggestion,
                                         tr("CSV - Comma Separated Values") + QStringLiteral(" (*.csv)"));
    if (job.path.isEmpty()) {
        // The computation runs on and its result is never used.
        QDialog::reject();
        return;
    }
    setEnabled(false);
    mBusy->setBusy(true);
    // Each export gets its own watcher; the one from an earlier export is released here. The
    // QPointer becomes null by itself if a watcher is deleted.
    if (mWatcher)
        mWatcher->deleteLater();
    mWatcher = new QFutureWatcher<QList<double>>(this);
    // A cancelled computation takes the failure branch too, so the dialog never stays disabled.
    connect(mWatcher, &QFutureWatcherBase::finished, this, [this, job] { finishExport(job); });
    // The future is set after the connection is made, so that the finished signal of a future that
    // ends early, or has already ended, still reaches finishExport().
    mWatcher->setFuture(future);
}

// Serves both the grid refused in accept(), reported with zero results, and a computation that was
// cancelled or came back incomplete. The numbers go to the log only; the user sees one general
// message.
void ExportAudienceDistributionDialog::failComputation(bool cancelled, int results, int points)
{
    qCritical() << "Distribution export failed. cancelled:" << cancelled << ", nResults:" << results
                << ", nSmps:" << points;
    Tebik::Prompt::instance().critical(this, tr("Failed Exporting Distribution"),
                                       tr("An error occured while computing the distribution."));
    setIdle();
    // The base class version is called because the dialog has to close here, after setIdle() has
    // made it usable for the next opening.
    QDialog::reject();
}

void ExportAudienceDistributionDialog::finishExport(const Job &job)
{
    setIdle();
    const QFuture<QList<double>> future = mWatcher->future();
    const int results = future.isCanceled() ? 0 : future.resultCount();
    // Levels belong to points by position, so a differing count would leave some points without a
    // level or shift the pairing. The result count is not read from a cancelled future.
    if (future.isCanceled() || results != job.points.size()) {
        failComputation(future.isCanceled(), results, job.points.size());
        return;
    }
    AudienceDistributionHead head;
    head.scenarioName = mManager->scenario()->name();
    head.areaName = job.areaName;
    head.bandType = job.bandType;
    // Looked up by the job's band type rather than the current row, so the text always belongs to
    // the type that was computed.
    head.bandTypeText = mBandTypeBox->itemText(job.bandType);
    head.samplesPerMetre = job.samplesPerMetre;
    if (!writeAudienceDistributionFile(job.path, head, job.points, future.results())) {
        Tebik::Prompt::instance().critical(this, tr("Failed Exporting Distribution"),
                                           tr("The file \"%1\" could not be opened for writing.").arg(job.path));
        // The dialog stays open and enabled here, unlike after a failed computation, so the export
        // can be repeated with another path.
        return;
    }
    // Stored only after a successful write, so a failed or abandoned export leaves the remembered
    // path as it was. The next export builds its suggestion from this path and the area's name.
    QSettings().setValue(QString::fromLatin1(kDistributionPathKey), QFileInfo(job.path).absoluteFilePath());
    Tebik::showStatusMessage(this, tr("Distribution over \"%1\" exported to %2.")
                                       .arg(job.areaName, QDir::toNativeSeparators(job.path)));
    // Calling the override here instead would start another export.
    QDialog::accept();
}

} // namespace Zuv::Dad
