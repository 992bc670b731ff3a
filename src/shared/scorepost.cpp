/*
 * Falls back to one shared do-nothing post, so callers need no null check.
 */
#include "shared/scorepost.h"

#include "core/world.h"

namespace quorvex {

ScorePost& score_post(World& world) {
    static NoScorePost nowhere;
    return world.scorepost ? *world.scorepost : nowhere;
}

}  // namespace quorvex
