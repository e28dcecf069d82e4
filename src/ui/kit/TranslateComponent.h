#pragma once
// Translation of windows. Every text of an object and of the objects below it
// that begins with "BF_" (case-sensitive) is replaced by the translation of
// the rest: string properties (window titles, captions, tool and status tips,
// menu titles, action texts...), combo box items, list, tree and table widget
// items and their header items, tab titles and tips, and the items and headers
// of QStandardItemModels. The objectName is never changed; neither is what the
// user types (line edits, text edits, an editable combo box's current text).
//
// The "BF_" source of each text is remembered beside it, so translating again
// after a language change works; a text that the program replaced since is
// taken as it now stands.
#include <QObject>
#include <functional>

#include "TBabelfish2000.h"

class QWidget;

namespace velmora {

// `object`, then every object it owns and every action its widgets hold.
void TranslateComponent(TBabelfish2000& bf, QObject* object);
// One object's own texts (no children). Returns false when the translator's
// object filter vetoed it.
bool TranslateObject(TBabelfish2000& bf, QObject* object);

// Sets the translator's object filter from a function of the QObject.
void SetObjectFilter(TBabelfish2000& bf, std::function<bool(QObject*)> filter);

// Translates `window` each time it is shown (before it appears), so that a
// language change reaches every window when it is next opened. The filter is
// owned by `window`; `bf` must outlive it.
void TranslateOnShow(TBabelfish2000& bf, QWidget* window);

}  // namespace velmora
