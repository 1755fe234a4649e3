#pragma once

#include "tebik/preset/util/exception.h"

#include <QString>

namespace Tebil {

//! Stored scenario rows that cannot become objects: "Found inconsistent project data: <detail>".
class ScenarioDataInconsistency : public Tebik::Exception
{
public:
    explicit ScenarioDataInconsistency(const QString &detail);
};

} // namespace Tebil
