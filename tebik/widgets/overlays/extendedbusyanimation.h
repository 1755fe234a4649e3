#pragma once

#include "tebik/widgets/overlays/centredoverlay.h"

class QLabel;
class QMovie;

namespace Tebik {

//! A busy indicator with a caption above the animation, centred over its
//! parent like BusyAnimation.
class ExtendedBusyAnimation : public CentredOverlay
{
    Q_OBJECT

public:
    ExtendedBusyAnimation(const QString &animationFile, QWidget *parent);

    void setBusy(bool busy);
    bool isBusy() const;
    //! A visible indicator centres itself again: the caption may change its size.
    void setText(const QString &text);
    QString text() const;

private:
    QMovie *mMovie;
    QLabel *mCaption;
    QLabel *mMovieLabel;
};

} // namespace Tebik
