/*
 * Builds node messages as little-endian payloads, decodes received ones and runs the loop that
 * applies them. A sender calls an encode function and passes the result to frame_node_payload,
 * which puts the length in front. In the other direction run_node_receive_loop reads and
 * classifies a length, reads that many bytes, decodes them to a node_message and has a dispatcher
 * call the matching receiver. A payload that fails its checks is skipped and the loop goes on, but
 * a bad length ends it, because the start of the next frame is then unknown. The setting encoders
 * do not check ids, so an unknown one is dropped only when decoded.
 */
#include "core/node_codec.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>

namespace {

// Shifting, rather than copying memory, gives the same byte order on any host: 0x01020304 is
// stored as 04 03 02 01. Indexing is unchecked, so the payload must already have at least at + 4
// bytes.
void put_u32(node_payload& p, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put_u64(node_payload& p, std::size_t at, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) p[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void put_float(node_payload& p, std::size_t at, float v) {
    std::uint32_t bits;
    // Copies the bit pattern, since a numeric conversion would drop the fraction: 1.0f becomes
    // 0x3f800000 and goes out as 00 00 80 3f.
    std::memcpy(&bits, &v, sizeof bits);
    put_u32(p, at, bits);
}
void put_double(node_payload& p, std::size_t at, double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    put_u64(p, at, bits);
}

std::uint32_t get_u32(const std::uint8_t* p) {
    std::uint32_t v = 0;
    // Each byte is widened before the shift; otherwise it would promote to a signed int, and a top
    // byte of 0x80 or more would run into the sign bit.
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return v;
}
std::uint64_t get_u64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    // The 64-bit cast must come before the shift, because shifting a 32-bit int by 32 or more is
    // undefined.
    for (int i = 0; i < 8; ++i) v |= static_cast<std::uint64_t>(p[i]) << (8 * i);
    return v;
}
float get_float(const std::uint8_t* p) {
    const std::uint32_t bits = get_u32(p);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}
double get_double(const std::uint8_t* p) {
    const std::uint64_t bits = get_u64(p);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

std::uint8_t byte_of(int v) {
    // Keeps the low eight bits, so 256 becomes 0 and -1 becomes 0xff, which the decoder turns back
    // into -1 for the menu cursor only.
    return static_cast<std::uint8_t>(v & 0xff);
}

// Type and byte 1, the rest zero.
node_payload header(int type, int byte1, std::size_t length) {
    // The length must be at least 2 for the writes below. The zero fill also supplies the padding
    // before values and the NULs after strings.
    node_payload p(length, 0);
    p[0] = byte_of(type);
    p[1] = byte_of(byte1);
    return p;
}

bool fits_as_text(const std::string& s) {
    // Strings travel NUL-terminated, so an inner NUL would cut them short; in a media entry the
    // rest of the title would be read as the caption.
    return s.find('\0') == std::string::npos;
}

// Byte settings that are switches: any nonzero byte means on.
bool is_switch_setting(int id) {
    static constexpr int switches[] = {13, 14, 16, 17, 18, 19, 21, 22, 23, 25,
                                       27, 32, 33, 34, 35, 37, 38, 40, 42};
    return std::find(std::begin(switches), std::end(switches), id) != std::end(switches);
}


bool finite_all(std::initializer_list<double> values) {
    for (double v : values)
        if (!std::isfinite(v)) return false;
    return true;
}

// A quaternion the camera can use: finite, and with a length that is neither 0 nor overflows.
bool usable_quaternion(const quatd& q) {
    if (!finite_all({q.w, q.x, q.y, q.z})) return false;
    // Finite components are not enough: 1e200 squared overflows to infinity and 1e-200 squared
    // underflows to 0, and both are refused.
    const double n2 = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
    return n2 > 0 && std::isfinite(n2);
}

quatd get_quaternion(const std::uint8_t* p) {
    return quatd{get_double(p), get_double(p + 8), get_double(p + 16), get_double(p + 24)};
}

// The NUL that ends a string starting at from, if it lies inside the payload.
std::optional<std::size_t> terminator(const std::uint8_t* p, std::size_t n, std::size_t from) {
    // Also keeps n - from from wrapping. from equals n when a title's NUL is the last byte of a
    // media entry.
    if (from >= n) return std::nullopt;
    const void* nul = std::memchr(p + from, 0, n - from);
    if (!nul) return std::nullopt;
    // The index counts from p, not from the search start, so callers can use it directly as an end
    // offset.
    return static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) - p);
}

// The kind fixes the data size, and the payload needs two header bytes more: an orbit camera takes
// 2 + 12 = 14. Extra bytes at the end are accepted but not copied. The caller must have checked
// that p[1] exists.
std::optional<node_message> decode_blob(const std::uint8_t* p, std::size_t n) {
    const int kind = p[1];
    std::size_t size = 0;
    switch (kind) {
        case blob_orbit_camera:
            size = 12;
            break;
        case blob_trajectory_switch:
            size = 2;
            break;
        case blob_start_orientation:
            size = 32;
            break;
        default:
            return std::nullopt;
    }
    if (n < 2 + size) return std::nullopt;
    const std::uint8_t* d = p + 2;
    if (kind == blob_orbit_camera &&
        !finite_all({get_float(d), get_float(d + 4), get_float(d + 8)}))
        return std::nullopt;
    // The byte is unsigned, so one comparison limits it to 0..4. The flag after it is passed on as
    // it came.
    if (kind == blob_trajectory_switch && d[0] >= spacecraft_limit) return std::nullopt;
    if (kind == blob_start_orientation && !usable_quaternion(get_quaternion(d)))
        return std::nullopt;
    return blob_message{kind, std::vector<std::uint8_t>(d, d + size)};
}

// Expects type, kind, title, NUL, caption, NUL. Title "AB" with caption "C" makes 7 bytes, with
// title_end at 4 and caption_end at 6; the caption starts one past the title's NUL.
std::optional<node_message> decode_media_entry(const std::uint8_t* p, std::size_t n) {
    const int kind = p[1];
    if (kind > 3) return std::nullopt;
    const auto title_end = terminator(p, n, 2);
    if (!title_end) return std::nullopt;
    const auto caption_end = terminator(p, n, *title_end + 1);
    if (!caption_end) return std::nullopt;
    const char* c = reinterpret_cast<const char*>(p);
    return media_entry_message{kind, std::string(c + 2, c + *title_end),
                               std::string(c + *title_end + 1, c + *caption_end)};
}

}  // namespace

