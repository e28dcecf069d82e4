// The position-data commands of the main window end to end: file dialog,
// review window, entry name dialog, the stored entry and the view; the
// landmark editor over a stored entry.
#include <stdlib.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <deque>
#include <filesystem>
#include <functional>

#include "DatabaseController.h"
#include "PositionController.h"
#include "AppSession.h"
#include "DocumentKinds.h"
#include "DocumentNames.h"
#include "EntrySelection.h"
#include "ImportProcessor.h"
#include "KVL_GeoDB.h"
#include "MainWindowHome.h"
#include "ScriptedPrompt.h"
#include "ShellFiles.h"
#include "ShellFixture.h"
#include "TDatabasePage.h"
#include "TFrmImportText.h"
#include "TFrmLMEdit.h"
#include "TFrmLMRowEdit.h"
#include "TFrmMain.h"
#include "TQSettingsStore.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Stands in for the entry-name dialog: it hands out the queued names in order and records each
// request. A queued std::nullopt is returned as it is, which is how the cancel test answers the
// name dialog with no name.
class TScriptedNames final : public ISelectPrompt {
public:
    std::deque<std::optional<std::string>> Names;
    // The request is recorded before the queue is checked, so an unexpected question still shows
    // up here.
    std::vector<TEntryNameRequest> Asked;
    // No test here answers an entry selector, so it always selects nothing.
    std::vector<int> SelectEntries(const TSelectorRequest&) override { return {}; }
    std::optional<std::string> AskEntryName(const TEntryNameRequest& request) override {
        Asked.push_back(request);
        // Throwing instead of returning std::nullopt keeps an unplanned question from passing as a
        // cancel.
        if (Names.empty()) throw TScriptedPromptError("no entry name queued");
        auto name = Names.front();
        Names.pop_front();
        return name;
    }
};

// Acts on the next modal window of type T once it runs its own event loop;
// a window the action leaves open is cancelled so that no test can hang.
template <class T>
class TOnModal {
public:
    // Polls every 5 ms. The timer also fires inside the nested event loop that a modal window
    // runs, which is how the action reaches a window while the click that opened it is still
    // blocked. The object must therefore be created before that click.
    explicit TOnModal(std::function<void(T&)> act) : act_(std::move(act)) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            // Only the topmost modal window is checked, and qobject_cast yields null for any other
            // type, so polling goes on until a T is on top.
            auto* window = qobject_cast<T*>(QApplication::activeModalWidget());
            if (window == nullptr || !Ready(*window)) return;
            // The timer is stopped before the action runs because the action may open modal
            // windows of its own. Their event loops would otherwise fire this timer again and
            // repeat the action on the same window.
            timer_.stop();
            seen_ = true;
            act_(*window);
            // If the action neither accepts nor rejects the window, rejecting it here ends its
            // event loop so the test can go on.
            if (window->isVisible()) window->reject();
        });
        timer_.start();
    }
    bool Seen() const { return seen_; }

private:
    // The review window is modal while it loads; it is acted on once loaded.
    static bool Ready(QWidget& window) {
        // A window of any other type is ready at once; only a review window has to report that it
        // has finished loading.
        auto* review = qobject_cast<TFrmImportText*>(&window);
        return review == nullptr || review->Loaded();
    }
    std::function<void(T&)> act_;
    QTimer timer_;
    bool seen_ = false;
};

// Two GGA and two RMC sentences at two places. In the second RMC the status field is V (void).
constexpr char kNmeaLog[] =
    "$GPGGA,120000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\r\n"
    "$GPRMC,120001,A,4807.038,N,01131.000,E,022.4,084.4,230394,,\r\n"
    "$GPGGA,120010,4808.000,N,01132.000,E,1,08,0.9,550.0,M,46.9,M,,\r\n"
    "$GPRMC,120010,V,4808.000,N,01132.000,E,022.4,084.4,230394,,\r\n";

// The display name of one of the shipped import filters, as it appears in the filter box after its
// bracketed number.
constexpr char kCsvFilterName[] = "Comma separated lat, long, alt (m), yyyy-MM-dd, H:m:s";

class PositionImport : public TMainWindowHome {
protected:
    // The gps folder has to exist before Write puts files into it, and the database has to be
    // written before any test starts the main window.
    void SetUp() override {
        TMainWindowHome::SetUp();
        fs::create_directories(home / "gps");
        MakeDatabase();
    }
    void TearDown() override {
        if (window) {
            // A Yes is queued for a question the window may ask on closing, so close() can succeed
            // instead of waiting for an answer.
            prompt.AnswerMessage(mrYes);
            EXPECT_TRUE(window->close());
            window.reset();
        }
        TMainWindowHome::TearDown();
    }

