/*
 * Keeps an image in its own byte vector and copies on the way in and out.
 */
#include "tebik/binpreset/genericbinaryfile.h"

namespace Tebik {

GenericBinaryFile::GenericBinaryFile(quint32 length)
    : mBytes(length, 0)
{
}

GenericBinaryFile::GenericBinaryFile(const QByteArray &bytes)
    : mBytes(reinterpret_cast<const uchar *>(bytes.constData()),
             reinterpret_cast<const uchar *>(bytes.constData()) + bytes.size())
{
}

GenericBinaryFile::~GenericBinaryFile() = default;

QByteArray GenericBinaryFile::toByteArray() const
{
    return QByteArray(reinterpret_cast<const char *>(mBytes.data()), static_cast<int>(mBytes.size()));
}

// The view points into mBytes, so it must not outlive this object or an assignment to it.
FileBlock GenericBinaryFile::header()
{
    return FileBlock(mBytes.data(), size());
}

} // namespace Tebik
