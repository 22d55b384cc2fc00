/*
 * Recursive-descent JSON reader that turns text into a tree of json_value. One cursor moves
 * forward through the text; each parsing step either leaves it just past what it read or records
 * an error and returns false, which every caller passes straight up. parse_json wraps this with a
 * byte-order-mark skip, a check for leftover text and a reset of the result on failure. The
 * lookups at the end work on the finished tree.
 */
#include "deep_sky/json_document.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/text_encoding.h"

namespace {

// Bounds the recursion of value(), and so the use of the call stack. The outermost value has depth
// 0, so one inside 64 containers is still read.
constexpr int max_depth = 64;

struct json_parser {
    std::string_view text;
    std::size_t pos = 0;
    std::string error;

    // Keeps the first error only, with the cursor where it stood then. Returning false lets
    // callers write "return fail(...)".
    bool fail(const char* what) {
        if (error.empty()) error = std::string(what) + " at byte " + std::to_string(pos);
        return false;
    }

    void skip_space() {
        while (pos < text.size() &&
               (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r'))
            ++pos;
    }

    // Does not look at what follows the word: in "truex" the x is left for the caller, which finds
    // no comma, bracket or end there and fails.
    bool literal(std::string_view word) {
        if (text.substr(pos, word.size()) != word) return fail("unknown literal");
        pos += word.size();
        return true;
    }

    bool hex4(unsigned& value) {
        if (pos + 4 > text.size()) return fail("short \\u escape");
        value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text[pos++];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                value |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                value |= static_cast<unsigned>(c - 'A' + 10);
            else
                return fail("bad \\u escape");
        }
        return true;
    }

    // Expects the cursor on the opening quote and leaves it past the closing one. Used for member
    // names as well as values; bytes outside escapes are copied as they are.
    bool string(std::string& out) {
        out.clear();
        ++pos;  // opening quote
        while (pos < text.size()) {
            const char c = text[pos++];
            if (c == '"') return true;
            // Without the cast, bytes of multi-byte UTF-8 characters would be negative where char
            // is signed and count as control characters.
            if (static_cast<unsigned char>(c) < 0x20) return fail("control character in string");
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last byte ends the loop and is reported as an unterminated
            // string.
            if (pos >= text.size()) break;
            const char e = text[pos++];
            switch (e) {
                case '"':
                    out += '"';
                    break;
                case '\\':
                    out += '\\';
                    break;
                case '/':
                    out += '/';
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += '\n';
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'u': {
                    unsigned code = 0;
                    if (!hex4(code)) return false;
                    // A high surrogate followed by another escape may be a pair: D83D and DE00
                    // give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                    if (code >= 0xD800 && code < 0xDC00 && text.substr(pos, 2) == "\\u") {
                        const std::size_t keep = pos;
                        pos += 2;
                        unsigned low = 0;
                        if (!hex4(low)) return false;
                        if (low >= 0xDC00 && low < 0xE000)
                            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                        else
                            pos = keep;
                    }
                    // A lone surrogate is no character: keep the text whole with U+FFFD.
                    if (code >= 0xD800 && code < 0xE000) code = 0xFFFD;
                    utf8_append(out, static_cast<char32_t>(code));
                    break;
                }
                default:
                    return fail("bad escape");
            }
        }
        return fail("unterminated string");
    }