    // A photo, then the shipped import filters, then one position-data
    // entry "trip" with a single point.
    void MakeDatabase() {
        // The database is built directly, before any main window exists. Storing its path under
        // LastDB at the end makes Start open this same file.
        TGeoDB db;
        db.SetDBName(home / "tour");
        TMemoryStream bytes;
        bytes.Data.assign(16, 0);
        TEntryFields photo;
        photo.Tag = btPhoto;
        db.AddBlobFromStream("photo1", bytes, photo, TBlobHeader{});
        std::vector<std::string> files;
        // Only files whose names start with importflt_ are taken. Sorting them gives each filter
        // the same entry on every run, because the directory order is not fixed.
        for (const auto& e : fs::directory_iterator(SourceDir() + "data"))
            if (e.path().filename().string().starts_with("importflt_")) files.push_back(e.path().string());
        std::sort(files.begin(), files.end());
        for (const std::string& file : files) {
            const std::string text = ReadBytes(file);
            TMemoryStream stream;
            stream.Data.assign(text.begin(), text.end());
            TEntryFields fields;
            fields.Tag = btImportFilter;
            TBlobHeader header;
            header.Clear();
            // ImportFilterEntryName derives the entry name from both the file name and the filter
            // text.
            db.AddBlobFromStream(ImportFilterEntryName(fs::path(file).filename().string(), text), stream, fields,
                                 header);
        }
        // One point with latitude 10 and longitude 20. SetCell takes the column first and then the
        // row, and both count from 1.
        TPosDataTable trip;
        trip.AddColumn("Latitude");
        trip.AddColumn("Longitude");
        trip.AddRow();
        trip.SetCell(1, 1, "10.000000");
        trip.SetCell(2, 1, "20.000000");
        const std::string payload = WritePosDataTable(trip);
        TMemoryStream stream;
        stream.Data.assign(payload.begin(), payload.end());
        TEntryFields fields;
        fields.Tag = btPositionData;
        // These state flags and the source path set below are checked again after the landmark
        // edit to show that editing keeps them.
        fields.StateFlags = 5;
        TBlobHeader header;
        header.Clear();
        header.SetSourcePath("/somewhere/trip.xml");
        db.AddBlobFromStream("trip", stream, fields, header);
        // The filter box of the review window is expected to list exactly this many filters.
        filterCount = static_cast<int>(files.size());
        store.Write("LastDB", home / "tour");
    }

    // The window gets the scripted prompt and the scripted name dialog. Processing events once
    // lets its start-up work run before the check that the database opened.
    TFrmMain& Start() {
        window = std::make_unique<TFrmMain>(&prompt, &names);
        EXPECT_TRUE(window->Created());
        window->show();
        QApplication::processEvents();
        EXPECT_TRUE(window->GeoDB1().IsOpen());
        return *window;
    }
    // Returns the full path, which is what the open-file answers need.
    std::string Write(const std::string& name, const std::string& bytes) {
        WriteBytes(home / ("gps/" + name), bytes);
        return home / ("gps/" + name);
    }
    // If the entry cannot be loaded, the reason is printed and an empty table is returned, so
    // later checks fail instead of throwing bad_optional_access.
    TPosDataTable Stored(int entry) {
        std::string why;
        std::optional<TPosDataTable> table = LoadPosDataEntry(window->GeoDB1(), entry, &why);
        EXPECT_TRUE(table.has_value()) << why;
        return table.value_or(TPosDataTable{});
    }
    // Finds the entry by name among position-data entries only. The tests treat a result above 0
    // as found.
    int Find(const std::string& name) { return FindDocument(window->GeoDB1(), name, btPositionData); }

    TScriptedPrompt prompt;
    TScriptedNames names;
    // Declared after prompt and names, which the window holds pointers to, so on destruction the
    // window goes first.
    std::unique_ptr<TFrmMain> window;
    int filterCount = 0;
};

