#include "zuv/designer/numberbox.h"

#include "tebik/widgets/inputs/cautiousdoublespinbox.h"

namespace Zuv::Designer {

Tebik::CautiousDoubleSpinBox *newNumberBox(QWidget *parent)
{
    auto *box = new Tebik::CautiousDoubleSpinBox(parent);
    box->setRoundsFinerDigits(true);
    // Taken once confirmed, as the delay's box takes its number: the preset each key wrote gave the box its value
    // back, which wrote the text anew under the cursor, and "2.2695" became 2.5.
    box->setKeyboardTracking(false);
    return box;
}

} // namespace Zuv::Designer
