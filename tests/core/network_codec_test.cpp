// The wire format without sockets: the bytes of each message type, what the display machine
// calls for them, and the frames it must refuse.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <cstring>

#include "core/node_codec.h"
#include "network_recorder.h"

namespace {

using bytes = std::vector<std::uint8_t>;

// The display machine's side of one payload, through the real decoder and dispatcher.
std::vector<std::string> apply_payload(const bytes& payload) {
    // A refused payload never reaches the dispatcher, so it shows as an empty list. A test can
    // therefore compare "applied nothing" in the same way as a list of applied lines.
    message_log log;
    if (const auto m = decode_node_payload(payload.data(), payload.size()))
        dispatch_node_message(*m, recording_receivers(log));
    return log.snapshot();
}

// A short name for the real framing call, so the test streams carry the same length prefix that
// frame_node_payload gives a message.
bytes frame(const bytes& payload) {
    return frame_node_payload(payload);
}

// A stream held in memory, read the way a socket is.
struct memory_stream {
    // Invariant: at never passes data.size(), because read moves it only after checking that n
    // bytes remain. The unsigned subtraction in read relies on this; with at beyond the end it
    // would wrap to a huge count and the copy would run off the buffer.
    bytes data;
    std::size_t at = 0;
    bool read(std::uint8_t* out, std::size_t n) {
        // All or nothing: a read that asks for more than is left copies nothing and leaves the
        // position where it was. With 3 bytes left, a request for 4 fails, as a socket closed in
        // the middle of a message would.
        if (data.size() - at < n) return false;
        std::memcpy(out, data.data() + at, n);
        at += n;
        return true;
    }
};

node_loop_end run_stream(const bytes& stream, message_log& log) {
    // The stream object copies the bytes, so the caller's vector stays as it was. When they run
    // out read returns false, which is why a test whose messages are all good still expects
    // connection_lost at the end.
    memory_stream s{stream};
    return run_node_receive_loop([&](std::uint8_t* d, std::size_t n) { return s.read(d, n); },
                                 recording_receivers(log), nullptr);
}

// Builds the result in a new vector, so the caller may pass a vector and assign the result back to
// it, as the malformed payload test does to grow its stream.
bytes concat(std::initializer_list<bytes> parts) {
    bytes out;
    for (const bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Writes a bare length prefix, low byte first, with no payload behind it, so that a test can claim
// lengths the real framing would not produce. The value goes through unsigned first so that the
// shifts work on the plain bit pattern: -2 becomes fe ff ff ff.
bytes length_word(std::int32_t n) {
    const auto u = static_cast<std::uint32_t>(n);
    return {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
            static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)};
}

const std::uint8_t title_blob[2] = {3, 1};

// One message checked at both ends: payload against expected pins the encoder, and applied pins
// what the decoder and dispatcher make of the same bytes.
struct wire_case {
    const char* name;
    bytes payload;   // from the controller's encoder
    bytes expected;  // the layout, byte for byte
    std::vector<std::string> applied;
};

}  // namespace

// The expected bytes are written out by hand because a round trip alone would still pass if
// encoder and decoder shared the same wrong layout.
TEST(node_codec, every_type_has_its_layout_and_reaches_its_routine) {
    // Numbers are little-endian. The int and float settings carry their value at offset 5, after
    // the type, the id and three zero bytes; the double setting and the media position carry
    // theirs at offset 9, after seven zero bytes. The surface angles have no padding and start at
    // offset 1. The media position 0x100000002 has different low and high words (2, then 1), so
    // swapped words would show, and it reads back as 4294967298.
    const wire_case cases[] = {
        {"command", encode_command(4), {1, 4}, {"command 4"}},
        {"byte setting", encode_byte_setting(5, 3), {2, 5, 3}, {"byte 5 3"}},
        {"body flags", encode_body_display_flags(2, 5), {3, 0, 2, 5}, {"flags 2 5"}},
        {"int setting",
         encode_int_setting(1, -2),
         {4, 1, 0, 0, 0, 0xfe, 0xff, 0xff, 0xff},
         {"int 1 -2"}},
        {"float setting",
         encode_float_setting(3, 1.0f),
         {5, 3, 0, 0, 0, 0x00, 0x00, 0x80, 0x3f},
         {"float 3 1"}},
        {"double setting",
         encode_double_setting(1, 2451545.25),
         {6, 1, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0xa0, 0x2c, 0xb4, 0x42, 0x41},
         {"double 1 2451545.25"}},
        {"free target point",
         encode_target_point(1.0f, -2.0f, 0.5f),
         {7, 0, 0, 0, 0, 0x00, 0x00, 0x80, 0x3f, 0x00, 0x00, 0x00, 0xc0, 0x00, 0x00, 0x00, 0x3f},
         {"target 1 -2 0.5"}},
        {"media position, low word first",
         encode_movie_position(0x100000002LL),
         {8, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0},
         {"seek 4294967298"}},
        {"blob",
         encode_blob(blob_trajectory_switch, title_blob, 2),
         {9, 1, 3, 1},
         {"blob 1 2 03 01"}},
        {"surface angles",
         encode_surface_view_angles(90.0f, -30.0f),
         {11, 0x00, 0x00, 0xb4, 0x42, 0x00, 0x00, 0xf0, 0xc1},
         {"angles 90 -30"}},
        {"movie path",
         encode_media_path(node_type_player_path, 3, "a.mp4"),
         {12, 3, 'a', '.', 'm', 'p', '4', 0},
         {"player a.mp4"}},
        {"image path",
         encode_media_path(node_type_image_path, 7, "p.png"),
         {13, 7, 'p', '.', 'p', 'n', 'g', 0},
         {"image 7 p.png"}},
        {"image entry keeps its kind",
         encode_media_list_entry(1, "T", "cap"),
         {14, 1, 'T', 0, 'c', 'a', 'p', 0},
         {"image-entry T|cap 1"}},
        {"movie entry",
         encode_media_list_entry(2, "M", ""),
         {14, 2, 'M', 0, 0},
         {"movie-entry M|"}},
        {"audio entry",
         encode_media_list_entry(3, "", "A"),
         {14, 3, 0, 'A', 0},
         {"audio-entry |A"}},
    };
    for (const wire_case& c : cases) {
        EXPECT_EQ(c.payload, c.expected) << c.name;
        EXPECT_EQ(apply_payload(c.payload), c.applied) << c.name;
    }
}

// The record is one type byte and eleven doubles, 1 + 11 * 8 = 89 bytes. The quaternion takes
// doubles 7 to 10 in the order w, x, y, z, so it begins at 1 + 7 * 8 = 57.
TEST(node_codec, camera_record_has_its_fixed_block_and_the_orientation_at_57) {
    // Each component is exact in binary, so the bytes can be compared without a tolerance, and the
    // squares add up to 1. The single negative value shows that x comes straight after w.
    const quatd q{0.5, -0.5, 0.5, 0.5};
    const bytes p = encode_camera_record(q);
    // Must be an ASSERT: the slices below index up to byte 88 and would leave the vector if it
    // were shorter.
    ASSERT_EQ(p.size(), 89u);
    EXPECT_EQ(p[0], 10);
    const bytes one = {0, 0, 0, 0, 0, 0, 0xf0, 0x3f};
    const bytes half = {0, 0, 0, 0, 0, 0, 0xe0, 0x3f};
    const bytes minus_half = {0, 0, 0, 0, 0, 0, 0xe0, 0xbf};
    // Parentheses matter here: this is eight zero bytes, while braces would give the two bytes 8
    // and 0.
    const bytes zero(8, 0);
    const bytes expected_doubles[] = {zero, zero, zero,       one,  zero, zero,
                                      zero, half, minus_half, half, half};
    // Double i covers bytes 1 + 8i up to but not including 9 + 8i; the 1 skips the type byte. For
    // i = 7 that is 57 to 64.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(bytes(p.begin() + 1 + 8 * i, p.begin() + 9 + 8 * i), expected_doubles[i])
            << "double " << i;
    EXPECT_EQ(apply_payload(p), std::vector<std::string>{"camera 0.5 -0.5 0.5 0.5"});
}

TEST(node_codec, byte_settings_switches_ignored_ids_and_the_signed_cursor) {
    struct row {
        // An empty applied list means that the decoder must drop the id, whatever its value. The
        // rows above those show the three ways a byte is read: as a switch that becomes 0 or 1, as
        // an unsigned number (200 stays 200), and as a signed number (255 becomes -1).
        int id, value;
        std::vector<std::string> applied;
    } rows[] = {
        {16, 7, {"byte 16 1"}},  // a switch: any nonzero byte is on
        {13, 0, {"byte 13 0"}},
        {42, 255, {"byte 42 1"}},
        {2, 200, {"byte 2 200"}},   // not a switch: the byte as it is
        {44, 255, {"byte 44 -1"}},  // the menu cursor is signed
        {44, 3, {"byte 44 3"}},
        {28, 1, {}},
        {31, 1, {}},
        {36, 1, {}},
        {39, 1, {}},
        {45, 1, {}},
        {255, 1, {}},
    };
    for (const row& r : rows)
        EXPECT_EQ(apply_payload(encode_byte_setting(r.id, r.value)), r.applied) << "id " << r.id;
}

// A payload may hold at most 1024 bytes, and a refused one comes back empty. Both text encoders
// are tried at the limit and one byte past it.
TEST(node_codec, encoders_refuse_what_cannot_be_framed) {
    const std::string long_path(1022, 'x');  // + type, index and NUL = 1025
    EXPECT_TRUE(encode_media_path(node_type_player_path, 0, long_path).empty());
    // Dropping one character leaves 1021 + 3 = 1024 bytes, the largest size that is accepted.
    EXPECT_EQ(encode_media_path(node_type_player_path, 0, long_path.substr(1)).size(), 1024u);
    // The explicit length 3 keeps the NUL inside the string; built from the literal alone it would
    // end at "a". An embedded NUL must be refused because NUL ends the text on the wire.
    EXPECT_TRUE(encode_media_path(node_type_player_path, 0, std::string("a\0b", 3)).empty());
    // The type is a valid one but not a path type, so the path encoder must turn it down.
    EXPECT_TRUE(encode_media_path(node_type_media_entry, 0, "a").empty());
    // Type, kind and two NULs add 4 bytes to the texts: 600 + 421 + 4 = 1025 is refused, and 600 +
    // 420 + 4 = 1024 below passes.
    EXPECT_TRUE(encode_media_list_entry(0, std::string(600, 't'), std::string(421, 'c')).empty());
    EXPECT_EQ(encode_media_list_entry(0, std::string(600, 't'), std::string(420, 'c')).size(),
              1024u);
    EXPECT_TRUE(encode_media_list_entry(0, std::string("t\0", 2), "c").empty());
    EXPECT_TRUE(encode_blob(0, nullptr, 4).empty());
    const bytes framed = frame_node_payload({1, 4});
    // The prefix counts the payload only, not its own four bytes: two bytes of payload give 2, 0,
    // 0, 0.
    EXPECT_EQ(framed, (bytes{2, 0, 0, 0, 1, 4}));
}

namespace {

// Overwrites four bytes of a copy, leaving the caller's payload alone. The copy goes through
// memcpy because the offset need not be aligned for a float. Nothing checks the range: at + 4 must
// not exceed the size.
bytes with_float(bytes p, std::size_t at, float v) {
    std::memcpy(p.data() + at, &v, 4);
    return p;
}
bytes with_double(bytes p, std::size_t at, double v) {
    std::memcpy(p.data() + at, &v, 8);
    return p;
}
// Cuts the last byte off a valid payload, so that its length is the only thing wrong with it. The
// payload must not be empty, since pop_back on an empty vector is undefined.
bytes shortened(bytes p) {
    p.pop_back();
    return p;
}
// Sends the four doubles as they lie in memory, 4 * 8 = 32 bytes in the order w, x, y, z. The
// tests use it for orientations that cannot be normalised: all zeros, NaN, and 1e200, whose square
// overflows a double to infinity.
bytes quaternion_blob(double w, double x, double y, double z) {
    const double q[4] = {w, x, y, z};
    return encode_blob(blob_start_orientation, reinterpret_cast<const std::uint8_t*>(q), 32);
}

}  // namespace

// Each payload must be dropped, and the loop must go on to the next message.
TEST(node_codec, malformed_payloads_change_nothing_and_the_loop_goes_on) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const double dnan = std::numeric_limits<double>::quiet_NaN();
    const float orbit[3] = {1, 2, 3};
    // Viewing the floats as raw bytes lets the rows choose the blob length freely: 12 is all three
    // floats, 11 cuts the last one short.
    const auto orbit_bytes = reinterpret_cast<const std::uint8_t*>(orbit);
    // Most rows spoil one thing in an otherwise well-formed message, so a failure names the check
    // that is missing. Patch offsets count from the type byte: 6 in the orbit blob is its second
    // float (2 + 4), and 65 in the camera record is x of the quaternion (57 + 8).
    const struct {
        const char* name;
        bytes payload;
    } rows[] = {
        {"unknown type 0", {0, 1, 2}},
        {"unknown type 15", {15, 0, 0, 0}},
        {"command without its code", {1}},
        {"command 0", {1, 0}},
        {"command 20", {1, 20}},
        {"byte setting short", {2, 5}},
        {"body flags, byte 1 not 0", {3, 1, 0, 5}},
        {"body flags, group 4", {3, 0, 4, 5}},
        {"body flags short", {3, 0, 2}},
        {"int setting short", shortened(encode_int_setting(1, 5))},
        {"int setting id 4", encode_int_setting(4, 5)},
        {"float NaN", encode_float_setting(1, nan)},
        {"float infinite", encode_float_setting(1, inf)},
        {"float id 8", encode_float_setting(8, 1)},
        {"float short", shortened(encode_float_setting(1, 1))},
        {"double NaN", encode_double_setting(0, dnan)},
        {"double short", shortened(encode_double_setting(0, 1))},
        {"double id 2", encode_double_setting(2, 1)},
        {"target point, byte 1 not 0",
         [] {
             // The encoder writes 0 in byte 1, so the bad value has to be patched in afterwards;
             // the length and the coordinates stay valid.
             bytes p = encode_target_point(1, 2, 3);
             p[1] = 1;
             return p;
         }()},
        {"target point infinite", encode_target_point(1, inf, 3)},
        {"media position, byte 1 not 0",
         [] {
             bytes p = encode_movie_position(5);
             p[1] = 2;
             return p;
         }()},
        {"media position short", shortened(encode_movie_position(5))},
        {"blob without kind", {9}},
        {"blob kind 3", encode_blob(3, orbit_bytes, 12)},
        {"orbit blob short", encode_blob(blob_orbit_camera, orbit_bytes, 11)},
        {"orbit blob NaN", with_float(encode_blob(blob_orbit_camera, orbit_bytes, 12), 6, nan)},
        {"trajectory spacecraft 5", {9, 1, 5, 1}},
        {"trajectory short", {9, 1, 2}},
        {"orientation blob zero", quaternion_blob(0, 0, 0, 0)},
        {"orientation blob NaN", quaternion_blob(dnan, 0, 0, 0)},
        {"orientation blob too long to square", quaternion_blob(1e200, 0, 0, 0)},
        {"orientation blob short", shortened(quaternion_blob(1, 0, 0, 0))},
        {"camera short", shortened(encode_camera_record(quatd{}))},
        {"camera zero quaternion", encode_camera_record(quatd{0, 0, 0, 0})},
        {"camera infinite", with_double(encode_camera_record(quatd{}), 65, HUGE_VAL)},
        {"surface angles NaN", encode_surface_view_angles(nan, 0)},
        {"surface angles short", shortened(encode_surface_view_angles(1, 2))},
        {"movie path without NUL", {12, 0, 'a', 'b'}},
        {"movie path without room", {12, 0}},
        {"image path without NUL", {13, 0, 'a'}},
        {"media entry without caption NUL", {14, 0, 'a', 0, 'b'}},
        {"media entry without any NUL", {14, 0, 'a', 'b', 'c'}},
        {"media entry kind 4", encode_media_list_entry(4, "a", "b")},
        {"media entry short", {14, 0, 0}},
    };
    bytes stream;
    // A harmless command that follows each bad message. Its line in the log proves that the loop
    // dropped the bad payload whole and found the next length prefix in the right place.
    const bytes sentinel = encode_command(4);
    std::size_t count = 0;
    for (const auto& r : rows) {
        // Checked alone first, so that a failure carries the row's name; the combined stream below
        // can only show that the count is off.
        EXPECT_TRUE(apply_payload(r.payload).empty()) << r.name;
        stream = concat({stream, frame(r.payload), frame(sentinel)});
        ++count;
    }
    message_log log;
    EXPECT_EQ(run_stream(stream, log), node_loop_end::connection_lost);
    // Exactly one line per row: an extra line means that a bad payload was applied, a missing one
    // that the loop stopped or lost its place.
    EXPECT_EQ(log.snapshot(), std::vector<std::string>(count, "command 4"));
}

