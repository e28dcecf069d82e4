#pragma once
// The slide show menu and toolbar button: the editor (kept for the whole
// run), starting a stored show in the player, and editing a slide show entry
// from the database view.
#include "FeatureController.h"

namespace velmora {

class TFrmSlideSHow;
class TFrmSlideShowEdi;

class TSlideShowController : public TFeatureController {
public:
    explicit TSlideShowController(TFrmMain& main);
    ~TSlideShowController() override;
    void Connect();

    // "Slide Show > Edit": the editor with its current state.
    void EditClick();
    // "Slide Show > Start" and the toolbar button: choose a stored show,
    // load it into the editor and play it.
    void StartClick();
    // "Edit Database Entry" on a slide show entry.
    void EditEntry(int entry);
    // Plays the editor's show.
    void Play();
    void DatabaseClosed();

    TFrmSlideShowEdi& Editor();
    TFrmSlideSHow& Player();

private:
    void AfterSave(int entry);

    // Children of the main window, made at their first use.
    TFrmSlideShowEdi* editor_ = nullptr;
    TFrmSlideSHow* player_ = nullptr;
};

}  // namespace velmora
