/*
 * Turns the text of media lists into checked entries, reads per-machine path files into numbered
 * slots, and picks the slot a machine plays. A list line is split into words and becomes an entry
 * only after its kind letter, lengths and file names have passed, so a bad line costs only itself.
 * In a path file the position of a line is its meaning, so refused and empty lines keep their
 * place. Nothing is remembered between calls.
 */
#include "presentation/media_lists.h"

#include <cstdio>

#include "foundation/text_encoding.h"

namespace {

// Up to max words separated by blanks or tabs; the count found.
std::size_t split_words(const std::string& line, std::string words[], std::size_t max) {
    // Stops after max words, so text after the last wanted word is ignored. A carriage return
    // counts as a blank and never ends up in a word.
    std::size_t n = 0, i = 0;
    while (n < max) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= line.size()) break;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        words[n++] = line.substr(start, i - start);
    }
    return n;
}

int kind_of_letter(char c) {
    switch (c) {
        case 'a':
        case 'A':
            return media_audio;
        case 'i':
        case 'I':
            return media_framed_image;
        case 'm':
        case 'M':
            return media_movie;
        case 'p':
        case 'P':
            return media_full_screen_image;
        default:
            return -1;
    }
}

// A list file named in a list stays in the media directory: no root, drive or ".." part.
bool stays_in_directory(const std::string& word) {
    if (word.empty() || word[0] == '/' || word[0] == '\\' || word.find(':') != std::string::npos)
        return false;
    std::size_t start = 0;
    for (;;) {
        // In the last part end is npos, so end - start is huge and compare stops at the end of the
        // word. "a/../b" is refused at its second part, while "a..b" passes because only a whole
        // part is compared.
        const std::size_t end = word.find_first_of("/\\", start);
        if (word.compare(start, end - start, "..") == 0) return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

}  // namespace

media_line_verdict parse_media_list_line(const std::string& line, const std::string& directory,
                                         media_entry& entry) {
    if (line.size() > media_line_limit) return media_line_verdict::too_long;
    std::string w[5];
    if (split_words(line, w, 5) < 5) return media_line_verdict::skipped;
    // Five words were found, so w[2] holds at least one character.
    const int kind = kind_of_letter(w[2][0]);
    if (kind < 0) return media_line_verdict::skipped;
    // The directory counts towards the path limit: with a 20-byte directory a file name may have
    // 239 bytes.
    if (directory.size() + w[0].size() > media_path_limit ||
        directory.size() + w[1].size() > media_path_limit ||
        w[2].size() > media_kind_word_limit || w[3].size() > media_text_limit ||
        w[4].size() > media_text_limit)
        return media_line_verdict::too_long;
    // The last test comes before the first write, so a refused line leaves entry untouched.
    if (!stays_in_directory(w[0]) || !stays_in_directory(w[1])) return media_line_verdict::skipped;
    entry.list_file = directory + w[0];
    entry.list_file_2 = directory + w[1];
    entry.kind = kind;
    entry.title = w[3];
    entry.caption = w[4];
    return media_line_verdict::entry;
}

bool read_media_list_file(const std::string& path, const std::string& directory,
                          std::vector<media_entry>& list) {
    std::vector<std::string> lines;
    if (!read_text_file_lines(path, lines)) return false;
    list.clear();
    // The limit counts entries, not lines: skipped lines use none of it up.
    for (std::size_t i = 0; i < lines.size() && list.size() < media_list_limit; ++i) {
        media_entry entry;
        switch (parse_media_list_line(lines[i], directory, entry)) {
            case media_line_verdict::entry:
                list.push_back(std::move(entry));
                break;
            case media_line_verdict::too_long:
                std::fprintf(stderr, "celvan: %s line %zu: a word or the line is too long; skipped\n",
                             path.c_str(), i + 1);
                break;
            case media_line_verdict::skipped:
                break;
        }
    }
    return true;
}

bool read_media_path_file(const std::string& path, std::vector<std::string>& slots) {
    std::string bytes;
    if (!read_file_bytes(path, bytes)) return false;
    slots.clear();
    std::size_t start = 0, line_number = 0;
    bool more = !bytes.empty();
    while (more && slots.size() < media_path_slot_count) {
        std::size_t end = start;
        while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\xff') ++end;
        const bool stop = end >= bytes.size() || bytes[end] == '\xff';
        std::string line = bytes.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        ++line_number;
        if (line.size() > media_path_limit) {
            std::fprintf(stderr, "celvan: %s line %zu: the path is too long; nothing plays there\n",
                         path.c_str(), line_number);
            line.clear();
        }
        // An empty piece directly before the stop is not a line: "a", newline, 0xFF gives one
        // slot. An overlong last line was cleared too, but its end differs from start, so it still
        // gets its slot.
        if (!(stop && line.empty() && end == start)) slots.push_back(text_to_utf8(line));
        start = end + 1;
        more = !stop && start < bytes.size();
    }
    if (more)
        std::fprintf(stderr, "celvan: %s: more than %zu lines; the rest is not read\n",
                     path.c_str(), media_path_slot_count);
    return true;
}

int media_slot_for(bool network, bool controller, int display_count, int display_index) {
    if (!network) return 0;
    // With three displays these use slots 0 to 2 and the controller slot 3. The result is not
    // compared with the number of slots read.
    if (controller) return display_count >= 0 ? display_count : -1;
    return display_index >= 0 ? display_index : -1;
}

int received_image_kind(int kind) {
    return kind != 0 ? media_full_screen_image : media_framed_image;
}
