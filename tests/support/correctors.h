// Correctors built for the correction tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "correction/corrector.h"
#include "support/matrix_elements.h"

// A matrix corrector of the sensor, model and revision with the elements m;
// its serials and reference sensor are fixed values that no lookup reads.
inline std::unique_ptr<QVMatrixCorrector> MakeMatrixCorrector(int32_t sensor,
                                                              const std::string& model,
                                                              uint16_t rev, const Elements& m)
{
    return std::make_unique<QVMatrixCorrector>(QVDeviceID(sensor), "sensor", QVDeviceID(1),
                                               "reference", model, "monitor", rev, m[0], m[1], m[2],
                                               m[3], m[4], m[5], m[6], m[7], m[8]);
}
