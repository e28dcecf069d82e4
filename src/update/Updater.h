#pragma once
// The program update: the check of the update folder and the download of the
// files that differ, shared by the update window and "velmora-cli update".
//
// Check: the definition (UpdateDefinition.h) is fetched; every row's local
// file (home directory + its name; for the program row the installed
// program) gets its checksum, and rows whose checksum differs are ticked.
// Update: every ticked row is fetched into a temporary file beside its
// target, its checksum compared with the definition's, and only then renamed
// over the old file; a failure leaves the old file whole and the row ticked.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "UpdateDefinition.h"
#include "HttpTransport.h"

namespace velmora {

class TBabelfish2000;
class ISettingsStore;

// The update folder's address: a setting, this when missing or empty.
inline constexpr const char* kUpdateAddressSetting = "UpdateAddress";
inline constexpr const char* kDefaultUpdateAddress = "https://update.velmora.example.org/";
std::string UpdateAddress(ISettingsStore& store);
std::string UpdateAddressFromSetting(std::string_view stored);

struct TUpdateContext {
    std::string HomeDir;         // trailing separator
    std::string Address;         // the update folder
    std::string ProgramFile;     // the installed program that the program row compares with
    std::string CurrentVersion;  // UpdateVersionText of the running program
};

// Error bits of a failed check, in the order their messages are joined.
enum TUpdateErrorBit : unsigned {
    ebServerNotReady = 1,  // time-out
    ebNoSuchHost = 2,      // no connection
    ebHttpFault = 4,       // status 401
    ebInvalidUrl = 8,      // status 404
};

// A message key with its parameters, translated where it is shown.
struct TUpdateMessage {
    std::string Key;
    std::vector<std::string> Params;
    bool Empty() const { return Key.empty(); }
    std::string Text(TBabelfish2000& bf) const;
};

struct TUpdateCheck {
    unsigned ErrorBits = 0;
    int Status = 0;
    std::string Detail;        // the client's description of a failure
    TUpdateMessage Problem;    // a failure without an error bit
    TUpdateDefinition Definition;

    bool Failed() const { return ErrorBits != 0 || !Problem.Empty(); }
    // Abort() ended the check: nothing to report.
    bool Aborted() const { return Problem.Key == "MSG_UPDATE_ABORTED"; }
    int TickedCount() const;
    std::vector<const TUpdateRow*> RefusedRows() const;
};

TUpdateCheck CheckForUpdate(const TUpdateContext& context, IHttpTransport& transport,
                            const IHttpTransport::TProgress& progress = {});

// The message of a failed check: the messages of the set error bits, each
// with the bits as eight hexadecimal digits, joined by "; " (plus the
// client's description), or the problem's message.
std::string CheckFailureText(const TUpdateCheck& check, TBabelfish2000& bf);
// One line per refused row: its name and why.
std::string RefusedRowsText(const TUpdateCheck& check, TBabelfish2000& bf);

enum TRowOutcome { roUpdated, roProgramSaved, roFailed, roAborted };

struct TRowResult {
    TRowOutcome Outcome = roFailed;
    TUpdateMessage Reason;  // why it failed
};

// Fetches one row into its place (see above).
TRowResult DownloadUpdateRow(const TUpdateContext& context, const TUpdateRow& row, IHttpTransport& transport,
                             const IHttpTransport::TProgress& progress = {});

struct TApplyHooks {
    std::function<void(size_t row)> RowStarted;
    std::function<void(size_t row, const TRowResult& result)> RowDone;
    IHttpTransport::TProgress Progress;
};

struct TApplyResult {
    std::vector<std::string> Updated;                        // names
    std::vector<std::pair<std::string, std::string>> Failed;  // name, translated reason
    std::string StagedProgram;  // where the new program was saved; empty when none
    bool Aborted = false;       // the rows after the aborted one were not fetched
    bool LanguageRefreshed = false;
    std::string LanguageError;
};

// Fetches the ticked rows in list order, unticking each one that succeeded,
// then refreshes the active language file. Stops after an aborted transfer.
TApplyResult ApplyUpdate(const TUpdateContext& context, TUpdateDefinition& definition,
                         IHttpTransport& transport, TBabelfish2000& bf, const TApplyHooks& hooks = {});

// Whether the copier may replace `programFile`: it and its folder are
// writable by this user.
bool ProgramReplaceable(const std::string& programFile);

}  // namespace velmora
