#include "platform/desktop/address.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QTextBrowser>
#include <QUrl>

#include <string>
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

TEST_F(AddressTest, ADocumentReachesTheDesktopAsItsFileWhateverItsName) {
  // Native paths are UTF-8; none of these characters may turn into a query, an anchor or a
  // folder of its own.
  const std::string paths[] = {"/games/update/readme.txt",
                               test::Utf8(u8"/games/a b/読んで下さい.txt"), "/games/#1/a?b.txt",
                               "/games/100%/x%20y.txt", "relative.txt"};
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    opened_.clear();
    EXPECT_TRUE(OpenDocument(path));
    ASSERT_EQ(opened_.size(), 1u);
    const QUrl url(QString::fromStdString(opened_[0]));
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_EQ(url.toLocalFile().toStdString(), path);
  }
}

}  // namespace
}  // namespace murek::platform
