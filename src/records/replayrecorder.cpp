/*
 * Opens the mode's last-run file for a live run and appends one record of ship and step values per
 * call, through the writer held in app().replay.
 */
#include "records/replayrecorder.h"

#include "arena/player.h"
#include "shared/mode_table.h"
#include "shared/replay_record.h"

namespace quorvex {

void replayrecorder::create() {
    // A playback is read, not written.
    if (app().replaying.on()) {
        destroy();
        return;
    }
    // Ends whatever the shared slot still holds before the file is opened for writing.
    app().replay.close();
    app().replay = world().storage().open_write(mode_info(run().mode).lastreplay);
}

void replayrecorder::step() {
    if (run().pause.on()) return;
    TextWriter* file = app().replay.writing();
    const player* ship = world().first<player>();
    if (!file || !ship) return;
    write_replay_record(*file, ReplayRecord{ship->image_angle, Num(ship->direction), ship->speed,
                                            run().stepx, run().stepy});
}

}  // namespace quorvex
