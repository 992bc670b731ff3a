#include "board_store.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>

#include <algorithm>
#include <cstdio>
#include <chrono>
#include <memory>
#include <string_view>

#include "shared/mode_table.h"

namespace quorvex::board {

namespace {
constexpr const char* schema = R"sql(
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

// Only a higher score replaces the stored one; `at` orders equal scores by who got there first.
constexpr const char* post_sql = R"sql(
INSERT INTO entries(board, player, score, at) VALUES(?1, ?2, ?3, ?4)
ON CONFLICT(board, player) DO UPDATE SET score = excluded.score, at = excluded.at
WHERE excluded.score > entries.score)sql";

constexpr const char* best_sql = R"sql(
SELECT player, score FROM entries WHERE board = ?1
ORDER BY score DESC, at ASC, player ASC LIMIT ?2)sql";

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
        const auto b = static_cast<unsigned char>(ch);
        if (std::isalnum(b) || ch == '/' || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
            uri += ch;
        } else {
            uri += '%';
            uri += hex[b >> 4];
            uri += hex[b & 15];
        }
    }
    return uri + "?immutable=1";
}

std::int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}
}  // namespace

// Resets a prepared statement on every way out, so the next request finds it clean.
class BoardStore::Statement {
public:
    explicit Statement(sqlite3_stmt* s) : s_(s) {}
    ~Statement() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return s_; }

private:
    sqlite3_stmt* s_;
};

BoardStore::BoardStore(const std::string& path, Access access)
    : path_(path), in_memory_(path == ":memory:") {
    try {
        open_checked(path, access);
    } catch (...) {
        sqlite3_finalize(post_);
        sqlite3_finalize(best_);
        sqlite3_close(db_);
        throw;
    }
}

void BoardStore::open_checked(const std::string& path, Access access) {
    struct stat st {};
    if (access == Access::read_only && !in_memory_ && ::stat(path.c_str(), &st) != 0)
        throw NoBoardsYet("no boards yet at " + path);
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
        if (sqlite3_prepare_v2(db_, "PRAGMA quick_check(1)", -1, &raw, nullptr) == SQLITE_OK &&
            sqlite3_step(raw) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(raw, 0));
        else
            verdict = sqlite3_errmsg(db_);
        sqlite3_finalize(raw);
        for (char& c : verdict)
            if (c == '\n') c = ' ';
        if (verdict != "ok")
            throw DamagedStore(path + " is damaged (" + verdict +
                               "); restore it from a backup or move it away");
    }

    writable_ = access == Access::serve && sqlite3_db_readonly(db_, "main") == 0;
    if (writable_) {
        exec("PRAGMA journal_mode=WAL");
        // Every commit reaches the disk before a post is answered; group commit keeps the
        // rate (many posts to one sync).
        exec("PRAGMA synchronous=FULL");
        exec("PRAGMA foreign_keys=ON");
        exec(schema);
    }
    if (!in_memory_) {
        if (::stat(path.c_str(), &st) != 0) throw StoreError("cannot see " + path);
        dev_ = st.st_dev;
        ino_ = st.st_ino;
    }
    if (sqlite3_prepare_v2(db_, post_sql, -1, &post_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, best_sql, -1, &best_, nullptr) != SQLITE_OK) {
        if (access == Access::read_only) throw NoBoardsYet("no boards yet at " + path);
        fail("prepare");
    }
}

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

std::uint64_t BoardStore::commits() const {
    std::lock_guard lock(mutex_);
    return commits_;
}

BoardStore::~BoardStore() {
    sqlite3_finalize(post_);
    sqlite3_finalize(best_);
    sqlite3_close(db_);
}

void BoardStore::exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) fail("statement");
}

void BoardStore::fail(const char* what) const {
    throw StoreError(std::string("database ") + what + ": " + sqlite3_errmsg(db_));
}

BoardStore::Prepared BoardStore::prepare(const char* sql) const {
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &raw, nullptr) != SQLITE_OK) fail("prepare");
    return Prepared(raw, sqlite3_finalize);
}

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

bool BoardStore::ensure_boards(const RandomChars& random) {
    std::lock_guard lock(mutex_);
    if (!writable_) {
        if (read_boards().size() < std::size(mode_table))
            throw StoreError("cannot make the boards: " + path_ + " cannot be written");
        return false;
    }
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

void BoardStore::write_rows(const std::vector<PostRow>& rows, std::vector<std::int64_t>* changed) {
    for (const auto& row : rows) {
        Statement s(post_);
        sqlite3_bind_int64(s.get(), 1, row.board);
        sqlite3_bind_text(s.get(), 2, row.player.data(), static_cast<int>(row.player.size()),
                          SQLITE_TRANSIENT);
        sqlite3_bind_int64(s.get(), 3, row.score);
        // Strictly rising, so two posts in one millisecond still rank in the order they came.
        last_at_ = std::max(now_ms(), last_at_ + 1);
        sqlite3_bind_int64(s.get(), 4, last_at_);
        if (sqlite3_step(s.get()) != SQLITE_DONE) fail("write");
        if (sqlite3_changes(db_) > 0 &&
            std::find(changed->begin(), changed->end(), row.board) == changed->end())
            changed->push_back(row.board);
    }
}

std::vector<std::int64_t> BoardStore::post_all(const std::vector<PostRow>& rows) {
    std::lock_guard lock(mutex_);
    if (!writable_) throw StoreError(path_ + " cannot be written");
    if (!still_ours()) throw StoreError(path_ + " was deleted or replaced");
    std::vector<std::int64_t> changed;
    exec("BEGIN IMMEDIATE");
    try {
        write_rows(rows, &changed);
        exec("COMMIT");
    } catch (...) {
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    ++commits_;
    return changed;
}

std::vector<Entry> BoardStore::best(std::int64_t board, int limit) const {
    std::lock_guard lock(mutex_);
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
        out.push_back(std::move(e));
    }
    if (rc != SQLITE_DONE) fail("read");
    return out;
}


// Posted runs: not kept by this store yet.
std::optional<std::int64_t> BoardStore::queue_run(const RunPost&, int) { fail("queue_run"); }
std::optional<ClaimedRun> BoardStore::claim_run(std::chrono::milliseconds) { fail("claim_run"); }
std::vector<std::int64_t> BoardStore::judge_run(std::int64_t, const RunOutcome&) { fail("judge_run"); }
std::optional<RunOutcome> BoardStore::outcome_of(std::int64_t) const { fail("outcome_of"); }
int BoardStore::runs_waiting(const std::string&) const { fail("runs_waiting"); }
std::optional<std::string> BoardStore::replay(std::int64_t) const { fail("replay"); }

}  // namespace quorvex::board
