// The window on SDL2: a streaming texture the size of the panel, stretched by a whole number
// with nearest-pixel sampling, so every panel pixel is a sharp scale x scale square.
#include "sim/window/screen_window.h"

#include "sim/screen/rgb565.h"

#include <SDL.h>
#include <cstdio>
#include <stdexcept>

namespace sim {

namespace {

constexpr auto frame_interval = std::chrono::microseconds(1'000'000 / 60);
// The title changes with every frame; the window manager need not redraw it that often.
constexpr auto title_interval = std::chrono::milliseconds(250);

int checked_scale(int scale) {
    if (scale < 1 || scale > ScreenWindow::max_scale)
        throw std::runtime_error("--scale: " + std::to_string(scale) +
                                 " is not a whole number from 1 to " +
                                 std::to_string(ScreenWindow::max_scale));
    return scale;
}

std::runtime_error sdl_error(const std::string& what) {
    return std::runtime_error("--window: " + what + ": " + SDL_GetError());
}

} // namespace

std::string window_title(double emulated_seconds, double wall_seconds, bool halted) {
    char title[96];
    if (halted)
        std::snprintf(title, sizeof title, "gps-display-sim  %.3f s emulated  halted",
                      emulated_seconds);
    else
        std::snprintf(title, sizeof title, "gps-display-sim  %.3f s emulated  %.2fx real time",
                      emulated_seconds, wall_seconds > 0 ? emulated_seconds / wall_seconds : 0.0);
    return title;
}

void ScreenWindow::SdlDeleter::operator()(SDL_Window* w) const {
    SDL_DestroyWindow(w);
}
void ScreenWindow::SdlDeleter::operator()(SDL_Renderer* r) const {
    SDL_DestroyRenderer(r);
}
void ScreenWindow::SdlDeleter::operator()(SDL_Texture* t) const {
    SDL_DestroyTexture(t);
}

ScreenWindow::VideoSubsystem::VideoSubsystem() {
    // Ctrl-C belongs to the run loop, which ends the run cleanly; SDL would turn it into a
    // quit event that only the window sees.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) throw sdl_error("cannot open a window");
}

ScreenWindow::VideoSubsystem::~VideoSubsystem() {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

ScreenWindow::ScreenWindow(int scale, FrameProvider provider)
    : scale_(checked_scale(scale)), provider_(std::move(provider)), pixels_(width * height) {
    window_.reset(SDL_CreateWindow(window_title(0, 0).c_str(), SDL_WINDOWPOS_UNDEFINED,
                                   SDL_WINDOWPOS_UNDEFINED, width * scale_, height * scale_, 0));
    if (!window_) throw sdl_error("cannot open a window");
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
    if (!renderer_) throw sdl_error("cannot draw in the window");
    texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_RGB888,
                                     SDL_TEXTUREACCESS_STREAMING, width, height));
    if (!texture_) throw sdl_error("cannot draw in the window");
}

ScreenWindow::~ScreenWindow() = default;

void ScreenWindow::service(double emulated_seconds) {
    handle_events();
    if (closed_) return;
    const Clock::time_point now = Clock::now();
    if (now - last_frame_ < frame_interval) return;
    last_frame_ = now;
    // An unchanged page costs a look at its version, not a texture upload and a redraw: most
    // of a status page's life is waiting for the next epoch.
    const Frame frame = provider_();
    if (exposed_ || frame.version != shown_) present(frame);
    if (now - last_title_ >= title_interval) retitle(emulated_seconds, now);
}

void ScreenWindow::show_final(double emulated_seconds) {
    handle_events();
    if (closed_) return;
    const Clock::time_point now = Clock::now();
    last_frame_ = now;
    present(provider_());
    retitle(emulated_seconds, now);
}

void ScreenWindow::set_halted(bool halted) {
    halted_ = halted;
    last_title_ = {}; // retitled at the next service
}

void ScreenWindow::handle_events() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) closed_ = true;
        if (e.type != SDL_WINDOWEVENT) continue;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) closed_ = true;
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            exposed_ = true;
    }
}

void ScreenWindow::present(const Frame& frame) {
    for (size_t i = 0; i < frame.pixels.size(); ++i)
        pixels_[i] = screen::xrgb8888(frame.pixels[i]);
    SDL_UpdateTexture(texture_.get(), nullptr, pixels_.data(), width * sizeof(uint32_t));
    SDL_RenderClear(renderer_.get());
    SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr);
    SDL_RenderPresent(renderer_.get());
    shown_ = frame.version;
    exposed_ = false;
}

void ScreenWindow::retitle(double emulated_seconds, Clock::time_point now) {
    last_title_ = now;
    const double wall = std::chrono::duration<double>(now - start_).count();
    SDL_SetWindowTitle(window_.get(), window_title(emulated_seconds, wall, halted_).c_str());
}

} // namespace sim
