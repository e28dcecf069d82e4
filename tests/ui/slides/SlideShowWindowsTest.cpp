// The slide show windows on a database of four photos: the editor's drag
// and drop, saving and loading, the picking dialog's filter, and the player's
// keys, missing photos and end.
#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "AlbumController.h"
#include "BlobHeaderFields.h"
#include "DatabaseController.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "MainMenu.h"
#include "MainWindowHome.h"
#include "PhotoImport.h"
#include "ScriptedPrompt.h"
#include "ScriptedSelect.h"
#include "SlideShowController.h"
#include "SlideTables.h"
#include "TDatabasePage.h"
#include "TFrmMain.h"
#include "TFrmSlideMap.h"
#include "TFrmSlideSHow.h"
#include "TFrmSlideSel.h"
#include "TFrmSlideShowEdi.h"
#include "TStripScrollBar.h"
#include "TThumbnails.h"

namespace velmora::test {
namespace {

// Four photos with thumbnails; the third has no caption.
class SlideShows : public TMainWindowRun {
protected:
    // Photo i is (64 + 16i) x 48 pixels and filled with grey 40i + 30, so the four are 64, 80, 96
    // and 112 pixels wide. The player test relies on the 96-pixel lake photo.
    void SetUp() override {
        TMainWindowHome::SetUp();
        TGeoDB db;
        db.SetDBName(home / "trip");
        const char* names[] = {"harbour.jpg", "forest.jpg", "lake.jpg", "tower.jpg"};
        const char* captions[] = {"Boats", "Moss", "", "Old tower"};
        for (int i = 0; i < 4; ++i) {
            TBitmap b(64 + 16 * i, 48, 3);
            std::fill(b.Pixels.begin(), b.Pixels.end(), static_cast<uint8_t>(40 * i + 30));
            const std::vector<uint8_t> jpeg = EncodeJpeg(b, 85);
            TMemoryStream s;
            s.Data = jpeg;
            TEntryFields f;
            f.Tag = btPhoto;
            TBlobHeader h;
            SetCaption(h, captions[i]);
            // AddBlobFromStream returns the entry number; only the entry's item id is kept, in the
            // order harbour, forest, lake, tower.
            ids.push_back(db.GetEntry(db.AddBlobFromStream(names[i], s, f, h)).ItemId);
        }
        std::vector<TThumbRecord> thumbs;
        // Builds the thumbnail index in the work folder, which gives the album the thumbnails that
        // the picking dialog shows.
        UpdateThumbnailIndex(db, thumbs, home.Dir() + "work/");
        db.SetDBName("");
        store.Write("LastDB", home / "trip");
    }
    static TFrmSlideShowEdi& Editor(TFrmMain& w) {
        w.SlideShows().EditClick();
        QApplication::processEvents();
        return w.SlideShows().Editor();
    }
    // A drop of `rows` from `origin` on row `at` of the slide list, with the
    // data a drag of them carries.
    static void Drop(TFrmSlideShowEdi& editor, TSlideDragOrigin origin, const std::vector<int>& rows, int at) {
        auto& list = static_cast<TSlideTable&>(editor.SlideList());
        QMimeData data;
        data.setData(kSlideRowsMimeType, EncodeSlideDrag(origin, rows));
        // A row that exists is hit at its centre. Any larger `at` drops two pixels above the
        // viewport's bottom, below the last row, which appends.
        const int y = at < list.rowCount() ? list.visualRect(list.model()->index(at, 0)).center().y()
                                           : list.viewport()->height() - 2;
        // Drop must accept the data; the ASSERT returns from this helper only.
        ASSERT_TRUE(list.Drop(data, QPoint(20, y)));
    }
    static std::vector<std::string> Titles(const TFrmSlideShowEdi& editor) {
        std::vector<std::string> out;
        for (const TSlideRow& r : editor.Show().Rows) out.push_back(r.Title);
        return out;
    }
    std::vector<int32_t> ids;
};

TEST_F(SlideShows, EditorBuildsAShowByDragAndDropSavesAndLoadsIt) {
    auto window = Start(QSize(1000, 700));
    window->SlideShows();
    TFrmSlideShowEdi& editor = Editor(*window);
    ASSERT_EQ(editor.AvailableList().rowCount(), 4);
    // The lake photo has no caption, so its name in brackets stands in for the title.
    EXPECT_EQ(editor.AvailableList().item(2, 1)->text(), "[lake.jpg]");
    // Run stays disabled while the slide list is empty.
    EXPECT_FALSE(editor.findChild<QWidget*>("BtnRunSlideShow")->isEnabled());

    Drop(editor, TSlideDragOrigin::Available, {0, 1}, 0);
    // Available rows 3 and 2 go in before slide row 1 in list order, lake first, so they land
    // between Boats and Moss.
    Drop(editor, TSlideDragOrigin::Available, {3, 2}, 1);  // before row 1, in list order
    EXPECT_EQ(Titles(editor), (std::vector<std::string>{"Boats", "[lake.jpg]", "Old tower", "Moss"}));
    // Slide row 0 (Boats) dropped at 99 moves to the end.
    Drop(editor, TSlideDragOrigin::Slides, {0}, 99);  // below the last row: to the end
    EXPECT_EQ(Titles(editor), (std::vector<std::string>{"[lake.jpg]", "Old tower", "Moss", "Boats"}));
    // Column 0 of the moved row holds the first photo's item id, compared here as 1.
    EXPECT_EQ(editor.SlideList().item(3, 0)->text().toStdString(), ItemIdText(1));
    EXPECT_TRUE(editor.findChild<QWidget*>("BtnRunSlideShow")->isEnabled());
    EXPECT_TRUE(editor.Changed());

    // In expert mode, saving also switches the database page filter to slide shows, as checked
    // below.
    window->Session().Options().ExpertMode = true;
    select.Names.push_back("Trip show");
    editor.SaveClick();
    ASSERT_EQ(select.NameRequests.size(), 1u);
    EXPECT_EQ(select.NameRequests[0].Kind, btSlideShow);
    EXPECT_EQ(select.NameRequests[0].ProposedName.substr(0, 12), "Slide Show (");
    EXPECT_FALSE(editor.Changed());
    EXPECT_EQ(editor.EntryName(), "Trip show");
    EXPECT_EQ(window->Database().Page().FilterIndex(), btSlideShow) << "expert mode shows the slide shows";
    TGeoDB& db = window->GeoDB1();
    const int n = FindDocument(db, "Trip show", btSlideShow);
    ASSERT_GT(n, 0);
    TMemoryStream stored;
    TBlobHeader header;
    ASSERT_TRUE(db.RetrieveBLOB(n, stored, header));
    // The stored script is the settings lines, then one "item id:title" line per slide in show
    // order, every line ended by CR LF.
    EXPECT_EQ(std::string(stored.Data.begin(), stored.Data.end()),
              "/DELAY=8\r\n/AUTOMATIC=TRUE\r\n/LOOP=TRUE\r\n/GEOMAP=FALSE\r\n/SHOWTITLES=FALSE\r\n"
              "/ADJUSTSLDSIZE=FALSE\r\n/RANDOMSLIDES=FALSE\r\n/BKGNDCOLOR=00000000\r\n" +
                  ItemIdText(ids[2]) + ":[lake.jpg]\r\n" + ItemIdText(ids[3]) + ":Old tower\r\n" + ItemIdText(ids[1]) +
                  ":Moss\r\n" + ItemIdText(ids[0]) + ":Boats\r\n");

    // No on the clear question keeps all four rows; Yes empties the show and disables Save.
    prompt.AnswerMessage(mrNo);
    editor.ClearClick();
    EXPECT_EQ(editor.Show().Rows.size(), 4u);
    prompt.AnswerMessage(mrYes);
    editor.ClearClick();
    EXPECT_TRUE(editor.Show().Rows.empty());
    EXPECT_FALSE(editor.findChild<QWidget*>("BtnSaveSlideShow")->isEnabled());

    // Loading takes the load defaults and the entries' current titles.
    select.Selections.push_back({n});
    editor.OpenClick();
    // After loading, the lake title is the bare "lake.jpg" and no longer its bracketed name. The
    // delay of 8 comes from the script.
    EXPECT_EQ(Titles(editor), (std::vector<std::string>{"lake.jpg", "Old tower", "Moss", "Boats"}));
    EXPECT_EQ(editor.Show().Settings.Delay, 8);
    EXPECT_EQ(editor.SlideList().currentRow(), 0);
    EXPECT_FALSE(editor.Changed());

    // OK saves a changed show under its name without asking.
    editor.MoveSlideRow(0, 3);
    editor.OkClick();
    EXPECT_FALSE(editor.isVisible());
    ASSERT_TRUE(db.RetrieveBLOB(FindDocument(db, "Trip show", btSlideShow), stored, header));
    EXPECT_NE(std::string(stored.Data.begin(), stored.Data.end()).find(ItemIdText(ids[0]) + ":Boats\r\n" + ItemIdText(ids[2])),
              std::string::npos);
    Quit(*window);
}

TEST_F(SlideShows, StartWithoutShowsSaysSoAndEditEntryOpensAShow) {
    auto window = Start(QSize(1000, 700));
    window->SlideShows().StartClick();
    ASSERT_FALSE(prompt.MessageTexts().empty());
    EXPECT_EQ(prompt.MessageTexts().back(), window->Translator().Translate("MSG_NOSLIDESHOWS_AVAILABLE"));

    TSlideShow show;
    // FindItemId turns the item id into the entry number that SlideRowOf reads.
    show.Rows = {SlideRowOf(window->GeoDB1(), window->GeoDB1().FindItemId(ids[1]))};
    // SaveSlideShowScript returns the new entry number that EditEntry opens.
    const int n = SaveSlideShowScript(window->GeoDB1(), show, "One", 45000);
    window->SlideShows().EditEntry(n);
    EXPECT_TRUE(window->SlideShows().Editor().isVisible());
    EXPECT_EQ(window->SlideShows().Editor().EntryName(), "One");
    // LoadEntry refuses an entry that holds a photo.
    EXPECT_FALSE(window->SlideShows().Editor().LoadEntry(window->GeoDB1().FindItemId(ids[0]))) << "a photo is no show";
    Quit(*window);
}

TEST_F(SlideShows, PickingDialogFiltersSelectsAndScrollsInHalfSlides) {
    auto window = Start(QSize(1000, 700));
    TFrmSlideSel picker(window->Translator(), window->GeoDB1());
    // A small dialog leaves the strip longer than its view, which gives the scroll bar a range.
    picker.resize(240, 330);
    picker.show();
    TStateFlagNames names;
    names.fill("undefined");
    picker.SetSource(window->Album().Thumbs(), names);
    EXPECT_EQ(picker.CountText(), "4 of 4 slides shown");
    // The pattern "s$" matches the captions ending in s: Boats and Moss.
    picker.FilterEdit().setText("s$");  // the captions Boats and Moss
    QTest::keyClick(&picker.FilterEdit(), Qt::Key_Return);
    EXPECT_TRUE(picker.isVisible()) << "Enter refilters, it does not close";
    ASSERT_EQ(picker.Shown().size(), 2u);
    EXPECT_EQ(picker.CountText(), "2 of 4 slides shown");
    // Strip indexes start at 1. Among the two shown, 2 is forest (Moss) and 1 is harbour (Boats),
    // as the status check below confirms.
    picker.Strip().SetSelected(2, true);
    ASSERT_EQ(picker.Chosen().size(), 1u);
    EXPECT_EQ(picker.Chosen()[0].Name, "forest.jpg");
    // A point 30 pixels inside slide 1 sets the status to its item id, bracketed name and caption.
    const QPoint at = picker.Strip().SlideOrigin(1) + QPoint(30, 30);
    picker.Strip().TrackFocus(at.x(), at.y());
    EXPECT_EQ(picker.StatusText().toStdString(), "  " + ItemIdText(ids[0]) + "  [harbour.jpg]  Boats");
    // "*x" does not compile as a pattern; Refilter keeps the two slides it showed.
    picker.FilterEdit().setText("*x");  // a bad pattern: the strip stays
    picker.Refilter();
    EXPECT_EQ(picker.Shown().size(), 2u);
    picker.findChild<QPushButton*>("BtnClearFilter")->click();
    EXPECT_EQ(picker.Shown().size(), 4u);
    ASSERT_GT(picker.ScrollBar().maximum(), 3);
    // Each scroll step is half a slide from slide 1, so value 3 gives 1 + 3 / 2 = 2.5.
    picker.ScrollBar().setValue(3);
    EXPECT_DOUBLE_EQ(picker.Strip().SlidePosition(), 2.5);
    picker.close();
    Quit(*window);
}

TEST_F(SlideShows, PlayerKeysStepSkipMissingPhotosAndEnd) {
    auto window = Start(QSize(1000, 700));
    TGeoDB& db = window->GeoDB1();
    TSlideShow show;
    for (int32_t id : {ids[0], ids[1], ids[2]}) show.Rows.push_back(SlideRowOf(db, db.FindItemId(id)));
    // Rows become harbour, missing, forest, lake. The inserted row has entry 0 and item id 999, so
    // no photo can be shown for it.
    show.Rows.insert(show.Rows.begin() + 1, TSlideRow{0, 999, "missing photo: gone", "gone"});
    show.Settings.Loop = false;
    // A 3-second delay appears as a 3000 ms timer interval.
    show.Settings.Delay = 3;
    TFrmSlideSHow player(window->Translator(), db, prompt, window->Session().WorkDir());
    player.SetDisplaySize(QSize(200, 150));
    // Play with 1 starts on row 0.
    player.Play(show, 1);
    EXPECT_EQ(player.CurrentRow(), 0);
    EXPECT_TRUE(player.TimerActive());
    EXPECT_EQ(player.TimerInterval(), 3000);
    EXPECT_FALSE(player.TitleVisible());
    EXPECT_EQ(player.Picture().Picture().size(), QSize(64, 48)) << "scale 1";

    // Space skips the missing row 1 and lands on row 2; the status text names it.
    QTest::keyClick(&player, Qt::Key_Space);
    EXPECT_EQ(player.CurrentRow(), 2) << "the missing photo is skipped";
    EXPECT_TRUE(player.StatusText().contains("gone"));
    QTest::keyClick(&player, Qt::Key_T);
    EXPECT_TRUE(player.TitleVisible());
    EXPECT_EQ(player.TitleText(), "Moss");
    // After F, the title line shows the file name in brackets, as the check on row 0 shows.
    QTest::keyClick(&player, Qt::Key_F);
    QTest::keyClick(&player, Qt::Key_Left);
    EXPECT_EQ(player.CurrentRow(), 0);
    EXPECT_EQ(player.TitleText(), "[harbour.jpg]") << "the name instead of the title";
    // Left on row 0 wraps to the last row even though looping is off.
    QTest::keyClick(&player, Qt::Key_Left);
    EXPECT_EQ(player.CurrentRow(), 3) << "previous on the first shows the last";
    // S changes the caller's show object, which the player works on.
    QTest::keyClick(&player, Qt::Key_S);
    EXPECT_TRUE(show.Settings.AdjustSize);
    EXPECT_EQ(player.CurrentRow(), 3);
    // With AdjustSize, the 96 x 48 lake photo fits 200 x 150 at a factor of 200 / 96, giving 200 x
    // 100.
    EXPECT_EQ(player.Picture().Picture().size(), QSize(200, 100)) << "96 x 48 fitted";
    QTest::keyClick(&player, Qt::Key_H);
    EXPECT_TRUE(player.HelpVisible());
    QTest::keyClick(&player, Qt::Key_M);
    EXPECT_TRUE(player.MapWindow().isVisible());
    EXPECT_EQ(player.MapWindow().size(), QSize(300, 250));
    QTest::keyClick(&player, Qt::Key_M);

    // No on the Escape question keeps the show and its timer running.
    prompt.AnswerMessage(mrNo);
    QTest::keyClick(&player, Qt::Key_Escape);
    EXPECT_TRUE(player.Playing());
    EXPECT_TRUE(player.TimerActive());
    // With looping off, Right past the last slide ends the show and hides the player.
    QTest::keyClick(&player, Qt::Key_Right);
    EXPECT_FALSE(player.Playing()) << "past the last slide without looping";
    EXPECT_FALSE(player.isVisible());
}

TEST_F(SlideShows, PlayerLoopsRandomOrderAndClosesOnYes) {
    auto window = Start(QSize(1000, 700));
    TGeoDB& db = window->GeoDB1();
    TSlideShow show;
    for (int32_t id : ids) show.Rows.push_back(SlideRowOf(db, db.FindItemId(id)));
    show.Settings.Random = true;
    // Without automatic stepping, no timer runs; NextSlide steps by hand.
    show.Settings.Automatic = false;
    TFrmSlideSHow player(window->Translator(), db, prompt, window->Session().WorkDir());
    player.SetDisplaySize(QSize(200, 150));
    player.Play(show, 5);
    EXPECT_FALSE(player.TimerActive());
    std::vector<int> seen{player.CurrentRow()};
    // Eight rows are seen, two rounds of four. Order holds 1-based rows, so seen[i] == order[i %
    // 4] - 1 means the second round repeats the same random order.
    for (int i = 0; i < 7; ++i) {
        player.NextSlide();
        seen.push_back(player.CurrentRow());
    }
    const std::vector<int>& order = player.Sequence()->Order();
    for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i], order[i % 4] - 1) << i;
    // Yes answers the question that Q asks, and the show stops.
    prompt.AnswerMessage(mrYes);
    QTest::keyClick(&player, Qt::Key_Q);
    EXPECT_FALSE(player.Playing());
    Quit(*window);
}

}  // namespace
}  // namespace velmora::test
