#pragma once

#include "tebil/speakerdefs/systems/dadenums.h"
#include "tebil/speakerdefs/archive/dsdid.h"
#include "tebil/speakerdefs/libraries/properspeakerlibrary.h"
#include "tebil/speakerdefs/systems/speakersystemdescription.h"

#include <QAbstractListModel>
#include <QDir>
#include <QFuture>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace Tebik {
class DeviceConfigRepo;
}

namespace Tebil {

struct DspDefinition;

/*!
 * The application's installed speaker definitions: owns the installed
 * library and lists its speaker systems, one row per system in id order.
 * Installs, uninstalls and verifies definition archives; every change of
 * the installed set resets the model.
 */
class SpeakerLibraryModel : public QAbstractListModel
{
    Q_OBJECT

public:
    //! A crossover preset of a verified archive that an installed definition holds already.
    struct Conflict
    {
        //! Product line, component short name and preset name, joined with ".".
        QString presetId;
        QString installedDsdId;
    };

    struct VerifyResult
    {
        Dad::DsdFileState state = Dad::Okay;
        //! The archive loaded on its own; null when it could not be loaded.
        std::shared_ptr<SpeakerLibrary> library;
        //! Empty unless the verification completed.
        QList<Conflict> conflicts;
    };

    /*!
     * Builds, and discards, a test preset of a component's DSP definition with
     * the filter set and configuration type given. Throws Tebik::TreeItemError
     * when the preset tree rejects a value and Tebik::ConfigurationError when
     * a filter or limiter cannot be used.
     */
    using TestPresetBuilder =
        std::function<void(const DspDefinition &dsp, const Tebik::DeviceConfigRepo *repository,
                           const SpeakerLibrary *library, const QString &filtersetId, int configTypeId)>;

    /*!
     * Creates the installed library over the "speaker_library" folder of
     * appDataDir and loads it. Without builder the test presets are built with
     * buildComponentDspPreset; the built-in folder is a seam for tests.
     */
    SpeakerLibraryModel(const QDir &appDataDir, const Tebik::DeviceConfigRepo *repository, QObject *parent = nullptr,
                        TestPresetBuilder builder = TestPresetBuilder(),
                        const QString &builtInFolderPath = defaultBuiltInSpeakerLibPath());
    ~SpeakerLibraryModel() override;

    ProperSpeakerLibrary *library() const { return mLibrary; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    //! Display: the system's name ("-- unknown --" without one); Qt::UserRole: its id.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    //! The empty description for a row outside the list.
    SpeakerSystemDescription systemDescription(int row) const;

    //! Loads the installed archives again and resets the model.
    void reload();
    /*!
     * Copies the archive into the user folder under the DSD id as file name
     * and reloads. The copy replaces an installed file only once complete; a
     * user archive of the DSD under another name is removed afterwards. A
     * DSD id that is no plain file name is refused. Emits dsdChanged when a
     * definition of that id was installed before.
     */
    bool install(const QString &sourcePath, const DsdId::Dsd &dsdId);
    //! Removes the DSD's archive and reloads; a built-in archive is never removed.
    bool uninstall(const DsdId::Dsd &dsdId);
    /*!
     * Loads the archive into a library of its own, builds every component's
     * radiator and a test preset per DSP definition, and compares the
     * definition with the installed one. Failures that the archive causes
     * become states; the future may be finished already when returned, and is
     * canceled when a radiator build fails.
     */
    QFuture<VerifyResult> verify(const QString &archivePath);

Q_SIGNALS:
    //! An installed definition was replaced by a new version of it.
    void dsdChanged(DsdId::Dsd dsdId);

private:
    VerifyResult finishVerification(const QString &dsdId, const DsdInfo::Entry &newEntry,
                                    const std::shared_ptr<SpeakerLibrary> &library) const;
    QList<Conflict> findConflicts(const QString &newDsdId, const SpeakerLibrary &newLibrary) const;
    //! The file an archive of the DSD id is installed as; empty for an id that is no plain file name.
    QString installTarget(const QString &dsdId) const;
    void loadRows();

    ProperSpeakerLibrary *mLibrary;
    const Tebik::DeviceConfigRepo *mRepository;
    TestPresetBuilder mTestPresetBuilder;
    QStringList mSystemIds;
};

} // namespace Tebil

Q_DECLARE_METATYPE(Tebil::SpeakerLibraryModel::VerifyResult)
