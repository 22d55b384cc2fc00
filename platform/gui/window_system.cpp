// The main window on Qt 6: a QMainWindow holding a GL QWindow (standalone) or the GL QWindow
// alone, frameless and on top (network mode). Qt events become window_message records in a
// queue that the core's message loop takes one by one; nothing here runs off the main thread
// except invalidate_main_window.
#include "platform/window_system.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QScreen>
#include <QSurfaceFormat>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <GL/gl.h>
#include <dlfcn.h>
#include <link.h>

#include <atomic>
#include <csignal>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/dialogs.h"
#include "platform/image_size_dialog.h"
#include "platform/gui/main_window_access.h"
#include "platform/gui/qt_dialogs.h"
#include "platform/gui/splash_window.h"
#include "platform/key_state.h"
#include "platform/single_instance.h"
#include "platform/trace.h"
#include "platform/window_menu_backend.h"

namespace {

// Set by the view's events and by invalidate_main_window, cleared when take_window_message queues
// the paint; requests made in between collapse into one message.
std::atomic<bool> paint_requested{false};
std::atomic<bool> quit_signalled{false};  // SIGTERM or SIGINT
// quit_signalled is not cleared once set, so this keeps one signal from queueing another close at
// every empty poll.
bool close_sent_for_signal = false;
// Kept apart from pending, so that quit comes after the queued messages and survives the
// pending.clear() in destroy_main_window.
bool quit_posted = false;
std::deque<window_message> pending;
window_procedure main_procedure = nullptr;

void push(window_message message) {
    pending.push_back(std::move(message));
}

// Only sets a flag, since allocating or calling Qt is not allowed in a signal handler;
// take_window_message turns the flag into a close message.
void on_quit_signal(int) {
    quit_signalled.store(true);
}

// Returns 0 for a key without a code, which forward_key then drops. The keypad modifier separates
// keys that share a Qt code: 7 on the keypad gives vk_numpad0 + 7, on the main row '7'.
int virtual_key_of(const QKeyEvent& event) {
    const int key = event.key();
    const bool keypad = event.modifiers() & Qt::KeypadModifier;
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return keypad ? vk_numpad0 + (key - Qt::Key_0) : '0' + (key - Qt::Key_0);
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return 'A' + (key - Qt::Key_A);
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return vk_f1 + (key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Backspace:
            return vk_back;
        case Qt::Key_Tab:
            return vk_tab;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return vk_return;
        case Qt::Key_Shift:
            return vk_shift;
        case Qt::Key_Control:
            return vk_control;
        case Qt::Key_Alt:
            return vk_menu;
        case Qt::Key_Pause:
            return vk_pause;
        case Qt::Key_Escape:
            return vk_escape;
        case Qt::Key_Space:
            return vk_space;
        case Qt::Key_PageUp:
            return vk_prior;
        case Qt::Key_PageDown:
            return vk_next;
        case Qt::Key_End:
            return vk_end;
        case Qt::Key_Home:
            return vk_home;
        case Qt::Key_Left:
            return vk_left;
        case Qt::Key_Up:
            return vk_up;
        case Qt::Key_Right:
            return vk_right;
        case Qt::Key_Down:
            return vk_down;
        case Qt::Key_Insert:
            return vk_insert;
        case Qt::Key_Delete:
            return vk_delete;
        // Off the keypad the asterisk is Shift+8 on a US layout, so the digit key is reported.
        case Qt::Key_Asterisk:
            return keypad ? static_cast<int>(vk_multiply) : '8';
        case Qt::Key_Plus:
            return keypad ? vk_add : vk_oem_plus;
        case Qt::Key_Minus:
            return keypad ? vk_subtract : vk_oem_minus;
        case Qt::Key_Slash:
            return keypad ? vk_divide : 0xBF;
        case Qt::Key_Comma:
            return vk_oem_comma;
        case Qt::Key_Period:
            return keypad ? vk_decimal : vk_oem_period;
        default:
            return 0;
    }
}

// Keys go to the procedure as key messages and into the key-state table.
void forward_key(QKeyEvent* event, bool down) {
    const int virtual_key = virtual_key_of(*event);
    if (virtual_key == 0) return;
    // Qt sends release and press pairs while a key is held. Skipping the repeated releases here
    // keeps a held key down in the table.
    if (!event->isAutoRepeat() || down) set_key_down(virtual_key, down);
    window_message message;
    message.key = virtual_key;
    message.text = event->text().toStdString();
    const bool alt = event->modifiers() & Qt::AltModifier;
    // Alt turns another key's press into sys_key_down; pressing Alt itself stays key_down, and a
    // release is key_up with or without Alt.
    if (down)
        message.kind = alt && virtual_key != vk_menu ? window_message_kind::sys_key_down
                                                     : window_message_kind::key_down;
    else
        message.kind = window_message_kind::key_up;
    push(message);
}

// The 3-D view. Its events are the window procedure's mouse, key, size and paint messages.
class gl_view : public QWindow {
  public:
    gl_view() { setSurfaceType(QWindow::OpenGLSurface); }

