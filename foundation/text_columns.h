#pragma once
// Fixed-column text files (the name files of the catalogues). Lines are cut in the file's own
// encoding; the caller converts the fields to UTF-8 (text_to_utf8 of foundation/text_encoding.h).
#include <cstdio>
#include <cstddef>
#include <string>
#include <string_view>

// Reads the next line that does not begin with '%' into line, without its line end ("\n" or
// "\r\n"), padded with blanks to exactly n - 1 characters. A line longer than n - 1 characters
// comes in pieces of n - 1 by successive calls. False at the end of the stream, and for n < 2
// (no room for a character).
bool read_text_line(std::string& line, std::FILE* stream, int n);

// The characters of columns first..last (0-based, inclusive, cut to the line) without leading
// and trailing white space. False, with out empty, when no column of the line is in the range or
// the columns hold only white space.
bool column_text(const std::string& line, int first, int last, std::string& out);

// The longest prefix of text of at most max_bytes bytes that ends on a UTF-8 character boundary:
// a field cut to its columns never splits a character.
std::string utf8_fit_bytes(std::string_view text, std::size_t max_bytes);

// text as one field of fixed columns: line ends and tabs become blanks, the outer blanks go, and
// the rest is cut to at most width bytes on a character boundary, with no blank left at the cut.
std::string column_field(std::string_view text, std::size_t width);
