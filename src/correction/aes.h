// AES inverse cipher (FIPS-197) and a CBC decryption driver.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/result.h"

// The number of rounds Nr for a key of keyLength bytes: 10, 12 or 14.
// Throws std::invalid_argument("Invalid key size") for any other length.
unsigned AesRoundCount(uint32_t keyLength);

// FIPS-197 KeyExpansion: Nr + 1 round keys of 16 bytes, one after another.
// Throws std::invalid_argument("Invalid key size") unless keyLength is 16, 24
// or 32.
std::vector<unsigned char> AesExpandKey(const unsigned char* key, uint32_t keyLength);

// Deciphers one 16-byte block with an expanded key from AesExpandKey. in and
// out may be equal. Throws std::invalid_argument("Invalid key size") when
// expandedKey has a size no key length expands to.
void AesDecryptBlock(const std::vector<unsigned char>& expandedKey, const unsigned char* in,
                     unsigned char* out);

// Deciphers a CBC ciphertext. The caller guarantees: output does not overlap
// input (each block is chained to the intact ciphertext block before it); iv
// is 16 bytes, which may overlap output, or null (null chains block 0 to
// nothing, as zeros would).
// Without padCount every block is written (capacity >= length); with padCount
// (capacity >= length - 16 before deciphering, length - p after) the last
// byte p of the plaintext is stored there, also when the padding is bad; the
// last p bytes must all equal p (p <= 16; 0 removes nothing) and length - p
// bytes are written. A failure at code 3 or 4 after deciphering leaves every
// block but the last written.
// Checks, in order; nothing is written before the first three pass:
//   1  length is not a multiple of 16
//   2  keyLength is not 16, 24 or 32
//   3  capacity too small (also an empty input)
//   4  bad padding
//   0  deciphered
uint32_t AesCbcDecrypt(const unsigned char* input, uint32_t length, const unsigned char* key,
                       uint32_t keyLength, const unsigned char* iv, unsigned char* output,
                       uint32_t capacity, uint32_t* padCount);

// The plaintext with its padding removed, or a failure with an empty vector:
// QVErrorCipherLength (code 1), QVErrorCipherKeySize (2), QVErrorBufferTooSmall
// (3), QVErrorCipherPadding (4), QVErrorFailed (any other code).
pvl::Result<std::vector<unsigned char>, pvl::Error> AesCbcDecryptToVector(
    const unsigned char* input, uint32_t length, const std::vector<unsigned char>& key,
    const unsigned char* iv);
pvl::Result<std::vector<unsigned char>, pvl::Error> AesCbcDecryptToVector(
    const std::vector<unsigned char>& input, const std::vector<unsigned char>& key,
    const unsigned char* iv);
