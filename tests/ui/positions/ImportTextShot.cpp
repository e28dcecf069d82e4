// A picture of the data import processor with a track converted by a filter,
// two lines marked invalid: import_text_shot LANGUAGE-FILE FILE.png
#include <QApplication>
#include <QTableView>

#include "DocumentKinds.h"
#include "KVL_GeoDB.h"
#include "LanguageFiles.h"
#include "MemFileSystem.h"
#include "ScriptedPrompt.h"
#include "TFrmImportText.h"

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 3) return 2;
    using namespace velmora;
    TBabelfish2000 bf("Velmora");
    LoadLanguageFile(bf, argv[1]);
    TMemFileSystem fs;
    TGeoDB db("GeoDB1", fs);
    db.SetDBName("/db/shot.kvlgds");
    const std::string filter =
        "# [Nicename=Comma separated lat, long, alt (m), yyyy-MM-dd, H:m:s]\r\n"
        "[#wizzard#] - DO NOT EDIT MANUALLY!\r\nSkip=0\r\nSeparator=,\r\nColumns=1,2,3,4,5,0\r\n"
        "Conversion=0\r\nDateFmt=yyyy-MM-dd\r\nTimeFmt=H:m:s\r\nStartTrig=\r\nStopTrig=\r\n";
    TMemoryStream bytes;
    bytes.Data.assign(filter.begin(), filter.end());
    TEntryFields fields;
    fields.Tag = btImportFilter;
    TBlobHeader header;
    header.Clear();
    db.AddBlobFromStream("Comma separated lat, long, alt (m), yyyy-MM-dd, H:m:s", bytes, fields, header);
    std::string text = "latitude,longitude,altitude,date,time\n";
    for (int i = 0; i < 24; ++i) {
        char line[96];
        std::snprintf(line, sizeof line, "54.%04d,10.%04d,%d,2024-06-%02d,12:%02d:00\n", 3200 + i * 7, 1400 + i * 11,
                      12 + i, 1 + i / 12, i % 60);
        text += line;
        if (i == 9) text += "-- signal lost --\n";
    }
    TScriptedPrompt prompt;
    TFrmImportText window(bf, prompt, TImportMode::imText, &db, "/tmp/");
    window.show();
    window.Load("/home/user/gps/baltic_coast.txt", text);
    window.CBoxImportFiltersChange(0);
    window.SBErrDownClick();
    // The row after the invalid one is current, so the picture shows how an
    // unselected invalid row looks in both lists.
    window.ResultView()->selectRow(12);
    QApplication::processEvents();
    return window.grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
