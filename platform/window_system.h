#pragma once
// The main window as the program's core sees it: messages in plain structures, a window
// procedure that receives them, and the few calls the core makes on the window. The Qt
// implementation lives in platform/gui/; everything here is called on the main thread, except
// invalidate_main_window, which any thread may call.
#include <string>

enum class window_message_kind {
    none,
    create,  // sent while the window is being created; the GL context exists (or not)
    destroy,
    close,     // the user asked to close; the default action destroys the window
    quit,      // posted by post_quit_message; ends the message loop
    size,      // width, height; state: 0 restored, 1 minimised, 2 maximised
    activate,  // active: 1 active, 0 inactive
    paint,
    key_down,  // key: virtual key (platform/key_state.h), text: the typed UTF-8
    key_up,
    sys_key_down,  // a key with Alt held
    command,       // id: menu command identifier
    init_menu_popup,
    mouse_move,  // x, y in client pixels; buttons held
    left_down,
    left_up,
    left_double_click,
    right_down,
    right_up,
    middle_down,
    middle_up,
    mouse_wheel,  // wheel: delta in 1/120 notches
    sizing,       // the user is dragging the frame
    exit_size_move,
    set_cursor,   // x, y in client pixels; the procedure decides whether to hide the cursor
    user_player,  // the movie player has events waiting
};

struct window_message {
    window_message_kind kind = window_message_kind::none;
    int x = 0, y = 0;
    int width = 0, height = 0;
    int state = 0;
    int active = 0;
    int key = 0;
    int id = 0;
    int wheel = 0;
    std::string text;
};

// Returns 0 when the message was handled, else what default_window_procedure returned.
using window_procedure = int (*)(const window_message&);

struct window_create_params {
    bool network = false;  // frameless, stay-on-top, no menu; cursor hidden by the procedure
    int x = 0, y = 0, width = 640, height = 480;  // outer rectangle in screen pixels
    int client_width = 640, client_height = 480;  // the 3-D view inside it
    std::string title;
};

struct screen_size {
    int width = 0, height = 0;
};

// Opens the connection to the display, makes the application object and installs the Qt
// message box and Save As dialog. False (with the reason) when there is no display.
bool init_window_system(std::string& error);
void shutdown_window_system();
// SIGTERM or SIGINT arrived: the pump then sends `close` to the main window; code that waits
// before the window exists should give up.
bool quit_requested();

screen_size primary_screen_size();
// Pixels a standalone window adds to its client height for the menu bar.
int menu_bar_height();

// Creates the window with a compatibility-profile GL context (depth 24, double buffered) and
// sends `create` to the procedure before returning. False when the window cannot be made.
bool create_main_window(const window_create_params& params, window_procedure procedure);
bool main_window_exists();
// What default processing does: `close` destroys the window (sending `destroy`).
int default_window_procedure(const window_message& message);
void destroy_main_window();
void post_quit_message();

// Pumping. take_window_message processes what the window system has waiting and hands out
// the next message (false when none waits); dispatch_window_message sends it to the procedure.
bool take_window_message(window_message& message);
void dispatch_window_message(const window_message& message);

// Any thread: ask for a `paint` message (an invalidation without erase).
void invalidate_main_window();

// GL context of the main window. make_main_gl_current(false) releases it.
bool main_gl_context_exists();
bool make_main_gl_current(bool current);
void swap_main_gl_buffers();
// "major.minor", the renderer and whether the context is a compatibility one (or older than
// profiles), for diagnostics.
std::string main_gl_description(bool& compatibility);

// Window placement.
struct window_rect {
    int x = 0, y = 0, width = 0, height = 0;
};
void get_client_size(int& width, int& height);
window_rect get_window_rect();
void show_main_window();
void show_main_window_normal(const window_rect* rect);  // rect: move there after restoring
void show_main_window_maximized();
void show_main_window_full_screen();
bool main_window_maximized();
void set_menu_bar_visible(bool visible);
void raise_main_window();  // restore from minimised and bring to the front
void set_main_cursor_hidden(bool hidden);
void move_cursor_to(int x, int y);
// The hourglass over the whole program while a long job runs on the main thread; paired.
void set_wait_cursor(bool waiting);
