// Editing a payload in an outside program: the editor per kind, the file
// name in the working directory, the editor's arguments and storing back.
#include <gtest/gtest.h>

#include "BlobHeaderFields.h"
#include "CatalogueFixture.h"
#include "ExternalEdit.h"

namespace velmora::test {
namespace {

// The first argument is the document kind, the second the mode to fall back on; image kinds get
// the image editor and text kinds the text editor whatever the mode, a slide show its own editor
// and a thumbnail none.
TEST(ExternalEdit, EditorPerKind) {
    EXPECT_EQ(EditorKindOf(btPhoto, ekNoEditor), ekImageEditor);
    EXPECT_EQ(EditorKindOf(btMapImg, ekTextEditor), ekImageEditor);
    for (int32_t tag : {btMapCal, btPositionData, btImportFilter})
        EXPECT_EQ(EditorKindOf(tag, ekImageEditor), ekTextEditor) << tag;
    EXPECT_EQ(EditorKindOf(btSlideShow, ekNoEditor), ekSlideShowEditor);
    EXPECT_EQ(EditorKindOf(btBorder, ekImageEditor), ekImageEditor) << "kind 10 keeps the mode";
    EXPECT_EQ(EditorKindOf(btThumbnail, ekImageEditor), ekNoEditor);
}

// Spaces, both path separators and each byte of a non-ASCII character become "_", and a name with
// several dots keeps its first part and last extension, so the file name holds no directory part.
TEST(ExternalEdit, FileNameStaysInTheWorkingDirectory) {
    const std::pair<const char*, const char*> cases[] = {
        {"Beach 1.jpg", "Beach_1.jpg"},
        {"trip.2006.posdata.xml", "trip.xml"},
        {"../../etc/passwd", "_._etc_passwd"},  // no separator survives
        {"a/b\\c.t/x", "a_b_c.t_x"},
        {"Stra\xC3\x9F" "e.JPG", "Stra__e.JPG"},  // each byte of a non-ASCII character
        {"noext", "noext"},
    };
    for (const auto& [name, file] : cases) EXPECT_EQ(ExternalEditFileName(name), file) << name;
}

// The file comes first; the configured arguments follow, split at runs of blanks, with double
// quotes holding words together.
TEST(ExternalEdit, ArgumentsPutTheFileFirst) {
    EXPECT_EQ(ExternalEditArguments("/w/a.jpg", ""), (std::vector<std::string>{"/w/a.jpg"}));
    EXPECT_EQ(ExternalEditArguments("/w/a.jpg", "-n  \"two words\" x"),
              (std::vector<std::string>{"/w/a.jpg", "-n", "two words", "x"}));
}

// Replacing the payload must keep name, kind, flags, position and header, set the date to the one
// passed and the size to the new payload's length.
TEST(ExternalEdit, StoringKeepsNameHeaderAndFields) {
    TCatalogueDB db;
    TBlobHeader h;
    SetCaption(h, "Sunset");
    TEntryFields f;
    f.Tag = btPhoto;
    f.LowLat = 12.5f;
    f.StateFlags = 3;
    TMemoryStream s;
    s.Data = {1, 2, 3};
    const int n = db.db->AddBlobFromStream("Beach 1.jpg", s, f, h);
    ASSERT_TRUE(StoreEditedPayload(*db.db, n, {9, 8, 7, 6}, 45000.5));
    const TGeoDBEntry e = db.db->GetEntry(n);
    EXPECT_EQ(e.Name, "Beach 1.jpg");
    EXPECT_EQ(e.Tag, btPhoto);
    EXPECT_EQ(e.StateFlags, 3u);
    EXPECT_FLOAT_EQ(e.LowLat, 12.5f);
    EXPECT_DOUBLE_EQ(e.DateTime, 45000.5);
    EXPECT_EQ(e.Size, 4);
    TMemoryStream back;
    TBlobHeader header;
    ASSERT_TRUE(db.db->RetrieveBLOB(n, back, header));
    EXPECT_EQ(back.Data, (std::vector<uint8_t>{9, 8, 7, 6}));
    EXPECT_EQ(Caption(header), "Sunset");
    // A number past the last entry is refused with false.
    EXPECT_FALSE(StoreEditedPayload(*db.db, n + 1, {1}, 0));
}

}  // namespace
}  // namespace velmora::test
