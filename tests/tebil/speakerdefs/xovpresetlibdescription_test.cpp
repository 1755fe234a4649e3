/*
 * Checks how the description of a preset library is read from JSON, flattened into a list and used
 * to number its entries. One valid text, in which a product line appears twice, serves the reading
 * and the order tests. A table of broken texts serves the last test, which pins down the fault
 * reported first, with its path and reason. The JSON texts go through jsonObject(), which steps
 * into the inner object that the reader expects.
 */
#include "tebil/speakerdefs/presetlibs/xovpresetlibdescription.h"

#include "tebik/preset/util/exception.h"
#include "tebik/preset/util/jsonjp.h"

#include "testutil.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>

using Tebik::XoverPresetId;
using Tebil::XovPresetLibDescription;

namespace {

// The name given to the parser and the key given to getObject() both turn up in error paths, which
// is why the messages expected below start with speaker_library::$.xov_preset_lib.
Tebik::JsonObjectJP jsonObject(const QByteArray &json)
{
    return Tebik::parseJsonObject(json, QStringLiteral("speaker_library")).getObject(QStringLiteral("xov_preset_lib"));
}

/*!
 * The maker's own manufacturer with three product lines, the first listed
 * twice, and one other manufacturer.
 */
const QByteArray described = R"({"xov_preset_lib": {
    "ddd_signatures": ["AAEC", "A@A-E C!", "/w=="],
    "manufacturers": [
        {"id": "yx", "name": "Own", "product_lines": [
            {"id": "top", "components": [
                {"id": "c1", "preset_ids": ["p1", "p2"]},
                {"id": "c2", "preset_ids": ["p1"]}]},
            {"id": "sub", "components": [{"id": "c1", "preset_ids": ["p3"]}]},
            {"id": "top", "components": [{"id": "c3", "preset_ids": ["p9"]}]}]},
        {"id": "ab", "name": "Other", "extra": true, "product_lines": [
            {"id": "top", "components": [{"id": "c1", "preset_ids": ["p1"]}]}]}]}})";

TEST(XovPresetLibDescription, ReadsSignaturesAndTheOfferingTree)
{
    // "A@A-E C!" without the skipped characters is "AAEC", so the first two signatures decode to
    // the same three bytes and both are kept. The expected values state their length of 3 because
    // the first byte is zero, where a plain C string would end.
    const XovPresetLibDescription description = XovPresetLibDescription::fromJson(jsonObject(described));
    // Characters outside the Base64 alphabet are skipped.
    EXPECT_EQ(description.dddSignatures,
              (QList<QByteArray>{QByteArray("\x00\x01\x02", 3), QByteArray("\x00\x01\x02", 3), QByteArray("\xff")}));
    // The key "extra" of the second manufacturer is passed over without an error.
    EXPECT_EQ(description.manufacturerNames(),
              (QList<QPair<QString, QString>>{{"yx", "Own"}, {"ab", "Other"}}));
    // The repeated "top" is kept as an entry of its own and not merged into the first, which makes
    // three.
    ASSERT_EQ(description.manufacturers[0].productLines.size(), 3);
    EXPECT_EQ(description.manufacturers[0].productLines[0].components[1].id, "c2");
    EXPECT_EQ(description.manufacturers[0].productLines[0].components[0].presetIds, (QStringList{"p1", "p2"}));

    // The list follows the order of the text. p9 belongs to yx.top like p1, but comes after p3 of
    // yx.sub because its entry is listed later.
    EXPECT_EQ(Tebil::flattenTripleLists(description),
              (QList<XoverPresetId>{{"p1", "c1", "yx.top"},
                                    {"p2", "c1", "yx.top"},
                                    {"p1", "c2", "yx.top"},
                                    {"p3", "c1", "yx.sub"},
                                    {"p9", "c3", "yx.top"},
                                    {"p1", "c1", "ab.top"}}));
    EXPECT_TRUE(Tebil::flattenTripleLists(XovPresetLibDescription()).isEmpty());
}

TEST(XovPresetLibDescription, OrderFunctionsCountTheFirstPositionOverTheWholeDescription)
{
    const XovPresetLibDescription description = XovPresetLibDescription::fromJson(jsonObject(described));
    // Each entry counts, the repeated one too: yx.top is 0, yx.sub is 1, the second yx.top is 2
    // and so ab.top is 3. A line listed twice answers with its first place. Ids must match in full
    // and in case.
    const std::pair<const char *, std::optional<int>> lines[] = {
        {"yx.top", 0}, {"yx.sub", 1}, {"ab.top", 3}, {"YX.top", std::nullopt}, {"yx", std::nullopt}, {"", std::nullopt},
    };
    for (const auto &line : lines)
        EXPECT_EQ(description.productLineOrder(line.first), line.second) << line.first;

    // c3 stands in the second entry of yx.top and is still found, so the search does not end at
    // the first entry of that name. A path without a component has no place.
    const std::pair<const char *, std::optional<int>> components[] = {
        {"yx.top.c1", 0}, {"yx.top.c2", 1}, {"yx.sub.c1", 2}, {"yx.top.c3", 3}, {"ab.top.c1", 4},
        {"yx.top", std::nullopt}, {"ab.top.C1", std::nullopt},
    };
    for (const auto &component : components)
        EXPECT_EQ(description.componentOrder(component.first), component.second) << component.first;

    // All three ids must match together. p3 exists, but under yx.sub, so it has no place under
    // yx.top.
    const std::pair<XoverPresetId, std::optional<int>> presets[] = {
        {{"p1", "c1", "yx.top"}, 0}, {{"p1", "c2", "yx.top"}, 2}, {{"p9", "c3", "yx.top"}, 4},
        {{"p1", "c1", "ab.top"}, 5}, {{"p3", "c1", "yx.top"}, std::nullopt}, {{"P1", "c1", "yx.top"}, std::nullopt},
    };
    for (const auto &preset : presets)
        EXPECT_EQ(description.presetOrder(preset.first), preset.second) << preset.first.presetId.toStdString();
}

