#pragma once

#include "tebik/widgets/overlays/centredoverlay.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace Tebik {

//! A progress panel with caption and "Cancel" button, centred over its parent.
class ProgressAnimation : public CentredOverlay
{
    Q_OBJECT

public:
    explicit ProgressAnimation(QWidget *parent);

    //! Shows the panel with an empty bar above its siblings, or hides it.
    void setRunning(bool running);
    void setText(const QString &text);
    //! A fraction from 0 to 1; a negative one shows a busy bar without value.
    void setProgress(double fraction);

    QProgressBar *progressBar() const { return mBar; }
    QPushButton *cancelButton() const { return mCancel; }
    QLabel *caption() const { return mCaption; }

Q_SIGNALS:
    void cancelRequested();

private:
    QLabel *mCaption;
    QProgressBar *mBar;
    QPushButton *mCancel;
};

} // namespace Tebik
