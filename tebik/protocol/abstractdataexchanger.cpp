#include "tebik/protocol/abstractdataexchanger.h"

namespace Tebik {

AbstractDataExchanger::~AbstractDataExchanger() = default;

} // namespace Tebik
