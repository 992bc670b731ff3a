/*
 * Ends an instance, starts its path and draws it; ending only sets flags and frees nothing, so a
 * handler can destroy its own instance and still finish.
 */
#include "core/instance.h"

#include <cmath>

#include "core/world.h"

namespace quorvex {

KindId next_kind_id() {
    static KindId next = 0;
    return next++;
}

void Instance::destroy() {
    if (!alive_) return;
    alive_ = false;
    world_->live_handlers_[place_] = 0;
    world_->dirty_ = true;
}

void Instance::path_start(const Path& p, Num speed_, bool from_start) {
    path = &p;
    path_speed = speed_;
    // Without this the position carries on, yet the path's origin still moves here.
    if (from_start) path_position = 0;
    path_xstart = x;
    path_ystart = y;
}

int Instance::frame() const {
    const int n = frame_count();
    const int f = static_cast<int>(std::floor(image_index.raw()));
    // A negative remainder is lifted into range: -1 of 4 frames gives 3.
    return ((f % n) + n) % n;
}

void Instance::draw_self(Canvas& canvas) const {
    if (!sprite_index) return;
    canvas.sprite(*sprite_index, frame(), x.raw(), y.raw(), image_xscale.raw(), image_yscale.raw(),
                  image_angle.raw(), image_blend, image_alpha.raw());
}

}  // namespace quorvex
