/*
 * Builds each test's world in a fresh folder made by mkdtemp: template source, destination, home
 * and a database named "album". Settings start from the defaults, with the auxiliary and HTML file
 * lists emptied and PublishAll off. AddPhoto stores a generated JPEG as a photo entry, and
 * AddToAlbum adds that entry to settings.Photos. TearDown clears the database name before removing
 * the whole tree.
 */
#include "WebPubFixture.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "BlobHeaderFields.h"
#include "DocumentKinds.h"
#include "Imaging.h"

namespace velmora::test {

namespace fs = std::filesystem;

void TWebPubFixture::SetUp() {
    char pattern[] = "/tmp/webpub_testXXXXXX";
    // mkdtemp fills in the XXXXXX in place, so pattern then holds the created path; ASSERT_NE
    // returns from SetUp if creation fails.
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir = pattern;
    source = dir / "src";
    dest = dir / "www";
    home = dir / "home";
    fs::create_directories(source);
    fs::create_directories(home / "templates");
    db.SetLazyWrite(false);
    db.SetDBName((dir / "album").string());
    settings = DefaultWebPubSettings((dir / "album").string());
    settings.SourceDir = source.string();
    settings.DestDir = dest.string();
    settings.AuxFiles.clear();
    settings.HtmlFiles.clear();
    settings.PublishAll = false;
}

void TWebPubFixture::TearDown() {
    db.SetDBName("");
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing in TearDown.
    fs::remove_all(dir, ignored);
}

int TWebPubFixture::AddPhoto(const std::string& name, int w, int h, float lat, float lon, const std::string& caption,
                             uint32_t flags, const std::string& keywords) {
    TBitmap picture(w, h, 3);
    // i * 7 wraps modulo 256, giving a varied picture rather than a flat one.
    for (size_t i = 0; i < picture.Pixels.size(); ++i) picture.Pixels[i] = static_cast<uint8_t>(i * 7);
    TMemoryStream bytes;
    bytes.Data = EncodeJpeg(picture, 90);
    TEntryFields f;
    f.Tag = btPhoto;
    // Equal low and high bounds make the entry a single point.
    f.LowLat = f.HighLat = lat;
    f.LowLong = f.HighLong = lon;
    f.StateFlags = flags;
    f.DateTime = 45000.5;  // 2023-03-15 12:00
    TBlobHeader header;
    SetCaption(header, caption);
    SetKeywords(header, keywords);
    return db.AddBlobFromStream(name, bytes, f, header);
}

void TWebPubFixture::AddToAlbum(int entry) {
    const TGeoDBEntry e = db.GetEntry(entry);
    char id[16];
    // The id is the ItemId zero-padded to eight digits.
    std::snprintf(id, sizeof id, "%08d", e.ItemId);
    TBlobHeader header;
    db.ReadBlobHeader(entry, header);
    // The caption is read back from the stored header, so the album row matches the database.
    settings.Photos.push_back({id, e.Name, Caption(header)});
}

void TWebPubFixture::WriteSource(const std::string& name, const std::string& text) {
    // Binary mode writes \n unchanged, so the CRLF in tested output can only come from the code
    // under test.
    std::ofstream(source / name, std::ios::binary) << text;
}

std::string TWebPubFixture::ReadDest(const std::string& relative) const {
    std::ifstream in(dest / relative, std::ios::binary);
    std::stringstream s;
    // A missing file gives an empty string, since the stream has nothing to copy.
    s << in.rdbuf();
    return s.str();
}

bool TWebPubFixture::DestHas(const std::string& relative) const { return fs::exists(dest / relative); }

}  // namespace velmora::test
