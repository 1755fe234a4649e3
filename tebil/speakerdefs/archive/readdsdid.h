#pragma once

#include <QString>

namespace Tebik {
struct JsonObjectJP;
}

namespace Tebil {

//! How strictly an id read from a definition is checked.
enum class DsdIdCheck {
    None = 0,   //!< taken as written (after the "~." expansion)
    Local = 1,  //!< every rule but the DSD id prefix
    Global = 2, //!< every rule
};

//! "~.x" in the DSD "ab" is "ab.x"; any other value is returned unchanged.
QString expandDsdPrefix(const QString &value, const QString &dsdId);

/*!
 * Reads the id stored under \a key, expands the "~." shorthand and checks it.
 * Throws Tebik::ConfigurationErrorJP at the key's path.
 */
QString readDsdId(const Tebik::JsonObjectJP &object, const QString &key, const QString &dsdId, DsdIdCheck check);

} // namespace Tebil
