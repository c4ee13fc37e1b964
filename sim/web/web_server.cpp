// Routes of the web server (cpp-httplib): static page, event stream, and the driver's POSTs.
// Every POST that changes the run is checked in full before anything is queued.
#include "sim/web/web_server.h"

#include "sim/web/driver_lease.h"
#include "sim/web/guarded_server.h"
#include "sim/web/nmea_upload.h"
#include "sim/web/page_assets.h"
#include "sim/web/page_events.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <thread>

namespace sim::web {

namespace {

using Clock = WebSession::Clock;

// The page is redrawn at most 30 times a second; a stream that has nothing to say still
// writes a comment once a second, which is how a closed page is noticed.
constexpr auto kFrameInterval = std::chrono::microseconds(1'000'000 / 30);
constexpr auto kHeartbeat = std::chrono::seconds(1);
// The page's speeds: 0 (as fast as it can) or from kMinSpeed to kMaxSpeed; slower leaves a
// slice's sleep longer than anyone waits for pause to answer.
constexpr double kMinSpeed = 0.001;
constexpr double kMaxSpeed = 1000;

void reply(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text + "\n", "text/plain; charset=utf-8");
}

// The paste refused while USART0's queue is full: how much waits, and how long it takes.
std::string queue_full(std::size_t waiting) {
    return "USART0 still has " + std::to_string(waiting) + " bytes queued (" +
           std::to_string(waiting / WebServer::kNmeaBytesPerSecond) +
           " s of line time at 9600 baud); send again when fewer are";
}

// A header that counts bytes, plain decimal digits; `absent` when it is not there, nothing when
// it is not a count.
std::optional<std::size_t> header_count(const httplib::Request& req, const char* name,
                                        std::size_t absent) {
    if (!req.has_header(name)) return absent;
    const std::string text = req.get_header_value(name);
    std::size_t n = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (text.empty() || ec != std::errc() || ptr != text.data() + text.size()) return {};
    return n;
}

// A log too long to stream through the page: the command line plays it.
std::string too_long_a_log(std::size_t bytes) {
    char size[32];
    std::snprintf(size, sizeof size, "%.1f MB", static_cast<double>(bytes) / (1024 * 1024));
    return std::string("this log is ") + size + "; the page plays logs up to " +
           std::to_string(kMaxLogBytes / (1024 * 1024)) +
           " MB: play it with --nmea FILE on the command line";
}

// What one page's stream has already sent.
struct StreamState {
    std::string token;
    bool greeted = false;
    std::uint64_t change = 0;
    std::uint64_t frame_version = 0;
    std::size_t log_next = 0;
    std::optional<RunStatus> status;
    std::optional<std::array<std::string, kTextRows>> text;
    std::optional<std::pair<bool, bool>> control;
    Clock::time_point next_frame{};
};

// Whether a request's Host names this server: "localhost", the address it is bound to, or,
// bound to every address, any address (a name is what a rebound page would bring).
bool names_this_server(std::string_view host, const std::string& bound) {
    if (host.size() == 9 && std::equal(host.begin(), host.end(), "localhost", [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == b;
        }))
        return true;
    if (host == bound) return true;
    if (bound != "0.0.0.0" && bound != "::") return false;
    const std::string text(host);
    in6_addr any{};
    return inet_pton(AF_INET, text.c_str(), &any) == 1 ||
           inet_pton(AF_INET6, text.c_str(), &any) == 1;
}

} // namespace

struct WebServer::Impl {
    explicit Impl(WebSession& s) : session(s) {}

    WebSession& session;
    DriverLease lease;
    std::string bound; // set before the listener starts, read by its threads
    GuardedServer http{WebServer::limits(),
                       [this](std::string_view host) { return names_this_server(host, bound); },
                       [this](std::string_view token) { return lease.drives(std::string(token)); }};
    std::thread listener;
    std::atomic<bool> stopping{false};
    std::atomic<int> watchers{0};
    const Clock::time_point epoch = Clock::now();

    void routes();
    void open_stream(httplib::Response& res);
    std::string stream_step(StreamState& state);
    // Runs `action` for the page that drives; 403 with the reason for any other.
    void as_driver(const httplib::Request& req, httplib::Response& res,
                   const std::function<void()>& action);
};

