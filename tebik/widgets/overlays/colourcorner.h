#pragma once

#include <QColor>
#include <QWidget>

namespace Tebik {

//! A decorative triangle in the top-left corner, fading from its colour.
class ColourCorner : public QWidget
{
    Q_OBJECT

public:
    explicit ColourCorner(QWidget *parent = nullptr);

    QColor colour() const { return mColour; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor mColour{Qt::red};
};

} // namespace Tebik
