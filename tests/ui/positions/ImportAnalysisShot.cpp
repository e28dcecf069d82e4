// Pictures of the simple-filter dialog with a sample line and, when a third
// name is given, of the script editor with a script, in one language:
// import_analysis_shot LANGUAGE-FILE FILE.png [EDITOR.png]
#include <QApplication>
#include <QComboBox>

#include "KVL_GeoDB.h"
#include "LanguageFiles.h"
#include "MemFileSystem.h"
#include "ScriptedPrompt.h"
#include "TFrmImportAnalysis.h"
#include "TFrmImportScript.h"

namespace {

// A select prompt that picks no entries and gives no name: selector requests get an empty list and
// name requests get no answer.
class TNoSelect final : public velmora::ISelectPrompt {
public:
    std::vector<int> SelectEntries(const velmora::TSelectorRequest&) override { return {}; }
    std::optional<std::string> AskEntryName(const velmora::TEntryNameRequest&) override {
        return std::nullopt;
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    // Exit status 2 means a wrong number of arguments, 1 means a picture could not be saved, and 0
    // means every picture asked for was written.
    if (argc != 3 && argc != 4) return 2;
    velmora::TBabelfish2000 bf("Velmora");
    velmora::LoadLanguageFile(bf, argv[1]);
    velmora::TMemFileSystem fs;
    velmora::TGeoDB db("GeoDB1", fs);
    db.SetDBName("/db/shot");
    velmora::TScriptedPrompt prompt;
    TNoSelect select;
    velmora::TFrmImportAnalysis dialog(bf, prompt, select, db);
    velmora::TSimpleFilter filter;
    filter.Name = "Comma separated lat, long, alt (ft), d.M.yy, H:m:s";
    // Six field numbers in the order latitude, longitude, altitude, date, time, text; against the
    // sample line, field 1 is the place name and fields 2 to 6 are the coordinates, altitude, date
    // and time.
    filter.Columns = {2, 3, 4, 5, 6, 1};
    filter.Conversion = velmora::acFeetToMetres;
    filter.DateFmt = "d.M.yy";
    filter.StartTrig = "^[0-9]";
    dialog.SetFilter(filter);
    dialog.SetSampleLine("Town hall,48.137154,11.575382E,1706,16.7.23,10:03:00");
    dialog.show();
    // Lets the shown dialog lay itself out and paint before grab() copies it.
    QApplication::processEvents();
    int status = dialog.grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    if (argc == 4) {
        velmora::TFrmImportScript editor(bf, prompt, select, db, "/");
        editor.SetScript(
            "# One point per line: name, latitude and longitude, separated by "
            "semicolons\npos(1)\ncopyuntil(';',name)\ncopyuntil(';',lat)\n"
            "copyuntil(';',long)\ncalc(north=0+lat)\ncalc(east=0+long)\nemit(Name=name:etstring)\n"
            "emit(Latitude=north:etdouble)\nemit(Longitude=east:etdouble)\n");
        editor.show();
        QApplication::processEvents();
        // A failed editor picture sets the status to 1 even when the first picture was saved.
        if (!editor.grab().save(QString::fromLocal8Bit(argv[3]))) status = 1;
    }
    return status;
}
