#pragma once
// A PostgreSQL server of the tests' own: made by initdb in a temporary folder and started by
// pg_ctl on a Unix socket in that folder (no TCP port), as an unprivileged user when the
// tests run as root, as CI's do. One per test process, started when first asked for and
// stopped when the process ends.
#include <libpq-fe.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "board_store.h"
#include "pg_store.h"

namespace quorvex::board::testing {

class PgServer {
public:
    // The server, or null when PostgreSQL 15 is not installed or would not start (why() says).
    static PgServer* shared() {
        static const std::unique_ptr<PgServer> server(new PgServer());
        return server->running_ ? server.get() : nullptr;
    }
    static std::string why() { return shared_why(); }
    // One of a test's own, to stop and start under the service; null as shared() is.
    static std::unique_ptr<PgServer> own() {
        std::unique_ptr<PgServer> s(new PgServer());
        return s->running_ ? std::move(s) : nullptr;
    }

    void stop() {
        if (running_) run(bin_ + "/pg_ctl -D " + dir_ + "/data -m immediate -w stop >/dev/null 2>&1");
        running_ = false;
    }
    bool start() {
        running_ = run(bin_ + "/pg_ctl -D " + dir_ + "/data -l " + dir_ + "/server.log -w -o \"-k " +
                       dir_ + " -c listen_addresses='' -p 5432\" start >/dev/null 2>&1") == 0;
        return running_;
    }

    ~PgServer() {
        if (running_) run(bin_ + "/pg_ctl -D " + dir_ + "/data -m immediate -w stop >/dev/null 2>&1");
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // The address of a new, empty database.
    [[nodiscard]] std::string fresh_database() {
        // Appended rather than added to a literal, which GCC 12 warns of wrongly (-Wrestrict).
        std::string name = "t";
        name += std::to_string(::getpid());
        name += "_";
        name += std::to_string(++made_);
        PGconn* c = PQconnectdb(address("postgres").c_str());
        PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
        PQclear(r);
        PQfinish(c);
        return address(name);
    }
    [[nodiscard]] std::string address(const std::string& db) const {
        return "postgresql:///" + db + "?host=" + dir_ + "&port=5432&user=quorvex";
    }

private:
    static std::string& shared_why() {
        static std::string why;
        return why;
    }

    PgServer() {
        bin_ = "/usr/lib/postgresql/15/bin";
        if (!std::filesystem::exists(bin_ + "/initdb")) {
            shared_why() = "PostgreSQL 15 is not installed (apt-get install postgresql)";
            return;
        }
        std::string templ = (std::filesystem::temp_directory_path() / "board-pg-XXXXXX").string();
        if (!mkdtemp(templ.data())) {
            shared_why() = "no temporary folder";
            return;
        }
        dir_ = templ;
        // PostgreSQL refuses to run as root: the folder and the server belong to nobody.
        if (::geteuid() == 0) {
            if (std::system(("/bin/chown nobody " + dir_).c_str()) != 0) {
                shared_why() = "cannot give " + dir_ + " to nobody";
                return;
            }
            // By its full path: a test's PATH may lack the system folders.
            as_ = std::filesystem::exists("/usr/sbin/runuser") ? "/usr/sbin/runuser -u nobody -- "
                                                                : "/sbin/runuser -u nobody -- ";
        }
        if (run(bin_ + "/initdb -D " + dir_ + "/data -A trust -U quorvex -E UTF8 --no-sync >" +
                dir_ + "/initdb.log 2>&1") != 0) {
            shared_why() = "initdb failed; see " + dir_ + "/initdb.log";
            return;
        }
        if (!start()) shared_why() = "the server did not start; see " + dir_ + "/server.log";
    }
    int run(const std::string& command) const { return std::system((as_ + command).c_str()); }

    std::string bin_, dir_, as_;
    bool running_ = false;
    std::atomic<int> made_{0};
};

// A fresh, empty store of the kind a parameterized test names: "sqlite" in memory, or
// "postgresql" in a database of its own. Null when no PostgreSQL could be started (the test
// is skipped with PgServer::why()).
inline std::unique_ptr<Store> fresh_store(const std::string& kind) {
    if (kind != "postgresql") return std::make_unique<BoardStore>(":memory:");
    PgServer* server = PgServer::shared();
    if (!server) return nullptr;
    return std::make_unique<PgStore>(server->fresh_database());
}

}  // namespace quorvex::board::testing
