/*
 * Runs the two slide show dialogs over the prompt interfaces: choosing a stored show through the
 * data selector, and asking a name and saving the script under it.
 */
#include "SlideShowCommands.h"

#include "DocumentKinds.h"
#include "EntrySelection.h"
#include "KVL_Tr.h"
#include "Prompt.h"
#include "TBabelfish2000.h"

namespace velmora {

std::optional<int> ChooseSlideShow(ISelectPrompt& select, IPrompt& prompt, TBabelfish2000& bf, TGeoDB& db) {
    // Checking first spares the user an empty selector; the message ends the command with no
    // choice.
    if (!HasDocumentsOfKind(db, btSlideShow)) {
        ShowMessageBox(prompt, bf.Translate("MSG_NOSLIDESHOWS_AVAILABLE"), mtInformation, {mbOK});
        return std::nullopt;
    }
    const std::vector<int> chosen =
        select.SelectEntries(FixedKindRequest(db, bf.Translate(Tr("Please select a slide show")), btSlideShow, false));
    // Only the first chosen entry is used, although the selector returns a list.
    if (chosen.empty()) return std::nullopt;
    return chosen.front();
}

std::optional<TSavedSlideShow> SaveSlideShowAs(ISelectPrompt& select, IPrompt& prompt, TBabelfish2000& bf,
                                               TGeoDB& db, const TSlideShow& show, double now) {
    TEntryNameRequest request;
    request.Db = &db;
    request.Caption = bf.Translate(Tr("Saving Slide Show Script"));
    request.ProposedName = DefaultSlideShowName(now);
    request.Kind = btSlideShow;
    // The name dialog handles the check for an existing show of that name; a cancel there ends the
    // save with nothing written.
    const std::optional<TSaveName> name = AskNameForSave(select, prompt, bf, request);
    if (!name) return std::nullopt;
    // The entry returned is the one written, either the replaced show or a new one.
    return TSavedSlideShow{SaveSlideShowScript(db, show, name->Name, now), name->Name};
}

}  // namespace velmora