  protected:
    // The three paint-like events only raise paint_requested, so a burst of them costs one redraw,
    // made once the message queue has run empty.
    bool event(QEvent* event) override {
        switch (event->type()) {
            case QEvent::Expose:
                // Qt also sends Expose when the window gets hidden; isExposed() is false then and
                // there is nothing to draw.
                if (isExposed()) paint_requested.store(true);
                return true;
            // An exposed window that another window uncovered gets a paint event, not an
            // expose event.
            case QEvent::Paint:
                paint_requested.store(true);
                return true;
            case QEvent::UpdateRequest:
                paint_requested.store(true);
                return true;
            case QEvent::FocusIn:
            case QEvent::FocusOut: {
                window_message message;
                message.kind = window_message_kind::activate;
                message.active = event->type() == QEvent::FocusIn;
                // A key released while another window has the focus sends no event here, and would
                // otherwise stay down in the table.
                if (!message.active) release_all_keys();
                push(message);
                return QWindow::event(event);
            }
            case QEvent::Close: {
                // Network mode: the view is the top-level window.
                window_message message;
                message.kind = window_message_kind::close;
                push(message);
                // Ignoring the event keeps Qt from closing the window itself. The procedure
                // decides; default_window_procedure answers the message with destroy_main_window.
                event->ignore();
                return true;
            }
            default:
                return QWindow::event(event);
        }
    }

    void resizeEvent(QResizeEvent*) override {
        window_message message;
        message.kind = window_message_kind::size;
        message.width = width();
        message.height = height();
        // Width and height are the view's, but the state is the top-level window's. Minimised is
        // tested first, so a window minimised from the maximised state, which carries both flags,
        // reports 1.
        const Qt::WindowStates states = topLevelStates();
        // A full-screen window counts as maximised, like a maximised popup.
        message.state = (states & Qt::WindowMinimized)                            ? 1
                        : (states & (Qt::WindowMaximized | Qt::WindowFullScreen)) ? 2
                                                                                  : 0;
        push(message);
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        window_message message;
        message.x = static_cast<int>(event->position().x());
        message.y = static_cast<int>(event->position().y());
        // One record is queued twice, as push takes a copy: the cursor message goes first, so the
        // procedure can choose the cursor before it handles the move.
        message.kind = window_message_kind::set_cursor;
        push(message);
        message.kind = window_message_kind::mouse_move;
        push(message);
    }

    void mousePressEvent(QMouseEvent* event) override { button(event, true, false); }
    void mouseReleaseEvent(QMouseEvent* event) override { button(event, false, false); }
    void mouseDoubleClickEvent(QMouseEvent* event) override { button(event, true, true); }

    void wheelEvent(QWheelEvent* event) override {
        window_message message;
        message.kind = window_message_kind::mouse_wheel;
        // Qt counts in eighths of a degree, so a usual wheel notch gives 120 or -120. Purely
        // horizontal scrolling has y = 0 and sends no message.
        message.wheel = event->angleDelta().y();
        message.x = static_cast<int>(event->position().x());
        message.y = static_cast<int>(event->position().y());
        if (message.wheel != 0) push(message);
    }

