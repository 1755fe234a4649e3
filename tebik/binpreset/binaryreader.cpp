/*
 * Converts between fixed-width Latin-1 fields of packed records and QString, never reading or
 * writing past the given width.
 */
#include "tebik/binpreset/binaryreader.h"

namespace Tebik {

QString fixedText(const char *field, int width, bool requireTerminator)
{
    if (width <= 0)
        return QString();
    const void *nul = std::memchr(field, 0, static_cast<size_t>(width));
    int length = width;
    if (nul)
        length = static_cast<int>(static_cast<const char *>(nul) - field);
    else if (requireTerminator)
        throw TreeImportFailure(QStringLiteral("Name misses 0 termination"));
    return QString::fromLatin1(field, length);
}

// With width 4, "abcde" is stored as "abcd", or as "abc" and a NUL with forceTerminator. The
// clearing leaves NULs behind a shorter text.
void writeFixedText(char *field, int width, const QString &text, bool forceTerminator)
{
    if (width <= 0)
        return;
    std::memset(field, 0, static_cast<size_t>(width));
    const QByteArray bytes = text.toLatin1();
    std::memcpy(field, bytes.constData(), static_cast<size_t>(qMin(width, bytes.size())));
    if (forceTerminator)
        field[width - 1] = '\0';
}

} // namespace Tebik
