#pragma once
// The map repository browser: the repository's pages in an HTML view, their
// pictures and linked pages fetched relative to the repository address; a
// "$getmap$" link downloads that map's archive, unpacks it in the working
// folder and imports it. Downloads show their progress and can be aborted.
#include <QDialog>
#include <functional>
#include <map>
#include <string>

#include "HttpTransport.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTextBrowser;
class QUrl;

namespace velmora {

class IPrompt;
class TBabelfish2000;
class TGeoDB;

inline constexpr const char* kMapRepositoryHelpTopic = "_map_repository.htm";

struct TMapRepositoryHooks {
    std::function<void(int calEntry)> OnShowMap;  // a stored or imported map
    std::function<void(const std::string& topic)> OnHelp;
};

class TFrmMapRepository : public QDialog {
public:
    TFrmMapRepository(TBabelfish2000& bf, IPrompt& prompt, IHttpTransport& http, TGeoDB& db, std::string address,
                      std::string workDir, TMapRepositoryHooks hooks, QWidget* parent = nullptr);

    // Fetches and shows a page (its pictures first); false, after saying
    // so, when the page could not be fetched.
    bool LoadPage(const std::string& address);
    // A click on a link of the page.
    void LinkClicked(const QUrl& link);
    // The "$getmap$" command for the map `mapName`.
    void GetMap(const std::string& mapName);
    QTextBrowser& View() { return *view_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Busy(bool busy, const QString& status);
    IHttpTransport::TProgress Progress();

    TBabelfish2000& bf_;
    IPrompt& prompt_;
    IHttpTransport& http_;
    TGeoDB& db_;
    std::string address_, workDir_, page_;
    TMapRepositoryHooks hooks_;
    QTextBrowser* view_;
    QLabel* status_;
    QProgressBar* progress_;
    QPushButton* abort_;
    bool busy_ = false;  // one transfer at a time
    bool shown_ = false;
};

}  // namespace velmora
