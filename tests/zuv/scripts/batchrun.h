#pragma once
// Runs the installed program's batch modes as a user would: the executable
// that the test fixture installed into its own prefix, offscreen, in a
// working folder and an application-data folder of the test's own, with the
// log on the standard error.

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace BatchRun {

struct Result
{
    int exitCode = -100;
    QByteArray out;
    QString err;
};

inline std::ostream &operator<<(std::ostream &os, const Result &r)
{
    return os << "exit " << r.exitCode << "\nstdout:\n" << r.out.toStdString() << "\nstderr:\n" << r.err.toStdString();
}

//! The installed executable; empty in builds without it.
inline QString executable()
{
#ifdef ZUV_INSTALL_PREFIX
    return QStringLiteral(ZUV_INSTALL_PREFIX "/bin/tarvos");
#else
    return QString();
#endif
}

//! Skips the test in builds that have no executable to install.
#define BATCH_REQUIRES_EXECUTABLE()                                                                                    \
    do {                                                                                                               \
        if (BatchRun::executable().isEmpty())                                                                          \
            GTEST_SKIP() << "no executable in this build";                                                             \
    } while (false)

//! A working folder and an application-data folder, and the environment a run gets.
struct Sandbox
{
    QTemporaryDir dir;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();

    Sandbox()
    {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ZUV_APPDATA_DIR"), dir.filePath(QStringLiteral(".appdata")));
        env.remove(QStringLiteral("SPEAKERLIBDIR"));
        env.remove(QStringLiteral("BALLOONDIR"));
    }

    QString path(const QString &name = QString()) const { return name.isEmpty() ? dir.path() : dir.filePath(name); }

    //! Runs the program with "--log console" before args, in the working folder.
    Result run(const QStringList &args) const
    {
        return runAsTyped(QStringList{QStringLiteral("--log"), QStringLiteral("console")} + args);
    }

    //! Runs the program with args alone, as a user types them: the log goes to its files, not to the terminal.
    Result runAsTyped(const QStringList &args) const
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(dir.path());
        process.start(executable(), args);
        Result result;
        if (!process.waitForStarted(10000) || !process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished();
            ADD_FAILURE() << "the run did not finish: " << args.join(QLatin1Char(' ')).toStdString();
            return result;
        }
        result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = process.readAllStandardOutput();
        result.err = QString::fromUtf8(process.readAllStandardError());
        return result;
    }
};

} // namespace BatchRun
