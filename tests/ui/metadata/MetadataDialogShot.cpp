// Saves pictures of the metadata dialog in the language of the given file
// for a photo, a map image, a track and a comment document:
// metadata_dialog_shot LANGUAGE-FILE PREFIX writes PREFIX-photo.png,
// PREFIX-map.png, PREFIX-track.png and PREFIX-document.png.
#include <QApplication>

#include "BlobHeaderFields.h"
#include "EntrySelection.h"
#include "KVL_GeoDB.h"
#include "KVL_Tr.h"
#include "LanguageFiles.h"
#include "MemFileSystem.h"
#include "OleDate.h"
#include "ScriptedPrompt.h"
#include "TFrmEditMetadata.h"

namespace {

// The pictures open no chooser.
class TNoSelect final : public velmora::ISelectPrompt {
public:
    // Returns no entries and no name, so any chooser or name prompt the dialog opens ends empty.
    std::vector<int> SelectEntries(const velmora::TSelectorRequest&) override { return {}; }
    std::optional<std::string> AskEntryName(const velmora::TEntryNameRequest&) override {
        return std::nullopt;
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    using namespace velmora;
    QApplication app(argc, argv);
    if (argc != 3) return 2;
    TBabelfish2000 bf("Velmora");
    LoadLanguageFile(bf, argv[1]);
    TMemFileSystem fs;
    TGeoDB db("GeoDB1", fs);
    db.SetDBName("/db/sample.kvlgds");
    TMemoryStream bytes;
    // Every entry gets the same eight zero bytes as content; the pictures show only fields and
    // header texts.
    bytes.Data.assign(8, 0);
    struct TSample {
        const char* Name;
        int Tag;
        const char* Caption;
        const char* Keywords;
        double Date;
        float Lat, Long, HighLat, HighLong, Altitude;
    };
    // Entries are added in this order, which is the order of the names array used for the file
    // names below.
    const TSample samples[] = {
        {"IMG_4711.jpg", 3, "Harbour in the morning light", "harbour boats sunrise",
         EncodeOleDate({2024, 6, 2, 6, 41, 9}), 47.0707f, 15.4395f, 0, 0, 353},
        {"Graz city map.jpg", 2, "City map 1:10000", "map graz", EncodeOleDate({2023, 3, 14, 12, 0, 0}),
         47.03f, 15.38f, 47.11f, 15.50f, 0},
        {"Schoeckl ascent.trk", 4, "Ascent to the summit", "hike", -9999, 47.10f, 15.40f, 47.20f, 15.47f, 0},
        {"Notes.txt", 9, "Travel notes", "notes", EncodeOleDate({2024, 6, 3, 20, 15, 0}), 0, 0, 0, 0, 0},
    };
    for (const TSample& s : samples) {
        TEntryFields fields;
        fields.Tag = s.Tag;
        // Only the Tag 3 entry gets state flags 3 and an author; the others keep flags 0 and no
        // author.
        fields.StateFlags = s.Tag == 3 ? 3 : 0;
        fields.DateTime = s.Date;
        fields.LowLat = s.Lat;
        fields.LowLong = s.Long;
        fields.HighLat = s.HighLat;
        fields.HighLong = s.HighLong;
        fields.Altitude = s.Altitude;
        TBlobHeader header;
        SetCaption(header, s.Caption);
        SetKeywords(header, s.Keywords);
        if (s.Tag == 3) SetAuthor(header, "Anna Berger");
        SetOriginalPath(header, std::string("/home/anna/Pictures/") + s.Name);
        db.AddBlobFromStream(s.Name, bytes, fields, header);
    }
    TScriptedPrompt prompt;
    TNoSelect select;
    TMetadataDialogContext context;
    context.DefAuthor = "Anna";
    // Only the first two flag names are set, translated through the loaded language file.
    context.FlagDisplayMode = 1;
    context.FlagNames[0] = bf.Translate(Tr("Publish It"));
    context.FlagNames[1] = bf.Translate(Tr("Photo Album"));
    // The help hook does nothing, since no button is clicked.
    context.OnHelp = [](const std::string&) {};
    int status = 0;
    const QString prefix = QString::fromLocal8Bit(argv[2]);
    const char* const names[] = {"photo", "map", "track", "document"};
    // Entries are numbered from 1 in the order they were added, so pass n loads samples[n - 1] and
    // saves under names[n - 1].
    for (int n = 1; n <= 4; ++n) {
        // A new dialog for each entry, destroyed at the end of the pass, so nothing from one
        // picture carries into the next.
        TFrmEditMetadata dialog(bf, prompt, select, db, context);
        dialog.Load(n);
        dialog.show();
        QApplication::processEvents();
        // A failed save sets status to 1, but the remaining pictures are still written.
        if (!dialog.grab().save(prefix + "-" + names[n - 1] + ".png")) status = 1;
    }
    return status;
}
