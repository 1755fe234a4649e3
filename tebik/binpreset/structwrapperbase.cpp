/*
 * Turns a type's runtime name into readable text by demangling it under GNU-compatible compilers,
 * and falls back to the raw name elsewhere or when demangling fails.
 */
#include "tebik/binpreset/structwrapperbase.h"

#include <cstdlib>
#include <memory>

#if defined(__GNUG__)
#include <cxxabi.h>
#endif

namespace Tebik {

QString recordTypeName(const std::type_info &type)
{
#if defined(__GNUG__)
    int status = 0;
    // __cxa_demangle allocates the text with malloc, so the pointer frees it with std::free.
    std::unique_ptr<char, void (*)(void *)> demangled(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    if (status == 0 && demangled)
        return QString::fromLatin1(demangled.get());
#endif
    return QString::fromLatin1(type.name());
}

} // namespace Tebik
