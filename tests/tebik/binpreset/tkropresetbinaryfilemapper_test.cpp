#include "tebik/binpreset/binarycrc.h"
#include "tebik/binpreset/binaryexceptions.h"
#include "tebik/binpreset/tkro/tkropresetbinaryfilemapper.h"
#include "tebik/binpreset/tkro/tkrotaps.h"
#include "tkrotestsupport.h"

#include <gtest/gtest.h>

using namespace TkroTest;
using Tebik::TIAddr;
using Tebik::TreeItem;

namespace {

const QString kDevice = QStringLiteral("device");
const QString kOutput = QStringLiteral("output");

std::unique_ptr<Tebik::PresetBinaryFileMapperInterface> mapper()
{
    return repository().createBinaryMapper(252);
}

TreeItem *output(Tebik::DPreset &preset, int i)
{
    return preset.item(TIAddr{kDevice, kOutput, i});
}

void addFilters(TreeItem *out, std::initializer_list<int> orders, bool active = true)
{
    out->setChildCount(QStringLiteral("filter"), int(orders.size()));
    int i = 0;
    for (int order : orders) {
        TreeItem *f = out->child(QStringLiteral("filter"), i++);
        f->setChildValue(QStringLiteral("order"), order);
        f->setChildValue(QStringLiteral("active"), active);
        f->setChildValue(QStringLiteral("frequency"), 500.0 * i);
    }
}

//! A TKRO preset with two outputs and values off their defaults in everything the image carries.
std::unique_ptr<Tebik::DPreset> richPreset()
{
    auto preset = newPreset(252);
    TreeItem *device = preset->deviceItem();
    preset->setChildCount(TIAddr{kDevice}, kOutput, 2);
    device->setChildValue(QStringLiteral("name"), QStringLiteral("Beam A"));
    device->setChildValue(QStringLiteral("beam-blob"), QStringLiteral("{\"tilt\":3}"));
    device->setChildValue(QStringLiteral("filterset-id"), QStringLiteral("FS-17"));
    device->setChildValue(QStringLiteral("analog-gain"), -6.5);
    device->setChildValue(QStringLiteral("fallback-to-aes"), true);
    device->setChildBinaryValue(QStringLiteral("algorithm-id"), 3);
    TreeItem *spec = device->child(QStringLiteral("component-spec-mini"));
    spec->setChildValue(QStringLiteral("device-type-id"), 252);
    spec->setChildValue(QStringLiteral("vendor-id"), 1);
    spec->setChildCount(QStringLiteral("model-id"), 2);
    spec->child(QStringLiteral("model-id"), 0)->setValue(7);
    spec->child(QStringLiteral("model-id"), 1)->setValue(9);
    spec->setChildValue(QStringLiteral("component-idx"), 1);

    TreeItem *input = device->child(QStringLiteral("input"));
    input->setChildValue(QStringLiteral("gain"), -3.0);
    input->setChildValue(QStringLiteral("mute"), true);
    input->setChildValue(QStringLiteral("fir"), QVariant::fromValue(taps(12, 0.01f)));
    for (int j = 0; j < input->childCount(QStringLiteral("eq")); ++j)
        fillEq(input->child(QStringLiteral("eq"), j), j + 1);

    for (int o = 0; o < 2; ++o) {
        TreeItem *out = output(*preset, o);
        out->setChildValue(QStringLiteral("gain"), -1.0 - o);
        out->setChildValue(QStringLiteral("phase-inversion"), o == 1);
        out->setChildValue(QStringLiteral("ignoredbypowerlimiter"), true);
        out->setChildValue(QStringLiteral("fir"), QVariant::fromValue(taps(20 + o, 0.02f)));
        out->setChildCount(QStringLiteral("eq"), 3);
        for (int j = 0; j < 3; ++j)
            fillEq(out->child(QStringLiteral("eq"), j), j + o);
        addFilters(out, {4, 3});
        TreeItem *peak = out->child(QStringLiteral("band-peaklimiter"), 1);
        peak->setChildCount(QStringLiteral("eq"), 2);
        fillEq(peak->child(QStringLiteral("eq"), 0), 2);
        fillEq(peak->child(QStringLiteral("eq"), 1), 3);
        peak->setChildValue(QStringLiteral("active"), true);
        TreeItem *rms = out->child(QStringLiteral("band-rmslimiter"), 0);
        rms->setChildCount(QStringLiteral("eq"), 1);
        fillEq(rms->child(QStringLiteral("eq"), 0), 4);
        rms->setChildBinaryValue(QStringLiteral("timeconstant"), 20);
    }
    return preset;
}

QString exportError(const Tebik::DPreset &preset)
{
    try {
        mapper()->treeToBinary(preset);
    } catch (const Tebik::Exception &e) {
        return e.message();
    }
    return QString();
}

} // namespace

