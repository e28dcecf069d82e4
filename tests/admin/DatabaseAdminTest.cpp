// The commands on whole databases: new, open and the reopen list, save as,
// delete, clean-up, the listing and renaming.
#include <filesystem>

#include "AdminFixture.h"
#include "ReopenList.h"
#include "ShellFiles.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Every file a database is made of; creating and deleting are checked against each.
const char* const kExtensions[] = {".kvlgds", ".kvlgdd", ".kvlgi0", ".kvlgi1", ".kvlgi2", ".kvlgi3", ".kvlgi4"};

TEST_F(AdminTest, NewDatabaseIsCutAtTheFirstDotAndGetsTheImportFilters) {
    // The home's own filters are removed so that only the three written below are counted.
    for (const auto& item : fs::directory_iterator(home.Dir()))
        if (item.path().filename().string().starts_with("importflt_")) fs::remove(item.path());
    WriteBytes(home / "importflt_wpt.vlmipf", "; comment\r\n[NiceName=  Waypoints (OziExplorer) ]\r\nrest\r\n");
    WriteBytes(home / "importflt_plain.vlmipf", "no name here\r\n");
    // A file with nothing between the two name parts is not taken as a filter, which leaves two
    // entries.
    WriteBytes(home / "importflt_.vlmipf", "not a filter: nothing between the two parts\r\n");

    prompt.AnswerSaveFile(dbs / "my.trip");
    ASSERT_TRUE(admin->NewDatabase());
    // The chosen name is cut at its first dot: "my.trip" gives the base "my", and the reopen list
    // gets "my.kvlgds".
    EXPECT_EQ(db.DBName(), dbs / "my");
    for (const char* ext : kExtensions) EXPECT_TRUE(fs::exists(dbs / ("my" + std::string(ext)))) << ext;
    EXPECT_EQ(db.Revision(), 2);
    ASSERT_EQ(db.NumEntries(), 2);
    // A filter with a NiceName is listed under it, trimmed; one without keeps its file name.
    EXPECT_EQ(Names(db), (std::vector<std::string>{"importflt_plain.vlmipf", "Waypoints (OziExplorer)"}));
    TBlobHeader header;
    ASSERT_TRUE(db.ReadBlobHeader(2, header));
    EXPECT_EQ(header.SourcePath(), home / "importflt_wpt.vlmipf");
    EXPECT_EQ(db.GetEntry(1).Tag, 5);
    EXPECT_EQ(ReadReopenList(store), (std::vector<std::string>{dbs / "my.kvlgds"}));
}

TEST_F(AdminTest, NewDatabaseNeverOverwritesAnExistingOne) {
    MakeDatabase(dbs / "old", {{"keep", 3}});
    // The first answer names an existing database; OK asks again, the second answer also exists,
    // and Cancel ends the command without a new database.
    prompt.AnswerSaveFile(dbs / "old.kvlgds").AnswerMessage(mrOk).AnswerSaveFile(dbs / "old").AnswerMessage(mrCancel);
    EXPECT_FALSE(admin->NewDatabase());
    ASSERT_EQ(prompt.MessageTexts().size(), 2u) << "asked again after OK, ended by Cancel";
    EXPECT_FALSE(db.IsOpen());
    TGeoDB old("Old");
    old.SetDBName(dbs / "old");
    EXPECT_EQ(Names(old), (std::vector<std::string>{"keep"}));
}

TEST_F(AdminTest, ReopenListKeepsTheTenMostRecentWithoutDuplicates) {
    std::vector<std::string> files;
    // Eleven opened with a limit of ten: db1 drops out, so the oldest kept is files[1], "db2".
    for (int i = 1; i <= 11; ++i) {
        files.push_back(dbs / ("db" + std::to_string(i) + ".kvlgds"));
        MakeDatabase(dbs / ("db" + std::to_string(i)), {});
        ASSERT_TRUE(admin->OpenFile(files.back()));
    }
    std::vector<std::string> list = ReadReopenList(store);
    ASSERT_EQ(list.size(), 10u);
    EXPECT_EQ(list.front(), files[10]);
    EXPECT_EQ(list.back(), files[1]) << "the first one dropped out";
    const std::string fifth = list[4];
    // Reopening an entry already in the list moves it to the front; the size stays 10 and the
    // entry appears once.
    ASSERT_TRUE(admin->OpenFile(fifth));
    list = ReadReopenList(store);
    EXPECT_EQ(list.size(), 10u);
    EXPECT_EQ(list.front(), fifth);
    EXPECT_EQ(std::count(list.begin(), list.end(), fifth), 1);
    // LastDBDir is stored without the trailing separator that dbs.Dir() has.
    EXPECT_EQ(store.Read("LastDBDir"), dbs.Dir().substr(0, dbs.Dir().size() - 1));
}

TEST_F(AdminTest, OpeningADatabaseThatWentAwayCreatesNothing) {
    EXPECT_FALSE(admin->OpenFile(dbs / "gone.kvlgds"));
    EXPECT_FALSE(fs::exists(dbs / "gone.kvlgds"));
    EXPECT_FALSE(db.IsOpen());
    ASSERT_EQ(prompt.MessageTexts().size(), 1u);
    EXPECT_NE(prompt.MessageTexts()[0].find("gone.kvlgds"), std::string::npos);
}

