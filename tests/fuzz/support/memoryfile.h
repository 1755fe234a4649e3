#pragma once
// A file kept in memory for fuzz targets whose parser reads a file by path
// through Qt (QFile, and so QuaZip on a file name): the input is served as a
// Qt resource, whose path the product code opens like any other. Writing and
// removing a file for every input would otherwise cost more than the parse.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>

namespace ZuvFuzz {

class MemoryFile
{
public:
    //! A file of this name below a resource folder of its own.
    explicit MemoryFile(const QString &fileName);
    ~MemoryFile();
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;

    //! The path to hand to the product code (":/..." ).
    QString path() const;

    //! Replaces the file's bytes; nothing may hold the file open.
    void setContents(const uint8_t *data, size_t size);

private:
    void unregister();

    QString mRoot;
    QString mFileName;
    QByteArray mImage;
};

} // namespace ZuvFuzz
