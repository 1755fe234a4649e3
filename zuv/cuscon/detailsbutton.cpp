#include "zuv/cuscon/detailsbutton.h"

#include "tebik/widgets/style/globalstyleparams.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>

DetailsButton::DetailsButton(QWidget *parent)
    : Tebik::PlotControl(BottomRight, parent)
    , mButton(new QPushButton(tr("Details"), this))
{
    mButton->setCheckable(true);
    // The checked image points back: the column closes again.
    mButton->setIcon(Tebik::themedIcon(QStringLiteral("chevron-right"), 0, QStringLiteral("chevron-left")));
    mButton->setLayoutDirection(Qt::RightToLeft);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mButton);
    adjustSize();
    reposition();
    connect(mButton, &QPushButton::toggled, this, &DetailsButton::toggled);
}

bool DetailsButton::event(QEvent *event)
{
    // No layout places this control: when a window's style sheet changes the button's font,
    // it sizes itself anew and keeps its corner.
    const bool handled = Tebik::PlotControl::event(event);
    if (event->type() == QEvent::LayoutRequest) {
        adjustSize();
        reposition();
    }
    return handled;
}
