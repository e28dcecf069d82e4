/*
 * Runs the update check and the download. CheckForUpdate fetches and parses the definition,
 * refuses rows whose target leaves the home directory, and ticks each row whose local checksum
 * differs. ApplyUpdate then calls DownloadUpdateRow for each ticked row in list order. Each
 * download streams into a TStagedFile beside its target while a TCrc32 runs over the same bytes,
 * and the file replaces the target only when the checksum matches the definition. The results
 * carry message keys with parameters, which are translated only by the text helpers.
 */
#include "Updater.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

#include "Crc32.h"
#include "LanguageFiles.h"
#include "SettingsStore.h"
#include "ShellFiles.h"
#include "TBabelfish2000.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// Turns a transport error into a message; with no transport error it falls through to the status
// message, so status 500 gives MSG_UPDATE_HTTP_STATUS with "500".
TUpdateMessage FetchFailure(const TFetchResult& r) {
    switch (r.Error) {
        case TFetchError::feTimeout: return {"MSG_UPDATE_FILE_TIMEOUT", {}};
        case TFetchError::feSocket: return {"MSG_UPDATE_FILE_NOCONNECTION", {r.Detail}};
        // Shifting right by 20 gives megabytes: 200 << 20 shows as "200".
        case TFetchError::feTooLarge: return {"MSG_UPDATE_TOO_LARGE", {std::to_string(kMaxUpdateFileBytes >> 20)}};
        case TFetchError::feAddress: return {"MSG_UPDATE_BAD_ADDRESS", {r.Detail}};
        case TFetchError::feWrite: return {"MSG_UPDATE_WRITE_FAILED", {r.Detail}};
        case TFetchError::feAborted: return {"MSG_UPDATE_ABORTED", {}};
        case TFetchError::feNone: break;
    }
    return {"MSG_UPDATE_HTTP_STATUS", {std::to_string(r.Status)}};
}

// A file written beside its target under a name of its own, made durable and
// renamed over the target only when Commit is called; removed otherwise.
class TStagedFile {
public:
    explicit TStagedFile(std::string target) : target_(std::move(target)) {}
    // A temporary file that was never committed is removed, so an early return or an exception
    // leaves the target untouched and no partial file behind.
    ~TStagedFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!temp_.empty()) ::unlink(temp_.c_str());
    }
    // Creates the target's folders and the temporary file on first use.
    bool Write(std::string_view bytes) {
        if (fd_ < 0 && !Open()) return false;
        while (!bytes.empty()) {
            // write may write only part of the bytes, so the loop goes on with the rest; an
            // interrupted call is retried.
            const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return Fail(temp_);
            bytes.remove_prefix(static_cast<size_t>(n));
        }
        return true;
    }
    bool Commit(mode_t mode) {
        // Commit opens the file when nothing was written yet, so an empty download still creates
        // an empty target.
        if (fd_ < 0 && !Open()) return false;
        // The file was created with mode 0600, so the final mode is set here; fsync makes the
        // content durable before the rename makes it visible.
        if (::fchmod(fd_, mode) != 0 || ::fsync(fd_) != 0) return Fail(temp_);
        ::close(fd_);
        // Clearing fd_ keeps the destructor from closing the descriptor a second time.
        fd_ = -1;
        if (::rename(temp_.c_str(), target_.c_str()) != 0) return Fail(target_);
        // Clearing temp_ after the rename keeps the destructor from unlinking what is now the
        // target.
        temp_.clear();
        return true;
    }
    const std::string& Error() const { return error_; }

private:
    bool Open() {
        std::error_code ec;
        // Creates nested folders such as help/de that do not exist yet.
        fs::create_directories(fs::path(target_).parent_path(), ec);
        if (ec) {
            error_ = fs::path(target_).parent_path().string() + ": " + ec.message();
            return false;
        }
        std::mt19937 random(std::random_device{}());
        // Uses a random suffix with O_EXCL and tries another name on EEXIST, up to 20 times; any
        // other error stops at once.
        for (int attempt = 0; attempt < 20 && fd_ < 0; ++attempt) {
            temp_ = target_ + ".vlmupd" + std::to_string(random() % 1000000);
            fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd_ < 0 && errno != EEXIST) break;
        }
        if (fd_ < 0) {
            // Fail records the errno of the last open before temp_ is cleared, and it returns
            // false.
            const bool ok = Fail(temp_);
            temp_.clear();
            return ok;
        }
        return true;
    }
    bool Fail(const std::string& file) {
        error_ = file + ": " + std::strerror(errno);
        return false;
    }

    std::string target_, temp_, error_;
    int fd_ = -1;
};

}  // namespace

