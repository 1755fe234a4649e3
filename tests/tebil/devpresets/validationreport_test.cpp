/*
 * Feeds lists of preset issues to the validation report and compares the HTML that comes back. The
 * cases give each expected row as a plain sentence; one helper wraps these sentences in the table
 * markup and another builds the issues from address strings. Between them the tests cover the
 * empty report, the duplicate-ID row, the merging of rows that read alike, the sentence chosen for
 * each kind of issue, and the icon that the markup refers to.
 */
#include "tebil/devpresets/defaultdeveloperpresets.h"
#include "tebil/devpresets/validation/validationreport.h"
#include "tebik/preset/util/keeptogether.h"

#include "devpresetfixture.h"
#include "testutil.h"

#include <QFile>
#include <QImage>

using namespace DevPresetTest;
using Tebik::PresetIssue;

namespace {

// The path is the one that IconIsEmbedded loads below, so the markup and the embedded resource
// have to change together.
const QString kIcon = QStringLiteral("<img src=\":/hmxdeveloper/warning_16x14.png\"/>");

//! The sentences of the rows as the narrow status box wraps them: each one's last two words kept together.
QString table(const QStringList &rows)
{
    // Row texts go into the markup unescaped, so the quotes around "Target Latency" are expected
    // as plain quote characters.
    QString html = QStringLiteral("<table>");
    for (const QString &row : rows)
        html += QStringLiteral("<tr><td>") + kIcon + QStringLiteral("</td><td>") + Tebik::lastWordsKeptTogether(row)
                + QStringLiteral("</td></tr>");
    return html + QStringLiteral("</table>");
}

// Addresses keep the order given here, and the report prints them in that order, joined by ": ". A
// step without an index counts as index 0: "/device/output/gain" is reported as
// "/device[0]/output[0]/gain[0]".
PresetIssue issue(int code, std::initializer_list<const char *> addresses)
{
    PresetIssue result;
    result.code = code;
    for (const char *address : addresses)
        result.addresses.append(addr(address));
    return result;
}

} // namespace

TEST(ValidationReport, EmptyListsAndDuplicateIds)
{
    // The heading stands in for the table only when there is neither an issue nor a duplicate ID.
    // The flag alone already yields a table, and its row comes after those of the issues.
    EXPECT_EQ(Tebil::presetValidationReport({}, false), QStringLiteral("<h3 align=center>No range violations</h3>"));
    EXPECT_EQ(Tebil::presetValidationReport({}, true), table({QStringLiteral("Duplicate IDs")}));
    EXPECT_EQ(Tebil::presetValidationReport({issue(4, {"/device/output/measurement-id"})}, true),
              table({QStringLiteral("Preset Error Code 4: /device[0]/output[0]/measurement-id[0]"),
                     QStringLiteral("Duplicate IDs")}));
}

TEST(ValidationReport, IssuesThatReadAlikeShareOneRow)
{
    // Every band of an output over its maximum power, and a second output's.
    const QList<PresetIssue> issues{
        issue(3, {"/device/output[0]/band-peaklimiter[0]/threshold-vpk", "/device/output[0]/maxw"}),
        issue(3, {"/device/output[0]/band-peaklimiter[1]/threshold-vpk", "/device/output[0]/maxw"}),
        issue(3, {"/device/output[0]/band-rmslimiter[0]/powerthreshold", "/device/output[0]/maxw"}),
        issue(1, {"/device/output[0]/crossover-fir"}),
        issue(3, {"/device/output[1]/band-rmslimiter[1]/powerthreshold", "/device/output[1]/maxw"}),
    };
    // Rows merge by their finished sentence, not by address. The first three issues differ in band
    // and limiter kind, but the sentence names just the output, so they become one row at the
    // place of the first. Five issues thus give three rows.
    EXPECT_EQ(Tebil::presetValidationReport(issues, false),
              table({QStringLiteral("Limiter threshold on Out 1 exceeds the maximum power"),
                     QStringLiteral("FIR on Out 1 needs recomputing"),
                     QStringLiteral("Limiter threshold on Out 2 exceeds the maximum power")}));
}

