/*
 * Owns the in-scene menus and fills them with rows from constant tables. The menus live in two
 * fixed arrays, one per class, and are reached by menu number through in_scene_menu and
 * in_scene_option_menu; child rows hold pointers into these arrays. build_menu_tree fills
 * everything once, starting with the Main Menu, whose rows depend on the program, the
 * configuration and the media lists, and which can be rebuilt alone by build_main_menu. Media
 * titles and spacecraft names come through the callbacks in menu_lists, which must therefore be
 * set before a build.
 */
#include "presentation/menu_tree.h"

#include <array>
#include <cstddef>
#include <span>

#include "core/configuration.h"
#include "core/display_settings.h"
#include "presentation/media_playback.h"
#include "solar_system/spacecraft.h"

namespace {

// ---- The 35 menus ----

constexpr std::array<bool, in_scene_menu_count> option_menus = [] {
    std::array<bool, in_scene_menu_count> option{};
    // The numbers whose menus are lists of values for one setting; a menu filled by
    // fill_option_menu must be listed here, or in_scene_option_menu returns null for it.
    for (int n : {11, 12, 13, 14, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34}) option[n] = true;
    return option;
}();

// Evaluated at compile time to size the two arrays below: 14 option menus and 21 plain ones.
constexpr int count_of(bool option) {
    int n = 0;
    for (bool o : option_menus) n += o == option;
    return n;
}

// Each menu's place in the array of its class.
constexpr std::array<int, in_scene_menu_count> class_index = [] {
    std::array<int, in_scene_menu_count> index{};
    int plain = 0, option = 0;
    // Both counters run over the menu numbers in order: menu 10 is plain 10, menu 11 is option 0,
    // menu 15 is plain 11 and menu 25 is option 4.
    for (int n = 0; n < in_scene_menu_count; ++n) index[n] = option_menus[n] ? option++ : plain++;
    return index;
}();

// Fixed in size and static, so the menu pointers held by child rows and by the stack stay good
// when a menu is cleared and filled again.
std::array<menu, count_of(false)> plain_menus;
std::array<menu_option, count_of(true)> option_menu_objects;

// Indexed by menu number, so the order must follow the numbering. These are names for the menus,
// not the titles shown: entry 13 is "Stars (targets)" to tell it from entry 20, while its title is
// "Target".
constexpr const char* menu_names[in_scene_menu_count] = {
    "Main Menu",
    "Display Settings",
    "Target",
    "Time",
    "System",
    "Path Settings",
    "Preset",
    "Movies",
    "Images",
    "Audio",
    "3D Chart",
    "Solar System Objects",
    "Spacecraft",
    "Stars (targets)",
    "Extragalactic Objects",
    "Planets",
    "Satellites",
    "Minor Planets",
    "Transneptunian Objects",
    "Constellations",
    "Stars",
    "Shadow of Moon",
    "Trajectory of Spacecraft",
    "Galaxies",
    "Grid",
    "Select Program",
    "Milky Way",
    "Language",
    "Time Step",
    "Mark",
    "Atmosphere",
    "Zoom Rate",
    "Amplification of Topography",
    "Text Size",
    "Landing Mode",
};

// Row of the Virgo check item in the Main Menu as last built, or -1 when the program has no such
// row.
int main_menu_virgo_row = -1;

// ---- Rows ----

enum row_kind { child, command, check };

// child: a = the menu opened; command: a = id, b = argument; check: a = check id.
struct row_spec {
    const char* en;
    const char* ja;
    row_kind kind;
    int a;
    int b = 0;
    // Starting state of a check row; add_row ignores it for the other kinds.
    bool on = false;
};

// One choice of an option menu. The setting id is not stored here because all entries of such a
// menu share it.
struct entry_spec {
    const char* en;
    const char* ja;
    int value;
};

menu& m(int number) {
    return in_scene_menu(number);
}
// The number must be that of an option menu: for a plain one in_scene_option_menu returns null,
// and this dereferences the result.
menu_option& option(int number) {
    return *in_scene_option_menu(number);
}

// The tables list English before Japanese, but the menu's add functions take Japanese first, so
// the texts change places here.
void add_row(menu& target, const row_spec& r) {
    switch (r.kind) {
        case child:
            return target.add_submenu(r.ja, r.en, &m(r.a));
        case command:
            return target.add_command(r.ja, r.en, r.a, r.b);
        case check:
            // A plain check row passes the value 0; rows that choose among values are built by
            // fill_option_menu.
            return target.add_check(r.ja, r.en, r.on, r.a, 0);
    }
}

void fill_menu(int number, const char* ja, const char* en, std::span<const row_spec> rows) {
    menu& target = m(number);
    // Emptied first, so filling a menu a second time replaces its rows instead of adding them
    // again.
    target.clear();
    target.set_titles(ja, en);
    for (const row_spec& r : rows) add_row(target, r);
}

// Check items of one setting id, the row `initial` checked; the selection is left alone.
void fill_option_menu(menu_option& target, const char* ja, const char* en, int setting_id,
                      std::span<const entry_spec> entries, int initial) {
    target.clear();
    target.set_titles(ja, en);
    int row = 0;
    for (const entry_spec& e : entries) {
        // An initial row of -1, as row_of gives for an unlisted value, matches no row and leaves
        // the menu without a mark.
        target.add_check(e.ja, e.en, row == initial, setting_id, e.value);
        ++row;
    }
}

// The row whose value is v, for the mark an option menu starts with; -1 when none has it.
int row_of(std::span<const entry_spec> entries, int v) {
    // Rows and values can differ: in time_steps the value 6 stands in row 5, and the value 5 is
    // not found.
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (entries[i].value == v) return static_cast<int>(i);
    return -1;
}

// ---- The program titles ----

constexpr entry_spec programs[] = {
    {"Hierarchical Structure of the Universe (Digest)", "宇宙の階層構造（ダイジェスト版）", 0},
    {"Hierarchical Structure of the Universe (Junior)", "宇宙の階層構造（ジュニア版）", 1},
    {"Milky Way", "天の川の秘密", 2},
    {"Solar System", "太陽系紀行", 3},
    {"Beyond the Solar System", "太陽系を越えて", 4},
    {"World of Galaxies", "銀河の世界", 5},
    {"Colliding Galaxies", "衝突する銀河", 6},
};

// ---- Menu contents ----

constexpr row_spec display_settings_rows[] = {
    {"Planets", "惑星", child, menu_planets},
    {"Satellites", "衛星", child, menu_satellites},
    {"Minor Planets", "小惑星", child, menu_minor_planets},
    {"Transneptunian Objects", "太陽系外縁天体", child, menu_tnos},
    {"Stars", "恒星", child, menu_stars},
    {"Constellations", "星座", child, menu_constellations},
    {"Trajectory of Spacecraft", "探査機の軌道", child, menu_trajectories},
    {"Milky Way", "天の川", child, menu_milky_way},
    {"Galaxies", "銀河", child, menu_galaxies},
    {"NGC Objects", "NGC天体", check, 53},
    {"Grid", "経緯線", child, menu_grid},
    {"Reset View Angle", "視野角をリセット", command, 8, 0},
    {"Headlight", "ヘッドライト", check, 70},
    {"Surface Pointer", "地表のポインタ", check, 71},
    {"View Info", "視点情報", check, 65, 0, true},
};

// The four child menus all set the same setting, 57; the last row then moves to whichever target
// was chosen.
constexpr row_spec target_rows[] = {
    {"Solar System Objects", "太陽系", child, menu_solar_system_targets},
    {"Spacecraft", "探査機", child, menu_spacecraft_targets},
    {"Stars", "恒星", child, menu_star_targets},
    {"Extragalactic Objects", "銀河系外天体", child, menu_extragalactic_targets},
    {"Go to the Target", "ターゲット付近に移動", command, 6, 0},
};

// Values are rows of the target table.
constexpr entry_spec solar_system_targets[] = {
    {"Sun", "太陽", 1},      {"Mercury", "水星", 2},  {"Venus", "金星", 3},
    {"Earth", "地球", 4},    {"Mars", "火星", 5},     {"Jupiter", "木星", 6},
    {"Saturn", "土星", 7},   {"Uranus", "天王星", 8}, {"Neptune", "海王星", 9},
    {"Pluto", "冥王星", 10}, {"Eris", "エリス", 11},  {"Sedna", "セドナ", 12},
    {"Moon", "月", 13},      {"Io", "イオ", 14},
};
// The values carry on from the list before and run on through the next two (1 to 14, 15 to 19, 20
// to 23, 24 to 29). They must not overlap, since the four menus share one setting id and only the
// value tells the targets apart.
constexpr entry_spec spacecraft_targets[] = {
    {"Pioneer10", "パイオニア１０号", 15}, {"Pioneer11", "パイオニア１１号", 16},
    {"Voyager I", "ボイジャー１号", 17},   {"Voyager II", "ボイジャー２号", 18},
    {"Cassini", "カッシーニ", 19},
};
constexpr entry_spec star_targets[] = {
    {"Alpha Centauri", "アルファ・ケンタウリ", 20},
    {"Sirius", "シリウス", 21},
    {"Pleiades", "すばる", 22},
    {"Castor", "カストル", 23},
};
// "Galaxxy" is the show's own spelling.
constexpr entry_spec extragalactic_targets[] = {
    {"M13", "M13", 24},
    {"Galactic Center", "銀河系中心", 25},
    {"Complete View of Our Galaxxy", "銀河系全景", 26},
    {"Andromeda Galaxy", "アンドロメダ銀河", 27},
    {"Virgo Cluster", "おとめ座銀河団", 28},
    {"Large Scale Structure of the Universe", "宇宙の大規模構造", 29},
};

constexpr row_spec time_rows[] = {
    {"Display Date", "時刻の表示", check, 54},
    {"Set to Present Time", "現在の時刻に設定", command, 7, 0},
    {"Time Step", "進める時間", child, menu_time_step},
    {"Realtime Mode", "実時間モード", check, 56},
};

// Values are time-step indices; the one-week step (5) has no entry.
constexpr entry_spec time_steps[] = {
    {"10 sec", "１０秒", 0}, {"1 min", "１分", 1},      {"10 min", "１０分", 2},
    {"1 hour", "１時間", 3}, {"1 day", "１日", 4},      {"1 month", "１月", 6},
    {"1 year", "１年", 7},   {"10 years", "１０年", 8}, {"100 years", "１００年", 9},
};

// The check rows here start checked, as the last field says; the first three rows lead to option
// menus with settings 60, 58 and 61.
constexpr row_spec system_rows[] = {
    {"Select Program", "番組の選択", child, menu_select_program},
    {"Language", "言語", child, menu_language},
    {"Text Size", "文字サイズ", child, menu_text_size},
    {"FullScreen Mode", "全画面モード", check, 72, 0, true},
    {"Subtitle Mode", "字幕モード", check, 69, 0, true},
    {"Title", "タイトル", check, 62, 0, true},
    {"Version Info", "バージョン情報", check, 63, 0, true},
    {"Debug Info", "デバッグ情報", check, 64, 0, true},
    {"Only Right Eye Image", "右目用映像のみ", check, 66, 0, true},
    {"Exit All", "全終了", command, 1, 0},
};

// Values 0 and 1 both show the menus in Japanese; menu_item_text picks the English text for 2
// alone.
constexpr entry_spec languages[] = {
    {"Japanese with Kana Reading", "日本語（ルビあり）", 0},
    {"Japanese", "日本語（ルビなし）", 1},
    {"English", "英語", 2},
};
constexpr entry_spec text_sizes[] = {
    {"Largest", "最大", 0}, {"Larger", "大", 1},     {"Middle", "中", 2},
    {"Smaller", "小", 3},   {"Smallest", "最小", 4},
};

// The Main Menu offers this menu only when config.movie_enable is set.
constexpr row_spec path_rows[] = {
    {"Path Info", "パス情報", check, 67, 0, true},  {"Play Path", "パスの再生", command, 14, 0},
    {"Save Path", "パスを保存", command, 15, 0},    {"Load Path", "パスの読込", command, 16, 0},
    {"Clear Path", "パスのクリア", command, 17, 0},
};

// Both rows send command 13 and differ in the argument. The Main Menu sends the same command, with
// 0 for the complete view of the Solar System and 2 for the trajectories.
constexpr row_spec preset_rows[] = {
    {"Mars 2003", "火星大接近", command, 13, 1},
    {"Trajectory of Spacecraft", "探査機の軌道", command, 13, 2},
};

// One command for the three charts; the argument tells them apart.
constexpr row_spec chart_rows[] = {
    {"Planets", "太陽系の惑星", command, 12, 0},
    {"Large TNOs", "太陽系外縁天体", command, 12, 1},
    {"Color and Temperature of Stars", "星の色と温度", command, 12, 2},
};

// The ids skip 15, 18, 19 and 20 because those settings have several values: they belong to the
// option menus opened by the Atmosphere, Zoom Rate, Amplification of Topography and Landing Mode
// rows.
constexpr row_spec planets_rows[] = {
    {"Planets", "惑星", check, 11},
    {"Names", "名前", check, 12},
    {"Orbits", "軌道", check, 13},
    {"Axis of Rotation", "自転軸", check, 14},
    {"Atmosphere", "大気", child, menu_atmosphere},
    {"Cloud", "雲", check, 16},
    {"City Lights", "街明かり", check, 17},
    {"Shadow of Moon", "月の影", child, menu_moon_shadow},
    {"Zoom Rate", "拡大率", child, menu_zoom_rate},
    {"Amplification of Topography", "地形の倍率", child, menu_topography},
    {"Landing Mode", "離着陸モード", child, menu_landing_mode},
};

constexpr entry_spec atmosphere_modes[] = {
    {"None", "なし", 0},
    {"Single Scattering", "あり（１回散乱）", 1},
    {"Multiple Scattering", "あり（多重散乱）", 2},
};
constexpr entry_spec zoom_rates[] = {
    {"Real Scale", "等倍", 0},
    {"Zoom 1", "拡大１", 1},
    {"Zoom 2", "拡大２", 2},
    {"Zoom 3", "拡大３", 3},
};
// The values are indices, not factors: "x10" has the value 3, and that is what topography_index is
// compared with when the menu is built.
constexpr entry_spec topography_factors[] = {
    {"Real Scale", "等倍", 0}, {"x2", "２倍", 1},    {"x5", "５倍", 2},
    {"x10", "１０倍", 3},      {"x20", "２０倍", 4},
};
constexpr entry_spec landing_modes[] = {
    {"Horizontal", "地平線モード", 0},
    {"Surface View", "地表観察モード", 1},
};

// Ids 34 and 35 are followed by 36, which the trajectory menu uses for all its rows.
constexpr row_spec moon_shadow_rows[] = {
    {"Display", "表示", check, 34},
    {"Borders of Umbra/Penumbra", "本影・半影の境界線", check, 35},
};
constexpr row_spec satellites_rows[] = {
    {"Display", "表示", check, 21},
    {"Names", "名前", check, 22},
    {"Orbits", "軌道", check, 23},
    {"Selected Satellites Only", "主な衛星のみ", check, 24},
};
constexpr row_spec minor_planets_rows[] = {
    {"Display", "表示", check, 25},
    {"Names", "名前", check, 26},
    {"Orbits", "軌道", check, 27},
    {"Selected Objects Only", "選択した小惑星のみ", check, 28},
};
constexpr row_spec tnos_rows[] = {
    {"Display", "表示", check, 29},
    {"Names", "名前", check, 30},
    {"Orbits", "軌道", check, 31},
    {"Selected Objects Only", "選択した天体のみ", check, 32},
    {"Oort Cloud", "オールトの雲", check, 33},
};
constexpr row_spec constellations_rows[] = {
    {"Names", "星座名", check, 0},
    {"Lines", "星座線", check, 1},
    {"Illustrations", "星座絵", check, 2},
    {"Boundaries", "境界線", check, 3},
};
// Id 10 is missing from the check rows because it is the setting of the Mark menu, whose entries
// are the star marks below.
constexpr row_spec stars_rows[] = {
    {"Display Stars", "星の表示", check, 4},
    {"Proper Name", "固有名", check, 5},
    {"Selected Proper Name", "選択した固有名のみ", check, 6},
    {"Bayer Name", "バイエル名", check, 7},
    {"Flamsteed Number", "フラムスチード番号", check, 8},
    {"HIP Number", "HIP番号", check, 9},
    {"Brighten", "明るくする", command, 2, 0},
    {"Darken", "暗くする", command, 3, 0},
    {"Default Brightness", "標準の明るさ", command, 4, 0},
    {"Mark", "マーク", child, menu_mark},
};
// The Main Menu also opens this menu directly in programs 2 and 4; both ways lead to the same menu
// object, so the mark is shared.
constexpr entry_spec star_marks[] = {
    {"None", "なし", 0},
    {"Binary Stars", "連星系", 1},
    {"Stars with Exoplanets", "系外惑星", 2},
};
constexpr entry_spec milky_way_modes[] = {
    {"None", "なし", 0},
    {"Milky Way", "天の川", 1},
    {"Bright Milky Way", "明るい天の川", 2},
    {"Infrared Milky Way", "赤外線で見た天の川", 3},
};
// The last row has the same setting id, 46, as the Virgo row of the Main Menu in program 5. They
// are separate items, each with its own checked flag.
constexpr row_spec galaxies_rows[] = {
    {"Our Galaxy", "銀河系", check, 41},
    {"Globular Clusters", "球状星団", check, 42},
    {"Nearby Galaxies", "近傍銀河", check, 43},
    {"SDSS Galaxies", "SDSS 銀河", check, 44},
    {"SDSS QSOs", "クエーサー", check, 45},
    {"Mark Galaxies in Virgo Cluster", "おとめ座銀河団をマーク", check, 46},
};
constexpr row_spec grid_rows[] = {
    {"Equatorial Grid", "赤経・赤緯", check, 47},
    {"Ecliptic", "黄道", check, 48},
    {"Horizontal Coordinate", "地平座標", check, 49},
    {"Galactic Coordinate", "銀経・銀緯", check, 50},
    {"Scale Circles", "距離スケール（円）", check, 51},
    {"Scale Squares", "距離スケール（四角）", check, 52},
};

// The three media menus: one command per list entry, its title in both languages.
void build_media_menu(int number, int list, const char* ja, const char* en, int command_id) {
    menu& target = m(number);
    target.clear();
    target.set_titles(ja, en);
    // A callback that is not set counts as an empty list. The menu then has no rows, and
    // build_main_menu leaves it out.
    const int count = menu_lists.media_count ? menu_lists.media_count(list) : 0;
    for (int i = 0; i < count; ++i) {
        const std::string title = menu_lists.media_title ? menu_lists.media_title(list, i) : "";
        // The argument is the entry's position in its list, so the rows fit the list as it was at
        // the time of the build.
        target.add_command(title, title, command_id, i);
    }
}

void build_media_menus() {
    // The second argument is the list number given to the callbacks, the last the command its rows
    // send: lists 0, 1 and 2 go with commands 9, 10 and 11.
    build_media_menu(menu_movies, 0, "ムービー", "Movies", 9);
    build_media_menu(menu_images, 1, "画像", "Images", 10);
    build_media_menu(menu_audio, 2, "音声", "Audio", 11);
}

void build_trajectory_menu() {
    menu& target = m(menu_trajectories);
    target.clear();
    target.set_titles("軌道の表示", "Trajectory of Spacecraft");
    // Rows only for the spacecraft the table holds.
    for (int k = 0; k < spacecraft_count; ++k) {
        std::string english, japanese;
        // The value is k and not the row number: if spacecraft 1 has no name, row 1 carries the
        // value 2. Code that looks for a spacecraft's row must compare values.
        if (menu_lists.spacecraft_name && menu_lists.spacecraft_name(k, english, japanese))
            target.add_check(japanese, english, false, 36, k);
    }
}

bool in(int program, std::initializer_list<int> programs_with_row) {
    for (int p : programs_with_row)
        if (p == program) return true;
    return false;
}

}  // namespace

