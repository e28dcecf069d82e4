#pragma once
// Internal to vlm_exiv: one initialisation of exiv2's XMP parser (it is not
// thread-safe on first use and the import reads photos on worker threads),
// exiv2's own warnings on standard error muted (what matters comes back as
// an exception), and its exceptions turned into a false result with their
// message.
#include <exiv2/exiv2.hpp>

#include <exception>
#include <mutex>
#include <string>

namespace velmora::exiv {

inline void InitOnce() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize();
    });
}

template <class F>
bool Guard(F&& work, std::string* error) {
    try {
        InitOnce();
        work();
        return true;
    } catch (const Exiv2::AnyError& e) {
        if (error) *error = e.what();
    } catch (const std::exception& e) {
        if (error) *error = e.what();
    }
    return false;
}

}  // namespace velmora::exiv
