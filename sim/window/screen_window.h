// A desktop window that shows the LCD while the firmware draws it: the 240 x 320 RGB565 frame
// at a whole-number scale, redrawn from a frame provider at up to 60 frames per second of wall
// time, the emulated time and speed in its title. Closing the window is reported, not acted on.
#pragma once

#include "sim/screen/frame.h"
#include "sim/screen/geometry.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace sim {

class ScreenWindow {
  public:
    static constexpr int width = screen::width, height = screen::height;
    static constexpr int max_scale = 8;
    // What the glass shows now, without a copy: width * height RGB565 pixels, row after row,
    // and their version (equal versions, equal frames), valid until the next call.
    using FrameProvider = std::function<Frame()>;

    // Opens the window (std::runtime_error with SDL's reason when there is no display, or
    // when scale is not 1 to max_scale). SDL is told to leave SIGINT/SIGTERM to the caller.
    ScreenWindow(int scale, FrameProvider provider);
    ~ScreenWindow();
    ScreenWindow(const ScreenWindow&) = delete;
    ScreenWindow& operator=(const ScreenWindow&) = delete;

    // Handles the window's events and, when the next frame is due, asks the provider for the
    // frame and shows it if its version changed. Call it at least every 33 ms of wall time for 30
    // fps.
    void service(double emulated_seconds);
    // The end of the run: shows the frame and the time as they are now, due or not.
    void show_final(double emulated_seconds);
    // The debugger holds the board (or lets it go): the title says "halted" from the next
    // service on.
    void set_halted(bool halted);
    // The user has closed the window (its close button, the window manager, Alt-F4).
    bool closed() const { return closed_; }

  private:
    using Clock = std::chrono::steady_clock;
    struct SdlDeleter {
        void operator()(SDL_Window* w) const;
        void operator()(SDL_Renderer* r) const;
        void operator()(SDL_Texture* t) const;
    };
    struct VideoSubsystem {
        VideoSubsystem();
        ~VideoSubsystem();
        VideoSubsystem(const VideoSubsystem&) = delete;
        VideoSubsystem& operator=(const VideoSubsystem&) = delete;
    };

    void handle_events();
    void present(const Frame& frame);
    void retitle(double emulated_seconds, Clock::time_point now);

    int scale_; // checked before SDL starts
    FrameProvider provider_;
    VideoSubsystem video_;
    std::unique_ptr<SDL_Window, SdlDeleter> window_;
    std::unique_ptr<SDL_Renderer, SdlDeleter> renderer_;
    std::unique_ptr<SDL_Texture, SdlDeleter> texture_;
    std::optional<uint64_t> shown_; // the version of the frame in the window
    std::vector<uint32_t> pixels_;  // the frame as the texture takes it
    Clock::time_point start_ = Clock::now();
    Clock::time_point last_frame_{}, last_title_{};
    bool exposed_ = true;
    bool closed_ = false;
    bool halted_ = false;
};

// The window's title: "gps-display-sim  12.345 s emulated  1.00x real time", or with the
// board halted by the debugger "gps-display-sim  12.345 s emulated  halted".
std::string window_title(double emulated_seconds, double wall_seconds, bool halted = false);

} // namespace sim
