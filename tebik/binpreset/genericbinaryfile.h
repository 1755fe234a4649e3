#pragma once

#include "tebik/binpreset/fileblock.h"

#include <QByteArray>
#include <QtGlobal>

#include <vector>

namespace Tebik {

//! Owns the bytes of one image; never shares them with the caller's array.
class GenericBinaryFile
{
public:
    //! A zero-filled image of \a length bytes, for writing.
    explicit GenericBinaryFile(quint32 length);
    //! A copy of \a bytes, for reading.
    explicit GenericBinaryFile(const QByteArray &bytes);
    virtual ~GenericBinaryFile();

    GenericBinaryFile(const GenericBinaryFile &) = default;
    GenericBinaryFile &operator=(const GenericBinaryFile &) = default;

    uchar *data() { return mBytes.data(); }
    const uchar *data() const { return mBytes.data(); }
    qint64 size() const { return static_cast<qint64>(mBytes.size()); }
    QByteArray toByteArray() const;

    /*!
     * The header over the image. Throws TreeImportFailure
     * "Filesize too small (%1, expected >%2)" for fewer than 60 bytes.
     */
    FileBlock header();

private:
    std::vector<uchar> mBytes;
};

} // namespace Tebik
