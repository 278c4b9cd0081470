// Starts a program in its own session and prints the milliseconds until it first maps a
// top-level window 640 wide and at least 480 high, then its process id. With --picture it
// prints, between the two, the milliseconds until the window's lowest 640x480 pixels (the
// frame, under any menu bar) first show a picture: a grab in which most of them are not
// black. With --expect, that picture must be the 640x480 24-bit BMP file given, or the tool
// fails. The program is ended then, unless --keep is given. Every wait ends after --limit
// seconds (20 unless given), and the tool then fails.
//   window_mapped [--keep] [--picture] [--expect BMP] [--limit SECONDS] PROGRAM [ARGUMENT]...
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct FreeReply {
  void operator()(void* reply) const { std::free(reply); }
};

// The next event, or nullptr once `deadline` has passed or the connection broke.
std::unique_ptr<xcb_generic_event_t, FreeReply> NextEvent(xcb_connection_t* connection,
                                                          Clock::time_point deadline) {
  for (;;) {
    if (xcb_generic_event_t* event = xcb_poll_for_event(connection)) return {event, {}};
    if (xcb_connection_has_error(connection) != 0) return nullptr;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return nullptr;
    pollfd descriptor{xcb_get_file_descriptor(connection), POLLIN, 0};
    poll(&descriptor, 1, static_cast<int>(left));
  }
}

std::optional<xcb_get_geometry_reply_t> Geometry(xcb_connection_t* connection,
                                                 xcb_window_t window) {
  const std::unique_ptr<xcb_get_geometry_reply_t, FreeReply> reply(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
  if (!reply) return std::nullopt;
  return *reply;
}

bool Mapped(xcb_connection_t* connection, xcb_window_t window) {
  const std::unique_ptr<xcb_get_window_attributes_reply_t, FreeReply> attributes(
      xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window),
                                      nullptr));
  return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool FrameSized(int width, int height) { return width == 640 && height >= 480; }

constexpr int kSampledRows = 16;

// The frame's row `row` of the 16 sampled, 480 / 16 apart from the middle of the first band.
int SampledRow(int row) { return 480 * row / kSampledRows + 480 / kSampledRows / 2; }

// Those rows of the lowest 640x480 pixels of `window` (the frame, under any menu bar) as blue,
// green, red bytes; asked for at once, small, so that the server stays free for the program
// measured. Nothing when a grab fails.
std::optional<std::vector<std::uint8_t>> FrameRows(xcb_connection_t* connection,
                                                   xcb_window_t window,
                                                   const xcb_get_geometry_reply_t& geometry) {
  const int top = geometry.height - 480;
  xcb_get_image_cookie_t cookies[kSampledRows];
  for (int row = 0; row < kSampledRows; ++row) {
    cookies[row] = xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0,
                                 static_cast<std::int16_t>(top + SampledRow(row)), 640, 1, ~0U);
  }
  std::vector<std::uint8_t> rows;
  bool whole = true;
  for (const xcb_get_image_cookie_t cookie : cookies) {
    const std::unique_ptr<xcb_get_image_reply_t, FreeReply> image(
        xcb_get_image_reply(connection, cookie, nullptr));
    whole = whole && image && xcb_get_image_data_length(image.get()) >= 640 * 4;
    if (!whole) continue;
    const std::uint8_t* const pixels = xcb_get_image_data(image.get());
    for (int x = 0; x < 640; ++x) rows.insert(rows.end(), pixels + 4 * x, pixels + 4 * x + 3);
  }
  if (!whole) return std::nullopt;
  return rows;
}

// Most of the sampled pixels are not black.
bool ShowsPicture(const std::vector<std::uint8_t>& rows) {
  int lit = 0;
  for (std::size_t at = 0; at < rows.size(); at += 3) {
    lit += (rows[at] | rows[at + 1] | rows[at + 2]) != 0 ? 1 : 0;
  }
  return static_cast<std::size_t>(lit) * 2 * 3 > rows.size();
}

// The sampled rows of the 640x480 24-bit BMP file at `path`; nothing when it is no such file.
std::optional<std::vector<std::uint8_t>> BmpRows(const char* path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const auto at = [&](std::size_t offset, int size) {
    std::uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i) {
      value = value << 8 | static_cast<std::uint8_t>(bytes[offset + static_cast<std::size_t>(i)]);
    }
    return value;
  };
  if (bytes.size() < 54 || bytes.compare(0, 2, "BM") != 0 || at(18, 4) != 640 || at(22, 4) != 480 ||
      at(28, 2) != 24) {
    return std::nullopt;
  }
  const std::size_t pixels = at(10, 4);
  if (bytes.size() < pixels + 640 * 3 * 480) return std::nullopt;
  std::vector<std::uint8_t> rows;
  for (int row = 0; row < kSampledRows; ++row) {
    // Bottom-up.
    const std::size_t start = pixels + 640 * 3 * static_cast<std::size_t>(479 - SampledRow(row));
    rows.insert(rows.end(), bytes.begin() + static_cast<std::ptrdiff_t>(start),
                bytes.begin() + static_cast<std::ptrdiff_t>(start + 640 * 3));
  }
  return rows;
}

