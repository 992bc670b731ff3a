#include "arena/killer.h"

#include "art/sprites.h"

namespace quorvex {

void killer::create() {
    sprite_index = &sprites::killer;
    image_speed = 0;
    depth = 10;
}

}  // namespace quorvex
