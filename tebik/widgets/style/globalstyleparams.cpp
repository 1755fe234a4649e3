#include "tebik/widgets/style/globalstyleparams.h"

#include "tebik/widgets/style/contrast.h"

#include "tebik/style/liststyle.h"

#include "tebik/widgets/style/widgetresources.h"

#include <QCoreApplication>
#include <QtDebug>

#include <qwt_color_map.h>

#include <cmath>
#include <mutex>

namespace Tebik {

namespace {

GlobalStyleParams *sInstance = nullptr;
bool sGone = false;

// A widget must go before the application object does, so the style object
// is deleted by the application's shutdown instead of by static destruction.
void destroyInstance()
{
    delete sInstance;
    sInstance = nullptr;
    sGone = true;
}

} // namespace

GlobalStyleParams::IconProvider::~IconProvider() = default;

GlobalStyleParams::GlobalStyleParams()
    : QWidget(nullptr)
{
    setAttribute(Qt::WA_DontShowOnScreen);
    hide();
}

GlobalStyleParams::~GlobalStyleParams() = default;

GlobalStyleParams *GlobalStyleParams::instance()
{
    static std::once_flag once;
    std::call_once(once, [] {
        initWidgetResources();
        sInstance = new GlobalStyleParams;
        qAddPostRoutine(destroyInstance);
        // The definition lists of the layers below draw their themed icons through this source.
        // Without an icon provider (tests, batch modes) they get empty icons.
        Tebil::setThemedListIconSource([](const QString &name) { return themedIcon(name, 1); });
    });
    return sGone ? nullptr : sInstance;
}

void GlobalStyleParams::applyStyle(const QString &styleSheet, const QString &reportStyleSheet,
                                   std::unique_ptr<IconProvider> provider)
{
    setStyleSheet(styleSheet);
    this->reportStyleSheet = reportStyleSheet;
    mIconProvider = std::move(provider);
    mMuteIcon = mIconProvider ? mIconProvider->muteIcon() : QIcon();
    // The hidden widget takes its "qproperty-" values when it is polished,
    // which a posted polish request does.
    QCoreApplication::processEvents();
    ensurePolished();
}

QIcon GlobalStyleParams::icon(const QString &name, int variant, const QString &onName)
{
    Q_ASSERT(mIconProvider);
    const QPair<QString, int> key(name + QLatin1String("++") + onName + QLatin1String("_SVG"), variant);
    auto it = mSvgIcons.find(key);
    if (it == mSvgIcons.end())
        it = mSvgIcons.insert(key, mIconProvider->svgIcon(name, variant, onName));
    return it.value();
}

QIcon GlobalStyleParams::numberIcon(int number, bool variant)
{
    Q_ASSERT(mIconProvider);
    const QPair<int, bool> key(number, variant);
    auto it = mNumberIcons.find(key);
    if (it == mNumberIcons.end())
        it = mNumberIcons.insert(key, mIconProvider->numberIcon(number, variant));
    return it.value();
}

QColor GlobalStyleParams::contrastColour(const QColor &background) const
{
    // Chosen by the ratio of relative luminances that a text's contrast is judged by: a weighted sum of the
    // channels against a threshold would put white on bright greens and pure reds, where it reads at 1.7:1 and 4:1.
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return contrastRatio(black, background) >= contrastRatio(white, background) ? black : white;
}

QColor GlobalStyleParams::cycleColour(int i) const
{
    return hueShifted(mColourCycleBaseColour, mColourCycleHueDistance, i);
}

QColor GlobalStyleParams::octaveColour(int i, bool highlight) const
{
    return hueShifted(highlight ? mOctaveCycleHighlightColour : mOctaveCycleBaseColour, 45.0, i);
}

QwtLinearColorMap *GlobalStyleParams::mappingColorMap() const
{
    const QGradient *gradient = mMappingColourMap.gradient();
    if (!gradient) {
        qWarning() << "qproperty-mappingColourMap doesn't define a gradient - using default map";
        return new QwtLinearColorMap(QwtColorMap::RGB);
    }
    const QGradientStops stops = gradient->stops();
    if (stops.isEmpty()) {
        qWarning() << "qproperty-mappingColourMap gradient defines no stops - using default map";
        return new QwtLinearColorMap(QwtColorMap::RGB);
    }
    auto *map = new QwtLinearColorMap(stops.first().second, stops.last().second, QwtColorMap::RGB);
    for (int i = 1; i < stops.size(); ++i)
        map->addColorStop(stops.at(i).first, stops.at(i).second);
    return map;
}

QPen GlobalStyleParams::cusConCurvePen() const
{
    return QPen(QBrush(mDevCtlCusConCurveColour), 1, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
}

QColor hueShifted(const QColor &base, double step, int i)
{
    const int hue = (base.hue() + static_cast<int>(std::trunc(i * step))) % 360;
    return QColor::fromHsv(hue, base.saturation(), base.value(), 255);
}

QIcon themedIcon(const QString &name, int variant, const QString &onName)
{
    GlobalStyleParams *style = GlobalStyleParams::instance();
    return style && style->iconProvider() ? style->icon(name, variant, onName) : QIcon();
}

} // namespace Tebik
