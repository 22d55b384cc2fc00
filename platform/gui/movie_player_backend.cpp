// The media player on libmpv's render API: the picture is drawn by mpv's OpenGL renderer into
// a framebuffer object of the main context, which the program then draws as a texture.
#include <mpv/client.h>
#include <mpv/render.h>
#include <mpv/render_gl.h>

#include <QOpenGLContext>
#include <QOpenGLExtraFunctions>
#include <QOpenGLFramebufferObject>
#include <GL/gl.h>

#include <clocale>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "platform/media_player.h"
#include "platform/shared_library.h"

namespace {

// libmpv, opened when the first player starts. Each X(name) is one of its functions.
#define CELVAN_LIBMPV(X)                      \
    X(mpv_command_async)                      \
    X(mpv_create)                             \
    X(mpv_error_string)                       \
    X(mpv_free)                               \
    X(mpv_get_property)                       \
    X(mpv_get_property_string)                \
    X(mpv_initialize)                         \
    X(mpv_observe_property)                   \
    X(mpv_render_context_create)              \
    X(mpv_render_context_free)                \
    X(mpv_render_context_render)              \
    X(mpv_render_context_set_update_callback) \
    X(mpv_set_option_string)                  \
    X(mpv_set_property)                       \
    X(mpv_set_property_async)                 \
    X(mpv_set_wakeup_callback)                \
    X(mpv_terminate_destroy)                  \
    X(mpv_wait_event)

// One pointer per listed function, under the library's own name and with the type from the mpv
// headers. The :: makes decltype look at the global declaration instead of the member being
// declared.
struct mpv_functions {
#define CELVAN_POINTER(name) decltype(&::name) name = nullptr;
    CELVAN_LIBMPV(CELVAN_POINTER)
#undef CELVAN_POINTER
};

// Filled by mpv_failure; until that has run and succeeded the pointers are null, so no player may
// be constructed before it.
mpv_functions mpv_api;

// Opens the library of the client API version the program was built with, once; empty when
// every function is there, else the reason.
const std::string& mpv_failure() {
    // Static, so the library stays loaded as long as the function pointers taken from it can be
    // used.
    static shared_library library;
    static std::string error;
    static std::once_flag once;
    std::call_once(once, [] {
        bool ok = open_shared_library(library,
                                      "libmpv.so." + std::to_string(MPV_CLIENT_API_VERSION >> 16));
// The && stops binding at the first missing function. The major version in the file name is the
// upper half of the API number: 0x20001 >> 16 is 2, hence libmpv.so.2.
#define CELVAN_BIND(name) ok = ok && bind_library_function(library, #name, mpv_api.name);
        CELVAN_LIBMPV(CELVAN_BIND)
#undef CELVAN_BIND
        if (!ok) {
            error = library.error.empty() ? "libmpv is not usable" : library.error;
            // A half-filled table is wiped, so a failed load leaves no usable pointers behind.
            mpv_api = mpv_functions{};
        }
    });
    return error;
}

// mpv asks for its OpenGL functions through this while the render context is created, so start()
// has to run with the context current; without one each lookup gives null.
void* proc_address(void*, const char* name) {
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context) return nullptr;
    return reinterpret_cast<void*>(context->getProcAddress(name));
}

// For example, 2.5 seconds is position 25000000.
constexpr double units_per_second = 1e7;  // positions are in 100 ns units

class movie_player_backend final : public media_player {
public:
    explicit movie_player_backend(const media_player_options& options) : options_(options) {}