TEST_F(PositionImport, NmeaLogBecomesAnEntryShownUnderPositionData) {
    TFrmMain& main = Start();
    const int before = main.GeoDB1().NumEntries();
    prompt.AnswerOpenFiles({Write("day1.nmea.log", kNmeaLog)});
    names.Names.push_back("day one");
    // Set up before the menu click, because NMEAData1Click blocks in the review window's event
    // loop until the action closes it.
    TOnModal<TFrmImportText> review([&](TFrmImportText& w) {
        EXPECT_TRUE(w.findChild<QComboBox*>("CBoxImportFilters")->isHidden());
        EXPECT_TRUE(w.findChild<QPushButton*>("SBRemoveDuplicates")->isHidden());
        EXPECT_TRUE(w.findChild<QCheckBox*>("CBoxDebugOn")->isHidden());
        EXPECT_TRUE(w.findChild<QPushButton*>("SBOK")->isEnabled()) << "NMEA points can be saved at once";
        // A maximum and value of 200 means loading has run to the end.
        EXPECT_EQ(w.findChild<QProgressBar*>("ProgressBar")->maximum(), 200);
        EXPECT_EQ(w.findChild<QProgressBar*>("ProgressBar")->value(), 200);
        EXPECT_EQ(w.LinesView()->model()->rowCount(), 4);
        EXPECT_EQ(w.LinesView()->model()->headerData(0, Qt::Horizontal).toString(), "Line No.");
        // Line numbers are shown zero-padded to six digits and count from 1, so the fourth line
        // reads 000004.
        EXPECT_EQ(w.LinesView()->model()->index(3, 0).data().toString(), "000004");
        QStringList headers;
        for (int c = 0; c < w.ResultView()->model()->columnCount(); ++c)
            headers << w.ResultView()->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_EQ(headers, (QStringList{"###", "Latitude", "Longitude", "Height", "Time", "Symbol"}));
        // Four sentences give two points. The second one is built even though its RMC sentence has
        // status V.
        EXPECT_EQ(w.ResultView()->model()->rowCount(), 2) << "a void RMC fix pairs too";
        // The symbol number is written into the Symbol column (column 5) of the result rows, and
        // from there it is saved with the entry.
        w.findChild<QSpinBox*>("NIOSymbol")->setValue(9);
        EXPECT_EQ(w.ResultView()->model()->index(1, 5).data().toString(), "9");
        w.SBOKClick();
    });
    main.Positions().NMEAData1Click();
    ASSERT_TRUE(review.Seen());

    ASSERT_FALSE(prompt.Asked().empty());
    const TFileRequest& file = prompt.Asked().front().File;
    EXPECT_EQ(file.Title, "Select a position data file");
    EXPECT_EQ(file.FileName, "*.nmea");
    EXPECT_EQ(file.Filter, "NMEA Log Data|*.nmea;*.nma;*.log;*.txt;*.NMEA;*.NMA;*.LOG;*.TXT|All Files|*.*")
        << "the demo's lake_tour.nmea must be visible";
    EXPECT_EQ(file.StartDir, home.Dir()) << "no LastImportDir yet: the home directory";
    // The folder of the chosen file is stored with a trailing slash as soon as a file is picked.
    EXPECT_EQ(store.Read("LastImportDir"), home / "gps/");

    ASSERT_EQ(names.Asked.size(), 1u);
    EXPECT_EQ(names.Asked[0].Caption, "Saving Position Data");
    EXPECT_EQ(names.Asked[0].Kind, btPositionData);
    // The proposed name is the file name up to its first dot, two spaces and a bracketed date and
    // time. Only the length is checked, so the actual time does not matter.
    EXPECT_TRUE(names.Asked[0].ProposedName.starts_with("day1  (")) << names.Asked[0].ProposedName;
    EXPECT_EQ(names.Asked[0].ProposedName.size(), std::string("day1  (2024-01-01 00:00:00)").size());

    EXPECT_EQ(main.GeoDB1().NumEntries(), before + 1);
    const int entry = Find("day one");
    ASSERT_GT(entry, 0);
    const TGeoDBEntry e = main.GeoDB1().GetEntry(entry);
    // Worked bounds: 4807.038 is 48° + 7.038'/60 = 48.1173, 4808.000 is 48.133333, 01131.000 is
    // 11.516667 and 01132.000 is 11.533333.
    EXPECT_NEAR(e.LowLat, 48.1173, 1e-4);
    EXPECT_NEAR(e.HighLat, 48.133333, 1e-4);
    EXPECT_NEAR(e.LowLong, 11.516667, 1e-4);
    EXPECT_NEAR(e.HighLong, 11.533333, 1e-4);
    const TPosDataTable table = Stored(entry);
    ASSERT_EQ(table.RowCount(), 2);
    EXPECT_EQ(table.Cell(table.FindColumn("Symbol"), 1), "9");

    EXPECT_EQ(main.Database().Page().FilterIndex(), btPositionData);
    EXPECT_EQ(main.Database().Page().SelectedEntry(), entry) << "the new entry is selected";
    // Two rows: the trip entry made in the fixture and the new one.
    EXPECT_EQ(main.Database().Page().RowCount(), 2);
}