std::string UpdateAddress(ISettingsStore& store) {
    return UpdateAddressFromSetting(store.Read(kUpdateAddressSetting));
}

std::string UpdateAddressFromSetting(std::string_view stored) {
    const std::string address = TrimWhitespace(stored);
    // An empty or blank setting falls back to kDefaultUpdateAddress.
    return address.empty() ? kDefaultUpdateAddress : address;
}

std::string TUpdateMessage::Text(TBabelfish2000& bf) const {
    return bf.Translate(Key, Params);
}

int TUpdateCheck::TickedCount() const {
    int n = 0;
    for (const TUpdateRow& row : Definition.Rows) n += row.Ticked ? 1 : 0;
    return n;
}

std::vector<const TUpdateRow*> TUpdateCheck::RefusedRows() const {
    std::vector<const TUpdateRow*> rows;
    for (const TUpdateRow& row : Definition.Rows)
        if (!row.Refusal.empty()) rows.push_back(&row);
    return rows;
}

TUpdateCheck CheckForUpdate(const TUpdateContext& context, IHttpTransport& transport,
                            const IHttpTransport::TProgress& progress) {
    TUpdateCheck check;
    std::string body;
    const TFetchResult r = transport.Get(
        UpdateFileAddress(context.Address, kUpdateDefinitionName), kMaxDefinitionBytes,
        [&](std::string_view bytes) {
            body.append(bytes);
            return true;
        },
        progress);
    check.Status = r.Status;
    check.Detail = r.Detail;
    switch (r.Error) {
        // A time-out or a socket failure sets only an error bit and leaves Problem empty; Failed()
        // is still true.
        case TFetchError::feTimeout: check.ErrorBits |= ebServerNotReady; return check;
        case TFetchError::feSocket: check.ErrorBits |= ebNoSuchHost; return check;
        case TFetchError::feTooLarge:
            check.Problem = {"MSG_UPDATE_DEF_TOO_LARGE", {std::to_string(kMaxDefinitionBytes >> 10)}};
            return check;
        case TFetchError::feAddress:
        case TFetchError::feWrite:
        // An abort stores MSG_UPDATE_ABORTED, which TUpdateCheck::Aborted() recognises.
        case TFetchError::feAborted: check.Problem = FetchFailure(r); return check;
        case TFetchError::feNone: break;
    }
    // Status 401 and 404 set bits; any other status except 200 becomes a Problem through
    // FetchFailure.
    if (r.Status == 401) check.ErrorBits |= ebHttpFault;
    if (r.Status == 404) check.ErrorBits |= ebInvalidUrl;
    if (check.ErrorBits != 0) return check;
    if (r.Status != 200) {
        check.Problem = FetchFailure(r);
        return check;
    }
    std::string error;
    if (!ParseUpdateDefinition(body, check.Definition, &error)) {
        check.Problem = {"MSG_UPDATE_BAD_DEFINITION", {error}};
        return check;
    }
    for (TUpdateRow& row : check.Definition.Rows) {
        // A link inside the home directory may lead a harmless name out of it.
        if (row.Refusal.empty() && UpdateTargetPath(context.HomeDir, row).empty())
            row.Refusal = "MSG_UPDATE_NAME_REFUSED";
        if (!row.Refusal.empty()) continue;
        // The program row is compared with the installed program, not the staged file; a missing
        // local file gives "00000000".
        row.LocalCrc = FileCrcText(row.Program ? context.ProgramFile : context.HomeDir + row.RelativePath);
        // The texts are compared as they are, so a listed CRC counts as equal only in CrcText's
        // upper-case form.
        row.Ticked = row.LocalCrc != row.Crc;
    }
    return check;
}

std::string CheckFailureText(const TUpdateCheck& check, TBabelfish2000& bf) {
    if (check.ErrorBits == 0) return check.Problem.Text(bf);
    static constexpr const char* kKeys[] = {"MSG_EF_SRVNOTREADY", "MSG_EF_NOSUCHHOST", "MSG_EF_HTTPFAULT",
                                            "MSG_EF_INVALIDSRVURL"};
    // The bits as eight hexadecimal digits, written as a checksum is.
    const std::string bits = CrcText(check.ErrorBits);
    std::string text;
    // The bit index picks the key, so ErrorBits 5 gives two messages, server not ready and then
    // HTTP fault, each with "00000005".
    for (unsigned bit = 0; bit < 4; ++bit) {
        if ((check.ErrorBits & (1u << bit)) == 0) continue;
        if (!text.empty()) text += "; ";
        text += bf.Translate(kKeys[bit], {bits});
    }
    if (!check.Detail.empty()) text += "\n" + check.Detail;
    return text;
}

