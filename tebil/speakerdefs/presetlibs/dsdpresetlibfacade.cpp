/*
 * Answers queries about the preset library of one DSD id and gathers the data for uploading it to
 * a device. Definition data comes from the library that library() selects, whereas signatures and
 * referenced presets are looked up in the installed library. buildUploadData joins both sides: the
 * definition's own presets, the referenced ones, brand names, index mappings and the version.
 */
#include "tebil/speakerdefs/presetlibs/dsdpresetlibfacade.h"

#include "tebil/db/dbmanager.h"
#include "tebil/devices/presetlibuploadrequest.h"
#include "tebil/devices/syncmanageramp2.h"
#include "tebil/devpresets/lists/xoverpresetlistmodel.h"
#include "tebil/speakerdefs/presetlibs/amp2globalpresetlib.h"
#include "tebil/speakerdefs/presetlibs/inconsistentpresetliberror.h"
#include "tebil/speakerdefs/archive/presetandsignature.h"
#include "tebil/speakerdefs/libraries/speakerlibrary.h"
#include "tebil/speakerdefs/presetlibs/xovpresetlibdescription.h"

#include "tebik/binpreset/brandmap.h"
#include "tebik/binpreset/infolists/xoverpresetinfolist.h"
#include "tebik/config/globalpresetcontext.h"
#include "tebik/device/device.h"
#include "tebik/preset/tree/dpreset.h"

#include <stdexcept>

