#include "correction/matrix.h"

#include <utility>

std::optional<Matrix> Matrix::Inverse() const
{
    if (rows_ != cols_)
        return *this;

    // W = [M | I]: n rows of 2n columns.
    const int n = rows_;
    const int width = 2 * n;
    double w[3][6] = {};
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            w[i][j] = (*this)(i, j);
        w[i][n + i] = 1.0;
    }

    for (int p = 0; p < n; ++p) {
        if (w[p][p] == 0.0) {
            int swap = p + 1;
            while (swap < n && w[swap][p] == 0.0)
                ++swap;
            if (swap == n)
                return std::nullopt;  // no nonzero pivot in this column: singular
            for (int c = 0; c < width; ++c)
                std::swap(w[p][c], w[swap][c]);
        }
        // The pivot is read once; the columns before p are not touched.
        const double q = w[p][p];
        for (int c = p; c < width; ++c)
            w[p][c] = w[p][c] / q;
        for (int r = 0; r < n; ++r) {
            if (r == p)
                continue;
            const double f = w[r][p];
            for (int c = p; c < width; ++c)
                w[r][c] = w[r][c] - f * w[p][c];
        }
    }

    Matrix inverse(rows_, cols_);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            inverse(i, j) = w[i][n + j];
    return inverse;
}
