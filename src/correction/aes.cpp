// AES inverse cipher (FIPS-197) on four 32-bit column words, and the CBC
// driver that deciphers the correction data.
#include "correction/aes.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <stdexcept>

namespace {

constexpr uint32_t kBlock = 16;
// Each CBC block is chained to ciphertext only, so the driver deciphers this
// many blocks side by side; more than four leave too few registers.
constexpr unsigned kGroup = 4;

// FIPS-197 S-box (Figure 7), used by the key expansion.
constexpr unsigned char kSBox[256] = {
    0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76,
    0xca, 0x82, 0xc9, 0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0,
    0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f, 0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15,
    0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07, 0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75,
    0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3, 0x29, 0xe3, 0x2f, 0x84,
    0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58, 0xcf,
    0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8,
    0x51, 0xa3, 0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2,
    0xcd, 0x0c, 0x13, 0xec, 0x5f, 0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73,
    0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88, 0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb,
    0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac, 0x62, 0x91, 0x95, 0xe4, 0x79,
    0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a, 0xae, 0x08,
    0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a,
    0x70, 0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e,
    0xe1, 0xf8, 0x98, 0x11, 0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf,
    0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42, 0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16,
};

// FIPS-197 inverse S-box (Figure 14), used by InvSubBytes, and one spare
// byte after it (see InvShiftSub).
constexpr unsigned char kInvSBox[256 + 1] = {
    0x52, 0x09, 0x6a, 0xd5, 0x30, 0x36, 0xa5, 0x38, 0xbf, 0x40, 0xa3, 0x9e, 0x81, 0xf3, 0xd7, 0xfb,
    0x7c, 0xe3, 0x39, 0x82, 0x9b, 0x2f, 0xff, 0x87, 0x34, 0x8e, 0x43, 0x44, 0xc4, 0xde, 0xe9, 0xcb,
    0x54, 0x7b, 0x94, 0x32, 0xa6, 0xc2, 0x23, 0x3d, 0xee, 0x4c, 0x95, 0x0b, 0x42, 0xfa, 0xc3, 0x4e,
    0x08, 0x2e, 0xa1, 0x66, 0x28, 0xd9, 0x24, 0xb2, 0x76, 0x5b, 0xa2, 0x49, 0x6d, 0x8b, 0xd1, 0x25,
    0x72, 0xf8, 0xf6, 0x64, 0x86, 0x68, 0x98, 0x16, 0xd4, 0xa4, 0x5c, 0xcc, 0x5d, 0x65, 0xb6, 0x92,
    0x6c, 0x70, 0x48, 0x50, 0xfd, 0xed, 0xb9, 0xda, 0x5e, 0x15, 0x46, 0x57, 0xa7, 0x8d, 0x9d, 0x84,
    0x90, 0xd8, 0xab, 0x00, 0x8c, 0xbc, 0xd3, 0x0a, 0xf7, 0xe4, 0x58, 0x05, 0xb8, 0xb3, 0x45, 0x06,
    0xd0, 0x2c, 0x1e, 0x8f, 0xca, 0x3f, 0x0f, 0x02, 0xc1, 0xaf, 0xbd, 0x03, 0x01, 0x13, 0x8a, 0x6b,
    0x3a, 0x91, 0x11, 0x41, 0x4f, 0x67, 0xdc, 0xea, 0x97, 0xf2, 0xcf, 0xce, 0xf0, 0xb4, 0xe6, 0x73,
    0x96, 0xac, 0x74, 0x22, 0xe7, 0xad, 0x35, 0x85, 0xe2, 0xf9, 0x37, 0xe8, 0x1c, 0x75, 0xdf, 0x6e,
    0x47, 0xf1, 0x1a, 0x71, 0x1d, 0x29, 0xc5, 0x89, 0x6f, 0xb7, 0x62, 0x0e, 0xaa, 0x18, 0xbe, 0x1b,
    0xfc, 0x56, 0x3e, 0x4b, 0xc6, 0xd2, 0x79, 0x20, 0x9a, 0xdb, 0xc0, 0xfe, 0x78, 0xcd, 0x5a, 0xf4,
    0x1f, 0xdd, 0xa8, 0x33, 0x88, 0x07, 0xc7, 0x31, 0xb1, 0x12, 0x10, 0x59, 0x27, 0x80, 0xec, 0x5f,
    0x60, 0x51, 0x7f, 0xa9, 0x19, 0xb5, 0x4a, 0x0d, 0x2d, 0xe5, 0x7a, 0x9f, 0x93, 0xc9, 0x9c, 0xef,
    0xa0, 0xe0, 0x3b, 0x4d, 0xae, 0x2a, 0xf5, 0xb0, 0xc8, 0xeb, 0xbb, 0x3c, 0x83, 0x53, 0x99, 0x61,
    0x17, 0x2b, 0x04, 0x7e, 0xba, 0x77, 0xd6, 0x26, 0xe1, 0x69, 0x14, 0x63, 0x55, 0x21, 0x0c, 0x7d,
    0x00,
};

// The four column words of a state side by side, so that xtime and
// InvMixColumns work on all four columns at once; the same 16 bytes seen as
// bytes, and as 16-bit halves of the column words.
using Columns = uint32_t __attribute__((vector_size(16)));
using StateBytes = unsigned char __attribute__((vector_size(16)));
using SignedStateBytes = signed char __attribute__((vector_size(16)));
using StateHalves = uint16_t __attribute__((vector_size(16)));

inline Columns RotateRight8(Columns w) { return w >> 8 | w << 24; }

// Rotating by 16 swaps the two halves of each column word.
inline Columns RotateRight16(Columns w)
{
    const StateHalves h = reinterpret_cast<StateHalves>(w);
    return reinterpret_cast<Columns>(__builtin_shufflevector(h, h, 1, 0, 3, 2, 5, 4, 7, 6));
}

// xtime on every byte of the state at once: each byte times x in GF(2^8),
//   xtime(b) = (b << 1) XOR (0x1B if bit 7 of b was set).
// b + b is the shift within each byte; a byte whose bit 7 is set is negative
// as a signed byte, and comparing it with zero gives it a mask of all ones.
[[gnu::always_inline]] inline Columns XTime(Columns w)
{
    const StateBytes b = reinterpret_cast<StateBytes>(w);
    const StateBytes high =
        reinterpret_cast<StateBytes>(reinterpret_cast<SignedStateBytes>(w) < SignedStateBytes{});
    return reinterpret_cast<Columns>((b + b) ^ (high & 0x1b));
}

// InvMixColumns (FIPS-197 5.3.3): row r of each result column is
//   0E*a[r] + 0B*a[r+1] + 0D*a[r+2] + 09*a[r+3]   (rows mod 4).
// That matrix is the MixColumns matrix (rows rotations of 02 03 01 01) times
// the matrix whose rows are rotations of 05 00 04 00, so
//   b[r] = a[r] + 04*(a[r] + a[r+2])                     (two xtimes)
//   out[r] = 02*(b[r] + b[r+1]) + b[r+1] + b[r+2] + b[r+3]  (one xtime)
// which takes three xtimes in all. Rotating a column word right by 8k brings
// row r + k to row r.
[[gnu::always_inline]] inline Columns InvMixColumns(Columns a)
{
    const Columns b = a ^ XTime(XTime(a ^ RotateRight16(a)));
    const Columns next = RotateRight8(b);
    const Columns pairs = b ^ next;  // b[r] + b[r+1]
    return XTime(pairs) ^ next ^ RotateRight16(pairs);
}

// The inverse S-box entry of b in the low byte of a 16-bit word; the high
// byte is the entry after it (the spare byte for 255), which the caller
// drops.
inline uint16_t InvSBoxPair(uint32_t b)
{
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the entry must be the low byte");
    uint16_t pair;
    std::memcpy(&pair, kInvSBox + b, sizeof pair);
    return pair;
}

// InvShiftRows then InvSubBytes: row r moves r columns to the right, so row
// r of result column c is the entry of row r of column c - r (mod 4). A
// 16-bit load goes from memory into a half of the state directly, where a
// byte would have to pass through a general register; so the entries of
// rows 0 and 2 (the low bytes of the halves) are gathered in one state, and
// those of rows 1 and 3 in another that is then shifted up by 8 bits. The 16
// lookups are written out, so that no loop is left for the optimiser to
// unroll.
[[gnu::always_inline]] inline Columns InvShiftSub(Columns s)
{
    const uint32_t a0 = s[0], a1 = s[1], a2 = s[2], a3 = s[3];
    StateHalves rows02, rows13;
    rows02[0] = InvSBoxPair(a0 & 0xff);
    rows02[1] = InvSBoxPair((a2 >> 16) & 0xff);
    rows13[0] = InvSBoxPair((a3 >> 8) & 0xff);
    rows13[1] = InvSBoxPair(a1 >> 24);
    rows02[2] = InvSBoxPair(a1 & 0xff);
    rows02[3] = InvSBoxPair((a3 >> 16) & 0xff);
    rows13[2] = InvSBoxPair((a0 >> 8) & 0xff);
    rows13[3] = InvSBoxPair(a2 >> 24);
    rows02[4] = InvSBoxPair(a2 & 0xff);
    rows02[5] = InvSBoxPair((a0 >> 16) & 0xff);
    rows13[4] = InvSBoxPair((a1 >> 8) & 0xff);
    rows13[5] = InvSBoxPair(a3 >> 24);
    rows02[6] = InvSBoxPair(a3 & 0xff);
    rows02[7] = InvSBoxPair((a1 >> 16) & 0xff);
    rows13[6] = InvSBoxPair((a2 >> 8) & 0xff);
    rows13[7] = InvSBoxPair(a0 >> 24);
    return reinterpret_cast<Columns>((rows02 & 0x00ff) | (rows13 << 8));
}

// Byte i of a block is row i mod 4 of column i div 4; row r of a column sits
// in bits 8r to 8r + 7 of its word, so on a little-endian machine the 16
// bytes in memory order are the four column words.
inline Columns LoadColumns(const unsigned char* p)
{
    static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "row 0 must be the low byte");
    Columns s;
    std::memcpy(&s, p, sizeof s);
    return s;
}

