// Correction-data sources made in the test itself: a text enciphered with
// OpenSSL as the build enciphers correction data.
#pragma once

#include <openssl/evp.h>

#include <string>
#include <vector>

#include "correction/correction_data_key.h"

// CBC with the correction-data key and vector and PKCS#7 padding; empty when
// OpenSSL fails.
inline std::vector<unsigned char> EncipherCorrectionText(const std::vector<unsigned char>& plain)
{
    const CorrectionDataKey key = BuildCorrectionDataKey();
    std::vector<unsigned char> out(plain.size() + 16);
    int n = 0;
    int tail = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    const bool ok =
        ctx != nullptr &&
        EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.key.data(), key.iv.data()) == 1 &&
        EVP_EncryptUpdate(ctx, out.data(), &n, plain.data(), static_cast<int>(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx, out.data() + n, &tail) == 1;
    EVP_CIPHER_CTX_free(ctx);
    out.resize(ok ? static_cast<size_t>(n + tail) : 0);
    return out;
}
