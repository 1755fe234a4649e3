/*
 * Checks how a global preset tree is turned into a binary image and back. Most tests follow one
 * path: globalPreset builds a tree for a device type, fill moves its values off their defaults, a
 * mapper exports it, and the test then reads single bytes of the image or imports it again. The
 * device type reaches the mapper through the preset's context and decides how many amplifier
 * records fit. Other tests alter a valid image at known offsets and expect the import to drop a
 * record or to throw.
 */
#include "tebik/binpreset/binarycrc.h"
#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/da/daglobalpresetbinaryfilemapper.h"
#include "tebik/preset/tree/presetcontext.h"
#include "tkrotestsupport.h"

#include <gtest/gtest.h>

using namespace TkroTest;
using Tebik::DeviceSpecMini;
using Tebik::DeviceTypeId;
using Tebik::TIAddr;
using Tebik::TreeItem;

namespace {

const QString kDevice = QStringLiteral("device");

//! A context that answers only the device type id.
class DeviceTypeContext : public Tebik::PresetContext
{
public:
    explicit DeviceTypeContext(const DeviceSpecMini &id)
        : mId(id)
    {
    }
    QVariant value(const TIAddr &) const override { return QVariant(); }
    bool hasValue(const TIAddr &) const override { return false; }
    DeviceSpecMini deviceTypeId() const override { return mId; }

private:
    DeviceSpecMini mId;
};

// Each call makes a new mapper, so the export and the import of one test share no mapper object.
std::unique_ptr<Tebik::PresetBinaryFileMapperInterface> mapper()
{
    return repository().createBinaryMapper(4001);
}

std::unique_ptr<Tebik::DPreset> globalPreset(const DeviceSpecMini &id, int inputs, int outputs, int amps)
{
    auto preset = newPreset(4001);
    // The context has to be in place before the export, because the room for amplifiers in the
    // image depends on the device type it reports.
    preset->setContext(std::make_shared<DeviceTypeContext>(id));
    preset->setChildCount(TIAddr{kDevice}, QStringLiteral("input"), inputs);
    preset->setChildCount(TIAddr{kDevice}, QStringLiteral("output"), outputs);
    preset->setChildCount(TIAddr{kDevice}, QStringLiteral("amp"), amps);
    return preset;
}

// Images for this device type have room for eight amplifier records, however many the preset
// itself has.
const DeviceSpecMini kEightAmps(1, DeviceTypeId(177), {2});

//! Inputs and outputs with values off their defaults; output i is fed by input routes[i].
void fill(Tebik::DPreset &preset, const QList<int> &routes)
{
    TreeItem *device = preset.deviceItem();
    device->setChildValue(QStringLiteral("name"), QStringLiteral("Global"));
    device->setChildValue(QStringLiteral("analog-gain"), -4.0);
    device->setChildValue(QStringLiteral("fallback-to-aes"), true);
    // The counts come from the tree, so one function fills presets of any size, including one with
    // no inputs, outputs or amps.
    const QList<TreeItem *> inputs = device->children(QStringLiteral("input"));
    for (int i = 0; i < inputs.size(); ++i) {
        TreeItem *in = inputs.at(i);
        in->setChildValue(QStringLiteral("name"), QStringLiteral("In %1").arg(i));
        // The sum is unsigned with the top bit set; the cast hands the same 32 bits over as a
        // negative int.
        in->setChildBinaryValue(QStringLiteral("colour"), int(0xFF0A141Eu + quint32(i)));
        in->setChildValue(QStringLiteral("delay192"), 1920 + i);
        // Flags differ between inputs, so a record written to or read from the wrong index shows
        // up as a difference.
        in->setChildValue(QStringLiteral("mute"), i == 0);
        in->setChildValue(QStringLiteral("bypass-eq"), true);
        in->setChildValue(QStringLiteral("phase-inversion"), i == 1);
        TreeItem *ref = in->child(QStringLiteral("speaker-preset-ref"));
        ref->setChildValue(QStringLiteral("product-line-id"), QStringLiteral("PL%1").arg(i));
        ref->setChildValue(QStringLiteral("preset-id"), QStringLiteral("P%1").arg(i));
        // The band count grows with the index: input 0 gets 2 bands and input 1 gets 3. The second
        // argument of fillEq, j + i, also shifts the contents from one input to the next.
        in->setChildCount(QStringLiteral("eq"), 2 + i);
        for (int j = 0; j < 2 + i; ++j)
            fillEq(in->child(QStringLiteral("eq"), j), j + i);
    }
    const QList<TreeItem *> outputs = device->children(QStringLiteral("output"));
    for (int o = 0; o < outputs.size(); ++o) {
        // Outputs beyond the end of routes get 255, which means not routed.
        outputs.at(o)->setChildValue(QStringLiteral("input-ref"), routes.value(o, 255));
        // Output 0 alone refers to an amplifier, so both a real index and the 255 for none are
        // covered.
        outputs.at(o)->setChildValue(QStringLiteral("amp-ref"), o == 0 ? 0 : 255);
        outputs.at(o)->setChildValue(QStringLiteral("amp-channel"), o);
        outputs.at(o)->setChildValue(QStringLiteral("speaker-component-channel-id"), o + 1);
    }
    const QList<TreeItem *> amps = device->children(QStringLiteral("amp"));
    for (int a = 0; a < amps.size(); ++a) {
        amps.at(a)->setChildValue(QStringLiteral("amp-id"), QStringLiteral("amp-%1").arg(a));
        amps.at(a)->setChildValue(QStringLiteral("op-mode"), a + 1);
    }
}

int inputStatus(const QByteArray &image, int i)
{
    // Input records start at byte 100 and take 36 bytes each, with a 16-bit status word 30 bytes
    // in. For input 2 that is 100 + 72 + 30 = 202.
    return fieldAt<quint16>(image, 100 + 36 * i + 30);
}

} // namespace