// 0 and -1 count as a closed connection, while lengths below -1 or above 1024 count as corrupt. In
// both cases the loop stops instead of skipping ahead, since without a believable length the start
// of the next message is unknown.
TEST(node_codec, frame_lengths_that_end_the_connection) {
    const struct {
        std::int32_t length;
        node_loop_end end;
    } rows[] = {
        {0, node_loop_end::connection_lost},   {-1, node_loop_end::connection_lost},
        {-2, node_loop_end::corrupt_length},   {INT_MIN, node_loop_end::corrupt_length},
        {1025, node_loop_end::corrupt_length}, {INT_MAX, node_loop_end::corrupt_length},
    };
    for (const auto& r : rows) {
        message_log log;
        // A valid message first; the bad length ends the loop before the one after it.
        const bytes stream = concat({frame(encode_command(3)), length_word(r.length),
                                     bytes(1100, 0), frame(encode_command(4))});
        EXPECT_EQ(run_stream(stream, log), r.end) << r.length;
        EXPECT_EQ(log.snapshot(), std::vector<std::string>{"command 3"}) << r.length;
    }
}

// The other side of the 1025 row above: 1 type + 1 kind + 1000 + 1 NUL + 20 + 1 NUL = 1024 bytes,
// the largest payload the loop must still take.
TEST(node_codec, a_payload_of_1024_bytes_arrives_whole) {
    const std::string title(1000, 'T'), caption(20, 'c');
    const bytes payload = encode_media_list_entry(2, title, caption);
    ASSERT_EQ(payload.size(), 1024u);
    message_log log;
    EXPECT_EQ(run_stream(frame(payload), log), node_loop_end::connection_lost);
    EXPECT_EQ(log.snapshot(), std::vector<std::string>{"movie-entry " + title + "|" + caption});
}

