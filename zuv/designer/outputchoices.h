#pragma once

// What the channel editors' combo boxes share: item 0 stands for "no output"
// (-1), item k for output k - 1.

#include <QString>
#include <QVariant>

class QComboBox;

namespace Zuv::Designer {

//! The stored value of a combo box index: index - 1, never below -1.
QVariant mapIndexToValue(const QVariant &index);
//! The combo box index of a stored value: value + 1.
QVariant mapValueToIndex(const QVariant &value);
//! Refills \a box with \a first and "Out 1" to "Out n", its signals blocked.
void fillOutputChoices(QComboBox *box, const QString &first, int outputs);

} // namespace Zuv::Designer
