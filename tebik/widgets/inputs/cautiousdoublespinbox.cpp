#include "tebik/widgets/inputs/cautiousdoublespinbox.h"

#include <QWheelEvent>

namespace Tebik {

CautiousDoubleSpinBox::CautiousDoubleSpinBox(QWidget *parent)
    : QDoubleSpinBox(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void CautiousDoubleSpinBox::wheelEvent(QWheelEvent *event)
{
    // Unfocused, the event stays accepted and unhandled, so the scroll area
    // under the pointer does not move either.
    if (hasFocus())
        QDoubleSpinBox::wheelEvent(event);
}

} // namespace Tebik
