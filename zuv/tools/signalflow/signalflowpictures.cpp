#include "zuv/tools/signalflow/signalflowpictures.h"

#include "tebik/dsp/design/crossovertarget.h"
#include "tebik/dsp/curveseries.h"
#include "tebik/preset/signal/logspacedfrequencies.h"
#include "tebik/widgets/style/contrast.h"
#include "tebik/widgets/style/uistyle.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace SignalFlow {

namespace colours {

// The fills are the diagram's shared style objects, made once at start-up.

QBrush sceneBackground()
{
    return Tebik::signalFlowBackgroundBrush;
}

QBrush idleFill()
{
    return Tebik::signalFlowElementBrush;
}

QBrush hoverFill()
{
    return Tebik::signalFlowElementBrushLight;
}

QBrush activeFill()
{
    return Tebik::signalFlowHighlightBrush;
}

QBrush disabledFill()
{
    return Tebik::signalFlowElementDarkBrush;
}

QColor idleOutline()
{
    return QColor::fromHsv(37, 10, 60);
}

QColor hoverOutline()
{
    return QColor::fromHsv(37, 5, 5);
}

QColor activeOutline()
{
    return QColor::fromHsv(37, 2, 2);
}

QColor ink()
{
    return QColor::fromHsv(37, 10, 10);
}

} // namespace colours

namespace {

const QColor greenBadge = QColor::fromHsv(127, 217, 166, 200);
const QColor blueBadge = QColor::fromHsv(217, 217, 166, 200);
const QColor redBadge = QColor::fromHsv(0, 217, 166, 200);
const QColor paleGreenBadge = QColor::fromHsv(127, 217, 166, 100);
const QColor paleBlueBadge = QColor::fromHsv(217, 217, 166, 100);
constexpr double minimumFrequency = 20.0;
constexpr double maximumFrequency = 20000.0;
constexpr double levelRange = 20.0;

QRect innerRect()
{
    return badgeRect().adjusted(1, 1, -1, -1);
}

QFont badgeFont()
{
    // QFont::Bold is weight 700 on Qt 6's scale and 75 on Qt 5's.
    return QFont(QStringLiteral("Helvetica"), 11, QFont::Bold, false);
}

QString badgeText(const char *text)
{
    return QCoreApplication::translate("QObject", text);
}

//! The colours of the fills a box shows its picture on, each end of a gradient: a disabled box shows none.
QList<QColor> fillsUnderPictures()
{
    QList<QColor> fills;
    for (const QBrush &fill : {colours::idleFill(), colours::hoverFill(), colours::activeFill()}) {
        if (const QGradient *gradient = fill.gradient()) {
            for (const QGradientStop &stop : gradient->stops())
                fills << stop.second;
        } else {
            fills << fill.color();
        }
    }
    return fills;
}

/*!
 * The label's pen on a badge of \a badge's colour: white or the diagram's
 * ink, whichever reads better on the badge as it shows over every fill of a
 * box. The badges are translucent and lie on light boxes, so light text
 * reads only on the saturated red and blue, and there only in white: the
 * diagram's warm off-white reads at 4:1 on the blue badge of a lit box.
 */
QColor badgeLabelColour(const QColor &badge)
{
    const QColor light(Qt::white);
    const QColor dark = colours::ink();
    double lightLeast = std::numeric_limits<double>::max();
    double darkLeast = std::numeric_limits<double>::max();
    for (const QColor &fill : fillsUnderPictures()) {
        const QColor shown = Tebik::composedOver(badge, fill);
        lightLeast = std::min(lightLeast, Tebik::contrastRatio(light, shown));
        darkLeast = std::min(darkLeast, Tebik::contrastRatio(dark, shown));
    }
    return lightLeast >= darkLeast ? light : dark;
}

void drawBadgeLabel(QPainter &painter, const QRect &rect, const QString &text, const QColor &badge)
{
    painter.setPen(QPen(badgeLabelColour(badge)));
    painter.setFont(badgeFont());
    painter.drawText(rect, Qt::AlignHCenter | Qt::AlignBottom, text);
}

QPicture emptyBadge()
{
    QPicture picture;
    picture.setBoundingRect(badgeRect());
    return picture;
}

// The logarithmic axis bounds its values as a logarithmic plot scale does,
// so a frequency of 0 maps far to the left instead of to minus infinity.
double boundedLog(double frequency)
{
    return std::log10(std::clamp(frequency, 1.0e-150, 1.0e150));
}

} // namespace