std::string RefusedRowsText(const TUpdateCheck& check, TBabelfish2000& bf) {
    std::string text;
    for (const TUpdateRow* row : check.RefusedRows()) text += bf.Translate(row->Refusal, {row->Name}) + "\n";
    return text;
}

TRowResult DownloadUpdateRow(const TUpdateContext& context, const TUpdateRow& row, IHttpTransport& transport,
                             const IHttpTransport::TProgress& progress) {
    const std::string target = UpdateTargetPath(context.HomeDir, row);
    // The target is worked out again at download time because links may have changed since the
    // check.
    if (target.empty()) return {roFailed, {"MSG_UPDATE_NAME_REFUSED", {row.Name}}};
    TStagedFile staged(target);
    TCrc32 crc;
    const TFetchResult r = transport.Get(
        UpdateFileAddress(context.Address, row.RelativePath), kMaxUpdateFileBytes,
        [&](std::string_view bytes) {
            // The checksum covers the received bytes; when Write fails, staged.Error() holds the
            // reason that the feWrite case below reports.
            crc.Add(bytes);
            return staged.Write(bytes);
        },
        progress);
    if (r.Error == TFetchError::feAborted) return {roAborted, FetchFailure(r)};
    if (r.Error == TFetchError::feWrite) return {roFailed, {"MSG_UPDATE_WRITE_FAILED", {staged.Error()}}};
    if (r.Error != TFetchError::feNone || r.Status != 200) return {roFailed, FetchFailure(r)};
    // On a mismatch, the destructor of staged removes the temporary file, so the old file stays
    // whole.
    if (CrcText(crc.Value()) != row.Crc) return {roFailed, {"MSG_UPDATE_CRC_MISMATCH", {CrcText(crc.Value()), row.Crc}}};
    // The program row is saved as 0755 so the copier can install it as an executable; other files
    // get 0644.
    if (!staged.Commit(row.Program ? 0755 : 0644)) return {roFailed, {"MSG_UPDATE_WRITE_FAILED", {staged.Error()}}};
    return {row.Program ? roProgramSaved : roUpdated, {}};
}

TApplyResult ApplyUpdate(const TUpdateContext& context, TUpdateDefinition& definition, IHttpTransport& transport,
                         TBabelfish2000& bf, const TApplyHooks& hooks) {
    TApplyResult result;
    for (size_t i = 0; i < definition.Rows.size(); ++i) {
        TUpdateRow& row = definition.Rows[i];
        if (!row.Ticked) continue;
        // The index given to the hooks is the row's position in definition.Rows, counting unticked
        // rows too.
        if (hooks.RowStarted) hooks.RowStarted(i);
        const TRowResult r = DownloadUpdateRow(context, row, transport, hooks.Progress);
        if (r.Outcome == roUpdated || r.Outcome == roProgramSaved) {
            // Only rows that succeed are unticked; failed rows stay ticked, so running ApplyUpdate
            // again retries them.
            row.Ticked = false;
            result.Updated.push_back(row.Name);
            if (r.Outcome == roProgramSaved) result.StagedProgram = UpdateTargetPath(context.HomeDir, row);
        } else {
            result.Failed.emplace_back(row.Name, r.Reason.Text(bf));
        }
        if (hooks.RowDone) hooks.RowDone(i, r);
        // The loop breaks only after RowDone, so the aborted row is still reported.
        if (r.Outcome == roAborted) {
            result.Aborted = true;
            break;
        }
    }
    // The language refresh runs even after failures or an abort; an exception is kept in
    // LanguageError instead of escaping.
    try {
        // A home directory that the desktop program never used has no active
        // language yet: nothing to refresh.
        if (FileExists(context.HomeDir + kActiveLanguageFile))
            result.LanguageRefreshed = RefreshLanguageFile(context.HomeDir);
    } catch (const std::exception& e) {
        result.LanguageError = e.what();
    }
    return result;
}

bool ProgramReplaceable(const std::string& programFile) {
    const std::string folder = fs::path(programFile).parent_path().string();
    // Both the file and its folder must be writable, because the copier creates a file beside the
    // program and renames it over the program.
    return ::access(programFile.c_str(), W_OK) == 0 && ::access(folder.c_str(), W_OK) == 0;
}

}  // namespace velmora
