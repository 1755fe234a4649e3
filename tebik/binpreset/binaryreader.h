#pragma once

#include "tebik/binpreset/binaryexceptions.h"
// fitsLatin1Field, the check of a text against such a field, lives in the preset core.
#include "tebik/preset/util/latin1field.h"

#include <QByteArray>
#include <QString>
#include <QtEndian>

#include <cstring>
#include <type_traits>

// Packed records are copied byte for byte; their multi-byte fields are only
// right on a little-endian host, which is all the devices' formats assume.
static_assert(Q_BYTE_ORDER == Q_LITTLE_ENDIAN, "binary records assume a little-endian host");

namespace Tebik {

/*!
 * Takes a value of the fixed-size type T from the front of \a buffer and
 * removes its bytes. Integers are little-endian; records are taken byte for
 * byte. Throws SplitOffParseFailed, leaving the buffer untouched, when fewer
 * than sizeof(T) bytes are left.
 */
template <typename T>
T splitOff(QByteArray &buffer)
{
    static_assert(std::is_trivially_copyable<T>::value, "splitOff needs a fixed-size value");
    if (static_cast<quint64>(buffer.size()) < sizeof(T))
        throw SplitOffParseFailed(sizeof(T), static_cast<quint64>(buffer.size()));
    T value;
    if constexpr (std::is_integral<T>::value)
        value = qFromLittleEndian<T>(buffer.constData());
    else
        std::memcpy(static_cast<void *>(&value), buffer.constData(), sizeof(T));
    buffer.remove(0, static_cast<int>(sizeof(T)));
    return value;
}

/*!
 * Reads a fixed-width Latin-1 text field of \a width bytes: the text ends at
 * the first NUL. Without a NUL the whole field is the text, unless
 * \a requireTerminator is set, which throws TreeImportFailure.
 */
QString fixedText(const char *field, int width, bool requireTerminator);

/*!
 * Writes \a text into a fixed-width field as Latin-1: the field is cleared,
 * then at most \a width bytes are copied, so a text of \a width bytes or more
 * has no terminator. With \a forceTerminator the last byte is set to NUL.
 */
void writeFixedText(char *field, int width, const QString &text, bool forceTerminator = false);

} // namespace Tebik
