// Corrector-family exports that need no correction data.
#include <qvcorrector.h>

#include "correction/corrector.h"

QV_API uint32_t QVCorrectorVersion(void) { return QV_VERSION_NUMBER; }

// The virtual Correct selects plain, matrix or shift correction from the object's own class; a
// null argument returns before anything is written.
QV_API QVError QVCorrectMeasuredValue(QVCorrector* corrector, const MeasuredValue* in,
                                      MeasuredValue* out)
{
    if (corrector == nullptr || in == nullptr || out == nullptr)
        return QVErrorNullPointer;
    // The input is copied before anything is written, so in and out may alias.
    *out = corrector->Correct(*in);
    return QVSuccess;
}

QV_API int QVGetMatrix(QVCorrector* corrector, double* matrix)
{
    // A null handle casts to null too, so the one test below covers both it and a corrector of
    // another kind.
    const auto* matrix_corrector = dynamic_cast<const QVMatrixCorrector*>(corrector);
    if (matrix_corrector == nullptr || matrix == nullptr)
        return 0;
    const Matrix m = matrix_corrector->GetMatrix();
    // Row by row into nine doubles the caller provides: m(1, 2) lands in matrix[5].
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            matrix[3 * i + j] = m(i, j);
    return 1;
}

QV_API int QVGetShift(QVCorrector* corrector, double* x, double* y)
{
    const auto* shift_corrector = dynamic_cast<const QVShiftCorrector*>(corrector);
    // Both pointers are tested before either write, so a 0 result leaves x and y untouched.
    if (shift_corrector == nullptr || x == nullptr || y == nullptr)
        return 0;
    *x = shift_corrector->shift_x;
    *y = shift_corrector->shift_y;
    return 1;
}
