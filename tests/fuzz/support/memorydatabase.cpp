#include "memorydatabase.h"

#include "fuzzsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The C library's allocator under the sanitizers' interceptors.
extern "C" void *__libc_malloc(size_t size);
extern "C" void *__libc_realloc(void *pointer, size_t size);
extern "C" void __libc_free(void *pointer);
extern "C" int __libc_mallopt(int option, int value); // the sanitizers' mallopt does nothing

namespace ZuvFuzz {

namespace {

// The process's default file system, wrapped: main database files whose names
// are registered open in SQLite's own memory file system ("memdb", which
// shares one store among all connections that open the same name starting
// with '/'); every other file (journals, temporary files, files the product
// writes itself) stays on disk.
sqlite3_vfs gWrapper;
sqlite3_vfs *gDisk = nullptr;
sqlite3_vfs *gMemory = nullptr;
QSet<QByteArray> gNames;
int gOpens = 0;

int wrapperOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    if (name && (flags & SQLITE_OPEN_MAIN_DB) && gNames.contains(QByteArray(name))) {
        ++gOpens;
        return gMemory->xOpen(gMemory, name, file, flags, outFlags);
    }
    return gDisk->xOpen(gDisk, name, file, flags, outFlags);
}

// The journal or write-ahead log that SQLite looks for beside a main file
// before every read: a file kept in memory has neither, as in SQLite's own
// memory file system, so the question needs no call to the disk.
bool isCompanionOfMemoryFile(const char *name)
{
    const QByteArray path(name);
    for (const char *suffix : {"-journal", "-wal"}) {
        if (path.endsWith(suffix) && gNames.contains(path.left(path.size() - int(std::strlen(suffix)))))
            return true;
    }
    return false;
}

int wrapperAccess(sqlite3_vfs *, const char *name, int flags, int *result)
{
    if (name && isCompanionOfMemoryFile(name)) {
        *result = 0;
        return SQLITE_OK;
    }
    return gDisk->xAccess(gDisk, name, flags, result);
}

int wrapperFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    // A registered name is canonical already (see the constructor): resolving
    // it again would look up every folder on its way.
    if (name && gNames.contains(QByteArray(name)) && int(std::strlen(name)) < size) {
        std::memcpy(out, name, std::strlen(name) + 1);
        return SQLITE_OK;
    }
    return gDisk->xFullPathname(gDisk, name, size, out);
}

/*
 * SQLite's own allocations go straight to the C library. SQLite is the
 * system's library, built without the sanitizers; routed through
 * AddressSanitizer's allocator (quarantine, poisoning, stack capture for each
 * of its many small blocks) they cost most of a run, and ASan checks nothing
 * inside SQLite. Our code's allocations are checked as before.
 */
constexpr size_t kHeader = 16; // keeps blocks 16-byte aligned

void *plainMalloc(int size)
{
    auto *block = static_cast<char *>(__libc_malloc(kHeader + size_t(size)));
    if (!block)
        return nullptr;
    *reinterpret_cast<size_t *>(block) = size_t(size);
    return block + kHeader;
}

void plainFree(void *pointer)
{
    if (pointer)
        __libc_free(static_cast<char *>(pointer) - kHeader);
}

void *plainRealloc(void *pointer, int size)
{
    if (!pointer)
        return plainMalloc(size);
    auto *block = static_cast<char *>(__libc_realloc(static_cast<char *>(pointer) - kHeader, kHeader + size_t(size)));
    if (!block)
        return nullptr;
    *reinterpret_cast<size_t *>(block) = size_t(size);
    return block + kHeader;
}

int plainSize(void *pointer)
{
    return pointer ? int(*reinterpret_cast<size_t *>(static_cast<char *>(pointer) - kHeader)) : 0;
}

int plainRoundup(int size)
{
    return (size + 7) & ~7;
}

int plainInit(void *)
{
    return SQLITE_OK;
}

void plainShutdown(void *) {}

void installWrapper()
{
    if (gDisk)
        return;
    static const sqlite3_mem_methods plain = {plainMalloc, plainFree,    plainRealloc,  plainSize,
                                              plainRoundup, plainInit, plainShutdown, nullptr};
    // SQLite's page caches come and go with each connection, several times an
    // input: with the C library's defaults every close handed the top of the
    // heap back to the system and the next open faulted it in again, which
    // cost more than the parse. The memory stays with the process instead.
    __libc_mallopt(M_TRIM_THRESHOLD, 512 * 1024 * 1024);
    __libc_mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    // Only possible before SQLite's first use in the process; later it stays as it is (slower, same results).
    if (sqlite3_config(SQLITE_CONFIG_MALLOC, &plain) != SQLITE_OK)
        std::fprintf(stderr, "SQLite was used before its memory could be set up: it allocates through the sanitizer\n");
    check(sqlite3_initialize() == SQLITE_OK, "SQLite initialises");
    gDisk = sqlite3_vfs_find(nullptr);
    gMemory = sqlite3_vfs_find("memdb");
    check(gDisk && gMemory, "SQLite has its disk and memory file systems");
    gWrapper = *gDisk;
    gWrapper.iVersion = std::min(gDisk->iVersion, 3);
    gWrapper.szOsFile = std::max(gDisk->szOsFile, gMemory->szOsFile);
    gWrapper.zName = "zuv_fuzz_memory";
    gWrapper.pAppData = nullptr;
    gWrapper.pNext = nullptr;
    gWrapper.xOpen = wrapperOpen;
    gWrapper.xAccess = wrapperAccess;
    gWrapper.xFullPathname = wrapperFullPathname;
    // The other calls (delete, time, randomness, dynamic loading) ignore the
    // file system argument's own data in the disk file system, so the copied
    // pointers serve for the wrapper as they are.
    check(sqlite3_vfs_register(&gWrapper, 1) == SQLITE_OK, "the memory file system registers");
}

} // namespace

MemoryDatabaseFile::MemoryDatabaseFile(const QString &folder, const QString &fileName)
{
    installWrapper();
    // SQLite opens the canonical absolute name (symbolic links resolved).
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    check(!canonicalFolder.isEmpty(), "the folder of an in-memory database exists");
    mPath = QDir(canonicalFolder).filePath(fileName);
    const QByteArray name = QFile::encodeName(mPath);
    gNames.insert(name);
    // Product code asks the file system whether the path names a file before it
    // hands it to SQLite: an empty file answers that, the bytes still come from memory.
    QFile placeholder(mPath);
    check(placeholder.open(QIODevice::WriteOnly), "the placeholder of an in-memory database is created");
    placeholder.close();
    // An open file keeps the shared store alive between the product's connections.
    mFile = static_cast<sqlite3_file *>(std::calloc(1, size_t(gMemory->szOsFile)));
    int flags = 0;
    check(gMemory->xOpen(gMemory, name.constData(), mFile,
                         SQLITE_OPEN_MAIN_DB | SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, &flags)
              == SQLITE_OK,
          "an in-memory database opens");
}

MemoryDatabaseFile::~MemoryDatabaseFile()
{
    if (mFile->pMethods)
        mFile->pMethods->xClose(mFile);
    std::free(mFile);
    gNames.remove(QFile::encodeName(mPath));
}

void MemoryDatabaseFile::setContents(const uint8_t *data, size_t size)
{
    check(mFile->pMethods->xTruncate(mFile, 0) == SQLITE_OK, "an in-memory database empties");
    if (size > 0)
        check(mFile->pMethods->xWrite(mFile, data, int(size), 0) == SQLITE_OK, "an in-memory database fills");
}

int MemoryDatabaseFile::opens()
{
    return gOpens;
}

} // namespace ZuvFuzz
