#include "arena/touchpad.h"

#include "arena/player.h"
#include "art/arena_sprites.h"

namespace quorvex {

Num knob_travel(const AppState& app) { return 56 * app.controlscale; }

// ---- ctrlspawner

void ctrlspawner::create() {
    // A replay steers itself; a pad under the viewer's finger would only get in the way.
    if (app().replaying.on()) destroy();
}

void ctrlspawner::mouse_pressed() {
    if (app().tilt.on()) return;
    const InputFrame& in = input();
    if (in.is_held(Key::w) || in.is_held(Key::a) || in.is_held(Key::s) || in.is_held(Key::d)) return;
    if (world().exists<menuingame>() && run().mouseovermenu.on()) return;
    // One pad at a time, even if a release went missing between two presses.
    world().each<backpad>([](backpad& b) { b.destroy(); });
    world().each<toppad>([](toppad& t) { t.destroy(); });
    world().create<backpad>(world().mouse_x(), world().mouse_y());
    world().create<toppad>(world().mouse_x(), world().mouse_y());
}

void ctrlspawner::mouse_released() {
    world().each<backpad>([](backpad& b) { b.destroy(); });
    world().each<toppad>([](toppad& t) { t.destroy(); });
    if (player* ship = world().first<player>()) {
        ship->speed = 0;
        ship->direction = 0;
    }
}

// ---- backpad

void backpad::create() {
    sprite_index = &sprites::backpad;
    image_speed = 0;
    depth = -900;
    xsavepos = x - world().view.x;
    ysavepos = y - world().view.y;
    image_alpha = 1;
    image_xscale = app().controlscale;
    image_yscale = app().controlscale;
}

void backpad::step() {
    const ViewRect& v = world().view;
    x = v.x + xsavepos;
    y = v.y + ysavepos;
    // A pad put down at the edge of the screen would leave no room to push the knob that
    // way, so it slides inward; the new offsets show at the next step.
    const Num margin = 120 * app().controlscale;
    if (xsavepos > v.w - margin) xsavepos -= 8;
    if (xsavepos < margin) xsavepos += 8;
    if (ysavepos > v.h - margin) ysavepos -= 8;
    if (ysavepos < margin) ysavepos += 8;
}

// ---- toppad

void toppad::create() {
    sprite_index = &sprites::toppad;
    image_speed = 0;
    depth = -901;
    image_alpha = 1;
    image_xscale = app().controlscale;
    image_yscale = app().controlscale;
}

void toppad::step() {
    const backpad* base = world().first<backpad>();
    if (!base) return;
    const Num mx = world().mouse_x(), my = world().mouse_y();
    const Num travel = knob_travel(app());
    if (point_distance(base->x, base->y, mx, my) < travel) {
        x = mx;
        y = my;
    } else {
        const Num toward = point_direction(base->x, base->y, mx, my);
        x = base->x + lengthdir_x(travel, toward);
        y = base->y + lengthdir_y(travel, toward);
    }
}

// ---- menuingame

void menuingame::create() {
    sprite_index = &sprites::menuingame;
    pointer_events = true;
    depth = -1000;  // in front of the pause overlay
    touched = 0;
    image_speed = 0;
    image_index = 0;
}

void menuingame::begin_step() {
    // Pinned to the screen: the pointer test of this frame sees it where it is drawn.
    x = world().view.x + view_x;
    y = world().view.y + view_y;
}

void menuingame::step() {
    if (!run().pause.on()) {
        destroy();
        run().mouseovermenu = 0;
    }
}

void menuingame::mouse_pressed_on() {
    touched = 1;
    run().mouseovermenu = 1;
    image_index = 1;
    run().pause = 1;
}

void menuingame::mouse_leave() {
    touched = 0;
    run().mouseovermenu = 0;
    image_index = 0;
}

void menuingame::mouse_released_on() {
    if (!touched.on()) return;
    run().pause = 0;
    // Leaving a playback for the menu ends it: the next run there is the player's own.
    app().replaying = 0;
    world().goto_screen(Screen::menu);
}

// ---- menuingamespawner

void menuingamespawner::end_step() {
    if (run().pause.on() && !world().exists<menuingame>())
        world().create<menuingame>(world().view.x + menuingame::view_x, world().view.y + menuingame::view_y);
}

}  // namespace quorvex
