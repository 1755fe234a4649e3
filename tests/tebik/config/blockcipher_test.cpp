/*
 * Checks BlockCipher against published AES vectors and pins down the result codes its callers see.
 * An engine is set up once for a mode and a direction, and then enciphers or deciphers whole
 * padded messages into a buffer the caller supplies. The vector tests run a message through one
 * engine and back through a second. The remaining tests cover refused set-ups, unusual lengths,
 * wrong directions and bad padding.
 */
#include "tebik/config/blockcipher.h"

#include "testutil.h"

#include <vector>

namespace {

using Tebik::BlockCipher;

// The pointer is borrowed from the array, so it is valid only while that array lives and is not
// modified.
const uchar *u(const QByteArray &b)
{
    return reinterpret_cast<const uchar *>(b.constData());
}

QByteArray encipher(BlockCipher &engine, const QByteArray &plain)
{
    // Padding always adds at least one byte, so the length is rounded down to a whole block and
    // one more block is added: 15 bytes need 16, 16 bytes need 32.
    QByteArray out(plain.size() / 16 * 16 + 16, '\0');
    const int n = engine.encipherPadded(u(plain), plain.size(), reinterpret_cast<uchar *>(out.data()));
    // A negative result code becomes an empty array, which the callers' size check then reports.
    out.resize(qMax(n, 0));
    return out;
}

struct KnownAnswer
{
    const char *label;
    int mode;
    // Codes 0, 1 and 2 stand for keys of 16, 24 and 32 bytes.
    int keyLengthCode;
    const char *key;
    // An empty string means no IV; setup() is then given a null pointer.
    const char *iv;
    const char *plain;
    const char *cipher;
};

class PresetCipherAesKnownAnswers : public ::testing::TestWithParam<KnownAnswer>
{
};

TEST_P(PresetCipherAesKnownAnswers, EncipherAndDecipher)
{
    const KnownAnswer &k = GetParam();
    const QByteArray key = QByteArray::fromHex(k.key);
    const QByteArray iv = QByteArray::fromHex(k.iv);
    const QByteArray plain = QByteArray::fromHex(k.plain);
    const QByteArray expected = QByteArray::fromHex(k.cipher);

    BlockCipher enc;
    ASSERT_EQ(enc.setup(k.mode, BlockCipher::Encipher, u(key), k.keyLengthCode, iv.isEmpty() ? nullptr : u(iv)), 0);
    // AES uses 10, 12 or 14 rounds, so code 2 gives 10 + 2 * 2 = 14.
    EXPECT_EQ(enc.rounds(), 10 + 2 * k.keyLengthCode);
    const QByteArray cipher = encipher(enc, plain);
    ASSERT_EQ(cipher.size(), plain.size() + 16); // whole blocks gain a padding block
    // The vectors do not list the padding block, so only the bytes before it are compared.
    EXPECT_EQ(cipher.left(plain.size()).toHex(), expected.toHex());
    // The engine restarts its chain from the IV on every call.
    EXPECT_EQ(encipher(enc, plain), cipher);

    BlockCipher dec;
    ASSERT_EQ(dec.setup(k.mode, BlockCipher::Decipher, u(key), k.keyLengthCode, iv.isEmpty() ? nullptr : u(iv)), 0);
    // Deciphering needs no more room than the cipher text: 64 plain bytes become 80, and n is 64
    // again, leaving 16 unused bytes at the end.
    QByteArray back(cipher.size(), '\0');
    const int n = dec.decipherPadded(u(cipher), cipher.size(), reinterpret_cast<uchar *>(back.data()));
    ASSERT_EQ(n, plain.size());
    EXPECT_EQ(back.left(n), plain);
}

// FIPS-197 appendix C and SP 800-38A F.2.
INSTANTIATE_TEST_SUITE_P(
    PresetCipherVectors, PresetCipherAesKnownAnswers,
    ::testing::Values(
        KnownAnswer{"Fips197Aes128", BlockCipher::Ecb, 0, "000102030405060708090a0b0c0d0e0f", "",
                    "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        KnownAnswer{"Fips197Aes192", BlockCipher::Ecb, 1, "000102030405060708090a0b0c0d0e0f1011121314151617", "",
                    "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        KnownAnswer{"Fips197Aes256", BlockCipher::Ecb, 2,
                    "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "",
                    "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
        KnownAnswer{"Sp80038aCbcAes128", BlockCipher::Cbc, 0, "2b7e151628aed2a6abf7158809cf4f3c",
                    "000102030405060708090a0b0c0d0e0f",
                    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710",
                    "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
                    "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
        KnownAnswer{"Sp80038aCbcAes256", BlockCipher::Cbc, 2,
                    "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
                    "000102030405060708090a0b0c0d0e0f", "6bc1bee22e409f96e93d7e117393172a",
                    "f58c4c04d6e5f1ba779eabfb5f7bfbd6"}),
    [](const ::testing::TestParamInfo<KnownAnswer> &info) { return std::string(info.param.label); });

TEST(PresetCipherBlockEngine, SetupResultCodes)
{
    const uchar key[32] = {};
    BlockCipher engine;
    EXPECT_FALSE(engine.isValid());
    // Each refused call has a single wrong argument, so the expected code does not depend on the
    // order in which setup() checks them.
    EXPECT_EQ(engine.setup(3, 0, key, 0, nullptr), BlockCipher::BadMode);
    EXPECT_EQ(engine.setup(1, 2, key, 0, nullptr), BlockCipher::BadDirection);
    EXPECT_EQ(engine.setup(1, 0, key, 3, nullptr), BlockCipher::BadKeyLength);
    EXPECT_EQ(engine.setup(1, 0, nullptr, 0, nullptr), BlockCipher::NullKey);
    EXPECT_FALSE(engine.isValid());
    ASSERT_EQ(engine.setup(1, 0, key, 0, nullptr), 0);
    EXPECT_TRUE(engine.isValid());
    // A failed set-up leaves the engine unusable.
    EXPECT_EQ(engine.setup(1, 0, key, 7, nullptr), BlockCipher::BadKeyLength);
    EXPECT_FALSE(engine.isValid());
}

TEST(PresetCipherBlockEngine, PaddedCallResultCodes)
{
    const uchar key[16] = {};
    uchar in[32] = {};
    uchar out[48] = {};

    BlockCipher unset;
    EXPECT_EQ(unset.encipherPadded(in, 16, out), BlockCipher::NotReady);
    EXPECT_EQ(unset.decipherPadded(in, 16, out), BlockCipher::NotReady);

    BlockCipher enc;
    ASSERT_EQ(enc.setup(BlockCipher::Cbc, BlockCipher::Encipher, key, 0, nullptr), 0);
    // Empty or null input yields 0 bytes, not a block of pure padding.
    EXPECT_EQ(enc.encipherPadded(in, 0, out), 0);
    EXPECT_EQ(enc.encipherPadded(nullptr, 5, out), 0);
    // The two directions differ here: deciphering with an enciphering engine has its own code,
    // while enciphering with a deciphering engine below gives NotReady.
    EXPECT_EQ(enc.decipherPadded(in, 16, out), BlockCipher::NotDeciphering);
    EXPECT_EQ(enc.encipherPadded(in, 15, out), 16);
    EXPECT_EQ(enc.encipherPadded(in, 16, out), 32);

    BlockCipher dec;
    ASSERT_EQ(dec.setup(BlockCipher::Cbc, BlockCipher::Decipher, key, 0, nullptr), 0);
    EXPECT_EQ(dec.encipherPadded(in, 16, out), BlockCipher::NotReady);
    // A length that is not a multiple of 16 is an error, but a negative one counts as nothing to
    // do, even if it is a multiple.
    EXPECT_EQ(dec.decipherPadded(in, 15, out), BlockCipher::BadInput);
    EXPECT_EQ(dec.decipherPadded(in, -16, out), 0);

    BlockCipher mode2;
    // Mode 2 passes setup() and is refused only when data is enciphered, so a result of 0 from
    // setup() does not prove that the mode works.
    ASSERT_EQ(mode2.setup(2, BlockCipher::Encipher, key, 0, nullptr), 0);
    EXPECT_EQ(mode2.encipherPadded(in, 16, out), BlockCipher::BadMode);
}

TEST(PresetCipherBlockEngine, BadPaddingIsRejectedAndNothingIsWritten)
{
    // The SP 800-38A text deciphers fine but its last byte (0x10) is no valid padding.
    const QByteArray key = QByteArray::fromHex("2b7e151628aed2a6abf7158809cf4f3c");
    const QByteArray iv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");
    // These are whole blocks without a padding block. A last plain byte of 0x10 would claim
    // sixteen bytes of 0x10, yet the byte before it is 0x37.
    const QByteArray cipher = QByteArray::fromHex(
        "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
        "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
    BlockCipher dec;
    ASSERT_EQ(dec.setup(BlockCipher::Cbc, BlockCipher::Decipher, u(key), 0, u(iv)), 0);
    // The filler makes a write to the buffer visible in the final comparison.
    QByteArray out(cipher.size(), 'x');
    EXPECT_EQ(dec.decipherPadded(u(cipher), cipher.size(), reinterpret_cast<uchar *>(out.data())),
              BlockCipher::BadInput);
    EXPECT_EQ(out, QByteArray(cipher.size(), 'x'));
}

} // namespace
