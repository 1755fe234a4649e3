#pragma once

#include <QMap>
#include <QString>

namespace Tebil {

//! Supplies the brand map written into device definition data exports.
class BrandMapSource
{
public:
    virtual ~BrandMapSource() = default;
    //! Brand key text to brand value text, ordered by key.
    virtual QMap<QString, QString> brandMap() const = 0;
};

} // namespace Tebil
