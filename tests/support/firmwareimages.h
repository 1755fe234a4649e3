#pragma once
// Bootloader images enciphered the way the shipped ones are made, for the
// tests of the programs that link the configuration library.

#include "tebik/config/blockcipher.h"
#include "tebik/config/firmwarerepositoryuniversal.h"

#include <QByteArray>

namespace ZuvTest {

//! Head, flags, filler, the marker (also the IV) and the AES-256-CBC cipher text of \a plain.
inline QByteArray encipheredImage(const QByteArray &plain, const QByteArray &key,
                                  const QByteArray &head = "BLHEAD7x", quint8 flagsLow = 0)
{
    QByteArray file = head;
    file.append(char(flagsLow)).append('\0');
    file.append(QByteArray(6, '\x5a'));
    const QByteArray marker = Tebil::FirmwareRepositoryUniversal::bootloaderMarker();
    file.append(marker);
    QByteArray cipher(plain.size() + 16, '\0');
    Tebik::BlockCipher engine;
    engine.setup(Tebik::BlockCipher::Cbc, Tebik::BlockCipher::Encipher, reinterpret_cast<const uchar *>(key.constData()),
                 Tebik::BlockCipher::Key256, reinterpret_cast<const uchar *>(marker.constData()));
    const int n = engine.encipherPadded(reinterpret_cast<const uchar *>(plain.constData()), plain.size(),
                                        reinterpret_cast<uchar *>(cipher.data()));
    cipher.truncate(n);
    return file + cipher;
}

} // namespace ZuvTest
