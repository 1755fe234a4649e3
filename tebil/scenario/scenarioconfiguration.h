#pragma once

#include "tebil/speakerdefs/libraries/speakerlibpresetfinder.h"

#include <QDir>
#include <QObject>
#include <QString>

#include <memory>

namespace Tebil {

class DCRUniversal;
class DsdDddFacade;
class DsdPresetLibFacade;
class DspLibrary;
class FirmwareRepositoryUniversal;
class PaddFacade;
class PowerAmpLibrary;
class ProperSpeakerLibrary;
class SpeakerLibraryModel;

/*!
 * What every window of the array designer, the device windows and the batch
 * modes share: the configuration repository, the firmware repository, the
 * installed DSP definitions, power-amplifier libraries and speaker
 * definitions, and the preset-library facades over them. Made once per run
 * (or per batch mode) and never rebuilt; the libraries keep their own
 * contents up to date.
 */
class ScenarioConfiguration : public QObject, public PresetFinderSources
{
    Q_OBJECT

public:
    /*!
     * Builds the members in order over installationDir (the program's folder:
     * "presetlib", "demo-projects", "power_amp_library") and appDataDir (the
     * installed definitions). The repository is not owned and must outlive
     * the configuration. The built-in speaker library folder is a seam for
     * tests.
     */
    ScenarioConfiguration(const DCRUniversal *deviceConfigRepo, const QDir &appDataDir, const QDir &installationDir,
                          QObject *parent = nullptr, const QString &builtInSpeakerLibPath = QString());
    //! Releases the shared facades, the last made first, before the libraries they are built on.
    ~ScenarioConfiguration() override;

    const DCRUniversal *deviceConfigRepo() const { return mDeviceConfigRepo; }
    FirmwareRepositoryUniversal *firmwareRepository() const { return mFirmwareRepository; }
    DspLibrary *dspLibrary() const { return mDspLibrary; }
    PowerAmpLibrary *powerAmpLibrary() const { return mPowerAmpLibrary; }
    SpeakerLibraryModel *speakerLibraryModel() const { return mSpeakerLibraryModel; }
    //! The installed speaker definitions, owned by the speaker library model.
    ProperSpeakerLibrary *speakerLibrary() const override;

    //! The preset library of the generic preset-library definition.
    const std::shared_ptr<DsdPresetLibFacade> &dsdPresetLibFacade() const override { return mDsdPresetLibFacade; }
    //! The crossover preset source over the installed speaker definitions.
    const std::shared_ptr<DsdDddFacade> &dsdDddFacade() const { return mDsdDddFacade; }
    const std::shared_ptr<PaddFacade> &paddFacade() const { return mPaddFacade; }

    //! Whether the installed definitions hold the generic preset-library definition.
    bool hasGenericPresetLib() const;

private:
    const DCRUniversal *mDeviceConfigRepo;
    FirmwareRepositoryUniversal *mFirmwareRepository;
    DspLibrary *mDspLibrary;
    PowerAmpLibrary *mPowerAmpLibrary;
    SpeakerLibraryModel *mSpeakerLibraryModel;
    std::shared_ptr<DsdPresetLibFacade> mDsdPresetLibFacade;
    std::shared_ptr<DsdDddFacade> mDsdDddFacade;
    std::shared_ptr<PaddFacade> mPaddFacade;
};

} // namespace Tebil
