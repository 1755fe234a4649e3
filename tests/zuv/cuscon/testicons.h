#pragma once
// Plain coloured icons in place of the application's themed ones, so that
// a test can tell an icon from none.

#include "tebik/widgets/style/globalstyleparams.h"

#include <QPixmap>

class TestIcons : public Tebik::GlobalStyleParams::IconProvider
{
public:
    QIcon pixmapIcon(const QString &, int, const QString &) override { return filled(Qt::red); }
    QIcon svgIcon(const QString &, int, const QString &) override { return filled(Qt::blue); }
    QIcon muteIcon() override { return filled(Qt::green); }
    QIcon numberIcon(int, bool) override { return filled(Qt::gray); }

private:
    static QIcon filled(Qt::GlobalColor colour)
    {
        QPixmap pixmap(16, 16);
        pixmap.fill(colour);
        return QIcon(pixmap);
    }
};

//! Once per program: the style object keeps what it made.
inline void installTestIcons()
{
    Tebik::GlobalStyleParams *style = Tebik::GlobalStyleParams::instance();
    if (style && !style->iconProvider())
        style->applyStyle(QString(), QString(), std::make_unique<TestIcons>());
}
