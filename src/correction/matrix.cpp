#include "correction/matrix.h"

#include <algorithm>
#include <utility>
#include <vector>

Matrix::Matrix(int16_t rows, int16_t cols)
    : rows_(std::max<int16_t>(rows, 0)), cols_(std::max<int16_t>(cols, 0))
{
    Allocate();
    std::fill_n(data_, rows_ * cols_, 0.0);
}

Matrix::Matrix(const Matrix& other) : rows_(other.rows_), cols_(other.cols_)
{
    Allocate();
    std::copy_n(other.data_, rows_ * cols_, data_);
}

Matrix& Matrix::operator=(const Matrix& other)
{
    if (this != &other) {
        Matrix copy(other);
        rows_ = copy.rows_;
        cols_ = copy.cols_;
        heap_ = std::move(copy.heap_);
        if (heap_) {
            data_ = heap_.get();
        } else {
            data_ = inline_;
            std::copy_n(copy.inline_, rows_ * cols_, inline_);
        }
    }
    return *this;
}

void Matrix::Allocate()
{
    const int count = rows_ * cols_;
    if (count <= kInlineElements) {
        data_ = inline_;
    } else {
        heap_ = std::make_unique<double[]>(count);
        data_ = heap_.get();
    }
}

Matrix Matrix::Multiply(const Matrix& b) const
{
    if (cols_ != b.rows_)
        return *this;
    Matrix r(rows_, b.cols_);
    for (int i = 0; i < rows_; ++i) {
        for (int j = 0; j < b.cols_; ++j) {
            double s = +0.0;
            for (int k = 0; k < cols_; ++k)
                s = s + (*this)(i, k) * b(k, j);
            r(i, j) = s;
        }
    }
    return r;
}

std::optional<Matrix> Matrix::Inverse() const
{
    if (rows_ != cols_)
        return *this;

    // W = [M | I], n rows of 2n columns.
    const int n = rows_;
    const int width = 2 * n;
    std::vector<double> w(static_cast<size_t>(n) * width, 0.0);
    auto at = [&](int r, int c) -> double& { return w[static_cast<size_t>(r) * width + c]; };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j)
            at(i, j) = (*this)(i, j);
        at(i, n + i) = 1.0;
    }

    for (int p = 0; p < n; ++p) {
        if (at(p, p) == 0.0) {
            int swap = p + 1;
            while (swap < n && at(swap, p) == 0.0)
                ++swap;
            if (swap == n)
                return std::nullopt;  // no nonzero pivot in this column: singular
            for (int c = 0; c < width; ++c)
                std::swap(at(p, c), at(swap, c));
        }
        const double q = at(p, p);
        for (int c = p; c < width; ++c)
            at(p, c) = at(p, c) / q;
        for (int r = 0; r < n; ++r) {
            if (r == p)
                continue;
            const double f = at(r, p);
            for (int c = p; c < width; ++c)
                at(r, c) = at(r, c) - f * at(p, c);
        }
    }

    Matrix inverse(rows_, cols_);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            inverse(i, j) = at(i, n + j);
    return inverse;
}