inline void StoreColumns(Columns s, unsigned char* p) { std::memcpy(p, &s, sizeof s); }

// Deciphers the n consecutive blocks at in into out with the inverse cipher
// (FIPS-197 5.3; rk holds the nr + 1 round keys) and XORs each with its CBC
// chaining value: the first with the 16 bytes at chain (nothing when null),
// every later one with the ciphertext block before it. The n blocks are
// independent, so the processor overlaps the byte lookups of one with the
// column arithmetic of another. out may equal in only when n is 1. The
// round helpers are always inlined: a call per block and round would keep
// the states in memory, and the loops over k, of constant trip count, then
// unroll into n states held in registers at -O2 as at -O3.
template <unsigned n>
void DecryptChained(const Columns* rk, unsigned nr, const unsigned char* in,
                    const unsigned char* chain, unsigned char* out)
{
    Columns s[n];
    for (unsigned k = 0; k < n; ++k)
        s[k] = LoadColumns(in + kBlock * k) ^ rk[nr];
    for (unsigned round = nr - 1; round > 0; --round) {
        for (unsigned k = 0; k < n; ++k)
            s[k] = InvMixColumns(InvShiftSub(s[k]) ^ rk[round]);
    }
    for (unsigned k = 0; k < n; ++k)
        s[k] = InvShiftSub(s[k]) ^ rk[0];
    if (chain != nullptr)
        s[0] ^= LoadColumns(chain);
    for (unsigned k = 1; k < n; ++k)
        s[k] ^= LoadColumns(in + kBlock * (k - 1));
    for (unsigned k = 0; k < n; ++k)
        StoreColumns(s[k], out + kBlock * k);
}

