#pragma once
// The dialog that chooses a web album template package: the packages below
// the templates folder (ListTemplatePackages) on the left, the chosen one's
// description.html on the right (a QTextBrowser: simple HTML and CSS, local
// pictures, no scripts, links not followed). OK is offered only while a
// package is chosen, so the publishing settings never take the placeholder
// "(select a template)" for a package name. Applying the package is the
// caller's (ApplyTemplatePackage).
#include <QDialog>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TemplatePackages.h"

class QListWidget;
class QPushButton;
class QTextBrowser;

namespace velmora {

class TBabelfish2000;

inline constexpr const char* kWebTemplatesHelpTopic = "_web_templates.htm";

class TFrmWebTemplates : public QDialog {
    Q_OBJECT
public:
    TFrmWebTemplates(TBabelfish2000& bf, const std::filesystem::path& templatesDir, QWidget* parent = nullptr);

    // After OK: the chosen package's name ("Folder/Title"); none after Cancel.
    std::optional<std::string> PackageName() const;
    // The chosen package, or none while "(select a template)" is chosen.
    const TTemplatePackage* Chosen() const;

    std::function<void(const std::string& topic)> OnHelp;

private:
    void ShowChoice(int row);

    std::vector<TTemplatePackage> packages_;
    QListWidget* list_ = nullptr;
    QTextBrowser* preview_ = nullptr;
    QPushButton* ok_ = nullptr;
};

}  // namespace velmora
