/*
 * Turns document text into trimmed tokens and decides which tokens are keywords. Tokenise walks
 * the document by code points: as UTF-8 when the whole document is valid UTF-8, and as
 * Windows-1252 otherwise. Start and stop triggers switch token collection on and off, tags can be
 * skipped, and separators end tokens. IsKeyword then tests each token under the same
 * TIndexSettings.
 */
#include "IndexTokeniser.h"

#include "GeoDBTypes.h"
#include "IndexRecords.h"
#include "IndexText.h"

namespace velmora {

namespace {

// Follows a trigger text character by character; a mismatch starts again
// and may begin a new match with the same character.
class TTriggerMatch {
public:
    explicit TTriggerMatch(std::string_view trigger) {
        size_t n = 0;
        for (size_t pos = 0; pos < trigger.size(); pos += n) chars_.push_back(CodePointAt(trigger, pos, true, n));
    }
    bool Empty() const { return chars_.empty(); }
    void Restart() { matched_ = 0; }
    // True when `lowered` completes the trigger.
    bool Feed(char32_t lowered) {
        if (chars_.empty()) return false;
        // On a mismatch the match restarts and the same character is tried as the trigger's first
        // one, so for the trigger "ab" the text "aab" still completes.
        if (chars_[matched_] != lowered) matched_ = 0;
        if (chars_[matched_] == lowered) ++matched_;
        if (matched_ < chars_.size()) return false;
        matched_ = 0;
        return true;
    }

private:
    std::vector<char32_t> chars_;
    size_t matched_ = 0;
};

}  // namespace

std::bitset<256> TIndexSettings::DefaultSeparators() {
    std::bitset<256> s;
    for (int c = 0; c <= 32; ++c) s.set(c);
    // Codes 0 to 32 and these punctuation characters separate tokens; letters, digits and bytes of
    // 0x80 and above do not.
    for (unsigned char c : std::string_view("'=;,/\\()&%$\"\n\t\r<>!#-.:[]*{}?")) s.set(c);
    return s;
}

TIndexSettings TIndexSettings::Defaults() {
    TIndexSettings s;
    s.Separators = DefaultSeparators();
    for (int c = 'A'; c <= 'Z'; ++c) s.AllowedFirst.set(c), s.AllowedFirst.set(c + 0x20);
    return s;
}

bool IsKeyword(TIndexSettings& settings, std::string_view token) {
    if (token.empty()) return false;
    // In thesaurus mode only a pattern match decides; the first-character and length rules apply
    // only in stop-word mode.
    if (settings.Mode == kmThesaurus) {
        const std::string lower = LowerKeyword(token);
        for (TGrep& pattern : settings.Thesaurus)
            if (pattern.Matches(lower)) return true;
        return false;
    }
    size_t n = 0;
    const char32_t first = CodePointAt(token, 0, true, n);
    // Only first characters below 256 are tested. Defaults allows only ASCII letters, so a token
    // that starts with a digit is no keyword.
    if (first < 256 && !settings.AllowedFirst.test(first)) return false;
    if (CharacterCount(token) < size_t(settings.MinKeywordLength)) return false;
    if (settings.StopWords.empty()) return true;
    const std::string lower = LowerKeyword(token);
    for (TGrep& pattern : settings.StopWords)
        if (pattern.Matches(lower)) return false;
    return true;
}

void Tokenise(const TIndexSettings& settings, std::string_view document,
              const std::function<bool(std::string_view token, int32_t bytesRead)>& onToken) {
    const bool utf8 = IsUtf8Text(document);
    TTriggerMatch start(settings.StartTrigger), stop(settings.StopTrigger);
    bool active = start.Empty();
    bool inTag = false;
    std::string token;
    bool full = false;
    const auto emit = [&](size_t bytesRead) {
        const std::string_view trimmed = TrimBlanks(token);
        const bool go = trimmed.empty() || onToken(trimmed, static_cast<int32_t>(bytesRead));
        token.clear();
        full = false;
        return go;
    };
    size_t length = 0;
    for (size_t pos = 0; pos < document.size(); pos += length) {
        const auto byte = static_cast<unsigned char>(document[pos]);
        // Windows-1252 bytes still become code points and are re-encoded by AppendUtf8, so tokens
        // are always UTF-8.
        const char32_t c = byte < 0x80 ? (length = 1, char32_t(byte)) : CodePointAt(document, pos, utf8, length);
        const size_t read = pos + length;
        if (!active) {
            if (start.Feed(TGrep::LowerCodePoint(c))) active = true, stop.Restart();
            continue;
        }
        // '<' sets the flag before `skip` is taken and '>' clears it afterwards, so with
        // OmitHtmlTags both brackets and everything between them are skipped.
        if (c == '<') inTag = true;
        const bool skip = inTag && settings.OmitHtmlTags;
        if (c == '>') inTag = false;
        if (!skip) {
            if (c < 256 && settings.Separators.test(c)) {
                if (!token.empty() && !emit(read)) return;
            } else {
                // This is the character's UTF-8 size. With 58 bytes collected, a 2-byte character
                // gives 60, which is over 59, so the token is marked full.
                const size_t bytes = c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
                // Once a character does not fit, the rest of the token is dropped.
                if (full || token.size() + bytes > kKeywordCapacity) full = true;
                else if (c < 0x80) token.push_back(static_cast<char>(c));
                else AppendUtf8(token, c);
            }
        }
        if (!stop.Empty() && stop.Feed(TGrep::LowerCodePoint(c))) {
            // The trigger's own characters are no keyword.
            active = false;
            start.Restart();
            token.clear();
            full = false;
        }
    }
    // The last token ends at the end of the document; the answer from onToken no longer matters
    // here.
    if (!token.empty()) emit(document.size());
}

}  // namespace velmora
