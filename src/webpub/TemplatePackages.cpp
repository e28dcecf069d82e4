/*
 * Finds template packages, which are folders holding a description.html, under a templates folder
 * and reads each package's title from that file. Packages are named "folder/title", and
 * FindPackageFolder resolves such a name back to a folder. ApplyTemplatePackage walks every file
 * of a package, copies its "###" files into a source folder, and records names as copied, kept,
 * failed or auxiliary. PackageApplicationReport turns that record into translated paragraphs.
 * Walks go in name order, skip linked folders and stop at a fixed depth.
 */
#include "TemplatePackages.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

#include "KVL_Tr.h"
#include "ShellFiles.h"
#include "TBabelfish2000.h"

namespace velmora {
namespace fs = std::filesystem;

namespace {

// Only the first 256 KiB of a description is searched for its title.
constexpr size_t kTitleScanBytes = 256 * 1024;
// Deep enough for any sensible grouping; stops a loop of bind mounts.
constexpr int kMaxDepth = 16;

// ASCII-only lowering keeps matching independent of locale; other bytes compare as they are.
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Lower(s[i]) != Lower(prefix[i])) return false;
    return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && StartsWithNoCase(a, b);
}

// Returns the first case-insensitive match at or after `from`: FindNoCase("a<TITLE>", "<title", 0)
// is 1.
size_t FindNoCase(std::string_view s, std::string_view what, size_t from) {
    for (size_t i = from; i + what.size() <= s.size(); ++i)
        if (StartsWithNoCase(s.substr(i), what)) return i;
    return std::string_view::npos;
}

void AppendUtf8(std::string& out, uint32_t cp) {
    // Zero, surrogates and values beyond U+10FFFF all become U+FFFD.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The entity at the start of `s` ("&amp;", "&#233;", "&#xE9;"): its text and
// length; an unknown one stays as it stands.
std::pair<std::string, size_t> DecodeEntity(std::string_view s) {
    const size_t semi = s.find(';');
    // Without a semicolon within ten bytes, the '&' is kept alone with length 1, and the caller
    // goes on with the next character.
    if (semi == std::string_view::npos || semi > 10) return {"&", 1};
    const std::string_view body = s.substr(1, semi - 1);
    // "&#xE9;" has the body "#xE9", is read as hex to 0xE9, and consumes 6 bytes. A body holding
    // any non-digit, as in "&#x;", falls back to a literal '&'.
    if (body.size() > 1 && body[0] == '#') {
        const bool hex = body.size() > 2 && Lower(body[1]) == 'x';
        uint32_t cp = 0;
        for (char c : body.substr(hex ? 2 : 1)) {
            int digit = -1;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (hex && Lower(c) >= 'a' && Lower(c) <= 'f') digit = Lower(c) - 'a' + 10;
            if (digit < 0) return {"&", 1};
            cp = cp * (hex ? 16 : 10) + static_cast<uint32_t>(digit);
            // Stopping at 0x110000 makes AppendUtf8 emit U+FFFD for any oversized number.
            if (cp > 0x10FFFF) cp = 0x110000;  // keeps the loop from overflowing
        }
        std::string out;
        AppendUtf8(out, cp);
        return {out, semi + 1};
    }
    static constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
        {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", " "}};
    for (const auto& named : kNamed)
        if (body == named.first) return {std::string(named.second), semi + 1};
    return {"&", 1};
}

bool IsHtmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

// Folders and files of `dir` in byte order of their names; links to folders
// count as files, so a walk never follows them.
struct TListing {
    std::vector<fs::path> Files;
    std::vector<fs::path> Folders;
};

TListing ListFolder(const fs::path& dir) {
    TListing listing;
    std::error_code ec;
    // An error opening or advancing the listing just ends it, so an unreadable folder looks empty
    // or partial.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeEc;
        // is_directory follows links, so the is_symlink test keeps linked folders out of Folders
        // and walks never descend through them.
        if (it->is_directory(typeEc) && !it->is_symlink(typeEc)) listing.Folders.push_back(it->path());
        else if (it->is_regular_file(typeEc)) listing.Files.push_back(it->path());
    }
    // Sorted paths make package lists and copy order repeatable from run to run.
    std::sort(listing.Files.begin(), listing.Files.end());
    std::sort(listing.Folders.begin(), listing.Folders.end());
    return listing;
}

void CollectPackages(const fs::path& dir, int depth, std::vector<TTemplatePackage>& out) {
    const TListing listing = ListFolder(dir);
    for (const fs::path& file : listing.Files) {
        // Only the first description.html found, in any letter case, is considered. Subfolders are
        // still walked even when it cannot be read.
        if (!EqualsNoCase(file.filename().string(), "description.html")) continue;
        std::string html;
        try {
            html = ReadWholeFile(file.string());
        } catch (const std::exception&) {
            break;  // an unreadable description offers no package
        }
        // A folder "blue" titled "Blue Sky" becomes "blue/Blue Sky".
        out.push_back({dir, dir.filename().string() + "/" + DescriptionTitle(html)});
        break;
    }
    if (depth >= kMaxDepth) return;
    for (const fs::path& sub : listing.Folders) CollectPackages(sub, depth + 1, out);
}

void CollectFiles(const fs::path& dir, int depth, std::vector<fs::path>& out) {
    TListing listing = ListFolder(dir);
    out.insert(out.end(), listing.Files.begin(), listing.Files.end());
    if (depth >= kMaxDepth) return;
    for (const fs::path& sub : listing.Folders) CollectFiles(sub, depth + 1, out);
}

// An unreadable file counts as different content.
bool SameContent(const fs::path& a, const fs::path& b) {
    try {
        return ReadWholeFile(a.string()) == ReadWholeFile(b.string());
    } catch (const std::exception&) {
        return false;
    }
}

void AddOnce(std::vector<std::string>& list, const std::string& name) {
    if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
}

// Writes the "###" file `file` into `sourceFolder` as `target`.
void CopyAdaptable(const fs::path& file, const std::string& target, const fs::path& sourceFolder,
                   TPackageApplication& result) {
    const fs::path dest = sourceFolder / target;
    std::error_code ec;
    // symlink_status sees a link at the destination as itself, so anything but a plain file is a
    // failure. An identical file counts as copied, and a differing one is kept and never
    // overwritten.
    const fs::file_status status = fs::symlink_status(dest, ec);
    if (fs::exists(status)) {
        if (!fs::is_regular_file(status)) {
            result.Failed.push_back({target, Tr("The source folder holds something else of that name.")});
        } else if (SameContent(file, dest)) {
            result.Copied.push_back(target);
        } else {
            result.Kept.push_back(target);
        }
        return;
    }
    // With default options, copy_file fails rather than overwrite a file that appeared meanwhile.
    if (!fs::copy_file(file, dest, ec)) {
        result.Failed.push_back({target, ec.message()});
        return;
    }
    result.Copied.push_back(target);
}

}  // namespace

