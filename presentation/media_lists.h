#pragma once
// The three media lists ("movies.dat", "images.dat", "audio.dat") and the per-machine list
// files their entries point to. Pure: reading and choosing, no playing.
#include <string>
#include <vector>

enum media_kind : int {
    media_framed_image = 0,  // with its caption, turning with the in-scene menu
    media_full_screen_image = 1,
    media_movie = 2,
    media_audio = 3,
};

enum media_list_index : int { media_list_movies = 0, media_list_images = 1, media_list_audio = 2 };

struct media_entry {
    std::string list_file;    // media directory + the first list file name
    std::string list_file_2;  // the variant used while subtitles or a caption are on
    int kind = media_movie;
    std::string title;  // the menu text
    std::string caption;
};

// Limits of a list line's words and of the list files' lines (characters are bytes here).
inline constexpr std::size_t media_line_limit = 511;
inline constexpr std::size_t media_path_limit = 259;
inline constexpr std::size_t media_kind_word_limit = 19;
inline constexpr std::size_t media_text_limit = 255;
inline constexpr std::size_t media_list_limit = 31;
inline constexpr std::size_t media_path_slot_count = 20;

enum class media_line_verdict { entry, skipped, too_long };

// One line of a media list: five words (list file, second list file, kind, title, caption),
// the kind by its first letter (A audio, I framed image, M movie, P full-screen picture, any
// case). Fewer words, another letter or a list file outside the directory (rooted, or with a
// ".." part): skipped; a word past its limit: too_long.
media_line_verdict parse_media_list_line(const std::string& line, const std::string& directory,
                                         media_entry& entry);

// Reads a media list file (UTF-8, else CP932); false when it cannot be opened (the list is
// then left as it was). Lines past the limits are skipped with a message on stderr naming the
// file and line; reading stops after media_list_limit entries.
bool read_media_list_file(const std::string& path, const std::string& directory,
                          std::vector<media_entry>& list);

// The lines of a per-machine list file, at most media_path_slot_count; a byte 0xFF ends the
// reading like the end of the file; a line past media_path_limit is left empty (and named on
// stderr). False when the file cannot be opened.
bool read_media_path_file(const std::string& path, std::vector<std::string>& slots);

// The line a machine plays: line 0 on a standalone PC, line n on a controller with n display
// machines, line i on display machine i. -1 for a role without a line.
int media_slot_for(bool network, bool controller, int display_count, int display_index);

// The kind of an image entry received from a controller: 1 unless the received kind is 0.
int received_image_kind(int kind);
