#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <cstdio>

// Stops the run with a crash the fuzzer records (and keeps the input that caused it), naming the
// property that did not hold.
#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition);  \
            __builtin_trap();                                                                      \
        }                                                                                          \
    } while (0)

// The fuzzer's input as bytes (copied: the input buffer is not ours to keep).
inline QByteArray fuzzBytes(const std::uint8_t* data, std::size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}