bool camera_message::operator==(const camera_message& o) const {
    // Compares components, not rotations: q and -q turn the same way but are unequal here.
    return orientation.w == o.orientation.w && orientation.x == o.orientation.x &&
           orientation.y == o.orientation.y && orientation.z == o.orientation.z;
}

node_payload encode_command(int code) {
    return header(node_type_command, code, 2);
}

node_payload encode_byte_setting(int id, int value) {
    node_payload p = header(node_type_byte_setting, id, 3);
    p[2] = byte_of(value);
    return p;
}

node_payload encode_body_display_flags(int group, int flags) {
    // Byte 1 has to stay 0, because the decoder refuses this type otherwise; the group therefore
    // goes in byte 2.
    node_payload p = header(node_type_body_flags, 0, 4);
    p[2] = byte_of(group);
    p[3] = byte_of(flags);
    return p;
}

node_payload encode_int_setting(int id, std::int32_t value) {
    node_payload p = header(node_type_int_setting, id, 9);
    // The value starts at byte 5, and bytes 2 to 4 stay zero. The decoder reads from the same
    // fixed offset, so the two must change together.
    put_u32(p, 5, static_cast<std::uint32_t>(value));
    return p;
}

node_payload encode_float_setting(int id, float value) {
    node_payload p = header(node_type_float_setting, id, 9);
    put_float(p, 5, value);
    return p;
}

node_payload encode_double_setting(int id, double value) {
    node_payload p = header(node_type_double_setting, id, 17);
    // Eight-byte values start at byte 9, leaving bytes 2 to 8 zero.
    put_double(p, 9, value);
    return p;
}

