/*
 * Defines the virtual destructor through which implementations are destroyed by base pointer.
 */
#include "tebik/device/devicenotificationprocessor.h"

namespace Tebik {

DeviceNotificationProcessor::~DeviceNotificationProcessor() = default;

} // namespace Tebik