TEST(TkroMapper, RepositoryCreatesTheMapper)
{
    EXPECT_NE(dynamic_cast<TkroBin::PresetBinaryFileMapper *>(mapper().get()), nullptr);
}

TEST(TkroMapper, DefaultAndChangedPresetsSurviveARoundTrip)
{
    for (bool rich : {false, true}) {
        std::unique_ptr<Tebik::DPreset> preset = rich ? richPreset() : newPreset(252);
        const QByteArray image = mapper()->treeToBinary(*preset);
        const std::unique_ptr<Tebik::DPreset> back = mapper()->binaryToTree(image);
        QMap<QString, QString> before = flatten(*preset);
        QMap<QString, QString> after = flatten(*back);
        // One model id leaves the component index 0 in the image.
        if (!rich)
            before[QStringLiteral("/device[0]/component-spec-mini[0]/component-idx[0]")] = QStringLiteral("0");
        EXPECT_EQ(differences(before, after), QStringList()) << "rich " << rich;
        EXPECT_EQ(back->configTypeId(), 252);
        EXPECT_EQ(mapper()->treeToBinary(*back), image) << "rich " << rich;

        EXPECT_EQ(fieldAt<quint32>(image, 8), 5u);
        EXPECT_TRUE(fieldAt<quint16>(image, 50) & 0x8000);
        EXPECT_EQ(fieldAt<quint32>(image, 4), quint32(image.size() - 60));
        EXPECT_EQ(fieldAt<quint32>(image, 28), 252u);
    }
}

TEST(TkroMapper, HeaderCrcStopsAtTheFirAreaAndEachChannelHasATapCrc)
{
    auto preset = richPreset();
    const QByteArray image = mapper()->treeToBinary(*preset);
    const quint32 fir = fieldAt<quint32>(image, 60 + 16);
    QByteArray head = image.left(int(fir));
    setFieldAt<quint16>(head, 44, 0);
    EXPECT_EQ(fieldAt<quint16>(image, 44), Tebik::crc16CcittFalse(head));

    // Changing a tap leaves the header CRC alone.
    QByteArray changed = image;
    changed[int(fir) + 1] = char(changed[int(fir) + 1] ^ 0x5A);
    EXPECT_EQ(fieldAt<quint16>(changed, 44), fieldAt<quint16>(image, 44));

    const Tebik::FloatVector out0 = taps(20, 0.02f);
    const QVector<quint32> words = TkroBin::scrambledWords(out0);
    const quint32 outputs = fieldAt<quint32>(image, 60 + 8);
    EXPECT_EQ(fieldAt<quint16>(image, int(outputs) + 32), TkroBin::tapCrc(words));
    EXPECT_EQ(fieldAt<quint16>(image, int(outputs) + 46), 20);
    const quint32 outFir = fieldAt<quint32>(image, int(outputs));
    EXPECT_EQ(outFir, fir + 4 * 12);
    for (int i = 0; i < words.size(); ++i)
        EXPECT_EQ(fieldAt<quint32>(image, int(outFir) + 4 * i), words.at(i));
    // The pad after the last tap: as long as the input's taps.
    EXPECT_EQ(image.size(), int(fir) + 4 * (12 + 20 + 21) + 4 * 12);
}