std::string DescriptionTitle(std::string_view html) {
    html = html.substr(0, std::min(html.size(), kTitleScanBytes));
    size_t open = 0;
    for (;;) {
        open = FindNoCase(html, "<title", open);
        if (open == std::string_view::npos) return {};
        const size_t after = open + 6;
        // The tag name must end at '>' or a blank, so "<titles>" is skipped and the search resumes
        // after it.
        if (after < html.size() && (html[after] == '>' || IsHtmlSpace(html[after]))) break;
        open = after;  // "<titles>" is some other element
    }
    // This finds the '>' that closes the tag, after any attributes.
    const size_t textStart = html.find('>', open);
    if (textStart == std::string_view::npos) return {};
    size_t textEnd = FindNoCase(html, "</title", textStart + 1);
    // Without a closing tag, the title runs to the end of the scanned text.
    if (textEnd == std::string_view::npos) textEnd = html.size();
    const std::string_view text = html.substr(textStart + 1, textEnd - textStart - 1);

    std::string title;
    // Blanks collapse: leading ones set nothing while the title is empty, and trailing ones never
    // see a following piece. "  A &amp;\n B " becomes "A & B".
    bool pendingBlank = false;
    for (size_t i = 0; i < text.size();) {
        std::string piece;
        if (text[i] == '&') {
            auto [decoded, length] = DecodeEntity(text.substr(i));
            piece = std::move(decoded);
            i += length;
        } else {
            piece = std::string(1, text[i++]);
        }
        // A control character, written or as an entity, has no place in a list item.
        if (piece.size() == 1 && static_cast<unsigned char>(piece[0]) < 0x20 && !IsHtmlSpace(piece[0])) continue;
        if (piece.size() == 1 && IsHtmlSpace(piece[0])) {
            pendingBlank = !title.empty();
            continue;
        }
        if (pendingBlank) title += ' ';
        pendingBlank = false;
        title += piece;
    }
    return title;
}

