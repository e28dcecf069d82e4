#pragma once
// The HTTP client that the update and the map downloads talk through: a
// seam, so that their logic stays free of the network library (the Qt
// client is QtHttpTransport.h in vlm_net).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace velmora {

enum class TFetchError {
    feNone,
    feTimeout,   // no answer within the time-out
    feSocket,    // no connection: unknown host, refused, TLS failure
    feAborted,   // Abort() was called
    feTooLarge,  // the body would exceed the limit
    feAddress,   // the address is refused (plain HTTP to another machine, no address)
    feWrite,     // the sink refused the data
};

struct TFetchResult {
    int Status = 0;  // HTTP status; 0 when there was no answer
    TFetchError Error = TFetchError::feNone;
    std::string Detail;  // the client's own description of a failure
};

class IHttpTransport {
public:
    // Receives the body piece by piece; returning false stops the transfer
    // with feWrite.
    using TSink = std::function<bool(std::string_view bytes)>;
    using TProgress = std::function<void(int percent)>;

    virtual ~IHttpTransport() = default;
    // GETs `url`. The body reaches `sink` only for status 200. A body (or
    // announced length) above `maxBytes` ends the transfer with feTooLarge.
    virtual TFetchResult Get(const std::string& url, uint64_t maxBytes, const TSink& sink,
                             const TProgress& progress) = 0;
    // Cancels the transfer in progress (called from a progress report or an
    // event served while Get runs); Get then returns feAborted.
    virtual void Abort() = 0;
};

}  // namespace velmora
