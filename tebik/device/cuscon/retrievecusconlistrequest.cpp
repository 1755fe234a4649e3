/*
 * Collects the list of custom panels from the answers to the factory's list commands. Each
 * accepted answer is cut into fixed-size entries and appended to mLists, and the request finishes
 * once as many answers were accepted as commands were sent. isConsistent then compares the
 * collected lists with each other.
 */
#include "tebik/device/cuscon/retrievecusconlistrequest.h"

#include "tebik/device/cuscon/cuscondefinition.h"
#include "tebik/protocol/abstractdevicecommandfactory.h"

#include <QDebug>

namespace Tebik {

namespace {

//! The answer's list entries follow a 4-byte head whose first byte holds the CRT flags.
constexpr int ListHeadSize = 4;
//! Bit by which the answer announces custom-control list entries.
constexpr int CusConListBit = 1;

} // namespace

RetrieveCusconListRequest::RetrieveCusconListRequest(Device *device)
    : DeviceRequest(device)
{
}

RetrieveCusconListRequest::~RetrieveCusconListRequest() = default;

bool RetrieveCusconListRequest::isConsistent() const
{
    if (mLists.empty())
        return true;
    const std::vector<QByteArray> &first = mLists.front();
    // The order matters: the same records at swapped positions count as different. Sizes are
    // compared first, so first[i] stays in range.
    for (const std::vector<QByteArray> &list : mLists) {
        if (list.size() != first.size())
            return false;
        for (size_t i = 0; i < list.size(); ++i) {
            if (list[i].left(CusConDefinition::ListRecordSize) != first[i].left(CusConDefinition::ListRecordSize))
                return false;
        }
    }
    return true;
}

QList<DeviceCommand> RetrieveCusconListRequest::createCommands(const AbstractDeviceCommandFactory *factory)
{
    return factory->retrieveCusConList();
}

void RetrieveCusconListRequest::handleResponse(AbstractHeaderPtr header, QByteArray blockData)
{
    const int protocolNo = header ? header->protocolNo() : -1;
    if (protocolNo != 1) {
        qWarning() << "RetrieveCusconList got unexpected header version" << protocolNo;
        fail(Error);
        return;
    }
    // The head must be present before its first byte is read as flags. An answer of exactly 4
    // bytes passes and yields an empty list.
    if (blockData.size() < ListHeadSize) {
        qWarning() << "RetrieveCusconList got too little data:" << blockData.size() << "bytes";
        fail(Error);
        return;
    }
    if (!checkCrtFlags(reinterpret_cast<const quint8 *>(blockData.constData()), {CusConListBit}))
        return;

    std::vector<QByteArray> entries;
    const int size = CusConDefinition::DeviceListRecordSize;
    // With 64-byte entries, an answer of 142 bytes gives entries at offsets 4 and 68; at 132 only
    // 10 bytes are left, so the loop stops and they are dropped.
    for (int offset = ListHeadSize; blockData.size() - offset >= size; offset += size)
        entries.push_back(blockData.mid(offset, size));
    mLists.push_back(std::move(entries));

    ++mAnswerCount;
    if (mAnswerCount == sentCount())
        finish();
}

} // namespace Tebik