TEST(DaGlobal, WorkedExampleOf1252Bytes)
{
    auto preset = globalPreset(kEightAmps, 2, 2, 1);
    fill(*preset, {0, 0});
    const QByteArray image = mapper()->treeToBinary(*preset);
    ASSERT_EQ(image.size(), 1252);
    EXPECT_EQ(quint8(image.at(56)), 2);
    EXPECT_EQ(quint8(image.at(57)), 2);
    EXPECT_EQ(quint8(image.at(52)), 24);
    EXPECT_EQ(quint8(image.at(58)), 1);
    EXPECT_EQ(quint8(image.at(60 + 37)), 1);
    // The length field leaves out the 60-byte header: 1252 - 60 = 1192.
    EXPECT_EQ(fieldAt<quint32>(image, 4), 1192u);
    // The checksum covers the image with its own field at 44 set to zero, so it is recomputed on a
    // copy prepared that way.
    QByteArray zeroed = image;
    setFieldAt<quint16>(zeroed, 44, 0);
    EXPECT_EQ(fieldAt<quint16>(image, 44), Tebik::crc16CcittFalse(zeroed));

    // The areas follow one another: two 36-byte inputs from 100 to 172, two 20-byte outputs to
    // 212, eight 36-byte amplifier records to 500, two 52-byte references to 604, two blocks of 24
    // bands at 12 bytes each to 1180, then three names 24 bytes apart up to 1252.
    const struct
    {
        int offset;
        quint32 value;
    } offsets[] = {
        {60 + 4, 100},                        // inputs
        {60 + 8, 172},                        // outputs
        {60 + 12, 212},                       // amplifiers: room for 8
        {100 + 4, 500},                       // input 0's speaker preset reference
        {100 + 36 + 4, 552},                  // input 1's
        {100 + 8, 604},                       // input 0's EQ bands
        {100 + 36 + 8, 604 + 288},            // input 1's
        {60, 1180},                           // the preset name
        {100, 1204},                          // input 0's name
        {100 + 36, 1228},                     // input 1's name
    };
    for (const auto &row : offsets)
        EXPECT_EQ(fieldAt<quint32>(image, row.offset), row.value) << row.offset;
}

