/*
 * Keeps the boards, their best entries, the posted runs and the replays in one SQLite database.
 * Opening checks the file, brings its tables up to date when it can be written, and prepares the
 * two statements used again and again. A post either goes straight into the entries through
 * post_all, or waits as a run: queue_run stores it, claim_run leases it out, and judge_run turns
 * an accepted one into a verified entry, while release_run puts it back. These methods share one
 * connection under mutex_, and each change is one transaction that is committed whole or rolled
 * back.
 */
#include "board_store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "shared/mode_table.h"

namespace quorvex::board {

namespace {
// The tables as the first service made them; a file of that age is upgraded by the steps
// below, each run once, in order (the file's user_version says how many have run).
constexpr const char* first_schema = R"sql(
CREATE TABLE IF NOT EXISTS boards(
    id    INTEGER PRIMARY KEY,
    mode  TEXT NOT NULL UNIQUE,
    tag   TEXT NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS entries(
    board  INTEGER NOT NULL REFERENCES boards(id),
    player TEXT NOT NULL,
    score  INTEGER NOT NULL,
    at     INTEGER NOT NULL,
    PRIMARY KEY(board, player));
CREATE INDEX IF NOT EXISTS entries_best ON entries(board, score DESC, at);
)sql";

// Entries know whether their run was played back and keep its replay; posted runs wait in
// `runs` until they are judged. Ids are never given twice, so a job's verdict or a replay's
// link never names another's. An entry's replay goes with it when it is replaced or deleted.
constexpr const char* runs_schema = R"sql(
CREATE TABLE replays(
    id    INTEGER PRIMARY KEY AUTOINCREMENT,
    bytes BLOB NOT NULL);
ALTER TABLE entries ADD COLUMN verified INTEGER NOT NULL DEFAULT 0;
ALTER TABLE entries ADD COLUMN replay INTEGER REFERENCES replays(id);
CREATE TRIGGER entries_replaced AFTER UPDATE OF replay ON entries
    WHEN old.replay IS NOT NULL AND new.replay IS NOT old.replay
    BEGIN DELETE FROM replays WHERE id = old.replay; END;
CREATE TRIGGER entries_deleted AFTER DELETE ON entries WHEN old.replay IS NOT NULL
    BEGIN DELETE FROM replays WHERE id = old.replay; END;
CREATE TABLE runs(
    job       INTEGER PRIMARY KEY AUTOINCREMENT,  -- in the order they came
    board     INTEGER NOT NULL REFERENCES boards(id),
    player    TEXT NOT NULL,
    score     INTEGER NOT NULL,
    rules     INTEGER NOT NULL,
    address   TEXT NOT NULL,
    replay    BLOB,                               -- until it is judged
    state     TEXT NOT NULL DEFAULT 'waiting' CHECK(state IN ('waiting', 'playing', 'judged')),
    lease_end INTEGER,                            -- while playing
    accepted  INTEGER,
    reason    TEXT,
    judged_at INTEGER,
    arrived   INTEGER NOT NULL);                  -- the time its entry keeps
CREATE INDEX runs_open ON runs(board, player, job) WHERE state <> 'judged';
CREATE INDEX runs_ready ON runs(job) WHERE state <> 'judged';
CREATE INDEX runs_address ON runs(address) WHERE state <> 'judged';
CREATE INDEX runs_judged ON runs(judged_at) WHERE state = 'judged';
)sql";
// The user_version of a file on which all steps have run. make_schema raises a file to it, and
// open_checked takes a lower number to mean that there are no runs or replays tables to read.
constexpr int schema_version = 1;

// Only a higher score replaces the stored one; `at` orders equal scores by who got there
// first. A post is unverified and has no replay, whatever it replaces.
constexpr const char* post_sql = R"sql(
INSERT INTO entries(board, player, score, at) VALUES(?1, ?2, ?3, ?4)
ON CONFLICT(board, player) DO UPDATE SET score = excluded.score, at = excluded.at,
    verified = 0, replay = NULL
WHERE excluded.score > entries.score)sql";

