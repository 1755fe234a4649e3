#include "tebik/widgets/inputs/cautiousspinbox.h"

#include "tebik/widgets/inputs/cautiouswheelgate.h"

#include <QWheelEvent>

namespace Tebik {

CautiousSpinBox::CautiousSpinBox(QWidget *parent)
    : QSpinBox(parent)
    , mWheelGate(new CautiousWheelGate(this, lineEdit()))
{
    setFocusPolicy(Qt::StrongFocus);
}

void CautiousSpinBox::wheelEvent(QWheelEvent *event)
{
    // Unfocused, the event stays accepted and unhandled, so the scroll area
    // under the pointer does not move either.
    if (mWheelGate->isOpen())
        QSpinBox::wheelEvent(event);
}

} // namespace Tebik
