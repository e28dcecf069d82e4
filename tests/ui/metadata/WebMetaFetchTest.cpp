// The web metadata comparison against a small HTTP server on 127.0.0.1:
// answers 200, 401, 404, a slow answer, huge answers, and the window that
// lists and imports them.
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QTableWidget>
#include <QTest>

#include "BlobHeaderFields.h"
#include "KVL_GeoDB.h"
#include "LanguageFiles.h"
#include "MemFileSystem.h"
#include "MetaServer.h"
#include "ScriptedPrompt.h"
#include "ShellFixture.h"
#include "TFrmImportMetaWeb.h"
#include "WebMetaFetch.h"

namespace velmora::test {
namespace {

TEST(WebMetaFetch, AnswersOfEveryKind) {
    // The server answers from its Files map and records each path asked and the last Authorization
    // header it received.
    TMetaServer server;
    ASSERT_TRUE(server.isListening());
    server.Files["/album/edit/ok.meta"] = "title=Harbour\n";
    server.Files["/album/edit/secret.meta"] = "title=Secret\n";
    QNetworkAccessManager network;
    // Fetches one file below the album address as user ann, with password pw unless another is
    // given, and a limit of 1500.
    const auto fetch = [&](const std::string& name, const std::string& password = "pw") {
        return FetchWebMeta(network, server.Base() + "/edit/" + name, "ann", password, 1500);
    };
    TWebAnswer a = fetch("ok.meta");
    EXPECT_EQ(a.Status, 200);
    EXPECT_EQ(a.Body, "title=Harbour\n");
    // The header must be Basic followed by the base64 of user:password.
    EXPECT_EQ(server.LastAuthorization, "Basic " + QByteArray("ann:pw").toBase64()) << "RFC 7617";
    EXPECT_EQ(fetch("secret.meta").Body, "title=Secret\n");
    // A wrong password gives 401 and an empty body even though the file exists.
    a = fetch("secret.meta", "wrong");
    EXPECT_EQ(a.Status, 401);
    EXPECT_TRUE(a.Body.empty());
    a = fetch("missing.meta");
    EXPECT_EQ(a.Status, 404);
    EXPECT_FALSE(a.Error.empty());
    a = fetch("slow.meta");
    EXPECT_EQ(a.Error, "no answer in time");
    // Both a large file and one that never ends must stop at the 1 MB limit and return no partial
    // body.
    for (const char* huge : {"huge.meta", "endless.meta"}) {
        a = fetch(huge);
        EXPECT_EQ(a.Error, "the answer is larger than 1 MB") << huge;
        EXPECT_TRUE(a.Body.empty());
    }
    // No password travels to a plain-HTTP address elsewhere.
    const size_t asked = server.Paths.size();
    a = FetchWebMeta(network, "http://example.org/edit/ok.meta", "ann", "pw", 1500);
    EXPECT_FALSE(a.Error.empty());
    EXPECT_EQ(server.Paths.size(), asked);
}

TEST(WebMetaFetch, WindowListsChangedPhotosAndImportsTheirTexts) {
    TBabelfish2000 bf("Velmora");
    LoadLanguageFile(bf, SourceDir() + "data/velmora.language.english");
    TMemFileSystem fs;
    TGeoDB db("GeoDB1", fs);
    db.SetDBName("/db/web.kvlgds");
    TMemoryStream bytes;
    bytes.Data.assign(4, 0);
    TEntryFields photo;
    photo.Tag = 3;
    TBlobHeader header;
    SetCaption(header, "Same");
    // The four photos share one caption. map.jpg gets Tag 2 and must not be fetched, which is why
    // exactly 4 paths are expected.
    for (const char* name : {"Beach 1.jpg", "same.jpg", "gone.jpg", "bad.jpg"})
        db.AddBlobFromStream(name, bytes, photo, header);
    TEntryFields map;
    map.Tag = 2;
    db.AddBlobFromStream("map.jpg", bytes, map, header);
    TMetaServer server;
    // Spaces in a name are percent-encoded in the path, so Beach 1.jpg is fetched as
    // Beach%201.meta.
    server.Files["/album/edit/Beach%201.meta"] = "title=Sea\nauthor=Eve\nremarks=lovely\n";
    server.Files["/album/edit/same.meta"] = "title=Same\n";
    // Latitude 95 lies beyond 90, so bad.jpg ends up among the problems and gets no row.
    server.Files["/album/edit/bad.meta"] = "latlong=95,0\n";
    TScriptedPrompt prompt;
    TImportMetaWebSettings settings;
    settings.Address = server.Base();
    settings.User = "ann";
    settings.Password = "pw";
    settings.TimeoutMs = 1500;
    TFrmImportMetaWeb window(bf, prompt, db, settings);
    window.RetrieveClick();
    EXPECT_EQ(server.Paths.size(), 4u) << "photos only";
    // Rows hold the files that were fetched and read: Beach 1.jpg differs from the database,
    // same.jpg matches. gone.jpg (404) and bad.jpg become problems.
    ASSERT_EQ(window.Rows().size(), 2u);
    EXPECT_TRUE(window.Rows()[0].Changed);
    EXPECT_FALSE(window.Rows()[1].Changed);
    EXPECT_EQ(window.Problems().size(), 2u) << "404 and a position off the globe";
    auto* grid = window.findChild<QTableWidget*>("GridMeta");
    // A changed row starts with an asterisk, and column 6 holds the remarks text.
    EXPECT_EQ(grid->item(0, 0)->text(), "* Beach 1.jpg");
    EXPECT_EQ(grid->item(0, 6)->text(), "lovely");
    EXPECT_TRUE(window.findChild<QLabel*>("LblStatus")->text().startsWith("all meta info blocks retrieved"));
    // The import asks a yes/no question and then reports, so both answers are queued before the
    // click.
    prompt.AnswerMessage(mrYes);
    prompt.AnswerMessage(mrOk);
    window.ImportClick();
    ASSERT_TRUE(db.ReadBlobHeader(1, header));
    EXPECT_EQ(Caption(header), "Sea");
    EXPECT_EQ(Author(header), "Eve");
    // After the run the window's settings hold the address with a slash appended.
    EXPECT_EQ(window.Settings().Address, server.Base() + "/");
    // An address that would send the password in the clear is refused.
    window.findChild<QLineEdit*>("EdAddress")->setText("http://example.org/");
    // The queued OK closes the refusal message, whose text is checked below.
    prompt.AnswerMessage(mrOk);
    window.RetrieveClick();
    EXPECT_EQ(prompt.MessageTexts().back(), bf.Translate("MSG_WEBMETA_INSECURE"));
}

}  // namespace
}  // namespace velmora::test
