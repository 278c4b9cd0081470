// Starts a program in its own session and prints the milliseconds until it maps a top-level
// window of 640x480, then its process id. The program is ended then, unless --keep is given.
//   window_mapped [--keep] PROGRAM [ARGUMENT]...
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};

bool Is640x480(xcb_connection_t* connection, xcb_window_t window) {
  const std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
  return geometry && geometry->width == 640 && geometry->height == 480;
}

bool Mapped(xcb_connection_t* connection, xcb_window_t window) {
  const std::unique_ptr<xcb_get_window_attributes_reply_t, FreeReply> attributes(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window),
                                      nullptr));
  return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  const bool keep = argc > 1 && std::strcmp(argv[1], "--keep") == 0;
  if (keep) ++first;
  if (first >= argc) {
    std::fputs("usage: window_mapped [--keep] PROGRAM [ARGUMENT]...\n", stderr);
    return 2;
  }
  xcb_connection_t* const connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection) != 0) {
    std::fputs("window_mapped: no X display\n", stderr);
    return 1;
  }
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(connection);

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    execv(argv[first], argv + first);
    _exit(127);
  }
  for (;;) {
    const std::unique_ptr<xcb_generic_event_t, FreeReply> event(xcb_wait_for_event(connection));
    if (!event) return 1;
    const int type = event->response_type & 0x7f;
    // Qt may map first and size afterwards, so a resize of a mapped window counts too.
    bool seen = false;
    if (type == XCB_MAP_NOTIFY) {
      const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
      seen = !map->override_redirect && Is640x480(connection, map->window);
    } else if (type == XCB_CONFIGURE_NOTIFY) {
      const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event.get());
      seen = !configure->override_redirect && configure->width == 640 && configure->height == 480 &&
             Mapped(connection, configure->window);
    }
    if (!seen) continue;
    const std::chrono::duration<double, std::milli> elapsed =
        std::chrono::steady_clock::now() - start;
    std::printf("%.1f %d\n", elapsed.count(), static_cast<int>(child));
    std::fflush(stdout);
    break;
  }
  xcb_disconnect(connection);
  if (!keep) {
    kill(-child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  return 0;
}
