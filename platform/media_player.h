#pragma once
// The movie and audio player as the program sees it. One backend is installed by the window
// layer (platform/gui); without one, nothing plays and create_media_player gives null.
//
// Threads: create, render and events run on the drawing thread with the GL context current;
// play, pause and seek may be called from any thread and never wait for the player.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct media_player_options {
    // Called from the player's own threads when a new picture or event waits.
    std::function<void()> wake;
    // Audio output; empty for the default. "null" plays silently at the same pace.
    std::string audio_output;
};

enum class media_player_event {
    none,
    opened,  // the file is loaded, paused at its start
    failed,  // the file cannot be played
    ended,   // the end was reached; the last picture stays
};

class media_player {
public:
    virtual ~media_player() = default;
    // Starts loading the file, paused. The outcome arrives as an event.
    virtual void open(const std::string& path) = 0;
    virtual void close() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    // Position in 100 ns units, to the nearest key frame.
    virtual void seek(std::int64_t position) = 0;
    virtual std::int64_t position() const = 0;
    virtual std::int64_t duration() const = 0;
    // Known once opened: whether the file has a picture, and its size.
    virtual bool has_picture() const = 0;
    virtual int picture_width() const = 0;
    virtual int picture_height() const = 0;
    // The next event without waiting; none when nothing waits.
    virtual media_player_event next_event(std::string& detail) = 0;
    // Draws the current picture into a texture of the given size and returns it (0 when
    // nothing is drawn); the GL state the caller uses is restored.
    virtual unsigned render_texture(int width, int height) = 0;
};

using media_player_factory = std::unique_ptr<media_player> (*)(const media_player_options&);
void install_media_player(media_player_factory factory);
// Null when no backend is installed or it cannot start; needs the GL context current.
std::unique_ptr<media_player> create_media_player(const media_player_options& options);
// The backend of the window layer (platform/gui).
void install_window_media_player();
