#pragma once

#include <QLabel>

class QMovie;

namespace Tebik {

/*!
 * An animated busy indicator centred over its parent while the parent cannot
 * be used. It follows the parent's resizes even while hidden, so it is in
 * place whenever it is shown.
 */
class BusyAnimation : public QLabel
{
    Q_OBJECT

public:
    //! \a animationFile is a GIF, usually ":/styled-busy.gif".
    BusyAnimation(const QString &animationFile, QWidget *parent);

    void setBusy(bool busy);
    bool isBusy() const;

    //! Moves \a widget to the middle of its parent.
    static void centreInParent(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMovie *mMovie;
};

} // namespace Tebik
