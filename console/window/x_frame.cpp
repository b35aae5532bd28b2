// The frame through Xlib, on SDL's own connection to the X server.
#include "console/window/x_frame.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

namespace crawlie {

struct XFrame::Parts {
    Display* display = nullptr;
    Window window = 0;
    Visual* visual = nullptr;
    int depth = 0;
    GC gc = nullptr;
    XImage* image = nullptr;  // over the frame's own pixels, never its own copy
    int imageWidth = 0, imageHeight = 0;

    void forgetImage() {
        if (!image) return;
        image->data = nullptr;  // the pixels are the frame's
        XDestroyImage(image);
        image = nullptr;
    }
};

std::unique_ptr<XFrame> XFrame::forWindow(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    auto parts = std::make_unique<Parts>();
    parts->display = info.info.x11.display;
    parts->window = info.info.x11.window;
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(parts->display, parts->window, &attributes)) return nullptr;
    Visual* visual = attributes.visual;
    // RGB888 is 0x00RRGGBB in 32 bits, which a 24-bit TrueColor visual with
    // these masks takes as it is (Xlib swaps the bytes if the server must).
    if (attributes.depth != 24 || !visual || visual->red_mask != 0xFF0000 ||
        visual->green_mask != 0xFF00 || visual->blue_mask != 0xFF)
        return nullptr;
    int formats = 0;
    bool thirtyTwo = false;
    if (XPixmapFormatValues* list = XListPixmapFormats(parts->display, &formats)) {
        for (int i = 0; i < formats; ++i)
            if (list[i].depth == 24 && list[i].bits_per_pixel == 32) thirtyTwo = true;
        XFree(list);
    }
    if (!thirtyTwo) return nullptr;
    parts->visual = visual;
    parts->depth = attributes.depth;
    parts->gc = XCreateGC(parts->display, parts->window, 0, nullptr);
    if (!parts->gc) return nullptr;
    return std::unique_ptr<XFrame>(new XFrame(std::move(parts)));
}

XFrame::XFrame(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

XFrame::~XFrame() {
    parts_->forgetImage();
    XFreeGC(parts_->display, parts_->gc);
}

void XFrame::size(SDL_Window* window, int& width, int& height) const {
    SDL_GetWindowSizeInPixels(window, &width, &height);
}

void XFrame::put(SDL_Surface* frame, const SDL_Rect* rects, int count) {
    Parts& p = *parts_;
    if (!p.image || p.image->data != frame->pixels || p.imageWidth != frame->w ||
        p.imageHeight != frame->h || p.image->bytes_per_line != frame->pitch) {
        p.forgetImage();
        p.image = XCreateImage(p.display, p.visual, static_cast<unsigned>(p.depth), ZPixmap, 0,
                               static_cast<char*>(frame->pixels), static_cast<unsigned>(frame->w),
                               static_cast<unsigned>(frame->h), 32, frame->pitch);
        if (!p.image) return;
        p.imageWidth = frame->w;
        p.imageHeight = frame->h;
    }
    for (int i = 0; i < count; ++i) {
        const SDL_Rect& r = rects[i];
        if (r.w <= 0 || r.h <= 0) continue;
        XPutImage(p.display, p.window, p.gc, p.image, r.x, r.y, r.x, r.y,
                  static_cast<unsigned>(r.w), static_cast<unsigned>(r.h));
    }
}

int XFrame::connection() const { return ConnectionNumber(parts_->display); }

// Xlib may hold requests (SDL's among them) where its own buffer does not
// show them, so the flush is never skipped; it reads the socket once.
void XFrame::flush() { XFlush(parts_->display); }

bool XFrame::held() const { return XEventsQueued(parts_->display, QueuedAlready) > 0; }

bool XFrame::readable() const {
    if (held()) return true;
    pollfd socket{connection(), POLLIN, 0};
    return poll(&socket, 1, 0) > 0 && socket.revents != 0;
}

}  // namespace crawlie
