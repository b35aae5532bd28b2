// Puts the window's frame on an X11 window straight through Xlib: its
// changed rectangles as image requests, flushed (by the window's wait, once
// before it sleeps) and not waited on. SDL's own
// update waits for the X server to answer each time, a round trip a frame.
// And the connection to sleep on: SDL reads it each time it looks for
// events, whether or not the server sent any.
#pragma once

#include <SDL.h>

#include <memory>

namespace crawlie {

class XFrame {
  public:
    // For a window on X11 whose visual takes SDL's RGB888 pixels as they
    // are; null anywhere else (Wayland, another depth), where SDL's own
    // update serves.
    static std::unique_ptr<XFrame> forWindow(SDL_Window* window);
    ~XFrame();
    XFrame(const XFrame&) = delete;
    XFrame& operator=(const XFrame&) = delete;

    // The window's size in pixels.
    void size(SDL_Window* window, int& width, int& height) const;

    // Sends the rectangles of `frame` (RGB888, the window's size) to the
    // same place on the window, once flushed.
    void put(SDL_Surface* frame, const SDL_Rect* rects, int count);

    // The connection's socket, to sleep on until the server sends something.
    int connection() const;
    // Sends the requests made so far.
    void flush();
    // The server sent something not yet taken: events Xlib holds already,
    // or bytes waiting on the socket.
    bool readable() const;
    bool held() const;  // the first only: no system call

  private:
    struct Parts;
    explicit XFrame(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};

}  // namespace crawlie
