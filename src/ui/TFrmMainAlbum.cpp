// The photo album page and the thumbnail strips of the main window.
#include "TFrmMain.h"

namespace velmora {

void TFrmMain::CreateAlbumPage() {}

}  // namespace velmora
