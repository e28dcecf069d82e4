/*
 * Sends entry payloads to an outside editor and takes them back. EditorKindOf maps a kind to its
 * editor, and ExternalEditFileName and ExternalEditArguments build the file name and the command's
 * arguments. EditPayloadExternally writes the payload with RetrieveBLOB and reads the file's
 * modification time before and after the run callback. Only when that time changed does it read
 * the bytes and pass them with that time to StoreEditedPayload, which rewrites the BLOB with its
 * old name, fields and header.
 */
#include "ExternalEdit.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "DocumentKinds.h"
#include "KVL_GeoDB.h"
#include "OleDate.h"

namespace velmora {

namespace {

namespace fs = std::filesystem;

// A failed lookup gives the default time point instead of throwing.
fs::file_time_type ModifiedAt(const fs::path& file) {
    std::error_code ec;
    const auto at = fs::last_write_time(file, ec);
    return ec ? fs::file_time_type{} : at;
}

// Removes the edited file when the round trip ends, also by an exception.
struct TRemoveFile {
    fs::path File;
    // The error code swallows removal failures, so the destructor never throws.
    ~TRemoveFile() {
        std::error_code ec;
        fs::remove(File, ec);
    }
};

bool Plain(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Keeps the length; each byte that is not an ASCII letter or digit, including each byte of a
// non-ASCII character, becomes "_".
std::string Replaced(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (!Plain(c)) c = '_';
    return out;
}

}  // namespace

TEditorKind EditorKindOf(int32_t tag, TEditorKind previous) {
    switch (tag) {
        case btMapImg:
        case btPhoto:
            return ekImageEditor;
        case btMapCal:
        case btPositionData:
        case btImportFilter:
            return ekTextEditor;
        case btSlideShow:
            return ekSlideShowEditor;
        case btBorder:
            return previous;
        default:
            return ekNoEditor;
    }
}

std::string ExternalEditFileName(std::string_view name) {
    // For a name without a dot both positions are npos: the whole name is the stem and no
    // extension is added. For "a.b.txt" first is 1 and last is 3, giving "a" + ".txt".
    const size_t first = name.find('.');
    const size_t last = name.rfind('.');
    std::string file = Replaced(name.substr(0, first));
    // A name starting with "." would leave an empty stem, e.g. ".cfg" becomes "_.cfg".
    if (file.empty()) file = "_";
    if (last != std::string_view::npos) file += "." + Replaced(name.substr(last + 1));
    return file;
}

std::vector<std::string> ExternalEditArguments(const std::string& file, std::string_view params) {
    std::vector<std::string> args{file};
    std::string word;
    // `any` lets a quoted empty word ("") become an empty argument, while runs of blanks add
    // nothing. Example: params 'a "b c"' give file, "a", "b c".
    bool quoted = false, any = false;
    for (char c : params) {
        if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any) args.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
            any = true;
        }
    }
    if (any) args.push_back(word);
    return args;
}

bool StoreEditedPayload(TGeoDB& db, int n, const std::vector<uint8_t>& bytes, double dateTime) {
    if (!db.IsOpen() || n < 1 || n > db.NumEntries()) return false;
    const TGeoDBEntry e = db.GetEntry(n);
    if (e.ItemType != itBLOB) return false;
    TBlobHeader header;
    // Header and fields are read back and passed on unchanged, so only the payload and DateTime
    // differ afterwards.
    db.ReadBlobHeader(n, header);
    TEntryFields fields = FieldsOf(e);
    fields.DateTime = dateTime;
    TMemoryStream stream;
    stream.Data = bytes;
    db.UpdateBlobFromStream(n, e.Name, stream, fields, header);
    return true;
}

bool EditPayloadExternally(TGeoDB& db, int n, const std::string& file, const std::string& editor,
                           std::string_view params, const TRunEditor& run) {
    // Constructed first so the file is removed on every return path, a failed retrieval included.
    const TRemoveFile removal{file};
    TBlobHeader header;
    if (!db.RetrieveBLOB(n, file, header)) return false;
    const auto before = ModifiedAt(file);
    run(editor, ExternalEditArguments(file, params));
    const auto after = ModifiedAt(file);
    // An unchanged modification time means the editor saved nothing, and the entry is left as it
    // was.
    if (after == before) return false;
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // The file time is converted to Unix seconds and then to a local OLE date for DateTime.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::file_clock::to_sys(after).time_since_epoch());
    return StoreEditedPayload(db, n, bytes, UnixToOleLocal(seconds.count()));
}

}  // namespace velmora