    void keyPressEvent(QKeyEvent* event) override { forward_key(event, true); }
    void keyReleaseEvent(QKeyEvent* event) override { forward_key(event, false); }

  private:
    // Climbs to the window without a parent. Inside the frame the view is a child, and the
    // minimised or maximised state belongs to the frame's window; in network mode the loop ends at
    // once on the view itself.
    Qt::WindowStates topLevelStates() const {
        const QWindow* top = this;
        while (top->parent()) top = top->parent();
        return top->windowStates();
    }

    // Only the left button has a double-click message; a double click of the right or middle
    // button arrives as a plain down. Buttons beyond these three return before the push.
    void button(QMouseEvent* event, bool down, bool double_click) {
        window_message message;
        message.x = static_cast<int>(event->position().x());
        message.y = static_cast<int>(event->position().y());
        switch (event->button()) {
            case Qt::LeftButton:
                message.kind = double_click ? window_message_kind::left_double_click
                               : down       ? window_message_kind::left_down
                                            : window_message_kind::left_up;
                break;
            case Qt::RightButton:
                message.kind =
                    down ? window_message_kind::right_down : window_message_kind::right_up;
                break;
            case Qt::MiddleButton:
                message.kind =
                    down ? window_message_kind::middle_down : window_message_kind::middle_up;
                break;
            default:
                return;
        }
        push(message);
    }
};

// The standalone frame: it forwards the close request and leaves the closing to the procedure.
class main_frame : public QMainWindow {
  protected:
    // Keys that reach the frame rather than the view (the view has not taken the focus yet).
    void keyPressEvent(QKeyEvent* event) override { forward_key(event, true); }
    void keyReleaseEvent(QKeyEvent* event) override { forward_key(event, false); }

    void closeEvent(QCloseEvent* event) override {
        window_message message;
        message.kind = window_message_kind::close;
        push(message);
        event->ignore();
    }
};

// Members are destroyed in reverse order, so the context goes before the windows and the
// application goes last, as Qt requires of widgets.
struct window_system_state {
    std::unique_ptr<QApplication> application;
    std::unique_ptr<main_frame> frame;  // standalone only
    std::unique_ptr<gl_view> view;      // owned by the frame's container when there is a frame
    // Borrowed, and set in both modes: non-null means that the main window exists. It has to be
    // cleared whenever the frame or view that owns the object goes.
    gl_view* view_window = nullptr;
    std::unique_ptr<QOpenGLContext> context;
    bool network = false;
    int client_height = 0;  // the view's height asked for at creation
};

window_system_state& state() {
    static window_system_state instance;
    return instance;
}

// Mesa unloads its driver when the display connection closes at exit, before the leak checker
// of a sanitizer build looks; kept mapped, the driver's process-lifetime allocations stay
// reachable and its frames keep their names.
void keep_gl_driver_loaded() {
    // Names are gathered first and reopened after the walk, so that dlopen does not run inside the
    // loader's callback.
    std::vector<std::string> drivers;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* names) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("_dri.so") != std::string::npos || name.find("libgallium") != std::string::npos)
                static_cast<std::vector<std::string>*>(names)->push_back(name);
            // Zero continues the walk; another value would end it at the first library.
            return 0;
        },
        &drivers);
    // RTLD_NOLOAD yields a handle only for a library that is already mapped, and RTLD_NODELETE
    // marks it as permanent. The mark outlasts the dlclose, which just gives back the extra
    // reference.
    for (const std::string& name : drivers)
        if (void* handle = dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
}

// QApplication keeps references to argc and argv for its whole life, so they cannot be locals of
// init_window_system.
int application_argc = 1;
char application_name[] = "celvan";
char* application_argv[] = {application_name, nullptr};

}  // namespace

