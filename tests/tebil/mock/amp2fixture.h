#pragma once
// A simulated amplifier over the real configuration repository, with helpers
// that feed it hand-made messages or drive it through the device requests.

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/config/defaultpresets.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/util/exception.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"
#include "tebik/protocol/v2/basicheader.h"
#include "tebik/protocol/devicecommunicator.h"
#include "tebil/mock/amp2mockdevice.h"
#include "tebil/mock/mockdeviceerror.h"

#include "requestspy.h"
#include "waituntil.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <memory>

namespace Amp2Test {

constexpr quint32 Uid = 0xFFFF0007u;
constexpr quint16 Amp2Type = 176;
constexpr quint16 ModelId = 1;

inline Tebik::DeviceData amp2Data(quint16 deviceType = Amp2Type)
{
    Tebik::DeviceData data;
    Tebik::DeviceData::Block block{};
    block[0] = quint8(deviceType & 0xFF);
    block[1] = quint8(deviceType >> 8);
    data.append(block);
    return data;
}

inline Tebik::DeviceSpecMini amp2TypeId(quint16 deviceType = Amp2Type)
{
    return Tebik::DeviceSpecMini(4, Tebik::DeviceTypeId(deviceType), {ModelId});
}

//! What a message was answered with: 0 for a reply, else the status.
struct Answer
{
    quint32 status = 0;
    Tebik::BasicHeader header;
    QByteArray block;
};

//! Answers the command at once, as the communicator would report it.
inline Answer answerOf(Tebik::MockDevice &device, const Tebik::DeviceCommand &command, QString *lastException = nullptr)
{
    Answer a;
    try {
        const Tebik::MockDevice::Reply reply = device.handleMessage(command);
        a.header = Tebik::BasicHeader(reply.header->bytes());
        a.block = reply.blockData;
    } catch (const Tebik::MockDeviceError &e) {
        a.status = e.code();
    } catch (const Tebik::Exception &e) {
        if (lastException)
            *lastException = QString::fromUtf8(e.what());
        a.status = 5;
    }
    return a;
}

//! A command built by hand: type, REQ flag, header payload and block data (BLS with a block size).
inline Tebik::DeviceCommand rawCommand(quint8 type, bool request, const QByteArray &payload,
                                       const QByteArray &blockData = QByteArray())
{
    Tebik::BasicHeader header;
    header.setType(type);
    header.setFlag(Tebik::BasicHeader::EXP);
    header.setFlag(Tebik::BasicHeader::REQ, request);
    header.appendPayload(payload);
    if (!blockData.isEmpty()) {
        header.setFlag(Tebik::BasicHeader::BLS);
        header.insertBlockSize(quint32(blockData.size()));
    }
    return Tebik::DeviceCommand(Tebik::ConnectionInfo(), Tebik::AbstractHeaderPtr(new Tebik::BasicHeader(header)),
                                blockData);
}

class Amp2Fixture : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { sRepo = new Tebil::DCRUniversal(); }
    static void TearDownTestSuite()
    {
        delete sRepo;
        sRepo = nullptr;
    }

    void SetUp() override { device = makeDevice(Amp2Type); }

    static std::unique_ptr<Tebil::Amp2MockDevice> makeDevice(quint16 deviceType)
    {
        auto d = std::make_unique<Tebil::Amp2MockDevice>(amp2Data(deviceType), sRepo, amp2TypeId(deviceType), Uid);
        const std::unique_ptr<Tebik::DPreset> live = Tebil::createDefaultPresetForType(sRepo, amp2TypeId(deviceType));
        d->setLivePreset(*live);
        return d;
    }

    const Tebik::AbstractDeviceCommandFactory *factory() const { return device->commandFactories().first(); }

    //! Answers the command at once, as the communicator would report it.
    Answer answer(const Tebik::DeviceCommand &command) { return answerOf(*device, command, &lastException); }

    static Tebik::DeviceCommand rawCommand(quint8 type, bool request, const QByteArray &payload,
                                           const QByteArray &blockData = QByteArray())
    {
        return Amp2Test::rawCommand(type, request, payload, blockData);
    }

    //! Runs a started request through the communicator to its end.
    static void finish(ZuvTest::RequestSpy &spy)
    {
        ASSERT_TRUE(ZuvTest::waitUntil([&] { return spy.endings() == 1; }, 3000));
    }

    //! The 64-bit word i of the status entry (tag 5) of the description.
    quint64 statusWord(int i) const
    {
        const QByteArray blob = device->descriptionEntries().first();
        // The model entry (50 bytes) comes first.
        const int at = 50;
        return qFromLittleEndian<quint64>(blob.constData() + at + 2 + 8 * i);
    }

    Tebik::DPreset &live() const { return const_cast<Tebik::DPreset &>(*device->livePreset()); }

    static inline Tebil::DCRUniversal *sRepo = nullptr;
    std::unique_ptr<Tebil::Amp2MockDevice> device;
    QString lastException;
};

inline QByteArray le16(quint16 v)
{
    char raw[2];
    qToLittleEndian<quint16>(v, raw);
    return QByteArray(raw, 2);
}

inline QByteArray le32(quint32 v)
{
    char raw[4];
    qToLittleEndian<quint32>(v, raw);
    return QByteArray(raw, 4);
}

} // namespace Amp2Test
