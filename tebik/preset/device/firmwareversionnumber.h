#pragma once

#include <QMetaType>
#include <QString>

#include <tuple>

namespace Tebik {

//! Firmware version major.minor.patch.build; major -1 marks an invalid version.
struct FirmwareVersionNumber
{
    int major = -1;
    int minor = -1;
    int patch = -1;
    int build = -1;

    FirmwareVersionNumber() = default;
    FirmwareVersionNumber(int major, int minor, int patch, int build)
        : major(major), minor(minor), patch(patch), build(build)
    {
    }
    //! From the device's word: major in the top byte, build in the lowest.
    explicit FirmwareVersionNumber(quint32 word);

    //! "a.b.c.d"; any other form, or a part that is not a number, gives an invalid version.
    static FirmwareVersionNumber fromString(const QString &text);

    bool isValid() const { return major != -1; }
    quint32 toUInt() const;
    //! "2.1.0.17"
    QString toPlainString() const;
    //! The plain form with "-DEV" for builds from 128 and "-beta" for 100 to 127.
    QString toString() const;

    bool operator==(const FirmwareVersionNumber &o) const { return tied() == o.tied(); }
    bool operator!=(const FirmwareVersionNumber &o) const { return tied() != o.tied(); }
    bool operator<(const FirmwareVersionNumber &o) const { return tied() < o.tied(); }
    bool operator<=(const FirmwareVersionNumber &o) const { return tied() <= o.tied(); }
    bool operator>(const FirmwareVersionNumber &o) const { return tied() > o.tied(); }
    bool operator>=(const FirmwareVersionNumber &o) const { return tied() >= o.tied(); }

private:
    std::tuple<int, int, int, int> tied() const { return std::make_tuple(major, minor, patch, build); }
};

} // namespace Tebik

Q_DECLARE_METATYPE(Tebik::FirmwareVersionNumber)