TEST_F(PositionImport, TextImportMarksInvalidLinesAndStepsThroughThem) {
    TFrmMain& main = Start();
    // A header line, two good lines, a garbage line and a repeat of the first good line.
    const std::string text =
        "lat,long,alt,date,time\n"
        "48.1,11.5,500,2024-05-06,07:08:09\n"
        "garbage\n"
        "48.2,11.6,510.4,2024-05-06,07:09:09\n"
        "48.1,11.5,500,2024-05-06,07:08:09\n";
    prompt.AnswerOpenFiles({Write("walk.txt", text)});
    names.Names.push_back("walk");
    TOnModal<TFrmImportText> review([&](TFrmImportText& w) {
        auto* ok = w.findChild<QPushButton*>("SBOK");
        EXPECT_FALSE(ok->isEnabled()) << "nothing to save before a filter ran";
        // Before a filter runs, the result has only the ### column and one Unknown column.
        EXPECT_EQ(w.ResultView()->model()->columnCount(), 2);
        EXPECT_EQ(w.ResultView()->model()->headerData(1, Qt::Horizontal).toString(), "Unknown");
        auto* filters = w.findChild<QComboBox*>("CBoxImportFilters");
        ASSERT_EQ(filters->count(), filterCount);
        // No filter is chosen at first, so nothing is converted until one is picked.
        EXPECT_EQ(filters->currentIndex(), -1);
        const int csv = filters->findText(QString("[000002] ") + kCsvFilterName);
        ASSERT_GE(csv, 0) << filters->itemText(0).toStdString();

        w.CBoxImportFiltersChange(csv);
        EXPECT_TRUE(ok->isEnabled());
        ASSERT_EQ(prompt.MessageTexts().size(), 1u);
        // The header line and the garbage line are the two that fail.
        EXPECT_TRUE(prompt.MessageTexts()[0].starts_with("2 lines could not be converted")) << prompt.MessageTexts()[0];
        // CurrentRow counts from 1 while the view rows count from 0, so row 1 is the header line
        // at view row 0. Invalid() takes model rows from 0, which makes row 2 the garbage line.
        EXPECT_EQ(w.CurrentRow(), 1) << "the first invalid row is shown";
        EXPECT_EQ(w.LinesView()->currentIndex().row(), 0);
        auto* lines = static_cast<TImportRowsModel*>(w.LinesView()->model());
        auto* rows = static_cast<TImportRowsModel*>(w.ResultView()->model());
        EXPECT_TRUE(lines->Invalid(2) && rows->Invalid(2));
        EXPECT_FALSE(lines->Invalid(1) || rows->Invalid(1));
        EXPECT_TRUE(rows->index(2, 0).data(Qt::BackgroundRole).isValid()) << "marked visibly";
        EXPECT_FALSE(rows->index(1, 0).data(Qt::BackgroundRole).isValid());

        // The next invalid row is the garbage line: CurrentRow 3, view row 2.
        w.SBErrDownClick();
        EXPECT_EQ(w.CurrentRow(), 3);
        EXPECT_EQ(w.LinesView()->currentIndex().row(), 2) << "both lists move";
        QTest::keyClick(&w, Qt::Key_F3);
        EXPECT_EQ(w.CurrentRow(), 1) << "F3 does the same and wraps to the top";

        w.SBRemoveDuplicatesClick();
        ASSERT_EQ(prompt.MessageTexts().size(), 2u);
        // The last line repeats the second, so 5 lines minus 1 leaves 4.
        EXPECT_EQ(prompt.MessageTexts()[1], "1 duplicate lines have been removed, 4 lines are left.");
        EXPECT_EQ(lines->rowCount(), 4);
        EXPECT_EQ(rows->rowCount(), 4) << "the filter ran again over what is left";
        w.NIOSymbolChange(7);
        w.SBOKClick();
    });
    main.Positions().MenPlainTextPositionDataClick();
    ASSERT_TRUE(review.Seen());
    const TFileRequest& file = prompt.Asked().front().File;
    EXPECT_EQ(file.FileName, "*.txt");
    EXPECT_EQ(file.Filter, "Plain Text Position Data|*.txt|Waypoint Data|*.wpt|Track Data|*.plt|All Files|*.*");

    const int entry = Find("walk");
    ASSERT_GT(entry, 0);
    const TPosDataTable table = Stored(entry);
    // Only the two converted lines are saved, and column 1 keeps their source line numbers 2 and
    // 4.
    ASSERT_EQ(table.RowCount(), 2) << "invalid lines are not saved";
    EXPECT_EQ(table.Cell(1, 1), "000002");
    EXPECT_EQ(table.Cell(1, 2), "000004");
    EXPECT_EQ(table.Cell(table.FindColumn("Symbol"), 2), "7");
    EXPECT_EQ(table.CommonHeader, "Converted Position Data");
    const TGeoDBEntry e = main.GeoDB1().GetEntry(entry);
    // The bounds come from the two saved points, 48.1 and 48.2.
    EXPECT_NEAR(e.LowLat, 48.1, 1e-5);
    EXPECT_NEAR(e.HighLat, 48.2, 1e-5);
}

