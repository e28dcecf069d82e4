#pragma once
// The TurboJPEG handle every imaging call owns for itself (internal to the
// imaging layer).
#include <turbojpeg.h>

#include <string>

namespace velmora {

struct TjHandle {
    tjhandle Handle;
    explicit TjHandle(tjhandle h) : Handle(h) {}
    ~TjHandle() {
        if (Handle) tjDestroy(Handle);
    }
    TjHandle(const TjHandle&) = delete;
    TjHandle& operator=(const TjHandle&) = delete;
};

inline std::string TjMessage(tjhandle h) {
    const char* text = tjGetErrorStr2(h);
    return text && *text ? text : "unknown TurboJPEG error";
}

}  // namespace velmora
