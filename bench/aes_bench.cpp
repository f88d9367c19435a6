// Deciphering a 70,560-byte AES-256-CBC text (the size of a correction-data
// file) with the library's cipher beside OpenSSL's EVP deciphering of the same
// bytes.
#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "correction/aes.h"
#include "ratio.h"

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::size_t kCipherLength = 70560;

// OpenSSL picks its AES code path from OPENSSL_ia32cap. Masking out AES-NI
// and PCLMULQDQ (~0x200000200000000) compares our cipher with OpenSSL's
// software path rather than with the processor's AES instructions. libcrypto
// reads the variable while it is being loaded, before any initialiser of
// this program runs, so setting it here is too late for this process: the
// program sets it and starts itself again. A value given from outside is kept.
const bool kSoftwareOpenSsl = [] {
    if (std::getenv("OPENSSL_ia32cap") != nullptr)
        return true;
    setenv("OPENSSL_ia32cap", "~0x200000200000000", 1);
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    for (std::string arg; std::getline(cmdline, arg, '\0');)
        args.push_back(arg);
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv("/proc/self/exe", argv.data());
    return false;  // not restarted: OpenSSL keeps the path it chose
}();

Bytes Filled(std::size_t n, unsigned seed)
{
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<unsigned char>(seed + 31 * i + (i >> 8));
    return b;
}

const Bytes kKey = Filled(32, 7);
const Bytes kIv = Filled(16, 99);

// A plaintext one byte short of the length, so PKCS#7 adds one byte of padding.
const Bytes& CipherText()
{
    static const Bytes cipher = [] {
        const Bytes plain = Filled(kCipherLength - 1, 3);
        Bytes out(kCipherLength + 16);
        int n = 0;
        int tail = 0;
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, kKey.data(), kIv.data());
        EVP_EncryptUpdate(ctx, out.data(), &n, plain.data(), static_cast<int>(plain.size()));
        EVP_EncryptFinal_ex(ctx, out.data() + n, &tail);
        EVP_CIPHER_CTX_free(ctx);
        out.resize(static_cast<std::size_t>(n + tail));
        return out;
    }();
    return cipher;
}

void BM_OpenSslDecrypt(benchmark::State& state)
{
    const Bytes& cipher = CipherText();
    Bytes plain(cipher.size() + 16);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    for (auto _ : state) {
        int n = 0;
        int tail = 0;
        EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, kKey.data(), kIv.data());
        EVP_DecryptUpdate(ctx, plain.data(), &n, cipher.data(), static_cast<int>(cipher.size()));
        if (EVP_DecryptFinal_ex(ctx, plain.data() + n, &tail) != 1)
            state.SkipWithError("padding");
        benchmark::DoNotOptimize(plain.data());
        benchmark::ClobberMemory();
    }
    EVP_CIPHER_CTX_free(ctx);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * cipher.size()));
    const char* cap = std::getenv("OPENSSL_ia32cap");
    state.SetLabel(std::string("OPENSSL_ia32cap=") + (cap != nullptr ? cap : "(unset)"));
}

void BM_AesCbcDecrypt(benchmark::State& state)
{
    const Bytes& cipher = CipherText();
    for (auto _ : state) {
        auto result = AesCbcDecryptToVector(cipher, kKey, kIv.data());
        if (!result.IsOk())
            state.SkipWithError("padding");
        benchmark::DoNotOptimize(result.Value().data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * cipher.size()));
}

BENCHMARK(BM_OpenSslDecrypt);
BENCHMARK(BM_AesCbcDecrypt);
QV_BENCH_RATIO("BM_AesCbcDecrypt", "BM_OpenSslDecrypt", 4.0);

}  // namespace
