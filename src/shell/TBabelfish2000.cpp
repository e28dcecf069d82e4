/*
 * Loads a translation table from "[key]=text|$$" records, looks keys up and fills numbered "<%n%>"
 * placeholders with parameters. keys_ and translations_ are parallel vectors, and index_ maps a
 * key to its first row. Translate looks keys up through Find and, while recording, collects the
 * keys that had no translation. RecordingText writes the loaded rows and then those keys in the
 * same record form, and the destructor writes that text out.
 */
#include "TBabelfish2000.h"

#include <iterator>

#include "GeoDBTypes.h"
#include "ShellFiles.h"

namespace velmora {
namespace {

constexpr std::string_view kTerminator = "|$$";
constexpr std::string_view kKeyEnd = "]=";

// Replaces every occurrence of `pattern` (any ASCII case) by `replacement`.
std::string ReplaceAllNoCase(std::string_view text, std::string_view pattern, std::string_view replacement) {
    // Hits found in the lowered copy are applied at the same offsets in `text`, which relies on
    // the lowering keeping every character at its position.
    const std::string lower = LowerAscii(text);
    const std::string lowerPattern = LowerAscii(pattern);
    std::string out;
    size_t pos = 0;
    for (size_t hit; (hit = lower.find(lowerPattern, pos)) != std::string::npos; pos = hit + pattern.size()) {
        out.append(text.substr(pos, hit - pos));
        out.append(replacement);
    }
    out.append(text.substr(pos));
    return out;
}

}  // namespace

std::string FillPlaceholders(std::string_view text, const std::vector<std::string>& params) {
    if (params.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t open = text.find("<%", pos);
        if (open == std::string_view::npos) break;
        size_t i = open + 2;
        size_t number = 0;
        const size_t firstDigit = i;
        // Bounded so that a long run of digits cannot overflow.
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && i - firstDigit < 9)
            number = number * 10 + size_t(text[i++] - '0');
        const bool wellFormed =
            i > firstDigit && text[firstDigit] != '0' && text.substr(i, 2) == "%>" && number <= params.size();
        if (!wellFormed) {
            out.append(text.substr(pos, open + 2 - pos));
            // Only "<%" is copied before resuming, so a placeholder that starts inside the
            // rejected text is still found.
            pos = open + 2;
            continue;
        }
        out.append(text.substr(pos, open - pos));
        out.append(params[number - 1]);
        pos = i + 2;
    }
    out.append(text.substr(pos));
    return out;
}

TBabelfish2000::TBabelfish2000(std::string appName) : appName_(std::move(appName)) {}

TBabelfish2000::~TBabelfish2000() {
    if (!recording_ || recordingFile_.empty()) return;
    // An exception must not leave a destructor, so a failed write is dropped here.
    try {
        WriteRecording();
    } catch (...) {
        // Nothing sensible to do while the program shuts down.
    }
}

std::string TBabelfish2000::NormaliseKey(std::string_view key) {
    std::string out;
    out.reserve(key.size());
    for (char c : key) {
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        // Leading blanks go; runs of blanks become one.
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    return out;
}

std::string TBabelfish2000::NormaliseTranslation(std::string_view text) const {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') c = ' ';
        // The two characters "\n" become a real line break, while raw CR and LF bytes become
        // blanks.
        if (c == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
            c = '\n';
            ++i;
        }
        out += c;
    }
    return ReplaceAllNoCase(out, kAppNamePlaceholder, appName_);
}

void TBabelfish2000::LoadTranslations(std::string_view bytes) {
    keys_.clear();
    translations_.clear();
    index_.clear();
    size_t start = 0;
    for (size_t end; (end = bytes.find(kTerminator, start)) != std::string_view::npos;
         start = end + kTerminator.size()) {
        const std::string_view record = bytes.substr(start, end - start);
        const size_t keyEnd = record.find(kKeyEnd);
        if (keyEnd == std::string_view::npos) continue;  // not a record anyone can look up
        // The key starts after a '[' found before "]=", or at the record's start without one:
        // "[Open  File]=Open a file|$$" gives key "open file".
        const size_t open = record.substr(0, keyEnd).find('[');
        const size_t keyStart = open == std::string_view::npos ? 0 : open + 1;
        std::string key = NormaliseKey(DecodeText(record.substr(keyStart, keyEnd - keyStart)));
        std::string text = NormaliseTranslation(DecodeText(record.substr(keyEnd + kKeyEnd.size())));
        // try_emplace keeps the first row of a repeated key for lookup, though every row stays in
        // keys_ and is written back by RecordingText.
        index_.try_emplace(key, int(keys_.size()));
        keys_.push_back(std::move(key));
        translations_.push_back(std::move(text));
    }
}

void TBabelfish2000::LoadTranslations(std::istream& in) {
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    LoadTranslations(std::string_view(bytes));
}

int TBabelfish2000::Find(std::string_view key) const {
    const auto it = index_.find(LowerAscii(key));
    return it == index_.end() ? -1 : it->second;
}

std::string TBabelfish2000::TranslateCount(std::string_view key, long long count, std::vector<std::string> more) {
    more.insert(more.begin(), std::to_string(count));
    const std::string singular = std::string(key) + "_ONE";
    // The count becomes parameter 1; a count of 1 prefers key + "_ONE" when that key is loaded, so
    // "FILES" with 1 uses "FILES_ONE".
    if (count == 1 && Find(singular) >= 0) return Translate(singular, more);
    return Translate(key, more);
}

std::string TBabelfish2000::Translate(std::string_view key, const std::vector<std::string>& params) {
    const int i = Find(key);
    if (i >= 0) {
        std::string result = FillPlaceholders(translations_[size_t(i)], params);
        if (OnTranslate) OnTranslate(key, result);
        return result;
    }
    if (recording_) {
        std::string k(key);
        // recordedSet_ keeps each missing key once, while recorded_ keeps the order in which they
        // were first asked.
        if (recordedSet_.insert(k).second) recorded_.push_back(std::move(k));
    }
    // A missing key serves as its own text, with its placeholders filled.
    return FillPlaceholders(key, params);
}

std::string TBabelfish2000::RecordingText() const {
    std::string out;
    for (size_t i = 0; i < keys_.size(); ++i) {
        out += '[';
        out += keys_[i];
        out += kKeyEnd;
        for (char c : translations_[i]) {
            // Line breaks are escaped back to "\n" so each record stays on one line and
            // NormaliseTranslation reads it back the same.
            if (c == '\n')
                out += "\\n";
            else
                out += c;
        }
        out += kTerminator;
        out += '\n';
    }
    for (const std::string& key : recorded_) {
        out += '[';
        out += key;
        out += kKeyEnd;
        out += key;
        out += kTerminator;
        out += '\n';
    }
    return out;
}

void TBabelfish2000::WriteRecording() const {
    WriteFileReplacing(recordingFile_, RecordingText());
}

std::string WithoutAccelerator(std::string_view caption) {
    std::string out;
    for (size_t i = 0; i < caption.size(); ++i) {
        // An '&' is dropped and the next character kept, so "&&" gives "&"; a trailing '&' is
        // kept.
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        out += caption[i];
    }
    return out;
}

std::string TranslateIfKnown(TBabelfish2000& bf, std::string_view name) {
    return bf.Find(name) >= 0 ? WithoutAccelerator(bf.Translate(name)) : std::string(name);
}

}  // namespace velmora
