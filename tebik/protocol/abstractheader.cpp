#include "tebik/protocol/abstractheader.h"

#include <QtEndian>

namespace Tebik {

AbstractHeader::~AbstractHeader() = default;

std::optional<quint32> AbstractHeader::optionalResultWord() const
{
    const QByteArray data = payload();
    const int offset = isBlockStart() ? 4 : 0;
    if (data.size() < offset + 4)
        return std::nullopt;
    return qFromLittleEndian<quint32>(data.constData() + offset);
}

} // namespace Tebik
