// A preset file written by writePresetXmlFile survives a kill of the writer
// at any instant: the file on disk is always one whole document.
#include "tebik/config/presetxmlwriter.h"

#include "tebik/preset/tree/dpreset.h"
#include "tebik/preset/tree/treeitem.h"

#include "killsave.h"
#include "presetxmlfixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

using namespace Tebik;

namespace {

//! Version n of the preset; its long coefficient list makes the write take a while.
QByteArray presetVersion(int n, DPreset &preset)
{
    // The version number is stored in the file itself, so the parent test can read n back from the
    // bytes on disk and rebuild the document that they must equal.
    preset.setValue(TIAddr::fromString(QStringLiteral("/device/count")), n);
    preset.setChildCount(TIAddr::fromString(QStringLiteral("/device")), QStringLiteral("coeffs"), 1);
    FloatVector coeffs;
    // Version n shifts the list by one step, so neighbouring versions differ nearly everywhere:
    // version 5 starts with 5 / 8 = 0.625. Eighths are exact in float.
    for (int i = 0; i < 10000; ++i)
        coeffs.append(float((n + i) % 101) / 8.0f);
    preset.setValue(TIAddr::fromString(QStringLiteral("/device/coeffs")), QVariant::fromValue(coeffs));
    return presetToXml(preset);
}

} // namespace

// The DISABLED_ prefix keeps this out of ordinary runs, since its loop ends only by a kill or an
// abort. The parent test starts it by name.
TEST(PresetXmlSaveKill, DISABLED_Child)
{
    if (ZuvTest::killSaveChildDir().isEmpty())
        GTEST_SKIP();
    ASSERT_TRUE(ZuvTest::loadGuiTypes());
    const auto description = ZuvTest::makeXmlTestDescription();
    DPreset preset(description.get());
    const QString path = QDir(ZuvTest::killSaveChildDir()).filePath(QStringLiteral("preset.xml"));
    ZuvTest::saveUntilKilled([&](int n) {
        // Called only to change the preset; the returned bytes are dropped and the writer produces
        // its own.
        presetVersion(n, preset);
        PresetXmlWriter writer(preset);
        if (!writePresetXmlFile(writer, path))
            std::abort();
    });
}

TEST(PresetXmlSaveKill, FileIsAlwaysOneWholeVersion)
{
    ASSERT_TRUE(ZuvTest::loadGuiTypes());
    const auto description = ZuvTest::makeXmlTestDescription();
    DPreset preset(description.get());
    ZuvTest::KillSaveRun run;
    const QString path = run.filePath(QStringLiteral("preset.xml"));
    run.run(QStringLiteral("PresetXmlSaveKill.DISABLED_Child"), {8, 203, 40}, [&](int) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QXmlStreamReader xml(bytes);
        // atEnd() also turns true on an error, and a document cut short is an error, so the check
        // after the loop catches a partial file.
        while (!xml.atEnd())
            xml.readNext();
        ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        const QRegularExpressionMatch count =
            QRegularExpression(QStringLiteral("<count>\\s*(\\d+)\\s*</count>")).match(QString::fromUtf8(bytes));
        ASSERT_TRUE(count.hasMatch());
        EXPECT_EQ(bytes, presetVersion(count.captured(1).toInt(), preset));
    });
}
