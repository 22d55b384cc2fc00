/*
 * Feeds literal JSON texts to parse_json and checks the resulting tree, the decoding of escapes to
 * UTF-8, and the refusal of malformed or too deeply nested input.
 */
#include "deep_sky/json_document.h"

#include <gtest/gtest.h>

#include <string>

TEST(parse_json, values_escapes_and_member_order) {
    json_value v;
    ASSERT_TRUE(parse_json(
        "\xEF\xBB\xBF { \"b\": [1, -2.5e2, true, null], \"a\": \"x\\u00e9\\ud83d\\ude00\\n\\\"\","
        " \"n\": 7 }",
        v));
    ASSERT_TRUE(v.is_object());
    ASSERT_EQ(v.members.size(), 3u);
    EXPECT_EQ(v.members[0].first, "b");  // file order is kept
    const json_value* b = v.find("b");
    ASSERT_TRUE(b && b->is_array());
    ASSERT_EQ(b->items.size(), 4u);
    EXPECT_DOUBLE_EQ(b->items[1].number, -250.0);
    EXPECT_TRUE(b->items[2].boolean);
    EXPECT_EQ(b->items[3].type, json_value::kind::null);
    // The escape for U+00E9 becomes two bytes, and the surrogate pair d83d de00 joins into
    // U+1F600, which takes four.
    EXPECT_EQ(v.string_member("a"), "x\xC3\xA9\xF0\x9F\x98\x80\n\"");
    // A number asked for as a string comes back as its text, and a missing member as an empty
    // string.
    EXPECT_EQ(v.string_member("n"), "7");
    EXPECT_EQ(v.string_member("missing"), "");
    EXPECT_EQ(b->find("a"), nullptr);  // an array has no members
}

TEST(parse_json, lone_surrogate_becomes_replacement_character) {
    json_value v;
    ASSERT_TRUE(parse_json("\"\\ud800x\"", v));
    EXPECT_EQ(v.text, "\xEF\xBF\xBDx");
}

TEST(parse_json, malformed_documents_are_refused) {
    const char* bad[] = {
        "",  "{",   "[1,]",    "{\"a\" 1}", "{\"a\":1,}", "\"open",   "tru",   "[1] 2",
        "-", "1.e", "\"\\x\"", "\"\\u12\"", "{1:2}",      "\"a\tb\"", "[01x]",
    };
    for (const char* text : bad) {
        json_value v;
        std::string error;
        EXPECT_FALSE(parse_json(text, v, &error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        // A failed parse must leave a null value, not the part read before the error.
        EXPECT_EQ(v.type, json_value::kind::null) << text;
    }
}

TEST(parse_json, nesting_is_bounded) {
    json_value v;
    EXPECT_TRUE(parse_json(std::string(60, '[') + std::string(60, ']'), v));
    // Only the depth limit can stop this text early, as its brackets are all legal openings.
    EXPECT_FALSE(parse_json(std::string(100000, '['), v));  // no stack overflow
}
