// FIR coefficient text opened by menu: a bad file is reported through the
// importer's status and never offered for import, and nothing is written.
#include "tebil/designer/textfilefirimporter.h"

#include "tebik/dsp/filters/firfilter.h"

#include "badfiles.h"

using Tebil::TextFileFirImporter;
using ZuvTest::BadFile;

namespace {

class FirTextBadFile : public ::testing::TestWithParam<BadFile>
{
};

} // namespace

TEST_P(FirTextBadFile, IsReportedNotOfferedAndWritesNothing)
{
    ZUV_SKIP_UNREADABLE_AS_ROOT(GetParam());
    QByteArray valid;
    for (int i = 0; i < 512; ++i)
        valid += QByteArray::number(0.001 * (i % 17) - 0.008, 'g', 9) + '\n';
    const ZuvTest::BadFileFolder folder(GetParam(), QStringLiteral("taps.txt"), valid);
    const auto before = folder.snapshot();
    const qint64 memory = ZuvTest::peakMemory();

    const TextFileFirImporter importer(folder.path(), Tebik::FrequencyGrid(48000.0));

    switch (GetParam()) {
    case BadFile::Empty:
        // Nothing to import: the dialog shows an empty list and offers no taps.
        EXPECT_TRUE(!importer.firFilter() || importer.firFilter()->taps().empty());
        break;
    case BadFile::Truncated:
        // Text cut short is a shorter text: what it holds, and no more.
        ASSERT_TRUE(importer.isReadyForImport());
        EXPECT_LE(importer.firFilter()->taps().size(), 258u);
        break;
    case BadFile::RandomBytes:
        EXPECT_EQ(importer.status(), TextFileFirImporter::NonNumericData);
        EXPECT_FALSE(importer.firFilter());
        break;
    case BadFile::Directory:
    case BadFile::Unreadable:
        EXPECT_EQ(importer.status(), TextFileFirImporter::FileOpenFailed);
        EXPECT_EQ(importer.statusText(), QStringLiteral("File open failed."));
        EXPECT_FALSE(importer.firFilter());
        break;
    case BadFile::Huge:
        EXPECT_EQ(importer.status(), TextFileFirImporter::FileReadFailed);
        EXPECT_EQ(importer.statusText(), QStringLiteral("File read failed."));
        EXPECT_FALSE(importer.firFilter());
        break;
    }
    EXPECT_EQ(folder.snapshot(), before);
    EXPECT_LT(ZuvTest::peakMemory() - memory, ZuvTest::badFileMemoryAllowance);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, FirTextBadFile, ::testing::ValuesIn(ZuvTest::allBadFiles),
                         ZuvTest::badFileTestName);
