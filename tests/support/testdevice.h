#pragma once
// A device object over a real command factory (protocol 2 unless asked
// otherwise) and any communicator. Its preset and device-data requests are
// plain command requests that record what they were asked for, so that the
// device functions built on them can be tested before the real requests exist.

#include "tebik/device/device.h"
#include "tebik/device/requests/simplecommandrequest.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"
#include "tebik/protocol/createcommandfactory.h"

#include <QBitArray>
#include <QList>

#include <memory>
#include <optional>

namespace ZuvTest {

class TestDevice : public Tebik::Device
{
public:
    struct SubmittedPreset {
        QList<QByteArray> images;
        Tebik::PresetInfoList::Index index;
        quint8 flags;
    };
    struct SubmittedDeviceData {
        Tebik::DeviceData data;
        QByteArray extraBytes;
        bool bytesOnly;
        quint8 flags;
    };

    //! protocolVersion 1 gives the protocol-2 factory, any other the protocol-1 one.
    TestDevice(Tebik::DeviceCommunicator *communicator, const Tebik::ConnectionInfo &connection,
               int componentCount = 1, int protocolVersion = 1, QObject *parent = nullptr)
        : Tebik::Device(parent)
        , mCommunicator(communicator)
        , mConnection(connection)
        , mFactory(Tebik::createCommandFactory(protocolVersion, connection, componentCount, 0))
    {
        online = QBitArray(componentCount, true);
        for (int i = 0; i < componentCount; ++i)
            data.append(Tebik::DeviceData::Block{});
    }

    Tebik::ConnectionInfo connectionInfo() const override { return mConnection; }
    Tebik::DeviceData deviceData() const override { return data; }
    QByteArrayList descriptionEntries() const override { return descriptions; }
    QBitArray onlineComponents() const override { return online; }
    int componentCount() const override { return data.size(); }
    QList<Tebik::AbstractDeviceCommandFactory *> commandFactories() const override { return {mFactory.get()}; }
    quint32 uniqueId() const override { return uid; }
    Tebik::DeviceCommunicator *communicator() const override { return mCommunicator; }

    Tebik::AbstractRequest *createActivePresetIdRequest() override
    {
        return started([](const Tebik::AbstractDeviceCommandFactory *f) {
            return QList<Tebik::DeviceCommand>{f->retrieveActivePreset()};
        });
    }
    Tebik::AbstractRequest *createSubmitPresetRequest(const QList<QByteArray> &images,
                                                      Tebik::PresetInfoList::Index index, quint8 flags) override
    {
        submittedPresets.append({images, index, flags});
        return started([images, index, flags](const Tebik::AbstractDeviceCommandFactory *f) {
            QList<Tebik::DeviceCommand> commands;
            for (int c = 0; c < images.size(); ++c)
                commands.append(f->submitPreset(index, images.at(c), flags, quint8(c)));
            return commands;
        });
    }
    Tebik::AbstractRequest *createRetrievePresetRequest(Tebik::PresetInfoList::Index index,
                                                        std::optional<quint8> component) override
    {
        return started([index, component](const Tebik::AbstractDeviceCommandFactory *f) {
            return f->retrievePreset(index.position, component, 0);
        });
    }
    Tebik::AbstractRequest *createSubmitDeviceDataRequest(const Tebik::DeviceData &deviceData,
                                                          const QByteArray &extraBytes, bool bytesOnly,
                                                          quint8 flags) override
    {
        submittedDeviceData.append({deviceData, extraBytes, bytesOnly, flags});
        const Tebik::DeviceData::Block block = deviceData.isEmpty() ? Tebik::DeviceData::Block{} : deviceData.first();
        return started([block, extraBytes, bytesOnly](const Tebik::AbstractDeviceCommandFactory *f) {
            return f->submitDeviceData(block, extraBytes, bytesOnly, 0);
        });
    }
    void handleAncillaryNotification(Tebik::AbstractHeaderPtr header) override { notifications.append(header); }
    Tebik::DeviceData::Block deviceDataBlockForSubmit(const Tebik::DeviceData::Block &block, int) override
    {
        return block;
    }

    Tebik::AbstractDeviceCommandFactory *factory() const { return mFactory.get(); }

    using Tebik::Device::setBinaryConverter;
    using Tebik::Device::setPresetPreprocessor;

    Tebik::DeviceData data;
    QByteArrayList descriptions;
    QBitArray online;
    quint32 uid = 0xFFFFFFFFu;
    QList<Tebik::AbstractHeaderPtr> notifications;
    QList<SubmittedPreset> submittedPresets;
    QList<SubmittedDeviceData> submittedDeviceData;

private:
    Tebik::SimpleCommandRequest *started(Tebik::SimpleCommandRequest::Builder builder)
    {
        auto *request = new Tebik::SimpleCommandRequest(this, std::move(builder));
        request->start();
        return request;
    }

    Tebik::DeviceCommunicator *mCommunicator;
    Tebik::ConnectionInfo mConnection;
    std::unique_ptr<Tebik::AbstractDeviceCommandFactory> mFactory;
};

} // namespace ZuvTest
