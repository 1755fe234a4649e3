#pragma once

#include <QtGlobal>

#include <array>

namespace Tebik {

/*!
 * AES engine (FIPS 197) in ECB or CBC mode with PKCS#7 padding, on top of the
 * crypto library. Each padded call starts its chain from the set-up IV, so one
 * engine can be reused for several independent messages.
 *
 * Results follow the error codes below; nothing throws.
 */
class BlockCipher
{
public:
    enum Mode { Ecb = 0, Cbc = 1 };
    enum Direction { Encipher = 0, Decipher = 1 };
    //! keyLengthCode: 0 = 16-byte key, 1 = 24-byte key, 2 = 32-byte key.
    enum KeyLengthCode { Key128 = 0, Key192 = 1, Key256 = 2 };

    enum Result {
        Success = 0,
        BadMode = -1,
        BadDirection = -2,
        BadKeyLength = -3,
        NullKey = -4,
        NotReady = -5,
        NotDeciphering = -6,
        BadInput = -7,
    };

    static constexpr int blockSize = 16;

    BlockCipher() = default;
    ~BlockCipher();
    BlockCipher(const BlockCipher &) = delete;
    BlockCipher &operator=(const BlockCipher &) = delete;

    //! 0 on success; the engine is usable only after a successful set-up. A
    //! null \a iv means 16 zero bytes.
    int setup(int mode, int direction, const uchar *key, int keyLengthCode, const uchar *iv);

    //! Writes 16 * (n / 16 + 1) bytes to \a out and returns that count; 0 for
    //! no input (nothing written).
    int encipherPadded(const uchar *in, int n, uchar *out);

    //! Deciphers \a n bytes (a multiple of 16), checks and strips the padding
    //! and writes only the plain bytes to \a out (at most n - 1). Returns the
    //! plain length; 0 for no input.
    int decipherPadded(const uchar *in, int n, uchar *out);

    bool isValid() const { return mValid; }
    int rounds() const { return mRounds; }

private:
    bool mValid = false;
    int mMode = Ecb;
    int mDirection = Encipher;
    int mKeyLengthCode = Key128;
    int mRounds = 0;
    std::array<uchar, blockSize> mIv{};
    std::array<uchar, 32> mKey{};
};

} // namespace Tebik
