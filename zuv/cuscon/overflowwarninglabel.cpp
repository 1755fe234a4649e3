#include "zuv/cuscon/overflowwarninglabel.h"

#include "tebik/widgets/style/globalstyleparams.h"
#include "tebik/widgets/style/uiscale.h"

OverflowWarningLabel::OverflowWarningLabel(QWidget *parent)
    : Tebik::PopUpExplicationIcon(parent)
{
    const int side = Tebik::UiScale::px(16);
    setPixmap(Tebik::themedIcon(QStringLiteral("warning"), 1).pixmap(side, side));
    setAlignment(Qt::AlignCenter);
}