TEST(node_codec, a_truncated_stream_applies_nothing_of_the_cut_message) {
    // 4 bytes of prefix and 17 of payload, 21 in all. Cuts 1 to 3 end inside the length word, cut
    // 4 leaves a complete length with no payload, and cuts 5 to 20 end inside the payload.
    const bytes whole = frame(encode_double_setting(0, 5.0));
    for (std::size_t cut = 1; cut < whole.size(); ++cut) {
        message_log log;
        const bytes stream =
            concat({frame(encode_command(3)), bytes(whole.begin(), whole.begin() + cut)});
        EXPECT_EQ(run_stream(stream, log), node_loop_end::connection_lost) << cut;
        EXPECT_EQ(log.snapshot(), std::vector<std::string>{"command 3"}) << cut;
    }
}

// The quit command is itself dispatched, hence "command 2" in the log, and only then does the loop
// return. The byte setting behind it stays unapplied although its bytes are already there.
TEST(node_codec, quit_ends_the_loop_before_the_next_message) {
    message_log log;
    const bytes stream =
        concat({frame(encode_byte_setting(5, 1)), frame(encode_command(node_command_quit)),
                frame(encode_byte_setting(5, 2))});
    EXPECT_EQ(run_stream(stream, log), node_loop_end::quit);
    EXPECT_EQ(log.snapshot(), (std::vector<std::string>{"byte 5 1", "command 2"}));
}

