#pragma once

#include <QFrame>

namespace Tebik {

/*!
 * A darkened pane over its parent below a strip of topOffset pixels (less
 * where the parent is too short for the pane's contents below it). While
 * active it holds the keyboard focus and swallows the parent's shortcuts;
 * windows build their modal panels on it.
 */
class GlassOverlay : public QFrame
{
    Q_OBJECT

public:
    explicit GlassOverlay(QWidget *parent);

    void setActive(bool active);
    bool isActive() const { return mActive; }
    void setTopOffset(int offset);
    int topOffset() const { return mTopOffset; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void layoutOverParent();

    int mTopOffset = 0;
    bool mActive = false;
};

} // namespace Tebik