// A repeated call succeeds without doing anything. The default format, the application and the
// backends are set up in that order, and create_main_window refuses to work before this has
// succeeded.
bool init_window_system(std::string& error) {
    auto& s = state();
    if (s.application) return true;
    // QApplication ends the process when it finds no display; testing first lets the caller get an
    // error text instead. Either variable is enough.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        error = "no display (DISPLAY is not set)";
        return false;
    }
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    // Has to precede the view and the context: the view takes the default format when constructed
    // and create_main_window gives the same one to the context, so that the two match.
    QSurfaceFormat::setDefaultFormat(format);
    s.application = std::make_unique<QApplication>(application_argc, application_argv);
    // Otherwise Qt would ask the application to quit when its last window closes, even if that is
    // a dialog; ending the program is left to post_quit_message.
    QApplication::setQuitOnLastWindowClosed(false);
    install_qt_dialog_backends();
    install_qt_window_menus();
    install_splash_window();
    std::signal(SIGTERM, on_quit_signal);
    std::signal(SIGINT, on_quit_signal);
    return true;
}

// The window goes first, because widgets and the GL context need a living application. The dialog
// and menu backends are withdrawn next, so that later calls do not reach Qt code without one.
void shutdown_window_system() {
    destroy_main_window();
    if (state().application) {
        set_message_box_backend(nullptr);
        set_save_dialog_backend(nullptr);
        set_image_size_dialog_backend(nullptr);
        set_window_menu_backend({});
    }
    state().application.reset();
}

bool quit_requested() {
    return quit_signalled.load();
}

screen_size primary_screen_size() {
    screen_size size;
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        size.width = screen->geometry().width();
        size.height = screen->geometry().height();
    }
    return size;
}

// Measures a throwaway bar, with one menu because an empty bar has no useful height. A native bar
// is drawn outside the frame and takes no room in it, hence 0. Needs the QApplication.
int menu_bar_height() {
    QMenuBar bar;
    bar.addMenu(QStringLiteral("File"));
    return bar.isNativeMenuBar() ? 0 : bar.sizeHint().height();
}

// Fails without an application or when a window is already open. A failed GL context does not make
// it fail: the result is still true, and main_gl_context_exists tells the difference.
bool create_main_window(const window_create_params& params, window_procedure procedure) {
    auto& s = state();
    if (!s.application || s.view_window) return false;
    main_procedure = procedure;
    s.network = params.network;
    const QString title = QString::fromStdString(params.title);
    auto view = std::make_unique<gl_view>();
    view->setTitle(title);
    if (params.network) {
        view->setFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
        view->setGeometry(params.x, params.y, params.width, params.height);
        s.view_window = view.get();
        s.view = std::move(view);
    } else {
        s.frame = std::make_unique<main_frame>();
        s.frame->setWindowTitle(title);
        // The raw pointer is saved before release() hands the view to the container, which the
        // frame owns in turn; s.view stays empty in this mode.
        s.view_window = view.get();
        QWidget* container = QWidget::createWindowContainer(view.release(), s.frame.get());
        container->setFocusPolicy(Qt::StrongFocus);
        container->setMinimumSize(1, 1);
        s.frame->setCentralWidget(container);
        s.frame->move(params.x, params.y);
        // The frame's size includes the menu bar: a client area of 800x600 with a bar 22 high asks
        // for 800x622, which leaves 800x600 for the view.
        s.frame->resize(params.client_width, params.client_height + menu_bar_height());
    }
    s.client_height = params.client_height;
    // Creates the native window now, so the context has a surface to bind to even before the
    // window is shown.
    s.view_window->create();
    s.context = std::make_unique<QOpenGLContext>();
    s.context->setFormat(QSurfaceFormat::defaultFormat());
    if (!s.context->create())
        s.context.reset();
    else
        keep_gl_driver_loaded();
    window_message message;
    message.kind = window_message_kind::create;
    // Called directly rather than queued, so the procedure has handled the creation, with the view
    // and any context in place, before this function returns.
    if (main_procedure) main_procedure(message);
    return true;
}

bool main_window_exists() {
    return state().view_window != nullptr;
}

// Stands in when no procedure is set. Close destroys the window at once, set_cursor brings back a
// cursor hidden by set_main_cursor_hidden, and other kinds have no effect.
int default_window_procedure(const window_message& message) {
    switch (message.kind) {
        case window_message_kind::close:
            destroy_main_window();
            return 0;
        case window_message_kind::set_cursor:
            set_main_cursor_hidden(false);
            return 0;
        default:
            return 0;
    }
}

QMainWindow* qt_main_frame() {
    return state().frame.get();
}