TEST(DaGlobal, RoundTripsKeepEveryValue)
{
    // No row has more amps than its device type can store, since the surplus would be lost and
    // reported as a difference. The second row leaves input 1 unrouted, which must still come
    // back; the last row is an empty preset.
    const struct
    {
        DeviceSpecMini id;
        int inputs, outputs, amps;
        QList<int> routes;
    } rows[] = {
        {kEightAmps, 2, 2, 1, {0, 1}},
        {kEightAmps, 3, 4, 8, {2, 2, 255, 0}},
        {DeviceSpecMini(1, DeviceTypeId(177), {1}), 1, 1, 4, {0}},
        {DeviceSpecMini(), 0, 0, 0, {}},
    };
    for (const auto &row : rows) {
        // The first pass keeps the defaults, which shows that untouched items survive as well as
        // changed ones.
        for (bool changed : {false, true}) {
            auto preset = globalPreset(row.id, row.inputs, row.outputs, row.amps);
            if (changed)
                fill(*preset, row.routes);
            const QByteArray image = mapper()->treeToBinary(*preset);
            const auto back = mapper()->binaryToTree(image);
            EXPECT_EQ(differences(flatten(*preset), flatten(*back)), QStringList())
                << row.outputs << " outputs, changed " << changed;
            EXPECT_EQ(back->configTypeId(), 4001);
        }
    }
}

TEST(DaGlobal, AmplifierRecordsByDeviceType)
{
    const struct
    {
        DeviceSpecMini id;
        int ampsMax;
    } rows[] = {
        {DeviceSpecMini(4, DeviceTypeId(176), {1}), 4},  {DeviceSpecMini(49, DeviceTypeId(176), {1}), 4},
        {DeviceSpecMini(1, DeviceTypeId(177), {1}), 4},  {DeviceSpecMini(1, DeviceTypeId(177), {2}), 8},
        {DeviceSpecMini(1, DeviceTypeId(176), {1}), 0},  {DeviceSpecMini(4, DeviceTypeId(176), {2}), 0},
        {DeviceSpecMini(), 0},
    };
    for (const auto &row : rows) {
        EXPECT_EQ(DAGlobalBin::AddressSchemer::maxAmps(row.id), row.ampsMax) << qPrintable(row.id.toString());
        // Ten amps exceed the maximum of each row, so the count byte and the imported tree show
        // the limit and not the preset's own count: ten become 8, 4 or 0.
        auto preset = globalPreset(row.id, 1, 1, 10);
        fill(*preset, {0});
        const QByteArray image = mapper()->treeToBinary(*preset);
        EXPECT_EQ(quint8(image.at(60 + 37)), row.ampsMax);
        EXPECT_EQ(mapper()->binaryToTree(image)->deviceItem()->childCount(QStringLiteral("amp")), row.ampsMax);
    }
}

TEST(DaGlobal, RoutedInputsAndUnusedRecords)
{
    auto preset = globalPreset(kEightAmps, 3, 4, 0);
    fill(*preset, {2, 2, 255, 255}); // 255: the output is not routed
    QByteArray image = mapper()->treeToBinary(*preset);
    // Bit 0 marks a record that holds an input, and 0x40 one that an output refers to. Outputs 0
    // and 1 both refer to input 2, so inputs 0 and 1 give 0x01 and input 2 gives 0x41.
    EXPECT_EQ(inputStatus(image, 0) & 0x41, 0x01);
    EXPECT_EQ(inputStatus(image, 1) & 0x41, 0x01);
    EXPECT_EQ(inputStatus(image, 2) & 0x41, 0x41);
    EXPECT_EQ(inputStatus(image, 3), 0); // no input for the fourth record
    const int outputs = int(fieldAt<quint32>(image, 60 + 8));
    // There are as many input records as outputs, four here, although the preset has three inputs.
    EXPECT_EQ(outputs, 100 + 4 * 36);
    // An output record is 20 bytes long, with the input reference at 14 and the amplifier
    // reference at 16.
    EXPECT_EQ(quint8(image.at(outputs + 3 * 20 + 14)), 255);
    EXPECT_EQ(quint8(image.at(outputs + 1 * 20 + 16)), 255); // no amplifier block

    // With its status word cleared, the record of input 1 counts as unused. The import closes the
    // gap, so the former input 2 moves up to index 1.
    setFieldAt<quint16>(image, 100 + 36 + 30, 0);
    const auto back = mapper()->binaryToTree(image);
    const QList<TreeItem *> inputs = back->deviceItem()->children(QStringLiteral("input"));
    ASSERT_EQ(inputs.size(), 2);
    EXPECT_EQ(inputs.at(1)->childValue(QStringLiteral("name")).toString(), QStringLiteral("In 2"));
}

