#pragma once

#include "tebil/speakerdefs/presetlibs/presetlibuploaddata.h"

#include "tebik/preset/device/devicetypeid.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace Tebik {
class DPreset;
}

namespace Tebil {

class Amp2GlobalPresetLib;
class PresetLibUploadRequest;
class SpeakerLibrary;
class SyncManagerAmp2;
struct XovPresetLibDescription;

/*!
 * The preset library of one speaker definition: the extra preset libraries
 * of its amplifier modules and the description of the crossover presets it
 * takes from other definitions. It checks the library against the installed
 * definitions and builds the request that installs it on a device.
 *
 * The definition is read from the facade's own library when it has one (a
 * preset-library archive chosen for one upload), else from the installed
 * library; referenced presets and DDD signatures always come from the
 * installed library.
 */
class DsdPresetLibFacade : public QObject
{
    Q_OBJECT

public:
    /*!
     * Neither library needs to be set. The own library is taken over; the
     * installed one must outlive the facade, which passes its reloads on as
     * libChanged().
     */
    DsdPresetLibFacade(SpeakerLibrary *installedLibrary, const QString &dsdId,
                       std::unique_ptr<SpeakerLibrary> ownLibrary, QObject *parent = nullptr);
    ~DsdPresetLibFacade() override;

    //! The own library, else the installed one; may be null.
    SpeakerLibrary *library() const;
    const QString &dsdId() const { return mDsdId; }

    //! The definition's version; none when the library does not hold the definition.
    std::optional<int> dsdInfo() const;
    //! Null when the definition describes no crossover preset library.
    const XovPresetLibDescription *presetLibDescription() const;
    //! The definition's extra preset library serving that device type, or null.
    Amp2GlobalPresetLib *preset(const Tebik::DeviceSpecMini &typeId) const;
    bool verifyExtraPresetLibs() const;
    //! True when every DDD signature the description requires is met by its own installed database.
    bool hasAllSignatures() const;
    /*!
     * The crossover presets the description names, in its order, as the
     * installed definitions' databases hold them. Throws
     * InconsistentPresetLibErrorMissingPreset or
     * InconsistentPresetLibErrorWrongSignature at the first that fails.
     */
    QList<const Tebik::DPreset *> referencedPresets() const;

    /*!
     * Everything the upload hands to the device. Throws the errors of
     * referencedPresets(), TooManyPresetsError, and std::runtime_error when
     * the library does not hold the definition.
     */
    PresetLibUploadData buildUploadData(const PresetLibUploadTarget &target) const;
    PresetLibUploadData buildUploadData(const SyncManagerAmp2 &manager) const;
    /*!
     * The running upload to the manager's device, owned by the caller; throws
     * as buildUploadData(). The request serialises every preset while it is
     * constructed, so the clones are gone once it is returned.
     */
    PresetLibUploadRequest *createUploadRequest(const SyncManagerAmp2 &manager) const;

    //! The device facts of an upload to the manager's device.
    static PresetLibUploadTarget uploadTargetOf(const SyncManagerAmp2 &manager);

Q_SIGNALS:
    //! The installed library was reloaded; query again.
    void libChanged();

private:
    std::unique_ptr<SpeakerLibrary> mOwnLibrary;
    QString mDsdId;
    SpeakerLibrary *mInstalledLibrary;
};

} // namespace Tebil
