#pragma once
// A device whose preset, active-preset and list requests are the real ones,
// with the syncer of the test, on the scripted communicator; and what the
// tests need to tell its commands apart and answer them.

#include "tebik/device/presets/activepresetidrequest.h"
#include "tebik/device/presets/retrievepresetrequest.h"
#include "tebik/device/presets/submitpresetrequest.h"
#include "tebik/protocol/v2/basicheader.h"

#include "answers.h"

#include <QSet>
#include <QStringList>

#include <cstring>

namespace ZuvTest {

class SyncerDevice : public TestDevice
{
public:
    using TestDevice::TestDevice;

    Tebik::AbstractRequest *createActivePresetIdRequest() override
    {
        auto *request = new Tebik::ActivePresetIdRequest(this);
        request->start();
        return request;
    }
    Tebik::AbstractRequest *createSubmitPresetRequest(const QList<QByteArray> &images,
                                                      Tebik::PresetInfoList::Index index, quint8 flags) override
    {
        submittedPresets.append({images, index, flags});
        auto *request = new Tebik::SubmitPresetRequest(this, images, index);
        request->setFlagByte(flags);
        request->start();
        return request;
    }
    Tebik::AbstractRequest *createRetrievePresetRequest(Tebik::PresetInfoList::Index index,
                                                        std::optional<quint8> component) override
    {
        retrievals.append({index, component});
        auto *request = new Tebik::RetrievePresetRequest(this, index, component, rawRetrievals);
        request->start();
        return request;
    }

    using Tebik::Device::setPresetListSyncer;

    //! Off: reads give preset trees, as a real device object's do (a binary converter is needed).
    bool rawRetrievals = true;
    QList<QPair<Tebik::PresetInfoList::Index, std::optional<quint8>>> retrievals;
};

inline const Tebik::BasicHeader *headOf(const Tebik::DeviceCommand &cmd)
{
    return static_cast<const Tebik::BasicHeader *>(cmd.header.data());
}

//! What a protocol-2 command asks for, in the words of the tests.
inline QString kindOf(const Tebik::DeviceCommand &cmd)
{
    const Tebik::BasicHeader *h = headOf(cmd);
    const bool read = h->testFlag(Tebik::BasicHeader::REQ);
    const QByteArray p = h->payload();
    switch (h->type()) {
    case 3:
        if (!read)
            return QStringLiteral("reorder");
        if (p.startsWith(hex("20 09")))
            return QStringLiteral("xover");
        if (p.startsWith(hex("40 01")))
            return QStringLiteral("poweramp");
        return QStringLiteral("list");
    case 4:
        if (read)
            return QStringLiteral("active");
        // A recall carries bank bytes where the return to the encoder setting has FF FF.
        return p.size() > 3 && quint8(p.at(3)) == 0xFF ? QStringLiteral("encoder") : QStringLiteral("recall");
    case 5:
        return QStringLiteral("delete");
    case 6:
        return read ? QStringLiteral("read") : QStringLiteral("store");
    case 7:
        return QStringLiteral("erase");
    default:
        return QStringLiteral("type %1").arg(h->type());
    }
}

//! The kinds of the queued commands, in order.
inline QStringList kindsOf(const QList<Tebik::DeviceCommand> &commands)
{
    QStringList kinds;
    for (const Tebik::DeviceCommand &cmd : commands)
        kinds.append(kindOf(cmd));
    return kinds;
}

//! A 32-byte list record.
inline QByteArray listRecord(Tebik::PresetInfoList::Index index, const char *name)
{
    QByteArray r(32, '\0');
    r[0] = char(index.up ? 1 : 0);
    r[1] = char(index.bank);
    r[2] = char(index.position);
    std::memcpy(r.data() + 9, name, std::strlen(name));
    return r;
}

//! A preset list block of full records; \a active 255 for none.
inline QByteArray listBlock(const QList<Tebik::PresetInfoList::Index> &indexes, quint8 active = 255)
{
    QByteArray block = hex("10 00");
    block.append(char(active));
    block.append('\0');
    for (const Tebik::PresetInfoList::Index &index : indexes)
        block.append(listRecord(index, "Preset"));
    return block;
}

//! A crossover info list block with one preset at each Index.
inline QByteArray xoverBlock(const QList<Tebik::PresetInfoList::Index> &indexes)
{
    QByteArray block = hex("00 00 00 00");
    int n = 0;
    for (const Tebik::PresetInfoList::Index &index : indexes) {
        QByteArray r(152, '\0');
        r[0] = char(index.bank);
        r[1] = char(index.position);
        r[3] = 2;
        std::memcpy(r.data() + 8, "AB.line", 7);
        std::memcpy(r.data() + 48, "top", 3);
        const QByteArray id = "p" + QByteArray::number(n++);
        std::memcpy(r.data() + 88, id.constData(), size_t(id.size()));
        block.append(r);
    }
    return block;
}

//! An active-preset answer with index, base (both with banks) and the dirty flag.
inline QByteArray activeAnswer(Tebik::PresetInfoList::Index index, Tebik::PresetInfoList::Index base, bool dirty)
{
    QByteArray p(6, '\0');
    p[1] = char((dirty ? 0x01 : 0) | (index.up ? 0x02 : 0) | 0x04 | 0x08);
    p[2] = char(index.position);
    p[3] = char(base.position);
    p[4] = char(index.bank);
    p[5] = char(base.bank);
    return p;
}

/*!
 * The scripted side of a device: hands out the queued commands by kind, in
 * queue order, each once, and answers them.
 */
class ScriptedAnswers
{
public:
    explicit ScriptedAnswers(ScriptedCommunicator &communicator) : mCommunicator(communicator) {}

