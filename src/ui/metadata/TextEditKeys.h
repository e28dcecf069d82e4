#pragma once
// The editing keys of the metadata dialog's text fields: Ctrl+A and Ctrl+F
// move a word left and right, Ctrl+S and Ctrl+D one character, and after
// Ctrl+Q to the start and the end of the text; Ctrl+G deletes the character
// at the cursor, Ctrl+T the rest of the word. Words are runs of letters and
// digits. Enter means OK in every field, multi-line ones included.
#include <QObject>
#include <QString>

namespace velmora {

struct TEditKeyState {
    QString Text;
    int Cursor = 0;
    bool QuickPrefix = false;  // Ctrl+Q was the last key
};

// Applies Ctrl + `key` (Qt::Key_A ...) to `state`; false when the key is not
// one of the editing keys (the state then only loses a pending Ctrl+Q).
bool ApplyEditKey(int key, TEditKeyState& state);

// Installs the keys on QLineEdit and QPlainTextEdit children of a dialog;
// Enter in any of them calls `accept` on the dialog.
class TTextEditKeys : public QObject {
public:
    explicit TTextEditKeys(QObject* parent) : QObject(parent) {}
    void Watch(QObject* field);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool quick_ = false;
};

}  // namespace velmora
