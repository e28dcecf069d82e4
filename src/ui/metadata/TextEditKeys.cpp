/*
 * Ctrl-key editing for line and plain-text fields. An event filter turns Ctrl+letter presses into
 * cursor moves and deletions, and Return into accepting the enclosing dialog. ApplyEditKey works
 * on a copy of the text and cursor in TEditKeyState, so it runs without any widget. eventFilter
 * copies the field into that state, applies the key and writes the text and cursor back. quick_
 * carries a Ctrl+Q prefix to the next key, making Ctrl+S and Ctrl+D jump to the start or end.
 */
#include "TextEditKeys.h"

#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

namespace velmora {

namespace {

bool WordChar(const QString& text, int i) {
    return i >= 0 && i < text.size() && text[i].isLetterOrNumber();
}

// Skips the non-word characters backwards, then the word. In "ab cd", 5 becomes 3, and 3 becomes
// 0.
int WordLeft(const QString& t, int i) {
    while (i > 0 && !WordChar(t, i - 1)) --i;
    while (i > 0 && WordChar(t, i - 1)) --i;
    return i;
}

// In "ab cd", 0 moves past "ab" and the space to 3.
int WordRight(const QString& t, int i) {
    while (i < t.size() && WordChar(t, i)) ++i;
    while (i < t.size() && !WordChar(t, i)) ++i;
    return i;
}

QDialog* DialogOf(QObject* o) {
    for (; o != nullptr; o = o->parent())
        if (auto* d = qobject_cast<QDialog*>(o)) return d;
    return nullptr;
}

}  // namespace

// The prefix is cleared on every key and set again only by Q, so it affects just the next key.
// Ctrl+T deletes from the cursor to the end of a word, or of a run of non-word characters; in "ab
// cd" at 1 this gives "a cd". Keys not handled here return false.
bool ApplyEditKey(int key, TEditKeyState& s) {
    const bool quick = s.QuickPrefix;
    s.QuickPrefix = false;
    switch (key) {
        case Qt::Key_Q:
            s.QuickPrefix = true;
            return true;
        case Qt::Key_A:
            s.Cursor = WordLeft(s.Text, s.Cursor);
            return true;
        case Qt::Key_F:
            s.Cursor = WordRight(s.Text, s.Cursor);
            return true;
        case Qt::Key_S:
            s.Cursor = quick ? 0 : std::max(0, s.Cursor - 1);
            return true;
        case Qt::Key_D:
            s.Cursor = quick ? static_cast<int>(s.Text.size()) : std::min<int>(s.Text.size(), s.Cursor + 1);
            return true;
        case Qt::Key_G:
            if (s.Cursor < s.Text.size()) s.Text.remove(s.Cursor, 1);
            return true;
        case Qt::Key_T: {
            int end = s.Cursor;
            if (WordChar(s.Text, end)) {
                while (WordChar(s.Text, end)) ++end;
            } else {
                while (end < s.Text.size() && !WordChar(s.Text, end)) ++end;
            }
            s.Text.remove(s.Cursor, end - s.Cursor);
            return true;
        }
        default:
            return false;
    }
}

void TTextEditKeys::Watch(QObject* field) {
    field->installEventFilter(this);
}

bool TTextEditKeys::eventFilter(QObject* watched, QEvent* event) {
    // Ctrl+A would select all, Ctrl+F... have their own meaning in the
    // toolkit's fields; the shortcut pass comes first, so it is taken too.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Return accepts the dialog on key press only, in plain-text fields too, so Return never
    // inserts a newline there.
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (event->type() == QEvent::KeyPress)
            if (QDialog* dialog = DialogOf(watched)) dialog->accept();
        return event->type() == QEvent::KeyPress;
    }
    // Other modifier sets, Ctrl+Shift included, pass through. A key press without Ctrl clears the
    // prefix.
    if (key->modifiers() != Qt::ControlModifier) {
        if (event->type() == QEvent::KeyPress) quick_ = false;
        return false;
    }
    TEditKeyState state;
    state.QuickPrefix = quick_;
    auto* line = qobject_cast<QLineEdit*>(watched);
    auto* plain = qobject_cast<QPlainTextEdit*>(watched);
    if (line != nullptr) {
        state.Text = line->text();
        state.Cursor = line->cursorPosition();
    } else if (plain != nullptr) {
        state.Text = plain->toPlainText();
        state.Cursor = plain->textCursor().position();
    } else {
        return false;
    }
    const bool readOnly = line != nullptr ? line->isReadOnly() : plain->isReadOnly();
    const QString before = state.Text;
    if (!ApplyEditKey(key->key(), state)) {
        quick_ = false;
        return false;
    }
    // Nothing is written on this pass, because ApplyEditKey ran on a copy. Accepting the override
    // makes the key arrive again as a key press, where it is applied.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();  // the key comes back as a key press
        state.QuickPrefix = quick_;
        return true;
    }
    quick_ = state.QuickPrefix;
    // In a read-only field, text-changing keys are swallowed with no effect, while cursor moves
    // are still applied.
    if (readOnly && state.Text != before) return true;
    if (line != nullptr) {
        if (state.Text != before) line->setText(state.Text);
        line->setCursorPosition(state.Cursor);
    } else {
        if (state.Text != before) plain->setPlainText(state.Text);
        QTextCursor cursor = plain->textCursor();
        cursor.setPosition(state.Cursor);
        plain->setTextCursor(cursor);
    }
    return true;
}

}  // namespace velmora
