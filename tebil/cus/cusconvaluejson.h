#pragma once

#include "tebik/binpreset/cuscon/cusconctltype.h"

#include <QString>
#include <QVariant>

namespace Tebil {
namespace Cus {

/*!
 * The JSON text in which stored custom controls keep one control value: a
 * cereal JSON archive (pretty printed) whose first root member holds the
 * value. Mute and level-meter values give the empty text; every kind from 4
 * on is written as an EQ value.
 */
QString valueToJson(const QVariant &value, Tebik::CusConCtlType type);

/*!
 * Reads a text of valueToJson. A mute control gives NoState and a level
 * meter (or a kind above 4) an invalid value without reading the text.
 * Throws an exception derived from std::exception for text that is not
 * JSON, a root that is not an object, a missing member or a member of the
 * wrong JSON type.
 */
QVariant valueFromJson(const QString &text, Tebik::CusConCtlType type);

} // namespace Cus
} // namespace Tebil
