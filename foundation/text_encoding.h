#pragma once
// Text is UTF-8 inside the program. Readers of text files accept UTF-8 and fall back to CP932
// (Shift-JIS as Windows writes it) for legacy files; one multi-byte character is one character.
#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Bytes of the character that starts at pos (1 for a byte that starts no valid sequence, 0 at
// the end). Never steps past the end of the text.
std::size_t utf8_char_length(std::string_view text, std::size_t pos);

// Decodes the character at pos and moves pos past it; an invalid byte gives U+FFFD and moves 1.
char32_t utf8_decode(std::string_view text, std::size_t& pos);

void utf8_append(std::string& out, char32_t code_point);

// Number of characters (not bytes).
std::size_t utf8_length(std::string_view text);

// The first max_chars characters, never cutting a character in two.
std::string utf8_prefix(std::string_view text, std::size_t max_chars);

bool is_valid_utf8(std::string_view text);

// CP932 bytes to UTF-8 through iconv; nothing when the bytes are not valid CP932.
std::optional<std::string> cp932_to_utf8(std::string_view bytes);

// Valid UTF-8 is kept (a leading byte-order mark dropped); anything else is read as CP932; bytes
// that are neither become U+FFFD so that no text is lost silently.
std::string text_to_utf8(std::string_view bytes);

// Reads one line of any length, without its '\n' and a '\r' before it; false at the end.
bool read_raw_line(std::FILE* stream, std::string& line);

// Reads a whole text file, converts it with text_to_utf8 and splits it into lines without
// their line ends; false when the file cannot be opened.
bool read_text_file_lines(const std::string& path, std::vector<std::string>& lines);

// The file's bytes; false when it cannot be opened or read.
bool read_file_bytes(const std::string& path, std::string& bytes);
