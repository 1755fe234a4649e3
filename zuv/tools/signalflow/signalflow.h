#pragma once

// The vocabulary of the signal-flow diagrams: what a box stands for and how
// it looks at the moment.

#include <QMetaType>
#include <QObject>

#include <utility>

namespace SignalFlow {
Q_NAMESPACE

//! The kinds of component a diagram shows; the index of an id says which one.
enum ComponentType {
    NoComponent = 0, //!< nothing selected; index 0
    Input = 1,       //!< the input box; index always 0
    InputEq = 2,     //!< the master/room EQ of an input; input index
    Crossover = 3,   //!< output index
    ChannelEq = 4,   //!< the channel EQ and delay of an output; output index
    Limiter = 5,     //!< output index
    Output = 6,      //!< an output channel as a whole (channel EQ and speaker box); output index
};
Q_ENUM_NS(ComponentType)

enum ElementState { Idle = 0, Hovered = 1, Active = 2 };
Q_ENUM_NS(ElementState)

/*!
 * The kind and the index of a component. Its meta-type name, which queued
 * connections look up, is "std::pair<SignalFlow::ComponentType,int>".
 */
using ComponentId = std::pair<ComponentType, int>;

//! Registers ComponentId and ElementState for queued signals and the diagrams' icons; idempotent.
void registerMetaTypes();

} // namespace SignalFlow
