#pragma once

#include "tebik/binpreset/infolists/presetinfolist.h"
#include "tebik/device/requests/devicerequest.h"

#include <QList>

#include <optional>

namespace Tebik {

class DeviceData;

//! Whether compact preset records of such a device carry their up flag and base index.
bool presetListKeepsFlags(const DeviceData &data);

/*!
 * Reads the stored-preset list of every component: a header word with CRT
 * flags and the active position, optionally a version-info block and fallback
 * mapping records, then the preset records.
 */
class RetrievePresetListRequest : public DeviceRequest
{
    Q_OBJECT

public:
    //! Not started here.
    explicit RetrievePresetListRequest(Device *device);
    ~RetrievePresetListRequest() override;

    //! One entry list per answering component, and the combined active position.
    const PresetInfoList &presetInfoList() const { return mPresetInfoList; }
    //! One entry per fallback mapping record; its index is the primary preset.
    const QList<PresetInfoList::Entry> &fallbackEntries() const { return mFallbackEntries; }
    //! Set when the device sent a version-info block.
    std::optional<quint8> versionByte() const { return mVersionByte; }

    QList<DeviceCommand> createCommands(const AbstractDeviceCommandFactory *factory) override;
    void handleResponse(Tebik::AbstractHeaderPtr header, QByteArray blockData) override;

private:
    //! False when the request failed.
    bool readBlock(QByteArray &data);
    bool readVersionInfo(QByteArray &data, quint8 crtFlags);
    void appendCompactRecords(const QByteArray &data, int active);

    PresetInfoList mPresetInfoList;
    QList<PresetInfoList::Entry> mFallbackEntries;
    std::optional<quint8> mVersionByte;
    int mAnswerCount = 0;
};

} // namespace Tebik