node_payload encode_target_point(float x, float y, float z) {
    node_payload p = header(node_type_target_point, 0, 17);
    put_float(p, 5, x);
    put_float(p, 9, y);
    put_float(p, 13, z);
    return p;
}

node_payload encode_movie_position(std::int64_t position) {
    node_payload p = header(node_type_media_position, 0, 17);
    put_u64(p, 9, static_cast<std::uint64_t>(position));
    return p;
}

node_payload encode_blob(int kind, const std::uint8_t* data, std::size_t length) {
    // Subtracting from the limit, rather than adding 2 to length, avoids wrapping on a huge
    // length. At most 1022 data bytes fit, and a null pointer is accepted only with length 0.
    if (length > max_node_payload - 2 || (length > 0 && !data)) return {};
    node_payload p = header(node_type_blob, kind, 2 + length);
    if (length > 0) std::memcpy(p.data() + 2, data, length);
    return p;
}

node_payload encode_camera_record(const quatd& orientation) {
    // Seven doubles start at byte 1, so the fourth, the one, falls at 1 + 3 * 8 = 25 and the
    // orientation at 1 + 7 * 8 = 57. Four more doubles end the payload at 89.
    node_payload p = header(node_type_camera, 0, camera_payload_length);
    // The fixed block before the orientation: three zeros, a one, three zeros.
    put_double(p, 25, 1.0);
    put_double(p, camera_orientation_offset, orientation.w);
    put_double(p, camera_orientation_offset + 8, orientation.x);
    put_double(p, camera_orientation_offset + 16, orientation.y);
    put_double(p, camera_orientation_offset + 24, orientation.z);
    return p;
}

node_payload encode_surface_view_angles(float azimuth, float altitude) {
    // This type has no second header byte: the azimuth starts at byte 1, so header() would not fit
    // and the length is 1 + 4 + 4.
    node_payload p(9, 0);
    p[0] = node_type_surface_angles;
    put_float(p, 1, azimuth);
    put_float(p, 5, altitude);
    return p;
}

node_payload encode_media_path(int type, int index, const std::string& path) {
    if (type != node_type_player_path && type != node_type_image_path) return {};
    // The 3 counts type, index and the closing NUL, which leaves at most 1021 bytes for the path.
    if (!fits_as_text(path) || path.size() + 3 > max_node_payload) return {};
    node_payload p = header(type, index, path.size() + 3);
    // Only the characters are copied; the last byte keeps the zero from header() and ends the
    // string.
    std::memcpy(p.data() + 2, path.data(), path.size());
    return p;
}

node_payload encode_media_list_entry(int kind, const std::string& title,
                                     const std::string& caption) {
    if (!fits_as_text(title) || !fits_as_text(caption)) return {};
    // The 4 is two header bytes and two NULs, so title and caption share 1020 bytes.
    if (title.size() + caption.size() + 4 > max_node_payload) return {};
    node_payload p = header(node_type_media_entry, kind, title.size() + caption.size() + 4);
    std::memcpy(p.data() + 2, title.data(), title.size());
    // Starting at 3 + title.size() steps over the zero that ends the title.
    std::memcpy(p.data() + 3 + title.size(), caption.data(), caption.size());
    return p;
}

// An empty payload would become four zero bytes, which the receiver takes as the end of the
// connection, so callers must test for empty before framing.
std::vector<std::uint8_t> frame_node_payload(const node_payload& payload) {
    std::vector<std::uint8_t> out(4 + payload.size());
    const auto n = static_cast<std::uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i) out[i] = static_cast<std::uint8_t>(n >> (8 * i));
    if (!payload.empty()) std::memcpy(out.data() + 4, payload.data(), payload.size());
    return out;
}

