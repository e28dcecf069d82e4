#pragma once
// The help window: shows the pages of the active help folder (HelpTopics.h)
// in a text browser, with back, forward and close buttons.
#include <QDialog>
#include <string>

#include "TBabelfish2000.h"

class QTextBrowser;

namespace velmora {

class TFrmHelp : public QDialog {
    Q_OBJECT
public:
    // `bf` must outlive the window; `homeDir` is the folder of the help.
    TFrmHelp(TBabelfish2000& bf, std::string homeDir, QWidget* parent = nullptr);

    // Loads `topic` ("_prog_options.htm" for the active language's page, or a
    // plain page name) and shows the window. When the page is missing the
    // window says so and names the file; returns whether the page exists.
    bool ShowTopic(const std::string& topic);

    QTextBrowser* Browser() const { return browser_; }

private:
    TBabelfish2000& bf_;
    std::string homeDir_;
    QTextBrowser* browser_;
};

}  // namespace velmora