// Every sampled channel within 2 of the expected one.
bool Matches(const std::vector<std::uint8_t>& rows, const std::vector<std::uint8_t>& expected) {
  if (rows.size() != expected.size()) return false;
  for (std::size_t at = 0; at < rows.size(); ++at) {
    if (std::abs(rows[at] - expected[at]) > 2) return false;
  }
  return true;
}

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  bool keep = false;
  bool picture = false;
  const char* expect = nullptr;
  int limitSeconds = 20;
  int first = 1;
  for (; first < argc && argv[first][0] == '-'; ++first) {
    if (std::strcmp(argv[first], "--keep") == 0) {
      keep = true;
    } else if (std::strcmp(argv[first], "--picture") == 0) {
      picture = true;
    } else if (std::strcmp(argv[first], "--expect") == 0 && first + 1 < argc) {
      picture = true;
      expect = argv[++first];
    } else if (std::strcmp(argv[first], "--limit") == 0 && first + 1 < argc) {
      limitSeconds = std::atoi(argv[++first]);
    } else {
      break;
    }
  }
  if (first >= argc || limitSeconds <= 0) {
    std::fputs(
        "usage: window_mapped [--keep] [--picture] [--expect BMP] [--limit SECONDS] PROGRAM "
        "[ARGUMENT]...\n",
        stderr);
    return 2;
  }
  std::optional<std::vector<std::uint8_t>> expected;
  if (expect != nullptr && !(expected = BmpRows(expect))) {
    std::fprintf(stderr, "window_mapped: %s is no 640x480 24-bit BMP file\n", expect);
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

  const auto start = Clock::now();
  const auto deadline = start + std::chrono::seconds(limitSeconds);
  const pid_t child = fork();
  if (child == 0) {
    setsid();
    execv(argv[first], argv + first);
    _exit(127);
  }
  const auto end = [&](int status) {
    xcb_disconnect(connection);
    if (!keep || status != 0) {
      kill(-child, SIGKILL);
      waitpid(child, nullptr, 0);
    }
    return status;
  };
  // Qt may map first and size afterwards, so a resize of a mapped window counts too.
  xcb_window_t window = XCB_NONE;
  while (window == XCB_NONE) {
    const std::unique_ptr<xcb_generic_event_t, FreeReply> event = NextEvent(connection, deadline);
    if (!event) {
      std::fprintf(stderr, "window_mapped: no window mapped in %d s\n", limitSeconds);
      return end(1);
    }
    const int type = event->response_type & 0x7f;
    if (type == XCB_MAP_NOTIFY) {
      const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
      const std::optional<xcb_get_geometry_reply_t> geometry = Geometry(connection, map->window);
      if (!map->override_redirect && geometry && FrameSized(geometry->width, geometry->height)) {
        window = map->window;
      }
    } else if (type == XCB_CONFIGURE_NOTIFY) {
      const auto* configure = reinterpret_cast<const xcb_configure_notify_event_t*>(event.get());
      if (!configure->override_redirect && FrameSized(configure->width, configure->height) &&
          Mapped(connection, configure->window)) {
        window = configure->window;
      }
    }
  }
  std::printf("%.1f ", MillisecondsSince(start));
  if (picture) {
    const std::optional<xcb_get_geometry_reply_t> geometry = Geometry(connection, window);
    if (!geometry) return end(1);
    std::optional<std::vector<std::uint8_t>> rows;
    while (!(rows = FrameRows(connection, window, *geometry)) || !ShowsPicture(*rows)) {
      if (Clock::now() >= deadline) {
        std::fprintf(stderr, "window_mapped: no picture in %d s\n", limitSeconds);
        return end(1);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    std::printf("%.1f ", MillisecondsSince(start));
    if (expected && !Matches(*rows, *expected)) {
      std::fprintf(stderr, "window_mapped: the first picture is not %s\n", expect);
      return end(3);
    }
  }
  std::printf("%d\n", static_cast<int>(child));
  std::fflush(stdout);
  return end(0);
}
