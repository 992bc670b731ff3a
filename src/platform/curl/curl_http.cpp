#include "platform/curl/curl_http.h"

#include <curl/curl.h>

#include "platform/posix/line_reader.h"
#include "platform/zlib/packed_replay.h"

#include <algorithm>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <utility>

namespace quorvex {

namespace {

// libcurl's global set-up, once, before any handle (and any thread of ours) exists.
void global_init() {
    static const bool done = [] { return curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; }();
    (void)done;
}

CURLM* multi(void* m) { return static_cast<CURLM*>(m); }

struct UrlFree {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
    void operator()(char* text) const { curl_free(text); }
};

}  // namespace

struct CurlHttp::Transfer {
    std::uint64_t id = 0;
    std::string url;
    std::string sent;  // the body posted
    curl_slist* headers = nullptr;
    std::string body;  // the reply's
    std::size_t cap = 0;
    std::size_t records_limit = 0;  // a download's: what its body may unpack to
    bool download = false;
    CURL* easy = nullptr;

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }

    // Past the cap the transfer is aborted: curl treats a short count as a write error.
    static std::size_t write(char* data, std::size_t size, std::size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const std::size_t n = size * count;
        // A body of exactly `cap` bytes still passes. With a cap of 65536 and 65000 bytes stored,
        // a chunk of 1000 would make 66000, so nothing of it is kept and the transfer fails.
        if (t->body.size() + n > t->cap) return 0;
        t->body.append(data, n);
        return n;
    }
};

CurlHttp::CurlHttp() : CurlHttp(Limits{}) {}

CurlHttp::CurlHttp(Limits limits) : limits_(limits) {
    global_init();
    multi_ = curl_multi_init();
    // Started in the body, not the initializer list: `worker_` is declared before the mutex and
    // the queues, which `run` uses and which are constructed by now.
    worker_ = std::thread([this] { run(); });
}

CurlHttp::~CurlHttp() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    // Wakes the worker out of its wait at once: quitting never waits for a slow server.
    if (multi_) curl_multi_wakeup(multi(multi_));
    // The worker leaves its loop without answering what is still queued or running, so those
    // requests get no reply.
    if (worker_.joinable()) worker_.join();
    if (multi_) curl_multi_cleanup(multi(multi_));
}

bool CurlHttp::resolves_asynchronously() {
    global_init();
    const curl_version_info_data* v = curl_version_info(CURLVERSION_NOW);
    return v && (v->features & CURL_VERSION_ASYNCHDNS) != 0;
}

std::string CurlHttp::address_of(const HttpRequest& request) {
    const std::unique_ptr<CURLU, UrlFree> url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, request.endpoint.c_str(), 0) != CURLUE_OK) return {};
    for (const auto& [name, value] : request.query) {
        // Appended to whatever query the endpoint has; the first "=" stays, the value is
        // encoded.
        const std::string field = name + "=" + value;
        if (curl_url_set(url.get(), CURLUPART_QUERY, field.c_str(), CURLU_APPENDQUERY | CURLU_URLENCODE) != CURLUE_OK)
            return {};
    }
    char* text = nullptr;
    if (curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK) return {};
    const std::unique_ptr<char, UrlFree> owned(text);
    return text;
}

std::string CurlHttp::address_of(const HttpGet& request) {
    const std::unique_ptr<CURLU, UrlFree> url(curl_url());
    if (!url || request.path.empty() || request.path.front() != '/') return {};
    if (curl_url_set(url.get(), CURLUPART_URL, request.endpoint.c_str(), 0) != CURLUE_OK) return {};
    if (curl_url_set(url.get(), CURLUPART_PATH, request.path.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_QUERY, nullptr, 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_FRAGMENT, nullptr, 0) != CURLUE_OK)
        return {};
    char* text = nullptr;
    if (curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK) return {};
    const std::unique_ptr<char, UrlFree> owned(text);
    return text;
}

// A request handed to the transfer thread, or answered with no answer at once when there is
// no network or too many are on their way.
template <typename Request>
std::uint64_t CurlHttp::hand_over(std::deque<std::pair<std::uint64_t, Request>>& queue,
                                  const Request& request) {
    std::uint64_t id = 0;
    {
        std::lock_guard<std::mutex> hold(lock_);
        id = next_id_++;
        if (!multi_ || in_flight_ >= limits_.max_in_flight) {
            done_.push_back(HttpReply{id, 0, {}});
            return id;
        }
        ++in_flight_;
        queue.emplace_back(id, request);
    }
    curl_multi_wakeup(multi(multi_));
    return id;
}

std::uint64_t CurlHttp::get(const HttpGet& request) { return hand_over(queued_gets_, request); }

std::uint64_t CurlHttp::post(const HttpRequest& request) { return hand_over(queued_, request); }

std::vector<HttpReply> CurlHttp::poll() {
    std::lock_guard<std::mutex> hold(lock_);
    return std::exchange(done_, {});
}

