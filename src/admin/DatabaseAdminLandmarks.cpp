/*
 * Imports landmark sets from a second database the user picks. The open database is required, the
 * other file comes through OpenOtherDatabase, and the user chooses among its position-data
 * entries. CopyLandmarkSets then adds those entries here. Every early exit returns an empty list;
 * otherwise the new entry numbers come back.
 */
#include "DatabaseAdmin.h"
#include "DocumentKinds.h"
#include "EntrySelection.h"
#include "KVL_GeoDB.h"
#include "LandmarkSets.h"
#include "Prompt.h"
#include "TBabelfish2000.h"

namespace velmora {

std::vector<int> TDatabaseAdmin::LandmarksFromOtherDatabase() {
    if (!c_.Db.IsOpen()) return {};
    TGeoDB other("GeoDB2");
    if (!OpenOtherDatabase(other)) return {};
    if (!HasDocumentsOfKind(other, btPositionData)) {
        ShowMessageBox(c_.Prompt, Tr("MSG_NOSUCHDATA_AVAILABLE"), mtInformation, {mbOK});
        return {};
    }
    const TSelectorRequest select = FixedKindRequest(other, Tr("MSG_SELECT_LANDMARKS"), btPositionData, true);
    const std::vector<int> chosen = c_.Select.SelectEntries(select);
    if (chosen.empty()) return {};
    const std::vector<int> copied = CopyLandmarkSets(c_.Db, other, chosen);
    ShowMessageBox(c_.Prompt, Tr("MSG_LANDMARKS_IMPORTED", {other.DBName() + ".kvlgds"}), mtInformation, {mbOK});
    return copied;
}

}  // namespace velmora
