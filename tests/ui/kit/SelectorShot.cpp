// Pictures of the data selector (extended mode) and the entry name dialog
// in one language: selector_shot LANGUAGE-FILE PREFIX writes
// PREFIX-selector.png and PREFIX-name.png.
#include <QApplication>

#include "BlobHeaderFields.h"
#include "KVL_GeoDB.h"
#include "LanguageFiles.h"
#include "MemFileSystem.h"
#include "TFrmDbSaveDiag.h"
#include "TFrmSelector.h"

// QApplication is built first, so it can remove its own options from argc before the argument
// count is checked. The program exits with 2 unless exactly a language file and a prefix are
// given, and with 1 if either picture cannot be saved.
int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 3) return 2;
    velmora::TBabelfish2000 bf("Velmora");
    velmora::LoadLanguageFile(bf, argv[1]);
    velmora::TMemFileSystem fs;
    velmora::TGeoDB db("GeoDB1", fs);
    db.SetDBName("/db/shot.kvlgds");
    // There are four entries of kind 3, one with an empty caption. Each gets coordinates and
    // keywords, so the extended columns have something to show.
    const char* names[][2] = {{"IMG_0412.jpg", "Harbour at dawn"}, {"IMG_0413.jpg", "Lighthouse"},
                              {"IMG_0420.jpg", ""}, {"IMG_0431.jpg", "Market square"}};
    for (const auto& [name, caption] : names) {
        velmora::TMemoryStream bytes;
        // Each entry's content is four zero bytes, since only its fields and header appear in the
        // pictures.
        bytes.Data.assign(4, 0);
        velmora::TEntryFields fields;
        fields.Tag = 3;
        fields.LowLat = 54.32f;
        fields.LowLong = 10.14f;
        velmora::TBlobHeader header;
        velmora::SetCaption(header, caption);
        velmora::SetKeywords(header, "coast;baltic");
        db.AddBlobFromStream(name, bytes, fields, header);
    }
    velmora::TSelectorRequest request;
    request.Db = &db;
    request.Title = bf.Translate("MSG_SELECT_PHOTOS");
    request.TypeMask = velmora::KindBit(3);
    request.KindItem = 3;
    request.Multiple = true;
    request.Extended = true;
    velmora::TFrmSelector selector(bf, request, {});
    selector.show();
    // processEvents lets layout and painting finish before grab() renders the window.
    QApplication::processEvents();
    int status = selector.grab().save(QString::fromLocal8Bit(argv[2]) + "-selector.png") ? 0 : 1;
    // The name dialog lists kind 3 entries and proposes a new name in its edit field.
    velmora::TFrmDbSaveDiag name(bf, {&db, "Save", "IMG_0500.jpg", 3});
    name.show();
    QApplication::processEvents();
    if (!name.grab().save(QString::fromLocal8Bit(argv[2]) + "-name.png")) status = 1;
    return status;
}
