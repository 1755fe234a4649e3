#pragma once

#include <QIcon>
#include <QLabel>

namespace Tebik {

//! An icon that shows its Active look under the mouse and reports clicks.
class ClickableIcon : public QLabel
{
    Q_OBJECT

public:
    ClickableIcon(const QIcon &icon, const QSize &size, QWidget *parent = nullptr);

    QSize sizeHint() const override { return mSize; }
    bool isHovered() const { return mHovered; }

Q_SIGNALS:
    void clicked();

protected:
#if QT_VERSION >= QT_VERSION_CHECK(6, 0, 0)
    void enterEvent(QEnterEvent *event) override;
#else
    void enterEvent(QEvent *event) override;
#endif
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QIcon mIcon;
    QSize mSize;
    bool mHovered = false;
};

} // namespace Tebik
