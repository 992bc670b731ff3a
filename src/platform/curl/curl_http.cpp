#include "platform/curl/curl_http.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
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
    std::string body;
    std::size_t cap = 0;
    CURL* easy = nullptr;

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
    }

    // Past the cap the transfer is aborted: curl treats a short count as a write error.
    static std::size_t write(char* data, std::size_t size, std::size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const std::size_t n = size * count;
        if (t->body.size() + n > t->cap) return 0;
        t->body.append(data, n);
        return n;
    }
};

CurlHttp::CurlHttp() : CurlHttp(Limits{}) {}

CurlHttp::CurlHttp(Limits limits) : limits_(limits) {
    global_init();
    multi_ = curl_multi_init();
    worker_ = std::thread([this] { run(); });
}

CurlHttp::~CurlHttp() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stopping_ = true;
    }
    // Wakes the worker out of its wait at once: quitting never waits for a slow server.
    if (multi_) curl_multi_wakeup(multi(multi_));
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

std::uint64_t CurlHttp::post(const HttpRequest& request) {
    std::uint64_t id = 0;
    {
        std::lock_guard<std::mutex> hold(lock_);
        id = next_id_++;
        if (!multi_ || in_flight_ >= limits_.max_in_flight) {
            done_.push_back(HttpReply{id, 0, {}});
            return id;
        }
        ++in_flight_;
        queued_.emplace_back(id, request);
    }
    curl_multi_wakeup(multi(multi_));
    return id;
}

std::vector<HttpReply> CurlHttp::poll() {
    std::lock_guard<std::mutex> hold(lock_);
    return std::exchange(done_, {});
}

void CurlHttp::run() {
    if (!multi_) return;
    CURLM* m = multi(multi_);
    std::vector<std::unique_ptr<Transfer>> running;

    auto start = [&](std::uint64_t id, const HttpRequest& request) {
        auto t = std::make_unique<Transfer>();
        t->id = id;
        t->url = address_of(request);
        if (t->url.empty()) return false;
        t->cap = limits_.max_reply;
        t->easy = curl_easy_init();
        CURL* e = t->easy;
        if (!e) return false;
        curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, 0L);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, limits_.connect_timeout_ms);
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, limits_.total_timeout_ms);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.max_reply));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::write);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
        curl_easy_setopt(e, CURLOPT_USERAGENT, "quorvex");
        if (curl_multi_add_handle(m, e) != CURLM_OK) return false;
        running.push_back(std::move(t));
        return true;
    };
    auto finish = [&](std::uint64_t id, int status, std::string body) {
        std::lock_guard<std::mutex> hold(lock_);
        done_.push_back(HttpReply{id, status, std::move(body)});
        --in_flight_;
    };

    for (;;) {
        std::deque<std::pair<std::uint64_t, HttpRequest>> incoming;
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (stopping_) break;
            incoming.swap(queued_);
        }
        for (const auto& [id, request] : incoming)
            if (!start(id, request)) finish(id, 0, {});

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
            finish(t->id, static_cast<int>(status), status ? std::move(t->body) : std::string());
            std::erase_if(running, [t](const auto& r) { return r.get() == t; });
        }
        // Sleeps until a socket is ready, a timeout is due or `post` wakes it.
        curl_multi_poll(m, nullptr, 0, 1000, nullptr);
    }
    for (auto& t : running) curl_multi_remove_handle(m, t->easy);
}

}  // namespace quorvex