std::optional<node_message> decode_node_payload(const std::uint8_t* p, std::size_t n) {
    if (!p || n < 1) return std::nullopt;
    const int type = p[0];
    // Each case checks the length before reading a field. Lengths are minimums, so surplus bytes
    // at the end are ignored.
    switch (type) {
        case node_type_command: {
            if (n < 2 || p[1] < 1 || p[1] > node_command_last) return std::nullopt;
            return command_message{p[1]};
        }
        case node_type_byte_setting: {
            if (n < 3 || !byte_setting_received(p[1])) return std::nullopt;
            const int id = p[1];
            int value = p[2];
            if (is_switch_setting(id)) value = value != 0 ? 1 : 0;
            // Reads the raw byte again as signed, so 0xff gives -1 instead of 255.
            if (id == menu_cursor_setting_id) value = static_cast<std::int8_t>(p[2]);
            return byte_setting_message{id, value};
        }
        case node_type_body_flags: {
            if (n < 4 || p[1] != 0 || p[2] >= body_flag_group_limit) return std::nullopt;
            return body_flags_message{p[2], p[3]};
        }
        case node_type_int_setting: {
            if (n < 9 || p[1] < 1 || p[1] > 3) return std::nullopt;
            return int_setting_message{p[1], static_cast<std::int32_t>(get_u32(p + 5))};
        }
        case node_type_float_setting: {
            if (n < 9 || p[1] > 7) return std::nullopt;
            const float v = get_float(p + 5);
            if (!std::isfinite(v)) return std::nullopt;
            return float_setting_message{p[1], v};
        }
        case node_type_double_setting: {
            if (n < 17 || p[1] > 1) return std::nullopt;
            const double v = get_double(p + 9);
            if (!std::isfinite(v)) return std::nullopt;
            return double_setting_message{p[1], v};
        }
        case node_type_target_point: {
            if (n < 17 || p[1] != 0) return std::nullopt;
            const target_point_message m{get_float(p + 5), get_float(p + 9), get_float(p + 13)};
            if (!finite_all({m.x, m.y, m.z})) return std::nullopt;
            return m;
        }
        case node_type_media_position: {
            if (n < 17 || p[1] != 0) return std::nullopt;
            return media_position_message{static_cast<std::int64_t>(get_u64(p + 9))};
        }
        case node_type_blob:
            if (n < 2) return std::nullopt;
            return decode_blob(p, n);
        case node_type_camera: {
            // Only the length and the orientation are checked; the fixed block is not compared.
            // The quaternion is passed on without being normalised.
            if (n < camera_payload_length) return std::nullopt;
            const quatd q = get_quaternion(p + camera_orientation_offset);
            if (!usable_quaternion(q)) return std::nullopt;
            return camera_message{q};
        }
        case node_type_surface_angles: {
            if (n < 9) return std::nullopt;
            const surface_angles_message m{get_float(p + 1), get_float(p + 5)};
            if (!finite_all({m.azimuth, m.altitude})) return std::nullopt;
            return m;
        }
        case node_type_player_path:
        case node_type_image_path: {
            // Three bytes are the shortest form, with an empty path, which is accepted.
            if (n < 3) return std::nullopt;
            const auto end = terminator(p, n, 2);
            if (!end) return std::nullopt;
            const char* c = reinterpret_cast<const char*>(p);
            return media_path_message{type, p[1], std::string(c + 2, c + *end)};
        }
        case node_type_media_entry:
            if (n < 4) return std::nullopt;
            return decode_media_entry(p, n);
        default:
            return std::nullopt;
    }
}

frame_length_verdict classify_frame_length(std::int32_t length) {
    if (length == 0 || length == -1) return frame_length_verdict::connection_lost;
    if (length < -1 || length > max_node_payload) return frame_length_verdict::corrupt;
    return frame_length_verdict::payload;
}

std::int32_t read_frame_length(const std::uint8_t bytes[4]) {
    // A word of 2^31 or more turns negative: ff ff ff ff gives -1, which ends the connection, and
    // anything lower is corrupt.
    return static_cast<std::int32_t>(get_u32(bytes));
}

