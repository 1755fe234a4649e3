/*
 * Reads and writes the scenario row through the cached column values of its base class and turns
 * raw numbers of that row into a spectrum or a delay in seconds. A reload drops the cached values,
 * loads the basic columns, refreshes the spectra list and only then announces itself. Each reset
 * of that list also empties the repository's cache.
 */
#include "tebil/scenario/file/scenario.h"

#include "tebil/db/models/measurementlistmodel.h"
#include "tebil/scenario/file/scenariofile.h"
#include "tebil/speakerdefs/components/excitationrepo.h"

#include <QDir>

namespace Tebil {

namespace {

const QString kScenarioTable = QStringLiteral("scenario");
const QString kExcitationSpectraTable = QStringLiteral("excitation_spectra");
const QString kNameColumn = QStringLiteral("name");

constexpr double kSampleRate = 48000.0;

QStringList layoutColumns(const QString &table, int fileVersion)
{
    // The table must be one that has a layout; the two names passed in are constants above.
    return scenarioTableLayout(table)->columnsFor(fileVersion);
}

} // namespace

Scenario::Scenario(const QSqlDatabase &database, const QString &resourceDir, QObject *parent)
    : Tebik::SqlSingeltonTable(database, kScenarioTable, parent)
    , mExcitationSpectra(new MeasurementListModel(kExcitationSpectraTable, database, this))
{
    // Registers the compiled-in spectra before the folder is read.
    builtInExcitationSpectraDir();
    mExcitationRepo = std::make_unique<ExcitationRepo>(QDir(resourceDir).filePath(QStringLiteral("excitation_spectra")),
                                                       mExcitationSpectra);

    connect(mExcitationSpectra, &QAbstractItemModel::modelReset, this, [this] {
        // The cache is emptied before the signal, so listeners that ask at once get spectra of the
        // new rows.
        mExcitationRepo->clearCache();
        Q_EMIT excitationRepoUpdated();
    });
    connect(this, &Tebik::SqlSingeltonTable::somethingChanged, this, [this](const QString &column) {
        if (column == kNameColumn)
            Q_EMIT nameChanged();
    });
}

Scenario::~Scenario() = default;

QString Scenario::name() const
{
    return value(kNameColumn).toString();
}

void Scenario::setName(const QString &name)
{
    setValue(kNameColumn, name);
}

void Scenario::reload()
{
    clearCache();
    loadColumns(basicColumns());
    mExcitationSpectra->refresh();
    Q_EMIT reloaded();
}

std::shared_ptr<const Tebik::ExcitationSpectrum> Scenario::excitationSpectrum() const
{
    return mExcitationRepo->spectrum(value(QStringLiteral("excitation_spectrum")).toInt());
}

DelayConversion Scenario::delayInSeconds(double value, int unit) const
{
    // The parameter hides the method value(), hence the explicit this for the temperature.
    return delayToSeconds(value, unit, this->value(QStringLiteral("temperature")).toDouble(), kSampleRate);
}

QStringList Scenario::basicColumns()
{
    // Version 0 brings in no column that a later version adds, and mid(1) drops the leading "id".
    return layoutColumns(kScenarioTable, 0).mid(1);
}

QStringList Scenario::columnsForFileVersion(int fileVersion)
{
    return layoutColumns(kScenarioTable, fileVersion);
}

QStringList Scenario::excitationSpectraColumnsForFileVersion(int fileVersion)
{
    return layoutColumns(kExcitationSpectraTable, fileVersion);
}

} // namespace Tebil