TEST(DaGlobal, SoloIsNeitherWrittenNorWarnedAbout)
{
    auto preset = globalPreset(kEightAmps, 1, 1, 0);
    fill(*preset, {0});
    // The reference image is taken before the solo items are added, so any byte they influenced
    // would make the two differ.
    const QByteArray before = mapper()->treeToBinary(*preset);
    const Tebik::TreeItemDescription *solo = repository().presetDescription(4001)->itemDescription(QStringLiteral("solo"));
    ASSERT_NE(solo, nullptr);
    preset->deviceItem()->child(QStringLiteral("input"))->appendChild(new TreeItem(solo, false));
    preset->deviceItem()->child(QStringLiteral("output"))->appendChild(new TreeItem(solo, false));

    int warnings = 0;
    // A Qt message handler is a plain function pointer, so the lambda cannot capture. It reaches
    // the local count through this static pointer instead.
    static int *counter = nullptr;
    counter = &warnings;
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtWarningMsg && text.contains(QLatin1String("Ignoring item with tag")))
                ++*counter;
        });
    const QByteArray after = mapper()->treeToBinary(*preset);
    // The handler has to be put back before warnings goes out of scope, as it writes through a
    // pointer to it. While installed it also swallows all other messages.
    qInstallMessageHandler(previous);
    EXPECT_EQ(after, before);
    EXPECT_EQ(warnings, 0);
}

TEST(DaGlobal, MoreInputsThanOutputsAreRefused)
{
    // Input records are laid out one per output, so three inputs cannot fit into two records. The
    // counts alone cause the refusal, and no values need filling in.
    auto preset = globalPreset(kEightAmps, 3, 2, 0);
    EXPECT_THROW(mapper()->treeToBinary(*preset), Tebik::TreeExportFailure);
}

TEST(DaGlobal, HostileImagesAreRefused)
{
    auto preset = globalPreset(kEightAmps, 2, 2, 2);
    fill(*preset, {0, 1});
    const QByteArray image = mapper()->treeToBinary(*preset);
    const struct
    {
        const char *what;
        int offset;
        // A width of 32 repeats the value eight times, which fills the first amplifier's name with
        // the letter A and leaves no terminating zero.
        int width;
        // An offset close to the 32-bit limit wraps when a length is added in 32 bits: 0xFFFFFFF0
        // + 32 gives 16. The reference offset instead starts 8 bytes before the end, too late for
        // a 52-byte record.
        quint32 value;
        QString message;
    } rows[] = {
        {"amplifier count", 60 + 37, 1, 200, QStringLiteral("200 amplifier records exceed the 8 an image holds")},
        {"input count", 56, 1, 90, QString()},
        {"input EQ bands", 52, 1, 25, QStringLiteral("25 input EQ bands exceed the 24 the image holds")},
        {"amp name unterminated", 212, 32, 0x41414141u, QStringLiteral("Name misses 0 termination")},
        {"reference offset", 100 + 4, 4, quint32(image.size() - 8), QString()},
        {"name offset", 60, 4, 0xFFFFFFF0u, QStringLiteral("arrayPointer<char> out of bounds")},
    };
    for (const auto &row : rows) {
        QByteArray bytes = image;
        for (int k = 0; k < row.width; k += 4)
            setFieldAt<quint32>(bytes, row.offset + k, row.value);
        if (row.width == 1)
            bytes[row.offset] = char(row.value);
        // An exception outside the Tebik::Exception family is not caught here and fails the test.
        // A row that reads without error is recorded as a failure, and the loop goes on.
        try {
            mapper()->binaryToTree(bytes);
            ADD_FAILURE() << row.what << " was read";
        } catch (const Tebik::Exception &e) {
            // Rows without a text require an exception but leave its wording open.
            if (!row.message.isEmpty()) {
                EXPECT_EQ(e.message(), row.message) << row.what;
            }
        }
    }
}