namespace {

template <class F, class... A>
void call(const F& f, A&&... args) {
    // Calling an empty std::function throws, so an unset receiver is passed over.
    if (f) f(std::forward<A>(args)...);
}

// Has one overload for each alternative of node_message; a new alternative without one stops
// std::visit from compiling. The result tells the loop whether to quit. It holds only a reference,
// so the receivers must outlive it.
struct dispatcher {
    const node_receivers& r;
    bool operator()(const command_message& m) const {
        call(r.run_command, m.code);
        // The receiver runs first, and quit is reported even if run_command is empty.
        return m.code == node_command_quit;
    }
    bool operator()(const byte_setting_message& m) const {
        call(r.apply_byte_setting, m.id, m.value);
        return false;
    }
    bool operator()(const body_flags_message& m) const {
        call(r.set_body_flags, m.group, m.flags);
        return false;
    }
    bool operator()(const int_setting_message& m) const {
        call(r.apply_int_setting, m.id, m.value);
        return false;
    }
    bool operator()(const float_setting_message& m) const {
        call(r.apply_float_setting, m.id, m.value);
        return false;
    }
    bool operator()(const double_setting_message& m) const {
        call(r.apply_double_setting, m.id, m.value);
        return false;
    }
    bool operator()(const target_point_message& m) const {
        call(r.set_free_target_point, double{m.x}, double{m.y}, double{m.z});
        return false;
    }
    bool operator()(const media_position_message& m) const {
        call(r.seek_media, m.position);
        return false;
    }
    bool operator()(const blob_message& m) const {
        // The pointer refers to the message's own vector, so a receiver that needs the bytes after
        // the call must copy them.
        call(r.apply_blob, m.kind, m.data.data(), m.data.size());
        return false;
    }
    bool operator()(const camera_message& m) const {
        call(r.set_camera_orientation, m.orientation);
        return false;
    }
    bool operator()(const surface_angles_message& m) const {
        call(r.set_surface_angles, m.azimuth, m.altitude);
        return false;
    }
    bool operator()(const media_path_message& m) const {
        // The index is used for images only; for a player file it is dropped.
        if (m.type == node_type_player_path)
            call(r.start_player_file, m.path);
        else
            call(r.show_image_file, m.index, m.path);
        return false;
    }
    bool operator()(const media_entry_message& m) const {
        // Kinds 0 and 1 both add an image, with the kind passed along to tell them apart. The
        // decoder admits nothing above 3, so the last branch means 3.
        if (m.kind <= 1)
            call(r.add_image_entry, m.title, m.caption, m.kind);
        else if (m.kind == 2)
            call(r.add_movie_entry, m.title, m.caption);
        else
            call(r.add_audio_entry, m.title, m.caption);
        return false;
    }
};

}  // namespace

bool dispatch_node_message(const node_message& message, const node_receivers& receivers) {
    return std::visit(dispatcher{receivers}, message);
}

node_loop_end run_node_receive_loop(const node_read_exact& read_exact,
                                    const node_receivers& receivers, std::mutex* apply_lock) {
    // Reused for every frame, which works because decoded messages own copies of their strings and
    // data. The length check keeps n within its size.
    std::uint8_t receive_buffer[max_node_payload];
    for (;;) {
        std::uint8_t length_bytes[4];
        if (!read_exact(length_bytes, 4)) return node_loop_end::connection_lost;
        const std::int32_t n = read_frame_length(length_bytes);
        switch (classify_frame_length(n)) {
            case frame_length_verdict::connection_lost:
                return node_loop_end::connection_lost;
            case frame_length_verdict::corrupt:
                return node_loop_end::corrupt_length;
            case frame_length_verdict::payload:
                break;
        }
        // The whole payload is consumed before decoding, so after a rejected message the stream
        // still stands at the next length word.
        if (!read_exact(receive_buffer, static_cast<std::size_t>(n)))
            return node_loop_end::connection_lost;
        const auto message = decode_node_payload(receive_buffer, static_cast<std::size_t>(n));
        if (!message) continue;
        bool quit = false;
        if (apply_lock) {
            // Held only while the receiver runs, not during the reads, so a silent peer does not
            // block other users of the lock. A receiver must not lock the same mutex again, as
            // std::mutex is not recursive.
            std::lock_guard<std::mutex> hold(*apply_lock);
            quit = dispatch_node_message(*message, receivers);
        } else {
            quit = dispatch_node_message(*message, receivers);
        }
        if (quit) return node_loop_end::quit;
    }
}
