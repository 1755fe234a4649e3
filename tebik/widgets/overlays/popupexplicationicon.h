#pragma once

#include <QLabel>
#include <QPointer>

namespace Tebik {

/*!
 * A small icon that opens an explanation pop-up below itself when clicked
 * and closes it on a second click, on a click elsewhere in its window, or
 * when it is hidden or moved. The open pop-up follows its window.
 */
class PopUpExplicationIcon : public QLabel
{
    Q_OBJECT

public:
    PopUpExplicationIcon(const QPixmap &pixmap, QWidget *parent);
    explicit PopUpExplicationIcon(QWidget *parent);
    ~PopUpExplicationIcon() override;

    //! Rich text is allowed.
    void setText(const QString &text);
    QLabel *popUp() const { return mPopUp; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void placePopUp();
    void closePopUp();

    QPointer<QWidget> mWindow;
    QPointer<QLabel> mPopUp;
};

} // namespace Tebik
