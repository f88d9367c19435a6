#pragma once

#include <cstdint>

// One answer of the look-up by minute. From a correlation row: its id and an
// emulationID of 0. From a matrix (emulation) row: the correlationID stored
// in that row, unchecked, and the row's own id. Ids start at 1, so an
// emulationID of 0 never names a matrix row.
struct CorrelationIDPair {
    uint32_t correlationID;
    uint32_t emulationID;
};
