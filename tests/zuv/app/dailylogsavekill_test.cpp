// The daily log survives kills of the program that writes it: every line
// written before a kill stays as it was, only the line being written at the
// kill may be cut short, and a cut line stays on a line of its own, so the
// next run's lines are whole.
#include "zuv/app/logging.h"

#include "killsave.h"

#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

//! Every 16th line is a long one, so that kills land inside a write too.
QString logText(int n)
{
    const int length = n % 16 == 15 ? 1 << 20 : 40 + n % 7;
    return QStringLiteral("seq=%1 pid=%2 %3 end").arg(n).arg(qint64(::getpid())).arg(QString(length, QLatin1Char('x')));
}

//! The day files of the folder, one after another in the order of their dates.
QByteArray dailyLogs(const QString &dir)
{
    QByteArray all;
    for (const QString &name : QDir(dir).entryList({QStringLiteral("day_*.log")}, QDir::Files, QDir::Name)) {
        QFile file(QDir(dir).filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        all += file.readAll();
    }
    return all;
}

} // namespace

TEST(DailyLogSaveKill, DISABLED_Child)
{
    const QString dir = ZuvTest::killSaveChildDir();
    if (dir.isEmpty())
        GTEST_SKIP();
    Tebik::LogSink &sink = Tebik::logSink();
    sink.directory = QDir(dir);
    ASSERT_TRUE(Tebik::openDailyLog(sink));
    qInstallMessageHandler(Tebik::fileMessageHandler);
    ZuvTest::saveUntilKilled([](int n) { qDebug().noquote() << logText(n); });
}

TEST(DailyLogSaveKill, EarlierLinesStayAndOnlyTheLineAtAKillIsCut)
{
    ZuvTest::KillSaveRun run;
    const QRegularExpression whole(
        QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d +\\[Debug\\] +seq=(\\d+) pid=(\\d+) (x*) end$"));
    QByteArray before;
    // Kills by time as well as at call boundaries: the kernel cuts a long write at a fatal signal.
    ZuvTest::KillSaveRun::Options byTime(10, 203, 0);
    byTime.maxDelayUs = 40000;
    int kills = 0;
    const auto check = [&](int) {
        const QByteArray now = dailyLogs(run.dir());
        ASSERT_TRUE(now.startsWith(before)) << "what earlier runs wrote changed";
        before = now;

        QList<QByteArray> lines = now.split('\n');
        // What follows the last line feed is the line the kill cut, if any.
        lines.removeLast();
        int sessions = 0;
        int cut = 0;
        int expected = 0;
        for (int i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch m = whole.match(QString::fromUtf8(lines.at(i)));
            if (!m.hasMatch()) {
                // A cut line is followed by the first line of the next run.
                ++cut;
                ASSERT_TRUE(i + 1 < lines.size() && lines.at(i + 1).contains(" seq=0 "))
                    << "line " << i << " is neither whole nor cut at a kill: " << lines.at(i).left(200).constData();
                continue;
            }
            const int seq = m.captured(1).toInt();
            if (seq == 0) {
                ++sessions;
                expected = 0;
            }
            ASSERT_EQ(seq, expected) << "line " << i << " follows a lost line";
            EXPECT_EQ(m.captured(3).size(), logText(seq).count(QLatin1Char('x'))) << "line " << i;
            ++expected;
        }
        ++kills;
        EXPECT_EQ(sessions, kills);
        EXPECT_LE(cut, kills - 1);
    };
    run.run(QStringLiteral("DailyLogSaveKill.DISABLED_Child"), byTime, check);
    run.run(QStringLiteral("DailyLogSaveKill.DISABLED_Child"), {6, 204, 40}, check);
}

TEST(DailyLogSaveKill, ALineCutByAKillKeepsTheNextRunsFirstLineWhole)
{
    QTemporaryDir dir;
    const QString daily = dir.filePath(QStringLiteral("day_%1.log").arg(QDate::currentDate().toString(Qt::ISODate)));
    {
        QFile cut(daily);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write("12:00:00.000  [Debug]     whole\n12:00:00.001  [Debug]     cut sh");
    }
    {
        Tebik::LogSink sink;
        sink.directory = QDir(dir.path());
        ASSERT_TRUE(Tebik::openDailyLog(sink));
        sink.file.write("next run\n");
    }
    QFile file(daily);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
              QByteArray("12:00:00.000  [Debug]     whole\n12:00:00.001  [Debug]     cut sh\nnext run\n"));
}