TEST_F(PositionImport, DebugScriptWritesItsFileInTheWorkingFolder) {
    TFrmMain& main = Start();
    // The debug file is written under work in the home folder, not next to the imported file.
    const std::string debugFile = home / "work/import_script_debug.txt";
    prompt.AnswerOpenFiles({Write("points.wpt", "OziExplorer Waypoint File Version 1.1\r\n"
                                                "1,BRIDGE,48.140000,11.590000,,0,1,3,0,65535,Old bridge,0,0,0,-777,6,0,17\r\n")});
    TOnModal<TFrmImportText> review([&](TFrmImportText& w) {
        auto* filters = w.findChild<QComboBox*>("CBoxImportFilters");
        // The script filter is found by the end of its name because its bracketed number is put in
        // front of it.
        const int script = filters->findText("OziExplorer waypoints (.wpt)", Qt::MatchEndsWith);
        ASSERT_GE(script, 0);
        w.CBoxImportFiltersChange(script);
        EXPECT_FALSE(fs::exists(debugFile)) << "no debug file unless asked for";
        auto* debug = w.findChild<QCheckBox*>("CBoxDebugOn");
        QTest::mouseClick(debug, Qt::LeftButton);
        ASSERT_TRUE(debug->isChecked());
        ASSERT_TRUE(fs::exists(debugFile)) << "the chosen script runs again with debugging on";
        EXPECT_NE(ReadBytes(debugFile).find("Source data to be interpreted: 1,BRIDGE"), std::string::npos);
        EXPECT_EQ(w.ResultView()->model()->rowCount(), 2);
        // Closing the review with reject means no entry name is asked, so nothing needs to be
        // queued in names.
        w.reject();
    });
    main.Positions().MenPlainTextPositionDataClick();
    EXPECT_TRUE(review.Seen());
}

TEST_F(PositionImport, CancellingAnyStepStoresNothing) {
    TFrmMain& main = Start();
    const int before = main.GeoDB1().NumEntries();
    const std::string log = Write("c.log", kNmeaLog);

    // An empty list answers the file dialog as if it were cancelled.
    prompt.AnswerOpenFiles({});
    main.Positions().NMEAData1Click();
    EXPECT_TRUE(names.Asked.empty());
    EXPECT_FALSE(store.Find(kMainGroup, "LastImportDir").has_value()) << "no file chosen, no folder stored";

    prompt.AnswerOpenFiles({log});
    TOnModal<TFrmImportText> cancelled([](TFrmImportText& w) { w.reject(); });
    main.Positions().NMEAData1Click();
    EXPECT_TRUE(cancelled.Seen());
    EXPECT_TRUE(names.Asked.empty()) << "a cancelled review asks no name";

    prompt.AnswerOpenFiles({log});
    // The name dialog answers with no name, which is the third way to cancel.
    names.Names.push_back(std::nullopt);
    TOnModal<TFrmImportText> accepted([](TFrmImportText& w) { w.SBOKClick(); });
    main.Positions().NMEAData1Click();
    EXPECT_EQ(names.Asked.size(), 1u);

    EXPECT_EQ(main.GeoDB1().NumEntries(), before);
    // Every answer queued on the prompt was used, so no step asked fewer questions than expected.
    EXPECT_EQ(prompt.PendingAnswers(), 0u);
}

