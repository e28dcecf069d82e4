#pragma once
// Qt's own texts (file dialogs, standard buttons, context menus of edit
// fields) in the program's language, from the translations Qt ships.
namespace velmora {

// Installs Qt's translation for the language code of the language file
// (TBabelfish2000::lcGerman, ...) and removes the one installed before;
// English, or a language Qt has no file for, leaves Qt's own texts.
// Returns whether a translation is installed.
bool InstallQtTranslations(int languageCode);

}  // namespace velmora
