#pragma once
// The bad files a user can hand to any opener, by menu, drop or command line:
// an empty file, a valid one cut in half, seeded random bytes, a directory of
// the file's name, a file without read permission and a sparse file of 2 GB.
// An opener must refuse each with a clear message, write nothing and keep
// running; a test takes the cases as its parameters (one table per opening
// path) and compares a snapshot of the folder before and after.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>
#include <QTemporaryDir>

#include <ostream>
#include <random>

#include <sys/resource.h>
#include <unistd.h>

namespace ZuvTest {

enum class BadFile { Empty, Truncated, RandomBytes, Directory, Unreadable, Huge };

inline const char *badFileName(BadFile kind)
{
    switch (kind) {
    case BadFile::Empty: return "Empty";
    case BadFile::Truncated: return "Truncated";
    case BadFile::RandomBytes: return "RandomBytes";
    case BadFile::Directory: return "Directory";
    case BadFile::Unreadable: return "Unreadable";
    case BadFile::Huge: return "Huge";
    }
    return "?";
}

inline std::ostream &operator<<(std::ostream &out, BadFile kind)
{
    return out << badFileName(kind);
}

inline const BadFile allBadFiles[] = {BadFile::Empty,     BadFile::Truncated,  BadFile::RandomBytes,
                                      BadFile::Directory, BadFile::Unreadable, BadFile::Huge};

//! Test names of INSTANTIATE_TEST_SUITE_P(..., ::testing::ValuesIn(ZuvTest::allBadFiles), ZuvTest::badFileTestName).
inline std::string badFileTestName(const ::testing::TestParamInfo<BadFile> &info)
{
    return badFileName(info.param);
}

//! 2 GB: small enough for a Qt 5 byte array, so a reader without a limit does take it all in.
constexpr qint64 hugeFileSize = 2000000000;

//! What the folder holds: every entry's relative name with its kind, size and (for files up to 64 MB) a hash of its bytes.
inline QMap<QString, QByteArray> folderSnapshot(const QString &dir)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        QByteArray state = info.isDir() ? QByteArray("dir") : QByteArray::number(info.size());
        if (info.isFile() && info.size() <= (qint64(64) << 20) && info.isReadable()) {
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                state += ' ' + QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1).toHex();
        }
        state += ' ' + QByteArray::number(int(info.permissions()), 16);
        entries.insert(QDir(dir).relativeFilePath(path), state);
    }
    return entries;
}

//! The peak resident memory of the process so far, in bytes.
inline qint64 peakMemory()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

/*!
 * A folder with one bad file in it. Unreadable files stop no reader run as
 * root: skipIfUnreadableIsReadable() skips that case there.
 */
class BadFileFolder
{
public:
    /*!
     * Puts the bad file of the kind at name in a fresh folder; \a valid is a
     * valid file of its format, whose first half is the truncated one.
     */
    BadFileFolder(BadFile kind, const QString &name, const QByteArray &valid, unsigned seed = 203)
        : mPath(QDir(mDir.path()).filePath(name))
    {
        if (kind == BadFile::Directory) {
            QDir(mDir.path()).mkdir(name);
            QFile marker(QDir(mPath).filePath(QStringLiteral("inside")));
            marker.open(QIODevice::WriteOnly);
            marker.write("something");
            return;
        }
        QFile file(mPath);
        if (!file.open(QIODevice::WriteOnly))
            ADD_FAILURE() << "cannot create " << mPath.toStdString();
        switch (kind) {
        case BadFile::Empty:
            break;
        case BadFile::Truncated:
            file.write(valid.left(valid.size() / 2));
            break;
        case BadFile::RandomBytes: {
            std::mt19937 random(seed);
            QByteArray bytes(qMax(valid.size(), 4096), Qt::Uninitialized);
            for (char &c : bytes)
                c = char(random() & 0xff);
            file.write(bytes);
            break;
        }
        case BadFile::Unreadable:
            file.write(valid);
            break;
        case BadFile::Huge:
            // Sparse: no disk is used.
            if (!file.resize(hugeFileSize))
                ADD_FAILURE() << "cannot make a sparse file";
            break;
        case BadFile::Directory:
            break;
        }
        file.close();
        if (kind == BadFile::Unreadable)
            QFile::setPermissions(mPath, QFileDevice::WriteOwner);
    }

    QString path() const { return mPath; }
    QString dir() const { return mDir.path(); }
    QMap<QString, QByteArray> snapshot() const { return folderSnapshot(mDir.path()); }

private:
    QTemporaryDir mDir;
    QString mPath;
};

//! Root reads a file whatever its permission bits say.
#define ZUV_SKIP_UNREADABLE_AS_ROOT(kind)                                                                      \
    do {                                                                                                       \
        if ((kind) == ::ZuvTest::BadFile::Unreadable && ::geteuid() == 0)                                     \
            GTEST_SKIP() << "run as root, which reads files without read permission";                        \
    } while (false)

//! A reader that fails cleanly has not taken the 2 GB into memory on the way.
constexpr qint64 badFileMemoryAllowance = qint64(256) << 20;

} // namespace ZuvTest
