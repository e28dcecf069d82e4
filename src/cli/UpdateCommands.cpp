/*
 * Implements the "update" command group. check compares the support files with the update folder,
 * and apply fetches what differs and hands a new program file over to the copier. When
 * VELMORA_CLI_NETWORK is defined, TCliUpdate gathers the home directory, address, program file and
 * current version into one context. It also owns the network application and the HTTP transport
 * that both commands use. Without that define, both commands only fail. UpdateCommandGroup builds
 * the command table once.
 */
#include "UpdateCommands.h"

#include "CliHome.h"
#include "Updater.h"
#include "VersionText.h"

#ifdef VELMORA_CLI_NETWORK
#include "QtHttpTransport.h"
#include "UpdateProcesses.h"
#endif

namespace velmora {
namespace {

#ifdef VELMORA_CLI_NETWORK

// Members are constructed in declaration order. So the network application exists before the
// transport, and home is ready when the constructor body reads its directory.
struct TCliUpdate {
    explicit TCliUpdate(const TCliArgs& a) {
        context.HomeDir = home.Dir();
        // --url overrides the address stored by the desktop program.
        context.Address = a.Option("url").value_or(StoredUpdateAddress());
        context.ProgramFile = InstalledProgramFile();
        context.CurrentVersion = DecimalVersionText(VELMORA_VERSION);
    }
    // Runs the check; its failures stop the command.
    TUpdateCheck Check(std::ostream& out, std::ostream& err, std::string_view command) {
        TUpdateCheck check = CheckForUpdate(context, transport);
        // A failed check ends the command. Refused rows are only reported on the error stream, and
        // the check goes on.
        if (check.Failed()) throw ECliFailure(CheckFailureText(check, home.Bf()));
        out << "current version: " << context.CurrentVersion << "\n"
            << "available version: " << check.Definition.Version << "\n";
        for (const TUpdateRow* row : check.RefusedRows())
            err << CliMessagePrefix(command) << home.Bf().Translate(row->Refusal, {row->Name}) << "\n";
        return check;
    }

