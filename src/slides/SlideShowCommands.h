#pragma once
// The slide show commands that ask the user: choosing a stored show and
// saving the editor's show under a name. The editor, the player's start and
// the tests use them through the prompt seams.
#include <optional>
#include <string>

#include "SlideShowScript.h"

namespace velmora {

class IPrompt;
class ISelectPrompt;

// The data selector over the slide shows ("Please select a slide show",
// kind fixed); the chosen entry, or none when cancelled. Without any slide
// show, MSG_NOSLIDESHOWS_AVAILABLE is shown instead.
std::optional<int> ChooseSlideShow(ISelectPrompt& select, IPrompt& prompt, TBabelfish2000& bf, TGeoDB& db);

struct TSavedSlideShow {
    int Entry = 0;
    std::string Name;
};
// Asks for a name (proposed: DefaultSlideShowName(now); an existing slide
// show of that name is replaced only after MSG_FILE_ALREADY_EXISTS) and
// saves the show. None when the user cancelled.
std::optional<TSavedSlideShow> SaveSlideShowAs(ISelectPrompt& select, IPrompt& prompt, TBabelfish2000& bf,
                                               TGeoDB& db, const TSlideShow& show, double now);

}  // namespace velmora
