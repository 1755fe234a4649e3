#pragma once

#include <Qt>

namespace ZlineCon {

/*!
 * Item and header roles of the line controller's routing tables (output
 * configuration, input mix). The routing table delegate and header paint any
 * model that answers them.
 */
enum RoutingRole {
    //! Cell, int: 0 free, 1 taken, 2 taken and in conflict.
    AssignmentStateRole = Qt::UserRole,
    //! Cell, int: 0 not hovered, 1 in the hovered group, 2 the hovered cell.
    HoverRole = Qt::UserRole + 1,
    //! Vertical header, QString: the 1-based outputs of the channel joined by "/".
    OutputsTextRole = Qt::UserRole + 2,
    //! Vertical header, bool: the row is not the one in focus.
    DimmedRole = Qt::UserRole + 3,
};

} // namespace ZlineCon
