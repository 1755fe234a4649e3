#pragma once
// A home folder of the test program's own for its whole run. Code under test
// proposes and makes folders in the user's home (the documents folder for
// logs and exports, remembered dialog paths); with the real home a test
// would write there and would see whatever an earlier program or session
// left, so a fresh account and a used one gave different results.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

class TemporaryHome
{
public:
    TemporaryHome()
    {
        if (!mDir.isValid())
            qFatal("TemporaryHome: no temporary directory: %s", qPrintable(mDir.errorString()));
        qputenv("HOME", QFile::encodeName(mDir.path()));
        // The user folders and the per-user configuration follow the home folder.
        for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            qunsetenv(name);
    }
    TemporaryHome(const TemporaryHome &) = delete;
    TemporaryHome &operator=(const TemporaryHome &) = delete;

    QString path() const { return mDir.path(); }

private:
    QTemporaryDir mDir;
};