    // Brings up the core, then the renderer, then the notifications. On false the object may be
    // half built; the destructor releases whichever of handle_ and render_ was set, so the caller
    // just drops it.
    bool start() {
        // mpv refuses to start unless numbers are read the C way.
        std::setlocale(LC_NUMERIC, "C");
        handle_ = mpv_api.mpv_create();
        if (!handle_) return false;
        auto option = [this](const char* name, const char* value) {
            mpv_api.mpv_set_option_string(handle_, name, value);
        };
        // These go in before mpv_initialize. The libmpv video output is what makes the render API
        // usable, and idle keeps the core alive while no file is loaded.
        option("vo", "libmpv");
        option("hwdec", "no");
        // At the end the last frame stays up instead of the file being unloaded, so the end shows
        // as the eof-reached property turning true and not as an end-of-file event.
        option("keep-open", "always");
        option("pause", "yes");
        option("idle", "yes");
        option("terminal", "no");
        option("input-default-bindings", "no");
        option("input-vo-keyboard", "no");
        option("osc", "no");
        option("ytdl", "no");
        option("load-scripts", "no");
        option("audio-display", "no");
        option("sub-auto", "no");
        if (!options_.audio_output.empty()) option("ao", options_.audio_output.c_str());
        if (mpv_api.mpv_initialize(handle_) < 0) return false;
        mpv_opengl_init_params gl_init{proc_address, nullptr};
        int advanced = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &gl_init},
            {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
            {MPV_RENDER_PARAM_INVALID, nullptr}};
        // The renderer exists before a file can be loaded, so the video output finds it when the
        // first picture comes.
        if (mpv_api.mpv_render_context_create(&render_, handle_, params) < 0) {
            render_ = nullptr;
            return false;
        }
        // The ids 1 to 5 are not looked at again; property_changed tells the properties apart by
        // name and format.
        mpv_api.mpv_observe_property(handle_, 1, "time-pos", MPV_FORMAT_DOUBLE);
        mpv_api.mpv_observe_property(handle_, 2, "duration", MPV_FORMAT_DOUBLE);
        mpv_api.mpv_observe_property(handle_, 3, "eof-reached", MPV_FORMAT_FLAG);
        mpv_api.mpv_observe_property(handle_, 4, "dwidth", MPV_FORMAT_INT64);
        mpv_api.mpv_observe_property(handle_, 5, "dheight", MPV_FORMAT_INT64);
        // Set last, when both handles exist. mpv keeps the raw this pointer, so the object must
        // not move or die before the destructor clears the callbacks.
        mpv_api.mpv_set_wakeup_callback(handle_, &movie_player_backend::wake, this);
        mpv_api.mpv_render_context_set_update_callback(render_, &movie_player_backend::wake, this);
        return true;
    }

    // The order matters: callbacks go first so that none reaches a dying object, and the render
    // context must be freed before the core it belongs to. target_ is destroyed after this body,
    // so the OpenGL context has to be current here too.
    ~movie_player_backend() override {
        if (render_) {
            mpv_api.mpv_render_context_set_update_callback(render_, nullptr, nullptr);
            mpv_api.mpv_render_context_free(render_);
        }
        if (handle_) {
            mpv_api.mpv_set_wakeup_callback(handle_, nullptr, nullptr);
            mpv_api.mpv_terminate_destroy(handle_);
        }
    }

    // Returns before the file is read; next_event later reports opened or failed. The values of
    // the previous file are cleared first, so the getters give zeros until the new ones arrive.
    void open(const std::string& path) override {
        loading_.store(true);
        ended_.store(false);
        position_.store(0);
        duration_.store(0);
        picture_.store(false);
        width_.store(0);
        height_.store(0);
        int yes = 1;
        // Set synchronously ahead of the load, so the new file waits on its first frame until
        // play() is called.
        mpv_api.mpv_set_property(handle_, "pause", MPV_FORMAT_FLAG, &yes);
        const char* command[] = {"loadfile", path.c_str(), "replace", nullptr};
        mpv_api.mpv_command_async(handle_, 0, command);
    }

    void close() override {
        // Clearing the flag keeps a load that is still under way from being reported as opened or
        // failed after the close.
        loading_.store(false);
        const char* command[] = {"stop", nullptr};
        mpv_api.mpv_command_async(handle_, 0, command);
    }

    void play() override {
        int no = 0;
        mpv_api.mpv_set_property_async(handle_, 0, "pause", MPV_FORMAT_FLAG, &no);
    }

    void pause() override {
        int yes = 1;
        mpv_api.mpv_set_property_async(handle_, 0, "pause", MPV_FORMAT_FLAG, &yes);
    }

    void seek(std::int64_t position) override {
        // to_string writes the decimal point of the current locale, so this relies on the C
        // numeric locale set in start(): 25000000 becomes "2.500000".
        const std::string seconds =
            std::to_string(static_cast<double>(position) / units_per_second);
        const char* command[] = {"seek", seconds.c_str(), "absolute+keyframes", nullptr};
        mpv_api.mpv_command_async(handle_, 0, command);
        // Shows the target at once instead of the old time. The seek goes to a keyframe, so the
        // next time-pos update may correct it to a nearby value.
        position_.store(position);
    }

    std::int64_t position() const override { return position_.load(); }
    std::int64_t duration() const override { return duration_.load(); }
    bool has_picture() const override { return picture_.load(); }
    int picture_width() const override { return width_.load(); }
    int picture_height() const override { return height_.load(); }

    // Takes events off mpv's queue without waiting (timeout 0) and swallows those of no interest,
    // so one call may consume many. Call it until it returns none, otherwise reports stay queued.
    // The position, the duration and the picture size are refreshed here as well.
    media_player_event next_event(std::string& detail) override {
        for (;;) {
            mpv_event* event = mpv_api.mpv_wait_event(handle_, 0);
            if (!event || event->event_id == MPV_EVENT_NONE) return media_player_event::none;
            switch (event->event_id) {
                case MPV_EVENT_PROPERTY_CHANGE: {
                    if (property_changed(*static_cast<mpv_event_property*>(event->data)))
                        return media_player_event::ended;
                    break;
                }
                case MPV_EVENT_FILE_LOADED:
                    // exchange gives the old value, so a load is reported once per open(), and not
                    // at all after close().
                    if (!loading_.exchange(false)) break;
                    read_tracks();
                    return media_player_event::opened;
                case MPV_EVENT_END_FILE: {
                    const auto* end = static_cast<mpv_event_end_file*>(event->data);
                    // An error counts as a failed open only while the load is pending. A file
                    // replaced or stopped ends with another reason and goes unreported.
                    if (end->reason == MPV_END_FILE_REASON_ERROR && loading_.exchange(false)) {
                        detail = mpv_api.mpv_error_string(end->error);
                        return media_player_event::failed;
                    }
                    // Shares ended_ with the eof-reached property, so whichever comes first
                    // reports the end and the other stays quiet.
                    if (end->reason == MPV_END_FILE_REASON_EOF && !ended_.exchange(true))
                        return media_player_event::ended;
                    break;
                }
                case MPV_EVENT_SHUTDOWN:
                    return media_player_event::none;
                default:
                    break;
            }
        }
    }

    // Draws the current picture at the given size and returns the texture, or 0 without a context,
    // with an empty size or when no framebuffer can be made. The texture belongs to target_: it
    // holds until a call with another size or the end of the player, and must not be deleted by
    // the caller.
    unsigned render_texture(int width, int height) override {
        QOpenGLContext* context = QOpenGLContext::currentContext();
        if (!context || width <= 0 || height <= 0) return 0;
        if (!target_ || target_->width() != width || target_->height() != height) {
            target_.reset();
            target_ = std::make_unique<QOpenGLFramebufferObject>(width, height);
            if (!target_->isValid()) {
                target_.reset();
                return 0;
            }
        }
        QOpenGLExtraFunctions* gl = context->extraFunctions();
        // mpv expects the core defaults: no legacy switch of ours may stay on.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        for (GLenum cap : {GL_DEPTH_TEST, GL_BLEND, GL_CULL_FACE, GL_LIGHTING, GL_TEXTURE_2D,
                           GL_ALPHA_TEST, GL_SCISSOR_TEST, GL_STENCIL_TEST, GL_FOG})
            glDisable(cap);
        mpv_opengl_fbo fbo{static_cast<int>(target_->handle()), width, height, 0};
        // Decides which end of the picture lands in the texture's first row; changing it turns the
        // picture upside down for whoever draws the texture.
        int flip = 1;
        mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &fbo},
                                     {MPV_RENDER_PARAM_FLIP_Y, &flip},
                                     {MPV_RENDER_PARAM_INVALID, nullptr}};
        mpv_api.mpv_render_context_render(render_, params);
        // The attribute stack does not cover the program, vertex array, buffers or framebuffer, so
        // these are reset by hand. The vertex array goes first because the element buffer binding
        // is part of it.
        gl->glUseProgram(0);
        gl->glBindVertexArray(0);
        gl->glBindBuffer(GL_ARRAY_BUFFER, 0);
        gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
        gl->glActiveTexture(GL_TEXTURE0);
        // Goes back to the context's default framebuffer, not to the one bound before the call; a
        // caller drawing into its own has to bind it again.
        gl->glBindFramebuffer(GL_FRAMEBUFFER, context->defaultFramebufferObject());
        glPopAttrib();
        return target_->texture();
    }

