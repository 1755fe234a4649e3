/*
 * Turns style files and icon drawings into the look of the application. The live directory, the
 * parsed variables and the badge set are shared state behind reference-returning functions, so a
 * change made through one is seen by later callers. Styling runs in a fixed order: pick the
 * directory, parse the variables, expand the style sheet with them, then hand the sheet and a new
 * icon provider to the global style parameters. A reload repeats this without changing the
 * directory and also rebuilds the badges. The provider looks up folders, colours and badges when
 * an icon is requested.
 */
#include "zuv/app/appstyle.h"

#include "tebik/widgets/inputs/spinboxrangeclamp.h"
#include "tebik/widgets/style/preseteditorstyle.h"
#include "tebik/widgets/style/standardiconstyle.h"
#include "tebik/widgets/style/uiscale.h"
#include "tebik/widgets/windowgeometry.h"
#include "zuv/app/appresources.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <memory>

namespace Zuv {

namespace {

constexpr int numberIconCount = 99;

// A file that cannot be opened gives the same empty array as an empty file, so callers carry on
// with an empty sheet or drawing.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

//! The folder the themed SVGs come from: a live "icons-svg" folder decides
//! for every icon, so a half-filled folder shows which icons it lacks.
QString svgPattern()
{
    const QString &live = liveStyleDirectory();
    if (!live.isEmpty() && QFileInfo(QDir(live).filePath(QStringLiteral("icons-svg"))).isDir())
        return QDir(live).filePath(QStringLiteral("icons-svg/%1.svg"));
    return QStringLiteral(":/icons-svg/%1.svg");
}

// As with the SVGs, the folder decides for the whole set: a PNG missing from a live "icons" folder
// is not looked up in the embedded one. The two folders are tested separately, so live PNGs can go
// with embedded SVGs.
QString pngPattern()
{
    const QString &live = liveStyleDirectory();
    if (!live.isEmpty() && customIconsPresent())
        return QDir(live).filePath(QStringLiteral("icons/%1.png"));
    return QStringLiteral(":/icons/%1.png");
}

} // namespace

QString &liveStyleDirectory()
{
    static QString directory;
    return directory;
}

QList<StyleVariable> &styleVariables()
{
    static QList<StyleVariable> variables;
    return variables;
}

// The list itself lives in the preset editor's style; this hands out a reference to it, so
// assigning here changes what the editor reads.
QList<QIcon> &numberIconSet()
{
    return Tebik::PresetEditorStyle::instance().numberIcons;
}

bool hasLiveStyleDirectory()
{
    return !liveStyleDirectory().isEmpty();
}

QString resolveStyleFile(const QString &fileName)
{
    // The fallback path below points into the embedded resources, so they are registered before
    // any path is returned.
    initAppResources();
    const QString &live = liveStyleDirectory();
    // Unlike the icon folders, style files are chosen one by one: a live directory holding just
    // style.qss still gets the embedded style-variables.cfg.
    if (!live.isEmpty()) {
        const QString path = QDir(live).filePath(fileName);
        if (QFileInfo(path).isFile())
            return path;
    }
    return QStringLiteral(":/") + fileName;
}

void expandStyleSheet(QString &styleSheet)
{
    // Works with the variables stored at this moment, so they have to be parsed before a sheet is
    // loaded.
    Tebik::expandStyleSheet(styleSheet, styleVariables());
}

QString loadStyleSheet(const QString &fileName)
{
    const QString path = resolveStyleFile(fileName);
    qDebug() << "Parsing stylesheet" << path;
    QString styleSheet = QString::fromUtf8(readFile(path));
    expandStyleSheet(styleSheet);
    return styleSheet;
}

bool customIconsPresent()
{
    const QString &live = liveStyleDirectory();
    return !live.isEmpty() && QFileInfo(QDir(live).filePath(QStringLiteral("icons"))).isDir();
}

void applyApplicationStyle(const QString &liveDirectory)
{
    // The windows are dark: the base style's black line glyphs would vanish on their buttons. The style
    // chosen before the application object existed has no owner: it becomes the new style's base, deleted
    // with it, rather than being replaced by a copy and left behind.
    if (!qobject_cast<Tebik::StandardIconStyle *>(QApplication::style()))
        QApplication::setStyle(new Tebik::StandardIconStyle(QApplication::style()));
    // Set before anything is resolved, because the variables and the sheet below are both looked
    // up through it.
    liveStyleDirectory() = liveDirectory;
    styleVariables() = parseStyleVariables(resolveStyleFile(QStringLiteral("style-variables.cfg")));
    const QString styleSheet = loadStyleSheet(QStringLiteral("style.qss"));
    Tebik::GlobalStyleParams::instance()->applyStyle(styleSheet, QString(),
                                                     std::make_unique<ApplicationIconProvider>());
    Tebik::UiScale::setFactor(10);
    // Every window of every mode is made after this: each of its spin boxes, whoever makes it, takes a number
    // typed beyond its range as the range's end and says so, instead of dropping the key without a word.
    Tebik::installSpinBoxRangeClamp();
    // A small dialog is as wide as its content, often narrower than its title, which the title bar then cuts.
    Tebik::keepDialogTitlesWhole();
}

QString reloadApplicationStyle()
{
    // Parsed again on each reload, so edits to a live variables file take effect; both sheets
    // below are expanded with the new values.
    styleVariables() = parseStyleVariables(resolveStyleFile(QStringLiteral("style-variables.cfg")));
    if (hasLiveStyleDirectory())
        qDebug() << (customIconsPresent() ? "Custom" : "Default") << "icons will be used";
    const QString styleSheet = loadStyleSheet(QStringLiteral("style.qss"));
    const QString reportStyleSheet = loadStyleSheet(QStringLiteral("report.css"));
    Tebik::GlobalStyleParams::instance()->applyStyle(styleSheet, reportStyleSheet,
                                                     std::make_unique<ApplicationIconProvider>());
    QList<QIcon> icons;
    icons.reserve(numberIconCount);
    // Numbers start at 1 and list positions at 0: entry 0 shows "1" and entry 98 shows "99".
    for (int n = 1; n <= numberIconCount; ++n)
        icons.append(makeNumberIcon(n));
    numberIconSet() = icons;
    return styleSheet;
}

// Modes absent from a returned map are left to the icon engine.
Tebik::MonoSvgIconEngine::ColourMap iconColours(int kind, bool onState)
{
    const QColor white(255, 255, 255);
    const QColor grey(179, 181, 182);
    const QColor green(88, 176, 52);
    // The disabled text's colour: a button that cannot be pressed shows its picture as greyed as its text.
    const QColor dim(116, 116, 116);
    switch (kind) {
    case 0:
    case 1:
        return onState ? Tebik::MonoSvgIconEngine::ColourMap() : Tebik::MonoSvgIconEngine::ColourMap{
                                                                     {QIcon::Normal, white}, {QIcon::Disabled, dim}};
    case 4:
        if (onState)
            return {{QIcon::Normal, green}};
        return {{QIcon::Normal, white}, {QIcon::Disabled, dim}};
    case 2:
        return onState ? Tebik::MonoSvgIconEngine::ColourMap()
                       : Tebik::MonoSvgIconEngine::ColourMap{{QIcon::Normal, grey}, {QIcon::Active, white}};
    case 3:
        // No colours here, since svgIcon() loads this kind as an ordinary file and never reaches
        // the recolouring engine.
        return {};
    default:
        return onState ? Tebik::MonoSvgIconEngine::ColourMap()
                       : Tebik::MonoSvgIconEngine::ColourMap{{QIcon::Normal, green}, {QIcon::Disabled, dim}};
    }
}

QPixmap drawNumberBadge(int number, const QColor &fill, const QColor &outline)
{
    const int edge = Tebik::UiScale::px(24);
    const double factor = Tebik::UiScale::factor();
    const double outlineWidth = 1.0 * factor;
    QPixmap pixmap(edge, edge);
    // A new pixmap has undefined content, so the corners outside the ellipse must be cleared.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen straddles the ellipse's edge, so half its width plus one pixel stays free on each
    // side. With edge 24 and factor 1 the inset is 1.5 and the ellipse 21 wide, from 1.5 to 22.5;
    // its outline then covers 1 to 23 and is not clipped.
    const double inset = outlineWidth / 2 + 1;
    const QRectF rect(inset, inset, edge - outlineWidth - 2, edge - outlineWidth - 2);
    painter.setPen(QPen(outline, outlineWidth));
    painter.setBrush(fill);
    painter.drawEllipse(rect);

    QFont font = painter.font();
    font.setPixelSize(Tebik::UiScale::px(12));
    painter.setFont(font);
    painter.setPen(QColor(Qt::white));
    painter.setBrush(Qt::NoBrush);
    // The text box is moved up by one scaled pixel, so the digits sit slightly above the exact
    // centre.
    painter.drawText(rect.translated(0, -1 * factor), Qt::AlignHCenter | Qt::AlignVCenter, QString::number(number));
    return pixmap;
}

QIcon makeNumberIcon(int number)
{
    QIcon icon;
    icon.addPixmap(drawNumberBadge(number, QColor(39, 65, 40), QColor(88, 176, 40)), QIcon::Normal, QIcon::Off);
    icon.addPixmap(drawNumberBadge(number, QColor(39, 65, 40), QColor(88, 176, 52)), QIcon::Active, QIcon::Off);
    icon.addPixmap(drawNumberBadge(number, QColor(51, 51, 51), QColor(68, 68, 68)), QIcon::Disabled, QIcon::Off);
    return icon;
}

QIcon makeHighlightedNumberIcon(int number)
{
    QIcon icon;
    icon.addPixmap(drawNumberBadge(number, QColor(51, 51, 51), QColor(151, 149, 255)), QIcon::Normal, QIcon::Off);
    icon.addPixmap(drawNumberBadge(number, QColor(30, 27, 194), QColor(151, 149, 255)), QIcon::Normal, QIcon::On);
    return icon;
}

// The kind is ignored: PNGs are shown in their own colours.
QIcon ApplicationIconProvider::pixmapIcon(const QString &name, int, const QString &onName)
{
    const QString pattern = pngPattern();
    QIcon icon(pattern.arg(name));
    if (!onName.isEmpty())
        icon.addFile(pattern.arg(onName), QSize(), QIcon::Normal, QIcon::On);
    return icon;
}

QIcon ApplicationIconProvider::svgIcon(const QString &name, int kind, const QString &onName)
{
    initAppResources();
    const QString pattern = svgPattern();
    const QString file = pattern.arg(name);
    if (kind == 3) {
        QIcon icon(file);
        if (!onName.isEmpty())
            icon.addFile(pattern.arg(onName), QSize(), QIcon::Normal, QIcon::On);
        return icon;
    }
    const QByteArray onDrawing = onName.isEmpty() ? QByteArray() : readFile(pattern.arg(onName));
    // The QIcon takes ownership of the engine. Without an On name the engine receives an empty On
    // drawing.
    return QIcon(new Tebik::MonoSvgIconEngine(readFile(file), onDrawing, iconColours(kind),
                                              iconColours(kind, true)));
}

QIcon ApplicationIconProvider::muteIcon()
{
    return svgIcon(QStringLiteral("volume-up"), 0, QStringLiteral("volume-off"));
}

QIcon ApplicationIconProvider::numberIcon(int index, bool highlighted)
{
    // Drawn directly, without the stored set, so this branch works before the first reload and has
    // no upper limit on the index.
    if (highlighted)
        return makeHighlightedNumberIcon(index + 1);
    const QList<QIcon> &set = numberIconSet();
    // Before the first reload the set is empty, so every index gives a null icon; with 99 badges
    // the last valid index is 98.
    if (index < 0 || index >= set.size())
        return QIcon();
    const QIcon &badge = set.at(index);
    const int edge = Tebik::UiScale::px(Tebik::GlobalStyleParams::instance()->eqTableIconSize());
    QIcon icon;
    // Translates modes into states: the badge's Disabled picture becomes the Off picture and its
    // Normal picture the On one, both filed under Normal mode, so checking a cell switches between
    // them while it stays enabled.
    icon.addPixmap(badge.pixmap(edge, edge, QIcon::Disabled, QIcon::Off), QIcon::Normal, QIcon::Off);
    icon.addPixmap(badge.pixmap(edge, edge, QIcon::Normal, QIcon::Off), QIcon::Normal, QIcon::On);
    return icon;
}

} // namespace Zuv
