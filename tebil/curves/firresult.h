#pragma once

#include <QMetaType>
#include <QString>
#include <memory>

namespace Tebik {
class FirFilter;
}

namespace Tebil {

//! A designed FIR crossing from a pool task to the GUI thread; a failed design carries its message instead.
struct FirResult
{
    std::shared_ptr<Tebik::FirFilter> filter;
    QString error;
};

} // namespace Tebil

Q_DECLARE_METATYPE(Tebil::FirResult)