TEST_F(AdminTest, OpenLoadsTheFlagNamesOfTheDatabase) {
    MakeDatabase(dbs / "flags", {});
    {
        TGeoDB other("Other");
        other.SetDBName(dbs / "flags");
        TStateFlagNames names;
        names[5] = "Printed";
        StoreFlagNamesInDatabase(other, names);
    }
    flagNames[0] = "Publish It";
    ASSERT_TRUE(admin->OpenFile(dbs / "flags.kvlgds"));
    EXPECT_EQ(flagNames[5], "Printed");
    // The names come from the database as a whole: a name set before opening and absent from the
    // database is cleared.
    EXPECT_EQ(flagNames[0], "");
}

TEST_F(AdminTest, DeleteDatabaseRefusesTheOpenOne) {
    MakeDatabase(dbs / "open", {});
    MakeDatabase(dbs / "other", {});
    ASSERT_TRUE(admin->OpenFile(dbs / "open.kvlgds"));
    // The open database is matched ignoring case, so "OPEN.kvlgds" is refused with an error.
    prompt.AnswerOpenFiles({dbs / "OPEN.kvlgds"});
    EXPECT_FALSE(admin->DeleteDatabase());
    EXPECT_EQ(prompt.Asked().back().Message.Type, mtError);
    EXPECT_TRUE(fs::exists(dbs / "open.kvlgds"));

    // Cancel keeps the files; Yes removes every one of them, and the open database stays open.
    prompt.AnswerOpenFiles({dbs / "other.kvlgds"}).AnswerMessage(mrCancel);
    EXPECT_FALSE(admin->DeleteDatabase());
    EXPECT_TRUE(fs::exists(dbs / "other.kvlgdd"));
    prompt.AnswerOpenFiles({dbs / "other.kvlgds"}).AnswerMessage(mrYes);
    EXPECT_TRUE(admin->DeleteDatabase());
    for (const char* ext : kExtensions) EXPECT_FALSE(fs::exists(dbs / ("other" + std::string(ext)))) << ext;
    EXPECT_TRUE(db.IsOpen());
}

TEST_F(AdminTest, SaveAsCopiesTheFilesAndKeepsTheOpenDatabase) {
    MakeDatabase(dbs / "trip", {{"a", 3}, {"b", 3}});
    ASSERT_TRUE(admin->OpenFile(dbs / "trip.kvlgds"));
    prompt.AnswerSaveFile(dbs / "copy.kvlgds");
    ASSERT_TRUE(admin->SaveAs());
    EXPECT_EQ(db.DBName(), dbs / "trip");
    TGeoDB copy("Copy");
    copy.SetDBName(dbs / "copy");
    EXPECT_EQ(Names(copy), (std::vector<std::string>{"a", "b"}));
}

TEST_F(AdminTest, CleanUpReportsWhatItSaved) {
    MakeDatabase(dbs / "tidy", {{"a", 3}, {"b", 3}, {"c", 3}});
    ASSERT_TRUE(admin->OpenFile(dbs / "tidy.kvlgds"));
    prompt.AnswerMessage(mrYes).AnswerMessage(mrOk);
    ASSERT_TRUE(admin->CleanUp());
    // With nothing deleted the report shows "0.000"; after one deleted entry it no longer holds
    // "0.000 ".
    EXPECT_NE(prompt.MessageTexts().back().find("0.000"), std::string::npos) << prompt.MessageTexts().back();

    db.DeleteEntry(1);
    prompt.AnswerMessage(mrYes).AnswerMessage(mrOk);
    ASSERT_TRUE(admin->CleanUp());
    const std::string report = prompt.MessageTexts().back();
    EXPECT_EQ(report.find("0.000 "), std::string::npos) << report;
    EXPECT_EQ(Names(db).size(), 2u);

    prompt.AnswerMessage(mrCancel);
    EXPECT_FALSE(admin->CleanUp());
}

TEST_F(AdminTest, RenameRefusesThumbnailsAndCutsLongNames) {
    MakeDatabase(dbs / "names", {{"thumbnail_00000001.jpg", 6}, {"beach", 3}});
    ASSERT_TRUE(admin->OpenFile(dbs / "names.kvlgds"));
    EXPECT_FALSE(admin->RenameEntry(1));
    EXPECT_EQ(db.GetEntry(1).Name, "thumbnail_00000001.jpg");
    // An 80-character name is cut to 59, the dialog starts with the current name, and a cancelled
    // dialog renames nothing.
    prompt.AnswerText(std::string(80, 'n'));
    ASSERT_TRUE(admin->RenameEntry(2));
    EXPECT_EQ(db.GetEntry(2).Name, std::string(59, 'n'));
    EXPECT_EQ(prompt.Asked().back().Text.Initial, "beach");
    prompt.AnswerText(std::nullopt);
    EXPECT_FALSE(admin->RenameEntry(2));
}

TEST_F(AdminTest, DiagnosticListingGoesToTheChosenFile) {
    MakeDatabase(dbs / "list", {{"a", 3}});
    ASSERT_TRUE(admin->OpenFile(dbs / "list.kvlgds"));
    prompt.AnswerSaveFile(dbs / "listing.txt");
    ASSERT_TRUE(admin->DiagnosticExport());
    // The listing names the entry "a".
    EXPECT_NE(ReadBytes(dbs / "listing.txt").find("a"), std::string::npos);
}

}  // namespace
}  // namespace velmora::test
