/*
 * Checks the process-wide style object through its getters, its Qt properties and applyStyle. The
 * tests share one instance, so values and icons set by one remain for the next: the defaults are
 * read before any restyling here, and the gradient test expects that no map has been styled before
 * it. applyStyle takes a style sheet, a report sheet and an icon provider that writes its requests
 * to a log, from which the caching can be read. Two helpers support this: one turns the properties
 * into comparable text, the other collects warnings through a static pointer.
 */
#include "contrast.h"
#include "countingiconprovider.h"
#include "testutil.h"

#include "tebik/widgets/style/globalstyleparams.h"

#include <QMetaProperty>
#include <QtMessageHandler>

#include <qwt_color_map.h>

#include <memory>

using Tebik::GlobalStyleParams;
using WidgetsTest::CountingIconProvider;
using WidgetsTest::ProviderLog;

namespace {

// Every property as text, so two snapshots show which ones changed.
QMap<QString, QString> snapshot(const GlobalStyleParams *params)
{
    // The map sorts by property name, so differences found by walking it come out in alphabetical
    // order and not in order of declaration.
    QMap<QString, QString> values;
    const QMetaObject *meta = params->metaObject();
    // Starting at propertyOffset leaves out the properties inherited from the base classes, which
    // can change without any restyling.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        const QVariant value = property.read(params);
        QString text;
        // QVariant has no text form for a brush and toString would give an empty string, hiding a
        // change; the brush's style and colour stand for it instead.
        if (value.userType() == QMetaType::QBrush) {
            const QBrush brush = value.value<QBrush>();
            text = QStringLiteral("brush %1 %2").arg(brush.style()).arg(brush.color().name(QColor::HexArgb));
        } else if (value.userType() == QMetaType::QColor) {
            // HexArgb keeps the alpha, which a plain name() drops, so a change of opacity alone
            // shows as well.
            text = value.value<QColor>().name(QColor::HexArgb);
        } else {
            text = value.toString();
        }
        values.insert(QString::fromLatin1(property.name()), text);
    }
    return values;
}

// Captures warnings while alive.
struct WarningCapture
{
    WarningCapture()
    {
        // The pointer is set before the handler goes in, because the handler writes through it
        // from its first warning on.
        sLines = &lines;
        // qInstallMessageHandler takes a plain function pointer, so the lambda can capture nothing
        // and reaches the list through the static. That allows one capture at a time: a nested one
        // would redirect sLines and leave it null at its end. Messages of other types are dropped
        // meanwhile.
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &text) {
            if (type == QtWarningMsg)
                *sLines << text;
        });
    }
    ~WarningCapture()
    {
        // The old handler returns first; in the reverse order a warning in between would be
        // written through a null pointer.
        qInstallMessageHandler(previous);
        sLines = nullptr;
    }
    QStringList lines;
    QtMessageHandler previous;
    static QStringList *sLines;
};
QStringList *WarningCapture::sLines = nullptr;

} // namespace