menu& in_scene_menu(int number) {
    // An out-of-range number gives the Main Menu, so callers get a valid reference whatever they
    // pass.
    if (number < 0 || number >= in_scene_menu_count) number = menu_main;
    const std::size_t i = static_cast<std::size_t>(class_index[number]);
    if (option_menus[number]) return option_menu_objects[i];
    return plain_menus[i];
}

menu_option* in_scene_option_menu(int number) {
    // Null tells the caller that the number is out of range or belongs to a plain menu; there is
    // no fallback as in in_scene_menu.
    if (number < 0 || number >= in_scene_menu_count || !option_menus[number]) return nullptr;
    return &option_menu_objects[static_cast<std::size_t>(class_index[number])];
}

const char* in_scene_menu_name(int number) {
    if (number < 0 || number >= in_scene_menu_count) return "";
    return menu_names[number];
}

menu_list_sources default_menu_list_sources() {
    menu_list_sources s;
    s.media_count = media_list_size;
    s.media_title = [](int list, int index) {
        std::string title, caption;
        int kind = 0;
        // An entry that cannot be read gives an empty title. Its row is still added, which keeps
        // row numbers and list positions equal.
        if (!media_list_entry(list, index, title, caption, kind)) return std::string();
        return title;
    };
    s.spacecraft_name = [](int k, std::string& english, std::string& japanese) {
        // Returning false makes build_trajectory_menu skip the spacecraft; the two strings are
        // then left as they were.
        if (k < 0 || k >= spacecraft_count) return false;
        const spacecraft_name_pair names = spacecraft_names(k);
        english = names.english;
        japanese = names.japanese;
        return true;
    };
    return s;
}

