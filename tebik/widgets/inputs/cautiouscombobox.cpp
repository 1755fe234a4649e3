#include "tebik/widgets/inputs/cautiouscombobox.h"

#include "tebik/widgets/inputs/cautiouswheelgate.h"

#include <QWheelEvent>

namespace Tebik {

CautiousComboBox::CautiousComboBox(QWidget *parent)
    : QComboBox(parent)
    , mWheelGate(new CautiousWheelGate(this))
{
    setFocusPolicy(Qt::StrongFocus);
}

void CautiousComboBox::wheelEvent(QWheelEvent *event)
{
    // Unfocused, the event stays accepted and unhandled, so the scroll area
    // under the pointer does not move either.
    if (mWheelGate->isOpen())
        QComboBox::wheelEvent(event);
}

} // namespace Tebik
