#include "tebik/device/presets/retrievepresetrequest.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/trivialpresetpreprocessor.h"
#include "tebik/device/device.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"

#include <QDebug>

namespace Tebik {

RetrievePresetRequest::RetrievePresetRequest(Device *device, PresetInfoList::Index index,
                                             std::optional<quint8> component, bool raw)
    : DeviceRequest(device)
    , mIndex(index)
    , mComponent(component)
    , mRaw(raw)
{
}

RetrievePresetRequest::~RetrievePresetRequest() = default;

QList<DeviceCommand> RetrievePresetRequest::createCommands(const AbstractDeviceCommandFactory *factory)
{
    // The read addresses a preset by position and up flag only; the bank is not part of it.
    return factory->retrievePreset(mIndex.position, mComponent, quint8(mIndex.up ? 1 : 0));
}

void RetrievePresetRequest::handleResponse(AbstractHeaderPtr /*header*/, QByteArray blockData)
{
    if (!mRaw && !importPart(blockData))
        return;
    mRawImages.append(blockData);
    ++mAnswerCount;
    if (mAnswerCount < sentCount())
        return;
    if (!mRaw && !mergeParts())
        return;
    finish();
}

bool RetrievePresetRequest::importPart(const QByteArray &image)
{
    const BinaryConverter *converter = device() ? device()->binaryConverter() : nullptr;
    if (!converter) {
        qWarning() << "Failed to import the received preset:" << "no binary converter for the device";
        fail(Error);
        return false;
    }
    std::unique_ptr<DPreset> part;
    try {
        part = converter->binaryToTree(image);
    } catch (const TreeImportFailure &e) {
        qWarning().noquote() << "Failed to import the received preset:" << e.message();
        fail(Error);
        return false;
    }
    qDebug().noquote() << "Received preset: type=" << "PTI" << part->configTypeId() << ", part"
                       << mAnswerCount + 1 << "of" << sentCount();
    part->setParent(this);
    mPartPresets.append(part.release());
    return true;
}

bool RetrievePresetRequest::mergeParts()
{
    static const TrivialPresetPreprocessor asItIs;
    const AbstractPresetPreprocessor *preprocessor = device()->presetPreprocessor();
    if (!preprocessor)
        preprocessor = &asItIs;
    try {
        mPreset = preprocessor->unprocess(mPartPresets, device()->deviceData());
    } catch (const Exception &e) {
        qWarning().noquote() << "Failed to re-assemble Preset:" << e.message();
        fail(Error);
        return false;
    }
    if (!mPreset) {
        // Finishing without a preset would report a read that yielded nothing as a success.
        qWarning() << "Failed to re-assemble Preset:" << "the preprocessor gave no preset";
        fail(Error);
        return false;
    }
    return true;
}

double RetrievePresetRequest::mapProgress(double progress) const
{
    const int sent = sentCount();
    return sent > 0 ? (mAnswerCount + progress) / sent : progress;
}

} // namespace Tebik
