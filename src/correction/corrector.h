// The corrector classes behind the QVCorrector handle.
#pragma once

#include <cstdint>
#include <string>

#include <qvcorrector.h>

#include "correction/matrix.h"

// The plain corrector and the base of the others: clamps X, Y, Z at zero and
// computes the chromaticity. Also carries the values that identify a corrector
// in the correction data. Never changes after construction.
class QVCorrector {
public:
    QVCorrector(QVDeviceID sensor_id, const std::string& sensor_serial, QVDeviceID ref_sensor_id,
                const std::string& ref_sensor_serial, const std::string& model,
                const std::string& serial, uint16_t rev);
    virtual ~QVCorrector() = default;

    virtual MeasuredValue Correct(MeasuredValue in) const;

    std::string GetModel() const { return model; }
    // The model without a copy, for lookups that compare many correctors.
    const std::string& Model() const { return model; }

    const QVDeviceID sensor_id;
    const std::string sensor_serial;
    const QVDeviceID ref_sensor_id;
    const std::string ref_sensor_serial;
    const std::string model;
    const std::string serial;
    const uint16_t rev;
};

// Multiplies X, Y, Z by a 3x3 matrix, then corrects as the plain corrector:
// the emission correctors of the data and the derived correctors.
class QVMatrixCorrector : public QVCorrector {
public:
    QVMatrixCorrector(QVDeviceID sensor_id, const std::string& sensor_serial,
                      QVDeviceID ref_sensor_id, const std::string& ref_sensor_serial,
                      const std::string& model, const std::string& serial, uint16_t rev, double m00,
                      double m01, double m02, double m10, double m11, double m12, double m20,
                      double m21, double m22);
    QVMatrixCorrector(QVDeviceID sensor_id, const std::string& sensor_serial,
                      QVDeviceID ref_sensor_id, const std::string& ref_sensor_serial,
                      const std::string& model, const std::string& serial, uint16_t rev,
                      const Matrix& m);

    MeasuredValue Correct(MeasuredValue in) const override;

    Matrix GetMatrix() const { return matrix; }

private:
    const Matrix matrix;
};

// Corrects as the plain corrector, adds a shift to the chromaticity and has
// X and Z recomputed from Y and the shifted chromaticity: the paper-white
// correctors.
class QVShiftCorrector : public QVCorrector {
public:
    QVShiftCorrector(QVDeviceID sensor_id, const std::string& sensor_serial,
                     QVDeviceID ref_sensor_id, const std::string& ref_sensor_serial,
                     const std::string& model, const std::string& serial, uint16_t rev,
                     double shift_x, double shift_y);

    MeasuredValue Correct(MeasuredValue in) const override;

    const double shift_x;
    const double shift_y;
};