TEST(TkroMapper, EmptyFirLeavesCountAndCrcZero)
{
    auto preset = newPreset(252);
    const QByteArray image = mapper()->treeToBinary(*preset);
    const quint32 outputs = fieldAt<quint32>(image, 60 + 8);
    EXPECT_EQ(fieldAt<quint16>(image, int(outputs) + 32), 0);
    EXPECT_EQ(fieldAt<quint16>(image, int(outputs) + 46), 0);
    EXPECT_EQ(fieldAt<quint16>(image, 116 + 24), 0);
}

TEST(TkroMapper, BiquadSlotLimit)
{
    const struct
    {
        std::initializer_list<int> orders;
        bool active;
        int slots; // 0: accepted
    } rows[] = {
        {{4, 3, 2}, true, 0},
        {{8, 8, 4}, true, 0},
        {{8, 8, 8}, true, 18},
        {{8, 8, 8}, false, 18}, // inactive filters count towards the limit
    };
    for (const auto &row : rows) {
        auto preset = newPreset(252);
        TreeItem *out = output(*preset, 0);
        out->setChildCount(QStringLiteral("eq"), 6);
        addFilters(out, row.orders, row.active);
        const QString error = exportError(*preset);
        if (row.slots == 0)
            EXPECT_TRUE(error.isEmpty()) << qPrintable(error);
        else
            EXPECT_EQ(error, QStringLiteral("Max number of biquads per output (16) exceeded: %1").arg(row.slots));
    }
}

TEST(TkroMapper, FilterSectionsFollowTheEqSlots)
{
    auto preset = newPreset(252);
    TreeItem *out = output(*preset, 0);
    out->setChildCount(QStringLiteral("eq"), 6);
    addFilters(out, {4, 3, 2});
    out->child(QStringLiteral("filter"), 1)->setChildValue(QStringLiteral("active"), false);
    const QByteArray image = mapper()->treeToBinary(*preset);
    const quint32 slots = fieldAt<quint32>(image, int(fieldAt<quint32>(image, 68)) + 4);
    auto flags = [&](int slot) { return fieldAt<quint16>(image, int(slots) + 12 * slot + 4); };
    for (int s = 0; s < 6; ++s)
        EXPECT_EQ(flags(s) & 0xC000, 0xC000) << s;
    // Order 4: two sections; the inactive filter reserves nothing; order 2: one.
    for (int s = 6; s < 9; ++s) {
        EXPECT_EQ(flags(s) & 0xD000, 0x9000) << s;
        EXPECT_NE(fieldAt<quint16>(image, int(slots) + 12 * s + 8), 0) << s;
    }
    EXPECT_EQ(flags(9), 0);

    const std::unique_ptr<Tebik::DPreset> back = mapper()->binaryToTree(image);
    EXPECT_EQ(back->item(TIAddr{kDevice, kOutput, 0})->childCount(QStringLiteral("eq")), 6);
    EXPECT_EQ(back->item(TIAddr{kDevice, kOutput, 0})->childCount(QStringLiteral("filter")), 3);
}

TEST(TkroMapper, SwitchedOffOutputCarriesOnlyMuteAndType)
{
    auto preset = richPreset();
    output(*preset, 1)->setChildBinaryValue(QStringLiteral("inputtype"), 16);
    const QByteArray image = mapper()->treeToBinary(*preset);
    const int rec = int(fieldAt<quint32>(image, 68)) + 52;
    EXPECT_EQ(fieldAt<quint16>(image, rec + 48), 1);
    EXPECT_EQ(quint8(image.at(rec + 50)), 16);
    for (int off = 32; off < 46; off += 2)
        EXPECT_EQ(fieldAt<quint16>(image, rec + off), 0) << off;
    EXPECT_EQ(fieldAt<quint16>(image, rec + 46), 21); // the layout's tap count stays
    const quint32 slots = fieldAt<quint32>(image, rec + 4);
    for (int s = 0; s < 16; ++s)
        EXPECT_EQ(fieldAt<quint16>(image, int(slots) + 12 * s + 4), 0);
    const quint32 fir = fieldAt<quint32>(image, rec);
    EXPECT_EQ(fieldAt<quint32>(image, int(fir)), 0u);
}