TEST(ValidationReport, RowTexts)
{
    struct Row
    {
        PresetIssue issue;
        const char *text;
    };
    // The sentence depends on the code and on all the addresses together: a threshold-vpk with
    // maxw beside it reads differently from one alone, and available-inputs without an inputtype
    // falls back to the generic "Preset Error Code" form. Indices count from 0 in addresses and
    // from 1 in sentences, so output[1] with filter[2] reads "Out 2, Filter 3".
    const QList<Row> rows{
        {issue(1, {"/device/output[2]/fir-latency"}), "Inconsistent latency value on Out 3"},
        {issue(1, {"/context/available-inputs", "/device/output[1]/inputtype"}), "Illegal input choice on Out 2"},
        {issue(1, {"/context/available-inputs"}), "Preset Error Code 1: /context[0]/available-inputs[0]"},
        {issue(1, {"/device/output[1]/filter[2]/max-order"}),
         "Filter order exceeds maximum allowed for user-controllable filters on Out 2, Filter 3"},
        {issue(1, {"/device/output[3]/crossover-fir"}), "FIR on Out 4 needs recomputing"},
        {issue(1, {"/device/speaker-meta/speaker-component-id"}), "Illegal Component ID"},
        {issue(1, {"/device/speaker-meta/product-line-id", "/context/allowed-brand-ids"}), "Illegal Product Line ID"},
        {issue(1, {"/device/speaker-meta/preset-id"}), "Illegal Preset ID"},
        {issue(1, {"/device/xover-type"}), "Preset Error Code 1: /device[0]/xover-type[0]"},
        // Odd delays where the device delays in steps of two samples.
        {issue(1, {"/device/input[0]/delay"}), "Odd delay on In 1: the device takes even sample counts only"},
        {issue(1, {"/device/output[1]/pre-fir-delay"}), "Odd delay on Out 2: the device takes even sample counts only"},
        {issue(1, {"/device/output[2]/post-fir-delay"}), "Odd delay on Out 3: the device takes even sample counts only"},
        // An output's delay breaks another rule: it is not the sum of its two parts.
        {issue(1, {"/device/output[0]/delay"}), "Preset Error Code 1: /device[0]/output[0]/delay[0]"},
        {issue(3, {"/device/output[0]/band-peaklimiter[1]/threshold-vpk"}),
         "Limiter threshold on Out 1 exceeds value supported by protocol"},
        {issue(3, {"/device/output[1]/band-peaklimiter[0]/threshold-vpk", "/device/output[1]/maxw"}),
         "Limiter threshold on Out 2 exceeds the maximum power"},
        {issue(3, {"/device/output[0]/band-rmslimiter[1]/powerthreshold", "/device/output[0]/maxw"}),
         "Limiter threshold on Out 1 exceeds the maximum power"},
        {issue(3, {"/device/output[1]/crossover-fir/target-delay"}), "\"Target Latency\" (Out 2) is out of range."},
        {issue(3, {"/device/output[4]/crossover-fir/taps"}), "Too many FIR Taps on Out 5"},
        {issue(3, {"/device/output/gain"}), "/device[0]/output[0]/gain[0] out of recommended range."},
        {issue(0, {"/device/output/gain"}), "Preset Error Code 0: /device[0]/output[0]/gain[0]"},
        {issue(2, {"/context/amplifier-characteristic", "/device"}),
         "Preset Error Code 2: /context[0]/amplifier-characteristic[0]: /device[0]"},
        {issue(7, {"/device/output/fir-latency"}), "Preset Error Code 7: /device[0]/output[0]/fir-latency[0]"},
        {issue(1, {}), "Preset Error Code 1"},
    };
    // Each issue is reported by itself, so the merging of equal rows cannot hide a wrong text.
    for (const Row &row : rows)
        EXPECT_EQ(Tebil::presetValidationReport({row.issue}, false), table({QString::fromUtf8(row.text)}));
}

// An item's address is shown as data: a copy of it, or a search for it, finds it as the preset names it.
TEST(ValidationReport, AnAddressReadsAsThePresetNamesIt)
{
    const QString report = Tebil::presetValidationReport({issue(7, {"/device/output/fir-latency"})}, false);
    const QString address = QStringLiteral("/device[0]/output[0]/fir-latency[0]");
    // The search uses the raw address. The table comparisons pass their expectation through
    // lastWordsKeptTogether, so they would not notice if that helper put extra characters inside
    // an address.
    EXPECT_TRUE(report.contains(address)) << report.toStdString();
}

TEST(ValidationReport, IconIsEmbedded)
{
    // This has to come before the image is read. An unknown resource path gives a null QImage of
    // size 0 x 0, which the size check catches.
    Tebil::initDeveloperPresetResources();
    const QImage icon(QStringLiteral(":/hmxdeveloper/warning_16x14.png"));
    EXPECT_EQ(icon.size(), QSize(16, 14));
}