namespace Tebil {

DsdPresetLibFacade::DsdPresetLibFacade(SpeakerLibrary *installedLibrary, const QString &dsdId,
                                       std::unique_ptr<SpeakerLibrary> ownLibrary, QObject *parent)
    : QObject(parent)
    , mOwnLibrary(std::move(ownLibrary))
    , mDsdId(dsdId)
    , mInstalledLibrary(installedLibrary)
{
    // Passes the installed library's change signal on as libChanged; a change in the own library
    // is not forwarded.
    if (mInstalledLibrary)
        connect(mInstalledLibrary, &SpeakerLibrary::speakerLibChanged, this, &DsdPresetLibFacade::libChanged);
}

DsdPresetLibFacade::~DsdPresetLibFacade() = default;

SpeakerLibrary *DsdPresetLibFacade::library() const
{
    // The own library takes precedence, which lets a definition be examined before it is
    // installed. The result is null when neither library was given, so the callers below test it.
    return mOwnLibrary ? mOwnLibrary.get() : mInstalledLibrary;
}

std::optional<int> DsdPresetLibFacade::dsdInfo() const
{
    const SpeakerLibrary *lib = library();
    if (!lib)
        return std::nullopt;
    const DsdInfo::Entry entry = lib->dsdInfoFor(mDsdId);
    // An entry with an empty id means the library does not know this DSD; the caller sees the same
    // empty result as without a library.
    if (entry.dsdId.isEmpty())
        return std::nullopt;
    return entry.version;
}

const XovPresetLibDescription *DsdPresetLibFacade::presetLibDescription() const
{
    const SpeakerLibrary *lib = library();
    return lib ? lib->xovPresetLibDescription(mDsdId) : nullptr;
}

Amp2GlobalPresetLib *DsdPresetLibFacade::preset(const Tebik::DeviceSpecMini &typeId) const
{
    const SpeakerLibrary *lib = library();
    return lib ? lib->extraPresetLib(mDsdId, typeId) : nullptr;
}

bool DsdPresetLibFacade::verifyExtraPresetLibs() const
{
    const SpeakerLibrary *lib = library();
    // The check is not limited to mDsdId, as the call passes no id. Without a library the answer
    // is false.
    return lib && lib->verifyExtraPresetLibs();
}

bool DsdPresetLibFacade::hasAllSignatures() const
{
    const XovPresetLibDescription *description = presetLibDescription();
    // No description means nothing is required, hence true.
    if (!description)
        return true;
    // Works on a copy from which each installed database strikes one signature. If A, A, B are
    // required and the installed databases carry one A and one B, an A is left over and the result
    // is false. Without an installed library, only an empty requirement passes.
    QList<QByteArray> required = description->dddSignatures;
    if (mInstalledLibrary) {
        const QStringList ids = mInstalledLibrary->dsdIds();
        for (const QString &id : ids) {
            const std::shared_ptr<const DbManager> database = mInstalledLibrary->presetDb(id);
            // Each database meets one requirement only: a signature listed twice needs two.
            if (database)
                required.removeOne(dddSignatureOf(*database));
        }
    }
    return required.isEmpty();
}

// Resolves the description's preset keys in their flattened order and throws at the first key that
// fails, so a returned list is complete. Without a description it is empty.
QList<const Tebik::DPreset *> DsdPresetLibFacade::referencedPresets() const
{
    QList<const Tebik::DPreset *> presets;
    const XovPresetLibDescription *description = presetLibDescription();
    if (!description)
        return presets;
    XoverPresetListModel model;
    if (mInstalledLibrary)
        model.setPresetInfos(mInstalledLibrary->presetInfoMap());
    const QList<Tebik::XoverPresetId> keys = flattenTripleLists(*description);
    for (const Tebik::XoverPresetId &key : keys) {
        const auto [preset, signature] = presetAndSignature(model, key, mInstalledLibrary);
        if (!preset)
            throw InconsistentPresetLibErrorMissingPreset(key);
        // Unlike in hasAllSignatures, one listed signature can cover several presets here, since
        // this only tests membership.
        if (!description->dddSignatures.contains(signature))
            throw InconsistentPresetLibErrorWrongSignature(key);
        presets.append(preset);
    }
    return presets;
}

// The target keeps a pointer to the manager's info list, so the manager must outlive it.
PresetLibUploadTarget DsdPresetLibFacade::uploadTargetOf(const SyncManagerAmp2 &manager)
{
    return PresetLibUploadTarget{Tebik::deviceTypeIdOf(manager.device()), manager.presetContext(),
                                 &manager.xoverPresetInfoList(), manager.brandMap()};
}

PresetLibUploadData DsdPresetLibFacade::buildUploadData(const SyncManagerAmp2 &manager) const
{
    return buildUploadData(uploadTargetOf(manager));
}

PresetLibUploadRequest *DsdPresetLibFacade::createUploadRequest(const SyncManagerAmp2 &manager) const
{
    const PresetLibUploadData data = buildUploadData(manager);
    // The referenced presets already on the device are deleted from their
    // slots: the library brings them to the factory banks.
    return new PresetLibUploadRequest(data.entries, data.mappings, data.brandMapBlock, data.libVersion,
                                      manager.device());
}

// Works from a plain target instead of a manager. Own presets come first in the entries,
// referenced ones after them; exceptions from referencedPresets pass through to the caller.
PresetLibUploadData DsdPresetLibFacade::buildUploadData(const PresetLibUploadTarget &target) const
{
    PresetLibUploadData data;

    // Callers check preset() first; without a library for the device the
    // upload simply carries no presets of its own.
    if (const Amp2GlobalPresetLib *lib = preset(target.typeId)) {
        const QList<PresetLibUploadEntry> placed = factoryBankEntries(lib->presets(), true);
        for (const PresetLibUploadEntry &entry : placed) {
            // The library's presets are const and shared, so the device's context is set on a
            // clone. data.presets owns the clone, and moving the unique_ptr leaves the raw pointer
            // stored in entries valid.
            std::unique_ptr<Tebik::DPreset> clone = entry.first->clone();
            clone->setContext(target.presetContext);
            data.entries.append({clone.get(), entry.second});
            data.presets.push_back(std::move(clone));
        }
    }

    if (const XovPresetLibDescription *description = presetLibDescription()) {
        // Referenced presets are entered as they are, without a clone or a new context.
        data.entries += factoryBankEntries(referencedPresets(), false);

        Tebik::BrandMapList deviceBrands;
        for (auto it = target.brandMap.constBegin(); it != target.brandMap.constEnd(); ++it)
            deviceBrands.append({it.key(), it.value()});
        data.brandMapBlock += Tebik::encodeBrandMap(
            Tebik::mergeBrandMaps(deviceBrands, description->manufacturerNames()));

        // A target without an info list leaves the mappings empty.
        if (target.xoverPresetInfoList)
            data.mappings = deviceIndicesOf(*description, *target.xoverPresetInfoList);
    }

    const std::optional<int> version = dsdInfo();
    if (!version)
        throw std::runtime_error("Preset Lib missing during upload process.");
    // Just the low 8 bits of the version are kept: 258 is sent as 2.
    data.libVersion = {4, quint8(*version & 0xFF), 0, 0};
    return data;
}

} // namespace Tebil
