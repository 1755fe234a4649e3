// The speaker preset finder of a scenario configuration: the installed
// definitions' crossover presets, except those the preset library of the
// generic preset-library definition lists.

#include "archivefixture.h"

#include "tebil/scenario/scenarioconfiguration.h"
#include "tebil/speakerdefs/libraries/speakerlibpresetfinder.h"
#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/tiaddr.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>

using namespace ArchiveFixture;
using Tebik::XoverPresetId;
using Tebil::NoPresetReason;

namespace {

//! The row name of a found preset, or the reason none was found.
QString outcome(const Tebil::PresetFinderResult &result)
{
    if (const auto *reason = std::get_if<NoPresetReason>(&result))
        return *reason == NoPresetReason::NotFound ? QStringLiteral("reason 0") : QStringLiteral("reason 1");
    const Tebik::DPreset &preset = *std::get<std::unique_ptr<Tebik::DPreset>>(result);
    return preset.value(Tebik::TIAddr::fromString(QStringLiteral("/device/name"))).toString();
}

const XoverPresetId p1{"p1", "c1", "m1.l1"};
const XoverPresetId p2{"p2", "c1", "m1.l1"};
const XoverPresetId p1OfC2{"p1", "c2", "m1.l1"};
const XoverPresetId unknown{"p5", "c1", "m1.l1"};

/*!
 * Installed definitions: "m1.l1" with presets p1 and p2 of component c1
 * (rows "a-p1", "a-p2") and "m1.n" with p1 of component c2 (row "n-p1"),
 * all of product line m1.l1. The generic preset library, when installed,
 * lists p1 of c1 and p9 of c1.
 */
class ScenarioPresetFinderTest : public ::testing::Test
{
protected:
    ScenarioPresetFinderTest()
    {
        QStandardPaths::setTestModeEnabled(true);
        for (const char *folder : {"presetlib", "demo-projects", "power_amp_library"})
            QDir(installation.path()).mkpath(QString::fromLatin1(folder));
        QDir(appData.path()).mkpath(QStringLiteral("speaker_library"));
        install("m1.l1", makeDdd({176, 4, false, {"p1", "p2"}, 0, "m1.l1", "c1", "a-"}));
        install("m1.n", makeDdd({176, 4, false, {"p1"}, 0, "m1.l1", "c2", "n-"}));
    }

    void install(const QString &dsdId, const QByteArray &ddd)
    {
        writeArchive(appData.filePath(QStringLiteral("speaker_library/%1.tvsd").arg(dsdId)), minimalDescriptor(dsdId),
                     {{"presets.ddd", ddd}});
    }

    void installGenericPresetLib()
    {
        QJsonObject descriptor = minimalDescriptor(QStringLiteral("generic.preset_lib"));
        const QJsonArray components{QJsonObject{{"id", "c1"}, {"preset_ids", QJsonArray{"p1", "p9"}}}};
        descriptor["xov_preset_lib"] = QJsonObject{
            {"ddd_signatures", QJsonArray()},
            {"manufacturers",
             QJsonArray{QJsonObject{{"id", "m1"},
                                    {"name", "Maker"},
                                    {"product_lines", QJsonArray{QJsonObject{{"id", "l1"}, {"components", components}}}}}}}};
        writeArchive(builtIn.filePath(QStringLiteral("generic.preset_lib.tvsd")), descriptor);
    }

    std::unique_ptr<Tebil::ScenarioConfiguration> configuration()
    {
        return std::make_unique<Tebil::ScenarioConfiguration>(&repository(), QDir(appData.path()),
                                                              QDir(installation.path()), nullptr, builtIn.path());
    }

    QTemporaryDir installation;
    QTemporaryDir appData;
    QTemporaryDir builtIn;
};

TEST_F(ScenarioPresetFinderTest, WithoutPresetLibraryDescriptionEveryKeyIsLookedUp)
{
    const std::unique_ptr<Tebil::ScenarioConfiguration> config = configuration();
    ASSERT_FALSE(config->hasGenericPresetLib());
    const Tebil::SpeakerLibPresetFinder finder = Tebil::speakerLibPresetFinderFor(*config);
    EXPECT_TRUE(finder.listedPresets().isEmpty());
    EXPECT_EQ(outcome(finder(p1)), "a-p1");
    EXPECT_EQ(outcome(finder(p1OfC2)), "n-p1");
    EXPECT_EQ(outcome(finder(unknown)), "reason 0");
}

TEST_F(ScenarioPresetFinderTest, KeysThePresetLibraryListsAreLeftToIt)
{
    installGenericPresetLib();
    const std::unique_ptr<Tebil::ScenarioConfiguration> config = configuration();
    ASSERT_TRUE(config->hasGenericPresetLib());
    const Tebil::SpeakerLibPresetFinder finder = Tebil::speakerLibPresetFinderFor(*config);
    const XoverPresetId p9{"p9", "c1", "m1.l1"};
    EXPECT_EQ(finder.listedPresets(), (QList<XoverPresetId>{p1, p9}));

    // The factory the device manager holds makes its finders the same way.
    Tebil::SpeakerLibPresetFinderFactory factory(config.get());
    const Tebil::PresetFinder fromFactory = factory.makeFinder();

    struct Case
    {
        XoverPresetId key;
        QString outcome;
    };
    const Case cases[] = {
        {p1, "reason 1"}, // listed, although the installed definitions hold it
        {p9, "reason 1"}, // listed, and nobody holds it
        {p2, "a-p2"},
        {p1OfC2, "n-p1"}, // differs from a listed key only in the component
        {{"p1", "c1", "m1.l2"}, "reason 0"},
        {unknown, "reason 0"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(outcome(finder(c.key)), c.outcome) << c.key.presetId.toStdString() << " "
                                                     << c.key.speakerComponentId.toStdString();
        EXPECT_EQ(outcome(fromFactory(c.key)), c.outcome) << c.key.presetId.toStdString();
    }
}

} // namespace