// Read each time a menu is built, so a replaced callback shows up at the next build and not in
// rows already there.
menu_list_sources menu_lists = default_menu_list_sources();

const char* program_title_en(int program) {
    // The title is found by position, so the rows of programs must stay in the order of their
    // values, from 0 up.
    if (program < 0 || program >= program_count) return "";
    return programs[program].en;
}
const char* program_title_ja(int program) {
    if (program < 0 || program >= program_count) return "";
    return programs[program].ja;
}

// Good until the next build_main_menu, which may move the row or drop it; check for -1 before
// using it as an index.
int virgo_check_index() {
    return main_menu_virgo_row;
}

void build_main_menu() {
    // Must come first: the size tests below decide from the freshly filled media menus whether
    // each gets a row.
    build_media_menus();
    menu& main = m(menu_main);
    // Destroys the old items, so a pointer to a Main Menu item must not be kept across a call.
    main.clear();
    main.set_titles("メインメニュー", "Main Menu");
    // Read once, so that all the rows below are chosen for the same program even if the setting
    // changes meanwhile.
    const int p = settings.presentation_program.load();
    if (m(menu_movies).size() > 0) main.add_submenu("ムービー", "Movies", &m(menu_movies));
    if (m(menu_images).size() > 0) main.add_submenu("画像", "Images", &m(menu_images));
    if (m(menu_audio).size() > 0) main.add_submenu("音声", "Audio", &m(menu_audio));
    main.add_submenu("３Ｄチャート", "3D Chart", &m(menu_chart));
    main.add_submenu("表示設定", "Display Settings", &m(menu_display_settings));
    if (p == 2) {
        main.add_command("明るい天の川を表示", "Bright Milky Way", 20, 0);
        main.add_command("天の川を表示", "Milky Way", 19, 0);
    }
    if (in(p, {2, 4})) main.add_submenu("星のマーク", "Mark Stars", &m(menu_mark));
    // Reset on every build, so that leaving program 5 does not keep the old row number.
    main_menu_virgo_row = -1;
    if (p == 5) {
        // The size before adding is the index the new row will get: 2 without media menus, 5 when
        // all three have rows.
        main_menu_virgo_row = main.size();
        main.add_check("おとめ座銀河団をマーク", "Mark Virgo Cluster", false, 46, 0);
    }
    main.add_submenu("ターゲット", "Target", &m(menu_target));
    main.add_command("ターゲット付近に移動", "Move to the target", 6, 0);
    if (p == 3) main.add_submenu("太陽系の天体", "Solar System", &m(menu_solar_system_targets));
    // The rows with command 18 differ in the argument: 0 Earth, 1 Cassini, 2 Pleiades, 3 M13, 4
    // Galactic Center, 5 Virgo Cluster.
    main.add_command("地球へ", "Go to Earth", 18, 0);
    if (in(p, {0, 1, 2, 3, 4}))
        main.add_command("太陽系全景へ", "Complete View of Solar System", 13, 0);
    if (in(p, {0, 1, 2})) main.add_command("すばるへ", "Go to Pleiades", 18, 2);
    if (in(p, {2, 4})) main.add_command("M13へ", "Go to M13", 18, 3);
    if (p == 2) main.add_command("銀河系中心へ", "Go to Galactic Center", 18, 4);
    if (p == 3) main.add_command("カッシーニへ", "Go to Cassini", 18, 1);
    if (p == 4) {
        main.add_submenu("探査機へ", "Go to Spacecraft", &m(menu_spacecraft_targets));
        main.add_command("探査機の軌道を見る", "Display Trajectory of Spacecraft", 13, 2);
    }
    if (p == 5) main.add_command("おとめ座銀河団へ", "Go to Virgo Cluster", 18, 5);
    // The landing site's names are the arguments, never a format.
    main.add_command(config.landing_name_j + "へ着陸", "Landing on " + config.landing_name_e, 5, 0);
    main.add_submenu("時刻", "Time", &m(menu_time));
    if (config.movie_enable) main.add_submenu("パス設定", "Set Path", &m(menu_path_settings));
    if (config.menu.system_menu) main.add_submenu("システム", "System", &m(menu_system));
    // Some rows are added in every program, so this is a valid row. A rebuild while the menu is
    // open moves the cursor here, to the last row.
    main.cursor = main.size() - 1;
}

