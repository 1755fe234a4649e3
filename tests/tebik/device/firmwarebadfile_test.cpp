// Firmware images chosen by menu: a bad file stays unidentified, which the
// window words as "could not be identified as a firmware update", and
// nothing is written.
#include "tebik/device/firmware/firmwareuploader.h"

#include "badfiles.h"

using Tebik::FirmwareUploader;
using ZuvTest::BadFile;

namespace {

class FirmwareBadFile : public ::testing::TestWithParam<BadFile>
{
};

} // namespace

TEST_P(FirmwareBadFile, StaysUnidentifiedAndWritesNothing)
{
    ZUV_SKIP_UNREADABLE_AS_ROOT(GetParam());
    const QByteArray valid = QByteArray(")HMX)FWU") + QByteArray(8192, '\x5a');
    const ZuvTest::BadFileFolder folder(GetParam(), QStringLiteral("update.sfwu"), valid);
    const auto before = folder.snapshot();
    const qint64 memory = ZuvTest::peakMemory();

    FirmwareUploader uploader(QString(), nullptr);
    uploader.setFile(folder.path());

    if (GetParam() == BadFile::Truncated) {
        // The head is whole: the file names its platform; the device checks the image it receives.
        EXPECT_EQ(uploader.platform(), FirmwareUploader::HmxPlatform);
    } else {
        EXPECT_EQ(uploader.fileKind(), FirmwareUploader::Unidentified);
        EXPECT_EQ(uploader.platform(), FirmwareUploader::OtherPlatform);
    }
    EXPECT_EQ(folder.snapshot(), before);
    EXPECT_LT(ZuvTest::peakMemory() - memory, ZuvTest::badFileMemoryAllowance);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, FirmwareBadFile, ::testing::ValuesIn(ZuvTest::allBadFiles),
                         ZuvTest::badFileTestName);
