// A stand-in for the score board in the end-to-end runs of watching a board entry: started
// as the board is (--port N, its other options taken and ignored), it prints the game's
// board settings and "listening" as the board does, lists the same Endless ten best for
// every ask (row 1 keeps the golden Endless run under number 1, row 2 claims number 2,
// which it does not keep, row 3 keeps none), serves run 1 packed as the board serves runs
// and answers every other number with a 404.
#include <httplib.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/zlib/packed_replay.h"

namespace {

std::string golden_endless() {
    std::ifstream in(std::string(QUORVEX_SOURCE_DIR) + "/tests/golden/endless.replay", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0;
    for (int k = 1; k + 1 < argc; ++k)
        if (std::strcmp(argv[k], "--port") == 0) port = std::stoi(argv[k + 1]);
    const std::string records = golden_endless();
    if (records.empty()) {
        std::fprintf(stderr, "board fixture: no golden Endless replay\n");
        return 2;
    }
    const std::string packed = quorvex::pack_replay(records);

    httplib::Server server;
    server.Post("/handle_score.php", [](const httplib::Request& req, httplib::Response& res) {
        if (!req.has_param("getscore")) {
            res.set_content(R"({"ok":true})", "application/json");
            return;
        }
        res.set_content(R"([{"player":"Golden","score":40,"verified":true,"replay":1},)"
                        R"({"player":"Gone","score":30,"verified":true,"replay":2},)"
                        R"({"player":"Old","score":20}])",
                        "application/json");
    });
    server.Get(R"(/replay/(\d+))", [&packed](const httplib::Request& req, httplib::Response& res) {
        if (req.matches[1] != "1") {
            res.status = 404;
            return;
        }
        res.set_content(packed, std::string(quorvex::packed_replay_type));
    });
    const int bound = port ? (server.bind_to_port("127.0.0.1", port) ? port : -1) : server.bind_to_any_port("127.0.0.1");
    if (bound <= 0) {
        std::fprintf(stderr, "board fixture: cannot listen\n");
        return 2;
    }
    std::printf("[board]\nboard_endpoint = http://127.0.0.1:%d/handle_score.php\n", bound);
    std::printf("board_tag_rush = q7x2k9m4p1rushh3n8z\nboard_tag_endless = q7x2k9m4p1endlessh3n8z\n");
    std::printf("board_tag_pacifism = q7x2k9m4p1pacifismh3n8z\n");
    std::fflush(stdout);
    std::fprintf(stderr, "board fixture: listening on 127.0.0.1 port %d\n", bound);
    return server.listen_after_bind() ? 0 : 1;
}
