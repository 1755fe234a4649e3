#include "tebik/config/abstractbootloaderrepository.h"

namespace Tebik {

AbstractBootloaderRepository::~AbstractBootloaderRepository() = default;

} // namespace Tebik