// best() reads the columns by position, so this statement and first_best_sql must give the same
// five in the same order.
constexpr const char* best_sql = R"sql(
SELECT player, score, verified, replay, at FROM entries WHERE board = ?1
ORDER BY score DESC, at ASC, player ASC LIMIT ?2)sql";
// A file not yet upgraded, opened to read only.
constexpr const char* first_best_sql = R"sql(
SELECT player, score, 0, NULL, at FROM entries WHERE board = ?1
ORDER BY score DESC, at ASC, player ASC LIMIT ?2)sql";

// Kept only while the address has fewer than ?8 posts waiting or playing.
constexpr const char* queue_sql = R"sql(
INSERT INTO runs(board, player, score, rules, address, replay, arrived)
SELECT ?1, ?2, ?3, ?4, ?5, ?6, ?7
WHERE (SELECT count(*) FROM runs WHERE address = ?5 AND state <> 'judged') < ?8)sql";

// The oldest post that waits, or whose lease ran out at ?1, and that no earlier post of its
// lane (the same player on the same board) is still ahead of.
constexpr const char* claim_sql = R"sql(
UPDATE runs SET state = 'playing', lease_end = ?2 WHERE job = (
    SELECT r.job FROM runs r
    WHERE r.state <> 'judged' AND (r.state = 'waiting' OR r.lease_end <= ?1)
      AND NOT EXISTS (SELECT 1 FROM runs e WHERE e.state <> 'judged' AND e.board = r.board
                      AND e.player = r.player AND e.job < r.job)
    ORDER BY r.job LIMIT 1)
RETURNING job, board, player, score, rules, address, replay)sql";

// The run's replay, kept when the run beats the player's best on its board.
constexpr const char* keep_replay_sql = R"sql(
INSERT INTO replays(bytes) SELECT r.replay FROM runs r
WHERE r.job = ?1 AND NOT EXISTS (SELECT 1 FROM entries e WHERE e.board = r.board
                                 AND e.player = r.player AND e.score >= r.score))sql";
// The entry keeps the time its run arrived, not the time it was judged, so a slow verdict costs no
// place among equal scores. The last WHERE asks the same as keep_replay_sql, and both run in one
// transaction, so a replay just kept finds its entry. SQLite also needs the SELECT's own WHERE to
// tell ON CONFLICT from a join.
constexpr const char* keep_entry_sql = R"sql(
INSERT INTO entries(board, player, score, at, verified, replay)
SELECT board, player, score, arrived, 1, ?2 FROM runs WHERE job = ?1
ON CONFLICT(board, player) DO UPDATE SET score = excluded.score, at = excluded.at,
    verified = 1, replay = excluded.replay
WHERE excluded.score > entries.score)sql";
// The row keeps its job number, so a released run is still ahead of the later posts of its lane. A
// run already judged is left alone.
constexpr const char* release_sql = R"sql(
UPDATE runs SET state = 'waiting', lease_end = NULL WHERE job = ?1 AND state = 'playing')sql";
// The row outlives its verdict, without the replay's bytes, so that outcome_of can still tell it
// until claim_run deletes it.
constexpr const char* judged_sql = R"sql(
UPDATE runs SET state = 'judged', accepted = ?2, reason = ?3, judged_at = ?4, replay = NULL,
    lease_end = NULL
WHERE job = ?1)sql";

// Tells whether files can be made beside the database. "data/x.db" asks about "data", "/x.db"
// about "/", and "x.db" about ".".
bool folder_writable(const std::string& path) {
    const auto slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    return ::access(folder.c_str(), W_OK) == 0;
}

// file:PATH?immutable=1, the path percent-encoded as SQLite's URIs want.
std::string immutable_uri(const std::string& path) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char ch : path) {
        // isalnum is undefined for a negative char, and the shifts below need a value from 0 to
        // 255.
        const auto b = static_cast<unsigned char>(ch);
        if (std::isalnum(b) || ch == '/' || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
            uri += ch;
        } else {
            // A space, 0x20, becomes "%20". A '?' in the path becomes "%3F"; left as it is, it
            // would end the path and start the URI's query.
            uri += '%';
            uri += hex[b >> 4];
            uri += hex[b & 15];
        }
    }
    return uri + "?immutable=1";
}

