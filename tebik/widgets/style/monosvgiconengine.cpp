/*
 * Paints a single-colour SVG by swapping the placeholder's text for a mode's colour before the
 * drawing is parsed. Both paint() and pixmap() end in renderer(), which looks in mRenderers first
 * and fills it on a miss. The drawings and colour maps must therefore stay as constructed: a later
 * change would not reach renderers already made.
 */
#include "tebik/widgets/style/monosvgiconengine.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace Tebik {

const QByteArray MonoSvgIconEngine::placeholderColour = QByteArrayLiteral("#0D0D0D");

MonoSvgIconEngine::MonoSvgIconEngine(const QByteArray &offDrawing, const QByteArray &onDrawing,
                                     const ColourMap &offColours, const ColourMap &onColours)
    : mOffDrawing(offDrawing)
    , mOnDrawing(onDrawing)
    , mOffColours(offColours)
    , mOnColours(onColours)
{
}

MonoSvgIconEngine::~MonoSvgIconEngine() = default;

void MonoSvgIconEngine::paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state)
{
    renderer(mode, state)->render(painter, QRectF(rect));
}

QPixmap MonoSvgIconEngine::pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state)
{
    QPixmap result(size);
    // A new pixmap's pixels are uninitialised; without this fill, whatever the drawing leaves
    // uncovered would show garbage.
    result.fill(Qt::transparent);
    QPainter painter(&result);
    paint(&painter, QRect(QPoint(0, 0), size), mode, state);
    return result;
}

QIconEngine *MonoSvgIconEngine::clone() const
{
    auto *copy = new MonoSvgIconEngine(mOffDrawing, mOnDrawing, mOffColours, mOnColours);
    copy->mRenderers = mRenderers;
    return copy;
}

QSharedPointer<QSvgRenderer> MonoSvgIconEngine::renderer(QIcon::Mode mode, QIcon::State state)
{
    const QPair<int, int> key(mode, state);
    const auto cached = mRenderers.constFind(key);
    if (cached != mRenderers.constEnd())
        return cached.value();

    const bool useOn = state == QIcon::On && !mOnDrawing.isEmpty();
    QByteArray drawing = useOn ? mOnDrawing : mOffDrawing;
    const ColourMap &colours = state == QIcon::On && !mOnColours.isEmpty() ? mOnColours : mOffColours;
    // A mode the map lacks takes the map's Normal colour: with only Normal set to red, Disabled is
    // drawn red too.
    QColor colour = colours.value(mode, colours.value(QIcon::Normal));
    // An invalid colour's name is "#000000": no map draws black.
    const QByteArray colourText = colour.name().toLatin1();
    drawing.replace(placeholderColour, colourText);
    // The replacement is case-sensitive, so the lower-case spelling needs its own pass; drawings
    // must use one of these two spellings.
    drawing.replace(placeholderColour.toLower(), colourText);

    auto created = QSharedPointer<QSvgRenderer>::create(drawing);
    mRenderers.insert(key, created);
    return created;
}

} // namespace Tebik
