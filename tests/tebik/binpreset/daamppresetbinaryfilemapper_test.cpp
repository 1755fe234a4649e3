/*
 * Checks how an amplifier preset is written to a binary image and read back. The image holds a
 * 60-byte head and then regions for the device, modes, power supplies, inputs, outputs, limiters,
 * power points and texts, linked by offsets counted from the start of the image. Every mode gets
 * as many input and output slots as the largest mode has, so reading depends on flag words to find
 * where the used ones end. The tests follow the stored offsets, change single words, and compare
 * whole trees or expect an exception.
 */
#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/da/daamppresetbinaryfilemapper.h"
#include "tkrotestsupport.h"

#include <gtest/gtest.h>

using namespace TkroTest;
using Tebik::TIAddr;
using Tebik::TreeItem;

namespace {

const QString kDevice = QStringLiteral("device");
const QString kMode = QStringLiteral("operation-mode");

// Each call creates a new mapper, so a round trip reads with a different object from the one that
// wrote, and state left over from writing cannot help.
std::unique_ptr<Tebik::PresetBinaryFileMapperInterface> mapper()
{
    return repository().createBinaryMapper(4002);
}

//! An amplifier with modes of the given input and output counts, values off their defaults.
std::unique_ptr<Tebik::DPreset> ampPreset(const QList<QPair<int, int>> &modes, int supplies, bool changed)
{
    auto preset = newPreset(4002);
    TreeItem *device = preset->deviceItem();
    preset->setChildCount(TIAddr{kDevice}, kMode, modes.size());
    preset->setChildCount(TIAddr{kDevice}, QStringLiteral("power-supply"), supplies);
    // The counts are applied in either case; this flag decides whether values also differ from
    // their defaults.
    if (changed) {
        device->setChildValue(QStringLiteral("name"), QStringLiteral("Amp"));
        device->setChildValue(QStringLiteral("amp-id"), QStringLiteral("AMP-4X"));
    }
    for (int m = 0; m < modes.size(); ++m) {
        TreeItem *mode = device->child(kMode, m);
        mode->setChildCount(QStringLiteral("input"), modes.at(m).first);
        mode->setChildCount(QStringLiteral("output"), modes.at(m).second);
        if (!changed)
            continue;
        mode->setChildValue(QStringLiteral("amp-mode-id"), QStringLiteral("mode %1").arg(m));
        int n = 0;
        for (TreeItem *in : mode->children(QStringLiteral("input"))) {
            // The first tag fills all four characters, which the test on missing terminators uses.
            // The numbers below vary with the index so that swapped records show up in a
            // comparison.
            in->setChildValue(QStringLiteral("channel-tag"), n == 0 ? QStringLiteral("IN1A") : QStringLiteral("I%1").arg(n));
            in->setChildValue(QStringLiteral("output-ref"), n % 4);
            in->setChildValue(QStringLiteral("power-supply-ref"), n % 2);
            in->setChildValue(QStringLiteral("phase-inversion"), n == 1);
            ++n;
        }
        n = 0;
        for (TreeItem *out : mode->children(QStringLiteral("output"))) {
            out->setChildValue(QStringLiteral("channel-tag"), QStringLiteral("O%1").arg(n));
            // Outputs get 1, 2, 3, 1 and so on power points, so neighbours differ in how many of
            // their slots are used.
            out->setChildCount(QStringLiteral("power-characteristic"), 1 + n % 3);
            int k = 0;
            for (TreeItem *point : out->children(QStringLiteral("power-characteristic"))) {
                point->setChildValue(QStringLiteral("impedance"), 2.0 * (k + 1));
                point->setChildValue(QStringLiteral("maxw"), 500.0 + 100.0 * k + n);
                ++k;
            }
            ++n;
        }
    }
    int s = 0;
    for (TreeItem *supply : device->children(QStringLiteral("power-supply"))) {
        if (!changed)
            break;
        supply->setChildValue(QStringLiteral("maxw"), 2000.0 + s);
        TreeItem *limiter = supply->child(QStringLiteral("powerlimiter"));
        limiter->setChildValue(QStringLiteral("active"), true);
        limiter->setChildValue(QStringLiteral("temp-mon-active"), s == 1);
        ++s;
    }
    return preset;
}

} // namespace