TEST_F(PositionImport, SameNameReplacesTheEntryAfterConfirmation) {
    TFrmMain& main = Start();
    const int before = main.GeoDB1().NumEntries();
    const int trip = Find("trip");
    ASSERT_GT(trip, 0);
    prompt.AnswerOpenFiles({Write("again.log", kNmeaLog)});
    // TRIP differs from the stored trip only in case and is taken as the same name. The Yes
    // confirms the replacement.
    names.Names.push_back("TRIP");
    prompt.AnswerMessage(mrYes);  // replace it
    TOnModal<TFrmImportText> review([](TFrmImportText& w) { w.SBOKClick(); });
    main.Positions().NMEAData1Click();
    ASSERT_TRUE(review.Seen());
    // The entry count stays the same and the entry number stays the same, because the existing
    // entry is overwritten.
    EXPECT_EQ(main.GeoDB1().NumEntries(), before);
    EXPECT_EQ(Stored(trip).RowCount(), 2) << "the new points replaced the old one";
    EXPECT_NEAR(main.GeoDB1().GetEntry(trip).LowLat, 48.1173, 1e-4);
    EXPECT_EQ(main.Database().Page().SelectedEntry(), trip);
}

TEST_F(PositionImport, UnreadableFileShowsTheSystemErrorAndStoresNothing) {
    TFrmMain& main = Start();
    const int before = main.GeoDB1().NumEntries();
    const std::string missing = home / "gps/missing.log";
    prompt.AnswerOpenFiles({missing});
    // The action is empty. If a review window appeared anyway, TOnModal would reject it and Seen()
    // would fail the test.
    TOnModal<TFrmImportText> review([](TFrmImportText&) {});
    main.Positions().NMEAData1Click();
    EXPECT_FALSE(review.Seen()) << "no review of a file that cannot be read";
    ASSERT_EQ(prompt.MessageTexts().size(), 1u);
    EXPECT_NE(prompt.MessageTexts()[0].find(missing), std::string::npos) << prompt.MessageTexts()[0];
    // The message for the unreadable file is of error type.
    EXPECT_EQ(prompt.Asked().back().Message.Type, mtError);
    EXPECT_EQ(main.GeoDB1().NumEntries(), before);
}

TEST_F(PositionImport, XmlFilesAreStoredAsTheyAreOrRefused) {
    TFrmMain& main = Start();
    const int before = main.GeoDB1().NumEntries();
    const std::string other = "<?xml version=\"1.0\"?>\r\n\r\n<replist sig=\"KVLCSuite\" vers=\"900\" id=\"other\">\r\n"
                              "<numcols>0</numcols>\r\n</replist>\r\n";
    const std::string good = Write("marks.xml", other);
    // A gpx root element is not the position-data XML format, so this file is refused.
    const std::string bad = Write("bad.xml", "<?xml version=\"1.0\"?>\r\n<gpx></gpx>\r\n");

    prompt.AnswerOpenFiles({bad});
    main.Positions().MenXMLPosDataClick();
    const TFileRequest& file = prompt.Asked().front().File;
    EXPECT_EQ(file.FileName, "*.xml");
    EXPECT_EQ(file.Filter, "Position Data|*.xml") << "the accelerator of the menu caption is gone";
    EXPECT_EQ(file.Title, "Select an XML position data file");
    ASSERT_EQ(prompt.MessageTexts().size(), 1u);
    EXPECT_NE(prompt.MessageTexts()[0].find("holds no position data"), std::string::npos);
    EXPECT_EQ(prompt.Asked().back().Message.Type, mtError);
    EXPECT_EQ(main.GeoDB1().NumEntries(), before);

    prompt.AnswerOpenFiles({good});
    main.Positions().MenXMLPosDataClick();
    EXPECT_EQ(main.GeoDB1().NumEntries(), before + 1);
    // The accepted file is added as the last entry and named after its file.
    const TGeoDBEntry e = main.GeoDB1().GetEntry(before + 1);
    EXPECT_EQ(e.Name, "marks.xml");
    EXPECT_EQ(e.Tag, btPositionData);
    EXPECT_EQ(main.Database().Page().FilterIndex(), btPositionData);
    EXPECT_EQ(main.Database().Page().SelectedEntry(), before + 1);
}

