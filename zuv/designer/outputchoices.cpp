/*
 * Converts between combo box indices and stored output numbers, which lie one apart, and fills the
 * boxes whose items follow that numbering.
 */
#include "zuv/designer/outputchoices.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QSignalBlocker>

#include <algorithm>

namespace Zuv::Designer {

QVariant mapIndexToValue(const QVariant &index)
{
    // A box with nothing chosen has index -1, which would give -2; the clamp turns it into -1, the
    // same as item 0.
    return std::max(index.toInt() - 1, -1);
}

QVariant mapValueToIndex(const QVariant &value)
{
    return value.toInt() + 1;
}

void fillOutputChoices(QComboBox *box, const QString &first, int outputs)
{
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItem(first);
    for (int k = 1; k <= outputs; ++k)
        box->addItem(QCoreApplication::translate("Zuv::Designer", "Out %1").arg(k));
}

} // namespace Zuv::Designer