void WebServer::Impl::routes() {
    // httplib's default is SO_REUSEPORT, which lets a second virtual board listen on the same
    // port and take some of the first one's pages. SO_REUSEADDR alone only allows a restart
    // while the last run's connections linger.
    http.set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    http.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty()) return;
        const std::string reason = res.status == 404   ? "no such page"
                                   : res.status == 413 ? "request body over 64 KB"
                                                       : "request refused";
        reply(res, res.status, reason);
    });

    for (const PageAsset& asset : page_assets()) {
        http.Get(std::string(asset.path),
                 [&asset](const httplib::Request&, httplib::Response& res) {
                     res.set_header("Cache-Control", "no-cache");
                     res.set_content(std::string(asset.body), std::string(asset.content_type));
                 });
    }
    http.Get("/events",
             [this](const httplib::Request&, httplib::Response& res) { open_stream(res); });
    http.Get("/api/clock", [this](const httplib::Request&, httplib::Response& res) {
        res.set_content("{\"nowUs\":" + std::to_string(micros_since(epoch, Clock::now())) + "}",
                        "application/json");
    });
    http.Post("/api/control", [this](const httplib::Request& req, httplib::Response& res) {
        if (lease.claim(req.get_header_value("X-Driver-Token"))) {
            session.wake_readers(); // every page's controls follow
            reply(res, 200, "you drive this run");
        } else {
            reply(res, 409, "another page drives this run");
        }
    });
    http.Post("/api/nmea", [this](const httplib::Request& req, httplib::Response& res) {
        as_driver(req, res, [&] {
            // A log the page streams comes in parts, each saying where it begins and how long
            // the whole log is; a paste is a whole of its own.
            const auto offset = header_count(req, "X-Nmea-Offset", 0);
            const auto total = header_count(req, "X-Nmea-Total", req.body.size());
            if (!offset || !total)
                return reply(res, 400, "X-Nmea-Offset and X-Nmea-Total are counts of bytes");
            if (*total > kMaxLogBytes) return reply(res, 413, too_long_a_log(*total));
            auto checked = check_nmea_upload(req.body, *offset == 0);
            if (auto* error = std::get_if<UploadError>(&checked))
                return reply(res, 400, error->reason);
            NmeaUpload& upload = std::get<NmeaUpload>(checked);
            const std::string text = upload_reply(upload);
            if (const auto waiting = session.submit_nmea(
                    SendNmea{std::move(upload.bytes), *offset > 0}, kMaxQueuedNmeaBytes))
                return reply(res, 429, queue_full(*waiting));
            reply(res, 200, text);
        });
    });
    const auto choice = [this](const char* path, auto list, auto make) {
        http.Post(path, [this, list, make](const httplib::Request& req, httplib::Response& res) {
            as_driver(req, res, [&] {
                const auto names = (session.*list)();
                if (std::find(names.begin(), names.end(), req.body) == names.end())
                    return reply(res, 400, "no choice named " + json_string(req.body));
                session.submit(make(req.body));
                reply(res, 200, "ok");
            });
        });
    };
    choice("/api/sample", &WebSession::samples,
           [](const std::string& n) -> Command { return PlaySample{n}; });
    choice("/api/pace", &WebSession::paces,
           [](const std::string& n) -> Command { return SetPace{n}; });
    http.Post("/api/speed", [this](const httplib::Request& req, httplib::Response& res) {
        as_driver(req, res, [&] {
            double speed = -1;
            const char* end = req.body.data() + req.body.size();
            const auto [ptr, ec] = std::from_chars(req.body.data(), end, speed);
            if (ec != std::errc() || ptr != end ||
                !(speed == 0 || (speed >= kMinSpeed && speed <= kMaxSpeed)))
                return reply(res, 400,
                             "speed is 0 (as fast as it can) or a number from 0.001 to 1000");
            session.submit(SetSpeed{speed});
            reply(res, 200, "ok");
        });
    });
    http.Post("/api/pause", [this](const httplib::Request& req, httplib::Response& res) {
        as_driver(req, res, [&] {
            session.submit(Pause{});
            reply(res, 200, "ok");
        });
    });
    http.Post("/api/resume", [this](const httplib::Request& req, httplib::Response& res) {
        as_driver(req, res, [&] {
            session.submit(Resume{});
            reply(res, 200, "ok");
        });
    });
}