// Nr for a key of keyLength bytes; 0 for a length AES does not take.
unsigned RoundsForKeyLength(uint32_t keyLength)
{
    for (const AesKeySize& size : kAesKeySizes)
        if (size.keyLength == keyLength)
            return size.rounds;
    return 0;
}

// The Nr + 1 round keys as column words; returns Nr. Throws
// std::invalid_argument for a size that no key length expands to.
unsigned LoadRoundKeys(const std::vector<unsigned char>& expandedKey, Columns rk[15])
{
    const std::size_t size = expandedKey.size();
    const auto expandsTo = [size](const AesKeySize& key) { return size == 16 * (key.rounds + 1); };
    if (std::none_of(std::begin(kAesKeySizes), std::end(kAesKeySizes), expandsTo))
        throw std::invalid_argument("Invalid key size");
    for (std::size_t i = 0; i < size / 16; ++i)
        rk[i] = LoadColumns(expandedKey.data() + 16 * i);
    return static_cast<unsigned>(size / 16 - 1);
}

}  // namespace

unsigned AesRoundCount(uint32_t keyLength)
{
    const unsigned rounds = RoundsForKeyLength(keyLength);
    if (rounds == 0)
        throw std::invalid_argument("Invalid key size");
    return rounds;
}

// KeyExpansion (FIPS-197 5.2): the first Nk words are the key; each later
// word w[i] = w[i - Nk] XOR temp, where temp is w[i - 1], taken through
// RotWord, SubWord and XOR Rcon when i is a multiple of Nk, and through
// SubWord alone when Nk > 6 and i mod Nk = 4. Rcon starts at 0x01 and is
// multiplied by x (xtime) for each use: 01 02 04 08 10 20 40 80 1B 36.
std::vector<unsigned char> AesExpandKey(const unsigned char* key, uint32_t keyLength)
{
    const unsigned nr = AesRoundCount(keyLength);
    const unsigned nk = keyLength / 4;
    const unsigned total = 4 * (nr + 1);
    std::vector<unsigned char> w(4 * total);
    std::memcpy(w.data(), key, keyLength);
    unsigned char rcon = 0x01;
    for (unsigned i = nk; i < total; ++i) {
        unsigned char t[4];
        std::memcpy(t, &w[4 * (i - 1)], 4);
        if (i % nk == 0) {
            const unsigned char first = t[0];
            t[0] = static_cast<unsigned char>(kSBox[t[1]] ^ rcon);
            t[1] = kSBox[t[2]];
            t[2] = kSBox[t[3]];
            t[3] = kSBox[first];
            rcon = static_cast<unsigned char>((rcon << 1) ^ ((rcon & 0x80) ? 0x1b : 0x00));
        } else if (nk > 6 && i % nk == 4) {
            for (auto& b : t)
                b = kSBox[b];
        }
        for (unsigned j = 0; j < 4; ++j) {
            w[4 * i + j] = static_cast<unsigned char>(w[4 * (i - nk) + j] ^ t[j]);
        }
    }
    return w;
}

