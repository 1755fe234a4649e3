/*
 * Builds the exception's message by putting the detail behind a fixed prefix.
 */
#include "tebil/scenario/file/scenariodatainconsistency.h"

namespace Tebil {

ScenarioDataInconsistency::ScenarioDataInconsistency(const QString &detail)
    : Tebik::Exception(QStringLiteral("Found inconsistent project data: %1").arg(detail))
{
}

} // namespace Tebil
