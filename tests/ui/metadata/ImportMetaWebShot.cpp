// Saves a picture of the web metadata comparison after retrieving the data
// of three photos from a local server, in the language of the given file:
// import_meta_web_shot LANGUAGE-FILE OUT.png
#include <QApplication>

#include "BlobHeaderFields.h"
#include "KVL_GeoDB.h"
#include "LanguageFiles.h"
#include "MemFileSystem.h"
#include "MetaServer.h"
#include "ScriptedPrompt.h"
#include "TFrmImportMetaWeb.h"

int main(int argc, char* argv[]) {
    using namespace velmora;
    // QApplication must exist before any widget, so it is built even when the argument count is
    // wrong.
    QApplication app(argc, argv);
    // With any other argument count the program exits with 2 before building anything; a failed
    // save returns 1 and a successful one 0.
    if (argc != 3) return 2;
    TBabelfish2000 bf("Velmora");
    LoadLanguageFile(bf, argv[1]);
    TMemFileSystem fs;
    TGeoDB db("GeoDB1", fs);
    db.SetDBName("/db/sample.kvlgds");
    TMemoryStream bytes;
    // Every photo gets the same four zero bytes as content; only the entry fields and the header
    // matter here.
    bytes.Data.assign(4, 0);
    TEntryFields photo;
    photo.Tag = 3;
    photo.LowLat = 47.0707f;
    photo.LowLong = 15.4395f;
    const char* const names[] = {"IMG_4711.jpg", "IMG_4712.jpg", "IMG_4713.jpg", "IMG_4714.jpg"};
    // All four photos get Tag 3, the same position and the caption Harbour. IMG_4714 has no file
    // on the server.
    for (const char* name : names) {
        TBlobHeader header;
        SetCaption(header, "Harbour");
        db.AddBlobFromStream(name, bytes, photo, header);
    }
    test::TMetaServer server;
    server.Files["/album/edit/IMG_4711.meta"] =
        "title=Harbour in the morning light\nauthor=Anna Berger\nkeywords=harbour boats\n"
        "latlong=47.070700,15.439500\nremarks=please check the spelling\n";
    server.Files["/album/edit/IMG_4712.meta"] = "title=Harbour\nlatlong=47.070700,15.439500\n";
    server.Files["/album/edit/IMG_4713.meta"] = "title=Old town\ncomment=seen from the castle hill\n";
    TScriptedPrompt prompt;
    TImportMetaWebSettings settings;
    // Base() is the server's album address; the window adds /edit/ and the photo name with .meta,
    // which gives the paths stored above.
    settings.Address = server.Base();
    settings.User = "anna";
    settings.Password = "secret";
    TFrmImportMetaWeb window(bf, prompt, db, settings);
    window.show();
    window.RetrieveClick();
    // Lets the window paint the retrieved rows before grab() copies it.
    QApplication::processEvents();
    return window.grab().save(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
