#pragma once

#include "tebik/binpreset/binaryreader.h"
#include "tebik/preset/util/exception.h"

#include <QString>
#include <QtGlobal>

#include <type_traits>
#include <typeinfo>

namespace Tebik {

//! Readable name of a record type, for the out-of-bounds message.
QString recordTypeName(const std::type_info &type);

/*!
 * Bounds-checked view of one record of type T inside an image. Stored offsets
 * are taken from the base; every record reached through a view must lie wholly
 * between the lower and upper bound, which a view reached from another view
 * inherits. A view does not own the bytes and must not outlive the image.
 */
template <typename T>
class StructWrapperBase;

namespace Detail {
template <typename T, typename = void>
struct ViewFor
{
    using type = StructWrapperBase<T>;
};
template <typename T>
struct ViewFor<T, std::void_t<typename T::Record>>
{
    using type = T;
};
} // namespace Detail

//! The view of T: T itself when it is a view class, else the plain view of the record type T.
template <typename T>
using ViewFor = typename Detail::ViewFor<T>::type;

template <typename T>
class StructWrapperBase
{
public:
    using Record = T;

    //! A view of \a record reached from \a from: same base and bounds.
    template <typename U>
    StructWrapperBase(T *record, const StructWrapperBase<U> &from)
        : mRecord(record)
        , mBase(from.mBase)
        , mLower(from.mLower)
        , mUpper(from.mUpper)
    {
    }

    StructWrapperBase(const StructWrapperBase &) = default;
    StructWrapperBase &operator=(const StructWrapperBase &) = default;
    virtual ~StructWrapperBase() = default;

    T *record() const { return mRecord; }
    T *operator->() const { return mRecord; }

    /*!
     * The record at base + \a offset, wrapped in its view: \a V is either a
     * view class (whose Record type is the record) or a plain record type.
     * Throws TreeImportFailure "pointer<%1> out of bounds" when the record
     * does not lie wholly inside the bounds.
     */
    template <typename V>
    ViewFor<V> pointer(qint64 offset) const
    {
        using R = typename ViewFor<V>::Record;
        return ViewFor<V>(checkedRecord<R>(offset, 0), *this);
    }

    //! Element \a i of an array of records at base + \a arrayOffset, checked likewise.
    template <typename V>
    ViewFor<V> element(qint64 arrayOffset, qint64 i) const
    {
        using R = typename ViewFor<V>::Record;
        return ViewFor<V>(checkedRecord<R>(arrayOffset, i), *this);
    }

    //! \a length bytes at base + \a offset, checked as a whole.
    uchar *bytesAt(qint64 offset, qint64 length) const
    {
        return checkedAddress(offset, length, QStringLiteral("uint8[%1]").arg(length));
    }

    //! Latin-1 text of a \a width-byte field at base + \a offset; ends at a NUL or the field end.
    QString textAt(qint64 offset, int width) const
    {
        return fixedText(reinterpret_cast<const char *>(bytesAt(offset, width)), width, false);
    }

    /*!
     * Writes at most \a width Latin-1 bytes of \a text into the field at
     * base + \a offset, the rest zero; with \a forceTerminator the last byte
     * stays zero. The whole field is checked first, so nothing is written
     * when it does not lie inside the image.
     */
    void setTextAt(qint64 offset, int width, const QString &text, bool forceTerminator = false) const
    {
        writeFixedText(reinterpret_cast<char *>(bytesAt(offset, width)), width, text, forceTerminator);
    }

    //! Lowest and one-past-highest address reachable through this view.
    uchar *lowerBound() const { return mLower; }
    uchar *upperBound() const { return mUpper; }
    //! Position of the base relative to the lower bound (negative when the header is not at the start).
    qint64 baseFromLower() const { return mBase; }

protected:
    StructWrapperBase(T *record, qint64 baseFromLower, uchar *lower, uchar *upper)
        : mRecord(record)
        , mBase(baseFromLower)
        , mLower(lower)
        , mUpper(upper)
    {
    }

    template <typename R>
    R *checkedRecord(qint64 offset, qint64 i) const
    {
        const qint64 size = static_cast<qint64>(sizeof(R));
        // Offsets come from 32-bit fields and indexes are small; anything else cannot fit.
        if (offset < 0 || offset > 0xFFFFFFFFLL || i < 0 || i > 0xFFFFFFFFLL
            || !fits(offset + i * size, size))
            throwOutOfBounds(recordTypeName(typeid(R)));
        return reinterpret_cast<R *>(mLower + mBase + offset + i * size);
    }

    uchar *checkedAddress(qint64 offset, qint64 size, const QString &typeName) const
    {
        if (offset < 0 || offset > 0xFFFFFFFFLL || size < 0 || size > 0xFFFFFFFFLL || !fits(offset, size))
            throwOutOfBounds(typeName);
        return mLower + mBase + offset;
    }

private:
    template <typename>
    friend class StructWrapperBase;

    bool fits(qint64 offset, qint64 size) const
    {
        const qint64 position = mBase + offset;
        return position >= 0 && position + size <= mUpper - mLower;
    }

    [[noreturn]] static void throwOutOfBounds(const QString &typeName)
    {
        throw TreeImportFailure(QStringLiteral("pointer<%1> out of bounds").arg(typeName));
    }

    T *mRecord;
    qint64 mBase; // base address as an offset from mLower; kept as a number so that it may lie before the image
    uchar *mLower;
    uchar *mUpper;
};

} // namespace Tebik
