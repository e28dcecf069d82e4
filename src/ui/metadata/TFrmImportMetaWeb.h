#pragma once
// The web metadata comparison: fetches the ".meta" file of every photo from
// the web editing service, lists the answers beside what the database holds
// (changed rows marked) and imports the changed texts on request.
#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "WebMetadata.h"

class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPushButton;
class QTableWidget;

namespace velmora {

class IPrompt;
class TBabelfish2000;
class TGeoDB;

inline constexpr const char* kImportMetaWebHelpTopic = "_import_meta_web.htm";

struct TImportMetaWebSettings {
    std::string Address, User;
    std::string Password;  // kept by the caller for the run only, never stored
    int TimeoutMs = 20000;
};

class TFrmImportMetaWeb : public QDialog {
    Q_OBJECT
public:
    TFrmImportMetaWeb(TBabelfish2000& bf, IPrompt& prompt, TGeoDB& db, const TImportMetaWebSettings& settings,
                      QWidget* parent = nullptr);
    ~TFrmImportMetaWeb() override;

    // What the fields hold now.
    TImportMetaWebSettings Settings() const;
    const std::vector<TWebMetaRow>& Rows() const { return rows_; }
    // Problems met by the last retrieval, one line per photo.
    const std::vector<std::string>& Problems() const { return problems_; }

    void RetrieveClick();
    void ImportClick();
    std::function<void(const std::string& topic)> OnHelp;
    // After entries were written.
    std::function<void()> OnImported;

private:
    void AddRow(const TWebMetaRow& row);

    TBabelfish2000& bf_;
    IPrompt& prompt_;
    TGeoDB& db_;
    int timeoutMs_;
    QNetworkAccessManager* network_ = nullptr;
    QLineEdit* address_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* import_ = nullptr;
    std::vector<TWebMetaRow> rows_;
    std::vector<std::string> problems_;
    bool busy_ = false;
};

}  // namespace velmora