TEST(GlobalStyleParams, PropertiesInDeclarationOrderWithCompiledDefaults)
{
    GlobalStyleParams *params = GlobalStyleParams::instance();
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params, GlobalStyleParams::instance());
    EXPECT_TRUE(params->isHidden());
    EXPECT_EQ(params->parent(), nullptr);

    const QMetaObject *meta = params->metaObject();
    // The count covers the class's own properties, so the last valid index below is 38. Adding or
    // removing a property means changing this number and the indexes that follow the place.
    ASSERT_EQ(meta->propertyCount() - meta->propertyOffset(), 39);
    struct Check
    {
        int index;
        const char *name;
    };
    for (const Check &c : {Check{0, "linkIndicatorInSync"}, Check{12, "meterLevelColourSection"},
                           Check{23, "eqTableIconSize"}, Check{29, "tableRadioCheckedBrush"},
                           Check{36, "mappingColourMap"}, Check{37, "blockItemBackgroundBrush"},
                           Check{38, "frameColour"}}) {
        // Indexes in the table are relative to the class, while property() counts from the topmost
        // base; the offset joins the two.
        const QMetaProperty property = meta->property(meta->propertyOffset() + c.index);
        EXPECT_STREQ(property.name(), c.name);
        EXPECT_TRUE(property.isWritable());
    }
    // A fresh process: nothing has restyled the object yet in this test
    // program before the applyStyle tests, which only touch two properties.
    EXPECT_EQ(params->meterLevelMuteMid(), QColor(100, 100, 100));
    // Doubles are compared exactly, which works because a stored literal is expected and not the
    // result of arithmetic.
    EXPECT_EQ(params->meterLevelColourSection(), 0.67);
    EXPECT_EQ(params->semiAlertFontColor(), QColor(Qt::darkYellow));
    EXPECT_EQ(params->octaveCycleBaseColour(), QColor::fromHsv(330, 160, 190));
    EXPECT_EQ(params->colourCycleHueDistance(), 97.5);
    EXPECT_EQ(params->tableRadioHoveredBrush(), QBrush(Qt::gray));
    EXPECT_EQ(params->blockItemBackgroundBrush(), QBrush(Qt::black));
    EXPECT_EQ(params->frameColour(), QColor(80, 80, 80));
}

TEST(GlobalStyleParams, ApplyStyleChangesOnlyTheNamedPropertiesAndKeepsIconCaches)
{
    GlobalStyleParams *params = GlobalStyleParams::instance();
    const WidgetsTest::LeaveLastingProvider leave;
    ProviderLog log;
    params->applyStyle(QString(), QStringLiteral("body {}"), std::make_unique<CountingIconProvider>(&log));
    const QMap<QString, QString> before = snapshot(params);
    EXPECT_EQ(log.muteRequests, 1);
    EXPECT_FALSE(params->muteIcon().isNull());
    EXPECT_EQ(params->reportStyleSheet, QStringLiteral("body {}"));

    // Caches: one request per key. The cache lives as long as the program,
    // so the keys are ones that no other test asks for.
    const QString name = QStringLiteral("cache-probe");
    params->icon(name, 0);
    params->icon(name, 0);
    params->icon(name, 1);
    params->icon(name, 0, QStringLiteral("list"));
    params->numberIcon(9003, false);
    params->numberIcon(9003, false);
    params->numberIcon(9003, true);
    // applyStyle itself makes the first request, list/0/. The four icon calls add three, since the
    // second repeats the first; another number or another third argument makes a new key.
    EXPECT_EQ(log.svgRequests, (QStringList{QStringLiteral("list/0/"), QStringLiteral("cache-probe/0/"),
                                            QStringLiteral("cache-probe/1/"), QStringLiteral("cache-probe/0/list")}));
    // The flag belongs to the key too: three calls for 9003 lead to one request with false and one
    // with true.
    EXPECT_EQ(log.numberRequests, (QList<QPair<int, bool>>{{9003, false}, {9003, true}}));

    ProviderLog secondLog;
    // A style sheet writes the :: of a namespaced class as --, and qproperty- sets the Qt property
    // of that name. The QLabel rule must leave the snapshot alone.
    params->applyStyle(QStringLiteral("QLabel { color: red; }\n"
                                      "Tebik--GlobalStyleParams {\n"
                                      "  qproperty-meterLevelLow: rgb(88,176,52);\n"
                                      "  qproperty-defaultCornerRadius: 2;\n"
                                      "}\n"),
                       QString(), std::make_unique<CountingIconProvider>(&secondLog));
    // Handing over a new provider destroys the previous one, which the style object owned through
    // the unique_ptr.
    EXPECT_EQ(log.destroyed, 1);
    const QMap<QString, QString> after = snapshot(params);
    QStringList changed;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (after.value(it.key()) != it.value())
            changed << it.key();
    }
    // Sorted by key, although the sheet names meterLevelLow first.
    EXPECT_EQ(changed, (QStringList{QStringLiteral("defaultCornerRadius"), QStringLiteral("meterLevelLow")}));
    EXPECT_EQ(params->meterLevelLow(), QColor(88, 176, 52));
    EXPECT_EQ(params->defaultCornerRadius(), 2);
    EXPECT_TRUE(params->reportStyleSheet.isEmpty());

    // The new provider is not asked for what the cache already holds.
    params->icon(name, 1);
    params->numberIcon(9003, true);
    // The one entry comes from applyStyle, which asks the new provider for the list icon although
    // the old one was asked for it before.
    EXPECT_EQ(secondLog.svgRequests, QStringList{QStringLiteral("list/0/")});
    EXPECT_TRUE(secondLog.numberRequests.isEmpty());
    params->icon(QStringLiteral("cache-probe-2"), 4);
    EXPECT_EQ(secondLog.svgRequests.last(), QStringLiteral("cache-probe-2/4/"));
}