std::vector<TTemplatePackage> ListTemplatePackages(const fs::path& templatesDir) {
    std::vector<TTemplatePackage> packages;
    std::error_code ec;
    // A missing or empty templates path gives an empty list without a walk.
    if (templatesDir.empty() || !fs::is_directory(templatesDir, ec)) return packages;
    CollectPackages(templatesDir, 0, packages);
    // The templates folder itself is no package: its name would be a path.
    packages.erase(std::remove_if(packages.begin(), packages.end(),
                                  [&templatesDir](const TTemplatePackage& p) {
                                      return p.Folder == templatesDir;
                                  }),
                   packages.end());
    return packages;
}

std::optional<fs::path> FindPackageFolder(const fs::path& templatesDir, std::string_view name) {
    // Only the text before the first '/' counts: "blue/Blue Sky" gives "blue". ".", ".." and names
    // with backslashes are refused.
    const std::string folder(name.substr(0, name.find('/')));
    if (folder.empty() || folder == "." || folder == ".." || folder.find('\\') != std::string::npos)
        return std::nullopt;
    std::error_code ec;
    const fs::path direct = templatesDir / folder;
    // The direct child is used only when StaysInside accepts it for templatesDir. Otherwise the
    // first package in walk order with that folder name wins.
    if (fs::is_regular_file(direct / "description.html", ec) && StaysInside(templatesDir.string(), direct.string()))
        return direct;
    for (const TTemplatePackage& package : ListTemplatePackages(templatesDir))
        if (package.Folder.filename() == folder) return package.Folder;
    return std::nullopt;
}

TPackageApplication ApplyTemplatePackage(const fs::path& packageFolder, const fs::path& sourceFolder) {
    TPackageApplication result;
    std::vector<fs::path> files;
    CollectFiles(packageFolder, 0, files);

    bool sourceReady = false;
    std::string sourceProblem;
    // The source folder is created lazily, on the first "###" file. A failure is remembered, so
    // later files report the same problem without retrying.
    const auto prepareSource = [&]() {
        if (sourceReady || !sourceProblem.empty()) return sourceReady;
        std::error_code ec;
        if (sourceFolder.empty()) sourceProblem = Tr("No source folder is set.");
        else if (fs::create_directories(sourceFolder, ec); ec) sourceProblem = ec.message();
        sourceReady = sourceProblem.empty();
        return sourceReady;
    };

    for (const fs::path& file : files) {
        const std::string name = file.filename().string();
        // Files that StaysInside rejects are recorded as failed and are neither copied nor listed.
        if (!StaysInside(packageFolder.string(), file.string())) {
            result.Failed.push_back({name, Tr("A link that leads out of the package.")});
            continue;
        }
        // "###style.css" is copied as "style.css" and listed as auxiliary. "###template.html" is
        // copied but not listed. An empty target or one with a second "###" is skipped entirely.
        if (name.rfind("###", 0) == 0) {
            const std::string target = name.substr(3);
            if (target.empty() || target.find("###") != std::string::npos) continue;
            if (prepareSource()) CopyAdaptable(file, target, sourceFolder, result);
            else result.Failed.push_back({target, sourceProblem});
            // The target is listed even when its copy failed.
            if (!StartsWithNoCase(target, "template")) AddOnce(result.AuxFiles, target);
            continue;
        }
        // Remaining files are listed by bare name, so AddOnce merges equal names from different
        // subfolders.
        if (name.find("###") != std::string::npos || EqualsNoCase(name, "description.html") ||
            StartsWithNoCase(name, "template"))
            continue;
        AddOnce(result.AuxFiles, name);
    }
    return result;
}

std::string PackageApplicationReport(TBabelfish2000& bf, const TPackageApplication& result,
                                     const fs::path& sourceFolder) {
    const auto joined = [](const std::vector<std::string>& names) {
        std::string text;
        for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
        return text;
    };
    std::string report;
    const auto add = [&report](const std::string& paragraph) {
        report += (report.empty() ? "" : "\n\n") + paragraph;
    };
    // Each list adds a paragraph only when it is non-empty, separated by blank lines; an empty
    // record gives an empty report.
    if (!result.Copied.empty())
        add(bf.Translate("MSG_WEBTPL_COPIED", {"\"" + sourceFolder.string() + "\"", joined(result.Copied)}));
    if (!result.Kept.empty()) add(bf.Translate("MSG_WEBTPL_KEPT", {joined(result.Kept)}));
    if (!result.Failed.empty()) {
        std::string lines;
        for (const TPackageProblem& problem : result.Failed)
            lines += "\n" + problem.File + ": " + bf.Translate(problem.Reason);
        add(bf.Translate("MSG_WEBTPL_FAILED") + lines);
    }
    return report;
}

}  // namespace velmora
