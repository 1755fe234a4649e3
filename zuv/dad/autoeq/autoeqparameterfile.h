#pragma once

#include "tebik/dsp/design/autoeqconfig.h"

#include <QString>

#include <optional>

namespace Zuv {
namespace Dad {

//! The suffix of automatic-EQ parameter files.
inline QString autoEqParameterFileSuffix()
{
    return QStringLiteral("aeq");
}

/*!
 * Writes the parameter set as an automatic-EQ parameter file: a JSON
 * document whose root member "AutoEqConfig" holds the set, indented by four
 * spaces. The file is replaced only once the whole text is written; throws
 * std::runtime_error when the file cannot be opened or written, leaving any
 * old file as it was.
 */
void writeAutoEqParameterFile(const Tebik::AutoEqConfig &parameters, const QString &path);

/*!
 * The parameter set of a parameter file, read member by member whatever the
 * root member's name; none, with the warning "Auto EQ config <path> not
 * readable: <reason>", when the file is missing, is no such document, lacks
 * a member, has a member of the wrong JSON type, or has a cut-off order
 * above MaxCutOffOrder. Values are otherwise taken as they are.
 */
std::optional<Tebik::AutoEqConfig> readAutoEqParameterFile(const QString &path);

//! The largest cut-off order a file may carry, the largest the editor offers.
constexpr int MaxCutOffOrder = 16;

} // namespace Dad
} // namespace Zuv