// The one table of byte settings decides what a display machine takes: an id the table marks
// as received decodes, every other id (28 and 39 have no setting, 31 and 36 stay on the
// controller, anything past the table) is dropped.
TEST(node_codec, byte_settings_decode_exactly_as_the_table_says) {
    EXPECT_EQ(byte_setting_name(28), nullptr);
    EXPECT_STREQ(byte_setting_name(byte_key_help_shown), "key_help_shown");
    EXPECT_FALSE(byte_setting_received(byte_path_playback_start));
    EXPECT_FALSE(byte_setting_received(byte_view_info_shown));
    // Runs from one below the first id to two past the last, so both edges of the table are
    // covered as well as each id within it.
    for (int id = -1; id <= last_byte_setting_id + 2; ++id) {
        SCOPED_TRACE(id);
        const node_payload p = encode_byte_setting(id, 1);
        const auto decoded = decode_node_payload(p.data(), p.size());
        // Compares the decoder with the table and not with a list kept here, so a new setting
        // needs no change to this test.
        EXPECT_EQ(decoded.has_value(), byte_setting_received(id));
        // A received id must have a name. The reverse is not required: an id can be in the table
        // and still not be received.
        if (byte_setting_received(id)) {
            EXPECT_NE(byte_setting_name(id), nullptr);
        }
    }
}
