// Which product lines count as official, and what the preset finder's detail
// column says: install and library state over a real crossover preset list
// whose own and library lists carry export stamps, preset trees of the
// crossover preset type, and the hash message.
#include "tebil/zlinecon/xoverpresetfindertexts.h"
#include "tebil/zlinecon/xoverpresetoriginfiltermodel.h"

#include "archivefixture.h"

#include "tebil/devpresets/lists/xoverpresetlistmodel.h"
#include "tebik/binpreset/infolists/xoverpresetinfolist.h"
#include "tebik/config/dcruniversal.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"

#include <QStandardItemModel>
#include <QTimeZone>

#include <gtest/gtest.h>

using Tebik::XoverPresetExportStamp;
using Tebik::XoverPresetInfoList;

namespace {

// Uses each id as the display name too, so the lookups by id and the rows shown agree. Without a
// stamp the entry stands for a preset that carries no hash and no export time.
XoverPresetInfoList::Info info(const QString &line, const QString &speaker, const QString &preset,
                               std::optional<XoverPresetExportStamp> stamp = std::nullopt)
{
    XoverPresetInfoList::Info i;
    i.productLineId = line;
    i.productLineName = line;
    i.speakerComponentId = speaker;
    i.speakerComponentName = speaker;
    i.presetId = preset;
    i.presetDisplayName = preset;
    i.channelCategories = {3, 7};
    i.sampleRate = 1;
    i.exportStamp = stamp;
    return i;
}

// The date is fixed, so two stamps differ in time only by hour and minute; id is the content hash
// that decides whether two presets are equal.
XoverPresetExportStamp stamp(quint64 id, int hour, int minute)
{
    return XoverPresetExportStamp{id, QDateTime(QDate(2024, 3, 1), QTime(hour, minute), Qt::UTC)};
}

// The id is given from the narrowest part to the widest: preset, speaker, product line. Speaker
// and line must stay the ones the InstallStatus constructor uses, or no row is found.
QModelIndex presetRow(const Tebil::XoverPresetListModel &model, const QString &preset)
{
    return model.indexOfPreset(Tebik::XoverPresetId{preset, QStringLiteral("spk"), QStringLiteral("yx.line")});
}

} // namespace

// The prefix ends at the last dot, so "yx.a.b" gives "yx.a" and is not official. An id without a
// dot is its own prefix: "yx" is official, "kolline" is not. Comparison is of the whole prefix,
// which keeps "yxa" out.
TEST(XoverPresetOrigin, OfficialPrefixesAreTheMakersOwnInTheirExactCase)
{
    const struct
    {
        const char *id;
        const char *prefix;
        bool official;
    } cases[] = {
        {"yx.line", "yx", true},       {"kol.line", "kol", true},     {"yxa.line", "yxa", false},
        {"YX.line", "YX", false},      {"other.line", "other", false}, {"yx.a.b", "yx.a", false},
        {"yx", "yx", true},            {"kolline", "kolline", false}, {"", "", false},
    };
    // Declared before the two filter models that use it as their source, so it is destroyed after
    // them.
    QStandardItemModel lines;
    for (const auto &c : cases) {
        EXPECT_EQ(ZlineCon::productLineVendorPrefix(QString::fromLatin1(c.id)), c.prefix) << c.id;
        EXPECT_EQ(ZlineCon::isOfficialProductLine(QString::fromLatin1(c.id)), c.official) << c.id;
        auto *item = new QStandardItem(QString::fromLatin1(c.id));
        // The id is stored as the item's text and under Qt::UserRole alike; the rows are read back
        // below through the latter.
        item->setData(QString::fromLatin1(c.id), Qt::UserRole);
        lines.appendRow(item);
    }
    ZlineCon::XoverPresetOriginFilterModel official(ZlineCon::XoverPresetOriginFilterModel::Official, &lines);
    ZlineCon::XoverPresetOriginFilterModel other(ZlineCon::XoverPresetOriginFilterModel::Other, &lines);
    QStringList shown[2];
    for (int r = 0; r < official.rowCount(); ++r)
        shown[0] << official.index(r, 0).data(Qt::UserRole).toString();
    for (int r = 0; r < other.rowCount(); ++r)
        shown[1] << other.index(r, 0).data(Qt::UserRole).toString();
    // The nine cases split into three and six rows, so no row is lost or shown twice, and both
    // lists keep the source order. The empty id falls to the other side.
    EXPECT_EQ(shown[0], QStringList({"yx.line", "kol.line", "yx"}));
    EXPECT_EQ(shown[1], QStringList({"yxa.line", "YX.line", "other.line", "yx.a.b", "kolline", ""}));

    // Rows that arrive later are split as well.
    auto *late = new QStandardItem(QStringLiteral("kol.new"));
    // The id is set before the row is appended, so the filters already find it when they are told
    // of the insertion.
    late->setData(QStringLiteral("kol.new"), Qt::UserRole);
    lines.appendRow(late);
    // Only the official side grows, from 3 to 4 rows; the other side keeps its 6.
    EXPECT_EQ(official.rowCount(), 4);
    EXPECT_EQ(other.rowCount(), 6);
}

