#pragma once
// Database files kept in memory for fuzz targets whose parser opens an SQLite
// file by path: the product code opens the path as it opens any file, and
// SQLite (the same library that Qt's driver uses) reads the pages from
// memory instead of the disk. Writing, syncing and removing a file for every
// input would otherwise cost more than the parse.

#include <QString>

#include <cstddef>
#include <cstdint>

struct sqlite3_file;

namespace ZuvFuzz {

class MemoryDatabaseFile
{
public:
    /*!
     * Serves the file name in folder to every SQLite connection of the
     * process from memory. The folder must exist; it gets an empty file of
     * that name, so the path names a file, and its pages are never written.
     */
    MemoryDatabaseFile(const QString &folder, const QString &fileName);
    ~MemoryDatabaseFile();
    MemoryDatabaseFile(const MemoryDatabaseFile &) = delete;
    MemoryDatabaseFile &operator=(const MemoryDatabaseFile &) = delete;

    //! The path to hand to the product code.
    QString path() const { return mPath; }

    //! Replaces the file's bytes.
    void setContents(const uint8_t *data, size_t size);

    //! How often SQLite has opened the file so far; a target checks that the
    //! product code read it from memory rather than from a file of that name.
    static int opens();

private:
    QString mPath;
    sqlite3_file *mFile = nullptr;
};

} // namespace ZuvFuzz