// GPX in through the import menu, out again as KML from the preview's
// pop-up, and the photos' positions as GPX; a broken file is refused.
TEST_F(PositionImport, GpxAndKmlInAndOut) {
    TFrmMain& main = Start();
    const int before = main.GeoDB1().NumEntries();
    const std::string gpx = Write("walk.gpx", "<gpx version=\"1.1\"><wpt lat=\"47.5\" lon=\"8.5\"><name>Hut</name></wpt>"
                                              "<trk><trkseg><trkpt lat=\"47.1\" lon=\"8.1\"><time>2024-05-01T10:00:00Z"
                                              "</time></trkpt></trkseg></trk></gpx>");
    // A GPX file with unclosed tags is refused with a message and adds no entry.
    prompt.AnswerOpenFiles({Write("broken.gpx", "<gpx><wpt>")});
    main.Positions().MenGpxKmlDataClick();
    ASSERT_EQ(prompt.MessageTexts().size(), 1u);
    EXPECT_NE(prompt.MessageTexts()[0].find("could not be read as GPX or KML"), std::string::npos)
        << prompt.MessageTexts()[0];
    EXPECT_EQ(main.GeoDB1().NumEntries(), before);

    prompt.AnswerOpenFiles({gpx});
    names.Names.push_back("walk");
    // This import opens no review window. It only asks for a name, and that answer comes from the
    // names queue.
    main.Positions().MenGpxKmlDataClick();
    ASSERT_EQ(main.GeoDB1().NumEntries(), before + 1);
    EXPECT_NE(prompt.MessageTexts().back().find("2 points have been imported: 1 waypoints"), std::string::npos)
        << prompt.MessageTexts().back();
    const int entry = Find("walk");
    EXPECT_EQ(main.Database().Page().SelectedEntry(), entry);
    // Column 8 of the second row labels it as the point of the first of one tracks.
    EXPECT_EQ(Stored(entry).Cell(8, 2), "track 1/1");

    const std::string kml = home / "walk.kml";
    prompt.AnswerSaveFile(kml);
    main.Positions().MenExportPosDataGpxClick();
    // KML gx:coord lists the longitude before the latitude, so the track point at 47.1, 8.1
    // appears as 8.1 47.1.
    EXPECT_NE(ReadBytes(kml).find("<gx:coord>8.1 47.1</gx:coord>"), std::string::npos) << ReadBytes(kml);
    EXPECT_NE(prompt.MessageTexts().back().find("2 points have been written"), std::string::npos);

    const std::string photos = home / "photos.gpx";
    prompt.AnswerSaveFile(photos);
    main.Positions().MenExportPhotoPositionsClick();
    EXPECT_NE(ReadBytes(photos).find("<gpx version=\"1.1\""), std::string::npos);
    EXPECT_NE(prompt.MessageTexts().back().find("photos have a position"), std::string::npos);
}

