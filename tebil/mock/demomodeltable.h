#pragma once

#include <QByteArray>

namespace Tebil {

/*!
 * The crossover preset list a simulated amplifier with demo content reports:
 * a zero word and six records of invented speaker models, in the layout of
 * the crossover preset info list.
 */
QByteArray demoModelTable();

} // namespace Tebil