    // Finds the extent of the number first and converts it afterwards. At least one digit is
    // required before the exponent, so a lone "-" or "." fails.
    bool number(double& out) {
        const std::size_t start = pos;
        if (pos < text.size() && text[pos] == '-') ++pos;
        bool digits = false;
        auto run = [&] {
            while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
                ++pos;
                digits = true;
            }
        };
        run();
        if (pos < text.size() && text[pos] == '.') {
            ++pos;
            run();
        }
        if (!digits) return fail("bad number");
        if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
            ++pos;
            if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
            // Reset so that the exponent needs a digit of its own; "1e" and "1e+" fail.
            digits = false;
            run();
            if (!digits) return fail("bad exponent");
        }
        // strtod needs a terminated copy; numbers are short.
        const std::string copy(text.substr(start, pos - start));
        out = std::strtod(copy.c_str(), nullptr);
        return true;
    }

    // Chooses by the first character after white space. White space behind the value is left to
    // the caller, and on failure out may hold a partly built tree.
    bool value(json_value& out, int depth) {
        if (depth > max_depth) return fail("nesting too deep");
        skip_space();
        if (pos >= text.size()) return fail("unexpected end");
        const char c = text[pos];
        if (c == '{') {
            out.type = json_value::kind::object;
            ++pos;
            skip_space();
            // The empty object is settled before the loop, which insists on a name each time
            // round; so a comma before the closing brace fails.
            if (pos < text.size() && text[pos] == '}') {
                ++pos;
                return true;
            }
            for (;;) {
                skip_space();
                if (pos >= text.size() || text[pos] != '"') return fail("expected member name");
                std::string name;
                if (!string(name)) return false;
                skip_space();
                if (pos >= text.size() || text[pos] != ':') return fail("expected ':'");
                ++pos;
                // The member is added first and its value parsed in place, which saves copying
                // subtrees. Nested calls grow only their own vectors, so the reference stays
                // valid. Repeated names are all kept.
                out.members.emplace_back(std::move(name), json_value{});
                if (!value(out.members.back().second, depth + 1)) return false;
                skip_space();
                if (pos < text.size() && text[pos] == ',') {
                    ++pos;
                    continue;
                }
                if (pos < text.size() && text[pos] == '}') {
                    ++pos;
                    return true;
                }
                return fail("expected ',' or '}'");
            }
        }
        if (c == '[') {
            out.type = json_value::kind::array;
            ++pos;
            skip_space();
            // As with objects, only an empty array may close here. In "[1,]" the bracket after the
            // comma is taken for a value and fails as a bad number.
            if (pos < text.size() && text[pos] == ']') {
                ++pos;
                return true;
            }
            for (;;) {
                out.items.emplace_back();
                if (!value(out.items.back(), depth + 1)) return false;
                skip_space();
                if (pos < text.size() && text[pos] == ',') {
                    ++pos;
                    continue;
                }
                if (pos < text.size() && text[pos] == ']') {
                    ++pos;
                    return true;
                }
                return fail("expected ',' or ']'");
            }
        }
        if (c == '"') {
            out.type = json_value::kind::string;
            return string(out.text);
        }
        if (c == 't' || c == 'f') {
            out.type = json_value::kind::boolean;
            out.boolean = c == 't';
            return literal(c == 't' ? "true" : "false");
        }
        if (c == 'n') {
            out.type = json_value::kind::null;
            return literal("null");
        }
        // Whatever matched no case above lands here, so a stray character is reported as a bad
        // number.
        out.type = json_value::kind::number;
        return number(out.number);
    }
};

}  // namespace

// A linear search in file order, so the first of several equal names wins. The pointer refers into
// this value and lasts only while its members are left unchanged.
const json_value* json_value::find(std::string_view name) const {
    if (type != kind::object) return nullptr;
    for (const auto& member : members)
        if (member.first == name) return &member.second;
    return nullptr;
}

std::string json_value::string_member(std::string_view name) const {
    const json_value* member = find(name);
    if (!member) return {};
    if (member->type == kind::string) return member->text;
    if (member->type == kind::number) {
        char buffer[32];
        // 17 significant digits are enough to recover the same double: 42 prints as "42", 0.1 as
        // "0.10000000000000001". The longest result, 24 characters, fits the buffer.
        std::snprintf(buffer, sizeof buffer, "%.17g", member->number);
        return buffer;
    }
    return {};
}

bool parse_json(std::string_view text, json_value& out, std::string* error) {
    out = json_value{};
    json_parser parser;
    parser.text = text;
    // Skips a UTF-8 byte order mark. Error positions still count its three bytes.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") parser.pos = 3;
    bool ok = parser.value(out, 0);
    if (ok) {
        parser.skip_space();
        if (parser.pos != text.size()) ok = parser.fail("trailing text");
    }
    if (!ok) {
        // Drops the partly built tree, so a caller sees a null value after a failure. The error
        // text is written only in this case and is otherwise left as it was.
        out = json_value{};
        if (error) *error = parser.error;
    }
    return ok;
}
