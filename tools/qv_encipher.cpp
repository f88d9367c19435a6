// qv_encipher: enciphers a correction-data text with AES-256-CBC and PKCS#7
// padding, under the key and vector of a key file, into a correction-data
// file or into the C++ source of the library's built-in block.
//
//   qv_encipher KEYFILE INPUT --file OUTPUT
//   qv_encipher KEYFILE INPUT --source OUTPUT.cpp
//
// KEYFILE holds the key as 64 hex digits on its first line and the vector as
// 32 hex digits on its second. The source form also holds the key and the
// vector as three masked 16-byte pieces, each XORed with a 4-byte mask of its
// own. The masks are derived from the key and the vector, so that the same
// settings always give the same source. The key and the vector are never
// printed.
#include <openssl/evp.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

bool Fail(const std::string& message)
{
    std::fprintf(stderr, "qv_encipher: %s\n", message.c_str());
    return false;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool ParseHex(const std::string& text, size_t size, Bytes& out)
{
    if (text.size() != 2 * size)
        return false;
    out.assign(size, 0);
    for (size_t i = 0; i < size; ++i) {
        const int high = HexDigit(text[2 * i]);
        const int low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        out[i] = static_cast<unsigned char>(high << 4 | low);
    }
    return true;
}

bool ReadKeyFile(const char* path, Bytes& key, Bytes& iv)
{
    std::ifstream file(path);
    std::string keyLine, ivLine;
    if (!std::getline(file, keyLine) || !std::getline(file, ivLine))
        return Fail(std::string("cannot read the key file ") + path);
    if (!ParseHex(keyLine, 32, key) || !ParseHex(ivLine, 16, iv))
        return Fail(std::string("the key file ") + path +
                    " must hold 64 and then 32 hex digits on two lines");
    return true;
}

bool ReadAll(const char* path, Bytes& out)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return Fail(std::string("cannot read ") + path);
    out.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    return true;
}

bool Encipher(const Bytes& plain, const Bytes& key, const Bytes& iv, Bytes& cipher)
{
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    if (ctx == nullptr)
        return Fail("out of memory");
    cipher.assign(plain.size() + 16, 0);
    int written = 0, last = 0;
    const bool ok =
        EVP_EncryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, key.data(), iv.data()) == 1 &&
        EVP_EncryptUpdate(ctx, cipher.data(), &written, plain.data(),
                          static_cast<int>(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(ctx, cipher.data() + written, &last) == 1;
    EVP_CIPHER_CTX_free(ctx);
    if (!ok)
        return Fail("enciphering failed");
    cipher.resize(static_cast<size_t>(written + last));
    return true;
}

bool WriteFile(const char* path, const void* data, size_t size)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    file.close();
    return file ? true : Fail(std::string("cannot write ") + path);
}

void WriteByteList(std::ostream& out, const unsigned char* bytes, size_t size, const char* indent)
{
    char cell[8];
    for (size_t i = 0; i < size; ++i) {
        if (i % 12 == 0)
            out << (i == 0 ? "" : "\n") << indent;
        std::snprintf(cell, sizeof cell, "0x%02x,", bytes[i]);
        out << cell << (i % 12 == 11 || i + 1 == size ? "" : " ");
    }
    out << '\n';
}

// The three masks, none with a zero byte, so that no byte of a piece is stored
// as it is. They are bytes of
//     SHA-256(label || counter || key || iv)
// for counter = 0, 1, ... with the zero bytes passed over: a one-way function
// of the settings, labelled so that no other use of the same hash can give
// them.
bool DeriveMasks(const Bytes& key, const Bytes& iv, unsigned char (&masks)[3][4])
{
    static const char kLabel[] = "libqvcorrector correction-data key-piece masks";
    unsigned char* out = &masks[0][0];
    size_t filled = 0;
    for (unsigned char counter = 0; filled < sizeof masks; ++counter) {
        Bytes input(kLabel, kLabel + sizeof kLabel);
        input.push_back(counter);
        input.insert(input.end(), key.begin(), key.end());
        input.insert(input.end(), iv.begin(), iv.end());
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        if (EVP_Digest(input.data(), input.size(), digest, &length, EVP_sha256(), nullptr) != 1)
            return Fail("cannot derive the masks");
        for (unsigned int i = 0; i < length && filled < sizeof masks; ++i)
            if (digest[i] != 0)
                out[filled++] = digest[i];
    }
    return true;
}

bool WriteSource(const char* path, const char* input, const Bytes& cipher, const Bytes& key,
                 const Bytes& iv)
{
    const unsigned char* pieces[3] = {key.data(), key.data() + 16, iv.data()};
    unsigned char masks[3][4];
    if (!DeriveMasks(key, iv, masks))
        return false;
    unsigned char stored[3][16];
    for (int p = 0; p < 3; ++p) {
        for (int i = 0; i < 16; ++i)
            stored[p][i] = static_cast<unsigned char>(pieces[p][i] ^ masks[p][i % 4]);
    }

    std::ostringstream out;
    const char* slash = std::strrchr(input, '/');
    out << "// Generated by qv_encipher from " << (slash ? slash + 1 : input) << "; do not edit.\n"
        << "#include \"correction/correction_data_key.h\"\n"
        << "#include \"correction/embedded_correction_data.h\"\n\n"
        << "const unsigned char EmbeddedCorrectionData[] = {\n";
    WriteByteList(out, cipher.data(), cipher.size(), "    ");
    out << "};\n\n"
        << "const uint32_t EmbeddedCorrectionDataSize = sizeof EmbeddedCorrectionData;\n\n"
        << "const unsigned char CorrectionDataKeyPieces[3][16] = {\n";
    for (auto& piece : stored) {
        out << "    {\n";
        WriteByteList(out, piece, sizeof piece, "        ");
        out << "    },\n";
    }
    out << "};\n\n"
        << "const unsigned char CorrectionDataKeyMasks[3][4] = {\n";
    for (auto& mask : masks) {
        out << "    {\n";
        WriteByteList(out, mask, sizeof mask, "        ");
        out << "    },\n";
    }
    out << "};\n";
    const std::string text = out.str();
    return WriteFile(path, text.data(), text.size());
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 5 ||
        (std::strcmp(argv[3], "--file") != 0 && std::strcmp(argv[3], "--source") != 0)) {
        std::fprintf(stderr,
                     "usage: qv_encipher KEYFILE INPUT --file OUTPUT\n"
                     "       qv_encipher KEYFILE INPUT --source OUTPUT.cpp\n");
        return 2;
    }
    Bytes key, iv, plain, cipher;
    if (!ReadKeyFile(argv[1], key, iv) || !ReadAll(argv[2], plain) ||
        !Encipher(plain, key, iv, cipher))
        return 1;
    const bool ok = std::strcmp(argv[3], "--file") == 0
                        ? WriteFile(argv[4], cipher.data(), cipher.size())
                        : WriteSource(argv[4], argv[2], cipher, key, iv);
    return ok ? 0 : 1;
}
