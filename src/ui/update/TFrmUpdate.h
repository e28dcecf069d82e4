#pragma once
// The update window: shows the current and the available version and the
// files of the update definition, checks them 500 ms after it is first shown,
// and fetches the ticked files with progress and Abort. The work is done by
// CheckForUpdate and ApplyUpdate (Updater.h); what follows an update (the
// finished message, the copier) is the controller's.
#include <QDialog>
#include <functional>
#include <optional>
#include <string>

#include "Updater.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace velmora {

class IPrompt;
class TBabelfish2000;

inline constexpr const char* kUpdateHelpTopic = "_program_update.htm";

class TFrmUpdate : public QDialog {
    Q_OBJECT
public:
    TFrmUpdate(TBabelfish2000& bf, IPrompt& prompt, TUpdateContext context, IHttpTransport& transport,
               std::function<void()> onHelp, QWidget* parent = nullptr);

    // After an update: what it did; nullopt when none ran.
    const std::optional<TApplyResult>& Result() const { return result_; }
    bool Busy() const { return busy_; }

    void RunCheck();
    void BtnUpdateClick();
    void BtnAbortClick();

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;

private:
    void FillList();
    void SetBusy(bool busy);
    void ShowProgress(int percent);
    void ItemChanged(QTableWidgetItem* item);

    TBabelfish2000& bf_;
    IPrompt& prompt_;
    TUpdateContext context_;
    IHttpTransport& transport_;
    std::function<void()> onHelp_;
    TUpdateCheck check_;
    std::optional<TApplyResult> result_;
    bool checkStarted_ = false;
    bool busy_ = false;

    QLabel* current_ = nullptr;
    QLabel* latest_ = nullptr;
    QTableWidget* files_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* update_ = nullptr;
    QPushButton* abort_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace velmora
