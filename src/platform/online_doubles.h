#pragma once
// Test doubles of the network, text entry and game service: a scripted server that keeps
// every request and answers when told, a text entry that only says whether it is on, and
// a game service that logs what it was asked.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/game_service.h"
#include "platform/http.h"
#include "platform/text_entry.h"

namespace quorvex {

class ScriptedHttp final : public Http {
public:
    std::uint64_t post(const HttpRequest& request) override {
        sent.push_back(request);
        return ++last;
    }
    std::uint64_t get(const HttpGet& request) override {
        gets.push_back(request);
        return ++last;
    }
    std::vector<HttpReply> poll() override { return std::exchange(due, {}); }

    // The reply reaches the game at the start of its next frame.
    void answer(std::uint64_t request, int status, std::string body) {
        due.push_back(HttpReply{request, status, std::move(body)});
    }
    void answer_last(int status, std::string body) { answer(last, status, std::move(body)); }
    // A download's answer: a 200 with its records, or `status` alone (0, 404, ...).
    void answer_records(std::uint64_t request, ReplayRecords records) {
        due.push_back(HttpReply{request, 200, {}, std::move(records)});
    }

    std::vector<HttpRequest> sent;  // every post, in order
    std::vector<HttpGet> gets;      // every download, in order
    std::uint64_t last = 0;         // the number of the latest request
    std::vector<HttpReply> due;
};

class ScriptedTextEntry final : public TextEntry {
public:
    void start() override {
        on = true;
        ++starts;
    }
    void stop() override { on = false; }
    [[nodiscard]] bool active() const override { return on; }

    bool on = false;
    int starts = 0;
};

class ScriptedGameService final : public GameService {
public:
    void log_in() override {
        log.emplace_back("log in");
        if (comes_up_at_log_in) up = true;
    }
    void log_out() override {
        log.emplace_back("log out");
        up = false;
    }
    [[nodiscard]] bool available() override { return up; }
    void post_score(std::string_view leaderboard, double score) override {
        log.push_back("post " + std::string(leaderboard) + " " + std::to_string(static_cast<long long>(score)));
    }
    void show_leaderboards() override { log.emplace_back("show"); }

    bool up = false;                 // whether the service answers "available"
    bool comes_up_at_log_in = true;  // a log-in that works
    std::vector<std::string> log;
};

}  // namespace quorvex