    TNetworkApplication app;
    TCliHome home;
    TUpdateContext context;
    TQtHttpTransport transport;
};

// Exits with kExitFound when some file differs, and with kExitOk when nothing is ticked.
int Check(const TCliArgs& a, std::ostream& out, std::ostream& err) {
    TCliUpdate u(a);
    const TUpdateCheck check = u.Check(out, err, "update check");
    for (const TUpdateRow& row : check.Definition.Rows)
        if (row.Ticked) out << "differs\t" << row.Name << "\t" << row.Size << "\t" << row.Crc << "\t" << row.LocalCrc << "\n";
    if (check.TickedCount() == 0) {
        out << u.home.Bf().Translate(Tr("Your Velmora copy is already up to date.")) << "\n";
        return kExitOk;
    }
    return kExitFound;
}

// The new program goes to the installation when this user may write it.
bool HandOverProgram(TCliUpdate& u, const std::string& staged, std::ostream& out, std::ostream& err) {
    // When the installed program cannot be replaced, the staged file stays where it is. The
    // message names its place and the program file, and false makes Apply exit with the error
    // status.
    if (!ProgramReplaceable(u.context.ProgramFile)) {
        err << CliMessagePrefix("update apply")
            << u.home.Bf().Translate("MSG_UPDATE_PROGRAM_SAVED", {staged, u.context.ProgramFile}) << "\n";
        return false;
    }
    std::string output;
    const int status = RunUpdateCopier(staged, u.context.ProgramFile, &output);
    if (status == 0) {
        out << "replaced\t" << u.context.ProgramFile << "\n";
        return true;
    }
    err << CliMessagePrefix("update apply")
        << u.home.Bf().Translate("MSG_UPDATING_ERROR", {status < 0 ? output : "velmora-updcopy: " + output}) << "\n";
    return false;
}

int Apply(const TCliArgs& a, std::ostream& out, std::ostream& err) {
    TCliUpdate u(a);
    TUpdateCheck check = u.Check(out, err, "update apply");
    if (check.TickedCount() == 0) {
        out << u.home.Bf().Translate(Tr("Your Velmora copy is already up to date.")) << "\n";
        return kExitOk;
    }
    // Unless --downgrade is given, an available version that is not greater than the current one
    // stops the command before anything is fetched. The translated question gets a note that No
    // was assumed.
    if (!VersionGreater(check.Definition.Version, u.context.CurrentVersion) && !a.Flag("downgrade"))
        throw ECliFailure(u.home.Bf().Translate("MSG_DOWNGRADE", {check.Definition.Version, u.context.CurrentVersion}) +
                          " [answered No; --downgrade answers Yes]");
    const TApplyResult r = ApplyUpdate(u.context, check.Definition, u.transport, u.home.Bf());
    for (const std::string& name : r.Updated) out << "updated\t" << name << "\n";
    for (const auto& [name, reason] : r.Failed) err << CliMessagePrefix("update apply") << name << ": " << reason << "\n";
    if (r.LanguageRefreshed) out << "refreshed\tvelmora.itl\n";
    if (!r.LanguageError.empty()) err << CliMessagePrefix("update apply") << r.LanguageError << "\n";
    bool ok = r.Failed.empty() && r.LanguageError.empty();
    // HandOverProgram is evaluated before ok, so the hand-over is still tried when other files
    // have already failed.
    if (!r.StagedProgram.empty()) ok = HandOverProgram(u, r.StagedProgram, out, err) && ok;
    return ok ? kExitOk : kExitError;
}

#else

int Check(const TCliArgs&, std::ostream&, std::ostream&) {
    throw ECliFailure("this velmora-cli is built without Qt Network and can't reach the update folder");
}
// Gives the same failure as check.
int Apply(const TCliArgs& a, std::ostream& out, std::ostream& err) { return Check(a, out, err); }

#endif

TCliGroup MakeUpdateGroup() {
    TCliGroup g;
    g.Name = "update";
    g.Summary = "Compare the support files with the update folder and fetch what differs.";
    // The notes text is assembled when the group is built, with kDefaultUpdateAddress spliced in.
    g.Notes =
        "URL is the update folder (default: the setting UpdateAddress of the desktop\n"
        "program, else " +
        std::string(kDefaultUpdateAddress) +
        "). It must use HTTPS;\n"
        "plain HTTP is accepted only for the local machine (127.0.0.1, ::1, localhost).\n"
        "The folder holds vlm_updtdef.txt and the files it lists, by their names\n"
        "relative to the home directory.\n"
        "\n"
        "Exit status: 0 done or up to date, 1 (check) files differ, 2 error.\n";
    g.Commands = {
        {"check",
         {},
         {{"url", "URL"}},
         "list the files whose checksum differs from the update folder's",
         "Prints the current and the available version, then one line per file that\n"
         "differs: \"differs\", its name, the listed size and CRC and the local CRC,\n"
         "separated by TABs. Names that would lead out of the home directory are\n"
         "refused on the error stream. Changes nothing.\n",
         [](const TCliArgs& a, std::ostream& out, std::ostream& err) { return Check(a, out, err); }},
        {"apply",
         {},
         {{"url", "URL"}, {"downgrade", ""}},
         "fetch the files that differ and refresh the language file",
         "Each file is fetched into a temporary file beside its place, its CRC compared\n"
         "with the listed one, and only then renamed over the old file; a file that\n"
         "fails keeps its old version and is reported. The program file (row\n"
         "\"velmora\") is saved as $$$velmora in the home directory and handed to\n"
         "velmora-updcopy when the installation is writable; otherwise the message says\n"
         "where it was saved. When the available version is not newer than this one\n"
         "nothing is fetched unless --downgrade is given.\n",
         [](const TCliArgs& a, std::ostream& out, std::ostream& err) { return Apply(a, out, err); }},
    };
    return g;
}

}  // namespace

const TCliGroup& UpdateCommandGroup() {
    // The group is built on the first call and shared by every later call.
    static const TCliGroup group = MakeUpdateGroup();
    return group;
}

}  // namespace velmora
