// Custom-controller files (".tvcd") opened by menu: a bad file gives no
// definition and a warning that names it, and nothing is written.
#include "tebil/cus/cusconfile.h"

#include "tebik/binpreset/cuscon/cusconvalue.h"
#include "tebik/device/cuscon/cuscondefinition.h"

#include "badfiles.h"
#include "logcapture.h"

#include <QColor>
#include <QTemporaryDir>

using ZuvTest::BadFile;

namespace {

// Holds no state of its own: each instance gets its BadFile from GetParam() and builds its folder
// in the test body.
class CusConBadFile : public ::testing::TestWithParam<BadFile>
{
};

// Lets the real writer produce the content, so BadFileFolder starts from the format the program
// itself writes. An unopenable file gives an empty array.
QByteArray validFile()
{
    Tebik::CusConDefinition def(QStringLiteral("Stage"), QColor(10, 20, 30), QByteArray("abcdefghijklmnopqrstuv"));
    Tebik::CusConCtlDefinition c;
    c.name = "Main";
    c.type = Tebik::CusConCtlType::Gain;
    c.connections.push_back({7, Tebik::TIAddr::fromString(QStringLiteral("/device[0]/channel[1]/gain[0]"))});
    def.addControl(std::move(c));
    // Deletes the folder on return. The QFile below is declared later and so is closed first.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("valid.tvcd"));
    Tebil::Cus::writeCusConFile(def, nullptr, path);
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_P(CusConBadFile, GivesNoDefinitionAWarningAndWritesNothing)
{
    ZUV_SKIP_UNREADABLE_AS_ROOT(GetParam());
    Tebik::registerCusConMetaTypes();
    const ZuvTest::BadFileFolder folder(GetParam(), QStringLiteral("controller.tvcd"), validFile());
    const auto before = folder.snapshot();
    // Measured after the folder and the valid content exist, so their memory is not charged to the
    // read.
    const qint64 memory = ZuvTest::peakMemory();

    // Must exist before the read, since it has to catch the warning logged during it.
    ZuvTest::LogCapture log;
    const Tebil::Cus::CusConFile file = Tebil::Cus::readCusConFile(folder.path());

    EXPECT_FALSE(file.definition);
    EXPECT_FALSE(file.values);
    EXPECT_TRUE(log.contains(QtWarningMsg, QStringLiteral("CusCon %1 not readable").arg(folder.path())))
        << log.lines().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(folder.snapshot(), before);
    EXPECT_LT(ZuvTest::peakMemory() - memory, ZuvTest::badFileMemoryAllowance);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, CusConBadFile, ::testing::ValuesIn(ZuvTest::allBadFiles),
                         ZuvTest::badFileTestName);