TEST_F(PositionImport, LandmarkEditorWritesChangedRowsBack) {
    TFrmMain& main = Start();
    const int trip = Find("trip");
    // Showing the entry selects it, and the edit command below works on the selected entry.
    main.Positions().ShowPosDataEntry(trip);
    ASSERT_EQ(main.Database().Page().SelectedEntry(), trip);

    // Cancel leaves the entry as it was.
    TOnModal<TFrmLMEdit> cancelled([](TFrmLMEdit& editor) {
        // A nested watcher: EditRow opens the row dialog in its own event loop while the editor's
        // loop is still running. The outer watcher has stopped its timer by then, so only this
        // inner one acts.
        TOnModal<TFrmLMRowEdit> row([](TFrmLMRowEdit& edit) {
            edit.Edits()[0]->setText("11.5");
            edit.accept();
        });
        EXPECT_TRUE(editor.EditRow(1));
        // Rejecting the editor throws away the row that was accepted inside it.
        editor.reject();
    });
    main.Positions().MenEditPosData1Click();
    ASSERT_TRUE(cancelled.Seen());
    EXPECT_EQ(Stored(trip).Cell(1, 1), "10.000000");

    TOnModal<TFrmLMEdit> edited([](TFrmLMEdit& editor) {
        EXPECT_EQ(editor.Grid()->rowCount(), 1);
        TOnModal<TFrmLMRowEdit> row([](TFrmLMRowEdit& edit) {
            EXPECT_EQ(edit.Edits()[1]->text(), "20.000000");
            edit.Edits()[0]->setText("-12.5");
            edit.accept();
        });
        EXPECT_TRUE(editor.EditRow(1));
        EXPECT_TRUE(editor.Changed());
        editor.accept();
    });
    main.Positions().MenEditPosData1Click();
    ASSERT_TRUE(edited.Seen());
    EXPECT_EQ(Stored(trip).Cell(1, 1), "-12.5");
    TGeoDBEntry e = main.GeoDB1().GetEntry(trip);
    // With one point, both latitude bounds become -12.5. The bounds are compared as floats.
    EXPECT_FLOAT_EQ(e.LowLat, -12.5f);
    EXPECT_FLOAT_EQ(e.HighLat, -12.5f);
    EXPECT_FLOAT_EQ(e.LowLong, 20.0f);
    EXPECT_EQ(e.Name, "trip");
    EXPECT_EQ(e.StateFlags, 5u) << "state flags survive an edit";
    TMemoryStream stream;
    TBlobHeader header;
    ASSERT_TRUE(main.GeoDB1().RetrieveBLOB(trip, stream, header));
    EXPECT_EQ(header.SourcePath(), "/somewhere/trip.xml") << "the BLOB header is kept";
    EXPECT_EQ(main.Database().Page().SelectedEntry(), trip) << "the entry is shown again";

    // A point edited into no position leaves no inverted box behind.
    TOnModal<TFrmLMEdit> cleared([](TFrmLMEdit& editor) {
        TOnModal<TFrmLMRowEdit> row([](TFrmLMRowEdit& edit) {
            // An empty latitude leaves the entry with no point that has a position, so all four
            // bounds drop to 0.
            edit.Edits()[0]->setText("");
            edit.accept();
        });
        editor.EditRow(1);
        editor.accept();
    });
    main.Positions().MenEditPosData1Click();
    e = main.GeoDB1().GetEntry(trip);
    EXPECT_EQ(e.LowLat, 0.0f);
    EXPECT_EQ(e.HighLat, 0.0f);
    EXPECT_EQ(e.LowLong, 0.0f);
    EXPECT_EQ(e.HighLong, 0.0f);
}

TEST(LandmarkEditor, DoubleClickAndEnterOpenTheRowDialog) {
    TBabelfish2000 bf("Velmora");
    TFrmLMEdit editor(bf);
    TPosDataTable table;
    table.AddColumn("Name");
    table.AddColumn("Latitude");
    // AddRow returns the number of the new row, and column 1 of that row is given the name.
    for (const char* name : {"church", "bridge"}) table.SetCell(1, table.AddRow(), name);
    editor.SetTable(table);
    editor.show();
    QApplication::processEvents();
    QTableWidget* grid = editor.Grid();

    TOnModal<TFrmLMRowEdit> byMouse([](TFrmLMRowEdit& edit) {
        EXPECT_EQ(edit.windowTitle(), "Edit Landmark");
        EXPECT_EQ(edit.Edits()[0]->text(), "bridge");
        edit.reject();
    });
    // visualItemRect needs the editor to be shown and laid out, which is why show() and
    // processEvents() come first.
    const QRect cell = grid->visualItemRect(grid->item(1, 0));
    // A real double click starts with a press on the same cell.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_TRUE(byMouse.Seen());
    EXPECT_FALSE(editor.Changed()) << "Cancel changes nothing";

    // The grid needs focus and a current cell so that Return opens the row dialog for row 0.
    grid->setFocus();
    grid->setCurrentCell(0, 0);
    TOnModal<TFrmLMRowEdit> byKey([](TFrmLMRowEdit& edit) {
        EXPECT_EQ(edit.Edits()[0]->text(), "church");
        edit.Edits()[1]->setText("47.5");
        edit.accept();
    });
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_TRUE(byKey.Seen());
    EXPECT_TRUE(editor.isVisible()) << "Enter on a row does not close the editor as well";
    EXPECT_TRUE(editor.Changed());
    // Grid rows and columns count from 0 and table cells count from 1, so grid item (0, 1) is
    // table cell (2, 1).
    EXPECT_EQ(editor.Table().Cell(2, 1), "47.5");
    EXPECT_EQ(grid->item(0, 1)->text(), "47.5");
    EXPECT_EQ(editor.windowTitle(), "Landmark Editor");
}

}  // namespace
}  // namespace velmora::test
