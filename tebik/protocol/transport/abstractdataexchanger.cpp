#include "tebik/protocol/transport/abstractdataexchanger.h"

namespace Tebik {

AbstractDataExchanger::~AbstractDataExchanger() = default;

} // namespace Tebik
