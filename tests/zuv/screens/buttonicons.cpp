#include "buttonicons.h"

#include "contrast.h"
#include "textfit.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QToolButton>

#include <algorithm>
#include <optional>

namespace ScreenTest {

namespace {

//! A channel distance two icons' pixels differ by at least where a user tells them apart.
constexpr int telling = 64;

QString name(const QWidget *widget)
{
    const QString objectName = widget->objectName();
    return (objectName.isEmpty() ? QStringLiteral("(unnamed)") : objectName) + QLatin1Char(' ')
        + QString::fromLatin1(widget->metaObject()->className());
}

//! The button's text, or its tool tip where it has none: what the icon stands beside.
QString shownName(const QAbstractButton *button)
{
    QString text = button->text();
    text.remove(QLatin1Char('&'));
    return text.trimmed().isEmpty() ? button->toolTip() : text;
}

/*!
 * What \a button is for where its icon is the style's: the standard button
 * it is in a dialog's button box, or the tool button of a file dialog it is
 * (each its own). Empty for the others, whose icons their windows choose.
 */
QString styleRoleOf(QAbstractButton *button)
{
    if (const auto *box = qobject_cast<const QDialogButtonBox *>(button->parentWidget()))
        if (const QDialogButtonBox::StandardButton standard = box->standardButton(button);
            standard != QDialogButtonBox::NoButton)
            return QStringLiteral("standard button %1").arg(int(standard));
    if (qobject_cast<const QToolButton *>(button))
        for (const QWidget *w = button->parentWidget(); w; w = w->isWindow() ? nullptr : w->parentWidget())
            if (qobject_cast<const QFileDialog *>(w))
                return QStringLiteral("file dialog's ") + button->objectName();
    return QString();
}

bool paintsItsIcon(const QAbstractButton *button)
{
    const auto *tool = qobject_cast<const QToolButton *>(button);
    return !button->icon().isNull() && !button->iconSize().isEmpty()
           && !(tool && tool->toolButtonStyle() == Qt::ToolButtonTextOnly);
}

//! Where \a button painted its icon, in its own coordinates; null where it painted none, or painted it fully transparent.
QRect iconTarget(QWidget *button)
{
    const Painted painted = paintedBy(button);
    const PaintedItem *drawn = paintedIcon(painted, QRectF(button->rect()));
    if (!drawn || drawn->colour.alpha() == 0)
        return QRect();
    return drawn->rect.toAlignedRect();
}

QRect scaled(const QRect &rect, double ratio)
{
    return QRectF(rect.x() * ratio, rect.y() * ratio, rect.width() * ratio, rect.height() * ratio).toAlignedRect();
}

//! An icon as the window shows it.
struct ShownIcon
{
    QAbstractButton *button;
    //! The window's pixels where the icon lies, the part of the button its ancestors cut away as the face.
    QImage painted;
    //! The icon's pixmap at that size: where its alpha is more than half, its ink lies.
    QImage shape;
    QColor face;
};

std::optional<ShownIcon> shownIcon(QAbstractButton *button, const QImage &page, double ratio)
{
    const QRect target = iconTarget(button);
    const QRect shown = shownPart(button);
    // An icon its ancestors cut (a button scrolled half out of its view) is the clip rule's to judge; scrolled
    // to, it shows whole.
    if (target.isEmpty() || !shown.contains(target))
        return std::nullopt;
    const QPoint offset = button->mapTo(button->window(), QPoint(0, 0));
    const QRect onPage = scaled(target.translated(offset), ratio);
    // What other widgets cover of the button (an overlay over a window cut off from its device) is not its icon.
    QRegion visible(scaled(shown.translated(offset), ratio) & page.rect());
    for (const QRect &covered : coveredPart(button, button->window()))
        visible -= scaled(covered, ratio);
    if (!visible.intersects(onPage))
        return std::nullopt;
    const QColor face = mostCommonColour(page, (visible & onPage.adjusted(-3, -3, 3, 3)).subtracted(onPage));
    if (!face.isValid())
        return std::nullopt;
    const QIcon::State state = button->isChecked() ? QIcon::On : QIcon::Off;
    ShownIcon icon{button, QImage(onPage.size(), QImage::Format_RGB32),
                   button->icon()
                       .pixmap(button->iconSize(), QIcon::Normal, state)
                       .toImage()
                       .convertToFormat(QImage::Format_ARGB32)
                       .scaled(onPage.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
                   face};
    for (int y = 0; y < onPage.height(); ++y) {
        for (int x = 0; x < onPage.width(); ++x) {
            const QPoint at = onPage.topLeft() + QPoint(x, y);
            const bool seen = visible.contains(at);
            icon.painted.setPixel(x, y, seen ? page.pixel(at) : face.rgb());
            if (!seen)
                icon.shape.setPixel(x, y, qRgba(0, 0, 0, 0));
        }
    }
    return icon;
}

QString standingOutProblem(const ShownIcon &icon)
{
    int faceColoured = 0;
    int ink = 0;
    int reading = 0;
    int standingOut = 0;
    QHash<QRgb, int> colours;
    for (int y = 0; y < icon.shape.height(); ++y) {
        for (int x = 0; x < icon.shape.width(); ++x) {
            if (qAlpha(icon.shape.pixel(x, y)) < 128)
                continue;
            // A picture's body in the face's very colour shows the face: its outline and what it holds are its ink.
            const QRgb painted = icon.painted.pixel(x, y) | 0xff000000u;
            if (painted == icon.face.rgb()) {
                ++faceColoured;
                continue;
            }
            ++ink;
            ++colours[painted];
            const double contrast = ZuvTest::contrast(QColor::fromRgb(painted), icon.face);
            standingOut += contrast >= iconContrast ? 1 : 0;
            reading += contrast >= textContrast ? 1 : 0;
        }
    }
    if (ink == 0 && faceColoured > 0)
        return QStringLiteral("%1 (icon contrast): \"%2\" shows none of its icon on its face %3")
            .arg(name(icon.button), shownName(icon.button), icon.face.name());
    if (ink == 0 || standingOut >= iconStandingOutShare * ink || reading >= iconTextShare * ink)
        return QString();
    const QColor most = QColor::fromRgb(std::max_element(colours.cbegin(), colours.cend()).key());
    return QStringLiteral("%1 (icon contrast): \"%2\" reaches %3:1 on its face %4 over %5% of its ink, needs %6%;"
                          " most of it is %7, a contrast of %8:1")
        .arg(name(icon.button), shownName(icon.button), QString::number(iconContrast, 'g', 3), icon.face.name())
        .arg(qRound(100.0 * standingOut / ink))
        .arg(QString::number(100 * iconStandingOutShare, 'g', 3), most.name(),
             QString::number(ZuvTest::contrast(most, icon.face), 'f', 2));
}

bool alike(const ShownIcon &a, const ShownIcon &b)
{
    return iconsLookAlike(a.painted, a.face, b.painted, b.face, buttonIconsAlikeBelow);
}

} // namespace

bool iconsLookAlike(const QImage &a, const QColor &faceA, const QImage &b, const QColor &faceB, double below)
{
    const QSize size = a.size().expandedTo(b.size());
    const auto pixel = [&size](const QImage &icon, const QColor &face, int x, int y) {
        const QPoint at(x - (size.width() - icon.width()) / 2, y - (size.height() - icon.height()) / 2);
        const QRgb shown = icon.rect().contains(at) ? icon.pixel(at) : face.rgb();
        return std::pair((shown | 0xff000000u) != face.rgb(), shown);
    };
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            int ink = 0;
            int differing = 0;
            for (int y = 0; y < size.height(); ++y) {
                for (int x = 0; x < size.width(); ++x) {
                    const auto [inA, fromA] = pixel(a, faceA, x, y);
                    const auto [inB, fromB] = pixel(b, faceB, x + dx, y + dy);
                    if (!inA && !inB)
                        continue;
                    ++ink;
                    const int distance = std::max({qAbs(qRed(fromA) - qRed(fromB)), qAbs(qGreen(fromA) - qGreen(fromB)),
                                                   qAbs(qBlue(fromA) - qBlue(fromB))});
                    differing += distance >= telling ? 1 : 0;
                }
            }
            if (ink > 0 && differing < below * ink)
                return true;
        }
    }
    return false;
}

QStringList buttonIconProblems(QWidget *window)
{
    QStringList problems;
    const QPixmap grabbed = window->grab();
    const QImage page = grabbed.toImage().convertToFormat(QImage::Format_RGB32);
    const double ratio = grabbed.devicePixelRatio();
    QList<std::pair<QString, ShownIcon>> styleIcons;
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        // Controls that cannot be used need not stand out.
        if (button->window() != window || !button->isVisible() || !button->isEnabled() || shownPart(button).isEmpty()
            || !paintsItsIcon(button))
            continue;
        const std::optional<ShownIcon> icon = shownIcon(button, page, ratio);
        if (!icon)
            continue;
        if (const QString problem = standingOutProblem(*icon); !problem.isEmpty())
            problems << problem;
        const QString role = styleRoleOf(button);
        if (role.isEmpty())
            continue;
        for (const auto &[otherRole, other] : qAsConst(styleIcons)) {
            if (otherRole != role && alike(other, *icon)) {
                problems << QStringLiteral("%1 \"%2\" and %3 \"%4\" (icon): show the same icon")
                                .arg(name(other.button), shownName(other.button), name(button), shownName(button));
                break;
            }
        }
        styleIcons.append({role, *icon});
    }
    return problems;
}

} // namespace ScreenTest
