#include "zuv/designer/numberbox.h"

#include "tebik/widgets/inputs/cautiousdoublespinbox.h"

namespace Zuv::Designer {

Tebik::CautiousDoubleSpinBox *newNumberBox(QWidget *parent)
{
    auto *box = new Tebik::CautiousDoubleSpinBox(parent);
    box->setRoundsFinerDigits(true);
    return box;
}

} // namespace Zuv::Designer
