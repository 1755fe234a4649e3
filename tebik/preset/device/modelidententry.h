#pragma once

#include <QByteArray>
#include <QString>

#include <array>

namespace Tebik {

//! The model ident entry (tag 4) of a component description blob, 50 bytes
//! including its two head bytes; multi-byte fields are little-endian.
struct ModelIdentEntry
{
    static constexpr int Tag = 4;
    static constexpr int Size = 50;
    static constexpr int NameSize = 24;
    static constexpr int SerialTextSize = 18;

    std::array<quint8, Size> bytes{};

    //! The entry the program writes to give a component a new model name and
    //! id: everything else zero. The name is cut to 24 Latin-1 bytes.
    static ModelIdentEntry forUpload(const QString &modelName, quint16 modelId);
    //! At most 50 bytes of raw copied into a zeroed record.
    static ModelIdentEntry fromBytes(const QByteArray &raw);

    int tag() const { return bytes[0]; }
    int length() const { return bytes[1]; }
    //! Latin-1 up to the first NUL, at most 24 characters.
    QString modelName() const;
    quint16 modelId() const;
    quint16 vendorSerialFlags() const;
    bool hasNumericVendorSerial() const { return (vendorSerialFlags() & 1) != 0; }
    quint16 numericVendorSerial() const;
    QString vendorSerialText() const;

    QByteArray toByteArray() const;
};

} // namespace Tebik
