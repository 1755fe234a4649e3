/*
 * Tests the converter that picks a mapper by the type id of a preset or image and passes the work
 * on. RecordingRepo stands between the converter and the shared repository and notes each
 * requested id, while PartsPreprocessor hands out prepared presets in place of a real split. The
 * tests cover error messages, round trips, the conversion of several parts and their deferred
 * deletion, the C array text and the export to files. Since no event loop runs in the test bodies,
 * they deliver deferred deletions themselves.
 */
#include "tebik/binpreset/binaryconverter.h"

#include "tebik/binpreset/abstractpresetpreprocessor.h"
#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/genericbinaryfile.h"
#include "tebik/config/presetbinaryfilemapperinterface.h"
#include "tebik/binpreset/xw/xwpresetcontext.h"
#include "tebik/preset/tree/treeitem.h"

#include "testutil.h"
#include "xwtestsupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>

using namespace Tebik;

namespace {

// The shipped repository, recording which mappers are asked for.
class RecordingRepo : public DeviceConfigRepo
{
public:
    const PresetDescription *presetDescription(int configTypeId) const override
    {
        return XwTest::repository().presetDescription(configTypeId);
    }
    std::unique_ptr<PresetBinaryFileMapperInterface> createBinaryMapper(int configTypeId) const override
    {
        // Noted before the lookup, so that ids without a mapper are recorded too.
        requested.append(configTypeId);
        return XwTest::repository().createBinaryMapper(configTypeId);
    }
    AbstractPresetPreprocessor *presetPreprocessor(int deviceTypeId) const override
    {
        return XwTest::repository().presetPreprocessor(deviceTypeId);
    }
    // Mutable because the mapper is requested through a const method.
    mutable QList<int> requested;
};

// Hands out prepared parts, as a multi-component preprocessor would.
class PartsPreprocessor : public AbstractPresetPreprocessor
{
public:
    // Ignores its input and returns raw pointers whose ownership passes to the converter. The list
    // still holds them after their deletion, so one set of parts serves a single conversion.
    QList<DPreset *> process(const DPreset &, const DeviceData &) const override { return parts; }
    DPreset *unprocess(const QList<DPreset *> &, const DeviceData &) const override { return nullptr; }
    QList<DPreset *> parts;
};

// Returns the message of the expected exception E, or a marker text that matches no expectation
// when nothing is thrown. An exception of another type passes through and fails the test. E has to
// be named by the caller, F is deduced.
template <typename E, typename F>
QString messageOf(F f)
{
    try {
        f();
    } catch (const E &e) {
        return e.message();
    }
    return QStringLiteral("(no exception)");
}

// Builds an image that is long enough for the size check and carries nothing but the type id, low
// byte first from byte 28: 251 becomes fb 00 00 00. It suits only calls that stop before a mapper
// reads the rest.
QByteArray imageWithTypeId(quint32 id)
{
    QByteArray bytes(100, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[28 + i] = char((id >> (8 * i)) & 0xFF);
    return bytes;
}

// The marker keeps a missing file from looking like an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

} // namespace

TEST(BinaryConverterErrors, UnknownTypeIdsAndShortImages)
{
    RecordingRepo repo;
    const BinaryConverter converter(&repo);
    EXPECT_EQ(messageOf<TreeImportFailure>([&] { converter.binaryToTree(imageWithTypeId(7)); }),
              QStringLiteral("Preset has unsupported type id: 7"));
    // The id is unsigned in the image but signed in the repository: 0xFFFFFFFD arrives there as
    // -3, and the message shows it that way.
    EXPECT_EQ(messageOf<TreeImportFailure>([&] { converter.patchPresetName(imageWithTypeId(0xFFFFFFFDu), QStringLiteral("x")); }),
              QStringLiteral("Patch name failed: PTI -3 unsupported"));
    EXPECT_EQ(converter.presetTypeIdOf(imageWithTypeId(251)), 251u);

    // A preset that was never given a type id reports -3, for which there is no mapper.
    DPreset untyped(repo.presetDescription(251));
    EXPECT_EQ(messageOf<TreeExportFailure>([&] { converter.treeToBinary(untyped); }),
              QStringLiteral("Unsupported PTI for binary export: -3"));
    // The entries come from binaryToTree(), patchPresetName() and treeToBinary(), in that order.
    // The missing 251 shows that presetTypeIdOf() asks for no mapper.
    EXPECT_EQ(repo.requested, (QList<int>{7, -3, -3}));

    repo.requested.clear();
    const QByteArray tenBytes(10, '\x01');
    const QString sizeMessage = QStringLiteral("Filesize too small (10, expected >60)");
    EXPECT_EQ(messageOf<TreeImportFailure>([&] { converter.binaryToTree(tenBytes); }), sizeMessage);
    EXPECT_EQ(messageOf<TreeImportFailure>([&] { converter.presetTypeIdOf(tenBytes); }), sizeMessage);
    EXPECT_EQ(messageOf<TreeImportFailure>([&] { converter.patchPresetName(tenBytes, QStringLiteral("x")); }), sizeMessage);
    // The size is checked before the type id is used, so no mapper is requested for a short image.
    EXPECT_TRUE(repo.requested.isEmpty());

    // Without a repository even a supported id is reported as unsupported, instead of the null
    // pointer being followed.
    const BinaryConverter withoutRepository(nullptr);
    EXPECT_EQ(messageOf<TreeImportFailure>([&] { withoutRepository.binaryToTree(imageWithTypeId(251)); }),
              QStringLiteral("Preset has unsupported type id: 251"));
}

TEST(BinaryConverterRoundTrip, ThroughTheRepositoryMapper)
{
    const std::unique_ptr<BinaryConverter> converter = makeBinaryConverter(&XwTest::repository());
    // No parent means that the unique_ptr alone deletes the converter.
    EXPECT_EQ(converter->parent(), nullptr);
    const auto preset = XwTest::xwPreset(360, 2);
    const QByteArray image = converter->treeToBinary(*preset);
    EXPECT_EQ(converter->presetTypeIdOf(image), 360u);
    const auto back = converter->binaryToTree(image);
    EXPECT_EQ(back->configTypeId(), 360);
    EXPECT_TRUE(back->deviceItem()->subtreeEquals(*preset->deviceItem()));

    const QByteArray renamed = converter->patchPresetName(image, QStringLiteral("Balcony"));
    // A rename works within the fixed name field, so the image keeps its length.
    EXPECT_EQ(renamed.size(), image.size());
    EXPECT_EQ(converter->binaryToTree(renamed)->deviceItem()->childValue(QStringLiteral("name")).toString(),
              QStringLiteral("Balcony"));
    // The repository's own converter is parented to it.
    ASSERT_NE(XwTest::repository().binaryConverter(), nullptr);
    EXPECT_EQ(XwTest::repository().binaryConverter()->parent(), &XwTest::repository());
}

// Checks the order of the images, the mapper chosen for each and the release of the parts, then
// the case of a preprocessor that returns none.
TEST(BinaryConverterParts, EachPartGoesToTheMapperOfItsOwnType)
{
    RecordingRepo repo;
    const BinaryConverter converter(&repo);
    const auto system = XwTest::xwPreset(251, 1);
    PartsPreprocessor preprocessor;
    QList<QPointer<DPreset>> watched;
    for (int type : {251, 360, 250}) {
        // Released from its unique_ptr because the converter disposes of the parts; keeping both
        // owners would delete the preset twice.
        DPreset *part = XwTest::xwPreset(type, 1).release();
        // The delay carries the part's own type id as a mark, so each image can be traced back to
        // the part it came from.
        part->deviceItem()->child(QStringLiteral("output"))->setChildValue(QStringLiteral("delay"), type);
        preprocessor.parts.append(part);
        watched.append(part);
    }
    const QList<QByteArray> images = converter.treeToBinaries(*system, preprocessor, XwTest::deviceData(257, 3));
    ASSERT_EQ(images.size(), 3);
    // Has to come before the loop, since binaryToTree() requests mappers too and lengthens the
    // list. The loop itself reads only the first three entries, which stay as they are.
    EXPECT_EQ(repo.requested, (QList<int>{251, 360, 250}));
    for (int i = 0; i < 3; ++i) {
        const auto back = converter.binaryToTree(images[i]);
        EXPECT_EQ(back->configTypeId(), repo.requested[i]);
        EXPECT_EQ(back->deviceItem()->child(QStringLiteral("output"))->childValue(QStringLiteral("delay")).toInt(),
                  repo.requested[i]);
    }
    // Released once control returns to the event loop.
    EXPECT_FALSE(watched[0].isNull());
    // A deferred deletion is not delivered by a plain sendPostedEvents() call outside an event
    // loop; the event type has to be named.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<DPreset> &part : watched)
        EXPECT_TRUE(part.isNull());

    // Nothing from the preprocessor: the preset itself.
    PartsPreprocessor none;
    repo.requested.clear();
    // Both sides of the comparison convert the preset, which accounts for the two requests for 251
    // below. The preset still belongs to the test and must not be released like a part.
    EXPECT_EQ(converter.treeToBinaries(*system, none, DeviceData()), QList<QByteArray>{converter.treeToBinary(*system)});
    EXPECT_EQ(repo.requested, (QList<int>{251, 251}));
}

TEST(BinaryConverterParts, PartsOfAFailingConversionAreReleased)
{
    const BinaryConverter converter(&XwTest::repository());
    PartsPreprocessor preprocessor;
    // The first part converts and the second, without a type id, throws. This checks that parts on
    // both sides of the failure are released, the converted one and the one that caused it.
    QPointer<DPreset> good = XwTest::xwPreset(251, 1).release();
    QPointer<DPreset> untyped = new DPreset(XwTest::repository().presetDescription(251));
    // The pointers are tracked by QPointer only, so nothing but the converter deletes these
    // presets.
    preprocessor.parts = {good.data(), untyped.data()};
    EXPECT_THROW(converter.treeToBinaries(*good, preprocessor, DeviceData()), TreeExportFailure);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(good.isNull());
    EXPECT_TRUE(untyped.isNull());
}

TEST(BinaryConverterParts, SystemPresetOfTwoComponents)
{
    const BinaryConverter converter(&XwTest::repository());
    auto system = XwTest::xwPreset(251, 5);
    // Divides the five outputs into two for the first component and three for the second.
    XwBin::attachSystemContext(*system, {2, 3}, XwTest::deviceData(257, 2));
    const DeviceData device = XwTest::deviceData(257, 2);
    const QList<QByteArray> images =
        converter.treeToBinaries(*system, *XwTest::repository().presetPreprocessor(257), device);
    ASSERT_EQ(images.size(), 2);
    EXPECT_EQ(converter.binaryToTree(images[0])->deviceItem()->childCount(QStringLiteral("output")), 2);
    const auto second = converter.binaryToTree(images[1]);
    ASSERT_EQ(second->deviceItem()->childCount(QStringLiteral("output")), 3);
    // Outputs are named from 1, and the first component takes Out 1 and Out 2, so the second one
    // starts with Out 3.
    EXPECT_EQ(second->deviceItem()->child(QStringLiteral("output"), 0)->childValue(QStringLiteral("name")).toString(),
              QStringLiteral("Out 3"));
    // Delivers the pending deletions here, so that no part outlives its test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Each group of four bytes becomes one word, and a shorter rest becomes a shorter word. Swapping
// reverses the bytes within a word, also in the rest: 09 0a turns into 0x0a09. The array length
// counts words, rounded up, so 10 bytes give 3 and 17 bytes give 5. The last case also shows the
// line break after the fourth word.
TEST(BinaryConverterCArray, WordsSeparatorsAndLength)
{
    struct Case
    {
        QByteArray image;
        bool swap;
        QByteArray text;
    };
    const QByteArray tail2 = "}; \n\n unsigned long array_length = 0x00000002;\n\n #define ARRAY_LENGTH 0x00000002\n\n";
    const QByteArray tail3 = "}; \n\n unsigned long array_length = 0x00000003;\n\n #define ARRAY_LENGTH 0x00000003\n\n";
    const QList<Case> cases{
        {QByteArray::fromHex("0102030405060708"), false, "unsigned int array[] = {\n0x01020304 ,0x05060708 ," + tail2},
        {QByteArray::fromHex("0102030405060708"), true, "unsigned int array[] = {\n0x04030201 ,0x08070605 ," + tail2},
        {QByteArray::fromHex("0102030405060708090a"), false,
         "unsigned int array[] = {\n0x01020304 ,0x05060708 ,0x090a ," + tail3},
        {QByteArray::fromHex("0102030405060708090a"), true,
         "unsigned int array[] = {\n0x04030201 ,0x08070605 ,0x0a09 ," + tail3},
        {QByteArray::fromHex("00112233445566778899aabbccddeeff01"), false,
         "unsigned int array[] = {\n0x00112233 ,0x44556677 ,0x8899aabb ,0xccddeeff ,\n0x01 ,"
         "}; \n\n unsigned long array_length = 0x00000005;\n\n #define ARRAY_LENGTH 0x00000005\n\n"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BinaryConverter::cArrayText(c.image, c.swap), c.text) << c.image.toHex().constData();
}

TEST(BinaryConverterExport, FilesAndReportedFailures)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const BinaryConverter converter(&XwTest::repository());
    const auto preset = XwTest::xwPreset(251, 2);
    const QByteArray image = converter.treeToBinary(*preset);

    const QString raw = dir.filePath(QStringLiteral("preset.bin"));
    // Puts a large file in the place of the target first. The export has to replace it as a whole,
    // as any old bytes left behind the image would break the comparison.
    ZuvTest::writeFile(dir, QStringLiteral("preset.bin"), QByteArray(50000, 'o'));
    EXPECT_TRUE(BinaryConverter::exportToFile(converter, *preset, raw));
    EXPECT_EQ(readAll(raw), image);
    const QString text = dir.filePath(QStringLiteral("preset.c"));
    EXPECT_TRUE(BinaryConverter::exportCArray(converter, *preset, text, true));
    EXPECT_EQ(readAll(text), BinaryConverter::cArrayText(image, true));

    // A target that cannot be written is reported; an existing file stays as it was.
    EXPECT_FALSE(BinaryConverter::exportToFile(converter, *preset, dir.filePath(QStringLiteral("missing/preset.bin"))));
    // The target is the directory itself, which cannot be opened as a file.
    EXPECT_FALSE(BinaryConverter::exportCArray(converter, *preset, dir.path(), false));
    DPreset untyped(XwTest::repository().presetDescription(251));
    // A failed conversion is thrown, while a failed write is returned as false. The comparison
    // below shows that the existing file is not emptied when the conversion fails.
    EXPECT_THROW(BinaryConverter::exportToFile(converter, untyped, raw), TreeExportFailure);
    EXPECT_EQ(readAll(raw), image);
}