    //! Kinds of the commands queued since the last call.
    QStringList newKinds()
    {
        const QStringList kinds = kindsOf(mCommunicator.queued.mid(mSeen));
        mSeen = mCommunicator.queued.size();
        return kinds;
    }
    //! The first queued command of that kind not handed out yet; null header when there is none.
    Tebik::DeviceCommand take(const QString &kind)
    {
        for (int i = 0; i < mCommunicator.queued.size(); ++i) {
            if (!mTaken.contains(i) && kindOf(mCommunicator.queued.at(i)) == kind) {
                mTaken.insert(i);
                return mCommunicator.queued.at(i);
            }
        }
        ADD_FAILURE() << "no queued command of kind " << kind.toStdString();
        return Tebik::DeviceCommand();
    }
    int pending(const QString &kind) const
    {
        int n = 0;
        for (int i = 0; i < mCommunicator.queued.size(); ++i)
            n += !mTaken.contains(i) && kindOf(mCommunicator.queued.at(i)) == kind ? 1 : 0;
        return n;
    }
    //! A plain success answer.
    void ok(const QString &kind)
    {
        const Tebik::DeviceCommand cmd = take(kind);
        if (cmd.header)
            mCommunicator.answer(cmd);
        pump();
    }
    //! A success answer carrying a block.
    void block(const QString &kind, const QByteArray &data)
    {
        const Tebik::DeviceCommand cmd = take(kind);
        if (cmd.header)
            answerPayload(mCommunicator, cmd, hex("00 00 00 00"), data);
        pump();
    }
    //! An answer whose payload is given byte for byte.
    void payload(const QString &kind, const QByteArray &bytes)
    {
        const Tebik::DeviceCommand cmd = take(kind);
        if (cmd.header)
            answerPayload(mCommunicator, cmd, bytes);
        pump();
    }
    void timeout(const QString &kind)
    {
        const Tebik::DeviceCommand cmd = take(kind);
        if (cmd.header)
            mCommunicator.reportTimeout(cmd);
        pump();
    }

private:
    ScriptedCommunicator &mCommunicator;
    QSet<int> mTaken;
    int mSeen = 0;
};

} // namespace ZuvTest
