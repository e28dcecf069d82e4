#pragma once
// The libraries keep text as UTF-8 in std::string; the windows need QString.
#include <QString>
#include <string>
#include <string_view>

namespace velmora {

inline QString Q(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string S(const QString& text) {
    return text.toStdString();
}

}  // namespace velmora
