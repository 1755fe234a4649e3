// One rule for the preset name in every image family: written with the image
// or patched in later, the name keeps at most 23 Latin-1 bytes and a zero, so
// the program can always read back what it wrote.
#include "testutil.h"

#include "tebik/binpreset/binaryconverter.h"
#include "tebik/binpreset/binpresetregistration.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Tebik;

namespace {

const Tebil::DCRUniversal &allFamilies()
{
    static const std::unique_ptr<Tebil::DCRUniversal> repo = [] {
        registerBinpresetLibrary();
        return std::make_unique<Tebil::DCRUniversal>();
    }();
    return *repo;
}

std::unique_ptr<DPreset> presetOf(int configType)
{
    auto preset = std::make_unique<DPreset>(allFamilies().presetDescription(configType));
    preset->setConfigTypeId(configType);
    return preset;
}

QString nameOf(const BinaryConverter &converter, const QByteArray &image)
{
    return converter.binaryToTree(image)->deviceItem()->childValue(QStringLiteral("name")).toString();
}

//! The 24-byte field that starts with \a prefix; empty when the image has none.
QByteArray nameField(const QByteArray &image, const QByteArray &prefix)
{
    const int at = image.indexOf(prefix);
    return at < 0 ? QByteArray() : image.mid(at, 24);
}

const QString kLong = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123"); // 30 bytes
const QByteArray kKept = QByteArray("ABCDEFGHIJKLMNOPQRSTUVW") + QByteArray(1, '\0');

} // namespace

TEST(PresetNameEveryFamily, LongNamesKeep23BytesAndAZeroShortOnesStayAsTheyAre)
{
    // HMX full and user presets, TKRO, the three DA images and the three XW types.
    const int configTypes[] = {6500, 6401, 6501, 252, 4000, 4001, 4002, 250, 251, 360};
    const std::unique_ptr<BinaryConverter> converter = makeBinaryConverter(&allFamilies());
    for (int configType : configTypes) {
        SCOPED_TRACE(configType);
        const auto preset = presetOf(configType);
        ASSERT_NE(preset->deviceItem(), nullptr);

        // Written with the image: a description that lets the name run long.
        preset->deviceItem()->setChildValue(QStringLiteral("name"), kLong);
        const QString stored = preset->deviceItem()->childValue(QStringLiteral("name")).toString();
        const QByteArray written = converter->treeToBinary(*preset);
        EXPECT_EQ(nameOf(*converter, written), stored.left(23));

        // Patched into an existing image.
        const QByteArray patched = converter->patchPresetName(written, kLong);
        ASSERT_EQ(patched.size(), written.size());
        EXPECT_EQ(nameField(patched, "ABCDEFGHIJKLMNOPQRSTUVW"), kKept);
        EXPECT_EQ(nameOf(*converter, patched), kLong.left(23));

        const QByteArray renamed = converter->patchPresetName(patched, QStringLiteral("Hall"));
        EXPECT_EQ(nameField(renamed, "Hall"), QByteArray("Hall") + QByteArray(20, '\0'));
        EXPECT_EQ(nameOf(*converter, renamed), QStringLiteral("Hall"));

        // Exactly 23 bytes fit with their zero.
        EXPECT_EQ(nameOf(*converter, converter->patchPresetName(written, kLong.left(23))), kLong.left(23));
    }
}
