/*
 * Looks both names up at each call, so a translator installed later still counts.
 */
#include "zuv/app/productname.h"

#include <QCoreApplication>

namespace Zuv {

QString productDisplayName()
{
    return QCoreApplication::translate("Config", "Brenholt Tarvos");
}

QString dadDisplayName()
{
    return QCoreApplication::translate("Config::Dad", "DAD");
}

} // namespace Zuv
