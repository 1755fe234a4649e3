#include "zuv/cuscon/detailsbutton.h"

#include "tebik/widgets/style/globalstyleparams.h"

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
