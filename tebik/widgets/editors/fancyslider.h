#pragma once

#include <QColor>
#include <QSlider>

#include <optional>

namespace Tebik {

/*!
 * A slider with an optional coloured marker band at a second value, and for
 * vertical sliders an optional sum marker: an arrow left of the groove and
 * a sigma right of it. The style sheet sets the marker colour.
 */
class FancySlider : public QSlider
{
    Q_OBJECT
    Q_PROPERTY(int markerWidth READ markerWidth WRITE setMarkerWidth)
    Q_PROPERTY(QColor markerColor READ markerColor WRITE setMarkerColor NOTIFY markerColorChanged)
    Q_PROPERTY(int arrowHeight READ arrowHeight WRITE setArrowHeight)
    Q_PROPERTY(int arrowWidth READ arrowWidth WRITE setArrowWidth)
    Q_PROPERTY(int arrowPad READ arrowPad WRITE setArrowPad)
    Q_PROPERTY(int textPad READ textPad WRITE setTextPad)

public:
    explicit FancySlider(QWidget *parent = nullptr);
    explicit FancySlider(Qt::Orientation orientation, QWidget *parent = nullptr);

    //! Repaints only when the marker appears, goes or moves.
    void setMarker(std::optional<int> marker);
    std::optional<int> marker() const { return mMarker; }
    void setSumMarkerVisible(bool visible) { mSumMarkerVisible = visible; }
    bool isSumMarkerVisible() const { return mSumMarkerVisible; }

    //! Pixels between the groove's right edge and the widget's, for labels
    //! that line up with the groove.
    int grooveRightMargin() const;

    int markerWidth() const { return mMarkerWidth; }
    void setMarkerWidth(int width) { mMarkerWidth = width; }
    QColor markerColor() const { return mMarkerColor; }
    void setMarkerColor(const QColor &colour) { mMarkerColor = colour; }
    int arrowHeight() const { return mArrowHeight; }
    void setArrowHeight(int height) { mArrowHeight = height; }
    int arrowWidth() const { return mArrowWidth; }
    void setArrowWidth(int width) { mArrowWidth = width; }
    int arrowPad() const { return mArrowPad; }
    void setArrowPad(int pad) { mArrowPad = pad; }
    int textPad() const { return mTextPad; }
    void setTextPad(int pad) { mTextPad = pad; }

Q_SIGNALS:
    //! Declared for the property system; writes do not emit it.
    void markerColorChanged(QColor val);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<int> mMarker;
    bool mSumMarkerVisible = false;
    int mMarkerWidth = 5;
    QColor mMarkerColor{Qt::black};
    int mArrowHeight = 6;
    int mArrowWidth = 4;
    int mArrowPad = 2;
    int mTextPad = 2;
};

} // namespace Tebik
