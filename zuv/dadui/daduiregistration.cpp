#include "zuv/dadui/daduiregistration.h"

#include "tebil/speakerdefs/systems/dadenums.h"

#include <QMetaType>

#include <mutex>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initDaduiResources()
{
    Q_INIT_RESOURCE(dadui);
}

namespace Zuv {
namespace Dad {

void registerDaduiLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] {
        initDaduiResources();
        qRegisterMetaType<Tebil::Dad::UiMode>("Tebil::Dad::UiMode");
    });
}

} // namespace Dad
} // namespace Zuv
