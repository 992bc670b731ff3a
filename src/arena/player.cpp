#include "arena/player.h"

#include <algorithm>
#include <cmath>

#include "arena/killer.h"
#include "arena/packiller.h"
#include "arena/touchpad.h"
#include "arena/trail.h"
#include "art/sprites.h"
#include "shared/mode_table.h"
#include "shared/replay_record.h"

namespace quorvex {

void player::create() {
    sprite_index = &sprites::player;
    depth = 0;
    xval = 0;
    yval = 0;
    run().stepx = 1;
    run().stepy = 1;
    image_speed = 0;
    image_index = 1;
    dietimer = 90;
    died = 0;
    run().mouseovermenu = 0;
    ghost = 0;
    touched = 0;
    collides_with<killer>();
    collides_with<packiller>();

    xPos.fill(x);
    yPos.fill(y);

    if (app().replaying.on()) {
        app().replay.close();
        const ModeInfo& mode = mode_info(run().mode);
        // A board entry's run plays from its download, from the start at every playback.
        if (app().boardreplay)
            app().replay = app().boardreplay();
        else
            app().replay = world().storage().open_read(app().replayrecent.on() ? mode.lastreplay : mode.bestreplay);
    }
    follow_with_view();
}

void player::begin_step() {
    if (speed > 3 && run().chaintimer < 1) world().create<trail>(x, y, image_angle);
    if (died.on()) run().pause = 0;
    if (!run().pause.on() && run().chaintimer > 0) {
        if (ghost == 2) {
            world().create<ghostplayer>(x, y, *this);
            ghost = 0;
        } else {
            ghost += 1;
        }
    }
}

// Wherever the ship would leave for "the mode's game-over screen".
// In Rush the ship only leaves once the clock has run out.
void player::go_to_gameover() {
    if (run().mode == Mode::rush && !run().timeup.on()) return;
    world().goto_screen(mode_info(run().mode).results);
}

void player::no_key() {
    if (app().replaying.on()) return;
    speed = 0;
    if (touched.on()) run().pause = (died.on() && run().mode == Mode::rush) ? 0 : 1;
}

void player::key_released(Key k) {
    if (k == Key::escape) {
        if (app().replaying.on()) {
            app().replaying = 0;
            world().goto_screen(playback_home(app()));
        } else if (!run().pause.on()) {
            run().pause = 1;
        } else {
            world().goto_screen(Screen::menu);
        }
    } else if (k == Key::backspace) {
        run().pause = 1;
    }
}

void player::mouse_held() {
    if (!run().mouseovermenu.on()) run().pause = 0;
}

void player::mouse_pressed() {
    touched = app().tilt.on() ? (touched.on() ? 0 : 1) : 1;
    if (died.on()) go_to_gameover();
}

void player::read_replay_record() {
    ReplayRead read = quorvex::read_replay_record(app().replay.reading());
    // A record no ship can make ends the playback as the end of the file does: a file
    // made by hand (a ship flown through the wall, a walk that jumps to the bombs) shows
    // and scores nothing beyond it.
    if (read.outcome == ReplayRead::Outcome::taken && !makeable(read.record)) read = {{}, ReplayRead::Outcome::refused};
    playback_ = read.record;
    if (read.outcome == ReplayRead::Outcome::refused) refusedrecord = 1;
    image_angle = playback_.image_angle;
    direction = playback_.direction;
    speed = playback_.speed;
    run().stepx = playback_.stepx;
    run().stepy = playback_.stepy;
}

// Gamepad A, then Start, then a held pad's and a dead ship's undoing of the pause, all
// before any kind steps: the whole of the frame's step phase sees one pause, and a frame
// is either paused or not, as a replay (which holds no paused frame) plays it. Read in the
// ship's step, a Start, or a key's pause that a dead ship takes back, came after the run
// controllers and the Pacifism spawners had stepped the other way: the chain window, the
// orb clock and the Rush clock drifted from the run.
void player::end_of_input() {
    // Another window took the keyboard: the run pauses as Backspace would pause it, and
    // waits for the player to come back.
    if (input().focus_lost) run().pause = 1;
    const int pad = app().gpi.whole();
    if (input().pad_released(pad, PadButton::a)) {
        // Two rules, each with its own request: dead and paused, the later one (the
        // game-over screen) wins, so the run still meets the records.
        if (run().pause.on()) world().goto_screen(Screen::menu);
        if (died.on()) go_to_gameover();
    }
    if (input().pad_pressed(pad, PadButton::start)) run().pause = run().pause.on() ? 0 : 1;
    // A held touch pad flies a live ship, and its step takes back any pause: taken back
    // here, the walk (which the step advances before it reads the pad) and the recorder
    // see the same frame, and the recorded walk moves on in every record.
    if (!died.on() && input().pointer_held && world().first<toppad>()) run().pause = 0;
    if (died.on()) run().pause = 0;
}

void player::step() {
    if (app().replaying.on()) {
        if (!run().pause.on()) read_replay_record();
        // A 0 where the walk should be: the recorded run is over.
        if (run().stepx == 0) world().goto_screen(mode_info(run().mode).results);
    } else if (!run().pause.on()) {
        walk_advance(run(), world().random);
    }

    // Touch pad: the knob's offset from the base is the ship's speed and heading.
    const toppad* knob = world().first<toppad>();
    const backpad* base = world().first<backpad>();
    Num d = 0;
    if (knob && base) d = point_distance(base->x, base->y, knob->x, knob->y);
    if (knob && input().pointer_held) {
        if (!died.on()) {
            run().pause = 0;
            speed = round_fixed(d / (56 * app().controlscale) * 7, 2);
        } else {
            speed = 0;
        }
        if (round_fixed(d, 2) > 2 && base)
            direction = round_fixed(point_direction(base->x, base->y, knob->x, knob->y), 2);
    }
    if (died.on()) run().pause = 0;

    border_rule();
    if (!run().pause.on() && knob && base && d > 2)
        image_angle = point_direction(base->x, base->y, knob->x, knob->y);

    direction = round_even(direction);
    speed = round_even(speed);
    image_angle = round_even(image_angle);

    // The trail the hazards chase is kept in play time: a pause neither shortens it (the
    // hazards would find the ship's present place when play resumes) nor has a replay,
    // which holds no paused frame, steer the hazards elsewhere than they went in the run.
    if (!run().pause.on()) {
        xPos[history - 1] = x;
        yPos[history - 1] = y;
        for (int k = 0; k < history - 1; ++k) {
            xPos[static_cast<std::size_t>(k)] = xPos[static_cast<std::size_t>(k) + 1];
            yPos[static_cast<std::size_t>(k)] = yPos[static_cast<std::size_t>(k) + 1];
        }
    }

    const PlatformKind kind = platform();
    const bool stick_kind = kind != PlatformKind::macos && kind != PlatformKind::linux;
    if (app().tilt.on()) {
        if (stick_kind) {
            stick_steering();
        } else {
            // The desktop builds without a stick rule of their own steer by the stick and
            // by the keyboard together.
            stick_steering();
            keyboard_steering();
        }
        border_rule();
    }

    if (!knob && !app().tilt.on() &&
        (is_desktop(kind) || kind == PlatformKind::storeapp)) {
        // Keyboard turning: at most 30 degrees a frame toward the keys' heading.
        const int dx = int(input().is_held(Key::d)) - int(input().is_held(Key::a));
        const int dy = int(input().is_held(Key::s)) - int(input().is_held(Key::w));
        Num wanted = image_angle;
        if (dx != 0 || dy != 0) wanted = point_direction(0, 0, dx, dy);
        image_angle += clamp_num(angle_difference(wanted, image_angle), -30, 30);
    }

    // A record holds what the recorded step left, after its border rule, its rounding and
    // its steering: the stick's fractions went unrounded into that frame's motion. Moving
    // by the record as it stands, and not by the record rounded again, is what makes the
    // playback fly the recorded path; a stick or key touched while watching changes nothing.
    // A pause holds the ship where it is: no record is read, and a ship that drifted on at
    // its last speed would take up the next record in the wrong place.
    if (app().replaying.on()) {
        if (run().pause.on()) {
            speed = 0;
        } else {
            image_angle = playback_.image_angle;
            direction = playback_.direction;
            speed = playback_.speed;
        }
    }
}

void player::stick_steering() {
    if (died.on() || run().pause.on()) return;
    const GamepadState& pad = input().pad(app().gpi.whole());
    xval = std::fabs(pad.left_y);
    yval = std::fabs(pad.left_x);
    if (xval > 0.2 || yval > 0.2) {
        const Num larger = xval > yval ? xval : yval;
        speed = 28 * min_num(larger, 0.25);
        direction = point_direction(0, 0, pad.left_x, pad.left_y);
        image_angle = direction;
    }
}

void player::keyboard_steering() {
    if (died.on()) return;
    if (run().pause.on()) {
        // Held keys keep their speed from frame to frame; a pause holds the ship still
        // whatever is held, and the keys fly it again once the pause ends.
        speed = 0;
        return;
    }
    const InputFrame& in = input();
    const bool right = in.is_held(Key::d) || in.is_held(Key::right);
    const bool left = in.is_held(Key::a) || in.is_held(Key::left);
    const bool up = in.is_held(Key::w) || in.is_held(Key::up);
    const bool down = in.is_held(Key::s) || in.is_held(Key::down);
    if (!(right || left || up || down)) return;
    const int dx = int(right) - int(left);
    const int dy = int(down) - int(up);
    if (dx == 0 && dy == 0) {
        // Opposite keys cancel: the ship holds still rather than drift on.
        speed = 0;
        return;
    }
    speed = 7;
    direction = point_direction(0, 0, dx, dy);
    image_angle = direction;
}

bool player::makeable(const ReplayRecord& r) const {
    // Every steering gives at most 7 pixels a frame (the pad's rim, the stick's full
    // deflection, the keys), and the border rule only ever slows it.
    constexpr double fastest = 7;
    if (!(r.direction.raw() >= 0 && r.direction.raw() < 360)) return false;
    if (!(r.speed.raw() >= 0) || r.speed > fastest) return false;
    // What the step leaves has passed the border rule, which leaves its own result as it
    // is; a motion into a wall it would turn was not left by a step here. Standing still,
    // any direction will do.
    Direction d;
    d = r.direction;
    Num s = r.speed;
    bound_by_border(d, s);
    if (s != r.speed || (r.speed > 0 && Num(d) != r.direction)) return false;
    return walk_follows(run().stepx, run().stepy, r.stepx, r.stepy);
}

void player::border_rule() { bound_by_border(direction, speed); }

void player::bound_by_border(Direction& direction, Num& speed) const {
    const Num cx = world().room_width / 2;
    const Num cy = world().room_height / 2;
    auto turn = [&direction, &speed](Num to, Num factor) {
        direction = to;
        speed *= factor;
    };
    if (y <= cy - border_y) {
        const Num d = direction;
        if (d >= 0 && d < 90) turn(0, 1 - d / 90);
        else if (d >= 90 && d < 180) turn(180, 1 - (180 - d) / 90);
    }
    if (y >= cy + border_y) {
        const Num d = direction;
        if (d > 180 && d < 270) turn(180, 1 - (d - 180) / 90);
        else if (d >= 270 && d < 360) turn(0, 1 - (360 - d) / 90);
    }
    if (x <= cx - border_x) {
        const Num d = direction;
        if (d > 90 && d < 180) turn(90, 1 - (d - 90) / 90);
        else if (d >= 180 && d < 270) turn(270, 1 - (270 - d) / 90);
    }
    if (x >= cx + border_x) {
        const Num d = direction;
        if (d > 270 && d < 360) turn(270, 1 - (d - 270) / 90);
        else if (d >= 0 && d < 90) turn(90, 1 - (90 - d) / 90);
    }
}

void player::die(bool always_stop_music) {
    speed = 0;
    image_speed = 0.3;
    died = 1;
    if (!app().soundmute.on()) world().audio().play_sound("death");
    if (always_stop_music || run().mode != Mode::rush) world().audio().stop_music();
}

void player::collision(Instance& other) {
    // A paused frame kills nobody: a replay holds no paused frame, and in the frame a pause
    // begins the hazards have taken their begin-step move while the ship has not yet taken
    // its step, a meeting the playback never sees. The hazard that touches the ship still
    // does so in the first frame of play.
    if (run().pause.on()) return;
    if (const killer* k = other.as<killer>()) {
        if (!died.on() && !k->cankill.on() && !k->givenpoints.on()) die(false);
    } else if (const packiller* p = other.as<packiller>()) {
        if (!died.on() && !p->cankill.on()) die(true);
    }
}

void player::end_step() {
    if (image_index >= 6) {
        image_speed = 0;
        image_index = 6;
    }
    const bool rush = run().mode == Mode::rush;
    if (died.on()) {
        if (!run().pause.on()) dietimer -= 1;
        if (!rush || run().timeup.on()) run().pause = 0;
    }
    if (dietimer <= 0) {
        // A Rush death before the clock runs out costs time, not the run.
        if (rush && !run().timeup.on()) run().rushdeath = 1;
        else world().goto_screen(mode_info(run().mode).results);
    }
    if (!died.on()) {
        if (run().mode == Mode::pacifism) image_index = 1;
        else image_index = run().chaintimer > 0 ? 0 : 1;
    }
    follow_with_view();
}

// The view keeps the ship at its centre, but never shows more than a margin beyond the
// border lines, so the walls of the arena frame the screen when the ship runs along them.
void player::follow_with_view() {
    ViewRect& v = world().view;
    const double cx = world().room_width.raw() / 2, cy = world().room_height.raw() / 2;
    constexpr double margin = 72;
    auto place = [](double centre, double half_range, double size, double at) {
        const double lo = centre - half_range - margin, hi = centre + half_range + margin;
        if (hi - lo <= size) return centre - size / 2;
        return std::clamp(at - size / 2, lo, hi - size);
    };
    v.x = place(cx, border_x, v.w, x.raw());
    v.y = place(cy, border_y, v.h, y.raw());
}

}  // namespace quorvex
