#pragma once
// The tokeniser and the keyword test of the keyword index: how a document's
// bytes become keywords under the engine's settings.
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "TGrep.h"

namespace velmora {

enum TKeywordMode : int {
    kmStopWords = 0,  // a token is a keyword unless a stop-word pattern matches it
    kmThesaurus = 1,  // a token is a keyword only when a thesaurus pattern matches it
};

inline constexpr int kMaxKeywordLength = 60;
inline constexpr size_t kTriggerCapacity = 59;
inline constexpr size_t kPatternCapacity = 59;

struct TIndexSettings {
    // Character codes 0 to 255. Characters above U+00FF are never separators
    // and always allowed first characters: 256 flags cannot name them.
    std::bitset<256> Separators;
    std::bitset<256> AllowedFirst;
    int MinKeywordLength = 1;  // characters, 1..60
    TKeywordMode Mode = kmStopWords;
    std::vector<TGrep> StopWords;  // lower-cased patterns
    std::vector<TGrep> Thesaurus;
    std::string StartTrigger;  // lower-cased; scanning starts inactive when set
    std::string StopTrigger;
    bool OmitHtmlTags = false;

    // The settings after opening an index.
    static TIndexSettings Defaults();
    static std::bitset<256> DefaultSeparators();
};

// Whether `token` (trimmed) is a keyword under `settings`.
bool IsKeyword(TIndexSettings& settings, std::string_view token);

// Cuts `document` into trimmed, non-empty tokens and calls `onToken` with
// each and the number of bytes read when it was complete; stops early when
// `onToken` returns false. Triggers and tags follow `settings`; a token
// keeps at most 59 bytes (whole characters). The token in progress when the
// stop trigger completes is dropped: it holds the trigger.
void Tokenise(const TIndexSettings& settings, std::string_view document,
              const std::function<bool(std::string_view token, int32_t bytesRead)>& onToken);

}  // namespace velmora
