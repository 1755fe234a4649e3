#pragma once
// Used by the ThreadSanitizer build's hand-offs only (tsaneventhandoff.cpp,
// tsanpoolhandoff.cpp).
//
// Qt binds the calls it makes to its own functions inside each library, so a
// definition in the program takes the place of a Qt function only for calls
// from the program. To see a hand-off that happens inside Qt, the function
// itself is diverted, while the program has no other thread: its first
// instructions become a jump to a stub next to the library, which jumps to
// the hook; what it returns runs the moved instructions and goes on behind
// them. Or one call inside another Qt function is sent to the hook. Only
// instructions that do not depend on where they are may be moved, and no
// branch may lead into them; anything else stops the program at its start
// with the reason, rather than let it run with hand-offs the sanitizer does
// not see.

#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace TsanDivert {

[[noreturn]] inline void refuse(const char *what, const char *why)
{
    std::fprintf(stderr, "ThreadSanitizer hand-offs: cannot divert %s: %s\n", what, why);
    std::abort();
}

//! A function of a loaded library with its length.
struct Function
{
    unsigned char *code;
    std::size_t size;
};

inline bool loaded(const char *library)
{
    return ::dlopen(library, RTLD_NOW | RTLD_NOLOAD) != nullptr;
}

inline Function function(const char *library, const char *mangled)
{
    void *handle = ::dlopen(library, RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        refuse(mangled, "its library is not loaded");
    void *address = ::dlsym(handle, mangled);
    Dl_info info;
    void *entry = nullptr;
    if (!address || !::dladdr1(address, &info, &entry, RTLD_DL_SYMENT) || !entry)
        refuse(mangled, "no such function in its library");
    return {static_cast<unsigned char *>(address), std::size_t(static_cast<const ElfW(Sym) *>(entry)->st_size)};
}

/*!
 * The length of the instruction at code when it may be moved (a push, or an
 * operation on registers and memory that reads no address relative to
 * itself), else 0.
 */
inline int movableLength(const unsigned char *code)
{
    int at = (code[0] & 0xF0) == 0x40 ? 1 : 0; // REX
    const unsigned char op = code[at];
    if (op >= 0x50 && op <= 0x57)
        return at + 1;
    int immediate = 0;
    switch (op) {
    case 0x01: case 0x03: case 0x29: case 0x2B: case 0x31: case 0x33: case 0x39: case 0x3B:
    case 0x85: case 0x89: case 0x8B: case 0x8D:
        break;
    case 0x83: case 0xC1:
        immediate = 1;
        break;
    case 0x81:
        immediate = 4;
        break;
    default:
        return 0;
    }
    const unsigned char modrm = code[at + 1];
    const int mod = modrm >> 6;
    const int rm = modrm & 7;
    if (mod == 0 && rm == 5)
        return 0; // relative to the instruction
    int length = at + 2;
    if (mod != 3 && rm == 4) {
        if (mod == 0 && (code[length] & 7) == 5)
            length += 4;
        ++length; // SIB
    }
    if (mod == 1)
        length += 1;
    else if (mod == 2)
        length += 4;
    return length + immediate;
}

//! Whether some branch of the function may lead into [from, to) of its code.
inline bool branchesInto(const Function &f, std::size_t from, std::size_t to)
{
    // Every byte is looked at as the start of a branch: some are none, so this may refuse a function it
    // could divert, never the other way round.
    const auto inside = [&](std::size_t i, std::int64_t next, std::int64_t offset) {
        const std::int64_t target = std::int64_t(i) + next + offset;
        return target > std::int64_t(from) && target < std::int64_t(to);
    };
    for (std::size_t i = 0; i + 1 < f.size; ++i) {
        const unsigned char b = f.code[i];
        if ((b == 0xEB || (b >= 0x70 && b <= 0x7F)) && inside(i, 2, static_cast<signed char>(f.code[i + 1])))
            return true;
        std::int32_t offset;
        if ((b == 0xE9 || b == 0xE8) && i + 5 <= f.size) {
            std::memcpy(&offset, f.code + i + 1, 4);
            if (inside(i, 5, offset))
                return true;
        }
        if (b == 0x0F && f.code[i + 1] >= 0x80 && f.code[i + 1] <= 0x8F && i + 6 <= f.size) {
            std::memcpy(&offset, f.code + i + 2, 4);
            if (inside(i, 6, offset))
                return true;
        }
    }
    return false;
}

//! Room for stubs within reach of a 32-bit jump from near, one page at a time.
inline unsigned char *stubRoom(const void *near, std::size_t bytes)
{
    static unsigned char *room = nullptr;
    static std::size_t used = 0;
    static const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    const auto reach = [&](const unsigned char *p) {
        const std::int64_t distance = reinterpret_cast<std::intptr_t>(p) - reinterpret_cast<std::intptr_t>(near);
        return distance > -(std::int64_t(1) << 30) && distance < (std::int64_t(1) << 30);
    };
    if (room && used + bytes <= page && reach(room)) {
        used += bytes;
        return room + used - bytes;
    }
    const std::uintptr_t base = reinterpret_cast<std::uintptr_t>(near) & ~std::uintptr_t(page - 1);
    for (std::uintptr_t distance = 16 * page; distance < (std::uintptr_t(1) << 29); distance += 16 * page) {
        for (const std::uintptr_t hint : {base - distance, base + distance}) {
            void *p = ::mmap(reinterpret_cast<void *>(hint), page, PROT_READ | PROT_WRITE | PROT_EXEC,
                             MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
            if (p != MAP_FAILED) {
                room = static_cast<unsigned char *>(p);
                used = bytes;
                return room;
            }
        }
    }
    return nullptr;
}

//! jmp qword ptr [rip + 0], followed by the address it jumps to.
constexpr int FarJumpSize = 14;

inline void writeFarJump(unsigned char *at, const void *to)
{
    const unsigned char jump[6] = {0xFF, 0x25, 0, 0, 0, 0};
    std::memcpy(at, jump, 6);
    std::memcpy(at + 6, &to, sizeof to);
}

//! Not instrumented: the sanitizer's shadow of a library's code is read-only.
__attribute__((no_sanitize("thread"))) inline void patch(unsigned char *at, const unsigned char *bytes, int count)
{
    static const std::size_t page = std::size_t(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = reinterpret_cast<std::uintptr_t>(at) & ~std::uintptr_t(page - 1);
    const std::uintptr_t end = (reinterpret_cast<std::uintptr_t>(at) + count + page - 1) & ~std::uintptr_t(page - 1);
    if (::mprotect(reinterpret_cast<void *>(first), end - first, PROT_READ | PROT_WRITE | PROT_EXEC) != 0)
        refuse("Qt's code", "it cannot be written");
    volatile unsigned char *target = at;
    for (int i = 0; i < count; ++i)
        target[i] = bytes[i];
    if (::mprotect(reinterpret_cast<void *>(first), end - first, PROT_READ | PROT_EXEC) != 0)
        refuse("Qt's code", "it cannot be made executable again");
}

//! A 32-bit relative jump or call from at to to.
inline void relative(unsigned char opcode, unsigned char *at, const unsigned char *to, const char *what)
{
    const std::int64_t offset = reinterpret_cast<std::intptr_t>(to) - reinterpret_cast<std::intptr_t>(at + 5);
    if (offset < INT32_MIN || offset > INT32_MAX)
        refuse(what, "no room for its stub nearby");
    unsigned char bytes[5] = {opcode};
    const auto offset32 = std::int32_t(offset);
    std::memcpy(bytes + 1, &offset32, 4);
    patch(at, bytes, 5);
}

/*!
 * Sends every call of the function to hook, from inside its library as from
 * anywhere else, and returns what runs the function's own code.
 */
template<typename Signature>
Signature divert(const Function &f, const char *what, Signature hook)
{
    int moved = 0;
    while (moved < 5) {
        const int length = movableLength(f.code + moved);
        if (length == 0)
            refuse(what, "its first instructions cannot be moved");
        moved += length;
    }
    if (branchesInto(f, 0, std::size_t(moved)))
        refuse(what, "a branch leads into its first instructions");
    // The stub: a jump to the hook, then the moved instructions and a jump back behind them.
    unsigned char *stub = stubRoom(f.code, std::size_t(2 * FarJumpSize + moved));
    if (!stub)
        refuse(what, "no room for its stub nearby");
    writeFarJump(stub, reinterpret_cast<const void *>(hook));
    unsigned char *original = stub + FarJumpSize;
    std::memcpy(original, f.code, std::size_t(moved));
    writeFarJump(original + moved, f.code + moved);
    relative(0xE9, f.code, stub, what);
    return reinterpret_cast<Signature>(original);
}

/*!
 * Sends the calls of callee made inside caller to hook; callee itself stays
 * as it is, for the hook to call. At least one such call must be found.
 */
template<typename Signature>
void divertCalls(const Function &caller, const unsigned char *callee, const char *what, Signature hook)
{
    unsigned char *stub = nullptr;
    int found = 0;
    for (std::size_t i = 0; i + 5 <= caller.size; ++i) {
        std::int32_t offset;
        std::memcpy(&offset, caller.code + i + 1, 4);
        if (caller.code[i] != 0xE8 || caller.code + i + 5 + offset != callee)
            continue;
        if (!stub) {
            stub = stubRoom(caller.code, FarJumpSize);
            if (!stub)
                refuse(what, "no room for its stub nearby");
            writeFarJump(stub, reinterpret_cast<const void *>(hook));
        }
        relative(0xE8, caller.code + i, stub, what);
        ++found;
        i += 4;
    }
    if (found == 0)
        refuse(what, "the call is not where it was");
}

} // namespace TsanDivert