QWindow* qt_main_view() {
    return state().view_window;
}

int qt_requested_view_height() {
    return state().client_height;
}

void queue_window_message(const window_message& message) {
    push(message);
}

// Skips the queue: the procedure has finished when this returns, ahead of anything still pending.
// Without a procedure the message is dropped, whereas dispatch_window_message falls back to the
// default one.
void send_window_message_now(const window_message& message) {
    if (main_procedure) main_procedure(message);
}

void destroy_main_window() {
    auto& s = state();
    if (!s.view_window) return;
    // The menus hang on the frame's menu bar; they go before it.
    release_qt_window_menus();
    window_message message;
    message.kind = window_message_kind::destroy;
    // Sent while the view and context still exist, so the procedure can release what depends on
    // them. A post_quit_message made from here still takes effect.
    if (main_procedure) main_procedure(message);
    // The context must not stay current while it is deleted, and it is deleted before the window
    // it draws to.
    if (s.context && QOpenGLContext::currentContext() == s.context.get()) s.context->doneCurrent();
    s.context.reset();
    s.frame.reset();  // deletes the container and the view it holds
    s.view.reset();
    s.view_window = nullptr;
    main_procedure = nullptr;
    // What is left was meant for the window just destroyed and must not reach a later one.
    pending.clear();
}

void post_quit_message() {
    quit_posted = true;
}

// Never waits: false means that nothing is to be done now. Queued messages come first, and only an
// empty queue makes it pump Qt and look for signals, raise requests and paints. Quit also returns
// true, so the caller has to recognise it by its kind.
bool take_window_message(window_message& message) {
    auto& s = state();
    if (pending.empty() && s.application) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // A signal that comes before the window exists stays noted and becomes a close once there
        // is one.
        if (quit_signalled.load() && !close_sent_for_signal && s.view_window) {
            close_sent_for_signal = true;
            window_message close;
            close.kind = window_message_kind::close;
            push(close);
        }
        if (take_raise_request()) {
            raise_main_window();
            trace_line("raised by another instance");
        }
        // The exchange stands last on purpose: while the window is hidden it is not reached, and
        // the request waits until the window is exposed. Three invalidations before this point
        // give one paint, queued behind the events just pumped.
        if (s.view_window && s.view_window->isExposed() && paint_requested.exchange(false)) {
            window_message paint;
            paint.kind = window_message_kind::paint;
            push(paint);
        }
    }
    if (!pending.empty()) {
        message = std::move(pending.front());
        pending.pop_front();
        return true;
    }
    if (quit_posted) {
        // Cleared on delivery, so each post gives one quit message; posting twice before that
        // still gives one.
        quit_posted = false;
        // The caller's record may still hold the fields of an earlier message.
        message = window_message{};
        message.kind = window_message_kind::quit;
        return true;
    }
    return false;
}

void dispatch_window_message(const window_message& message) {
    if (main_procedure)
        main_procedure(message);
    else
        default_window_procedure(message);
}

// Touches nothing but the atomic flag, which is what allows calls from other threads. The paint
// message follows when the main thread next polls an empty queue.
void invalidate_main_window() {
    paint_requested.store(true);
}

bool main_gl_context_exists() {
    return state().context != nullptr;
}

// False when the window or context is missing or when Qt cannot bind them; releasing an existing
// context reports true.
bool make_main_gl_current(bool current) {
    auto& s = state();
    if (!s.context || !s.view_window) return false;
    if (!current) {
        s.context->doneCurrent();
        return true;
    }
    return s.context->makeCurrent(s.view_window);
}

void swap_main_gl_buffers() {
    auto& s = state();
    // A hidden or minimised window has nothing to show, and Qt leaves such a swap undefined.
    if (s.context && s.view_window && s.view_window->isExposed())
        s.context->swapBuffers(s.view_window);
}