void WebServer::Impl::as_driver(const httplib::Request& req, httplib::Response& res,
                                const std::function<void()>& action) {
    if (!lease.drives(req.get_header_value("X-Driver-Token")))
        return reply(res, 403, "another page drives this run; this one only watches");
    action();
}

void WebServer::Impl::open_stream(httplib::Response& res) {
    if (++watchers > kMaxWatchers) {
        --watchers;
        return reply(res, 503, "too many pages watching this run");
    }
    auto state = std::make_shared<StreamState>();
    state->token = lease.join();
    res.set_header("Cache-Control", "no-cache");
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, state](std::size_t, httplib::DataSink& sink) {
            if (stopping) return false;
            const std::string text = stream_step(*state);
            return !stopping && sink.write(text.data(), text.size());
        },
        [this, state](bool) {
            lease.leave(state->token);
            --watchers;
            session.wake_readers(); // control may be free now
        });
}

std::string WebServer::Impl::stream_step(StreamState& state) {
    if (!state.greeted) {
        state.greeted = true;
        return hello_event(state.token, session.samples(), session.paces());
    }
    std::this_thread::sleep_until(state.next_frame);
    state.change = session.wait_for_change(state.change, Clock::now() + kHeartbeat);
    if (stopping) return {};

    std::string out;
    const std::pair control{lease.drives(state.token), lease.has_driver()};
    if (state.control != control) {
        state.control = control;
        out += control_event(control.first, control.second);
    }
    FrameUpdate frame = session.frame_since(state.frame_version);
    if (!frame.runs.empty()) {
        out += frame_event(frame, micros_since(epoch, frame.published),
                           micros_since(epoch, Clock::now()));
        state.next_frame = Clock::now() + kFrameInterval;
    }
    state.frame_version = frame.version;
    const auto text = session.text();
    if (state.text != text) {
        state.text = text;
        out += text_event(text);
    }
    // The status follows frame and text, so a page that sees "paused" has what it paused on.
    const RunStatus status = session.status();
    if (state.status != status) {
        state.status = status;
        out += status_event(status, frame.version);
    }
    std::size_t first = 0;
    const auto lines = session.log_since(state.log_next, first);
    if (!lines.empty()) {
        out += log_event(first, lines);
        state.log_next = first + lines.size();
    }
    return out.empty() ? ": still here\n\n" : out;
}

WebServer::WebServer(WebSession& session) {
    // glibc gives each thread that allocates an arena of its own, up to eight per core, and
    // keeps what they grew: the workers' short requests would hold hundreds of MB. Two arenas
    // (the run loop's and the server's) are plenty for a pool that mostly waits.
    ::mallopt(M_ARENA_MAX, 2);
    impl_ = std::make_unique<Impl>(session);
    impl_->routes();
}

WebServer::~WebServer() {
    stop();
}

int WebServer::start(const std::string& address, int port) {
    if (impl_->listener.joinable()) throw std::logic_error("the web server is already listening");
    const int bound = port == 0 ? impl_->http.bind_to_any_port(address)
                                : (impl_->http.bind_to_port(address, port) ? port : -1);
    if (bound <= 0)
        throw std::runtime_error("cannot listen on " + address + ":" + std::to_string(port));
    impl_->bound = impl_->http.bound();
    impl_->listener = std::thread([this] { impl_->http.listen_after_bind(); });
    // httplib's stop() does nothing until the listener runs, so stop() must not come earlier.
    while (!impl_->http.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return bound;
}

std::string WebServer::bound_address() const {
    return impl_->bound;
}

ServerLimits WebServer::limits() {
    ServerLimits l;
    l.head.body_bytes = kMaxUploadBytes;
    return l;
}

void WebServer::stop() {
    if (!impl_->listener.joinable()) return;
    impl_->stopping = true;
    impl_->session.wake_readers();
    impl_->http.stop();
    impl_->http.close_connections();
    impl_->listener.join();
}

} // namespace sim::web