/*!
 * A device list and a library list of speaker "spk" in "yx.line": "same" in
 * both with one hash, "older" exported 10:05 on the device and 10:07 in the
 * library, "newer" the other way round, "minute" both in one minute with
 * different hashes, "nohash" on both without stamps, "deviceonly" and
 * "libonly".
 */
class InstallStatus : public ::testing::Test
{
protected:
    // Each preset name stands for one relation between the two lists, and the tests' expected
    // texts and counts follow from it. A preset added here also changes the totals of 7 and 6 in
    // the counting test.
    InstallStatus()
    {
        const QString line = QStringLiteral("yx.line");
        const QString spk = QStringLiteral("spk");
        XoverPresetInfoList device;
        // The hash 0x1F matches the library's entry while the export times are three hours apart,
        // which shows that equal hashes settle the comparison before the times are looked at.
        device.addInfo(info(line, spk, "same", stamp(0x1F, 9, 0)));
        device.addInfo(info(line, spk, "older", stamp(1, 10, 5)));
        device.addInfo(info(line, spk, "newer", stamp(3, 10, 9)));
        // Different hashes with the same time give no order, so neither side may be called newer.
        device.addInfo(info(line, spk, "minute", stamp(5, 11, 0)));
        device.addInfo(info(line, spk, "nohash"));
        device.addInfo(info(line, spk, "deviceonly", stamp(7, 8, 0)));
        XoverPresetInfoList library;
        library.addInfo(info(line, spk, "same", stamp(0x1F, 12, 0)));
        library.addInfo(info(line, spk, "older", stamp(2, 10, 7)));
        library.addInfo(info(line, spk, "newer", stamp(4, 10, 1)));
        library.addInfo(info(line, spk, "minute", stamp(6, 11, 0)));
        library.addInfo(info(line, spk, "nohash"));
        library.addInfo(info(line, spk, "libonly"));
        // The model gets the device's presets as its own list and the library's under a name; a
        // preset found in both becomes one row.
        model.setOwnPresetInfos(device);
        model.setPresetInfos({{QStringLiteral("lib"), library}});
    }

    Tebil::XoverPresetListModel model;
};

// A version remark appears only if both sides have a stamp. Equal hashes mean up to date;
// otherwise the later export wins: 10:05 on the device against 10:07 in the library offers a newer
// version, 10:09 against 10:01 favours the device. In the remaining cases the text just says where
// the preset is.
TEST_F(InstallStatus, OnePresetTellsWhereItIsAndWhichVersionIsNewer)
{
    const struct
    {
        const char *preset;
        const char *deviceText;
        const char *deviceIcon;
        const char *libraryText;
        const char *libraryIcon;
    } cases[] = {
        {"same", "installed on device, up to date", "check", "found in local library", "check"},
        {"older", "installed on device, newer version available", "check", "found in local library", "check"},
        {"newer", "installed on device, device has newer version", "check", "found in local library", "check"},
        {"minute", "installed on device", "check", "found in local library", "check"},
        {"nohash", "installed on device", "check", "found in local library", "check"},
        {"deviceonly", "installed on device", "check", "not found in local library", "ban"},
        {"libonly", "not installed on device", "ban", "found in local library", "check"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.preset);
        const QModelIndex row = presetRow(model, QString::fromLatin1(c.preset));
        // Stops at a failed lookup, which would otherwise only show up as a missing status.
        ASSERT_TRUE(row.isValid());
        const std::optional<ZlineCon::PresetInstallStatus> status = ZlineCon::presetInstallStatus({row});
        ASSERT_TRUE(status);
        EXPECT_EQ(status->deviceText, c.deviceText);
        EXPECT_EQ(status->deviceIcon, c.deviceIcon);
        EXPECT_EQ(status->libraryText, c.libraryText);
        EXPECT_EQ(status->libraryIcon, c.libraryIcon);
    }
}