void CurlHttp::run() {
    if (!multi_) return;
    CURLM* m = multi(multi_);
    std::vector<std::unique_ptr<Transfer>> running;

    std::vector<Waiting> waiting;

    // What every transfer has: its bounds, its checks and where its reply goes.
    auto send = [&](std::unique_ptr<Transfer> t, long timeout_ms) {
        CURL* e = t->easy;
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, limits_.connect_timeout_ms);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeout_ms);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t->cap));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::write);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        curl_easy_setopt(e, CURLOPT_USERAGENT, "quorvex");
        if (curl_multi_add_handle(m, e) != CURLM_OK) return false;
        running.push_back(std::move(t));
        return true;
    };
    // `replay` holds the run's records, or nothing for a post without a body.
    auto start = [&](std::uint64_t id, const HttpRequest& request, const std::optional<std::string>& replay) {
        auto t = std::make_unique<Transfer>();
        t->id = id;
        t->url = address_of(request);
        if (t->url.empty()) return false;
        t->cap = limits_.max_reply;
        t->easy = curl_easy_init();
        CURL* e = t->easy;
        if (!e) return false;
        curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        if (replay) {
            t->sent = pack_replay(*replay);
            const std::string type = "Content-Type: " + std::string(packed_replay_type);
            // The whole body at once, with no wait for the server's leave to send it.
            for (const char* h : {type.c_str(), "Expect:"}) {
                curl_slist* more = curl_slist_append(t->headers, h);
                if (!more) return false;
                t->headers = more;
            }
            curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
        }
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->sent.data());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->sent.size()));
        return send(std::move(t), limits_.total_timeout_ms);
    };
    auto start_get = [&](std::uint64_t id, const HttpGet& request) {
        auto t = std::make_unique<Transfer>();
        t->id = id;
        t->url = address_of(request);
        if (t->url.empty()) return false;
        t->cap = request.limit;
        t->records_limit = request.records_limit;
        t->download = true;
        t->easy = curl_easy_init();
        if (!t->easy) return false;
        curl_easy_setopt(t->easy, CURLOPT_URL, t->url.c_str());
        curl_easy_setopt(t->easy, CURLOPT_HTTPGET, 1L);
        return send(std::move(t), limits_.download_timeout_ms);
    };
    auto finish = [&](std::uint64_t id, int status, std::string body, ReplayRecords records = {}) {
        std::lock_guard<std::mutex> hold(lock_);
        done_.push_back(HttpReply{id, status, std::move(body), std::move(records)});
        --in_flight_;
    };
    // A download's answer: its body unpacked here, or no answer when a 200's body is no
    // packed replay within the bounds.
    auto finish_download = [&](Transfer& t, int status) {
        if (status != 200) return finish(t.id, status, {});
        std::optional<std::string> records = unpack_replay(t.body, t.records_limit);
        t.body.clear();
        if (!records) return finish(t.id, 0, {});
        auto held = std::make_shared<const std::string>(std::move(*records));
        finish(t.id, 200, {}, [held] { return read_lines_of(*held); });
    };

    for (;;) {
        std::deque<std::pair<std::uint64_t, HttpRequest>> incoming;
        std::deque<std::pair<std::uint64_t, HttpGet>> downloads;
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (stopping_) break;
            incoming.swap(queued_);
            downloads.swap(queued_gets_);
        }
        for (const auto& [id, request] : downloads)
            if (!start_get(id, request)) finish(id, 0, {});
        const auto now = std::chrono::steady_clock::now();
        for (auto& [id, request] : incoming) {
            if (request.replay.valid()) {
                waiting.push_back(Waiting{id, std::move(request), now + std::chrono::milliseconds(limits_.replay_wait_ms)});
                continue;
            }
            if (!start(id, request, std::nullopt)) finish(id, 0, {});
        }
        // A replay that has come goes with its post; one that cannot be had, or does not come
        // in time, leaves the post without a body.
        std::erase_if(waiting, [&](const Waiting& w) {
            const bool come = w.request.replay.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
            if (!come && now < w.until) return false;
            const std::optional<std::string> none;
            bool started = false;
            try {
                started = start(w.id, w.request, come ? w.request.replay.get() : none);
            } catch (const std::exception&) {  // a storage that gave up on it, or no memory to pack it in
                started = start(w.id, w.request, none);
            }
            if (!started) finish(w.id, 0, {});
            return true;
        });

        int still = 0;
        curl_multi_perform(m, &still);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(m, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* t = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
            long status = 0;
            if (msg->data.result == CURLE_OK) curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &status);
            curl_multi_remove_handle(m, msg->easy_handle);
            if (t->download)
                finish_download(*t, static_cast<int>(status));
            else
                finish(t->id, static_cast<int>(status), status ? std::move(t->body) : std::string());
            std::erase_if(running, [t](const auto& r) { return r.get() == t; });
        }
        // Sleeps until a socket is ready, a timeout is due or `post` wakes it; a replay
        // that is still to come is looked for again soon.
        curl_multi_poll(m, nullptr, 0, waiting.empty() ? 1000 : 10, nullptr);
    }
    for (auto& t : running) curl_multi_remove_handle(m, t->easy);
}

}  // namespace quorvex
