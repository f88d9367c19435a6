// pvl::Error and pvl::Result: a 32-bit code and a value-or-error result.
#pragma once

#include <cstdint>
#include <exception>
#include <utility>

#include <qvcorrector.h>

namespace pvl {

// A QVError carried as a signed 32-bit code: 0 or more is success, a negative
// code is failure. Never thrown; it only travels inside a Result.
class Error : public std::exception {
public:
    explicit Error(int32_t code = 0) noexcept : code_(code) {}
    explicit Error(QVError code) noexcept : code_(static_cast<int32_t>(code)) {}

    int32_t Code() const noexcept { return code_; }
    bool IsOk() const noexcept { return code_ >= 0; }

private:
    int32_t code_;
};

template <class T, class E>
class ResultBase {
public:
    virtual ~ResultBase() = default;

    const T& Value() const noexcept { return value_; }
    T& Value() noexcept { return value_; }
    const E& GetError() const noexcept { return error_; }
    bool IsOk() const noexcept { return error_.IsOk(); }

protected:
    ResultBase(T value, E error) : value_(std::move(value)), error_(std::move(error)) {}

private:
    T value_;
    E error_;
};

// Built in two forms only: Success(value), with code 0, and Failure(code),
// with an empty value and a negative code.
template <class T, class E>
class Result : public ResultBase<T, E> {
public:
    static Result Success(T value) { return Result(std::move(value), E(0)); }
    static Result Failure(E error) { return Result(T(), std::move(error)); }

    // A copy of the value when the result is ok, else a copy of the fallback.
    T ValueOr(const T& fallback) const { return this->IsOk() ? this->Value() : fallback; }

private:
    Result(T value, E error) : ResultBase<T, E>(std::move(value), std::move(error)) {}
};

}  // namespace pvl
