#include "pilot.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "arena/bomb.h"
#include "arena/killer.h"
#include "arena/multiplier.h"
#include "arena/player.h"
#include "frontend/screens.h"
#include "platform/headless.h"
#include "platform/posix/file_storage.h"
#include "shared/mode_table.h"

namespace quorvex {
namespace {

constexpr double deg = std::numbers::pi / 180;

// The ship's reach in a frame at full stick, and how far ahead the pilot looks. The hazards
// chase where the ship was 13 steps before, so over 14 frames their goals are all known.
constexpr double ship_speed = 7;
constexpr int horizon = 14;
constexpr int headings = 32;

// Contact distances, centre to centre: the ship's triangle reaches 15.6 pixels from its
// middle, a hazard's circle up to 9.4 at its widest wobble, a bomb's 10.
constexpr double hit_reach = 27;
constexpr double bomb_reach = 20;
constexpr double pickup_reach = 55;  // the pull's 30-pixel gap plus both boxes

// The arena's border lines, where the ship turns to run along the wall.
constexpr double centre_x = 1040, centre_y = 656;
constexpr double left_line = centre_x - player::border_x, right_line = centre_x + player::border_x;
constexpr double top_line = centre_y - player::border_y, bottom_line = centre_y + player::border_y;

struct Vec {
    double x = 0, y = 0;
};
double dist2(Vec a, Vec b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }
double dist(Vec a, Vec b) { return std::sqrt(dist2(a, b)); }

// The ship's border rule on a heading and speed, so that a planned path slides along the
// walls as the real one does.
void border(Vec at, double& d, double& s) {
    if (at.y <= top_line) {
        if (d >= 0 && d < 90) { s *= 1 - d / 90; d = 0; }
        else if (d >= 90 && d < 180) { s *= 1 - (180 - d) / 90; d = 180; }
    }
    if (at.y >= bottom_line) {
        if (d > 180 && d < 270) { s *= 1 - (d - 180) / 90; d = 180; }
        else if (d >= 270 && d < 360) { s *= 1 - (360 - d) / 90; d = 0; }
    }
    if (at.x <= left_line) {
        if (d > 90 && d < 180) { s *= 1 - (d - 90) / 90; d = 90; }
        else if (d >= 180 && d < 270) { s *= 1 - (270 - d) / 90; d = 270; }
    }
    if (at.x >= right_line) {
        if (d > 270 && d < 360) { s *= 1 - (d - 270) / 90; d = 270; }
        else if (d >= 0 && d < 90) { s *= 1 - (90 - d) / 90; d = 90; }
    }
}

// A hazard as the pilot foresees it over the horizon.
struct Threat {
    std::array<Vec, horizon + 1> at{};
    int armed_from = 0;  // the first frame ahead in which it can kill
    int near_from = 0;   // the first frame ahead in which the ship can come within 75 pixels
};

// What standing nearer to the border lines than `reach_x` (left, right) or `reach_y` (top,
// bottom) costs: along a wall half the ways out are gone, in a corner three quarters.
double wall_cost(Vec s, double reach_x, double reach_y, double weight) {
    const double wx = std::min(s.x - left_line, right_line - s.x);
    const double wy = std::min(s.y - top_line, bottom_line - s.y);
    double cost = 0;
    if (wx < reach_x) cost += weight * (reach_x - wx) * (reach_x - wx);
    if (wy < reach_y) cost += weight * (reach_y - wy) * (reach_y - wy);
    return cost;
}

}  // namespace

// Every frame the pilot tries each of 32 headings at full stick, and standing still, over
// the next 14 frames, and takes the cheapest (when every one of them meets a hazard, it
// tries paths that turn once as well): a contact with an armed hazard costs nearly
// everything, coming close costs by how close, a wall or corner costs for the ways out it
// closes, a bomb set off pays for the hazards its blast would catch, and where the plan
// ends should be clear of the crowd and, once hazards gather, near a bomb.
InputFrame Pilot::steer(World& world) {
    InputFrame in;
    GamepadState& pad = in.pads[0];
    pad.connected = true;
    const player* ship = world.first<player>();
    if (!ship || ship->died.on()) return in;

    const Vec me{ship->x.raw(), ship->y.raw()};
    const double mult = world.run.multiplier.raw();
    const double hazard_speed = mult < 196 ? 4 : mult < 683 ? 5 : 6;
    const bool chain_open = world.run.chaintimer > 0;

    // The hazards near enough to matter within the horizon, moved along their chase; the
    // rest only weigh on where the ship should be heading.
    std::vector<Threat> threats;
    std::vector<Vec> far;
    int living = 0;
    world.each<killer>([&](const killer& k) {
        if (k.givenpoints.on()) return;
        ++living;
        const Vec p{k.x.raw(), k.y.raw()};
        constexpr double relevant = 2 * horizon * ship_speed + 40;
        if (dist2(p, me) > relevant * relevant) {
            far.push_back(p);
            return;
        }
        Threat t;
        t.at[0] = p;
        t.armed_from = static_cast<int>(std::ceil(k.cankill.raw()));
        for (int j = 1; j <= horizon; ++j) {
            const Vec goal{ship->xPos[static_cast<std::size_t>(j)].raw(), ship->yPos[static_cast<std::size_t>(j)].raw()};
            Vec q = t.at[static_cast<std::size_t>(j - 1)];
            // A hazard on its goal heads along direction 0.
            const double g = dist(q, goal);
            if (g > 1e-9) {
                q.x += (goal.x - q.x) / g * hazard_speed;
                q.y += (goal.y - q.y) / g * hazard_speed;
            } else {
                q.x += hazard_speed;
            }
            t.at[static_cast<std::size_t>(j)] = q;
        }
        // The ship covers at most 7 pixels a frame: before this frame no plan reaches it.
        t.near_from = horizon + 1;
        for (int j = 1; j <= horizon; ++j) {
            const double reach = ship_speed * j + 75 + 1;
            if (dist2(t.at[static_cast<std::size_t>(j)], me) < reach * reach) {
                t.near_from = j;
                break;
            }
        }
        threats.push_back(t);
    });
    std::vector<Vec> bombs;
    world.each<bomb>([&](const bomb& b) { bombs.push_back({b.x.raw(), b.y.raw()}); });
    std::vector<Vec> pickups;
    world.each<multiplier>([&](const multiplier& m) { pickups.push_back({m.x.raw(), m.y.raw()}); });
    const bool avoid_pickups = mult >= multiplier_cap_;

    // Frame by frame, the armed hazards that a plan can reach, in a row of their own.
    struct Near {
        std::size_t threat;
        Vec at;
    };
    std::array<std::vector<Near>, horizon + 1> reachable;
    for (int j = 1; j <= horizon; ++j) {
        for (std::size_t i = 0; i < threats.size(); ++i) {
            const Threat& t = threats[i];
            if (j >= t.armed_from && j >= t.near_from)
                reachable[static_cast<std::size_t>(j)].push_back({i, t.at[static_cast<std::size_t>(j)]});
        }
    }

    // The cost of flying `first` for `turn_at` frames and `then` for the rest of the
    // horizon, or of standing still.
    std::vector<int> defused(threats.size());
    auto plan_cost = [&](double first, double then, int turn_at, bool moves) {
        std::fill(defused.begin(), defused.end(), horizon + 1);
        double cost = 0;
        Vec s = me;
        bool blasted = false;
        for (int j = 1; j <= horizon; ++j) {
            double d = j <= turn_at ? first : then, v = moves ? ship_speed : 0;
            border(s, d, v);
            s.x += v * std::cos(d * deg);
            s.y -= v * std::sin(d * deg);
            const double weight = 1.0 + double(horizon - j) / horizon;
            cost += wall_cost(s, 60, 60, 5);
            for (const Near& n : reachable[static_cast<std::size_t>(j)]) {
                if (j > defused[n.threat]) continue;
                const double e2 = dist2(s, n.at);
                if (e2 >= 75 * 75) continue;
                if (e2 < hit_reach * hit_reach) {
                    cost += 1e6 * weight;
                } else {
                    const double e = std::sqrt(e2);
                    cost += weight * (75 - e) * (75 - e);
                }
            }
            if (!blasted) {
                for (const Vec& b : bombs) {
                    if (dist2(s, b) >= bomb_reach * bomb_reach) continue;
                    // A blast a frame from now: every hazard that comes within its reach
                    // while it lasts is harmless from then on, and pays.
                    blasted = true;
                    const double reach = (chain_open && world.run.chaintimer.raw() > j) ? 112 : 70;
                    int caught = 0;
                    for (std::size_t i = 0; i < threats.size(); ++i) {
                        for (int k = j; k <= horizon; ++k) {
                            if (dist2(threats[i].at[static_cast<std::size_t>(k)], b) < (reach - 8) * (reach - 8)) {
                                defused[i] = std::min(defused[i], k + 1);
                                ++caught;
                                break;
                            }
                        }
                    }
                    cost -= 400.0 * caught * (reach > 70 ? 1.5 : 1.0);
                    break;
                }
            }
            for (const Vec& p : pickups) {
                const double e2 = dist2(s, p);
                if (avoid_pickups) {
                    if (e2 < pickup_reach * pickup_reach) cost += 3000 * weight;
                } else if (e2 < 40 * 40) {
                    cost -= 300;
                }
            }
        }

        // Where the plan leaves the ship: away from the walls and their corners, clear of the
        // crowd, and when the hazards pile up, near a bomb.
        cost += wall_cost(s, 110, 90, 0.6);
        // (1 - e / 300)^2 for every hazard within 300 pixels.
        double crowd = 0;
        auto press = [&crowd, s](Vec p) {
            const double e2 = dist2(s, p);
            if (e2 < 300 * 300) crowd += 1 - 2 * std::sqrt(e2) / 300 + e2 / (300 * 300);
        };
        for (const Threat& t : threats) press(t.at[horizon]);
        for (const Vec& p : far) press(p);
        cost += 60 * crowd;
        if (!bombs.empty() && living >= 12) {
            double nearest = std::numeric_limits<double>::infinity();
            for (const Vec& b : bombs) nearest = std::min(nearest, dist2(s, b));
            cost += 2 * std::sqrt(nearest);
        }
        if (moves) cost += 0.8 * std::fabs(std::remainder(first - heading_, 360.0));
        return cost;
    };

    double best_cost = std::numeric_limits<double>::infinity();
    double best_heading = heading_;
    bool best_moves = true;
    for (int c = 0; c <= headings; ++c) {
        const bool moves = c < headings;
        const double heading = moves ? 360.0 * c / headings : heading_;
        const double cost = plan_cost(heading, heading, horizon, moves);
        if (cost < best_cost) {
            best_cost = cost;
            best_heading = heading;
            best_moves = moves;
        }
    }
    // No straight line gets out: look for a way that turns once.
    if (best_cost >= 5e5) {
        for (int c1 = 0; c1 < headings; ++c1) {
            for (int c2 = 0; c2 < headings; ++c2) {
                if (c1 == c2) continue;
                for (const int turn_at : {3, 7}) {
                    const double first = 360.0 * c1 / headings;
                    const double cost = plan_cost(first, 360.0 * c2 / headings, turn_at, true);
                    if (cost < best_cost) {
                        best_cost = cost;
                        best_heading = first;
                        best_moves = true;
                    }
                }
            }
        }
    }

    if (best_moves) {
        heading_ = best_heading;
        pad.left_x = 0.3 * std::cos(best_heading * deg);
        pad.left_y = -0.3 * std::sin(best_heading * deg);
    }
    return in;
}

bool same_result(const ReplayResult& a, const ReplayResult& b) {
    return a.mode == b.mode && a.frames == b.frames && a.score == b.score && a.multiplier == b.multiplier &&
           a.kills == b.kills && a.ended == b.ended;
}

namespace {

// Nothing would score or be collected in the frame after the last record: that frame plays
// in the runner (it reads the end of the file there) but was never part of the run.
bool quiet(World& world) {
    if (world.exists<bombexplode>()) return false;
    const player* ship = world.first<player>();
    if (!ship) return true;
    const Vec me{ship->x.raw(), ship->y.raw()};
    bool near = false;
    world.each<bomb>([&](const bomb& b) { near = near || dist({b.x.raw(), b.y.raw()}, me) < 60; });
    world.each<multiplier>([&](const multiplier& m) { near = near || dist({m.x.raw(), m.y.raw()}, me) < 80; });
    return !near;
}

}  // namespace

PilotRun record_endless_run(const std::filesystem::path& save_dir, unsigned seed, std::int64_t max_frames) {
    const auto started = std::chrono::steady_clock::now();
    std::filesystem::create_directories(save_dir);
    HeadlessDevices devices;
    devices.canvas.recording = false;
    FileStorage storage(save_dir.string());
    storage.write_in_background();  // as the game writes its save: off the frames
    World world(Services{devices.canvas, devices.audio, storage, devices.display, devices.system},
                PlatformKind::linux, make_screen_table());
    const ModeInfo& endless = mode_info(Mode::endless);

    world.start(Screen::boot);
    world.random.seed(seed);
    world.start(endless.arena);
    PilotRun run;
    run.expected.mode = &endless;
    world.create<killcounter>(0, 0, run.expected.kills);

    Pilot pilot;
    std::int64_t frames = 0;
    bool left = false;
    while (world.screen() == endless.arena) {
        const player* ship = world.first<player>();
        if (frames + 1 >= max_frames && ship && !ship->died.on() && quiet(world)) {
            world.goto_screen(Screen::menu);
            left = true;
        }
        world.frame(pilot.steer(world));
        devices.audio.log.clear();
        ++frames;
    }
    run.expected.score = world.run.score;
    run.expected.multiplier = world.run.multiplier;
    // A run left alive ends in the runner one frame later, where it reads past the last record.
    run.records = frames;
    run.expected.frames = left ? frames + 1 : frames;
    run.expected.ended = left ? "replay_end" : "death";
    if (!left) {
        // Close the file through the game's own way out of the result screen.
        world.goto_screen(Screen::menu);
        world.frame({});
    }
    storage.drain();
    run.file = save_dir / std::string(endless.lastreplay);
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return run;
}

}  // namespace quorvex
