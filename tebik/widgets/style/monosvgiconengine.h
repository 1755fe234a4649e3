#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QIconEngine>
#include <QPair>
#include <QSharedPointer>

class QSvgRenderer;

namespace Tebik {

/*!
 * Draws a monochrome SVG whose only colour is placeholderColour in the
 * colour a map gives for each icon mode, and an optional second drawing for
 * the On state. The recoloured SVG is parsed once per mode and state; clones
 * share what was parsed before they were made.
 */
class MonoSvgIconEngine : public QIconEngine
{
public:
    //! Icon mode (QIcon::Mode) to colour.
    using ColourMap = QHash<int, QColor>;

    static const QByteArray placeholderColour;

    //! An empty \a onDrawing uses \a offDrawing for On too; empty
    //! \a onColours use \a offColours; without either, the icon is black.
    MonoSvgIconEngine(const QByteArray &offDrawing, const QByteArray &onDrawing, const ColourMap &offColours,
                      const ColourMap &onColours);
    ~MonoSvgIconEngine() override;

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override;
    QIconEngine *clone() const override;

    //! The renderer of the recoloured drawing, made on first use.
    QSharedPointer<QSvgRenderer> renderer(QIcon::Mode mode, QIcon::State state);

private:
    QByteArray mOffDrawing;
    QByteArray mOnDrawing;
    ColourMap mOffColours;
    ColourMap mOnColours;
    QHash<QPair<int, int>, QSharedPointer<QSvgRenderer>> mRenderers;
};

} // namespace Tebik
