#include "memoryfile.h"

#include "fuzzsupport.h"

#include <QLocale>
#include <QResource>
#include <QtEndian>

namespace ZuvFuzz {

namespace {

int gNextRoot = 0;

// The resource compiler's name hash, by which a folder's children are found.
quint32 nameHash(const QString &name)
{
    quint32 h = 0;
    for (const QChar c : name) {
        h = (h << 4) + c.unicode();
        h ^= (h & 0xf0000000) >> 23;
        h &= 0x0fffffff;
    }
    return h;
}

void append16(QByteArray &out, quint16 value)
{
    char bytes[2];
    qToBigEndian(value, bytes);
    out.append(bytes, 2);
}

void append32(QByteArray &out, quint32 value)
{
    char bytes[4];
    qToBigEndian(value, bytes);
    out.append(bytes, 4);
}

/*
 * A resource image as the resource compiler writes it (format version 1):
 * a header, the tree (a root folder with one uncompressed file), the
 * file's data and the names.
 */
QByteArray resourceImage(const QString &fileName, const uint8_t *data, size_t size)
{
    constexpr quint32 headerSize = 20;
    constexpr quint32 nodeSize = 14;
    constexpr quint16 directoryFlag = 0x02;

    QByteArray names;
    append16(names, quint16(fileName.size()));
    append32(names, nameHash(fileName));
    for (const QChar c : fileName)
        append16(names, c.unicode());

    QByteArray tree;
    // The root folder: no name, one child, the child at node 1.
    append32(tree, 0);
    append16(tree, directoryFlag);
    append32(tree, 1);
    append32(tree, 1);
    // The file: its name at 0, no flags, any territory, the C language (what
    // the resource compiler writes for a file without a locale), its data at 0.
    append32(tree, 0);
    append16(tree, 0);
    append16(tree, quint16(QLocale::AnyCountry));
    append16(tree, quint16(QLocale::C));
    append32(tree, 0);
    check(tree.size() == int(2 * nodeSize), "resource tree layout");

    QByteArray payload;
    append32(payload, quint32(size));
    payload.append(reinterpret_cast<const char *>(data), int(size));

    const quint32 treeOffset = headerSize;
    const quint32 dataOffset = treeOffset + quint32(tree.size());
    const quint32 namesOffset = dataOffset + quint32(payload.size());
    QByteArray image("qres", 4);
    append32(image, 1);
    append32(image, treeOffset);
    append32(image, dataOffset);
    append32(image, namesOffset);
    image += tree;
    image += payload;
    image += names;
    return image;
}

} // namespace

MemoryFile::MemoryFile(const QString &fileName)
    : mRoot(QStringLiteral("/zuv_fuzz_%1").arg(gNextRoot++))
    , mFileName(fileName)
{
    setContents(nullptr, 0);
}

MemoryFile::~MemoryFile()
{
    unregister();
}

QString MemoryFile::path() const
{
    return QLatin1Char(':') + mRoot + QLatin1Char('/') + mFileName;
}

void MemoryFile::unregister()
{
    if (!mImage.isEmpty())
        QResource::unregisterResource(reinterpret_cast<const uchar *>(mImage.constData()), mRoot);
    mImage.clear();
}

void MemoryFile::setContents(const uint8_t *data, size_t size)
{
    unregister();
    mImage = resourceImage(mFileName, data, size);
    check(QResource::registerResource(reinterpret_cast<const uchar *>(mImage.constData()), mRoot),
          "an in-memory file registers");
}

} // namespace ZuvFuzz
