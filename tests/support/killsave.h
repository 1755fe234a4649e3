#pragma once
// Saves that must survive a kill: the test program starts itself again as a
// child that runs one disabled test, which saves a file over and over; the
// parent kills it with SIGKILL at seeded random instants and looks at what is
// on disk after each kill.
//
// The instants are counted in the file-system calls that the child's main
// thread makes in the save folder (opening, writing, renaming, removing,
// closing, syncing), which the parent follows with ptrace: a save spends most
// of its time building the bytes and only microseconds in the calls, so kills
// timed by a clock would almost never land between truncating a file and
// writing it again. Counted this way each boundary of a save is as likely as
// any other, and a seed gives the same boundaries on every run.
//
// The child test is named DISABLED_..., so a normal run never starts its
// endless loop; it finds its folder in ZUV_KILL_SAVE_DIR.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <functional>
#include <random>

#include <signal.h>
#include <sys/ptrace.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ZuvTest {

constexpr char killSaveDirVariable[] = "ZUV_KILL_SAVE_DIR";
constexpr char killSaveKindVariable[] = "ZUV_KILL_SAVE_KIND";
constexpr char killSaveReadyLine[] = "KILL-SAVE-READY";

//! The folder a child saves in; empty in a normal run of the test program.
inline QString killSaveChildDir()
{
    return qEnvironmentVariable(killSaveDirVariable);
}

//! Which kind of save a child that serves several runs; empty when the run names none.
inline QString killSaveChildKind()
{
    return qEnvironmentVariable(killSaveKindVariable);
}

/*!
 * Child side: calls save(0), says it is ready, then save(1), save(2), ...
 * until it is killed. Never returns.
 */
[[noreturn]] inline void saveUntilKilled(const std::function<void(int)> &save)
{
    save(0);
    std::fprintf(stdout, "\n%s\n", killSaveReadyLine);
    std::fflush(stdout);
    for (int n = 1;; ++n)
        save(n);
}

//! A folder to save in, and a home of its own for the children, which leave their temporary homes behind.
class KillSaveRun
{
public:
    struct Options
    {
        Options(int rounds, unsigned seed, int maxBoundaries, const QString &kind = QString())
            : rounds(rounds)
            , seed(seed)
            , maxBoundaries(maxBoundaries)
            , kind(kind)
        {
        }

        int rounds;
        unsigned seed;
        //! A kill falls on one of the first maxBoundaries boundaries of file-system calls in the folder after the child's first save.
        int maxBoundaries;
        //! Handed to the child as killSaveChildKind().
        QString kind;
        /*!
         * When set, a kill falls instead at a time in [0, maxDelayUs) after
         * the first save: for writes that can be cut inside one call, as a
         * long write of the kernel stops at a fatal signal.
         */
        int maxDelayUs = 0;
    };

    KillSaveRun()
    {
        QDir(mRoot.path()).mkdir(QStringLiteral("save"));
        QDir(mRoot.path()).mkdir(QStringLiteral("tmp"));
    }

    QString dir() const { return mRoot.filePath(QStringLiteral("save")); }
    QString filePath(const QString &name) const { return QDir(dir()).filePath(name); }

    /*!
     * Starts \a childTest (the full gtest name of a disabled test of this
     * program) once per round, waits for its first save, kills it at the
     * round's instant and calls \a check with the round number. Stops at the
     * first round whose check failed.
     */
    void run(const QString &childTest, const Options &options, const std::function<void(int round)> &check)
    {
        std::mt19937 random(options.seed);
        std::uniform_int_distribution<int> boundaries(1, options.maxDelayUs > 0 ? options.maxDelayUs : options.maxBoundaries);
        for (int round = 0; round < options.rounds; ++round) {
            const int boundary = boundaries(random);
            QProcess child;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QString::fromLatin1(killSaveDirVariable), dir());
            env.insert(QString::fromLatin1(killSaveKindVariable), options.kind);
            env.insert(QStringLiteral("TMPDIR"), mRoot.filePath(QStringLiteral("tmp")));
            // The child runs its one test whole: a sharded parent's share would leave it none.
            for (const char *sharding : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
                env.remove(QString::fromLatin1(sharding));
            child.setProcessEnvironment(env);
            child.setStandardErrorFile(QProcess::nullDevice());
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_also_run_disabled_tests"),
                         QStringLiteral("--gtest_filter=") + childTest});
            ASSERT_TRUE(child.waitForStarted(10000)) << "round " << round;
            QByteArray out;
            while (!out.contains(killSaveReadyLine) && child.state() == QProcess::Running) {
                child.waitForReadyRead(200);
                out += child.readAllStandardOutput();
            }
            ASSERT_TRUE(out.contains(killSaveReadyLine)) << "round " << round << ": the child ended early:\n"
                                                         << out.right(2000).constData();
            const pid_t pid = static_cast<pid_t>(child.processId());
            bool atBoundary = true;
            if (options.maxDelayUs > 0)
                QThread::usleep(static_cast<unsigned long>(boundary % options.maxDelayUs));
            else
                atBoundary = killAtBoundary(pid, boundary, dir());
            ::kill(pid, SIGKILL);
            ASSERT_TRUE(child.waitForFinished(10000)) << "round " << round;
            ASSERT_TRUE(atBoundary) << "round " << round << ": the child could not be followed to its boundary";
            SCOPED_TRACE(testing::Message() << "round " << round << ", killed at "
                                            << (options.maxDelayUs > 0 ? "microsecond " : "file call boundary ") << boundary);
            check(round);
            if (testing::Test::HasFailure())
                return;
        }
    }

