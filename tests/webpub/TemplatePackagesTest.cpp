/*
 * Tests template packages. ListTemplatePackages walks a templates folder and offers each subfolder
 * that holds description.html, named "folder/title", with the title taken by DescriptionTitle.
 * FindPackageFolder maps such a name back to its folder. ApplyTemplatePackage copies a package's
 * files named with a leading ### into an album source folder, without the prefix, and lists the
 * other files as auxiliary. PackageApplicationReport turns that result into translated text. The
 * last test checks the packages shipped in the source tree.
 */
#include "TemplatePackages.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ShellFixture.h"
#include "TBabelfish2000.h"

namespace velmora {
namespace {
namespace fs = std::filesystem;
using test::ReadBytes;
using test::TTempHome;

// Parent folders are made first, so nested paths can be written.
void Put(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    test::WriteBytes(path.string(), bytes);
}

std::vector<std::string> Names(const std::vector<TTemplatePackage>& packages) {
    std::vector<std::string> names;
    for (const auto& p : packages) names.push_back(p.Name);
    return names;
}

TEST(TemplatePackageList, OffersFoldersWithADescriptionDepthFirstInNameOrder) {
    TTempHome home;
    const fs::path templates = home / "templates";
    Put(templates / "Zeta" / "description.html", "<title>Zeta look</title>");
    Put(templates / "Alpha" / "description.html",
        "<html><head><TITLE lang=\"en\">\n  Blue &amp;\tgreen  album </TITLE></head></html>");
    Put(templates / "Group" / "Inner" / "description.html", "<title>Inner</title>");
    // Without description.html a folder is not a package, whatever else it holds.
    Put(templates / "NoDescription" / "template_toc.html", "<title>not a package</title>");
    // A description in the templates folder itself is not offered.
    Put(templates / "description.html", "<title>the folder itself</title>");

    const auto packages = ListTemplatePackages(templates);
    // Sorted by folder, so Zeta comes after Alpha although it was written first. The tag's case is
    // ignored, entities are decoded, and whitespace runs are collapsed and trimmed. A nested
    // package is named by its own folder, not its group.
    EXPECT_EQ(Names(packages), (std::vector<std::string>{"Alpha/Blue & green album", "Inner/Inner", "Zeta/Zeta look"}));
    ASSERT_EQ(packages.size(), 3u);
    EXPECT_EQ(packages[1].Folder, templates / "Group" / "Inner");
    // A missing templates folder yields an empty list.
    EXPECT_TRUE(ListTemplatePackages(home / "missing").empty());
}

TEST(TemplatePackageList, TitleIsTheTextOfTheFirstTitleElement) {
    // <titles> is not taken for the title tag, only the first title counts, and numeric references
    // come out as UTF-8. An unknown entity or a lone & stays as it is, and a missing end tag takes
    // the rest of the text.
    const std::pair<std::string, std::string> cases[] = {
        {"<p>no title here</p>", ""},
        {"<titles>not it</titles><title>it</title>", "it"},
        {"<title>first</title><title>second</title>", "first"},
        {"<title>Caf&#233; &#x41;&lt;&gt; &quot;x&quot; &unknown; &</title>", "Caf\xC3\xA9 A<> \"x\" &unknown; &"},
        {"<title>no end tag", "no end tag"},
        {"<title>  </title>", ""},
        {"<title>bell\x07 gone&#7;</title>", "bell gone"},
        {"<title>&#99999999;</title>", "\xEF\xBF\xBD"},
    };
    for (const auto& [html, title] : cases) EXPECT_EQ(DescriptionTitle(html), title) << html;
}

TEST(TemplatePackageList, FindsTheFolderOfAPackageName) {
    TTempHome home;
    const fs::path templates = home / "templates";
    Put(templates / "Lagoon" / "description.html", "<title>Lagoon</title>");
    Put(templates / "Group" / "Nested" / "description.html", "<title>Nested</title>");
    Put(fs::path(home.Dir()) / "outside" / "description.html", "<title>outside</title>");

    EXPECT_EQ(FindPackageFolder(templates, "Lagoon/Lagoon"), templates / "Lagoon");
    EXPECT_EQ(FindPackageFolder(templates, "Lagoon"), templates / "Lagoon");
    // Only the folder part before the slash matters: the title is ignored, a bare folder name
    // works, and a folder nested in a group is found.
    EXPECT_EQ(FindPackageFolder(templates, "Nested/any title"), templates / "Group" / "Nested");
    // Each name is refused: empty, an empty folder part, parent steps (even towards a folder that
    // has a description), an unknown folder, and the placeholder text.
    for (const char* bad : {"", "/Title", "../outside/x", "..", "Missing/Title", "(select a template)"})
        EXPECT_FALSE(FindPackageFolder(templates, bad).has_value()) << bad;
}

struct TApplyFixture : ::testing::Test {
    TTempHome home;
    fs::path package = fs::path(home.Dir()) / "templates" / "Lagoon";
    fs::path source = fs::path(home.Dir()) / "album source";

