#pragma once

#include <QObject>

namespace Tebik {
Q_NAMESPACE

//! How the children of a tree item changed.
enum ChangeType {
    Add = 0,    //!< one child was added
    Remove = 1, //!< one child was removed
    Other = 2,  //!< children were inserted, reset, replaced, reordered or resized
};
Q_ENUM_NS(ChangeType)

} // namespace Tebik