// The model is a tree of product line, speaker and preset. Its seven presets are the union of both
// lists: the device lacks only "libonly" and the library only "deviceonly", so each side counts 6
// of 7.
TEST_F(InstallStatus, SeveralRowsAreCountedByThePresetsBeneath)
{
    const QModelIndex line = model.index(0, 0);
    const QModelIndex speaker = model.index(0, 0, line);
    ASSERT_EQ(model.rowCount(speaker), 7);
    // The line has a single speaker, so selecting either one covers the same seven presets and
    // must give the same texts.
    for (const QModelIndex &index : {line, speaker}) {
        const std::optional<ZlineCon::PresetInstallStatus> status = ZlineCon::presetInstallStatus({index});
        ASSERT_TRUE(status);
        EXPECT_EQ(status->deviceText, "6 of 7 preset(s) installed on device");
        // The icon sums up the count: "circle" for some, "check" for all and "ban" for none.
        EXPECT_EQ(status->deviceIcon, "circle");
        EXPECT_EQ(status->libraryText, "6 of 7 preset(s) found in local library");
        EXPECT_EQ(status->libraryIcon, "circle");
    }
    // Starting from the line, the presets are collected through the speaker level in between.
    EXPECT_EQ(ZlineCon::collectPresetRows(line).size(), 7);

    // Preset rows selected directly are counted themselves. "libonly" is missing on the device,
    // giving 2 of 3 there but 3 of 3 in the library.
    const QModelIndexList twoInstalled = {presetRow(model, "same"), presetRow(model, "older"),
                                          presetRow(model, "libonly")};
    const std::optional<ZlineCon::PresetInstallStatus> three = ZlineCon::presetInstallStatus(twoInstalled);
    ASSERT_TRUE(three);
    EXPECT_EQ(three->deviceText, "2 of 3 preset(s) installed on device");
    EXPECT_EQ(three->deviceIcon, "circle");
    EXPECT_EQ(three->libraryText, "3 of 3 preset(s) found in local library");
    EXPECT_EQ(three->libraryIcon, "check");

    // Two entries make this a selection of several rows with nothing installed. Only the icon is
    // checked, which is "ban" however the repeated row is counted.
    const std::optional<ZlineCon::PresetInstallStatus> none =
        ZlineCon::presetInstallStatus({presetRow(model, "libonly"), presetRow(model, "libonly")});
    ASSERT_TRUE(none);
    EXPECT_EQ(none->deviceIcon, "ban");

    EXPECT_FALSE(ZlineCon::presetInstallStatus({})) << "nothing selected: no status rows";
    // An invalid index has no preset beneath it, so a list that is not empty can still give no
    // status.
    EXPECT_FALSE(ZlineCon::presetInstallStatus({QModelIndex()}));
}

TEST(PresetHashMessage, HexWithoutLeadingZerosAndTheTimeInUtc)
{
    // 23:30 in a zone one hour east of UTC.
    const XoverPresetExportStamp east{0x1F, QDateTime(QDate(2024, 1, 1), QTime(23, 30), Qt::OffsetFromUTC, 3600)};
    EXPECT_EQ(ZlineCon::presetHashText(east), "Content Hash:\t1F\nExport Time:\t2024-01-01 22:30 UTC");
    // The hash needs 40 bits, so a conversion through 32 bits would lose its upper digits. The
    // time 0:05 also checks the padding of hour and minute.
    const XoverPresetExportStamp big{0xABCDEF0123ull, QDateTime(QDate(2024, 2, 29), QTime(0, 5), Qt::UTC)};
    EXPECT_EQ(ZlineCon::presetHashText(big), "Content Hash:\tABCDEF0123\nExport Time:\t2024-02-29 00:05 UTC");

    // The headings appear only when both stamps exist. With a single stamp its text stands alone
    // and does not tell which side it came from.
    EXPECT_EQ(ZlineCon::presetHashMessage(east, big),
              "On Device:\n" + ZlineCon::presetHashText(east) + "\n\nIn Library:\n" + ZlineCon::presetHashText(big));
    EXPECT_EQ(ZlineCon::presetHashMessage(east, std::nullopt), ZlineCon::presetHashText(east));
    EXPECT_EQ(ZlineCon::presetHashMessage(std::nullopt, big), ZlineCon::presetHashText(big));
    EXPECT_EQ(ZlineCon::presetHashMessage(std::nullopt, std::nullopt),
              "Hash information is not available for this preset.");
}

namespace {

//! A crossover preset tree with its speaker metadata and the first output's latency.
std::unique_ptr<Tebik::DPreset> crossoverTree(int latency, double sampleRate, int low, int high,
                                              const QString &description)
{
    std::unique_ptr<Tebik::DPreset> tree = ArchiveFixture::repository().createOwnedPreset(4000);
    const auto at = [](const char *path) { return Tebik::TIAddr::fromString(QString::fromLatin1(path)); };
    // The sample rate in Hz is needed to turn the latency, which is stored in samples, into
    // milliseconds.
    tree->setValue(at("/device/samplerate"), sampleRate);
    tree->setValue(at("/device/output[0]/fir-latency"), latency);
    tree->setValue(at("/device/speaker-meta/nominal-band[0]"), low);
    tree->setValue(at("/device/speaker-meta/nominal-band[1]"), high);
    tree->setValue(at("/device/speaker-meta/description"), description);
    return tree;
}

} // namespace

