#pragma once
// The translator: every text the program shows is looked up here by key.
//
// Language file format. The file is a sequence of records; each record runs
// from the end of the previous one (or the start of the file) up to and
// including the terminator "|$$". Text after the last terminator is ignored.
//   key         the text between the record's first "[" and its first "]="
//               (from the record's start when no "[" comes before the "]=")
//   translation the text between that "]=" and the terminator
// Line breaks between records are free; a translation may span lines.
//
//   [MSG_Hello]=Hello <%1%>, you have <%2%> photos|$$   key "msg_hello"
//   [BF_Open...]=&Open...|$$                            key "bf_open..."
//   [MSG_TWO\r\n  LINES]=First\nsecond|$$               key "msg_two lines",
//                                                       a line feed in the text
//   [no terminator]=lost                                 ignored (after the last "|$$")
//   just text|$$                                        ignored: no "]="
//
// At loading, keys are lower-cased (ASCII), CR, LF and TAB become blanks, runs
// of blanks shrink to one and leading blanks go; translations get CR and LF
// as blanks, then the two characters backslash and "n" as a line feed, then
// "<%APPNAME%>" (any case) as the application name.
//
// Each record is decoded on its own: valid UTF-8 is taken as it is, anything
// else is read as Windows-1252 (files of older versions). Texts are UTF-8.
//
// Not safe for use from several threads.
#include <functional>
#include <istream>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "KVL_Tr.h"

namespace velmora {

class TBabelfish2000 {
public:
    // Called after each successful lookup; may change the translation.
    using TTranslationHook = std::function<void(std::string_view key, std::string& translation)>;
    // Called before an object's texts are translated with the toolkit object
    // (a QObject* in the windows); returning false leaves that object as it is.
    using TObjectFilter = std::function<bool(void* object)>;

    static constexpr std::string_view kPrefix = "BF_";
    static constexpr std::string_view kAppNamePlaceholder = "<%APPNAME%>";
    // Language codes.
    static constexpr int lcNone = 0, lcEnglish = 1, lcGerman = 2, lcFrench = 3, lcSpanish = 4;

    explicit TBabelfish2000(std::string appName);
    // Writes the recording file when recording is on; errors are swallowed
    // here (call WriteRecording() to see them).
    ~TBabelfish2000();
    TBabelfish2000(const TBabelfish2000&) = delete;
    TBabelfish2000& operator=(const TBabelfish2000&) = delete;

    const std::string& AppName() const { return appName_; }

    // Replaces all translations with the records of `bytes` (or of the stream
    // from its current position to its end).
    void LoadTranslations(std::string_view bytes);
    void LoadTranslations(std::istream& in);

    // The translation of `key` (compared lower-cased, first record wins) with
    // "<%1%>", "<%2%>"... replaced by params[0], params[1]...; the key itself,
    // placeholders filled in, when no record has it. Placeholders inside the
    // parameters are left alone.
    std::string Translate(std::string_view key, const std::vector<std::string>& params = {});
    // A message about `count` things: "<%1%>" is the count, `more` fill
    // "<%2%>" on. For a count of 1 the record key + "_ONE" is used when the
    // language file has it ("1 entry" rather than "1 entries").
    std::string TranslateCount(std::string_view key, long long count, std::vector<std::string> more = {});
    // Index of the first record whose key equals `key` lower-cased; -1 if none.
    int Find(std::string_view key) const;

    // Normalised keys and translations, in file order.
    const std::vector<std::string>& Keys() const { return keys_; }
    const std::vector<std::string>& Translations() const { return translations_; }

    // Language code of the active language file (1 English at start); see
    // ReadLanguageCode in LanguageFiles.h.
    int LanguageCode() const { return languageCode_; }
    void SetLanguageCode(int code) { languageCode_ = code; }

    TTranslationHook OnTranslate;
    TObjectFilter OnFilterObject;

    // Recording: keys looked up but not found are kept as records
    // "[" key "]=" key "|$$"; the recording file receives every known record
    // and then the recorded ones.
    bool Recording() const { return recording_; }
    void SetRecording(bool on) { recording_ = on; }
    const std::string& RecordingFile() const { return recordingFile_; }
    void SetRecordingFile(std::string path) { recordingFile_ = std::move(path); }
    const std::vector<std::string>& RecordedKeys() const { return recorded_; }
    // The recording file's content (UTF-8; a line feed in a translation is
    // written as backslash "n", so that the file loads back the same).
    std::string RecordingText() const;
    // Writes RecordingText() to RecordingFile(); raises EInOutError.
    void WriteRecording() const;

    static std::string NormaliseKey(std::string_view key);
    std::string NormaliseTranslation(std::string_view text) const;

private:
    std::string appName_;
    std::vector<std::string> keys_;
    std::vector<std::string> translations_;
    std::unordered_map<std::string, int> index_;  // lower-cased key -> first record
    int languageCode_ = lcEnglish;
    bool recording_ = false;
    std::string recordingFile_;
    std::vector<std::string> recorded_;
    std::unordered_set<std::string> recordedSet_;
};

// Replaces the numbered placeholders "<%1%>".. of `text` in one pass.
std::string FillPlaceholders(std::string_view text, const std::vector<std::string>& params);

// A caption as plain text, where no access key can be marked (lists, file
// filters, messages): "P&osition Data" gives "Position Data", "&&" one "&".
std::string WithoutAccelerator(std::string_view caption);

// A name from data (a column of position data) in the language shown when
// the language file knows it ("Latitude" gives "Breite"), else as it is.
std::string TranslateIfKnown(TBabelfish2000& bf, std::string_view name);

}  // namespace velmora
