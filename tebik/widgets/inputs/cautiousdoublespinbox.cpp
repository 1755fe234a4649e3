#include "tebik/widgets/inputs/cautiousdoublespinbox.h"

#include "tebik/widgets/inputs/cautiouswheelgate.h"

#include <QWheelEvent>

namespace Tebik {

CautiousDoubleSpinBox::CautiousDoubleSpinBox(QWidget *parent)
    : QDoubleSpinBox(parent)
    , mWheelGate(new CautiousWheelGate(this, lineEdit()))
{
    setFocusPolicy(Qt::StrongFocus);
}

void CautiousDoubleSpinBox::wheelEvent(QWheelEvent *event)
{
    // Unfocused, the event stays accepted and unhandled, so the scroll area
    // under the pointer does not move either.
    if (mWheelGate->isOpen())
        QDoubleSpinBox::wheelEvent(event);
}

} // namespace Tebik
