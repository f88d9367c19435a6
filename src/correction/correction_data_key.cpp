#include "correction/correction_data_key.h"

namespace {

// Kept apart from the generated constants, so that the compiler cannot fold
// the pieces into the whole key at build time.
void Unmask(const unsigned char (&stored)[16], const unsigned char (&mask)[4], unsigned char* piece)
{
    for (int i = 0; i < 16; ++i)
        piece[i] = static_cast<unsigned char>(stored[i] ^ mask[i % 4]);
}

}  // namespace

CorrectionDataKey BuildCorrectionDataKey()
{
    CorrectionDataKey k;
    k.key.resize(32);
    Unmask(CorrectionDataKeyPieces[0], CorrectionDataKeyMasks[0], k.key.data());
    Unmask(CorrectionDataKeyPieces[1], CorrectionDataKeyMasks[1], k.key.data() + 16);
    Unmask(CorrectionDataKeyPieces[2], CorrectionDataKeyMasks[2], k.iv.data());
    return k;
}