void AesDecryptBlock(const std::vector<unsigned char>& expandedKey, const unsigned char* in,
                     unsigned char* out)
{
    Columns rk[15];
    const unsigned nr = LoadRoundKeys(expandedKey, rk);
    DecryptChained<1>(rk, nr, in, nullptr, out);
}

AesCbcResult AesCbcDecrypt(const unsigned char* input, uint32_t length, const unsigned char* key,
                           uint32_t keyLength, const unsigned char* iv, unsigned char* output,
                           uint32_t capacity, uint32_t* padCount)
{
    if (length % kBlock != 0)
        return AesCbcResult::kBadLength;
    if (RoundsForKeyLength(keyLength) == 0)
        return AesCbcResult::kBadKeyLength;
    const uint32_t needed = padCount != nullptr ? length - kBlock : length;
    if (length == 0 || capacity < needed)
        return AesCbcResult::kOutputTooSmall;

    const std::vector<unsigned char> expandedKey = AesExpandKey(key, keyLength);
    Columns rk[15];
    const unsigned nr = LoadRoundKeys(expandedKey, rk);

    // The vector may overlap the output, so block 0 chains to a copy of it.
    unsigned char ivCopy[kBlock];
    const unsigned char* chain = nullptr;
    if (iv != nullptr) {
        std::memcpy(ivCopy, iv, kBlock);
        chain = ivCopy;
    }
    const uint32_t last = length - kBlock;
    uint32_t offset = 0;
    for (; last - offset >= kGroup * kBlock; offset += kGroup * kBlock) {
        DecryptChained<kGroup>(rk, nr, input + offset, chain, output + offset);
        chain = input + offset + (kGroup - 1) * kBlock;
    }
    for (; offset < last; offset += kBlock) {
        DecryptChained<1>(rk, nr, input + offset, chain, output + offset);
        chain = input + offset;
    }
    unsigned char scratch[kBlock];
    DecryptChained<1>(rk, nr, input + last, chain, scratch);

    if (padCount == nullptr) {
        std::memcpy(output + last, scratch, kBlock);
        return AesCbcResult::kDeciphered;
    }
    const uint32_t pad = scratch[kBlock - 1];
    *padCount = pad;
    if (pad > kBlock)
        return AesCbcResult::kBadPadding;
    for (uint32_t i = kBlock - pad; i < kBlock; ++i) {
        if (scratch[i] != pad)
            return AesCbcResult::kBadPadding;
    }
    if (capacity < last + (kBlock - pad))
        return AesCbcResult::kOutputTooSmall;
    std::memcpy(output + last, scratch, kBlock - pad);
    return AesCbcResult::kDeciphered;
}

pvl::Result<std::vector<unsigned char>, pvl::Error> AesCbcDecryptToVector(
    const unsigned char* input, uint32_t length, const std::vector<unsigned char>& key,
    const unsigned char* iv)
{
    using Plain = pvl::Result<std::vector<unsigned char>, pvl::Error>;
    std::vector<unsigned char> output(length);
    uint32_t pad = 0;
    const AesCbcResult result =
        AesCbcDecrypt(input, length, key.data(), static_cast<uint32_t>(key.size()), iv,
                      output.data(), static_cast<uint32_t>(output.size()), &pad);
    switch (result) {
    case AesCbcResult::kDeciphered:
        output.resize(length - pad);
        return Plain::Success(std::move(output));
    case AesCbcResult::kBadLength:
        return Plain::Failure(pvl::Error(QVErrorCipherLength));
    case AesCbcResult::kBadKeyLength:
        return Plain::Failure(pvl::Error(QVErrorCipherKeySize));
    case AesCbcResult::kOutputTooSmall:
        return Plain::Failure(pvl::Error(QVErrorBufferTooSmall));
    case AesCbcResult::kBadPadding:
        return Plain::Failure(pvl::Error(QVErrorCipherPadding));
    }
    return Plain::Failure(pvl::Error(QVErrorFailed));
}

pvl::Result<std::vector<unsigned char>, pvl::Error> AesCbcDecryptToVector(
    const std::vector<unsigned char>& input, const std::vector<unsigned char>& key,
    const unsigned char* iv)
{
    return AesCbcDecryptToVector(input.data(), static_cast<uint32_t>(input.size()), key, iv);
}
