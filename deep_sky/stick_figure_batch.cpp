/*
 * Turns the constellations' stick lines into packed float vertices in two stages. The first
 * resolves HIP numbers to star_table positions and keeps them with a copy of the lines; it is
 * repeated only when a check finds that they no longer hold. The second rebuilds vertices and
 * strip bounds from the kept positions on every call, walking the lines in the order the lookup
 * did.
 */
#include "deep_sky/stick_figure_batch.h"

#include "deep_sky/constellation_view.h"
#include "deep_sky/constellations.h"
#include "deep_sky/star_catalogue.h"

namespace {

bool same_lines(const stick_figure_batch& batch, const std::vector<constellation_record>& list) {
    if (batch.lines.size() != list.size()) return false;
    for (std::size_t c = 0; c < list.size(); ++c)
        if (batch.lines[c] != list[c].stick_lines) return false;
    return true;
}

// Both markers are negative, so e.star >= 0 tests for a real position. An index entry pointing
// past the end of star_table counts as missing, which keeps later reads in bounds.
std::int64_t table_position(std::int32_t hip) {
    if (hip == omega_centauri_stick_point) return stick_figure_batch::omega_centauri;
    const auto found = hip_index.find(hip);
    if (found == hip_index.end() || found->second >= star_table.size())
        return stick_figure_batch::not_in_catalogue;
    return static_cast<std::int64_t>(found->second);
}

void look_up(stick_figure_batch& batch, const std::vector<constellation_record>& list) {
    batch.lines.clear();
    batch.entries.clear();
    for (const constellation_record& c : list) {
        batch.lines.push_back(c.stick_lines);
        for (const std::vector<std::int32_t>& line : c.stick_lines)
            for (const std::int32_t hip : line) batch.entries.push_back({hip, table_position(hip)});
    }
    batch.table = star_table.data();
    batch.table_size = star_table.size();
    batch.index_size = hip_index.size();
    batch.looked_up = true;
}

// Whether the kept positions still answer the lookups: the same table, each kept star still
// the one of its number, and no number that was missing found now.
bool positions_hold(const stick_figure_batch& batch,
                    const std::vector<constellation_record>& list) {
    // These tests must come before the loop below: kept positions were under table_size when
    // looked up, so equal sizes keep its star_table reads in range.
    if (!batch.looked_up || batch.table != star_table.data() ||
        batch.table_size != star_table.size() || batch.index_size != hip_index.size() ||
        !same_lines(batch, list))
        return false;
    for (const stick_figure_batch::entry& e : batch.entries) {
        if (e.star >= 0) {
            if (star_table[static_cast<std::size_t>(e.star)].hip != e.hip) return false;
        } else if (e.star == stick_figure_batch::not_in_catalogue) {
            if (table_position(e.hip) != e.star) return false;
        }
    }
    return true;
}

}  // namespace

void update_stick_figure_batch(stick_figure_batch& batch,
                               const std::vector<constellation_record>& list,
                               const vec3d& camera, double radius, bool in_space) {
    if (!positions_hold(batch, list)) look_up(batch, list);
    batch.xyz.clear();
    batch.first.clear();
    batch.count.clear();
    batch.strips_end.clear();
    std::size_t next = 0;
    for (const std::vector<std::vector<std::int32_t>>& lines : batch.lines) {
        for (const std::vector<std::int32_t>& line : lines) {
            const std::size_t start = batch.xyz.size() / 3;
            for (std::size_t k = 0; k < line.size(); ++k) {
                // next advances for skipped entries too, or later stars would be paired with the
                // wrong entry. A skipped star does not break the strip: A, missing, C leaves a
                // segment from A to C.
                const stick_figure_batch::entry& e = batch.entries[next++];
                if (e.star == stick_figure_batch::not_in_catalogue) continue;
                const star_record* star =
                    e.star >= 0 ? &star_table[static_cast<std::size_t>(e.star)] : nullptr;
                vec3d p;
                if (!stick_figure_vertex(star, camera, radius, in_space, p)) continue;
                batch.xyz.push_back(static_cast<float>(p.x));
                batch.xyz.push_back(static_cast<float>(p.y));
                batch.xyz.push_back(static_cast<float>(p.z));
            }
            // Bounds count vertices, not floats: with 18 floats stored before this line, start is
            // 6. Empty strips are stored as well, so the strips stay in step with the stick lines.
            batch.first.push_back(static_cast<std::int32_t>(start));
            batch.count.push_back(static_cast<std::int32_t>(batch.xyz.size() / 3 - start));
        }
        batch.strips_end.push_back(batch.first.size());
    }
}