// The clock used when the constructor is given none: wall time in ms since 1970, which may step
// back when the system's time is set. next_at allows for that.
std::int64_t system_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// SQLite takes its own copy, so the text may go away before the statement is stepped.
void bind_text(sqlite3_stmt* s, int i, const std::string& text) {
    sqlite3_bind_text(s, i, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}
// Read as bytes with their count, so a replay with zero bytes in it comes back whole. A NULL
// column and an empty one both give an empty string.
std::string column_text(sqlite3_stmt* s, int i) {
    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(s, i));
    return bytes ? std::string(bytes, static_cast<std::size_t>(sqlite3_column_bytes(s, i)))
                 : std::string();
}
}  // namespace

// Resets a prepared statement on every way out, so the next request finds it clean.
class BoardStore::Statement {
public:
    // Borrows the statement and does not finalize it: post_ and best_ belong to the store and live
    // as long as it does.
    explicit Statement(sqlite3_stmt* s) : s_(s) {}
    ~Statement() {
        sqlite3_reset(s_);
        // A reset alone keeps the bound values, so the last request's would otherwise still be
        // there for the next.
        sqlite3_clear_bindings(s_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return s_; }

private:
    sqlite3_stmt* s_;
};

BoardStore::BoardStore(const std::string& path, Access access, StoreClock clock)
    : clock_(clock ? std::move(clock) : StoreClock(system_ms)),
      path_(path),
      in_memory_(path == ":memory:") {
    // A constructor that throws never reaches its destructor, so whatever open_checked had opened
    // is let go here. Finalizing or closing a null handle does nothing, so it does not matter how
    // far it got.
    try {
        open_checked(path, access);
    } catch (...) {
        sqlite3_finalize(post_);
        sqlite3_finalize(best_);
        sqlite3_close(db_);
        throw;
    }
}

// The order matters: the file is checked before the first write to it, the tables are made before
// the version is read, and the version decides which statements can be prepared.
void BoardStore::open_checked(const std::string& path, Access access) {
    struct stat st {};
    // SQLite's own error would not tell a missing file from one that cannot be opened, so a reader
    // is told apart here. When serving, a missing file is simply created.
    if (access == Access::read_only && !in_memory_ && ::stat(path.c_str(), &st) != 0)
        throw NoBoardsYet("no boards yet at " + path);
    // NOMUTEX leaves out SQLite's own locking of the connection, so mutex_ must be held around
    // each use of db_ once the store is open.
    int flags = (access == Access::read_only ? SQLITE_OPEN_READONLY
                                             : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                SQLITE_OPEN_NOMUTEX;
    std::string name = path;
    if (!in_memory_ && ::stat(path.c_str(), &st) == 0 && !folder_writable(path)) {
        // A read-only file system: SQLite could not make the files it reads a write-ahead
        // log by, and nothing can change the file under us, so it is read as it stands.
        name = immutable_uri(path);
        flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    }
    // A failed open can still leave a handle in db_. It carries the message here and is closed by
    // the constructor's catch.
    if (sqlite3_open_v2(name.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        const std::string msg = db_ ? sqlite3_errmsg(db_) : "out of memory";
        throw StoreError("cannot open " + path + ": " + msg);
    }
    sqlite3_busy_timeout(db_, 5000);  // a --print-config run may hold the file briefly

    // A file that is not a database, or whose pages are damaged, is refused before anything
    // is written to it: a later post could only spread the damage.
    {
        sqlite3_stmt* raw = nullptr;
        std::string verdict;
        // A file that is no database often fails at the prepare or the first step rather than
        // giving a row, so that error becomes the verdict too. The check stops at the first
        // problem it finds.
        if (sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, &raw, nullptr) == SQLITE_OK &&
            sqlite3_step(raw) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        else
            verdict = sqlite3_errmsg(db_);
        sqlite3_finalize(raw);
        // Keeps the message on one line.
        for (char& c : verdict)
            if (c == '\n') c = ' ';
        if (verdict != "ok")
            throw DamagedStore(path + " is damaged (" + verdict +
                               "); restore it from a backup or move it away");
    }

    // Asks the connection rather than the flags: SQLite may open a write-protected file read-only
    // though writing was asked for, and the immutable case above is read-only in any mode.
    writable_ = access == Access::serve && sqlite3_db_readonly(db_, "main") == 0;
    if (writable_) {
        exec("PRAGMA journal_mode=WAL");
        // Every commit reaches the disk before a post is answered; group commit keeps the
        // rate (many posts to one sync).
        exec("PRAGMA synchronous=FULL");
        // Off by default in SQLite, set for each connection, and without effect inside a
        // transaction, so it comes before make_schema begins one.
        exec("PRAGMA foreign_keys=ON");
        make_schema();
    }
    {
        const Prepared q = prepare("PRAGMA user_version");
        // Read again after make_schema, so a file just upgraded counts as well as one that was
        // already up to date. One that cannot be written keeps the version it has.
        runs_kept_ = sqlite3_step(q.get()) == SQLITE_ROW &&
                     sqlite3_column_int(q.get(), 0) >= schema_version;
    }
    if (!in_memory_) {
        // Taken after the open, when a new file surely exists. Device and inode together name the
        // file itself, whatever its path leads to later; still_ours compares them.
        if (::stat(path.c_str(), &st) != 0) throw StoreError("cannot see " + path);
        dev_ = st.st_dev;
        ino_ = st.st_ino;
    }
    // A file not yet upgraded is one that cannot be written: it is read, and never posted to.
    if ((runs_kept_ && sqlite3_prepare_v2(db_, post_sql, -1, &post_, nullptr) != SQLITE_OK) ||
        sqlite3_prepare_v2(db_, runs_kept_ ? best_sql : first_best_sql, -1, &best_, nullptr) !=
            SQLITE_OK) {
        // A reader may find a database whose tables were not made yet, which is the same to it as
        // no file. When serving, it is an error.
        if (access == Access::read_only) throw NoBoardsYet("no boards yet at " + path);
        fail("prepare");
    }
}

// Runs the steps a file lacks and records the new version in the same transaction, so a failure
// halfway leaves the file as it was. BEGIN IMMEDIATE takes the write lock before the version is
// read: of two processes starting at once, the second waits and then sees the first one's work.
void BoardStore::make_schema() {
    exec("BEGIN IMMEDIATE");
    try {
        int version = 0;
        {
            const Prepared q = prepare("PRAGMA user_version");
            if (sqlite3_step(q.get()) == SQLITE_ROW) version = sqlite3_column_int(q.get(), 0);
        }
        // Version 0 is either a new file or one from the first service. first_schema does nothing
        // where its tables exist, so both can run the two steps; at version 1 neither runs.
        if (version < 1) {
            exec(first_schema);
            exec(runs_schema);
        }
        if (version < schema_version)
            exec(("PRAGMA user_version=" + std::to_string(schema_version)).c_str());
        exec("COMMIT");
    } catch (...) {
        // Called directly rather than through exec(), whose own exception would take the place of
        // the one being passed on.
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Tells whether the path still leads to the file that was opened. A deleted file stays writable
// through its open descriptor, so without this check commits would go on succeeding into a file
// nobody can find. The answer sticks: once lost_ is set it stays set, even if a file comes back at
// the path.
bool BoardStore::still_ours() const {
    if (in_memory_ || lost_) return !lost_;
    struct stat st {};
    lost_ = ::stat(path_.c_str(), &st) != 0 || st.st_dev != dev_ || st.st_ino != ino_;
    // Told once: what was written from here on would be gone at the next start.
    if (lost_.load())
        std::fprintf(stderr, "quorvex-board: %s was deleted or replaced while the service ran;"
                             " posts get 503 from now on\n", path_.c_str());
    return !lost_;
}

// Reads a real table rather than only looking at the handle. A failure gives false instead of an
// exception.
bool BoardStore::answers() const {
    std::lock_guard lock(mutex_);
    if (!still_ours()) return false;
    sqlite3_stmt* raw = nullptr;
    const bool ok = sqlite3_prepare_v2(db_, "SELECT count(*) FROM boards", -1, &raw, nullptr) ==
                        SQLITE_OK &&
                    sqlite3_step(raw) == SQLITE_ROW;
    sqlite3_finalize(raw);
    return ok;
}

// Counts the commits of post_all alone; queued, claimed, judged and released runs do not raise it.
std::uint64_t BoardStore::commits() const {
    std::lock_guard lock(mutex_);
    return commits_;
}

// The statements go first, since sqlite3_close refuses a connection that still has some.
BoardStore::~BoardStore() {
    sqlite3_finalize(post_);
    sqlite3_finalize(best_);
    sqlite3_close(db_);
}

void BoardStore::exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail("statement");
}

// The message is that of the last call on db_, so this must come before any other call on it.
void BoardStore::fail(const char* what) const {
    throw StoreError(std::string("database ") + what + ": " + sqlite3_errmsg(db_));
}

// For statements used once: the result finalizes itself at the end of its scope. In the writing
// methods that scope lies inside the try, so the statement is gone before the COMMIT or ROLLBACK
// that follows.
BoardStore::Prepared BoardStore::prepare(const char* sql) const {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &raw, nullptr) != SQLITE_OK) fail("prepare");
    return Prepared(raw, sqlite3_finalize);
}

// The caller holds mutex_, which is why ensure_boards can use this inside its own transaction
// where boards() would lock a second time. The order by id puts the oldest board first.
std::vector<Board> BoardStore::read_boards() const {
    const Prepared q = prepare("SELECT id, mode, tag FROM boards ORDER BY id");
    std::vector<Board> out;
    int rc;
    while ((rc = sqlite3_step(q.get())) == SQLITE_ROW)
        out.push_back({sqlite3_column_int64(q.get(), 0),
                       reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 1)),
                       reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 2))});
    if (rc != SQLITE_DONE) fail("read");
    return out;
}

