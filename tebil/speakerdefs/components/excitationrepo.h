#pragma once

#include "tebik/dsp/audiosystem/excitationspectrum.h"
#include "tebik/preset/util/exception.h"

#include <QDir>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace Tebil {

class MeasurementListModel;

//! An excitation id that names no spectrum; the id is written unsigned.
class UnknownExcitationId : public Tebik::Exception
{
public:
    explicit UnknownExcitationId(int id);
};

/*!
 * The excitation spectra a scenario can choose from: the six built into the
 * application (ids 0 to 5) and the scenario's own, stored as curves in a
 * table and addressed as 1000 plus their row id. User spectra are decoded on
 * first use and kept until clearCache().
 */
class ExcitationRepo
{
public:
    using SpectrumPtr = std::shared_ptr<const Tebik::ExcitationSpectrum>;

    //! The first id of a user spectrum.
    static constexpr int firstUserId = 1000;

    /*!
     * Reads the built-in spectra from directory; a file that does not read
     * ends the program, since the spectra are part of the build. The model
     * lists the user spectra and is not owned; it may be null.
     */
    ExcitationRepo(const QDir &directory, const MeasurementListModel *model);

    //! Every valid id in the order lists offer them.
    QList<int> ids() const;
    //! Empty for an id that names nothing.
    QString name(int id) const;
    //! Throws UnknownExcitationId for an id below 1000 that is no built-in one.
    SpectrumPtr spectrum(int id) const;
    void clearCache();

    static std::optional<int> userRowId(int id);
    static int idOfUserRow(int rowId) { return rowId + firstUserId; }

    //! The built-in files in id order.
    static QStringList builtInFileNames();

private:
    QDir mDirectory;
    const MeasurementListModel *mModel;
    QStringList mNames;
    std::vector<SpectrumPtr> mBuiltIns;
    mutable std::unordered_map<int, SpectrumPtr> mCache;
};

//! The compiled-in folder of the built-in spectra, ":/dad/excitation_spectra".
QDir builtInExcitationSpectraDir();

} // namespace Tebil
