#pragma once
// Template packages of web albums: folders below the program's "templates"
// folder that hold a "description.html". docs/web-templates.md describes
// what a package holds; this file finds the packages and applies one to the
// publishing settings.
//
// Inside a package folder (and its subfolders), by file name:
//   description.html (any case)  the description and preview, never copied
//   template...      (any case)  page templates, found by the template lookup
//   ###name                      copied into the source folder as "name"
//   anything else                an auxiliary file copied into the album
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class TBabelfish2000;

struct TTemplatePackage {
    std::filesystem::path Folder;
    // The folder's own name, "/" and the title: "Lagoon/Lagoon (light)".
    std::string Name;
};

// Every package below `templatesDir` at any depth, depth first with the
// names of each folder in byte order (so the list does not depend on the
// file system's order). Links to folders are not followed. A missing folder
// gives an empty list.
std::vector<TTemplatePackage> ListTemplatePackages(const std::filesystem::path& templatesDir);

// The text of the first title element of `html`, entities decoded and runs
// of white space made one blank; empty when there is none. Reads at most
// the first 256 KiB.
std::string DescriptionTitle(std::string_view html);

// The folder of the package `name` ("Folder/Title" or "Folder"): the folder
// of that name directly in `templatesDir`, else the first listed package whose
// folder has that name (packages kept in group folders). None for a name
// that is empty, holds a path separator or "..", or names no package.
std::optional<std::filesystem::path> FindPackageFolder(const std::filesystem::path& templatesDir,
                                                       std::string_view name);

struct TPackageProblem {
    std::string File;
    // An English text that is its own translation key, or the system's
    // message.
    std::string Reason;
};

struct TPackageApplication {
    // The new auxiliary file list, in the order found, each name once.
    std::vector<std::string> AuxFiles;
    // "###" files written into the source folder (names without "###").
    std::vector<std::string> Copied;
    // "###" files not written because the source folder already holds a
    // different file of that name: it may be the user's adapted copy.
    std::vector<std::string> Kept;
    // Files refused (a link leading out of the package or into another
    // folder) or not copied, each with the reason.
    std::vector<TPackageProblem> Failed;
};

// Applies the package in `packageFolder` for a publication whose source
// folder is `sourceFolder` (created when missing). Never replaces a file the
// user may have changed; never writes outside `sourceFolder`.
TPackageApplication ApplyTemplatePackage(const std::filesystem::path& packageFolder,
                                         const std::filesystem::path& sourceFolder);

// The message after applying: the files written into `sourceFolder`, the
// ones kept and the ones refused, one translated paragraph each; empty when
// no "###" file was involved and nothing failed.
std::string PackageApplicationReport(TBabelfish2000& bf, const TPackageApplication& result,
                                     const std::filesystem::path& sourceFolder);

}  // namespace velmora