// Walks a grid over the colour cube, 18 steps a channel and so 5832 colours, and gathers the
// failures to report them together.
TEST(GlobalStyleParams, ContrastColourIsTheInkThatReadsBetterOnEveryColour)
{
    using ZuvTest::contrast;
    const GlobalStyleParams *params = GlobalStyleParams::instance();
    // Over every colour, black or white reads at 4.58:1 at least: the better of the two always reads.
    QStringList unreadable;
    int colours = 0;
    for (int red = 0; red <= 255; red += 15)
        for (int green = 0; green <= 255; green += 15)
            for (int blue = 0; blue <= 255; blue += 15) {
                const QColor ground(red, green, blue);
                const QColor ink = params->contrastColour(ground);
                const QColor other = ink == QColor(Qt::black) ? QColor(Qt::white) : QColor(Qt::black);
                ++colours;
                // Two demands: the ink reaches 4.5:1, and the opposite ink does not read better.
                // Equal contrast passes, so the choice at a tie is left open.
                if (contrast(ink, ground) < 4.5 || contrast(ink, ground) < contrast(other, ground))
                    unreadable << QStringLiteral("%1 on %2 (%3:1, %4:1 for %5)")
                                      .arg(ink.name(), ground.name(), QString::number(contrast(ink, ground), 'f', 2),
                                           QString::number(contrast(other, ground), 'f', 2), other.name());
            }
    EXPECT_TRUE(unreadable.isEmpty()) << unreadable.size() << " of " << colours << " colours, among them "
                                      << unreadable.mid(0, 8).join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(params->contrastColour(QColor(Qt::white)), QColor(Qt::black));
    EXPECT_EQ(params->contrastColour(QColor(Qt::black)), QColor(Qt::white));
}

TEST(GlobalStyleParams, CycleAndOctaveColoursTurnTheHue)
{
    const GlobalStyleParams *params = GlobalStyleParams::instance();
    QColor base = params->colourCycleBaseColour();
    // Entry 0 keeps the base colour's hue but is opaque, whatever alpha the styled base has.
    base.setAlpha(255);
    EXPECT_EQ(params->cycleColour(0).rgba(), base.rgba());
    const QColor fourth = params->cycleColour(4);
    // Four steps of 97.5 degrees make 390, a full turn and 30 degrees more. The modulo covers a
    // base hue of 330 or above.
    EXPECT_EQ(fourth.hue(), (base.hue() + 30) % 360);
    EXPECT_EQ(fourth.saturation(), base.saturation());
    EXPECT_EQ(fourth.value(), base.value());
    // Both results fit 45 degrees an octave from the base hue 330: 330 + 90 = 420 gives 60, and
    // 330 + 45 = 375 gives 15. The flag raises the value from 190 to 220.
    EXPECT_EQ(params->octaveColour(2, false), QColor::fromHsv(60, 160, 190));
    EXPECT_EQ(params->octaveColour(1, true), QColor::fromHsv(15, 160, 220));

    // The shift is multiplied before it is cut: 7.9 * 3 = 23.7, and 350 + 23.7 = 373.7 ends at 13.
    // Cutting 7.9 to 7 first would give 11. The alpha of 100 becomes 255.
    EXPECT_EQ(Tebik::hueShifted(QColor::fromHsv(350, 10, 20, 100), 7.9, 3), QColor::fromHsv(13, 10, 20, 255));
    // A fraction of a degree is cut, not rounded.
    EXPECT_EQ(Tebik::hueShifted(QColor::fromHsv(10, 10, 20), 0.9, 1).hue(), 10);
}