    void SetUp() override {
        Put(package / "description.html", "<title>Lagoon</title>");
        // Only the exact description file is left out; this backup is listed as auxiliary.
        Put(package / "Description.HTML.bak", "a backup is an auxiliary file");
        Put(package / "###style.css", "body{}");
        Put(package / "###template_toc.html", "toc");
        Put(package / "template_photo_ls.html", "ls");
        // The template_ prefix is matched regardless of case, so this page is neither copied nor
        // listed.
        Put(package / "TEMPLATE_photo_po.html", "po");
        Put(package / "next.gif", "GIF");
        // ### counts only at the start; here it keeps the file out of every list.
        Put(package / "notes###.txt", "never listed");
        Put(package / "pictures" / "prev.gif", "GIF");
        // Files in subfolders are listed by their bare name, and the second next.gif does not add
        // a duplicate.
        Put(package / "pictures" / "next.gif", "GIF again");
    }
};

TEST_F(TApplyFixture, CopiesAdaptableFilesAndListsTheAuxiliaryFiles) {
    const TPackageApplication result = ApplyTemplatePackage(package, source);

    EXPECT_EQ(result.AuxFiles,
              (std::vector<std::string>{"style.css", "Description.HTML.bak", "next.gif", "prev.gif"}));
    EXPECT_EQ(result.Copied, (std::vector<std::string>{"style.css", "template_toc.html"}));
    EXPECT_TRUE(result.Kept.empty());
    EXPECT_TRUE(result.Failed.empty());
    EXPECT_EQ(ReadBytes((source / "style.css").string()), "body{}");
    EXPECT_EQ(ReadBytes((source / "template_toc.html").string()), "toc");
    // Auxiliary files are only listed, never copied.
    EXPECT_FALSE(fs::exists(source / "next.gif"));
}

TEST_F(TApplyFixture, KeepsAFileTheUserAdaptedInTheSourceFolder) {
    // A source file that differs from the package copy is kept; an identical one is reported as
    // copied.
    Put(source / "style.css", "body{color:red}");
    Put(source / "template_toc.html", "toc");

    const TPackageApplication result = ApplyTemplatePackage(package, source);

    EXPECT_EQ(result.Kept, std::vector<std::string>{"style.css"});
    EXPECT_EQ(result.Copied, std::vector<std::string>{"template_toc.html"});
    EXPECT_EQ(ReadBytes((source / "style.css").string()), "body{color:red}");
    // A kept adaptable file is still listed as auxiliary.
    EXPECT_EQ(result.AuxFiles.front(), "style.css");
}

TEST_F(TApplyFixture, NeverReadsOrWritesThroughALinkThatLeadsElsewhere) {
    const fs::path outside(home.Dir());
    Put(outside / "secret.txt", "private");
    // Links in the package and in the source folder all point outside the home folder.
    fs::create_symlink(outside / "secret.txt", package / "leak.txt");
    fs::create_symlink(outside / "secret.txt", package / "###leak2.txt");
    Put(outside / "elsewhere.css", "precious");
    fs::create_directories(source);
    fs::create_symlink(outside / "elsewhere.css", source / "style.css");

    const TPackageApplication result = ApplyTemplatePackage(package, source);

    // The two package links and the source link each fail once.
    EXPECT_EQ(result.Failed.size(), 3u);
    EXPECT_EQ(std::count(result.AuxFiles.begin(), result.AuxFiles.end(), "leak.txt"), 0);
    EXPECT_FALSE(fs::exists(source / "leak2.txt"));
    // The link in the source folder was not written through.
    EXPECT_EQ(ReadBytes(home / "elsewhere.css"), "precious");
}

TEST_F(TApplyFixture, ReportsAdaptableFilesItCannotCopyWithoutASourceFolder) {
    // Without a source folder both adaptable files fail, but the auxiliary list is still built.
    const TPackageApplication result = ApplyTemplatePackage(package, fs::path());
    EXPECT_EQ(result.Failed.size(), 2u);
    EXPECT_TRUE(result.Copied.empty());
    EXPECT_EQ(result.AuxFiles.front(), "style.css");
}

TEST_F(TApplyFixture, ReportNamesWhatWasCopiedKeptAndRefused) {
    TBabelfish2000 bf("Velmora");
    bf.LoadTranslations(ReadBytes(test::SourceDir() + "data/velmora.language.english"));
    // A result with nothing copied, kept or failed gives an empty report.
    EXPECT_EQ(PackageApplicationReport(bf, {{"a.css"}, {}, {}, {}}, source), "");

    Put(source / "style.css", "mine");
    // A folder of that name makes the copy fail with the "something else" line; as nothing is
    // copied, no "Copied into" line is written.
    fs::create_directories(source / "template_toc.html");
    const std::string report = PackageApplicationReport(bf, ApplyTemplatePackage(package, source), source);
    EXPECT_NE(report.find("may hold your changes: style.css."), std::string::npos) << report;
    EXPECT_NE(report.find("template_toc.html: The source folder holds something else of that name."),
              std::string::npos)
        << report;
    EXPECT_EQ(report.find("Copied into"), std::string::npos) << report;
}

// The packages that come with the program must be complete: every page
// template and every file the publication's default list names.
TEST(ShippedTemplatePackages, AreCompleteAndApplyWithoutProblems) {
    const fs::path templates = fs::path(VELMORA_SOURCE_DIR) / "data" / "templates";
    const auto packages = ListTemplatePackages(templates);
    ASSERT_GE(packages.size(), 2u);
    for (const TTemplatePackage& package : packages) {
        SCOPED_TRACE(package.Name);
        // A trailing slash would mean an empty title.
        EXPECT_NE(package.Name.back(), '/');
        // Each offered name must lead back to its own folder.
        EXPECT_EQ(FindPackageFolder(templates, package.Name), package.Folder);
        for (const char* page : {"template_photo_ls.html", "template_photo_po.html", "template_toc.html"})
            EXPECT_TRUE(fs::is_regular_file(package.Folder / page)) << page;
        TTempHome home;
        // Applying into a fresh folder must not fail for any file.
        const TPackageApplication result = ApplyTemplatePackage(package.Folder, home.Dir());
        EXPECT_TRUE(result.Failed.empty());
        for (const char* aux : {"1pixel.png", "help1.gif", "trevanto.css", "next.gif", "next_gray.gif",
                                "vrlogo_album.jpg", "prev.gif", "prev_gray.gif", "wwurl.gif"})
            EXPECT_NE(std::find(result.AuxFiles.begin(), result.AuxFiles.end(), aux), result.AuxFiles.end())
                << aux;
    }
}

}  // namespace
}  // namespace velmora