private:
    // Runs on whatever thread mpv signals from, both for new events and for new frames. mpv
    // forbids calling its API in here, so options_.wake should do no more than prompt another
    // thread to call next_event or draw.
    static void wake(void* self) {
        const auto& wake = static_cast<movie_player_backend*>(self)->options_.wake;
        if (wake) wake();
    }

    // True when the end of the file was just reached.
    bool property_changed(const mpv_event_property& p) {
        const std::string name = p.name ? p.name : "";
        if (p.format == MPV_FORMAT_DOUBLE && p.data) {
            const double v = *static_cast<double*>(p.data);
            // llround has no defined result for infinity or NaN, so such a value is dropped and
            // the last good one stays.
            if (!std::isfinite(v)) return false;
            const auto units = static_cast<std::int64_t>(std::llround(v * units_per_second));
            if (name == "time-pos") position_.store(units);
            if (name == "duration") duration_.store(units);
        } else if (p.format == MPV_FORMAT_INT64 && p.data) {
            const auto v = static_cast<int>(*static_cast<std::int64_t*>(p.data));
            if (name == "dwidth") width_.store(v);
            if (name == "dheight") height_.store(v);
        } else if (p.format == MPV_FORMAT_FLAG && p.data && name == "eof-reached") {
            const bool eof = *static_cast<int*>(p.data) != 0;
            // Leaving the end, as after a seek back, arms the report again, so playing to the end
            // a second time gives a second ended.
            if (!eof) {
                ended_.store(false);
                return false;
            }
            return !ended_.exchange(true);
        }
        return false;
    }

    // A picture: a selected video track that is not an album cover.
    void read_tracks() {
        // Stays 0 if the query fails, and the loop is then skipped.
        std::int64_t count = 0;
        mpv_api.mpv_get_property(handle_, "track-list/count", MPV_FORMAT_INT64, &count);
        for (std::int64_t i = 0; i < count; ++i) {
            const std::string prefix = "track-list/" + std::to_string(i) + "/";
            char* type = mpv_api.mpv_get_property_string(handle_, (prefix + "type").c_str());
            const bool video = type && std::string(type) == "video";
            // The string belongs to mpv; it is compared through a copy and released before either
            // way out of this pass.
            mpv_api.mpv_free(type);
            if (!video) continue;
            int selected = 0, cover = 0;
            mpv_api.mpv_get_property(handle_, (prefix + "selected").c_str(), MPV_FORMAT_FLAG,
                                     &selected);
            mpv_api.mpv_get_property(handle_, (prefix + "albumart").c_str(), MPV_FORMAT_FLAG,
                                     &cover);
            if (!selected || cover) continue;
            std::int64_t w = 0, h = 0;
            mpv_api.mpv_get_property(handle_, (prefix + "demux-w").c_str(), MPV_FORMAT_INT64, &w);
            mpv_api.mpv_get_property(handle_, (prefix + "demux-h").c_str(), MPV_FORMAT_INT64, &h);
            picture_.store(true);
            // The container's size gives a first answer until dwidth and dheight report the
            // display size. If it is unknown, the size stays as it was.
            if (w > 0 && h > 0) {
                width_.store(static_cast<int>(w));
                height_.store(static_cast<int>(h));
            }
            return;
        }
    }

    media_player_options options_;
    mpv_handle* handle_ = nullptr;
    mpv_render_context* render_ = nullptr;
    std::unique_ptr<QOpenGLFramebufferObject> target_;
    // Atomic because the getters read them without a lock. They are independent of one another, so
    // a reader may catch a new width beside an old height.
    std::atomic<bool> loading_{false}, ended_{false}, picture_{false};
    std::atomic<std::int64_t> position_{0}, duration_{0};
    std::atomic<int> width_{0}, height_{0};
};

// The library is loaded before the object is made, because start() and the destructor both call
// through mpv_api. A null result means there is no player, with the reason on stderr.
std::unique_ptr<media_player> make_backend(const media_player_options& options) {
    if (const std::string& why = mpv_failure(); !why.empty()) {
        std::fprintf(stderr, "celvan: the movie player cannot start: %s\n", why.c_str());
        return nullptr;
    }
    auto player = std::make_unique<movie_player_backend>(options);
    if (!player->start()) {
        std::fprintf(stderr, "celvan: the movie player cannot start\n");
        return nullptr;
    }
    return player;
}

}  // namespace

// Registers the factory alone; libmpv is not touched until make_backend is called.
void install_window_media_player() {
    install_media_player(make_backend);
}
