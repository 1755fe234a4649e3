#pragma once

class QWidget;

namespace Tebik {
class CautiousDoubleSpinBox;
}

namespace Zuv::Designer {

/*!
 * A number box as the Designer's tabs and plots make them: digits typed past
 * its decimals round the number ("2.2695" in a box of two decimals is 2.27),
 * as a value read off a measurement or a data sheet often has more of them.
 */
Tebik::CautiousDoubleSpinBox *newNumberBox(QWidget *parent);

} // namespace Zuv::Designer
