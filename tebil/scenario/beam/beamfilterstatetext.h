#pragma once

#include <QString>

namespace Tebil {
namespace Dad {

//! The user-visible words for a beam filter state (a Tebil::Dad::FilterState value).
QString beamFilterStateText(int state);

} // namespace Dad
} // namespace Tebil
