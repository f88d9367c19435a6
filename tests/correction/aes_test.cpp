/*
 * Holds the AES decipherment to published known answers and to OpenSSL, from the single block up
 * to the wrappers that return vectors. OpenSslEncipher makes most of the ciphertexts, and the
 * tests decipher them and compare with the plaintext they started from. Padding cases are laid out
 * by hand and enciphered with OpenSSL's own padding off, so that wrong padding reaches the driver
 * too. Where it matters how much a call writes, the output is filled with 0xee beforehand, and
 * bytes that must stay untouched are compared with that fill.
 */
#include <gtest/gtest.h>

#include <openssl/evp.h>

#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "case_name.h"

#include "correction/aes.h"

// A failure shows a result as its number.
void PrintTo(AesCbcResult result, std::ostream* os) { *os << static_cast<uint32_t>(result); }

namespace {

using Bytes = std::vector<unsigned char>;

// Takes two digits per byte, so "69c4" gives 0x69, 0xc4. The loop bound leaves out an odd last
// digit, and std::stoi throws on a pair that does not begin with a number.
Bytes Hex(const std::string& hex)
{
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        out.push_back(static_cast<unsigned char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// Bytes counting up from start, modulo 256: Sequence(16, 0xa0) is 0xa0 to 0xaf. Neighbouring bytes
// differ, so a shifted or swapped byte shows in a comparison.
Bytes Sequence(std::size_t n, unsigned start = 0)
{
    Bytes out(n);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = static_cast<unsigned char>(start + i);
    return out;
}

// OpenSSL's AES-CBC encipherment, the reference our decipherment must undo.
// With pkcs7 OpenSSL adds the padding; without it plain must be whole blocks.
Bytes OpenSslEncipher(const Bytes& plain, const Bytes& key, const Bytes& iv, bool pkcs7)
{
    // A key that is neither 16 nor 24 bytes long selects AES-256, which reads 32 bytes from
    // key.data(), so callers must pass one of the three AES key lengths.
    const EVP_CIPHER* cipher = key.size() == 16   ? EVP_aes_128_cbc()
                               : key.size() == 24 ? EVP_aes_192_cbc()
                                                  : EVP_aes_256_cbc();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // PKCS#7 adds 1 to 16 bytes, so one spare block is enough: 40 bytes become 48, and 32 also
    // become 48.
    Bytes out(plain.size() + 16);
    int n = 0;
    int tail = 0;
    // The chain stops at the first call that fails. OpenSSL pads by default, so padding has to be
    // switched off for whole-block texts, before the final call that would append it.
    const bool ok =
        ctx != nullptr && EVP_EncryptInit_ex(ctx, cipher, nullptr, key.data(), iv.data()) == 1 &&
        EVP_CIPHER_CTX_set_padding(ctx, pkcs7 ? 1 : 0) == 1 &&
        EVP_EncryptUpdate(ctx, out.data(), &n, plain.data(), static_cast<int>(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx, out.data() + n, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    // A non-fatal check, since gtest's ASSERT macros cannot be used in a function that returns a
    // value. The caller goes on with what was produced.
    EXPECT_TRUE(ok) << "OpenSSL encipherment failed";
    // Update writes whole blocks and Final the padded rest: for 40 bytes with padding, n is 32 and
    // tail is 16.
    out.resize(static_cast<std::size_t>(n + tail));
    return out;
}

// The results of AesCbcDecrypt, by their short names.
constexpr AesCbcResult kDeciphered = AesCbcResult::kDeciphered;
constexpr AesCbcResult kBadLength = AesCbcResult::kBadLength;
constexpr AesCbcResult kBadKeyLength = AesCbcResult::kBadKeyLength;
constexpr AesCbcResult kOutputTooSmall = AesCbcResult::kOutputTooSmall;
constexpr AesCbcResult kBadPadding = AesCbcResult::kBadPadding;

const Bytes kKey256 = Sequence(32, 0x40);
const Bytes kIv = Sequence(16, 0xa0);

// ---- the inverse cipher ----

struct BlockCase {
    // gtest uses the id as part of the test name, by way of CaseName, so it must be unique within
    // its suite and hold only letters, digits and underscores.
    const char* id;
    const char* key;
    const char* plain;
    const char* cipher;

    // Found by gtest through argument-dependent lookup, so a failing case prints its id.
    friend void PrintTo(const BlockCase& c, std::ostream* os) { *os << c.id; }
};

class AesBlockTest : public testing::TestWithParam<BlockCase> {};

TEST_P(AesBlockTest, DeciphersKnownAnswer)
{
    const auto& c = GetParam();
    const Bytes key = Hex(c.key);
    const Bytes cipher = Hex(c.cipher);
    const Bytes expanded = AesExpandKey(key.data(), static_cast<uint32_t>(key.size()));
    // One 16-byte round key per round and one more for the initial step: a 32-byte key has 14
    // rounds and expands to 16 * 15 = 240 bytes.
    EXPECT_EQ(expanded.size(), 16u * (AesRoundCount(static_cast<uint32_t>(key.size())) + 1));

    Bytes out(16);
    AesDecryptBlock(expanded, cipher.data(), out.data());
    EXPECT_EQ(out, Hex(c.plain));

    // Input and output are the same buffer here, so the block must be taken in before its first
    // byte is overwritten.
    Bytes inPlace = cipher;
    AesDecryptBlock(expanded, inPlace.data(), inPlace.data());
    EXPECT_EQ(inPlace, Hex(c.plain));
}

// Known answers, order: key, plaintext, ciphertext. From FIPS-197 Appendix C
// (C.1 AES-128, C.2 AES-192, C.3 AES-256).
INSTANTIATE_TEST_SUITE_P(
    Fips197, AesBlockTest,
    testing::Values(
        BlockCase{"aes128", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
                  "69c4e0d86a7b0430d8cdb78070b4c55a"},
        BlockCase{"aes192", "000102030405060708090a0b0c0d0e0f1011121314151617",
                  "00112233445566778899aabbccddeeff", "dda97ca4864cdfe06eaf70a0ec0d7191"},
        BlockCase{"aes256", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
                  "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"}),
    CaseName());

TEST(AesKeyTest, RoundCountAndExpansionRefuseOtherKeyLengths)
{
    EXPECT_EQ(AesRoundCount(16), 10u);
    EXPECT_EQ(AesRoundCount(24), 12u);
    EXPECT_EQ(AesRoundCount(32), 14u);
    // As long as the longest length tried, so that even an expansion that wrongly accepted a
    // length would find that many key bytes.
    const Bytes key(40);
    // The neighbours of valid lengths, and the extremes 0 and 40.
    for (uint32_t length : {0u, 15u, 17u, 31u, 33u, 40u}) {
        SCOPED_TRACE(length);
        // Written out as a try block because EXPECT_THROW checks the type of the exception but not
        // its message.
        try {
            AesRoundCount(length);
            ADD_FAILURE() << "AesRoundCount accepted the length";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Invalid key size");
        }
        EXPECT_THROW(AesExpandKey(key.data(), length), std::invalid_argument);
    }
}

// ---- the CBC driver ----

// NIST SP 800-38A, F.2.6 CBC-AES256.Decrypt.
TEST(AesCbcTest, DeciphersSp80038aExample)
{
    const Bytes key = Hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const Bytes iv = Hex("000102030405060708090a0b0c0d0e0f");
    const Bytes cipher =
        Hex("f58c4c04d6e5f1ba779eabfb5f7bfbd6"
            "9cfc4e967edb808d679f777bc6702c7d"
            "39f23369a9d9bacfa530e26304231461"
            "b2eb05e2c39be9fcda6c19078c6a9d1b");
    const Bytes plain =
        Hex("6bc1bee22e409f96e93d7e117393172a"
            "ae2d8a571e03ac9c9eb76fac45af8e51"
            "30c81c46a35ce411e5fbc1191a0a52ef"
            "f69f2445df4f9b17ad2b417be66c3710");
    // The example carries no padding. With a null pad count the driver is expected to keep all 64
    // bytes, so the output needs the full length.
    Bytes out(cipher.size());
    EXPECT_EQ(AesCbcDecrypt(cipher.data(), 64, key.data(), 32, iv.data(), out.data(), 64, nullptr),
              kDeciphered);
    EXPECT_EQ(out, plain);
}

TEST(AesCbcTest, OneBlockIsDecipheredBlockXorVector)
{
    const Bytes plain = Sequence(16, 7);
    const Bytes cipher = OpenSslEncipher(plain, kKey256, kIv, false);
    Bytes out(16);
    EXPECT_EQ(
        AesCbcDecrypt(cipher.data(), 16, kKey256.data(), 32, kIv.data(), out.data(), 16, nullptr),
        kDeciphered);
    EXPECT_EQ(out, plain);

    // A null vector chains block 0 to nothing, as a vector of zeros does.
    const Bytes zeroIvCipher = OpenSslEncipher(Sequence(48, 3), kKey256, Bytes(16, 0), false);
    Bytes nullIvOut(48);
    EXPECT_EQ(AesCbcDecrypt(zeroIvCipher.data(), 48, kKey256.data(), 32, nullptr, nullIvOut.data(),
                            48, nullptr),
              kDeciphered);
    EXPECT_EQ(nullIvOut, Sequence(48, 3));
}

TEST(AesCbcTest, VectorMayOverlapOutput)
{
    const Bytes plain = Sequence(32, 9);
    const Bytes cipher = OpenSslEncipher(plain, kKey256, kIv, false);
    Bytes out(32);
    // The vector sits where the first plaintext block will go. Writing that block destroys it, so
    // the driver must have used or copied the vector by then.
    std::memcpy(out.data(), kIv.data(), 16);
    EXPECT_EQ(
        AesCbcDecrypt(cipher.data(), 32, kKey256.data(), 32, out.data(), out.data(), 32, nullptr),
        kDeciphered);
    EXPECT_EQ(out, plain);
}

// The last plaintext block of a two-block text, and what the driver with a
// pad count makes of it.
struct PadCase {
    const char* id;
    // Must be 16 bytes: the test enciphers without padding, which needs whole blocks, and compares
    // a 32-byte output.
    Bytes lastBlock;
    AesCbcResult code;
    uint32_t pad;  // the pad count stored, also on failure

    friend void PrintTo(const PadCase& c, std::ostream* os) { *os << c.id; }
};

// Bytes 0 to keep - 1 count up from 0x30, those up to 14 hold fill, and byte 15 holds last.
// Block(11, 5, 5) thus ends in five bytes of 5, while a keep of 15 leaves fill unused.
Bytes Block(std::size_t keep, unsigned char fill, unsigned char last)
{
    Bytes b = Sequence(16, 0x30);
    for (std::size_t i = keep; i < 15; ++i)
        b[i] = fill;
    b[15] = last;
    return b;
}

// Works on its own copy of the block, so one byte of a valid padding can be spoilt within an
// initialiser.
Bytes With(Bytes b, std::size_t index, unsigned char value)
{
    b[index] = value;
    return b;
}

class AesPaddingTest : public testing::TestWithParam<PadCase> {};

TEST_P(AesPaddingTest, RemovesOnlyValidPadding)
{
    const auto& c = GetParam();
    Bytes plain = Sequence(16, 0x80);
    plain.insert(plain.end(), c.lastBlock.begin(), c.lastBlock.end());
    // OpenSSL's padding stays off, or it would append a valid block of its own and hide the
    // padding under test.
    const Bytes cipher = OpenSslEncipher(plain, kKey256, kIv, false);

    // Marks both outputs, so that bytes left unwritten and a pad count never stored can be told
    // from results.
    Bytes out(32, 0xee);
    uint32_t pad = 0xdeadbeef;
    EXPECT_EQ(
        AesCbcDecrypt(cipher.data(), 32, kKey256.data(), 32, kIv.data(), out.data(), 32, &pad),
        c.code);
    EXPECT_EQ(pad, c.pad);
    // Every block but the last is written whatever the padding.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 16), Bytes(plain.begin(), plain.begin() + 16));
    if (c.code == kDeciphered) {
        // With a pad of 5 the text is 27 bytes long, and the last five output bytes must still be
        // 0xee: padding is checked but not copied out.
        const auto size = static_cast<std::ptrdiff_t>(32 - c.pad);
        EXPECT_EQ(Bytes(out.begin(), out.begin() + size),
                  Bytes(plain.begin(), plain.begin() + size));
        EXPECT_EQ(Bytes(out.begin() + size, out.end()), Bytes(32 - size, 0xee));
    } else {
        // After bad padding nothing of the last block may appear in the output, not even the bytes
        // before the padding.
        EXPECT_EQ(Bytes(out.begin() + 16, out.end()), Bytes(16, 0xee));
    }
}

// A count of 0 is accepted and removes nothing, although PKCS#7 counts start at 1. 17 is the first
// count larger than a block. The two "off" cases spoil a byte inside the padding, index 12 of 11
// to 15 and index 0 of 0 to 15, so every padding byte has to be compared and not just the last.
INSTANTIATE_TEST_SUITE_P(
    Cases, AesPaddingTest,
    testing::Values(PadCase{"pad1", Block(15, 0, 1), kDeciphered, 1},
                    PadCase{"pad5", Block(11, 5, 5), kDeciphered, 5},
                    PadCase{"pad16_whole_block", Bytes(16, 16), kDeciphered, 16},
                    PadCase{"pad0_removes_nothing", Block(15, 0, 0), kDeciphered, 0},
                    PadCase{"pad17", Bytes(16, 17), kBadPadding, 17},
                    PadCase{"pad255", Block(15, 0, 0xff), kBadPadding, 0xff},
                    PadCase{"pad5_one_byte_off", With(Block(11, 5, 5), 12, 4), kBadPadding, 5},
                    PadCase{"pad16_first_byte_off", With(Bytes(16, 16), 0, 15), kBadPadding, 16}),
    CaseName());

TEST(AesCbcTest, OneBlockOfWholePaddingIsEmpty)
{
    const Bytes cipher = OpenSslEncipher(Bytes(16, 16), kKey256, kIv, false);
    // The capacity passed is 0, which suffices because all 16 bytes are padding. The single byte
    // provides a valid pointer and shows a stray write.
    unsigned char out[1] = {0xee};
    uint32_t pad = 0;
    EXPECT_EQ(AesCbcDecrypt(cipher.data(), 16, kKey256.data(), 32, kIv.data(), out, 0, &pad),
              kDeciphered);
    EXPECT_EQ(pad, 16u);
    EXPECT_EQ(out[0], 0xee);
}

// Checks 1 to 3, in their order, before anything is deciphered or written.
struct CheckCase {
    const char* id;
    // The lengths given to the driver may be wrong on purpose, but stay within the buffers of the
    // test: 64 bytes of input, 40 of key and 64 of output.
    uint32_t length;
    uint32_t keyLength;
    uint32_t capacity;
    bool withPad;
    AesCbcResult code;

    friend void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.id; }
};

class AesCheckTest : public testing::TestWithParam<CheckCase> {};

TEST_P(AesCheckTest, RefusesBeforeWriting)
{
    const auto& c = GetParam();
    const Bytes input(64, 0x11);
    const Bytes key(40, 0x22);
    Bytes out(64, 0xee);
    uint32_t pad = 0xdeadbeef;
    EXPECT_EQ(AesCbcDecrypt(input.data(), c.length, key.data(), c.keyLength, kIv.data(), out.data(),
                            c.capacity, c.withPad ? &pad : nullptr),
              c.code);
    EXPECT_EQ(out, Bytes(64, 0xee));
    // A refusal at this stage must not store a pad count either, unlike a padding failure, which
    // does.
    EXPECT_EQ(pad, 0xdeadbeefu);
}

// The first case has a bad length and a bad key, and fixes that the length is reported. Without a
// pad count the capacity must reach the full length, so 47 is too small for 48. With one it may be
// 16 less, so 32 would pass this check and 31 does not. Empty input is refused as kOutputTooSmall
// however large the capacity.
INSTANTIATE_TEST_SUITE_P(
    Cases, AesCheckTest,
    testing::Values(CheckCase{"length17_before_key", 17, 40, 64, true, kBadLength},
                    CheckCase{"length1", 1, 32, 64, false, kBadLength},
                    CheckCase{"key40", 32, 40, 64, true, kBadKeyLength},
                    CheckCase{"key0", 32, 0, 64, false, kBadKeyLength},
                    CheckCase{"key16_capacity_short", 32, 16, 31, false, kOutputTooSmall},
                    CheckCase{"empty", 0, 32, 64, false, kOutputTooSmall},
                    CheckCase{"empty_with_pad", 0, 32, 64, true, kOutputTooSmall},
                    CheckCase{"capacity_below_length", 48, 32, 47, false, kOutputTooSmall},
                    CheckCase{"capacity_below_length_less_block", 48, 32, 31, true,
                              kOutputTooSmall}),
    CaseName());

// A capacity of the length less 16 passes the first capacity test; only a
// whole block of padding then fits.
TEST(AesCbcTest, CapacityOfLengthLessBlockNeedsWholeBlockOfPadding)
{
    // The text needs 16, 28 and 32 bytes in turn, and the capacity is 16. The padding is valid or
    // absent each time, so only the size can cause the refusal.
    for (unsigned char p : {16, 4, 0}) {
        SCOPED_TRACE(int(p));
        Bytes plain = Sequence(32, 0x50);
        plain[31] = p;
        if (p == 16)
            std::fill(plain.begin() + 16, plain.end(), 16);
        if (p == 4)
            std::fill(plain.begin() + 28, plain.end(), 4);
        const Bytes cipher = OpenSslEncipher(plain, kKey256, kIv, false);
        Bytes out(16, 0xee);
        uint32_t pad = 0;
        EXPECT_EQ(
            AesCbcDecrypt(cipher.data(), 32, kKey256.data(), 32, kIv.data(), out.data(), 16, &pad),
            p == 16 ? kDeciphered : kOutputTooSmall);
        // The count is stored even when the text does not fit, and the first block has been
        // written by then.
        EXPECT_EQ(pad, p);
        EXPECT_EQ(out, Bytes(plain.begin(), plain.begin() + 16));
    }
}

// ---- the vector wrappers ----

TEST(AesCbcToVectorTest, MapsCodesAndDiscardsOutputOnFailure)
{
    const Bytes plain = Sequence(40, 1);
    // 40 bytes take 8 bytes of padding, giving 48 bytes of ciphertext.
    const Bytes good = OpenSslEncipher(plain, kKey256, kIv, true);
    // The last plaintext byte is 32, more than a block, so it cannot be a pad count.
    const Bytes badPad = OpenSslEncipher(Sequence(32, 1), kKey256, kIv, false);
    struct {
        const char* id;
        Bytes input;
        Bytes key;
        QVError code;
    } cases[] = {
        {"ok", good, kKey256, QVSuccess},
        {"length17", Bytes(17, 1), Bytes(40), QVErrorCipherLength},
        {"key40", good, Bytes(40), QVErrorCipherKeySize},
        {"empty", Bytes{}, kKey256, QVErrorBufferTooSmall},
        {"padding", badPad, kKey256, QVErrorCipherPadding},
        {"wrong_key", good, Sequence(32, 0x41), QVErrorCipherPadding},
    };
    // The length17 case also has a bad key, and the length must win. The wrong key turns the last
    // block into bytes that do not form valid padding; as all inputs are fixed, that outcome is
    // the same on each run.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const auto result = AesCbcDecryptToVector(c.input, c.key, kIv.data());
        EXPECT_EQ(static_cast<uint32_t>(result.GetError().Code()), static_cast<uint32_t>(c.code));
        // On failure the value must be empty, even where the driver had already deciphered earlier
        // blocks.
        EXPECT_EQ(result.Value(), c.code == QVSuccess ? plain : Bytes{});
    }
    const auto pointerForm =
        AesCbcDecryptToVector(good.data(), static_cast<uint32_t>(good.size()), kKey256, kIv.data());
    EXPECT_TRUE(pointerForm.IsOk());
    EXPECT_EQ(pointerForm.Value(), plain);
}

// OpenSSL enciphers with PKCS#7 padding; we decipher and must get the text back.
TEST(AesCbcToVectorTest, UndoesOpenSslOnRandomKeysVectorsAndLengths)
{
    // The seed is fixed and std::mt19937 is fully specified, so a failing round can be repeated.
    std::mt19937 random(20240531);
    auto randomBytes = [&](std::size_t n) {
        Bytes b(n);
        for (auto& x : b)
            x = static_cast<unsigned char>(random());
        return b;
    };
    for (int round = 0; round < 300; ++round) {
        // Of ten rounds, one uses a 16-byte key, one a 24-byte key and eight a 32-byte key.
        const std::size_t keyLength = round % 10 == 0 ? 16 : round % 10 == 1 ? 24 : 32;
        // The first 100 rounds take lengths 0 to 99, which meets every remainder modulo 16,
        // including the empty text that becomes one block of padding. Later rounds draw lengths up
        // to 4999.
        const std::size_t length = round < 100 ? std::size_t(round) : random() % 5000;
        const Bytes key = randomBytes(keyLength);
        const Bytes iv = randomBytes(16);
        const Bytes plain = randomBytes(length);
        const Bytes cipher = OpenSslEncipher(plain, key, iv, true);
        const auto result = AesCbcDecryptToVector(cipher, key, iv.data());
        // Fatal, so the loop ends at the first bad round, and the message gives the round and
        // length needed to find it.
        ASSERT_TRUE(result.IsOk()) << "round " << round << " length " << length;
        ASSERT_EQ(result.Value(), plain) << "round " << round << " length " << length;
    }
}

}  // namespace