void build_menu_tree() {
    // Child rows store just the address of their menu, so the Main Menu can be built before the
    // menus it opens are filled.
    build_main_menu();
    fill_menu(menu_display_settings, "表示設定", "Display Settings", display_settings_rows);
    fill_menu(menu_target, "ターゲット", "Target", target_rows);
    fill_option_menu(option(menu_solar_system_targets), "ターゲット", "Target", 57,
                     solar_system_targets, 0);
    fill_option_menu(option(menu_spacecraft_targets), "ターゲット", "Target", 57,
                     spacecraft_targets, 0);
    fill_option_menu(option(menu_star_targets), "ターゲット", "Target", 57, star_targets, 0);
    fill_option_menu(option(menu_extragalactic_targets), "ターゲット", "Target", 57,
                     extragalactic_targets, 0);
    fill_menu(menu_time, "時刻", "Time", time_rows);
    fill_menu(menu_preset, "プリセット", "Preset", preset_rows);
    fill_menu(menu_system, "システム設定", "System", system_rows);
    fill_option_menu(option(menu_select_program), "番組選択", "Select Program", 60, programs, 0);
    fill_option_menu(option(menu_text_size), "文字サイズ", "Text Size", 61, text_sizes, 0);
    // "Pass Settings" is the show's own title.
    fill_menu(menu_path_settings, "パス設定", "Pass Settings", path_rows);
    // The media menus were filled with the Main Menu.
    fill_menu(menu_chart, "３Ｄチャート", "3D Chart", chart_rows);
    fill_menu(menu_constellations, "星座", "Constellations", constellations_rows);
    fill_menu(menu_stars, "恒星", "Stars", stars_rows);
    // Where a setting holds the current choice, row_of turns its value into the row to mark; menus
    // given a plain 0 start with the first row marked.
    fill_option_menu(option(menu_mark), "マーク", "Mark", 10, star_marks,
                     row_of(star_marks, settings.star_mark_mode.load()));
    fill_menu(menu_planets, "惑星", "Planets", planets_rows);
    fill_menu(menu_satellites, "衛星", "Satellites", satellites_rows);
    fill_menu(menu_minor_planets, "小惑星", "Minor Planets", minor_planets_rows);
    fill_menu(menu_tnos, "太陽系外縁天体", "Transneptunian Objects", tnos_rows);
    fill_option_menu(option(menu_landing_mode), "離着陸モード", "Landing Mode", 20, landing_modes,
                     0);
    fill_option_menu(option(menu_atmosphere), "大気", "Atmosphere", 15, atmosphere_modes,
                     row_of(atmosphere_modes, settings.atmosphere_mode.load()));
    fill_menu(menu_moon_shadow, "月の影", "Shadow of Moon", moon_shadow_rows);
    fill_option_menu(option(menu_zoom_rate), "拡大率", "Zoom Rate", 18, zoom_rates,
                     row_of(zoom_rates, settings.magnification_index.load()));
    fill_option_menu(option(menu_topography), "地形の倍率", "Amplification of Topography", 19,
                     topography_factors,
                     row_of(topography_factors, settings.topography_index.load()));
    build_trajectory_menu();
    fill_option_menu(option(menu_milky_way), "天の川", "Milky Way", 38, milky_way_modes,
                     row_of(milky_way_modes, settings.milky_way_mode.load()));
    fill_menu(menu_galaxies, "銀河", "Galaxy", galaxies_rows);
    fill_menu(menu_grid, "経緯線・スケール", "Grid/Scale", grid_rows);
    // With the one-week step in force row_of returns -1 and no row is marked.
    fill_option_menu(option(menu_time_step), "進める時間", "Time Step", 55, time_steps,
                     row_of(time_steps, settings.time_step.load()));
    // The starting mark comes from the configuration here, not from settings as in the menus
    // above.
    fill_option_menu(option(menu_language), "言語の選択", "Language", 58, languages,
                     row_of(languages, config.ui_language));
}