TEST(TkroMapper, BlobLengthLimit)
{
    const struct
    {
        int characters;
        bool kept;
    } rows[] = {{0, true}, {4095, true}, {4096, false}};
    for (const auto &row : rows) {
        auto preset = newPreset(252);
        const QString blob(row.characters, QLatin1Char('b'));
        preset->deviceItem()->setChildValue(QStringLiteral("beam-blob"), blob);
        const QByteArray image = mapper()->treeToBinary(*preset);
        EXPECT_EQ(fieldAt<quint16>(image, 60 + 40), row.kept ? row.characters + 1 : 0) << row.characters;
        // An omitted blob reads back as empty text.
        const std::unique_ptr<Tebik::DPreset> back = mapper()->binaryToTree(image);
        EXPECT_EQ(back->deviceItem()->childValue(QStringLiteral("beam-blob")).toString(),
                  row.kept ? blob : QString())
            << row.characters;
    }
}

TEST(TkroMapper, OlderFormatVersions)
{
    auto preset = richPreset();
    preset->deviceItem()->setChildValue(QStringLiteral("beam-blob"), QString(600, QLatin1Char('x')));
    // Images of version 1 had one sub-band in every band.
    for (int o = 0; o < 2; ++o) {
        for (const QString &tag : {QStringLiteral("band-peaklimiter"), QStringLiteral("band-rmslimiter")}) {
            for (TreeItem *band : output(*preset, o)->children(tag)) {
                if (band->childCount(QStringLiteral("eq")) == 0)
                    fillEq(band->addChild(QStringLiteral("eq")), 5);
            }
        }
    }
    QByteArray image = mapper()->treeToBinary(*preset);
    // Older images carry a 512-byte blob: end the text inside it.
    const int blobAt = int(fieldAt<quint32>(image, 60 + 24));
    image[blobAt + 300] = '\0';

    // Version 1: one sub-band per band, whatever the count byte says.
    QByteArray v1 = image;
    setFieldAt<quint32>(v1, 8, 1);
    auto back = mapper()->binaryToTree(v1);
    EXPECT_EQ(back->item(TIAddr{kDevice, kOutput, 0, QStringLiteral("band-peaklimiter"), 1})
                  ->childCount(QStringLiteral("eq")),
              1);
    EXPECT_EQ(back->item(TIAddr{kDevice, kOutput, 0, QStringLiteral("band-rmslimiter"), 0})
                  ->childCount(QStringLiteral("eq")),
              1);
    // Before version 3 the filter-set field is not read.
    EXPECT_EQ(back->deviceItem()->childValue(QStringLiteral("filterset-id")).toString(), QString());

    // Version 3: a blob of 512 bytes whatever the length field says; the filter set is read.
    QByteArray v3 = image;
    setFieldAt<quint32>(v3, 8, 3);
    back = mapper()->binaryToTree(v3);
    EXPECT_EQ(back->deviceItem()->childValue(QStringLiteral("beam-blob")).toString(), QString(300, QLatin1Char('x')));
    EXPECT_EQ(back->deviceItem()->childValue(QStringLiteral("filterset-id")).toString(), QStringLiteral("FS-17"));

    // Version 4: no component record.
    QByteArray v4 = image;
    setFieldAt<quint32>(v4, 8, 4);
    back = mapper()->binaryToTree(v4);
    const TreeItem *spec = back->deviceItem()->child(QStringLiteral("component-spec-mini"));
    EXPECT_EQ(spec->childCount(QStringLiteral("model-id")), 1);
    EXPECT_EQ(spec->childValue(QStringLiteral("vendor-id")).toInt(), 255);
}