void paintResponse(QPainter *painter, const Tebik::SampledResponse &curve, const QRect &rect, const QPen &pen)
{
    const double logMin = std::log10(minimumFrequency);
    const double logSpan = std::log10(maximumFrequency) - logMin;
    const double left = rect.left();
    const double width = rect.right() - left;
    const double bottom = rect.bottom();
    const double height = rect.top() - bottom;
    const int count = std::min(curve.values.size(), curve.frequency.size());
    if (count == 0)
        return;

    QPolygonF line;
    line.reserve(count);
    for (int k = 0; k < count; ++k) {
        const double x = left + (boundedLog(curve.frequency.at(k)) - logMin) / logSpan * width;
        const double level = Tebik::gainDb(curve.values.at(k));
        const double y = bottom + (level + levelRange) / (2 * levelRange) * height;
        line.append(QPointF(x, y));
    }
    painter->save();
    painter->setClipRect(rect.adjusted(3, 3, -3, -3), Qt::IntersectClip);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPolyline(line);
    painter->restore();
}

QPicture curvePicture(const Tebik::SampledResponse &curve)
{
    QPicture picture;
    picture.setBoundingRect(badgeRect());
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(colours::ink());
    painter.setBrush(colours::activeFill());
    painter.drawRoundedRect(innerRect(), 2, 2);
    paintResponse(&painter, curve, innerRect(), QPen(colours::ink()));
    painter.end();
    return picture;
}

QPicture limiterModePicture(int mode)
{
    QBrush brush;
    QString text;
    switch (mode) {
    case 0:
        brush = greenBadge;
        text = badgeText("Simple");
        break;
    case 1:
        brush = greenBadge;
        text = badgeText("2 Band");
        break;
    case 2:
        brush = blueBadge;
        text = badgeText("Custom");
        break;
    case 3:
        brush = redBadge;
        text = badgeText("Off");
        break;
    default:
        break;
    }
    QPicture picture = emptyBadge();
    QPainter painter(&picture);
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush);
    painter.drawRoundedRect(badgeRect(), 2, 2);
    drawBadgeLabel(painter, badgeRect(), text, brush.color());
    painter.end();
    return picture;
}

QPicture crossoverPicture(int kind, const Tebik::SampledResponse &curve)
{
    QPicture picture = emptyBadge();
    if (kind < 0 || kind > 5)
        return picture;
    QPainter painter(&picture);
    if (kind == 0) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(redBadge);
        painter.drawRoundedRect(badgeRect(), 2, 2);
        drawBadgeLabel(painter, badgeRect(), badgeText("Off"), redBadge);
        painter.end();
        return picture;
    }
    QString label;
    QColor fill = paleGreenBadge;
    if (kind == 3) {
        label = badgeText("IIR");
    } else if (kind == 4) {
        fill = paleBlueBadge;
    } else {
        label = badgeText("FIR");
    }
    painter.setPen(colours::ink());
    painter.setBrush(fill);
    painter.drawRoundedRect(innerRect(), 2, 2);
    drawBadgeLabel(painter, innerRect(), label, fill);
    QColor curveColour = colours::ink();
    curveColour.setAlpha(110);
    paintResponse(&painter, curve, crossoverCurveArea(label), QPen(curveColour, 2));
    painter.end();
    return picture;
}

QRect badgeLabelArea(const QRect &rect, const QString &label)
{
    if (label.isEmpty())
        return QRect();
    const QFontMetrics metrics(badgeFont());
    // The glyphs' own extent: the text box's descent below the capitals is empty.
    const QRect box = metrics.boundingRect(rect, Qt::AlignHCenter | Qt::AlignBottom, label);
    const QRect glyphs = metrics.tightBoundingRect(label);
    return QRect(box.left(), box.top() + metrics.ascent() + glyphs.top(), box.width(), glyphs.height());
}

QRect crossoverCurveArea(const QString &label)
{
    const QRect inner = innerRect();
    const QRect labelArea = badgeLabelArea(inner, label);
    if (labelArea.isNull())
        return inner;
    // paintResponse keeps 3 pixels free: the curve ends a pixel above the label.
    QRect area = inner;
    area.setBottom(labelArea.top() + 1);
    return area;
}

QPicture pixmapPicture(const QPixmap &pixmap)
{
    QPicture picture;
    picture.setBoundingRect(pixmap.rect());
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, pixmap);
    painter.end();
    return picture;
}

QList<QList<double>> crossoverTargetMagnitudes(const QList<const Tebik::CrossoverTarget *> &targets)
{
    // The grid the Designer's plots share; made once.
    static const QList<double> frequencies = [] {
        QList<double> f;
        Tebik::logSpacedFrequencies(f, 1000, minimumFrequency, maximumFrequency);
        return f;
    }();
    constexpr double twoPi = 6.283185307179586;
    QList<QList<double>> result;
    result.reserve(targets.size());
    for (const Tebik::CrossoverTarget *target : targets) {
        QList<double> magnitudes;
        magnitudes.reserve(frequencies.size());
        for (double f : frequencies) {
            const std::complex<double> h = target->response(twoPi * f);
            magnitudes.append(std::hypot(h.real(), h.imag()));
        }
        result.append(magnitudes);
    }
    return result;
}

} // namespace SignalFlow
