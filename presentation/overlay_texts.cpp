/*
 * Turns plain values into the strings the overlays draw: dates, step indicators, version and
 * catalogue lines, the debug and view panels, and the key help. Numbers reach the text through
 * format, a printf into a fixed buffer, and the words that exist in both languages are label pairs
 * from which in_language picks one. Nothing is drawn and no state is kept between calls, so the
 * functions can be called in any order. Values outside a table or a formula's domain are replaced
 * by a default or an empty string before they are used.
 */
#include "presentation/overlay_texts.h"
#include "foundation/units.h"

#include <iterator>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {

// The attribute lets the compiler check each call's arguments against its pattern. It sits on a
// separate declaration because GCC does not accept it in this place on a definition.
std::string format(const char* pattern, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* pattern, ...) {
    // Longer results are cut to 511 bytes, still null-terminated. vsnprintf returns the length the
    // whole text would have had, so n only tells an encoding error (negative) from success.
    char text[512];
    va_list arguments;
    va_start(arguments, pattern);
    const int n = std::vsnprintf(text, sizeof text, pattern, arguments);
    va_end(arguments);
    return n < 0 ? std::string() : std::string(text);
}

constexpr const char* month_names[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

struct bilingual_label {
    const char* japanese;
    const char* english;
};
constexpr bilingual_label viewpoint_label{"視点の位置", "Position of Viewpoint"};
constexpr bilingual_label target_label{"ターゲットの位置", "Position of Target"};
constexpr bilingual_label distance_label{"距離", "Distance"};
constexpr bilingual_label light_year_label{"光年", "ly"};
constexpr bilingual_label au_label{"天文単位", "AU"};
constexpr bilingual_label view_angle_label{"視野角", "View Angle"};
constexpr bilingual_label degree_label{"度", "deg"};
constexpr bilingual_label orientation_label{"姿勢", "Orientation"};

const char* in_language(const bilingual_label& label, int language) {
    return language == 2 ? label.english : label.japanese;
}

// A row's position is the time step's number, so the order matters. time_step_name takes its upper
// bound from the table's size, and a row added at the end needs no other change here.
constexpr bilingual_label time_step_names[] = {
    {"１０秒", "10 sec."},  {"１分", "1 min."},       {"１０分", "10 min."}, {"１時間", "1 hour"},
    {"１日", "1 day"},      {"１週間", "1 week"},     {"１ヶ月", "1 month"}, {"１年", "1 year"},
    {"１０年", "10 years"}, {"１００年", "100 years"}};

// Shown on the version panel.
constexpr const char* version_number = "1.1.0";

}  // namespace

std::string fps_text(float frames_per_second) {
    return format("fps = %2.1f", static_cast<double>(frames_per_second));
}

float date_overlay_alpha(bool space, double view_distance_ly, float base_alpha) {
    if (!space) return base_alpha;
    // Written as a negated comparison so that a NaN distance also gives -1. At exactly 20 light
    // years the result is 0, not -1. In between the fade is linear: at 11 the factor is 1 - 9/18 =
    // 0.5, half the base alpha.
    if (!(view_distance_ly <= 20)) return -1;
    if (view_distance_ly > 2)
        return static_cast<float>(base_alpha * (1 - (view_distance_ly - 2) / 18));
    return base_alpha;
}

calendar_time local_calendar_time(double julian_date, double hours_east) {
    // Julian dates count days, so 9 hours east adds 0.375. Shifting before the split into fields
    // lets the day, month and year roll over by themselves at local midnight.
    return calendar_from_julian_date(julian_date + hours_east / 24);
}

std::string english_date_text(const calendar_time& t, bool real_time) {
    // A month outside 1..12 is shown as Jan, which keeps the index inside month_names.
    const int month = t.month >= 1 && t.month <= 12 ? t.month : 1;
    const char* name = month_names[month - 1];
    // The cast drops the fraction of the second: 59.9 is shown as 59 and is not rounded up to 60.
    if (real_time)
        return format("%3s %02d, %4d   %02d:%02d:%02d", name, t.day, static_cast<int>(t.year),
                      t.hour, t.minute, static_cast<int>(t.second));
    return format("%3s %02d, %4d   %02d:%02d", name, t.day, static_cast<int>(t.year), t.hour,
                  t.minute);
}

japanese_date_fields japanese_date_text(const calendar_time& t, bool real_time) {
    japanese_date_fields f;
    // The {kanji|reading} groups hold no percent sign, so format passes them through unchanged.
    // The widths pad with spaces, so year 800 starts with one blank. Unlike the English date, the
    // month is printed as it comes.
    f.year = format("%4d{年|ねん}", static_cast<int>(t.year));
    f.month = format("%2d{月|がつ}", t.month);
    f.day = format("%2d{日|にち}", t.day);
    f.time = format("%02d:%02d", t.hour, t.minute);
    if (real_time) f.seconds = format(":%02d", static_cast<int>(t.second));
    return f;
}

std::string time_step_name(int index, int language) {
    if (index < 0 || index >= static_cast<int>(std::size(time_step_names))) return {};
    return in_language(time_step_names[index], language);
}

std::string step_indicator_text(int kind, int time_step, float eye_separation_cm, int language) {
    if (kind == 1) return time_step_name(time_step, language);
    if (kind == 2) return format("%2.1f cm", static_cast<double>(eye_separation_cm));
    return {};
}

