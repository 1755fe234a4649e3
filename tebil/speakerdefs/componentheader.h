#pragma once

#include <QString>
#include <QStringList>

namespace Tebik {
struct JsonObjectJP;
}

namespace Tebil {

//! A rigging frame of a speaker definition ("frames").
class ComponentHeader
{
public:
    ComponentHeader() = default;
    //! Reads one entry of "frames"; throws the Tebik::ConfigurationError family.
    ComponentHeader(const Tebik::JsonObjectJP &entry, const QString &dsdId, const QString &id,
                    const QString &archivePath);

    const QString &id() const { return mId; }
    const QString &dsdId() const { return mDsdId; }
    //! Archive entries the frame's information refers to.
    QStringList referencedFiles() const;

private:
    QString mId;
    QString mDsdId;
};

} // namespace Tebil
