// Application services: which links OpenURL accepts, what it would run, the memory size.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/app/Services.h"
#include "platform/core/Log.h"

namespace rl {
namespace {

// One row of the link table. For an accepted link `why` is left empty and not checked; for a
// refused one it only has to occur somewhere in the reason, so the rest of the wording may change.
struct UrlCase {
  const char* url;
  bool accepted;
  const char* why;  // fragment of the refusal reason
};

TEST(OpenUrl, OnlyHttpLinksWithAHostAreAccepted) {
  const std::vector<UrlCase> cases = {
      {"https://example.com/rate?id=7&x=1", true, ""},
      {"http://example.com", true, ""},
      {"HTTPS://Example.com/a#b", true, ""},
      {"https://example.com/$(reboot)';rm%20-rf", true, ""},  // harmless: never reaches a shell
      {"file:///etc/passwd", false, "only http:// and https://"},
      {"javascript:alert(1)", false, "only http:// and https://"},
      {"--help", false, "only http:// and https://"},
      {"mailto:a@b.c", false, "only http:// and https://"},
      {"", false, "only http:// and https://"},
      {"https://", false, "no host"},
      {"http:///path", false, "no host"},
      {"https://example.com/a b", false, "spaces or control characters"},
      {"https://example.com/\nX-Injected: 1", false, "spaces or control characters"},
      {"https://example.com/\x7f", false, "spaces or control characters"},
  };
  for (const auto& c : cases) {
    // Names the link in any failure below, since all rows share the same assertions.
    SCOPED_TRACE(c.url);
    std::string why;
    auto argv = Application::OpenUrlCommand(c.url, &why);
    // Stops here on a mismatch, because *argv below must not be read when there is no value.
    ASSERT_EQ(argv.has_value(), c.accepted) << why;
    if (c.accepted) {
      // One argument for the whole link, straight to xdg-open: no shell, no splitting.
      EXPECT_EQ(*argv, (std::vector<std::string>{"xdg-open", c.url}));
    } else {
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
    }
  }
}

TEST(OpenUrl, RefusedLinksAreLoggedAndNeverLaunched) {
  std::vector<std::vector<std::string>> launched;
  // Stands in for the real launch and records each argv; it holds `launched` by reference.
  Application::SetUrlOpener([&](const std::vector<std::string>& argv) {
    launched.push_back(argv);
    return true;
  });
  LogCapture cap;
  EXPECT_FALSE(Application::OpenURL("ftp://example.com/file"));
  EXPECT_FALSE(Application::OpenURL("https://example.com/\nfake line"));
  EXPECT_TRUE(Application::OpenURL("https://example.com/page"));
  // Taken out before `launched` goes out of scope, and before the first ASSERT, which could leave
  // the test early with the lambda still set.
  Application::SetUrlOpener({});
  // Only the third link may reach the opener; the size must hold before launched[0] is read.
  ASSERT_EQ(launched.size(), 1u);
  EXPECT_EQ(launched[0], (std::vector<std::string>{"xdg-open", "https://example.com/page"}));
  EXPECT_TRUE(
      cap.Contains("OpenURL refused \"ftp://example.com/file\": only http:// and https:// links are opened"));
  // The newline in the link is logged as '?'.
  EXPECT_TRUE(
      cap.Contains("OpenURL refused \"https://example.com/?fake line\""));  // no line break in the log
  for (const auto& line : cap.Lines()) EXPECT_EQ(line.find('\n'), std::string::npos);
}

TEST(SystemInfo, MemorySizeMatchesTheKernelsCount) {
  std::ifstream in("/proc/meminfo");
  std::string key, unit;
  long long kb = 0;
  // The three reads come before the key test, so on stopping at MemTotal `kb` already holds its
  // value. A failed read ends the loop too, which the key check below catches.
  while (in >> key >> kb >> unit && key != "MemTotal:") {
  }
  ASSERT_EQ(key, "MemTotal:");
  // From kB to MB: 16384000 kB gives 16000.
  const double expectedMb = double(kb) / 1024.0;
  const int mb = SystemInfo::systemMemorySize();
  EXPECT_GT(mb, 0);
  // Within 5% either way: for 16000 MB, 800 MB.
  EXPECT_NEAR(mb, expectedMb, expectedMb * 0.05);
}

}  // namespace
}  // namespace rl
