/*
 * Runs whole messages through AES by way of OpenSSL's EVP interface. The set-up call checks and
 * stores mode, direction, key and IV, and the two padded calls then build a new context from that
 * stored state, with OpenSSL's own padding turned off, and add or strip the padding bytes
 * themselves. A positive result is a byte count, 0 means there was no input, and a negative one is
 * an error code.
 */
#include "tebik/config/blockcipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>
#include <memory>
#include <vector>

namespace Tebik {

namespace {

// Mode 2 passes the check in setup() but has no cipher here, so the padded calls answer it with
// BadMode.
const EVP_CIPHER *evpCipher(int mode, int keyLengthCode)
{
    if (mode == BlockCipher::Cbc) {
        switch (keyLengthCode) {
        case BlockCipher::Key128:
            return EVP_aes_128_cbc();
        case BlockCipher::Key192:
            return EVP_aes_192_cbc();
        case BlockCipher::Key256:
            return EVP_aes_256_cbc();
        }
    } else if (mode == BlockCipher::Ecb) {
        switch (keyLengthCode) {
        case BlockCipher::Key128:
            return EVP_aes_128_ecb();
        case BlockCipher::Key192:
            return EVP_aes_192_ecb();
        case BlockCipher::Key256:
            return EVP_aes_256_ecb();
        }
    }
    return nullptr;
}

struct CtxDeleter
{
    void operator()(EVP_CIPHER_CTX *ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CtxPtr = std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter>;

// A fresh context per call: every padded call starts its chain from the IV.
CtxPtr makeContext(const EVP_CIPHER *cipher, const uchar *key, const uchar *iv, bool encipher)
{
    CtxPtr ctx(EVP_CIPHER_CTX_new());
    if (!ctx)
        return nullptr;
    if (EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key, iv, encipher ? 1 : 0) != 1)
        return nullptr;
    // Padding is ours: the block layout is part of the stored formats.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    return ctx;
}

// With padding off, OpenSSL holds back an incomplete block instead of failing. Comparing the
// written count with n turns that into an error, so n must be a multiple of 16.
bool update(EVP_CIPHER_CTX *ctx, const uchar *in, int n, uchar *out)
{
    int written = 0;
    return EVP_CipherUpdate(ctx, out, &written, in, n) == 1 && written == n;
}

} // namespace

BlockCipher::~BlockCipher()
{
    OPENSSL_cleanse(mKey.data(), mKey.size());
}

int BlockCipher::setup(int mode, int direction, const uchar *key, int keyLengthCode, const uchar *iv)
{
    // Cleared first, so a refused set-up also disables an engine that was usable before.
    mValid = false;
    if (mode < 0 || mode > 2)
        return BadMode;
    if (direction < 0 || direction > 1)
        return BadDirection;
    if (keyLengthCode < Key128 || keyLengthCode > Key256)
        return BadKeyLength;
    if (!key)
        return NullKey;

    // Codes 0, 1 and 2 give 16, 24 and 32 bytes. The whole buffer is wiped before the copy, so a
    // shorter key leaves no tail of a longer one behind it.
    const int keyBytes = 16 + 8 * keyLengthCode;
    OPENSSL_cleanse(mKey.data(), mKey.size());
    std::memcpy(mKey.data(), key, static_cast<std::size_t>(keyBytes));
    if (iv)
        std::memcpy(mIv.data(), iv, mIv.size());
    else
        mIv.fill(0);
    mMode = mode;
    mDirection = direction;
    mKeyLengthCode = keyLengthCode;
    mRounds = 10 + 2 * keyLengthCode;
    mValid = true;
    return Success;
}

int BlockCipher::encipherPadded(const uchar *in, int n, uchar *out)
{
    if (!in || n <= 0)
        return 0;
    if (!mValid)
        return NotReady;
    const EVP_CIPHER *cipher = evpCipher(mMode, mKeyLengthCode);
    if (!cipher)
        return BadMode;
    if (mDirection != Encipher)
        return NotReady;

    // For n = 20, whole is 16 and rest is 4, so twelve bytes of value 12 follow. For n = 16 the
    // rest is 0 and a full block of sixteens is added, which lets the receiver find the padding
    // every time.
    const int whole = n - n % blockSize;
    uchar last[blockSize];
    const int rest = n - whole;
    std::memcpy(last, in + whole, static_cast<std::size_t>(rest));
    std::memset(last + rest, blockSize - rest, static_cast<std::size_t>(blockSize - rest));

    const CtxPtr ctx = makeContext(cipher, mKey.data(), mIv.data(), true);
    // Both updates share one context, so in CBC mode the last block chains on from the whole
    // blocks.
    if (!ctx || (whole > 0 && !update(ctx.get(), in, whole, out)) || !update(ctx.get(), last, blockSize, out + whole))
        return NotReady;
    return whole + blockSize;
}

int BlockCipher::decipherPadded(const uchar *in, int n, uchar *out)
{
    if (!in || n <= 0)
        return 0;
    if (!mValid)
        return NotReady;
    const EVP_CIPHER *cipher = evpCipher(mMode, mKeyLengthCode);
    if (!cipher)
        return BadMode;
    if (mDirection != Decipher)
        return NotDeciphering;
    if (n % blockSize != 0)
        return BadInput;

    // Deciphered into a buffer of its own, so that out stays untouched until the padding has been
    // checked.
    std::vector<uchar> plain(static_cast<std::size_t>(n));
    const CtxPtr ctx = makeContext(cipher, mKey.data(), mIv.data(), false);
    if (!ctx || !update(ctx.get(), in, n, plain.data())) {
        OPENSSL_cleanse(plain.data(), plain.size());
        return NotReady;
    }
    const int pad = plain.back();
    // The range check also guards the index below: n is at least 16 here, so n - pad cannot be
    // negative. A last byte of 12 in a 16-byte message requires twelve trailing bytes of 12 and
    // leaves 4 plain bytes.
    bool padOk = pad >= 1 && pad <= blockSize;
    for (int i = n - pad; padOk && i < n; ++i)
        padOk = plain[static_cast<std::size_t>(i)] == pad;
    if (!padOk) {
        OPENSSL_cleanse(plain.data(), plain.size());
        return BadInput;
    }
    std::memcpy(out, plain.data(), static_cast<std::size_t>(n - pad));
    OPENSSL_cleanse(plain.data(), plain.size());
    return n - pad;
}

} // namespace Tebik
