#include "tebik/protocol/abstractdevicecommandfactory.h"

namespace Tebik {

AbstractDeviceCommandFactory::~AbstractDeviceCommandFactory() = default;

} // namespace Tebik
