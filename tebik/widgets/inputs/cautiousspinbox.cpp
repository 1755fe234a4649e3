#include "tebik/widgets/inputs/cautiousspinbox.h"

#include <QWheelEvent>

namespace Tebik {

CautiousSpinBox::CautiousSpinBox(QWidget *parent)
    : QSpinBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void CautiousSpinBox::wheelEvent(QWheelEvent *event)
{
    // Unfocused, the event stays accepted and unhandled, so the scroll area
    // under the pointer does not move either.
    if (hasFocus())
        QSpinBox::wheelEvent(event);
}

} // namespace Tebik