std::string version_line() {
    return format("Version %s", version_number);
}

std::vector<std::string> catalogue_size_lines(long long stars, long long nearby_galaxies,
                                              long long distant_galaxies) {
    return {format("%lld Stars", stars), format("%lld Nearby Galaxies", nearby_galaxies),
            format("%lld Distant Galaxies", distant_galaxies)};
}

std::vector<std::string> debug_info_lines(float l_ref, double julian_date, double view_distance_pc,
                                          int client_width, int client_height) {
    // A distance of zero or below has no logarithm, so 0 is shown, the same as for 1 pc; 100 pc
    // gives 2. The brightness reference is treated the same way.
    const double log_scale = view_distance_pc > 0 ? std::log10(view_distance_pc) : 0.0;
    // The log of the brightness reference, next to the log of the distance it follows.
    const double log_l_ref = l_ref > 0 ? std::log10(static_cast<double>(l_ref)) : 0.0;
    // Six decimals of a day resolve about 0.09 seconds in the Julian date.
    return {format("L_ref = %.2e", static_cast<double>(l_ref)),
            format("Julian Date = %lf", julian_date), format("Scale = %.3le pc", view_distance_pc),
            format("Log Scale = %.3le  Log L_r_e_f = %.3le", log_scale, log_l_ref),
            format("Window size = (%d,%d)", client_width, client_height)};
}

// Gives four lines in either mode: the two positions in metres, then distance and orientation in
// space, or view angle and view direction on the ground.
std::vector<std::string> view_info_lines(const view_info_input& in) {
    const double k = km_per_parsec * 1000.0;  // metres
    const int lang = in.language;
    std::vector<std::string> lines;
    lines.push_back(format("%s : (%.2le %.2le %.2le)", in_language(viewpoint_label, lang),
                           in.camera_pc.x * k, in.camera_pc.y * k, in.camera_pc.z * k));
    lines.push_back(format("%s : (%.2le %.2le %.2le)", in_language(target_label, lang),
                           in.anchor_pc.x * k, in.anchor_pc.y * k, in.anchor_pc.z * k));
    if (in.space) {
        const double dx = in.anchor_pc.x - in.camera_pc.x, dy = in.anchor_pc.y - in.camera_pc.y,
                     dz = in.anchor_pc.z - in.camera_pc.z;
        const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
        const double ly = d * light_years_per_parsec;
        // The unit in brackets changes at one light year, and exactly 1 still counts as AU. Half a
        // light year is therefore shown as about 3.2e+04 AU.
        if (ly > 1)
            lines.push_back(format("%s : %.1le m   (%.1le %s)", in_language(distance_label, lang),
                                   d * k, ly, in_language(light_year_label, lang)));
        else
            lines.push_back(format("%s : %.1le m   (%.1le %s)", in_language(distance_label, lang),
                                   d * k, d * au_per_parsec, in_language(au_label, lang)));
        const quatd& q = in.orientation;
        lines.push_back(format("%s : (%.2le %.2le %.2le %.2le)",
                               in_language(orientation_label, lang), q.w, q.x, q.y, q.z));
    } else {
        lines.push_back(format("%s : %.2lf %s", in_language(view_angle_label, lang),
                               static_cast<double>(in.field_of_view_deg),
                               in_language(degree_label, lang)));
        // Turns an angle counted from the south through the east into a compass azimuth counted
        // from the north through the east. South 0 becomes 180, east 90 stays 90, and west 270
        // becomes -90, which the next step lifts to 270. That single addition is enough for inputs
        // above -180 and up to 540.
        double azimuth = 180.0 - in.surface_azimuth_deg;
        if (azimuth < 0) azimuth += 360;
        const double altitude = in.surface_altitude_deg;
        lines.push_back(
            lang == 2
                ? format("View direction : Azimuth=%.1lfdeg  Altitude=%.1lfdeg", azimuth, altitude)
                : format("視線方向 : 方位角=%.1lf度  高度=%.1lf度", azimuth, altitude));
    }
    return lines;
}

// The header fixes the number of rows. An extra row does not compile, but a missing one leaves a
// row of null pointers at the end, so key_help_row_count must change together with this table.
const key_help_row key_help_rows[key_help_row_count] = {
    {"X", "メニューを開く"},
    {"矢印キー", "視線の方向を変える"},
    {"1 + 矢印キー", "旋回（宇宙空間モードのみ）"},
    {"PAGE UP", "ズームイン"},
    {"PAGE DOWN", "ズームアウト"},
    {"4", "時間を進める"},
    {"3", "時間を戻す"},
    {"Z + 4", "時間刻みを長くする（最大100年）"},
    {"Z + 3", "時間刻みを短くする（最小10秒）"},
    {"A", "ラベルの表示・非表示"},
    {"S", "宇宙へ飛び出す・地上へ着陸する"},
    {"C", "画面をキャプチャする('capture.png')"},
    {"W", "エンドロール、タイトルを表示"},
    {"Q", "ポインタ・モードに移行"},
    {"L", "夜景表示の切り替え"},
};

std::string waiting_caption(const std::string& computer_name) {
    return computer_name + "  接続待機中";
}
