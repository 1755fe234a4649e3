#pragma once

#include "tebil/db/persistence/sqlsingeltontable.h"

#include "tebik/config/sharedpresetfunctions.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <memory>

namespace Tebik {
struct ExcitationSpectrum;
} // namespace Tebik

namespace Tebil {

class ExcitationRepo;
class MeasurementListModel;

//! A delay in seconds with the temperature it was converted at and the sample rate (always 48000 Hz).
using DelayConversion = DelayValue;

/*!
 * The one row of a scenario database's "scenario" table: the project's name
 * and description, its acoustic environment, excitation spectrum, plot
 * ranges and version stamps, read and written by column name. It owns the
 * list of the excitation spectra stored in the project and the repository
 * that turns the row's excitation id into a spectrum.
 */
class Scenario : public Tebik::SqlSingeltonTable
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)

public:
    /*!
     * The row of database's "scenario" table, with the built-in excitation
     * spectra read from the folder "excitation_spectra" of resourceDir
     * (":/dad" in the application).
     */
    Scenario(const QSqlDatabase &database, const QString &resourceDir, QObject *parent = nullptr);
    ~Scenario() override;

    QString name() const;
    void setName(const QString &name);

    //! Rereads everything after the database content changed.
    void reload();

    /*!
     * The spectrum of the row's excitation id. Throws
     * Tebil::UnknownExcitationId for a negative id or a built-in position
     * that does not exist.
     */
    std::shared_ptr<const Tebik::ExcitationSpectrum> excitationSpectrum() const;

    //! A value in a DelayUnitCode unit in seconds, distances at the scenario's temperature.
    DelayConversion delayInSeconds(double value, int unit) const;

    MeasurementListModel *excitationSpectraModel() const { return mExcitationSpectra; }
    ExcitationRepo *excitationRepo() const { return mExcitationRepo.get(); }

    //! The columns every version has, without "id"; also those of the initial row.
    static QStringList basicColumns();
    //! "id", the basic columns and those a file of the version adds.
    static QStringList columnsForFileVersion(int fileVersion);
    static QStringList excitationSpectraColumnsForFileVersion(int fileVersion);

Q_SIGNALS:
    void reloaded();
    void excitationRepoUpdated();
    void nameChanged();

private:
    MeasurementListModel *mExcitationSpectra;
    std::unique_ptr<ExcitationRepo> mExcitationRepo;
};

} // namespace Tebil
