/*
 * Creates the shared libraries and the preset facades over them, and controls the order in which
 * they go away. The libraries are children of the configuration, while the facades are held by
 * shared pointers that other code can copy. Each facade is built from a library made before it.
 */
#include "tebil/scenario/scenarioconfiguration.h"

#include "tebil/presetlibs/paddfacadebuiltinlib.h"
#include "tebil/presetlibs/poweramplibrary.h"
#include "tebil/speakerdefs/libraries/dsddddfacade.h"
#include "tebil/speakerdefs/libraries/dsplibrary.h"
#include "tebil/speakerdefs/presetlibs/dsdpresetlibfacade.h"
#include "tebil/speakerdefs/libraries/properspeakerlibrary.h"
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/config/firmwarerepositoryuniversal.h"
#include "tebik/preset/device/devicetypeconstants.h"

namespace Tebil {

// Members are initialised in the order the class declares them, not in the order written here, so
// the header must keep the speaker library model and the power-amplifier library ahead of the
// facades that use them. An empty built-in library path selects the default one.
ScenarioConfiguration::ScenarioConfiguration(const DCRUniversal *deviceConfigRepo, const QDir &appDataDir,
                                             const QDir &installationDir, QObject *parent,
                                             const QString &builtInSpeakerLibPath)
    : QObject(parent)
    , mDeviceConfigRepo(deviceConfigRepo)
    , mFirmwareRepository(new FirmwareRepositoryUniversal(QStringLiteral(":/vendor/firmware"),
                                                          installationDir.filePath(QStringLiteral("presetlib")), this))
    , mDspLibrary(new DspLibrary(deviceConfigRepo, installationDir, appDataDir, this))
    , mPowerAmpLibrary(new PowerAmpLibrary(deviceConfigRepo,
                                           QDir(installationDir.filePath(QStringLiteral("power_amp_library"))),
                                           appDataDir, this))
    , mSpeakerLibraryModel(new SpeakerLibraryModel(appDataDir, deviceConfigRepo, this, {},
                                                   builtInSpeakerLibPath.isEmpty() ? defaultBuiltInSpeakerLibPath()
                                                                                   : builtInSpeakerLibPath))
    , mDsdPresetLibFacade(std::make_shared<DsdPresetLibFacade>(mSpeakerLibraryModel->library(),
                                                               Tebik::genericPresetLibName, nullptr))
    , mDsdDddFacade(makeBuiltInLibFacade(mSpeakerLibraryModel))
    , mPaddFacade(PaddFacadeBuiltInLib::create(mPowerAmpLibrary))
{
}

ScenarioConfiguration::~ScenarioConfiguration()
{
    // QObject deletes its children after this body has run, so the libraries still exist here. A
    // reset drops only this object's share: a facade still held elsewhere lives on past its
    // library.
    mPaddFacade.reset();
    mDsdDddFacade.reset();
    mDsdPresetLibFacade.reset();
}

ProperSpeakerLibrary *ScenarioConfiguration::speakerLibrary() const
{
    return mSpeakerLibraryModel->library();
}

bool ScenarioConfiguration::hasGenericPresetLib() const
{
    // Asked of the facade on each call, not remembered from construction.
    return mDsdPresetLibFacade->dsdInfo().has_value();
}

} // namespace Tebil
