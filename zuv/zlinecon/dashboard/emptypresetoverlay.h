#pragma once

#include "tebik/widgets/overlays/glassoverlay.h"

class QLabel;

namespace ZlineCon {

//! Covers the controller's main tab while the device preset has no channel.
//! Showing and hiding it is the tab's.
class EmptyPresetOverlay : public Tebik::GlassOverlay
{
    Q_OBJECT

public:
    explicit EmptyPresetOverlay(QWidget *parent);

    QLabel *label() const { return mLabel; }

private:
    QLabel *mLabel;
};

} // namespace ZlineCon
