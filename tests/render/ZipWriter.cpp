/*
 * Writes ZIP archives through minizip. Each member is deflated at level 6 as a raw stream and
 * closed before the next starts. The finished archive is then read back from disk and returned as
 * bytes.
 */
#include "ZipWriter.h"

#include <sys/stat.h>
#include <zip.h>

#include <fstream>
#include <sstream>

namespace velmora::testing {

std::string WriteZip(const std::filesystem::path& file, const std::vector<TZipMember>& members) {
    zipFile zip = zipOpen64(file.string().c_str(), 0);
    for (const TZipMember& m : members) {
        zip_fileinfo info{};
        // The Unix file mode goes in the upper 16 bits of the external attributes. Together with
        // version-made-by 3 << 8 (a Unix host), this makes readers treat the member as a symbolic
        // link.
        if (m.Link) info.external_fa = (S_IFLNK | 0777u) << 16;
        zipOpenNewFileInZip4_64(zip, m.Name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 6, 0,
                                -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 3 << 8, 0, 0);
        zipWriteInFileInZip(zip, m.Bytes.data(), static_cast<unsigned>(m.Bytes.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace velmora::testing
