// A small dense matrix of doubles.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

// A value type: each matrix owns its elements, stored row by row in one block.
// Matrices of up to nine elements (every 3x3 and 3x1 the correctors use) keep
// that block inside the object, so building, copying and multiplying them
// never allocates.
class Matrix {
public:
    // A rows x cols matrix with every element +0.0; negative sizes count as 0.
    Matrix(int16_t rows, int16_t cols);
    Matrix(const Matrix& other);
    Matrix& operator=(const Matrix& other);
    ~Matrix() = default;

    int16_t Rows() const { return rows_; }
    int16_t Cols() const { return cols_; }

    double& operator()(int row, int col) { return data_[row * cols_ + col]; }
    double operator()(int row, int col) const { return data_[row * cols_ + col]; }

    // this x b; a copy of this when this has not as many columns as b has
    // rows. Each element is ((+0.0 + a(i,0) b(0,j)) + a(i,1) b(1,j)) + ...,
    // summed in increasing k.
    Matrix Multiply(const Matrix& b) const;

    // The inverse by Gauss-Jordan elimination beside the identity; a copy of
    // this when it is not square. A zero pivot is exchanged with the first row
    // below it whose element in that column is not zero; when there is none
    // the matrix is singular and the result is empty.
    std::optional<Matrix> Inverse() const;

private:
    static constexpr int kInlineElements = 9;

    void Allocate();

    int16_t rows_;
    int16_t cols_;
    double inline_[kInlineElements];
    std::unique_ptr<double[]> heap_;
    double* data_;
};
