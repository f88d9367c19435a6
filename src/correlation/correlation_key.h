// The identifiers that name correlation rows, matrix rows and their pointer
// rows, each written once into the statements that select or insert them.
#pragma once

#include <cstdint>
#include <string>

#include <qvcorrector.h>

#include "correlation/sqlite_database.h"

// The six identifiers of a `correlation` or `emulation` row and of a
// `correlation_latest` pointer row. Device ids enter statements as signed
// 32-bit integers; texts are quoted and match only when equal byte for byte.
struct CorrelationKey {
    QVDeviceID sensorID;
    std::string sensorSerial;
    QVDeviceID referenceSensorID;
    std::string referenceSensorSerial;
    std::string monitorProduct;
    std::string monitorSerial;

    // "sensorID = %d AND sensorSerial = '%q' AND referenceSensorID = %d AND
    // referenceSensorSerial = '%q' AND monitorProduct = '%q' AND
    // monitorSerial = '%q'" with the six values.
    SqlStatement Condition() const;

    // "%d,'%q',%d,'%q','%q','%q'": the six values in the column order of
    // the tables.
    SqlStatement Values() const;
};

// The five values of an `emulation_latest` pointer row. Unlike a
// correlation pointer row it is found with its revision, and the two serials
// take no part.
struct CorrelationMatrixKey {
    QVDeviceID sensorID;
    QVDeviceID referenceSensorID;
    std::string referenceSensorSerial;
    std::string monitorProduct;
    uint16_t rev;

    // The pointer-row key of the matrix rows of key and rev.
    static CorrelationMatrixKey Of(const CorrelationKey& key, uint16_t rev);

    // "sensorID = %d AND referenceSensorID = %d AND referenceSensorSerial =
    // '%q' AND monitorProduct = '%q' AND rev = %d" with the five values.
    SqlStatement Condition() const;

    // "%d,%d,'%q','%q',%d": the five values in the column order of the table.
    SqlStatement Values() const;
};