TEST(DaAmp, WorkedExampleOf1112Bytes)
{
    auto preset = ampPreset({{4, 4}, {2, 3}}, 2, true);
    // The device record takes 36 bytes, modes 2 * 24 and supplies 2 * 8, which leads to 160.
    // Inputs and outputs are laid out for two modes of four each, eight slots although the second
    // mode has two and three: 8 * 16 gives 288 and 8 * 24 gives 480. Two limiters of 16 bytes end
    // at 512, and eight outputs with 64 bytes of points end at 1024. The texts need 24 + 32 + 2 *
    // 16 = 88 bytes, for a total of 1112.
    QVector<quint32> expected{60, 96, 144, 160, 288, 480, 512, 1024};
    const DAAmpBin::PresetBinaryFileMapper direct(repository().presetDescription(4002));
    EXPECT_EQ(direct.buildSchemer(*preset).regionStarts(), expected);
    EXPECT_NE(dynamic_cast<DAAmpBin::PresetBinaryFileMapper *>(mapper().get()), nullptr);
    const QByteArray image = mapper()->treeToBinary(*preset);
    ASSERT_EQ(image.size(), 1112);
    // The stored size leaves out the 60-byte head: 1112 - 60 = 1052.
    EXPECT_EQ(fieldAt<quint32>(image, 4), 1052u);
    EXPECT_EQ(fieldAt<quint16>(image, 44), 0xFFFF);
    EXPECT_EQ(fieldAt<quint32>(image, 8), 0u);
    EXPECT_TRUE(fieldAt<quint16>(image, 50) & 0x8000);
    EXPECT_EQ(quint8(image.at(56)), 4);
    EXPECT_EQ(quint8(image.at(57)), 4);
    EXPECT_EQ(quint8(image.at(58)), 2);
    EXPECT_EQ(quint8(image.at(54)), 2);
    // The device name comes first among the texts and the amplifier id 24 bytes later. The mode
    // names follow at 56, with 16 bytes each.
    EXPECT_EQ(fieldAt<quint32>(image, 60), 1024u);
    EXPECT_EQ(fieldAt<quint32>(image, 64), 1048u);
    EXPECT_EQ(fieldAt<quint32>(image, 96 + 24 + 16), 1024u + 56 + 16); // second mode's name
    // Output 1 of mode 1 (g = 5) keeps its points at 512 + 5 * 64.
    EXPECT_EQ(fieldAt<quint32>(image, 288 + 5 * 24 + 4), 512u + 5 * 64);
    EXPECT_EQ(fieldAt<quint32>(image, 144 + 8), 496u); // second supply's limiter
}

TEST(DaAmp, RoundTripsKeepEveryModeWithItsOwnCounts)
{
    // In the last set the largest mode comes first, so the smaller ones leave most of their eight
    // slots unused. Those must not come back as extra inputs or outputs.
    const QList<QList<QPair<int, int>>> cases = {
        {{1, 1}},
        {{4, 4}, {2, 3}},
        {{8, 8}, {1, 2}, {3, 1}},
    };
    for (const auto &modes : cases) {
        for (bool changed : {false, true}) {
            auto preset = ampPreset(modes, changed ? 3 : 1, changed);
            const QByteArray image = mapper()->treeToBinary(*preset);
            const auto back = mapper()->binaryToTree(image);
            EXPECT_EQ(differences(flatten(*preset), flatten(*back)), QStringList())
                << modes.size() << " modes, changed " << changed;
            EXPECT_EQ(back->configTypeId(), 4002);
        }
    }
}

