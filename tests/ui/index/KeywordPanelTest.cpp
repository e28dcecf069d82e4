// The keyword panel through the main window: no index, building it, the
// search field, keyword clicks with and without Ctrl, the colours, a click
// on a reference selecting the entry, and the search kept over a rebuild.
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include "BlobHeaderFields.h"
#include "DocumentNames.h"
#include "DatabaseController.h"
#include "IndexController.h"
#include "KVL_GeoDB.h"
#include "MainWindowHome.h"
#include "TDatabasePage.h"
#include "TKeywordPanel.h"

namespace velmora::test {
namespace {

// Each test starts the main window over a small database built under home and saved as the last
// database, so the window opens it.
class KeywordPanel : public TMainWindowRun {
protected:
    void MakeDatabase() {
        TGeoDB db;
        db.SetDBName(home / "trip");
        // The fourth entry has no keywords; the index lists it under its caption, "Caption 4".
        const char* keywords[] = {"Wien; Stephansdom", "Wien; Prater", "Salzburg; Dom", ""};  // the last: its caption
        for (int i = 0; i < 4; ++i) {
            TEntryFields fields;
            fields.Tag = btPhoto;
            TBlobHeader header;
            SetKeywords(header, keywords[i]);
            SetCaption(header, "Caption " + std::to_string(i + 1));
            TMemoryStream bytes;
            bytes.Data.assign(16, 0);
            db.AddBlobFromStream("photo" + std::to_string(i + 1) + ".jpg", bytes, fields, header);
        }
        store.Write("LastDB", home / "trip");
        store.Write("ExpertMode", "TRUE");
    }
    static QStringList Items(QListWidget& list) {
        QStringList out;
        for (int i = 0; i < list.count(); ++i) out << list.item(i)->text();
        return out;
    }
    static QStringList Refs(QTreeWidget& tree) {
        QStringList out;
        for (int i = 0; i < tree.topLevelItemCount(); ++i) out << tree.topLevelItem(i)->text(0);
        return out;
    }
    // Gives -1 when no row has that text.
    static int Row(QListWidget& list, const QString& text) { return Items(list).indexOf(text); }
};

TEST_F(KeywordPanel, FindsNarrowsAndSelectsEntries) {
    MakeDatabase();
    auto window = Start();
    TKeywordPanel& panel = window->Index().Panel();
    EXPECT_TRUE(Items(panel.Keywords()).contains("Index undefined"));
    EXPECT_FALSE(panel.SearchField().isEnabled());
    EXPECT_EQ(panel.IndexButton().text(), "Create Index...");

    // The first answer cancels the build, so no index exists afterwards.
    prompt.AnswerMessage(mrCancel);
    panel.IndexButton().click();
    EXPECT_EQ(window->Index().Index(), nullptr) << "cancelled: nothing built";

    prompt.AnswerMessage(mrOk);
    panel.IndexButton().click();
    ASSERT_NE(window->Index().Index(), nullptr);
    // The time-zone map's two entries that the program adds are indexed by name.
    EXPECT_EQ(prompt.MessageTexts().back(), "The keyword index has been built: 6 documents, 8 keywords.");
    EXPECT_EQ(panel.IndexButton().text(), "Update Index...");
    EXPECT_EQ(Items(panel.Keywords()), (QStringList{"Caption 4", "Dom", "Prater", "Salzburg", "Stephansdom",
                                                    "time_zones.jpg", "time_zones.xml", "Wien"}));

    // The search matches parts of keywords in any case: "dom" finds "Dom" and "Stephansdom".
    panel.SetSearchText("dom");
    EXPECT_EQ(Items(panel.Keywords()), (QStringList{"Dom", "Stephansdom"}));
    panel.SetSearchText("");
    panel.ClickKeyword(Row(panel.Keywords(), "Wien"), false);
    // References are item ids written with eight digits; "Wien" is on photos 1 and 2.
    EXPECT_EQ(Refs(panel.References()), (QStringList{"00000001", "00000002"}));
    EXPECT_EQ(panel.References().headerItem()->text(0), "Wien");
    EXPECT_EQ(panel.References().topLevelItem(0)->foreground(0).color(), TKeywordPanel::kListColour);

    // Clicking reference row 1 makes the entry with id 2 current and selects it on the database
    // page.
    panel.ClickReference(1);
    EXPECT_EQ(window->GeoDB1().GetEntry(window->Database().CurrentEntry()).ItemId, 2);
    EXPECT_EQ(window->Database().Page().SelectedEntry(), window->Database().CurrentEntry());

    // Ctrl-click narrows the query to entries that carry both keywords, the header joining them
    // with "+"; one hit takes the single-hit colour and that entry is shown.
    panel.ClickKeyword(Row(panel.Keywords(), "Stephansdom"), true);
    EXPECT_EQ(panel.References().headerItem()->text(0), "Wien+Stephansdom");
    EXPECT_EQ(Refs(panel.References()), QStringList{"00000001"});
    EXPECT_EQ(panel.References().topLevelItem(0)->foreground(0).color(), TKeywordPanel::kSingleColour);
    EXPECT_EQ(window->GeoDB1().GetEntry(window->Database().CurrentEntry()).ItemId, 1) << "the one entry is shown";

    panel.ClickKeyword(Row(panel.Keywords(), "Stephansdom"), true);
    EXPECT_EQ(panel.References().headerItem()->text(0), "Wien") << "a second Ctrl-click takes it out";
    // No entry carries both Wien and Salzburg, so no references remain.
    panel.ClickKeyword(Row(panel.Keywords(), "Salzburg"), true);
    EXPECT_TRUE(Refs(panel.References()).isEmpty());

    // A rebuild keeps the search and the query.
    panel.SetSearchText("a");
    panel.ClickKeyword(Row(panel.Keywords(), "Prater"), false);
    prompt.AnswerMessage(mrOk);
    window->Index().MenRecreateIndexClick();
    EXPECT_EQ(panel.SearchField().text(), "a");
    EXPECT_EQ(panel.References().headerItem()->text(0), "Prater");
    EXPECT_EQ(Refs(panel.References()), QStringList{"00000002"});

    // A damaged keyword file is reported when the index is shown.
    TGeoDB& db = window->GeoDB1();
    const int n = FindDocument(db, kIndexKeywordsName, btSystem);
    TMemoryStream bytes;
    TBlobHeader header;
    ASSERT_TRUE(db.RetrieveBLOB(n, bytes, header));
    // The first stored byte is changed and the blob written back with its own fields and header;
    // loading the index again must report it as damaged.
    bytes.Data[0] = 60;
    db.UpdateBlobFromStream(n, kIndexKeywordsName, bytes, FieldsOf(db.GetEntry(n)), header);
    window->Index().LoadKeywordIndex();
    EXPECT_NE(prompt.MessageTexts().back().find("damaged"), std::string::npos) << prompt.MessageTexts().back();
    Quit(*window);
}

}  // namespace
}  // namespace velmora::test
