#pragma once

#include <stdexcept>

// A call that failed in transport or whose reply could not be decoded. Blocs turn it into
// "nothing" (one-shot calls) or an error on their stream (lists).
class ApiError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
