// velmora-rename: the renaming tool that Velmora starts for "Rename
// Multiple Photos...". Its one argument is the request file; the answer file
// goes beside it. OK writes the pairs whose name changes, Cancel an answer
// without pairs, so the program always finds an answer once the tool ended
// normally.
#include <QApplication>
#include <QMessageBox>
#include <exception>
#include <filesystem>

#include "KVL_Tr.h"
#include "LanguageFiles.h"
#include "PhotoRename.h"
#include "QtText.h"
#include "ShellFiles.h"
#include "TBabelfish2000.h"
#include "TFrmHelp.h"
#include "TFrmRename.h"
#include "TranslateComponent.h"

namespace {

// The parameter as Velmora writes it: the path, possibly in double quotes
// and followed by a blank.
std::string RequestPath(std::string arg) {
    arg = velmora::TrimWhitespace(arg);
    if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"') arg = arg.substr(1, arg.size() - 2);
    return arg;
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("Velmora");
    QApplication::setOrganizationName("Kestrane");
    velmora::TBabelfish2000 bf("Velmora");
    const std::string home = velmora::HomeDirectory();
    try {
        const std::string language = home + velmora::kActiveLanguageFile;
        if (velmora::FileExists(language)) velmora::LoadLanguageFile(bf, language);
    } catch (const std::exception&) {
        // Untranslated texts are still English.
    }
    try {
        if (argc < 2) throw std::runtime_error(bf.Translate(velmora::Tr("velmora-rename REQUEST-FILE")));
        const std::string request = RequestPath(argv[1]);
        const std::filesystem::path answer = std::filesystem::path(request).parent_path() / velmora::kRenameAnswerFile;
        velmora::TFrmRename window(bf, velmora::ParseRenameRequest(velmora::ReadWholeFile(request)));
        velmora::TFrmHelp* help = nullptr;
        window.OnHelp = [&] {
            if (help == nullptr) help = new velmora::TFrmHelp(bf, home, &window);
            help->ShowTopic("rename_photos.htm");
        };
        velmora::TranslateComponent(bf, &window);
        const bool ok = window.exec() == QDialog::Accepted;
        velmora::WriteFileReplacing(answer.string(),
                                    velmora::RenameAnswerText(ok ? window.Pairs()
                                                                 : std::vector<velmora::TRenamePair>{}));
        return 0;
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, "velmora-rename", velmora::Q(e.what()));
        return 1;
    }
}