private:
    //! The calls that change files, and which of their arguments is a path (-1: the first is a descriptor).
    static bool fileCall(long number, int *pathArgument)
    {
        switch (number) {
#ifdef SYS_open
        case SYS_open:
            *pathArgument = 0;
            return true;
#endif
#ifdef SYS_creat
        case SYS_creat:
            *pathArgument = 0;
            return true;
#endif
#ifdef SYS_rename
        case SYS_rename:
            *pathArgument = 0;
            return true;
#endif
#ifdef SYS_unlink
        case SYS_unlink:
            *pathArgument = 0;
            return true;
#endif
#ifdef SYS_link
        case SYS_link:
            *pathArgument = 0;
            return true;
#endif
        case SYS_openat:
        case SYS_unlinkat:
        case SYS_renameat:
        case SYS_renameat2:
        case SYS_linkat:
            *pathArgument = 1;
            return true;
        case SYS_write:
        case SYS_writev:
        case SYS_pwrite64:
        case SYS_pwritev:
        case SYS_ftruncate:
        case SYS_fsync:
        case SYS_fdatasync:
        case SYS_close:
            *pathArgument = -1;
            return true;
        default:
            return false;
        }
    }

    //! The text at address in the child, up to its first zero byte.
    static QByteArray childString(pid_t pid, quint64 address)
    {
        QByteArray text;
        char chunk[256];
        while (text.size() < 4096) {
            iovec local{chunk, sizeof chunk};
            iovec remote{reinterpret_cast<void *>(address + quint64(text.size())), sizeof chunk};
            const ssize_t got = ::process_vm_readv(pid, &local, 1, &remote, 1, 0);
            if (got <= 0)
                break;
            const int end = int(qstrnlen(chunk, size_t(got)));
            text.append(chunk, end);
            if (end < got)
                break;
        }
        return text;
    }

    //! Whether the call entered touches a file of the folder.
    static bool touchesFolder(pid_t pid, const __ptrace_syscall_info &info, const QByteArray &folder)
    {
        int pathArgument = 0;
        if (!fileCall(long(info.entry.nr), &pathArgument))
            return false;
        QByteArray path;
        if (pathArgument < 0) {
            char target[4096];
            const QByteArray link = "/proc/" + QByteArray::number(pid) + "/fd/" + QByteArray::number(qulonglong(info.entry.args[0]));
            const ssize_t length = ::readlink(link.constData(), target, sizeof target);
            if (length > 0)
                path = QByteArray(target, int(length));
        } else {
            path = childString(pid, info.entry.args[pathArgument]);
        }
        return path.startsWith(folder);
    }

    /*!
     * Follows the main thread of pid from call to call and returns at the
     * boundary-th entry or exit of a file-system call in folder, with the
     * thread held there for the kill; false when it cannot be followed that
     * far.
     */
    static bool killAtBoundary(pid_t pid, int boundary, const QString &folder)
    {
        const QByteArray prefix = QFile::encodeName(QDir(folder).canonicalPath()) + '/';
        if (::ptrace(PTRACE_SEIZE, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL) != 0)
            return false;
        int status = 0;
        if (::ptrace(PTRACE_INTERRUPT, pid, nullptr, nullptr) != 0 || ::waitpid(pid, &status, __WALL) != pid)
            return false;
        int seen = 0;
        int deliver = 0;
        bool inFolder = false;
        for (;;) {
            if (::ptrace(PTRACE_SYSCALL, pid, nullptr, reinterpret_cast<void *>(static_cast<long>(deliver))) != 0)
                return false;
            deliver = 0;
            if (::waitpid(pid, &status, __WALL) != pid || !WIFSTOPPED(status))
                return false;
            if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
                // A signal for the child itself goes on to it; an event stop passes.
                const int signal = WSTOPSIG(status);
                if (status >> 16 == 0 && signal != SIGTRAP && signal != SIGSTOP)
                    deliver = signal;
                continue;
            }
            __ptrace_syscall_info info{};
            if (::ptrace(PTRACE_GET_SYSCALL_INFO, pid, reinterpret_cast<void *>(sizeof info), &info) <= 0)
                return false;
            // An exit belongs to the entry before it.
            if (info.op == PTRACE_SYSCALL_INFO_ENTRY)
                inFolder = touchesFolder(pid, info, prefix);
            if (inFolder && ++seen >= boundary)
                return true;
        }
    }

    QTemporaryDir mRoot;
};

} // namespace ZuvTest
