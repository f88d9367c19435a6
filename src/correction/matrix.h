// A small dense matrix of doubles.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <type_traits>

// A value type of up to nine elements (every 3x3 and 3x1 matrix the
// correctors use, and any other shape of that size), stored row by row inside
// the object: building, copying and multiplying never allocate.
class Matrix {
public:
    static constexpr int kMaxElements = 9;

    // A rows x cols matrix with every element +0.0; negative sizes count as 0.
    // Throws std::length_error for more than kMaxElements elements.
    Matrix(int16_t rows, int16_t cols) : rows_(rows > 0 ? rows : 0), cols_(cols > 0 ? cols : 0)
    {
        if (rows_ * cols_ > kMaxElements)
            throw std::length_error("Matrix larger than 3x3");
        for (double& element : elements_)
            element = +0.0;
    }

    int16_t Rows() const { return rows_; }
    int16_t Cols() const { return cols_; }

    double& operator()(int row, int col) { return elements_[row * cols_ + col]; }
    double operator()(int row, int col) const { return elements_[row * cols_ + col]; }

    // this x b; a copy of this when this has not as many columns as b has
    // rows. Each element is ((+0.0 + a(i,0) b(0,j)) + a(i,1) b(1,j)) + ...,
    // summed in increasing k, so results are the same bits on every platform.
    Matrix Multiply(const Matrix& b) const
    {
        // One named result on every path, so that it is built in place of the
        // caller's matrix and not copied out.
        const bool fits = cols_ == b.rows_;
        Matrix r = fits ? Matrix(rows_, b.cols_) : *this;
        for (int i = 0; fits && i < rows_; ++i) {
            for (int j = 0; j < b.cols_; ++j) {
                double s = +0.0;
                for (int k = 0; k < cols_; ++k)
                    s = s + (*this)(i, k) * b(k, j);
                r(i, j) = s;
            }
        }
        return r;
    }

    // The inverse by Gauss-Jordan elimination beside the identity; a copy of
    // this when it is not square. A zero pivot is exchanged with the first row
    // below it whose element in that column is not zero; when there is none
    // the matrix is singular and the result is empty.
    std::optional<Matrix> Inverse() const;

private:
    int16_t rows_;
    int16_t cols_;
    double elements_[kMaxElements];
};

// A copy holds elements of its own, and copying shares and allocates nothing.
static_assert(std::is_trivially_copyable_v<Matrix>);
