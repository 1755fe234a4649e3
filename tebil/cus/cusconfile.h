#pragma once

#include "tebik/binpreset/cuscon/cusconvalues.h"
#include "tebik/device/cuscon/cuscondefinition.h"

#include <QString>

#include <memory>

namespace Tebil {
namespace Cus {

//! The suffix of custom-controller files, without the dot.
constexpr char customControllerSuffix[] = "tvcd";

//! What a custom-controller file held. Destroying it destroys the values first.
struct CusConFile
{
    //! Null when the file could not be read.
    std::unique_ptr<Tebik::CusConDefinition> definition;
    //! Null when the file holds no readable values.
    std::unique_ptr<Tebik::CusConValues> values;
};

/*!
 * Writes the definition and, when values is not null, the values as one
 * pretty-printed cereal JSON document ("CusConDefinition", "CusConValues").
 * The target is replaced only when the whole document was written. Throws an
 * exception derived from std::exception when the file cannot be written or a
 * value's kind is not one of the five kinds of controls.
 */
void writeCusConFile(const Tebik::CusConDefinition &definition, const Tebik::CusConValues *values,
                     const QString &path);

/*!
 * Reads a file of writeCusConFile; throws nothing. A file that cannot be read
 * as a definition, or whose values do not fit its definition, gives neither
 * member (with a warning); a definition without readable values gives the
 * definition alone (with a debug line).
 */
CusConFile readCusConFile(const QString &path);

} // namespace Cus
} // namespace Tebil
