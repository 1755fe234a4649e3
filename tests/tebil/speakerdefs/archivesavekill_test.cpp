// A speaker-definition archive survives a kill of its writer at any instant:
// the file on disk is always a whole archive of one version.
#include "tebil/speakerdefs/archive/definitionarchive.h"

#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/jsonjp.h"

#include "killsave.h"

#include <QDir>
#include <QJsonObject>

#include <cstdlib>

namespace {

//! Version n: the descriptor names it, and an entry of random-looking bytes (little to compress) follows.
QByteArray measurement(int n)
{
    QByteArray bytes(1 << 20, Qt::Uninitialized);
    quint32 state = quint32(n) * 2654435761u + 1;
    for (char &c : bytes) {
        state = state * 1664525u + 1013904223u;
        c = char(state >> 24);
    }
    return bytes;
}

} // namespace

TEST(ArchiveSaveKill, DISABLED_Child)
{
    if (ZuvTest::killSaveChildDir().isEmpty())
        GTEST_SKIP();
    const QString path = QDir(ZuvTest::killSaveChildDir()).filePath(QStringLiteral("speaker.tvsd"));
    ZuvTest::saveUntilKilled([&](int n) {
        try {
            Tebil::writeDefinitionArchive(path, QJsonObject{{QStringLiteral("version"), n}},
                                          {{QStringLiteral("measurement.spk"), measurement(n)}});
        } catch (...) {
            std::abort();
        }
    });
}

TEST(ArchiveSaveKill, ArchiveIsAlwaysOneWholeVersion)
{
    ZuvTest::KillSaveRun run;
    const QString path = run.filePath(QStringLiteral("speaker.tvsd"));
    run.run(QStringLiteral("ArchiveSaveKill.DISABLED_Child"), {8, 203, 40}, [&](int) {
        try {
            const int n = Tebil::readDescriptorJson(path).object.value(QStringLiteral("version")).toInt(-1);
            ASSERT_GE(n, 0);
            EXPECT_TRUE(Tebil::readZipEntry(path, QStringLiteral("measurement.spk")) == measurement(n));
        } catch (const Tebik::Exception &e) {
            FAIL() << e.message().toStdString();
        } catch (const std::exception &e) {
            FAIL() << e.what();
        }
    });
}