//! A description that fails to read, and the path and reason of the error.
struct DescriptionFault
{
    // Becomes part of the test's name through the lambda at the end of the table, so it must be
    // unique and consist of letters, digits and underscores.
    const char *name;
    // The value put under xov_preset_lib. It must be valid JSON in itself, or the parser would
    // fail before the description is read.
    const char *json;
    // The end of the expected message: the path below xov_preset_lib, the closing quote and the
    // reason.
    const char *message;
};

class DescriptionFaults : public ::testing::TestWithParam<DescriptionFault>
{
};

TEST_P(DescriptionFaults, FirstFaultInReadingOrderWins)
{
    const QByteArray json = QByteArray(R"({"xov_preset_lib": )") + GetParam().json + "}";
    try {
        XovPresetLibDescription::fromJson(jsonObject(json));
        // Reached when nothing was thrown. An exception of another type is not caught here and
        // fails the test through GoogleTest itself.
        ADD_FAILURE() << "no exception";
    } catch (const Tebik::ConfigurationErrorJP &e) {
        EXPECT_EQ(e.message().toStdString(),
                  std::string("ConfigurationError: Couldn't parse \"speaker_library::$.xov_preset_lib") +
                      GetParam().message);
    }
}

// Several texts hold more than one fault, so they fix the reading order: signatures before
// manufacturers, in a manufacturer the product lines before id and name, in a line the components
// before its id, and in a component preset_ids before id. In component_id_before_manufacturer_keys
// the line's id and the manufacturer's id and name are missing too, yet the component's id 5 is
// reported, as the innermost level is read first.
INSTANTIATE_TEST_SUITE_P(
    XovPresetLibDescription, DescriptionFaults,
    ::testing::Values(
        DescriptionFault{"signatures_first", R"({"manufacturers": 1})", ".ddd_signatures\": Expected an array."},
        DescriptionFault{"signature_not_text", R"({"ddd_signatures": ["AA", 5], "manufacturers": []})",
                         ".ddd_signatures\": Expected an array of strings."},
        DescriptionFault{"manufacturers_missing", R"({"ddd_signatures": []})", ".manufacturers\": Expected an array."},
        DescriptionFault{"manufacturer_not_object", R"({"ddd_signatures": [], "manufacturers": [[]]})",
                         ".manufacturers\": Expected an array of objects."},
        DescriptionFault{"component_id_before_manufacturer_keys",
                         R"({"ddd_signatures": [], "manufacturers": [{"product_lines": [
                             {"components": [{"id": 5, "preset_ids": []}]}]}]})",
                         ".manufacturers[0].product_lines[0].components[0].id\": Expected a string."},
        DescriptionFault{"preset_ids_before_component_id",
                         R"({"ddd_signatures": [], "manufacturers": [{"id": "yx", "name": "n", "product_lines": [
                             {"id": "l", "components": [{"preset_ids": ["a", null]}]}]}]})",
                         ".manufacturers[0].product_lines[0].components[0].preset_ids\": Expected an array of strings."},
        DescriptionFault{"line_id_after_its_components",
                         R"({"ddd_signatures": [], "manufacturers": [{"product_lines": [{"components": []}]}]})",
                         ".manufacturers[0].product_lines[0].id\": Expected a string."},
        DescriptionFault{"components_not_objects",
                         R"({"ddd_signatures": [], "manufacturers": [{"product_lines": [{"id": "l", "components": [1]}]}]})",
                         ".manufacturers[0].product_lines[0].components\": Expected an array of objects."},
        DescriptionFault{"manufacturer_id_after_lines",
                         R"({"ddd_signatures": [], "manufacturers": [{"name": "n", "product_lines": []}]})",
                         ".manufacturers[0].id\": Expected a string."},
        DescriptionFault{"manufacturer_name",
                         R"({"ddd_signatures": [], "manufacturers": [{"id": "yx", "product_lines": []}]})",
                         ".manufacturers[0].name\": Expected a string."}),
    [](const ::testing::TestParamInfo<DescriptionFault> &info) { return std::string(info.param.name); });

} // namespace
