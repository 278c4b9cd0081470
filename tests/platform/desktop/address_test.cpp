#include "platform/desktop/address.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QTextBrowser>
#include <QUrl>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text.h"
#include "support/test_support.h"

namespace murek::platform {
namespace {

// The desktop's handlers are replaced by a recorder, so every address that reaches the desktop
// is seen and none is opened. A handler is invoked by name with the URL; the browser's
// anchorClicked signal takes one and passes it on.
class AddressTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { test::EnsureQtApplication(); }

  AddressTest() {
    QObject::connect(&recorder_, &QTextBrowser::anchorClicked,
                     [this](const QUrl& url) { opened_.push_back(url.toString().toStdString()); });
    for (const char* scheme : kSchemes) {
      QDesktopServices::setUrlHandler(scheme, &recorder_, "anchorClicked");
    }
  }
  ~AddressTest() override {
    for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(scheme);
  }

  static constexpr const char* kSchemes[] = {"http", "https", "mailto",
                                             "ftp",  "file",  "javascript"};
  QTextBrowser recorder_;
  std::vector<std::string> opened_;  // UTF-8
};

TEST_F(AddressTest, OnlyHttpAndMailtoReachTheDesktopAsParsed) {
  const struct {
    const char* address;
    const char* parsed;  // nullptr: refused
  } cases[] = {
      {"http://example.com/a?b=1", "http://example.com/a?b=1"},
      {"HTTP://Example.COM/", "http://example.com/"},
      {"mailto:a@b", "mailto:a@b"},
      {"MAILTO:a@b", "mailto:a@b"},
      {"http://a/表", "http://a/表"},
      {"https://a/", nullptr},
      {"ftp://a/", nullptr},
      {"file:///etc/passwd", nullptr},
      {"javascript:alert(1)", nullptr},
      {"http://[::1", nullptr},
      {"http://a b/", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    opened_.clear();
    EXPECT_EQ(IsOpenableAddress(c.address), c.parsed != nullptr);
    EXPECT_EQ(OpenAddress(c.address), c.parsed != nullptr);
    EXPECT_EQ(opened_, c.parsed ? std::vector<std::string>{Cp932ToUtf8(c.parsed)}
                                : std::vector<std::string>{});
  }
}

// The desktop's opener is a script of the test's, found on PATH as xdg-open is: it notes its
// arguments, one a line, and ends as the test says.
class DocumentTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { test::EnsureQtApplication(); }

  void WriteOpener(std::string_view body, mode_t mode = 0755) const {
    const std::string opener = bin_ / "xdg-open";
    test::WriteFile(opener, "#!/bin/sh\nPATH=/usr/bin:/bin\nprintf '%s\\n' \"$@\" > '" +
                                (dir_ / "arguments") + "'\n" + std::string(body) + "\n");
    ASSERT_EQ(chmod(opener.c_str(), mode), 0);
  }

  // What the opener's end told, and how many times.
  struct Told {
    int times = 0;
    bool opened = false;
  };
  // Hands `path` over, checks that nothing is told before it returns, and runs events until
  // the opener's end is told.
  Told Open(const std::string& path) const {
    auto told = std::make_shared<Told>();
    OpenDocument(path, [told](bool opened) {
      ++told->times;
      told->opened = opened;
    });
    EXPECT_EQ(told->times, 0) << "told before it returned";
    EXPECT_TRUE(test::RunEventsUntil([&] { return told->times > 0; }));
    QCoreApplication::processEvents();
    return *told;
  }

  const test::TempDir dir_;
  const test::TempDir bin_;
  // The desktop's own opener is nowhere to be found.
  const test::ScopedEnv path_{"PATH", bin_.Path().c_str()};
};

TEST_F(DocumentTest, ADocumentReachesTheOpenerAsItsFileWhateverItsName) {
  WriteOpener("exit 0");
  // Native paths are UTF-8; none of these characters may turn into a query, an anchor, a
  // folder of its own or a shell's word.
  const std::string paths[] = {
      "/games/update/readme.txt", test::Utf8(u8"/games/a b/読んで下さい.txt"), "/games/#1/a?b.txt",
      "/games/100%/x%20y.txt",    "/games/$(echo x);`id`/it's \"a\" *.txt",    "relative.txt"};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    std::filesystem::remove(dir_ / "arguments");
    const Told told = Open(path);
    EXPECT_EQ(told.times, 1);
    EXPECT_TRUE(told.opened);
    const std::string arguments = test::ReadFile(dir_ / "arguments");
    ASSERT_FALSE(arguments.empty());
    EXPECT_EQ(arguments.find('\n'), arguments.size() - 1) << "one argument: " << arguments;
    const QUrl url(QString::fromStdString(arguments.substr(0, arguments.size() - 1)));
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_EQ(url.toLocalFile().toStdString(), path);
  }
}

// The opener ends with 0 when a program took the file; "no method available" (3), a failed
// action (4) and the rest, or its end by a signal, mean that none did, and so does an opener
// that cannot start.
TEST_F(DocumentTest, TheOpenersEndIsToldOnceAfterItReturns) {
  const struct {
    const char* what;
    const char* body;  // nullptr: no opener on PATH
    mode_t mode;
    bool opened;
  } cases[] = {
      {"status 0", "exit 0", 0755, true},           {"no method available", "exit 3", 0755, false},
      {"the action failed", "exit 4", 0755, false}, {"killed", "kill -KILL $$", 0755, false},
      {"not executable", "exit 0", 0644, false},    {"not there", nullptr, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(bin_ / "xdg-open");
    if (c.body != nullptr) WriteOpener(c.body, c.mode);
    const Told told = Open("/games/murek.chm");
    EXPECT_EQ(told.times, 1);
    EXPECT_EQ(told.opened, c.opened);
  }
}

// The caller goes on while the opener runs: here until the test lets it end.
TEST_F(DocumentTest, TheCallerGoesOnWhileTheOpenerRuns) {
  const std::string started = dir_ / "started";
  const std::string release = dir_ / "release";
  // Were the caller held up until the opener ends, the opener would give up at last and end
  // with 0, which tells of a program found.
  WriteOpener(": > '" + started + "'\nn=0\nwhile [ ! -e '" + release +
              "' ]; do\n  n=$((n + 1))\n  [ $n -lt 6000 ] || exit 0\n  sleep 0.01\ndone\nexit 3");
  auto told = std::make_shared<Told>();
  OpenDocument("/games/murek.chm", [told](bool opened) {
    ++told->times;
    told->opened = opened;
  });
  ASSERT_TRUE(test::RunEventsUntil([&] { return std::filesystem::exists(started); }));
  QCoreApplication::processEvents();
  EXPECT_EQ(told->times, 0) << "told while the opener runs";
  test::WriteFile(release, "");
  ASSERT_TRUE(test::RunEventsUntil([&] { return told->times > 0; }));
  EXPECT_FALSE(told->opened);
}

}  // namespace
}  // namespace murek::platform
