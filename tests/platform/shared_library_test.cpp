/*
 * Opens libraries at run time and binds functions by name. A failure must return false and put the
 * missing name in the library's error text; a successful bind is proved by calling cos.
 */
#include "platform/shared_library.h"

#include <gtest/gtest.h>

namespace {

TEST(shared_library, a_missing_library_or_function_is_refused_with_its_name) {
    shared_library missing;
    EXPECT_FALSE(open_shared_library(missing, "libcelvan-no-such-library.so.9"));
    EXPECT_NE(missing.error.find("libcelvan-no-such-library.so.9"), std::string::npos)
        << missing.error;
    double (*cosine)(double) = nullptr;
    // A library that failed to open binds nothing, even a name that exists in libm.
    EXPECT_FALSE(bind_library_function(missing, "cos", cosine));

    shared_library maths;
    ASSERT_TRUE(open_shared_library(maths, "libm.so.6")) << maths.error;
    ASSERT_TRUE(bind_library_function(maths, "cos", cosine));
    EXPECT_EQ(cosine(0.0), 1.0);
    void (*absent)() = nullptr;
    EXPECT_FALSE(bind_library_function(maths, "celvan_no_such_function", absent));
    EXPECT_EQ(absent, nullptr);
    EXPECT_NE(maths.error.find("celvan_no_such_function"), std::string::npos) << maths.error;
}

}  // namespace
