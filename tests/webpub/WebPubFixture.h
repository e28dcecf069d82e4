#pragma once
// A database with a few photos, a source folder for templates and a
// destination folder, all in a fresh temporary folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AlbumArtist.h"
#include "KVL_GeoDB.h"
#include "WebPubSettings.h"

namespace velmora::test {

class TWebPubFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A photo entry of a w x h JPEG with position, caption and flags.
    int AddPhoto(const std::string& name, int w, int h, float lat, float lon, const std::string& caption,
                 uint32_t flags = 0, const std::string& keywords = "");
    // Appends the entry to the album list of `settings`.
    void AddToAlbum(int entry);
    void WriteSource(const std::string& name, const std::string& text);
    std::string ReadDest(const std::string& relative) const;
    bool DestHas(const std::string& relative) const;

    std::filesystem::path dir, source, dest, home;
    TGeoDB db;
    TWebPubSettings settings;
    TPlainAlbumArtist artist;
};

}  // namespace velmora::test
