#include <gtest/gtest.h>

#include "core/configuration.h"
#include "foundation/avi_writer.h"
#include "foundation/gl_texture.h"
#include "foundation/outline_font.h"
#include "platform/ini_file.h"

// The foundation keeps its own copies of a few settings; reading the configuration must update
// them, or textures, movies and text would ignore the ini file.
TEST(share_configuration, foundation_objects_follow_the_ini_file) {
    init_data_directories();
    const ini_file ini = parse_ini_text(
        "[Directory]\nTextures=maps\\\n[Performance]\nTextureReduction=3\n"
        "[MakeMovie]\nFileName=show.avi\nCodec=ffv1\n[Font]\nFaceNameSB=DejaVu Sans\n"
        "[System]\nLanguage=Japanese\n");
    apply_configuration(ini, "C");
    share_configuration();
    EXPECT_EQ(main_textures.directory(), "maps/");
    EXPECT_EQ(main_textures.reduction(), 3);
    EXPECT_EQ(movie_writer.file_name, "show.avi");
    EXPECT_EQ(movie_writer.preferred_codec, avi_codec::ffv1);
    EXPECT_EQ(text_font.single_byte.face_name, "DejaVu Sans");
    EXPECT_EQ(text_font.ui_language, 1);

    // An encoder name that is not one of ours keeps the default.
    apply_configuration(parse_ini_text("[MakeMovie]\nCodec=divx\n"), "C");
    share_configuration();
    EXPECT_EQ(config.movie_codec, "mjpeg");
    EXPECT_EQ(movie_writer.preferred_codec, avi_codec::mjpeg);
    init_data_directories();
    apply_configuration(parse_ini_text(""), "C");
    share_configuration();
}
