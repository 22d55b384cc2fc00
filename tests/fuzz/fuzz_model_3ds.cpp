// The 3DS reader under libFuzzer: any bytes give a model whose every index lies inside its
// lists, fitted to a finite scale.
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "foundation/model_3ds.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    model_3ds model;
    if (!read_3ds_model_bytes(model, data, size)) return 0;
    for (const object_3ds& o : model.objects) {
        for (const face_3ds& f : o.faces)
            for (int c = 0; c < 3; ++c) {
                if (f.vertex[c] < 0 || static_cast<std::size_t>(f.vertex[c]) >= o.vertices.size())
                    std::abort();
                if (f.normal[c] >= static_cast<int>(o.normals.size())) std::abort();
            }
        for (const material_group_3ds& g : o.material_groups) {
            if (g.material < 0 || static_cast<std::size_t>(g.material) > model.materials.size())
                std::abort();
            for (const std::uint16_t f : g.faces)
                if (f >= o.faces.size()) std::abort();
        }
    }
    fit_model_3ds(model, 1.0f);
    if (!std::isfinite(model.scale)) std::abort();
    return 0;
}
