// Automatic-EQ parameter files (".aeq") opened by menu: a bad file gives no
// parameters and a warning that names it, and nothing is written.
#include "zuv/dad/autoeq/autoeqparameterfile.h"

#include "badfiles.h"
#include "logcapture.h"

#include <QFile>
#include <QTemporaryDir>

using ZuvTest::BadFile;

namespace {

class AutoEqParameterBadFile : public ::testing::TestWithParam<BadFile>
{
};

// The bytes of a default parameter set, taken from a real write. The temporary folder goes when
// the function returns, so only the bytes survive. If the file cannot be opened the result is
// empty.
QByteArray validFile()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("valid.aeq"));
    Zuv::Dad::writeAutoEqParameterFile(Tebik::AutoEqConfig(), path);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_P(AutoEqParameterBadFile, GivesNoParametersAWarningAndWritesNothing)
{
    ZUV_SKIP_UNREADABLE_AS_ROOT(GetParam());
    const ZuvTest::BadFileFolder folder(GetParam(), QStringLiteral("params.aeq"), validFile());
    // Taken before the read, so that the comparison at the end shows a changed, added or removed
    // file.
    const auto before = folder.snapshot();
    const qint64 memory = ZuvTest::peakMemory();

    // The capture has to exist before the read, since the warning is logged during that call.
    ZuvTest::LogCapture log;
    EXPECT_FALSE(Zuv::Dad::readAutoEqParameterFile(folder.path()));
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("Auto EQ config %1 not readable").arg(folder.path())))
        << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(folder.snapshot(), before);
    EXPECT_LT(ZuvTest::peakMemory() - memory, ZuvTest::badFileMemoryAllowance);
}

// Runs the test once for each entry of the shared list, so a kind added there is covered here
// without a change.
INSTANTIATE_TEST_SUITE_P(EveryKind, AutoEqParameterBadFile, ::testing::ValuesIn(ZuvTest::allBadFiles),
                         ZuvTest::badFileTestName);
