#pragma once
// Text helpers of the keyword index. Documents are read byte by byte; a
// document that is valid UTF-8 is read as such, any other as Windows-1252
// (files of older versions), so a character is one to four bytes.
#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

// Whether every byte of `text` belongs to a valid UTF-8 sequence.
bool IsUtf8Text(std::string_view text);
// The code point starting at `pos` and its length in bytes. In UTF-8 mode a
// byte that starts no valid sequence is one unit of its own, read as
// Windows-1252, as it is in Windows-1252 mode.
char32_t CodePointAt(std::string_view text, size_t pos, bool utf8, size_t& length);
// The number of characters of a UTF-8 text (bytes outside valid sequences
// count one each).
size_t CharacterCount(std::string_view text);
// Lower case as the pattern matcher lowers code points; invalid bytes stay.
std::string LowerKeyword(std::string_view text);
// The same into `out` (replaced), reusing its memory.
void LowerKeywordInto(std::string_view text, std::string& out);
// Removes leading and trailing bytes up to the blank (blanks and control
// characters).
std::string_view TrimBlanks(std::string_view text);
// The longest prefix of at most `maxBytes` bytes that does not split a
// UTF-8 character.
std::string_view CutText(std::string_view text, size_t maxBytes);

}  // namespace velmora
