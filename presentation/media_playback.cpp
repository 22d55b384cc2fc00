#include "presentation/media_playback.h"

#include <GL/gl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "app/control_commands.h"
#include "app/control_tick.h"
#include "app/input_bindings.h"
#include "app/network_link.h"
#include "app/replicated_settings.h"
#include "core/configuration.h"
#include "core/display_settings.h"
#include "core/node_codec.h"
#include "core/view_aids.h"
#include "foundation/data_files.h"
#include "foundation/outline_font.h"
#include "platform/media_player.h"
#include "platform/trace.h"
#include "presentation/distance_triggers.h"
#include "presentation/hud_modelview.h"
#include "presentation/picture_texture.h"

// The window layer is not linked into every executable that runs commands (the render and
// presentation tests): these are used only where it is.
[[gnu::weak]] void invalidate_main_window();
[[gnu::weak]] bool make_gl_current(bool current);
[[gnu::weak]] void swap_main_gl_buffers();

namespace {

// The lists: the tick and the frame read them, a display machine's listener appends to them.
std::mutex lists_lock;
std::vector<media_entry> lists[3];
std::vector<std::string> path_slots;

enum class player_phase : int { empty, requested, opening, shown };
std::atomic<player_phase> phase{player_phase::empty};
std::atomic<int> running{0};
std::atomic<bool> picture{false};
std::mutex request_lock;
std::string requested_path;  // guarded by request_lock
std::string playing_path;    // drawing thread only

// Made and freed by the drawing thread; the controls reach it through the pointer, which
// stays valid until release_media_player.
std::unique_ptr<media_player> player_object;
std::atomic<media_player*> player{nullptr};
bool player_failed = false;

// Image display.
int image_index = 0;
int return_mode = 0;
picture_texture shown_picture;

distance_trigger triggers[distance_trigger_count];
bool triggers_ready = false;

void wake_frame() {
    if (config.network_mode)
        node_draw_request.store(true);
    else if (invalidate_main_window)
        invalidate_main_window();
}

bool valid_list(int list) {
    return list >= 0 && list < 3;
}

// Standalone PC: line 0; controller: the line after its display machines.
int own_slot() {
    return media_slot_for(config.network_mode, config.controller, display_nodes.count(), -1);
}

bool use_second_list_file() {
    return settings.subtitles_shown.load() || settings.current_image_index.load() != 0;
}

// Fills the per-machine rows of the network link and returns this machine's line.
std::string hand_out_paths(int type, int index) {
    std::vector<std::string> slots;
    {
        std::lock_guard<std::mutex> hold(lists_lock);
        slots = path_slots;
    }
    if (config.network_mode && config.controller) {
        for (int i = 0; i < display_nodes.count(); ++i) {
            const bool has = static_cast<std::size_t>(i) < slots.size();
            if (!has) std::fprintf(stderr, "celvan: no line for display machine %d\n", i);
            set_node_media_path(i, has ? slots[i] : std::string());
        }
        send_media_path_to_nodes(type, index);
    }
    const int own = own_slot();
    if (own < 0 || static_cast<std::size_t>(own) >= slots.size()) {
        std::fprintf(stderr, "celvan: the list file has no line %d for this machine\n", own);
        return {};
    }
    return slots[own];
}

// A listed or received path names a file of the media directory, never one outside it.
std::string media_file(const std::string& path) {
    if (path.empty()) return {};
    return data_file_path(data_directory(data_dir_media), path);
}

void play_entry(int list, int entry) {
    if (!read_media_paths(entry, list, use_second_list_file())) return;
    start_player_file(hand_out_paths(node_type_player_path, entry));
}

void draw_image_panel(const media_entry& entry) {
    GLint view[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, view);
    const float w = static_cast<float>(view[2]), h = static_cast<float>(view[3]);
    const float screen_w = config.screen_w;
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glColor3f(1, 1, 1);
    glMatrixMode(GL_MODELVIEW);
    if (entry.kind == media_full_screen_image) {
        glPushMatrix();
        load_overlay_modelview();
        glTranslatef(0, screen_w / 2, 0);
        glScalef(screen_w / 180, screen_w / 180, screen_w / 180);
        glTranslatef(0, -screen_w / 2, 0);
        glScalef(0.85f, 0.85f, 0.85f);
        glScalef(screen_w / 2, screen_w / 2, screen_w / 2);
        draw_picture(shown_picture, w, h);
        glPopMatrix();
        glDisable(GL_TEXTURE_2D);
        glEnable(GL_DEPTH_TEST);
        return;
    }
    load_hud_modelview(0);
    glPushMatrix();
    glScalef(screen_w / 180, screen_w / 180, screen_w / 180);
    glTranslatef(0, -13, 0);
    glScalef(screen_w / 2, screen_w / 2, screen_w / 2);
    draw_picture(shown_picture, w * config.title_width_ratio, h);
    glPopMatrix();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glScalef(screen_w / 180, screen_w / 180, screen_w / 180);
    glTranslatef(0, 90, 0.1f);
    glScalef(17, 17, 17);
    glColor3f(0.7f, 0.7f, 0.7f);
    center_text_origin(entry.caption);
    draw_text_default(entry.caption);
}

// The destination of the picture: the viewport, fitted to the picture's aspect.
void fit_picture(int view_w, int view_h, int pic_w, int pic_h, int& x, int& y, int& w, int& h) {
    const double r = static_cast<double>(pic_h) / pic_w;
    if (static_cast<double>(view_h) / view_w < r) {
        h = view_h;
        w = static_cast<int>(view_h / r);
    } else {
        w = view_w;
        h = static_cast<int>(view_w * r);
    }
    x = (view_w - w) / 2;
    y = (view_h - h) / 2;
}

bool ensure_player() {
    if (player_object) return true;
    if (player_failed) return false;
    media_player_options options;
    options.wake = wake_frame;
    // The tests' silent audio: the same pace, no device.
    const char* sdl_audio = std::getenv("SDL_AUDIODRIVER");
    if (sdl_audio && std::string(sdl_audio) == "dummy") options.audio_output = "null";
    player_object = create_media_player(options);
    if (!player_object) {
        player_failed = true;
        std::fprintf(stderr, "celvan: no movie player; media do not play\n");
        return false;
    }
    player.store(player_object.get());
    return true;
}

void draw_player_frame(media_player& p) {
    GLint view[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, view);
    const int pw = p.picture_width(), ph = p.picture_height();
    if (pw <= 0 || ph <= 0 || view[2] <= 0 || view[3] <= 0) return;
    int x = 0, y = 0, w = 0, h = 0;
    fit_picture(view[2], view[3], pw, ph, x, y, w, h);
    const GLuint texture = p.render_texture(w, h);
    glViewport(view[0], view[1], view[2], view[3]);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (texture == 0) return;
    // The windowless mode fades the picture in; the plain one shows it as it is.
    const float alpha = config.movie_mode ? settings.title_fade.load() : 1.0f;
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, view[2], 0, view[3], -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glColor4f(1, 1, 1, alpha);
    // Rows from the top of the window: y grows downward in window pixels.
    const float x0 = static_cast<float>(x), x1 = static_cast<float>(x + w);
    const float y1 = static_cast<float>(view[3] - y), y0 = y1 - static_cast<float>(h);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(x0, y0);
    glTexCoord2f(1, 0);
    glVertex2f(x1, y0);
    glTexCoord2f(1, 1);
    glVertex2f(x1, y1);
    glTexCoord2f(0, 1);
    glVertex2f(x0, y1);
    glEnd();
    glBindTexture(GL_TEXTURE_2D, 0);
    glPopAttrib();
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

bool newly_pressed(const input_tables& c, int index) {
    const input_button& b = c.buttons[index];
    return b.pressed && b.changed;
}

}  // namespace

// Lists.

bool read_media_list(int list, const std::string& file_name) {
    if (!valid_list(list)) return false;
    const directory_spec media = data_directory(data_dir_media);
    const std::string path = data_file_path(media, file_name);
    if (path.empty()) return false;
    std::vector<media_entry> read;
    if (!read_media_list_file(path, media.directory, read)) return false;
    std::lock_guard<std::mutex> hold(lists_lock);
    lists[list] = std::move(read);
    return true;
}

int media_list_size(int list) {
    if (!valid_list(list)) return 0;
    std::lock_guard<std::mutex> hold(lists_lock);
    return static_cast<int>(lists[list].size());
}

bool media_list_entry(int list, int index, std::string& title, std::string& caption, int& kind) {
    if (!valid_list(list)) return false;
    std::lock_guard<std::mutex> hold(lists_lock);
    if (index < 0 || static_cast<std::size_t>(index) >= lists[list].size()) return false;
    const media_entry& e = lists[list][index];
    title = e.title;
    caption = e.caption;
    kind = e.kind;
    return true;
}

bool read_media_paths(int index, int list, bool use_second_file) {
    std::string file;
    {
        std::lock_guard<std::mutex> hold(lists_lock);
        if (!valid_list(list) || index < 0 || static_cast<std::size_t>(index) >= lists[list].size())
            return false;
        const media_entry& e = lists[list][index];
        file = use_second_file ? e.list_file_2 : e.list_file;
    }
    std::vector<std::string> slots;
    if (!read_media_path_file(file, slots)) {
        std::fprintf(stderr, "celvan: cannot open the list file %s\n", file.c_str());
        return false;
    }
    std::lock_guard<std::mutex> hold(lists_lock);
    path_slots = std::move(slots);
    return true;
}

void clear_media_lists() {
    std::lock_guard<std::mutex> hold(lists_lock);
    for (auto& l : lists) l.clear();
}

namespace {

void add_entry(int list, int kind, const std::string& title, const std::string& caption) {
    std::lock_guard<std::mutex> hold(lists_lock);
    // A controller never sends more than its own lists hold.
    if (lists[list].size() >= media_list_limit) return;
    media_entry e;
    e.kind = kind;
    e.title = title;
    e.caption = caption;
    lists[list].push_back(std::move(e));
}

}  // namespace

void add_image_entry(const std::string& title, const std::string& caption, int kind) {
    add_entry(media_list_images, received_image_kind(kind), title, caption);
}
void add_movie_entry(const std::string& title, const std::string& caption) {
    add_entry(media_list_movies, media_movie, title, caption);
}
void add_audio_entry(const std::string& title, const std::string& caption) {
    add_entry(media_list_audio, media_audio, title, caption);
}

// Playing.

void play_movie(int entry) {
    play_entry(media_list_movies, entry);
}

void play_audio(int entry) {
    play_entry(media_list_audio, entry);
}

void start_player_file(const std::string& path) {
    const std::string file = media_file(path);
    if (file.empty()) {
        std::fprintf(stderr, "celvan: nothing to play on this machine\n");
        return;
    }
    settings.title_fade.store(0);
    control.title_fade_in = true;
    running.store(0);
    {
        std::lock_guard<std::mutex> hold(request_lock);
        requested_path = file;
    }
    phase.store(player_phase::requested);
    trace_line("media requested " + file);
    wake_frame();
}

bool player_holds_media() {
    return phase.load() != player_phase::empty;
}

int media_state() {
    return running.load();
}

std::int64_t media_stop_position() {
    media_player* p = player.load();
    return p && phase.load() == player_phase::shown ? p->duration() : 0;
}

void resume_media() {
    if (is_controller()) outgoing.command(11);
    control.title_fade_in = true;
    if (media_player* p = player.load(); p && phase.load() == player_phase::shown) p->play();
    running.store(1);
    trace_line("media running");
}

void pause_media() {
    media_player* p = player.load();
    if (p) p->pause();
    if (is_controller()) send_movie_position(p ? p->position() : 0);
    running.store(0);
    trace_line("media paused");
}

void rewind_media() {
    if (is_controller()) outgoing.command(12);
    if (media_player* p = player.load()) {
        p->pause();
        p->seek(0);
    }
    running.store(0);
}

void skip_media_to_end() {
    if (is_controller()) outgoing.command(13);
    if (media_player* p = player.load()) {
        p->pause();
        p->seek(p->duration());
    }
    running.store(0);
}

void seek_media(std::int64_t position) {
    if (is_controller()) send_movie_position(position);
    if (media_player* p = player.load()) {
        p->pause();
        p->seek(std::clamp<std::int64_t>(position, 0, std::max<std::int64_t>(p->duration(), 0)));
    }
    running.store(0);
}

void stop_media() {
    if (is_controller()) outgoing.command(10);
    settings.title_fade.store(1);
    if (media_player* p = player.load()) p->close();
    running.store(0);
    phase.store(player_phase::empty);
    trace_line("media stopped");
    // The view comes back from black.
    set_global_fade(0);
}

bool handle_media_joystick(const input_tables& c) {
    if (newly_pressed(c, button_crs)) {
        stop_media();
        request_redraw();
        return true;
    }
    if (newly_pressed(c, button_cir)) {
        if (running.load())
            pause_media();
        else
            resume_media();
    }
    if (running.load()) return false;
    if (c.buttons[button_l2].pressed) rewind_media();
    if (c.buttons[button_r2].pressed) skip_media_to_end();
    const std::int64_t stop = media_stop_position();
    std::int64_t step = 0;
    if (newly_pressed(c, button_l1)) step = -stop / 10;
    if (newly_pressed(c, button_r1)) step = stop / 10;
    const input_axis& a = c.axes[3];
    if (a.changed && a.value != 0) step = a.value > 0 ? stop / 50 : -stop / 50;
    if (step == 0) return false;
    media_player* p = player.load();
    const std::int64_t now = p ? p->position() : 0;
    seek_media(std::clamp<std::int64_t>(now + step, 0, stop));
    return false;
}

void drain_player_events() {
    media_player* p = player.load();
    if (!p) return;
    std::string detail;
    for (;;) {
        const media_player_event event = p->next_event(detail);
        if (event == media_player_event::none) return;
        switch (event) {
            case media_player_event::opened:
                if (phase.load() != player_phase::opening) break;
                picture.store(p->has_picture());
                phase.store(player_phase::shown);
                trace_line(std::string("media opened ") + playing_path +
                           (p->has_picture() ? "" : " (no picture)"));
                if (running.load()) p->play();
                break;
            case media_player_event::failed:
                if (phase.load() != player_phase::opening) break;
                std::fprintf(stderr, "celvan: cannot play %s: %s\n", playing_path.c_str(),
                             detail.c_str());
                phase.store(player_phase::empty);
                running.store(0);
                settings.title_fade.store(1);
                wake_frame();
                break;
            case media_player_event::ended:
                running.store(0);
                trace_line("media ended");
                break;
            default:
                break;
        }
    }
}

void repaint_player() {
    if (!make_gl_current || !make_gl_current(true)) return;
    if (phase.load() == player_phase::requested && ensure_player()) {
        {
            std::lock_guard<std::mutex> hold(request_lock);
            playing_path = requested_path;
        }
        picture.store(false);
        phase.store(player_phase::opening);
        player_object->open(playing_path);
    } else if (phase.load() == player_phase::requested) {
        phase.store(player_phase::empty);
        wake_frame();
    }
    drain_player_events();
    media_player* p = player.load();
    if (p && phase.load() == player_phase::shown && picture.load()) {
        draw_player_frame(*p);
        swap_main_gl_buffers();
    }
    make_gl_current(false);
}

void close_movie() {
    if (media_player* p = player.load()) p->close();
    phase.store(player_phase::empty);
    running.store(0);
}

void release_media_player() {
    close_movie();
    if (!player_object) return;
    player.store(nullptr);
    const bool current = make_gl_current && make_gl_current(true);
    player_object.reset();
    if (current) make_gl_current(false);
}

// Images.

void show_image(int entry) {
    if (!read_media_paths(entry, media_list_images, use_second_list_file())) return;
    show_image_file(entry, hand_out_paths(node_type_image_path, entry));
}

void show_image_file(int index, const std::string& path) {
    if (index < 0 || index >= media_list_size(media_list_images)) {
        std::fprintf(stderr, "celvan: no image entry %d\n", index);
        return;
    }
    const std::string file = media_file(path);
    if (file.empty()) {
        std::fprintf(stderr, "celvan: no image to show on this machine\n");
        return;
    }
    const int mode = settings.interaction_mode.load();
    if (mode != mode_image) return_mode = mode;
    settings.interaction_mode.store(mode_image);
    image_index = index;
    set_picture_file(shown_picture, file);
    trace_line("image shown " + file);
}

int image_display_return_mode() {
    return return_mode;
}

bool image_display_full_screen() {
    std::lock_guard<std::mutex> hold(lists_lock);
    const auto& images = lists[media_list_images];
    return static_cast<std::size_t>(image_index) < images.size() &&
           images[image_index].kind == media_full_screen_image;
}

void draw_image_display() {
    media_entry entry;
    {
        std::lock_guard<std::mutex> hold(lists_lock);
        const auto& images = lists[media_list_images];
        if (image_index < 0 || static_cast<std::size_t>(image_index) >= images.size()) return;
        entry = images[image_index];
    }
    draw_image_panel(entry);
}

// Distance triggers.

void arm_distance_triggers() {
    if (!triggers_ready) {
        reset_distance_triggers(triggers);
        triggers_ready = true;
    }
    arm_distance_triggers(triggers, settings.presentation_program.load() == 1);
}

void fire_distance_trigger(int index) {
    if (index < 0 || index >= distance_trigger_count) return;
    distance_trigger& t = triggers[index];
    t.armed = false;
    if (t.action == 1) show_image(t.image_index);
}

void fire_crossed_distance_trigger(double from_pc, double to_pc) {
    if (!triggers_ready) return;
    fire_distance_trigger(find_crossed_trigger(triggers, from_pc, to_pc));
}