// The latency comes from the tree: 96 samples at 48000 Hz are 2.0 ms. The sample rate line comes
// from the code 1 passed in, and the ways from the category list, where 12 has no name and is
// shown as hex 0xc. The description is plain text, so its markup must come out escaped.
TEST(PresetDetailsBody, BandwidthLatencyRateWaysAndEscapedDescription)
{
    const std::unique_ptr<Tebik::DPreset> tree = crossoverTree(96, 48000, 45, 20000, "Fits <b>rooms</b> & halls");
    // Confirms that the tree took the written value, so that a wrong text below points to the
    // formatting.
    ASSERT_EQ(tree->value(Tebik::TIAddr::fromString("/device/output[0]/fir-latency")).toInt(), 96);
    EXPECT_EQ(ZlineCon::presetDetailsBody(tree.get(), 1, {3, 7, 12}),
              "<b>Nominal Bandwidth: 45 Hz - 20 kHz</b><br/>"
              "<b>Nominal Latency: 2.0 ms</b><br/>"
              "<b>Samplerate: 48 kHz</b><br/>"
              "<br/>"
              "<b>3 way(s):</b><ol><li>LF</li><li>HF</li><li>category 0xc</li></ol>"
              "<p>Fits &lt;b&gt;rooms&lt;/b&gt; &amp; halls</p>");

    // From 1000 Hz on the band limits are given in kHz, with a decimal only where needed: 2500
    // becomes 2.5 kHz and 20000 becomes 20 kHz. 48 samples at 96000 Hz are 0.5 ms.
    const std::unique_ptr<Tebik::DPreset> kilo = crossoverTree(48, 96000, 2500, 20000, QString());
    const QString body = ZlineCon::presetDetailsBody(kilo.get(), 3, {2});
    EXPECT_TRUE(body.startsWith("<b>Nominal Bandwidth: 2.5 kHz - 20 kHz</b><br/><b>Nominal Latency: 0.5 ms</b><br/>"
                                "<b>Samplerate: 96 kHz</b>"))
        << body.toStdString();
}

TEST(PresetDetailsBody, WithoutATreeOrItsItemsOnlyTheRowsOwnFactsAreShown)
{
    // Bandwidth and latency vanish as whole lines, while the sample rate and the ways, passed in
    // as arguments, remain. The missing description leaves an empty paragraph.
    const QString rowOnly = "<b>Samplerate: Unsupported (9)</b><br/><br/><b>1 way(s):</b><ol><li>SUB</li></ol><p></p>";
    EXPECT_EQ(ZlineCon::presetDetailsBody(nullptr, 9, {2}), rowOnly);

    // A tree of another type lacks the speaker metadata: shown like a missing tree, not thrown out of.
    const std::unique_ptr<Tebik::DPreset> plain = ArchiveFixture::repository().createOwnedPreset(360);
    EXPECT_EQ(ZlineCon::presetDetailsBody(plain.get(), 9, {2}), rowOnly);
    // A missing tree gives no latency at all, which keeps it apart from a latency of zero.
    EXPECT_FALSE(ZlineCon::nominalLatencyMs(nullptr));
}

// The list index is the sample rate code: 1 to 5 have names, and 0 and 6 test both edges just
// outside. In the headings the first argument is the tree level, the second the number of selected
// rows and the third the presets beneath them.
TEST(PresetFinderTexts, SampleRateNamesAndHeadingsOfSeveralRows)
{
    const QStringList names = {"Unsupported (0)", "48 kHz", "88.2 kHz", "96 kHz", "176.4 kHz", "192 kHz",
                               "Unsupported (6)"};
    for (int code = 0; code < names.size(); ++code)
        EXPECT_EQ(ZlineCon::sampleRateName(code), names.at(code));
    EXPECT_EQ(ZlineCon::severalRowsHeading(0, 2, 5), "2 product line(s) selected\n(containing 5 preset(s))");
    EXPECT_EQ(ZlineCon::severalRowsHeading(1, 3, 1), "3 speaker(s) selected\n(containing 1 preset(s))");
    // At preset level the selected rows are the presets themselves, so the line with the contained
    // count is left out.
    EXPECT_EQ(ZlineCon::severalRowsHeading(2, 4, 4), "4 preset(s) selected");
    // A level below the presets does not exist and gives an empty heading.
    EXPECT_EQ(ZlineCon::severalRowsHeading(3, 2, 0), "");
}
