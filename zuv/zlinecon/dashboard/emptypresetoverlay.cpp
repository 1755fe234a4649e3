/*
 * Centres one label over the overlay: equal stretches above and below share the spare height,
 * while the label's alignment centres its two lines of text.
 */
#include "zuv/zlinecon/dashboard/emptypresetoverlay.h"

#include <QLabel>
#include <QVBoxLayout>

namespace ZlineCon {

EmptyPresetOverlay::EmptyPresetOverlay(QWidget *parent)
    : Tebik::GlassOverlay(parent)
    , mLabel(new QLabel(tr("No channels configured.\nLoad DEVICE PRESET or ADD CHANNEL to get started..."), this))
{
    mLabel->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(mLabel);
    layout->addStretch();
}

} // namespace ZlineCon
