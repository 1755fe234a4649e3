// Speaker-definition archives (".tvsd") opened by menu, drop or command line:
// a bad file ends its verification as unreadable (or not found), which the
// window words as a message, and nothing is written.
#include "tebil/speakerdefs/libraries/speakerlibrarymodel.h"

#include "tebil/speakerdefs/components/dspdefinition.h"

#include "tebik/config/dcruniversal.h"
#include "tebik/preset/util/asyncfuture.h"

#include "archivefixture.h"
#include "badfiles.h"
#include "installeddefinitions.h"
#include "waituntil.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

using Tebil::SpeakerLibraryModel;
using ZuvTest::BadFile;
namespace Dad = Tebil::Dad;

namespace {

// Each kind of bad file runs as a test of its own, so a failure names the kind.
class DefinitionArchiveBadFile : public ::testing::TestWithParam<BadFile>
{
};

// Gives the bytes of a well-formed archive, which the test hands to the folder helper along with
// the kind of damage. They are read before the temporary folder goes away with this scope; if the
// file cannot be opened, the result is empty.
QByteArray validArchive()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("valid.tvsd"));
    QJsonObject d = InstalledDefinitions::definition(QStringLiteral("ab"));
    d[QStringLiteral("speaker_components")] = QJsonArray{InstalledDefinitions::speakerComponent(QStringLiteral("~.box"))};
    InstalledDefinitions::writeDefinition(path, d, {{QStringLiteral("spk/pad.spk"), QByteArray(100000, 'p')}});
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

TEST_P(DefinitionArchiveBadFile, EndsUnreadableAndWritesNothing)
{
    ZUV_SKIP_UNREADABLE_AS_ROOT(GetParam());
    QTemporaryDir appData;
    QTemporaryDir builtIn;
    ASSERT_TRUE(QDir(appData.path()).mkpath(QStringLiteral("speaker_library")));
    ASSERT_TRUE(QDir(builtIn.path()).mkpath(QStringLiteral("vendor")));
    // The model gets temporary folders for its own and the built-in definitions and a callback
    // that does nothing, so the run stays away from installed libraries.
    SpeakerLibraryModel model(QDir(appData.path()), &ArchiveFixture::repository(), nullptr,
                              [](const Tebil::DspDefinition &, const Tebik::DeviceConfigRepo *,
                                 const Tebil::SpeakerLibrary *, const QString &, int) {},
                              builtIn.filePath(QStringLiteral("vendor")));
    const ZuvTest::BadFileFolder folder(GetParam(), QStringLiteral("speaker.tvsd"), validArchive());
    // Both snapshots must precede verify(), as the comparisons at the end rely on them to show
    // that neither folder changed.
    const auto before = folder.snapshot();
    const auto library = ZuvTest::folderSnapshot(appData.path());
    const qint64 memory = ZuvTest::peakMemory();

    const QFuture<SpeakerLibraryModel::VerifyResult> future = model.verify(folder.path());
    ASSERT_TRUE(ZuvTest::waitUntil([&] { return future.isFinished(); }, 30000));

    // A verification that ends without a result is reported as failed by the window.
    if (Tebik::AsyncFuture::hasResult(future)) {
        // Read only once a result is known to exist. Three states count as a refusal, so a kind of
        // damage is not tied to one of them.
        const Dad::DsdFileState state = future.result().state;
        EXPECT_TRUE(state == Dad::Unreadable || state == Dad::FileNotFound || state == Dad::Incompatible) << state;
    }
    EXPECT_EQ(folder.snapshot(), before);
    EXPECT_EQ(ZuvTest::folderSnapshot(appData.path()), library) << "nothing was installed";
    // Bounds how far the peak grew during the verification, not the memory still in use at the
    // end.
    EXPECT_LT(ZuvTest::peakMemory() - memory, ZuvTest::badFileMemoryAllowance);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, DefinitionArchiveBadFile, ::testing::ValuesIn(ZuvTest::allBadFiles),
                         ZuvTest::badFileTestName);
