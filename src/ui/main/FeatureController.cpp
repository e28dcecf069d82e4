/*
 * Copies references to the frame's shared services into the controller once at construction, and
 * sends view refreshes to the database feature's controller.
 */
#include "FeatureController.h"

#include "DatabaseController.h"
#include "TFrmMain.h"

namespace velmora {

TFeatureController::TFeatureController(TFrmMain& main)
    : main_(main),
      window_(&main),
      bf_(main.Translator()),
      prompt_(main.Prompt()),
      select_(main.Select()),
      store_(main.Store()),
      geoDB1_(main.GeoDB1()),
      session_(main.Session()),
      admin_(main.Admin()),
      menu_(main.Menu()),
      homeDir_(main.HomeDir()) {}

void TFeatureController::RefreshView() {
    // Goes through the frame, so any controller can refresh the view without holding the database
    // controller itself.
    main_.Database().RefreshKeepingSelection();
}

}  // namespace velmora
