/*
 * Builds the SQL fragments that select and insert rows by their identifiers: a condition for WHERE
 * and a value list for INSERT. The database methods join them with their own text, so the
 * fragments carry neither keyword nor semicolon.
 */
#include "correlation/correlation_key.h"

SqlStatement CorrelationKey::Condition() const
{
    return SqlStatement(
        "sensorID = %d AND sensorSerial = '%q' AND referenceSensorID = %d AND "
        "referenceSensorSerial = '%q' AND monitorProduct = '%q' AND "
        "monitorSerial = '%q'",
        sensorID, sensorSerial, referenceSensorID, referenceSensorSerial, monitorProduct,
        monitorSerial);
}

SqlStatement CorrelationKey::Values() const
{
    // The matrix insert names no columns, so changing this order would put values into the wrong
    // ones.
    return SqlStatement("%d,'%q',%d,'%q','%q','%q'", sensorID, sensorSerial, referenceSensorID,
                        referenceSensorSerial, monitorProduct, monitorSerial);
}

CorrelationMatrixKey CorrelationMatrixKey::Of(const CorrelationKey& key, uint16_t rev)
{
    // Keys that differ only in sensorSerial or monitorSerial give equal results, so their matrices
    // share one pointer row per rev.
    return CorrelationMatrixKey{key.sensorID, key.referenceSensorID, key.referenceSensorSerial,
                                key.monitorProduct, rev};
}

SqlStatement CorrelationMatrixKey::Condition() const
{
    return SqlStatement(
        "sensorID = %d AND referenceSensorID = %d AND referenceSensorSerial = '%q' "
        "AND monitorProduct = '%q' AND rev = %d",
        sensorID, referenceSensorID, referenceSensorSerial, monitorProduct, rev);
}

SqlStatement CorrelationMatrixKey::Values() const
{
    return SqlStatement("%d,%d,'%q','%q',%d", sensorID, referenceSensorID, referenceSensorSerial,
                        monitorProduct, rev);
}
