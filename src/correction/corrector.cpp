#include "correction/corrector.h"

#include "correction/colour_math.h"

namespace {

// A value that compares less than zero becomes +0.0; NaN and -0.0 stay.
inline double ClampAtZero(double v) { return v < 0.0 ? +0.0 : v; }

// The plain correction of a record, which it works on in place: clamp X, Y,
// Z, then the chromaticity, or x = y = +0.0 when all three compare equal to
// zero (+0.0 and -0.0 do, a NaN never does) without calling the colour-math
// library. The callers pass their own by-value copy, so no record is copied
// more often than the colour-math call needs.
inline MeasuredValue PlainCorrection(MeasuredValue& r)
{
    r.X = ClampAtZero(r.X);
    r.Y = ClampAtZero(r.Y);
    r.Z = ClampAtZero(r.Z);
    if (r.X == 0.0 && r.Y == 0.0 && r.Z == 0.0) {
        r.x = +0.0;
        r.y = +0.0;
        return r;
    }
    return TinvexChromaticityOf(r);
}

}  // namespace

QVCorrector::QVCorrector(QVDeviceID sensor_id_, const std::string& sensor_serial_,
                         QVDeviceID ref_sensor_id_, const std::string& ref_sensor_serial_,
                         const std::string& model_, const std::string& serial_, uint16_t rev_)
    : sensor_id(sensor_id_),
      sensor_serial(sensor_serial_),
      ref_sensor_id(ref_sensor_id_),
      ref_sensor_serial(ref_sensor_serial_),
      model(model_),
      serial(serial_),
      rev(rev_)
{
}

MeasuredValue QVCorrector::Correct(MeasuredValue in) const { return PlainCorrection(in); }

QVMatrixCorrector::QVMatrixCorrector(QVDeviceID sensor_id_, const std::string& sensor_serial_,
                                     QVDeviceID ref_sensor_id_,
                                     const std::string& ref_sensor_serial_,
                                     const std::string& model_, const std::string& serial_,
                                     uint16_t rev_, double m00, double m01, double m02, double m10,
                                     double m11, double m12, double m20, double m21, double m22)
    : QVMatrixCorrector(sensor_id_, sensor_serial_, ref_sensor_id_, ref_sensor_serial_, model_,
                        serial_, rev_, [&] {
                            Matrix m(3, 3);
                            m(0, 0) = m00;
                            m(0, 1) = m01;
                            m(0, 2) = m02;
                            m(1, 0) = m10;
                            m(1, 1) = m11;
                            m(1, 2) = m12;
                            m(2, 0) = m20;
                            m(2, 1) = m21;
                            m(2, 2) = m22;
                            return m;
                        }())
{
}

QVMatrixCorrector::QVMatrixCorrector(QVDeviceID sensor_id_, const std::string& sensor_serial_,
                                     QVDeviceID ref_sensor_id_,
                                     const std::string& ref_sensor_serial_,
                                     const std::string& model_, const std::string& serial_,
                                     uint16_t rev_, const Matrix& m)
    : QVCorrector(sensor_id_, sensor_serial_, ref_sensor_id_, ref_sensor_serial_, model_, serial_,
                  rev_),
      matrix(m)
{
}

MeasuredValue QVMatrixCorrector::Correct(MeasuredValue in) const
{
    Matrix v(3, 1);
    v(0, 0) = in.X;
    v(1, 0) = in.Y;
    v(2, 0) = in.Z;
    const Matrix w = matrix.Multiply(v);
    in.X = ClampAtZero(w(0, 0));
    in.Y = ClampAtZero(w(1, 0));
    in.Z = ClampAtZero(w(2, 0));
    // The plain correction itself, not the virtual slot: its clamp finds
    // nothing more to do, its zero test sees the corrected values.
    return PlainCorrection(in);
}

QVShiftCorrector::QVShiftCorrector(QVDeviceID sensor_id_, const std::string& sensor_serial_,
                                   QVDeviceID ref_sensor_id_, const std::string& ref_sensor_serial_,
                                   const std::string& model_, const std::string& serial_,
                                   uint16_t rev_, double shift_x_, double shift_y_)
    : QVCorrector(sensor_id_, sensor_serial_, ref_sensor_id_, ref_sensor_serial_, model_, serial_,
                  rev_),
      shift_x(shift_x_),
      shift_y(shift_y_)
{
}

MeasuredValue QVShiftCorrector::Correct(MeasuredValue in) const
{
    MeasuredValue r = PlainCorrection(in);
    r.x = r.x + shift_x;
    r.y = r.y + shift_y;
    return TinvexTristimulusOf(r);
}