TEST(DaAmp, ReadingStopsAtTheFirstUnusedRecord)
{
    auto preset = ampPreset({{4, 4}, {4, 4}}, 1, true);
    const QByteArray image = mapper()->treeToBinary(*preset);
    // The device record starts at 60 and holds the offset of the modes at +8. The first two words
    // of a mode lead to its inputs and outputs, and the word at +4 of an output leads to its
    // points.
    const int modes = int(fieldAt<quint32>(image, 60 + 8));
    const int inputs = int(fieldAt<quint32>(image, modes));
    const int outputs = int(fieldAt<quint32>(image, modes + 4));
    const int points = int(fieldAt<quint32>(image, outputs + 4));
    // 60 + 36 for the device, 2 * 24 for the modes and 8 for the one supply.
    ASSERT_EQ(inputs, 152);
    const struct
    {
        const char *what;
        int flagsOffset; // a 16-bit flag word cleared
        int mode;
        // Clearing one flag word ends the list at that record, even though the ones behind it are
        // still filled: without the second input, one is read and not three. The lists end
        // independently, so the inputs of a mode survive when its outputs are cut.
        int inputs, outputs, firstOutputPoints;
    } rows[] = {
        {"second input", inputs + 16 + 10, 0, 1, 4, 1},
        {"first input", inputs + 10, 0, 0, 4, 1},
        {"third output", outputs + 2 * 24 + 22, 0, 4, 2, 1},
        {"first point", points, 0, 4, 4, 0},
        {"second mode's first output", outputs + 4 * 24 + 22, 1, 4, 0, 0},
    };
    for (const auto &row : rows) {
        QByteArray bytes = image;
        setFieldAt<quint16>(bytes, row.flagsOffset, 0);
        const auto back = mapper()->binaryToTree(bytes);
        const TreeItem *mode = back->deviceItem()->child(kMode, row.mode);
        EXPECT_EQ(mode->childCount(QStringLiteral("input")), row.inputs) << row.what;
        EXPECT_EQ(mode->childCount(QStringLiteral("output")), row.outputs) << row.what;
        // With no outputs there is no first output whose points could be counted.
        if (row.outputs > 0) {
            EXPECT_EQ(mode->child(QStringLiteral("output"))->childCount(QStringLiteral("power-characteristic")),
                      row.firstOutputPoints)
                << row.what;
        }
    }
}

// The tag field is four bytes wide, so "IN1A" fills it without a NUL. Such a tag has to be read in
// full, unlike a mode name, which is refused without a terminator.
TEST(DaAmp, FourCharacterChannelTagsNeedNoTerminator)
{
    auto preset = ampPreset({{1, 1}}, 1, true);
    const QByteArray image = mapper()->treeToBinary(*preset);
    const int inputs = int(fieldAt<quint32>(image, int(fieldAt<quint32>(image, 60 + 8))));
    EXPECT_EQ(image.mid(inputs, 4), QByteArray("IN1A"));
    const auto back = mapper()->binaryToTree(image);
    EXPECT_EQ(back->item(TIAddr{kDevice, kMode, 0, QStringLiteral("input"), 0})
                  ->childValue(QStringLiteral("channel-tag"))
                  .toString(),
              QStringLiteral("IN1A"));
}

TEST(DaAmp, HostileImagesAreRefused)
{
    auto preset = ampPreset({{2, 2}}, 1, true);
    const QByteArray image = mapper()->treeToBinary(*preset);
    const int texts = int(fieldAt<quint32>(image, 60));
    // An offset can lie inside the image and still be refused: eight bytes from the end there is
    // no room for the 32-byte amplifier id. The value 0xFFFFFFF0 is close enough to the 32-bit
    // limit that adding a size to it could wrap around to a small number. Rows without a message
    // accept any text.
    const struct
    {
        const char *what;
        int offset;
        quint32 value;
        QString message;
    } rows[] = {
        {"mode name unterminated", texts + 56, 0x41414141u, QStringLiteral("Name misses 0 termination")},
        {"amplifier id offset", 64, quint32(image.size() - 8), QStringLiteral("arrayPointer<char> out of bounds")},
        {"modes offset", 68, 0xFFFFFFF0u, QString()},
        {"points offset", int(fieldAt<quint32>(image, 60 + 8)) + 4, quint32(image.size()), QString()},
    };
    for (const auto &row : rows) {
        QByteArray bytes = image;
        // The mode name needs all 16 bytes overwritten, or a NUL from the padding would still end
        // it. The offsets are single 32-bit words.
        for (int k = 0; k < (row.offset == texts + 56 ? 16 : 4); k += 4)
            setFieldAt<quint32>(bytes, row.offset + k, row.value);
        try {
            mapper()->binaryToTree(bytes);
            ADD_FAILURE() << row.what << " was read";
        } catch (const Tebik::Exception &e) {
            if (!row.message.isEmpty()) {
                EXPECT_EQ(e.message(), row.message) << row.what;
            }
        }
    }
}
