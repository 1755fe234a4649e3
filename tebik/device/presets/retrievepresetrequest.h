#pragma once

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/device/requests/devicerequest.h"

#include <QByteArray>
#include <QList>

#include <optional>

namespace Tebik {

class DPreset;

/*!
 * Reads the preset stored at one index. Every asked component answers with
 * the image of its share; the images are kept as they came and, unless the
 * request is raw, turned into preset trees that are merged into one preset
 * once all components have answered. The trees are QObject children of the
 * request: a caller that keeps the merged preset re-parents it in its
 * finished() handler.
 */
class RetrievePresetRequest : public DeviceRequest
{
    Q_OBJECT

public:
    //! Without a component every component is asked. Not started here.
    RetrievePresetRequest(Device *device, PresetInfoList::Index index, std::optional<quint8> component, bool raw);
    ~RetrievePresetRequest() override;

    PresetInfoList::Index index() const { return mIndex; }
    //! One image per answer, in arrival order, also in raw mode.
    const QList<QByteArray> &rawImages() const { return mRawImages; }
    //! One tree per answer, in arrival order; empty in raw mode.
    const QList<DPreset *> &partPresets() const { return mPartPresets; }
    //! The merged preset once every answer arrived; always null in raw mode.
    DPreset *preset() const { return mPreset; }

    QList<DeviceCommand> createCommands(const AbstractDeviceCommandFactory *factory) override;
    void handleResponse(Tebik::AbstractHeaderPtr header, QByteArray blockData) override;
    double mapProgress(double progress) const override;

private:
    bool importPart(const QByteArray &image);
    bool mergeParts();

    PresetInfoList::Index mIndex;
    std::optional<quint8> mComponent;
    bool mRaw;
    QList<QByteArray> mRawImages;
    QList<DPreset *> mPartPresets;
    DPreset *mPreset = nullptr;
    int mAnswerCount = 0;
};

} // namespace Tebik
