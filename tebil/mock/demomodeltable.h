#pragma once

#include <QByteArray>

namespace Tebil {

/*!
 * The crossover preset list a simulated amplifier with demo content reports:
 * a zero word and the records of the demo speakers of the maker's own
 * product line, in the layout of the crossover preset info list.
 */
QByteArray demoModelTable();

} // namespace Tebil
