#pragma once
// A device of three DSP components on loopback UDP: a MockDeviceHost serves
// one simulated component each (the header's component byte picks it, 255
// reaches all), so that names, firmware words and preset lists can differ.
// A real device manager finds and initialises it. Boxes and dialogs are
// answered by a recording prompt.

#include "hostfixture.h"

#include "devicetablefixture.h"

#include "tebik/device/directlyconnecteddevice.h"
#include "tebik/protocol/v2/basicheader.h"
#include "tebik/widgets/prompt.h"
#include "tebil/mock/amp2descriptionblob.h"
#include "tebil/mock/mockdeviceerror.h"

#include <QAbstractButton>
#include <QDialog>
#include <QMessageBox>
#include <QSet>

#include <cstring>
#include <functional>
#include <memory>

namespace DoctorTest {

//! Answers boxes and dialogs without a user, and records what was shown.
class RecordingPrompt : public Tebik::Prompt
{
public:
    RecordingPrompt() { install(this); }
    ~RecordingPrompt() override { install(nullptr); }

    void critical(QWidget *, const QString &title, const QString &text, Qt::TextFormat) override { criticals.append({title, text}); }
    void warning(QWidget *, const QString &title, const QString &text, Qt::TextFormat) override { warnings.append({title, text}); }
    //! Error and warning boxes go with critical() and warning(); texts must be plain.
    QAbstractButton *exec(QMessageBox &box) override
    {
        const QPair<QString, QString> shown{box.windowTitle(), box.text()};
        if (box.icon() == QMessageBox::Critical)
            criticals.append(shown);
        else if (box.icon() == QMessageBox::Warning)
            warnings.append(shown);
        else
            boxes.append(shown);
        if (box.textFormat() != Qt::PlainText)
            markupBoxes.append(shown.first);
        return nullptr;
    }
    QString getOpenFileName(QWidget *, const QString &caption, const QString &directory, const QString &filter) override
    {
        openCalls.append({caption, directory, filter});
        return chosenFile;
    }
    int execDialog(QDialog &dialog) override
    {
        dialogs.append(dialog.metaObject()->className());
        return onDialog ? onDialog(dialog) : dialog.result();
    }

    QList<QPair<QString, QString>> criticals;
    QList<QPair<QString, QString>> warnings;
    QList<QPair<QString, QString>> boxes;
    QStringList markupBoxes;
    QList<QStringList> openCalls;
    QStringList dialogs;
    QString chosenFile;
    std::function<int(QDialog &)> onDialog;
};

/*!
 * One DSP component: answers device-data reads and writes, list reads with
 * its own list (state 2 marks an incompatible preset), slot erases (type 5)
 * and erases (type 7); an erase can be made to be rejected.
 */
class ComponentMock : public Tebik::MockDevice
{
public:
    ComponentMock(const ZuvTest::BlockSpec &spec, quint32 uniqueId)
        : MockDevice(&HostTest::repo(), Tebik::DeviceData({ZuvTest::makeBlock(spec)}), nullptr)
        , block(ZuvTest::makeBlock(spec))
        , mUniqueId(uniqueId)
    {
        setResponseInterval(1);
    }

    Tebik::DeviceData deviceData() const override { return Tebik::DeviceData({block}); }
    QByteArrayList descriptionEntries() const override { return {Tebil::amp2InitialDescriptionBlob(1)}; }
    quint32 uniqueId() const override { return mUniqueId; }

    Reply handleMessage(const Tebik::DeviceCommand &command) override
    {
        const Tebik::BasicHeader header(command.header->bytes());
        const QByteArray payload = header.payload();
        const bool request = header.testFlag(Tebik::BasicHeader::REQ);
        switch (header.type()) {
        case 2:
            if (request) {
                const QByteArray bytes(reinterpret_cast<const char *>(block.data()), int(block.size()));
                return reply(replyHeader(command), QByteArray(2, '\0') + bytes + descriptionEntries().first());
            }
            if (payload.size() >= 2 + Tebik::DeviceData::BlockSize) {
                std::memcpy(block.data(), payload.constData() + 2, block.size());
                ++dataWrites;
            }
            return reply(replyHeader(command));
        case 3:
            if (request)
                return reply(replyHeader(command), ZuvTest::componentListBlock(list));
            break;
        case 5: {
            if (rejectSlotErase)
                throw Tebik::MockDeviceError(Tebik::DeviceErrorCode::BadRequest);
            const Tebik::PresetInfoList::Index index(quint8(payload.at(2)), payload.at(0) & 1, quint8(payload.at(3)));
            for (int i = 0; i < list.size(); ++i) {
                if (list.at(i).index == index) {
                    list.removeAt(i);
                    break;
                }
            }
            return reply(replyHeader(command));
        }
        case 7:
            erasePayloads.append(payload.left(4));
            list.clear();
            return reply(replyHeader(command));
        case 9:
            return reply(replyHeader(command));
        default:
            break;
        }
        throw Tebik::MockDeviceError(Tebik::DeviceErrorCode::BadRequest);
    }

    Tebik::DeviceData::Block block;
    QList<ZuvTest::ListEntry> list;
    QList<QByteArray> erasePayloads;
    bool rejectSlotErase = false;
    int dataWrites = 0;

private:
    quint32 mUniqueId;
};

//! Type 5 has three components.
constexpr quint16 ThreeComponentType = 5;

inline constexpr quint32 fw(int a, int b, int c, int d)
{
    return quint32(a) << 24 | quint32(b) << 16 | quint32(c) << 8 | quint32(d);
}

class HostedThreeComponents : public HostTest::HostFixture
{
protected:
    static constexpr quint32 Uid = 0x5EED0211u;

    HostedThreeComponents(int managerAt, int hostAt, const QList<ZuvTest::BlockSpec> &specs)
        : HostFixture(managerAt, hostAt)
    {
        ZuvTest::ensureIconProvider();
        for (const ZuvTest::BlockSpec &spec : specs) {
            components.push_back(std::make_unique<ComponentMock>(spec, Uid));
            host.addComponent(components.back().get());
        }
    }

    //! Found, initialised with every component and, when asked, with its lists read.
    Tebik::DirectlyConnectedDevice *findDevice(bool readLists = true)
    {
        auto *d = qobject_cast<Tebik::DirectlyConnectedDevice *>(startAndWaitFound());
        if (!d || !ZuvTest::waitUntil([&] { return d->deviceData().size() == int(components.size()); }, 5000))
            return nullptr;
        if (readLists && !readPresetLists(d))
            return nullptr;
        return d;
    }
    bool readPresetLists(Tebik::Device *d)
    {
        QSignalSpy read(d->presetListSyncer(), &Tebik::PresetListSyncer::retrievedPresetList);
        d->presetListSyncer()->retrievePresetList();
        return ZuvTest::waitUntil([&] { return read.count() == 1; }, 5000);
    }
    //! The commands of a type the host took, as (component, payload) in order.
    QList<QPair<int, QByteArray>> commandsOfType(int type) const
    {
        QList<QPair<int, QByteArray>> result;
        for (const Tebik::BasicHeader &h : host.commands()) {
            if (h.type() == type && !h.testFlag(Tebik::BasicHeader::RES))
                result.append({h.component(), h.payload()});
        }
        return result;
    }
    int writesOfType(int type) const
    {
        int n = 0;
        for (const Tebik::BasicHeader &h : host.commands())
            n += h.type() == type && !h.testFlag(Tebik::BasicHeader::REQ) ? 1 : 0;
        return n;
    }

    RecordingPrompt prompt;
    std::vector<std::unique_ptr<ComponentMock>> components;
};

} // namespace DoctorTest