TEST(GlobalStyleParams, MappingColourMapFollowsTheGradientOrFallsBack)
{
    GlobalStyleParams *params = GlobalStyleParams::instance();
    {
        WarningCapture warnings;
        // The caller owns the returned map, hence the unique_ptr around each call.
        std::unique_ptr<QwtLinearColorMap> map(params->mappingColorMap());
        ASSERT_TRUE(map);
        const QwtLinearColorMap defaultMap;
        EXPECT_EQ(map->color1(), defaultMap.color1());
        EXPECT_EQ(map->color2(), defaultMap.color2());
        EXPECT_EQ(map->format(), QwtColorMap::RGB);
        ASSERT_EQ(warnings.lines.size(), 1);
        EXPECT_EQ(warnings.lines.first(),
                  QStringLiteral("qproperty-mappingColourMap doesn't define a gradient - using default map"));
    }

    // The provider passed last stays in the style object after the test ends, so its log has to
    // live longer than a local one would.
    ProviderLog &log = WidgetsTest::lastingLog();
    auto applyMap = [&](const QString &value) {
        params->applyStyle(QStringLiteral("Tebik--GlobalStyleParams { qproperty-mappingColourMap: %1; }").arg(value),
                           QString(), std::make_unique<CountingIconProvider>(&log));
    };

    applyMap(QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 rgb(34,34,34), "
                            "stop:0.4 rgb(144,40,127), stop:1 rgb(255,152,83))"));
    {
        WarningCapture warnings;
        std::unique_ptr<QwtLinearColorMap> map(params->mappingColorMap());
        EXPECT_TRUE(warnings.lines.isEmpty());
        EXPECT_EQ(map->color1(), QColor(34, 34, 34));
        EXPECT_EQ(map->color2(), QColor(255, 152, 83));
        EXPECT_TRUE(map->colorStops().contains(0.4));
        // In the interval 0 to 1 the value 0.4 lands on the middle stop and returns its colour
        // unmixed.
        EXPECT_EQ(QColor::fromRgba(map->rgb(QwtInterval(0, 1), 0.4)), QColor(144, 40, 127));
    }
    // A single stop away from both ends still counts as a gradient: its colour serves as both end
    // colours.
    applyMap(QStringLiteral("qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0.3 rgb(10,20,30))"));
    {
        std::unique_ptr<QwtLinearColorMap> map(params->mappingColorMap());
        EXPECT_EQ(map->color1(), QColor(10, 20, 30));
        EXPECT_EQ(map->color2(), QColor(10, 20, 30));
    }
    // A plain colour is no gradient, so it leads to a warning just as the unstyled property does.
    applyMap(QStringLiteral("red"));
    {
        WarningCapture warnings;
        std::unique_ptr<QwtLinearColorMap> map(params->mappingColorMap());
        EXPECT_EQ(warnings.lines.size(), 1);
    }
    params->applyStyle(QString(), QString(), std::make_unique<CountingIconProvider>(&log));
}

TEST(GlobalStyleParams, CusConCurvePenUsesTheStyledColour)
{
    const QPen pen = GlobalStyleParams::instance()->cusConCurvePen();
    EXPECT_EQ(pen.width(), 1);
    EXPECT_EQ(pen.style(), Qt::SolidLine);
    EXPECT_EQ(pen.capStyle(), Qt::SquareCap);
    EXPECT_EQ(pen.joinStyle(), Qt::BevelJoin);
    // Compared with the getter and not with a literal, so the check holds however the colour has
    // been styled.
    EXPECT_EQ(pen.brush(), QBrush(GlobalStyleParams::instance()->devCtlCusConCurveColour()));
}