std::string main_gl_description(bool& compatibility) {
    compatibility = false;
    auto& s = state();
    if (!s.context) return "no context";
    // After creation this is the format actually obtained, which may differ from the one
    // requested. So 3.1 counts as compatible whatever its profile, while 4.6 does only with the
    // compatibility profile.
    const QSurfaceFormat format = s.context->format();
    const bool versioned =
        format.majorVersion() > 3 || (format.majorVersion() == 3 && format.minorVersion() >= 2);
    // Before 3.2 there are no profiles and every context has the whole legacy API.
    compatibility = !versioned || format.profile() == QSurfaceFormat::CompatibilityProfile;
    std::string text =
        std::to_string(format.majorVersion()) + "." + std::to_string(format.minorVersion());
    // Each string is added only if the driver returns one, so the text can be as short as "4.6".
    if (const GLubyte* version = glGetString(GL_VERSION))
        text += " (" + std::string(reinterpret_cast<const char*>(version)) + ")";
    if (const GLubyte* renderer = glGetString(GL_RENDERER))
        text += " on " + std::string(reinterpret_cast<const char*>(renderer));
    return text;
}

void get_client_size(int& width, int& height) {
    auto& s = state();
    width = s.view_window ? s.view_window->width() : 0;
    height = s.view_window ? s.view_window->height() : 0;
}

// Leaves out the window manager's decorations, as setGeometry does, so a saved rectangle can be
// handed back to show_main_window_normal. Without a window all four values are 0.
window_rect get_window_rect() {
    window_rect rect;
    auto& s = state();
    QRect geometry;
    if (s.frame)
        geometry = s.frame->geometry();
    else if (s.view_window)
        geometry = s.view_window->geometry();
    rect.x = geometry.x();
    rect.y = geometry.y();
    rect.width = geometry.width();
    rect.height = geometry.height();
    return rect;
}

void show_main_window() {
    auto& s = state();
    if (s.frame) {
        s.frame->show();
        s.frame->activateWindow();
    } else if (s.view_window) {
        s.view_window->show();
        s.view_window->requestActivate();
    }
    // Asks for the focus for the view itself, as activating the frame alone can leave the keys
    // with the frame.
    if (s.view_window) s.view_window->requestActivate();
}

void show_main_window_normal(const window_rect* rect) {
    auto& s = state();
    if (!s.frame) return;
    // The normal state comes first, so that the rectangle applies to it and not to a maximised or
    // full-screen window; a null rect keeps the geometry Qt restores.
    s.frame->showNormal();
    if (rect) s.frame->setGeometry(rect->x, rect->y, rect->width, rect->height);
}

void show_main_window_maximized() {
    if (state().frame) state().frame->showMaximized();
}

void show_main_window_full_screen() {
    auto& s = state();
    if (!s.frame) return;
    s.frame->showFullScreen();
    // Without a window manager the full-screen state alone changes nothing: cover the screen.
    if (QScreen* screen = s.frame->screen()) s.frame->setGeometry(screen->geometry());
}

bool main_window_maximized() {
    return state().frame && state().frame->isMaximized();
}

void set_menu_bar_visible(bool visible) {
    if (state().frame) state().frame->menuBar()->setVisible(visible);
}

// A minimised window is restored first, since raising alone would leave it minimised.
// take_window_message calls this when another instance asks for it.
void raise_main_window() {
    auto& s = state();
    if (s.frame) {
        if (s.frame->isMinimized()) s.frame->showNormal();
        s.frame->raise();
        s.frame->activateWindow();
    } else if (s.view_window) {
        if (s.view_window->windowStates() & Qt::WindowMinimized) s.view_window->showNormal();
        s.view_window->raise();
        s.view_window->requestActivate();
    }
}

// Acts on the view only, so the pointer stays visible over the frame's menu bar.
void set_main_cursor_hidden(bool hidden) {
    auto& s = state();
    if (!s.view_window) return;
    if (hidden)
        s.view_window->setCursor(Qt::BlankCursor);
    else
        s.view_window->unsetCursor();
}

// Takes screen coordinates, unlike the mouse messages, whose x and y are relative to the view.
void move_cursor_to(int x, int y) {
    QCursor::setPos(x, y);
}

// Qt stacks override cursors, so each call with true needs one with false. While one is set it
// also covers the view's blank cursor.
void set_wait_cursor(bool waiting) {
    if (!qApp) return;
    if (waiting)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