TEST(TkroMapper, HostileImagesAreRefused)
{
    auto preset = richPreset();
    const QByteArray image = mapper()->treeToBinary(*preset);
    const int components = int(fieldAt<quint32>(image, 60 + 32));
    const int outputs = int(fieldAt<quint32>(image, 60 + 8));
    const int peak = int(fieldAt<quint32>(image, outputs + 12));

    const struct
    {
        const char *what;
        std::function<void(QByteArray &)> damage;
        QString message; // empty: any error of the image or the tree
    } rows[] = {
        {"truncated", [](QByteArray &b) { b.truncate(40); }, QStringLiteral("Filesize too small (40, expected >60)")},
        {"cut before taps", [](QByteArray &b) { b.truncate(b.size() - 100); },
         QStringLiteral("arrayPointer<quint32> out of bounds")},
        {"output count", [](QByteArray &b) { b[57] = char(200); }, QString()},
        {"input EQ bands", [](QByteArray &b) { b[52] = char(9); },
         QStringLiteral("9 input EQ bands exceed the 8 the image holds")},
        {"biquad slots", [](QByteArray &b) { b[53] = char(17); },
         QStringLiteral("17 biquad slots exceed the 16 the image holds")},
        {"model ids", [components](QByteArray &b) { b[components + 67] = char(33); },
         QStringLiteral("Max number of components exceeded: 33 > 32")},
        {"blob offset", [](QByteArray &b) { setFieldAt<quint32>(b, 60 + 24, 0xFFFFFFF0u); },
         QStringLiteral("arrayPointer<char> out of bounds")},
        {"name unterminated", [](QByteArray &b) {
             const int name = int(fieldAt<quint32>(b, 60));
             for (int i = 0; i < 24; ++i)
                 b[name + i] = 'n';
         }, QStringLiteral("Name misses 0 termination")},
        {"sub-band not valid", [peak](QByteArray &b) {
             const int sub = int(fieldAt<quint32>(b, peak + 12));
             setFieldAt<quint16>(b, sub + 4, 0);
         }, QStringLiteral("EQ is not marked valid")},
    };
    for (const auto &row : rows) {
        QByteArray bytes = image;
        row.damage(bytes);
        try {
            mapper()->binaryToTree(bytes);
            ADD_FAILURE() << row.what << " was read";
        } catch (const Tebik::Exception &e) {
            if (!row.message.isEmpty()) {
                EXPECT_EQ(e.message(), row.message) << row.what;
                EXPECT_NE(dynamic_cast<const Tebik::TreeImportFailure *>(&e), nullptr) << row.what;
            }
        }
    }
}

TEST(TkroMapper, PatchNameKeepsTheImageReadable)
{
    auto preset = richPreset();
    const QByteArray image = mapper()->treeToBinary(*preset);
    const QByteArray patched = mapper()->patchName(image, QString(25, QLatin1Char('N')));
    EXPECT_EQ(patched.size(), image.size());
    const auto back = mapper()->binaryToTree(patched);
    EXPECT_EQ(back->deviceItem()->childValue(QStringLiteral("name")).toString(), QString(23, QLatin1Char('N')));
    // Only the name field changed besides the CRC, which stays that of the bytes before the taps.
    const quint32 fir = fieldAt<quint32>(patched, 60 + 16);
    QByteArray head = patched.left(int(fir));
    setFieldAt<quint16>(head, 44, 0);
    EXPECT_EQ(fieldAt<quint16>(patched, 44), Tebik::crc16CcittFalse(head));
    EXPECT_EQ(patched.mid(int(fir)), image.mid(int(fir)));
}

TEST(TkroMapper, TooManyRecordsForTheirAreasAreRefused)
{
    auto preset = newPreset(252);
    // A second input has no record.
    preset->deviceItem()->appendChild(preset->deviceItem()->child(QStringLiteral("input"))->clone());
    EXPECT_THROW(mapper()->treeToBinary(*preset), Tebik::TreeExportFailure);
}
