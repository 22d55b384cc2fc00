// The display machine's receive path under libFuzzer: the input is the byte stream from a
// controller. Every message that reaches a routine must have passed its checks, and must encode
// back to a payload that decodes to the same message.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/node_codec.h"

namespace {

// Aborts rather than returning an error, because libFuzzer records the input as a failure when the
// process dies. Unlike assert, it still works in a build with NDEBUG defined.
void require(bool condition) {
    if (!condition) std::abort();
}

// Tests the squared length alone: a NaN or infinite component makes n2 NaN or infinite, and the
// zero quaternion gives 0. Finite components fail too when their squares overflow, as 1e200 does,
// or all underflow to 0, as 1e-200 does.
bool finite_quaternion(const quatd& q) {
    const double n2 = q.w * q.w + q.x * q.x + q.y * q.y + q.z * q.z;
    return std::isfinite(n2) && n2 > 0;
}

// Visitor that turns a decoded message back into a payload through the encoder of its kind.
// std::visit needs a call operator for each alternative of the message variant, so an alternative
// without one stops the build here.
struct re_encoder {
    node_payload operator()(const command_message& m) const { return encode_command(m.code); }
    node_payload operator()(const byte_setting_message& m) const {
        return encode_byte_setting(m.id, m.value);
    }
    node_payload operator()(const body_flags_message& m) const {
        return encode_body_display_flags(m.group, m.flags);
    }
    node_payload operator()(const int_setting_message& m) const {
        return encode_int_setting(m.id, m.value);
    }
    node_payload operator()(const float_setting_message& m) const {
        return encode_float_setting(m.id, m.value);
    }
    node_payload operator()(const double_setting_message& m) const {
        return encode_double_setting(m.id, m.value);
    }
    node_payload operator()(const target_point_message& m) const {
        return encode_target_point(m.x, m.y, m.z);
    }
    node_payload operator()(const media_position_message& m) const {
        return encode_movie_position(m.position);
    }
    node_payload operator()(const blob_message& m) const {
        return encode_blob(m.kind, m.data.data(), m.data.size());
    }
    node_payload operator()(const camera_message& m) const {
        return encode_camera_record(m.orientation);
    }
    node_payload operator()(const surface_angles_message& m) const {
        return encode_surface_view_angles(m.azimuth, m.altitude);
    }
    node_payload operator()(const media_path_message& m) const {
        return encode_media_path(m.type, m.index, m.path);
    }
    node_payload operator()(const media_entry_message& m) const {
        return encode_media_list_entry(m.kind, m.title, m.caption);
    }
};

// Builds receivers that do nothing but check their arguments. The bounds repeat what the decoder
// has to guarantee, so a change to an accepted range has to be made here as well.
node_receivers checking_receivers() {
    node_receivers r;
    r.run_command = [](int code) { require(code >= 1 && code <= node_command_last); };
    r.apply_byte_setting = [](int id, int value) {
        require(id >= 0 && id <= last_byte_setting_id);
        // Spans signed and unsigned bytes together: a setting may arrive as -1 or as 255, and both
        // are in range.
        require(value >= -128 && value <= 255);
    };
    r.set_body_flags = [](int group, int flags) {
        require(group >= 0 && group < body_flag_group_limit && flags >= 0 && flags <= 255);
    };
    r.apply_float_setting = [](int, float v) { require(std::isfinite(v)); };
    r.apply_double_setting = [](int, double v) { require(std::isfinite(v)); };
    r.set_free_target_point = [](double x, double y, double z) {
        require(std::isfinite(x) && std::isfinite(y) && std::isfinite(z));
    };
    // The length is checked before the bytes are read in each case, so the copies stay inside the
    // blob. They go through memcpy because the data pointer need not be aligned for float or
    // double.
    r.apply_blob = [](int kind, const std::uint8_t* data, std::size_t n) {
        switch (kind) {
            case blob_orbit_camera:
                require(n == 12);
                for (int i = 0; i < 3; ++i) {
                    float v;
                    std::memcpy(&v, data + 4 * i, 4);
                    require(std::isfinite(v));
                }
                break;
            case blob_trajectory_switch:
                // The length test comes first and short-circuits, so data[0] is not read from an
                // empty blob.
                require(n == 2 && data[0] < spacecraft_limit);
                break;
            case blob_start_orientation: {
                require(n == 32);
                double q[4];
                std::memcpy(q, data, 32);
                require(finite_quaternion(quatd{q[0], q[1], q[2], q[3]}));
                break;
            }
            default:
                require(false);
        }
    };
    r.set_camera_orientation = [](const quatd& q) { require(finite_quaternion(q)); };
    r.set_surface_angles = [](float a, float b) { require(std::isfinite(a) && std::isfinite(b)); };
    // Shared by the receivers that take text. An embedded NUL is refused because the string would
    // end early wherever it is used as a C string. The lambdas below capture this one by value,
    // since they outlive this function.
    auto text = [](const std::string& s) {
        require(s.size() < max_node_payload && s.find('\0') == std::string::npos);
    };
    r.start_player_file = text;
    r.show_image_file = [text](int index, const std::string& s) {
        require(index >= 0 && index <= 255);
        text(s);
    };
    r.add_image_entry = [text](const std::string& t, const std::string& c, int kind) {
        require(kind == 0 || kind == 1);
        text(t);
        text(c);
    };
    r.add_movie_entry = [text](const std::string& t, const std::string& c) {
        text(t);
        text(c);
    };
    r.add_audio_entry = r.add_movie_entry;
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built on the first call and reused for later inputs. The receivers keep no state, so one
    // input cannot influence the result of the next.
    static const node_receivers receivers = checking_receivers();
    std::size_t at = 0;
    // Delivers all n bytes or none. With size 10, at 8 and n 4, only 2 bytes are left, so it
    // returns false and at stays 8. Since at never passes size, the unsigned subtraction cannot
    // wrap.
    auto read = [&](std::uint8_t* out, std::size_t n) {
        if (size - at < n) return false;
        std::memcpy(out, data + at, n);
        at += n;
        return true;
    };
    run_node_receive_loop(read, receivers, nullptr);

    // The same bytes as one payload: what decodes must survive encoding unchanged.
    if (size > 0 && size <= max_node_payload) {
        // Bytes that do not decode are a normal outcome and end the check here; only an accepted
        // payload has to survive the round trip.
        if (const auto m = decode_node_payload(data, size)) {
            const node_payload again = std::visit(re_encoder{}, *m);
            require(!again.empty() && again.size() <= max_node_payload);
            const auto m2 = decode_node_payload(again.data(), again.size());
            // Compares messages, not bytes: the input may differ from the encoder's own form as
            // long as both decode to equal values.
            require(m2 && *m2 == *m);
        }
    }
    return 0;
}
