// AES inverse cipher (FIPS-197) and a CBC decryption driver.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/result.h"

// The key lengths AES takes, in bytes, each with its number of rounds Nr
// (FIPS-197, figure 4). Every check of a key length is made against it.
struct AesKeySize {
    uint32_t keyLength;
    unsigned rounds;
};
inline constexpr AesKeySize kAesKeySizes[] = {{16, 10}, {24, 12}, {32, 14}};

// The number of rounds Nr for a key of keyLength bytes, from kAesKeySizes.
// Throws std::invalid_argument("Invalid key size") for any other length.
unsigned AesRoundCount(uint32_t keyLength);

// FIPS-197 KeyExpansion: Nr + 1 round keys of 16 bytes, one after another.
// Throws std::invalid_argument("Invalid key size") for a length that
// kAesKeySizes does not hold.
std::vector<unsigned char> AesExpandKey(const unsigned char* key, uint32_t keyLength);

// Deciphers one 16-byte block with an expanded key from AesExpandKey. in and
// out may be equal. Throws std::invalid_argument("Invalid key size") when
// expandedKey has a size no key length expands to.
void AesDecryptBlock(const std::vector<unsigned char>& expandedKey, const unsigned char* in,
                     unsigned char* out);

// The results of AesCbcDecrypt, in the order of its checks; the values are
// fixed.
enum class AesCbcResult : uint32_t {
    kDeciphered = 0,
    kBadLength = 1,       // length is not a multiple of 16
    kBadKeyLength = 2,    // keyLength is not one of kAesKeySizes
    kOutputTooSmall = 3,  // capacity too small (also an empty input)
    kBadPadding = 4,
};

// Deciphers a CBC ciphertext. The caller guarantees: output does not overlap
// input (each block is chained to the intact ciphertext block before it); iv
// is 16 bytes, which may overlap output, or null (null chains block 0 to
// nothing, as zeros would).
// Without padCount every block is written (capacity >= length); with padCount
// (capacity >= length - 16 before deciphering, length - p after) the last
// byte p of the plaintext is stored there, also when the padding is bad; the
// last p bytes must all equal p (p <= 16; 0 removes nothing) and length - p
// bytes are written. A failure of kOutputTooSmall or kBadPadding after
// deciphering leaves every block but the last written; nothing is written
// before the checks of length, key length and capacity pass.
AesCbcResult AesCbcDecrypt(const unsigned char* input, uint32_t length, const unsigned char* key,
                           uint32_t keyLength, const unsigned char* iv, unsigned char* output,
                           uint32_t capacity, uint32_t* padCount);

// The plaintext with its padding removed, or a failure with an empty vector:
// QVErrorCipherLength (kBadLength), QVErrorCipherKeySize (kBadKeyLength),
// QVErrorBufferTooSmall (kOutputTooSmall), QVErrorCipherPadding (kBadPadding),
// QVErrorFailed (any other result).
pvl::Result<std::vector<unsigned char>, pvl::Error> AesCbcDecryptToVector(
    const unsigned char* input, uint32_t length, const std::vector<unsigned char>& key,
    const unsigned char* iv);
pvl::Result<std::vector<unsigned char>, pvl::Error> AesCbcDecryptToVector(
    const std::vector<unsigned char>& input, const std::vector<unsigned char>& key,
    const unsigned char* iv);
