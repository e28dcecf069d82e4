// A picture of the main window's database page over a database of a few
// dozen entries, one photo previewed: database_page_shot DATA-FOLDER
// WORK-FOLDER FILE.png. The work folder becomes the home directory (filled
// from DATA-FOLDER), the settings file and the working directory of the run.
#include <stdlib.h>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <filesystem>

#include "DatabaseController.h"
#include "ShotHome.h"
#include "BlobHeaderFields.h"
#include "DocumentKinds.h"
#include "KVL_GeoDB.h"
#include "ScriptedPrompt.h"
#include "TDatabasePage.h"
#include "TFrmMain.h"
#include "TQSettingsStore.h"

namespace {

// A small landscape so that the preview has something to show.
velmora::TMemoryStream Picture(int i) {
    // The colours and the ellipse's place depend on i, so the thirty photos differ. Each image is
    // encoded as a JPEG in memory through the buffer.
    QImage image(320, 240, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor(120 + i * 3 % 100, 170, 230));
    p.setBrush(QColor(60, 120 + i * 5 % 100, 50));
    p.drawEllipse(QPoint(100 + i * 7 % 120, 260), 220, 120);
    p.end();
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    velmora::TMemoryStream s;
    s.Data.assign(jpeg.begin(), jpeg.end());
    return s;
}

// Adds thirty photos with spread positions and dates, flag values cycling from 0 to 3, alternating
// keywords and a comment on every fifth, then an import filter as the thirty-first entry added.
void FillDatabase(const std::string& base) {
    velmora::TGeoDB db;
    db.SetDBName(base);
    const char* places[] = {"Harbour", "Old town", "Lighthouse", "Market", "Bridge", "Cliffs"};
    for (int i = 1; i <= 30; ++i) {
        velmora::TEntryFields f;
        f.Tag = velmora::btPhoto;
        f.LowLat = 43.5f + 0.013f * static_cast<float>(i);
        f.LowLong = 16.4f - 0.021f * static_cast<float>(i % 7);
        f.DateTime = 45400.3 + i * 0.02;
        f.StateFlags = static_cast<uint32_t>(i % 4);
        velmora::TBlobHeader h;
        velmora::SetCaption(h, std::string(places[i % 6]) + " " + std::to_string(i));
        velmora::SetKeywords(h, i % 2 ? "sea;summer" : "town;summer");
        if (i % 5 == 0) velmora::SetComment(h, "evening light");
        db.AddBlobFromStream("IMG_" + std::to_string(4100 + i) + ".jpg", Picture(i), f, h);
    }
    velmora::TEntryFields filter;
    filter.Tag = velmora::btImportFilter;
    velmora::TMemoryStream text;
    const std::string script = "# simple filter\nseparator=;\n";
    text.Data.assign(script.begin(), script.end());
    db.AddBlobFromStream("csv import.vlf", text, filter, velmora::TBlobHeader{});
}

}  // namespace

int main(int argc, char* argv[]) {
    namespace fs = std::filesystem;
    // The exit code is 2 for a wrong argument count, 1 if the picture cannot be saved, and 0
    // otherwise.
    if (argc != 4) return 2;
    const fs::path data(argv[1]);
    const fs::path home = velmora::test::PrepareShotHome(data, argv[2]);
    QApplication app(argc, argv);
    FillDatabase((home / "shot").string());
    {
        // The settings store lives only in this block, so it is gone before the main window is
        // built.
        velmora::TQSettingsStore store((fs::path(argv[2]) / "velmora.conf").string());
        velmora::test::WriteShotSettings(store, home, (home / "shot").string());
        store.Write("FlagDisplayMode", "2");
        store.Write("DataSelector", "0");
    }
    velmora::TScriptedPrompt prompt;
    velmora::TFrmMain window(&prompt);
    window.resize(1280, 800);
    window.show();
    QApplication::processEvents();
    velmora::TDatabasePage& page = window.Database().Page();
    page.SetColumnSet(velmora::csMostImportant);
    // Entry 31 is the import filter. It is selected before the sort, and photo 4 after it, so
    // photo 4 ends up as the current entry.
    window.Database().SelectEntry(31, true);
    // Column 9 holds the caption.
    page.SortByColumn(9, true);
    window.Database().SelectEntry(4, true);
    // Several rounds of event processing let the work queued by the selection finish before the
    // window is grabbed.
    for (int i = 0; i < 5; ++i) QApplication::processEvents();
    return window.grab().save(QString::fromLocal8Bit(argv[3])) ? 0 : 1;
}
