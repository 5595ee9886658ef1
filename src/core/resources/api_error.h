#pragma once

#include <stdexcept>
#include <string>

// A call that failed in transport or whose reply could not be decoded. Blocs turn it into
// "nothing" (one-shot calls) or an error on their stream (lists).
//
// It also says how far the request got, which is what decides whether a call that changes the
// station's state may be sent again: a request that went out and got no answer may have been
// carried out.
class ApiError : public std::runtime_error {
public:
    enum class Delivery {
        // Nothing of the request reached the station (refused connection, unknown host, a
        // value that could not be sent), or the station answered and its answer could not be
        // read: an ordinary failure.
        notSent,
        // The request went out and no usable answer came back (time-out, connection dropped
        // after sending, a reply past its size cap or its deadline): the station may hold its
        // effect.
        sentNoAnswer,
    };

    explicit ApiError(const std::string& what, Delivery delivery = Delivery::notSent)
        : std::runtime_error(what), delivery_(delivery) {}

    Delivery delivery() const { return delivery_; }
    bool isUncertain() const { return delivery_ == Delivery::sentNoAnswer; }

private:
    Delivery delivery_;
};