// Makes a board for each mode that has none and tells whether it made any. Boards already there
// keep their tags, so calling it at every start is harmless. With a file that cannot be written it
// succeeds only if there are at least as many boards as modes.
bool BoardStore::ensure_boards(const RandomChars& random) {
    std::lock_guard lock(mutex_);
    if (!writable_) {
        if (read_boards().size() < std::size(mode_table))
            throw StoreError("cannot make the boards: " + path_ + " cannot be written");
        return false;
    }
    // The write lock is taken before the boards are read, so another process cannot add the same
    // mode between the look and the insert.
    exec("BEGIN IMMEDIATE");
    try {
        const std::vector<Board> have = read_boards();
        // A board added later shares the prefix of those already handed out.
        const std::string prefix = have.empty() ? random(tag_prefix_length)
                                                : have.front().tag.substr(0, tag_prefix_length);
        bool made = false;
        for (const auto& info : mode_table) {
            bool present = false;
            for (const auto& b : have) present = present || b.mode_id == info.id;
            if (present) continue;
            const std::string tag = make_tag(prefix, info.id, random(tag_suffix_length));
            const Prepared q = prepare("INSERT INTO boards(mode, tag) VALUES(?1, ?2)");
            sqlite3_bind_text(q.get(), 1, info.id.data(), static_cast<int>(info.id.size()),
                              SQLITE_TRANSIENT);
            sqlite3_bind_text(q.get(), 2, tag.data(), static_cast<int>(tag.size()),
                              SQLITE_TRANSIENT);
            if (sqlite3_step(q.get()) != SQLITE_DONE) fail("insert");
            made = true;
        }
        exec("COMMIT");
        return made;
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

std::vector<Board> BoardStore::boards() const {
    std::lock_guard lock(mutex_);
    return read_boards();
}

// Runs inside the caller's transaction and adds each board that changed to `changed` once, however
// many of its rows did.
void BoardStore::write_rows(const std::vector<PostRow>& rows, std::vector<std::int64_t>* changed) {
    for (const auto& row : rows) {
        Statement s(post_);
        sqlite3_bind_int64(s.get(), 1, row.board);
        sqlite3_bind_text(s.get(), 2, row.player.data(), static_cast<int>(row.player.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_int64(s.get(), 3, row.score);
        sqlite3_bind_int64(s.get(), 4, next_at());
        if (sqlite3_step(s.get()) != SQLITE_DONE) fail("write");
        // With 500 stored, a post of 400 or 500 changes no row and its board is not reported; 600
        // changes one. The replay a trigger deletes is not counted by sqlite3_changes.
        if (sqlite3_changes(db_) > 0 &&
            std::find(changed->begin(), changed->end(), row.board) == changed->end())
            changed->push_back(row.board);
    }
}

// Both refusals come before the transaction is opened, so callers call this outside their try:
// there is nothing to roll back when it throws.
void BoardStore::begin_write() {
    if (!writable_) throw StoreError(path_ + " cannot be written");
    if (!still_ours()) throw StoreError(path_ + " was deleted or replaced");
    exec("BEGIN IMMEDIATE");
}

void BoardStore::commit() {
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        // Copied first, since the ROLLBACK replaces the message. A COMMIT that fails can leave the
        // transaction open, and the next BEGIN would then fail as well.
        const std::string why = sqlite3_errmsg(db_);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw StoreError("database commit: " + why);
    }
}

// With the clock at 1000 for three posts they get 1000, 1001 and 1002. If the clock then steps
// back to 990, the next gets 1003.
std::int64_t BoardStore::next_at() {
    // Strictly rising, so two posts in one millisecond still rank in the order they came.
    last_at_ = std::max(now(), last_at_ + 1);
    return last_at_;
}

// Writes many posts with one sync to disk. They stand or fall together: if one row fails, none is
// kept and the caller gets the exception.
std::vector<std::int64_t> BoardStore::post_all(const std::vector<PostRow>& rows) {
    std::lock_guard lock(mutex_);
    std::vector<std::int64_t> changed;
    begin_write();
    try {
        write_rows(rows, &changed);
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    commit();
    ++commits_;
    return changed;
}

std::vector<Entry> BoardStore::best(std::int64_t board, int limit) const {
    std::lock_guard lock(mutex_);
    // The reset at the end also ends the read: a statement left unfinished would hold its view of
    // the file open and keep the write-ahead log from being emptied.
    Statement s(best_);
    sqlite3_bind_int64(s.get(), 1, board);
    sqlite3_bind_int(s.get(), 2, limit);
    std::vector<Entry> out;
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get(), 0));
        const int bytes = sqlite3_column_bytes(s.get(), 0);
        Entry e;
        e.player.assign(text, static_cast<std::size_t>(bytes));
        e.score = sqlite3_column_int64(s.get(), 1);
        e.verified = sqlite3_column_int(s.get(), 2) != 0;
        // A NULL read as a number gives 0, which would look like a replay's id.
        if (sqlite3_column_type(s.get(), 3) != SQLITE_NULL) e.replay = sqlite3_column_int64(s.get(), 3);
        e.at_ms = sqlite3_column_int64(s.get(), 4);
        out.push_back(std::move(e));
    }
    if (rc != SQLITE_DONE) fail("read");
    return out;
}


// Returns the job's number, or nothing when the address already has `per_address` runs open. The
// count and the insert are one statement under the write lock, so posts arriving together cannot
// pass the limit between them.
std::optional<std::int64_t> BoardStore::queue_run(const RunPost& post, int per_address) {
    std::lock_guard lock(mutex_);
    begin_write();
    std::optional<std::int64_t> job;
    try {
        const Prepared q = prepare(queue_sql);
        sqlite3_bind_int64(q.get(), 1, post.board);
        bind_text(q.get(), 2, post.player);
        sqlite3_bind_int64(q.get(), 3, post.score);
        sqlite3_bind_int(q.get(), 4, post.rules);
        bind_text(q.get(), 5, post.address);
        // Not copied, as a replay can be large: `post` outlives the statement.
        sqlite3_bind_blob64(q.get(), 6, post.replay.data(), post.replay.size(), SQLITE_STATIC);
        sqlite3_bind_int64(q.get(), 7, next_at());
        sqlite3_bind_int(q.get(), 8, per_address);
        if (sqlite3_step(q.get()) != SQLITE_DONE) fail("queue");
        // Without a new row, the last rowid would still be that of some earlier insert.
        if (sqlite3_changes(db_) > 0) job = sqlite3_last_insert_rowid(db_);
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    commit();
    return job;
}

// Hands out one run until its lease ends, or nothing when none is ready. If the run is neither
// judged nor released by then, it can be claimed again, so a worker that dies loses no post.
std::optional<ClaimedRun> BoardStore::claim_run(std::chrono::milliseconds lease) {
    std::lock_guard lock(mutex_);
    begin_write();
    std::optional<ClaimedRun> run;
    try {
        const std::int64_t at = now();
        // Verdicts long past are forgotten here, where the workers come by often.
        const Prepared forget = prepare("DELETE FROM runs WHERE state = 'judged' AND judged_at < ?1");
        // outcome_of answers for verdicts up to this same age, so none is deleted while it could
        // still be told.
        sqlite3_bind_int64(forget.get(), 1, at - outcome_kept_ms);
        if (sqlite3_step(forget.get()) != SQLITE_DONE) fail("forget");

        const Prepared q = prepare(claim_sql);
        sqlite3_bind_int64(q.get(), 1, at);
        // Claimed at 10000 with a lease of 60000, the run is held until 70000, and a claim at
        // exactly 70000 may take it again.
        sqlite3_bind_int64(q.get(), 2, at + lease.count());
        const int rc = sqlite3_step(q.get());
        if (rc == SQLITE_ROW) {
            ClaimedRun r;
            r.job = sqlite3_column_int64(q.get(), 0);
            r.post.board = sqlite3_column_int64(q.get(), 1);
            r.post.player = column_text(q.get(), 2);
            r.post.score = sqlite3_column_int64(q.get(), 3);
            r.post.rules = sqlite3_column_int(q.get(), 4);
            r.post.address = column_text(q.get(), 5);
            r.post.replay = column_text(q.get(), 6);
            run = std::move(r);
            // At most one job matches, so the next step must finish the statement; anything else
            // is an error.
            if (sqlite3_step(q.get()) != SQLITE_DONE) fail("claim");
        } else if (rc != SQLITE_DONE) {
            fail("claim");
        }
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    // Committed even when no run was ready, so that the old verdicts stay deleted.
    commit();
    return run;
}

// Stores the verdict on a run and returns its board if the run became an entry there. The first
// verdict counts, even one that comes after the lease ran out, as long as the run is still
// unjudged.
std::vector<std::int64_t> BoardStore::judge_run(std::int64_t job, const RunOutcome& outcome) {
    std::lock_guard lock(mutex_);
    begin_write();
    std::vector<std::int64_t> changed;
    try {
        std::int64_t board = 0;
        bool open = false;  // not judged yet: a second verdict on a run changes nothing
        {
            const Prepared q = prepare("SELECT board FROM runs WHERE job = ?1 AND state <> 'judged'");
            sqlite3_bind_int64(q.get(), 1, job);
            const int rc = sqlite3_step(q.get());
            if (rc == SQLITE_ROW) {
                open = true;
                board = sqlite3_column_int64(q.get(), 0);
            } else if (rc != SQLITE_DONE) {
                fail("judge");
            }
        }
        if (open && outcome.accepted) {
            const Prepared keep = prepare(keep_replay_sql);
            sqlite3_bind_int64(keep.get(), 1, job);
            if (sqlite3_step(keep.get()) != SQLITE_DONE) fail("keep replay");
            // No row means the player already has this score or a better one: with 900 stored, an
            // accepted run of 900 is judged but changes no board.
            if (sqlite3_changes(db_) > 0) {
                // Read at once, because inserting the entry sets a new last rowid. The replay has
                // to exist before the entry that refers to it, as foreign keys are enforced.
                const std::int64_t replay = sqlite3_last_insert_rowid(db_);
                const Prepared entry = prepare(keep_entry_sql);
                sqlite3_bind_int64(entry.get(), 1, job);
                sqlite3_bind_int64(entry.get(), 2, replay);
                if (sqlite3_step(entry.get()) != SQLITE_DONE) fail("keep entry");
                changed.push_back(board);
            }
        }
        // Comes last because it clears the run's replay, which the steps above copy from. A
        // refused run takes only this step.
        if (open) {
            const Prepared q = prepare(judged_sql);
            sqlite3_bind_int64(q.get(), 1, job);
            sqlite3_bind_int(q.get(), 2, outcome.accepted ? 1 : 0);
            bind_text(q.get(), 3, outcome.reason);
            sqlite3_bind_int64(q.get(), 4, now());
            if (sqlite3_step(q.get()) != SQLITE_DONE) fail("judge");
        }
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    commit();
    return changed;
}

// Gives a claimed run back before its lease ends, so the next claim need not wait for it. A job
// that is unknown, waiting or judged is left as it is, without an error.
void BoardStore::release_run(std::int64_t job) {
    std::lock_guard lock(mutex_);
    begin_write();
    try {
        const Prepared q = prepare(release_sql);
        sqlite3_bind_int64(q.get(), 1, job);
        if (sqlite3_step(q.get()) != SQLITE_DONE) fail("release");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    commit();
}

// Nothing is returned alike for a run still open, a job never given and a verdict too old to tell.
std::optional<RunOutcome> BoardStore::outcome_of(std::int64_t job) const {
    std::lock_guard lock(mutex_);
    // A file of the first schema has no runs table, and the prepare below would throw.
    if (!runs_kept_) return std::nullopt;
    const Prepared q = prepare(
        "SELECT accepted, reason FROM runs WHERE job = ?1 AND state = 'judged' AND judged_at >= ?2");
    sqlite3_bind_int64(q.get(), 1, job);
    sqlite3_bind_int64(q.get(), 2, now() - outcome_kept_ms);
    const int rc = sqlite3_step(q.get());
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) fail("read");
    return RunOutcome{sqlite3_column_int(q.get(), 0) != 0, column_text(q.get(), 1)};
}

// Counts runs being played as well as those waiting, the same ones that queue_sql holds against an
// address.
int BoardStore::runs_waiting(const std::string& address) const {
    std::lock_guard lock(mutex_);
    if (!runs_kept_) return 0;
    const Prepared q = prepare(
        "SELECT count(*) FROM runs WHERE state <> 'judged' AND (?1 = '' OR address = ?1)");
    bind_text(q.get(), 1, address);
    if (sqlite3_step(q.get()) != SQLITE_ROW) fail("read");
    return sqlite3_column_int(q.get(), 0);
}

// An id can stop leading anywhere: when a better score replaces the entry, a trigger deletes its
// replay, and the old id then gives nothing.
std::optional<std::string> BoardStore::replay(std::int64_t id) const {
    std::lock_guard lock(mutex_);
    if (!runs_kept_) return std::nullopt;
    const Prepared q = prepare("SELECT bytes FROM replays WHERE id = ?1");
    sqlite3_bind_int64(q.get(), 1, id);
    const int rc = sqlite3_step(q.get());
    if (rc == SQLITE_DONE) return std::nullopt;
    if (rc != SQLITE_ROW) fail("read");
    return column_text(q.get(), 0);
}

}  // namespace quorvex::board
