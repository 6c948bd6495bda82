#include <gtest/gtest.h>

#include <vector>

#include "platform/app/CommandLine.h"

namespace rl {
namespace {

ParsedCommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "redline");
  return ParseCommandLine(int(args.size()), args.data());
}

TEST(CommandLine, ReadsEveryOption) {
  auto r = Parse({"--headless", "--scene", "GameScene2", "--frames", "120", "--seed", "7", "--autopilot",
                  "--screenshot", "out.png", "--data-dir", "/tmp/x", "--size", "800x600"});
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.options.headless);
  EXPECT_EQ(r.options.scene, "GameScene2");
  EXPECT_EQ(r.options.frames, 120);
  EXPECT_EQ(r.options.seed, 7u);
  EXPECT_TRUE(r.options.autopilot);
  EXPECT_EQ(r.options.screenshot, "out.png");
  EXPECT_EQ(r.options.dataDir, "/tmp/x");
  EXPECT_EQ(r.options.width, 800);
  EXPECT_EQ(r.options.height, 600);
}

TEST(CommandLine, BadInputNamesTheProblem) {
  struct Case { std::vector<const char*> args; const char* fragment; };
  const Case cases[] = {
      {{"--frames"}, "needs a value"},
      {{"--frames", "ten"}, "--frames"},
      {{"--frames", "-3"}, "--frames"},
      {{"--seconds", "nan"}, "--seconds"},
      {{"--seed", "-1"}, "--seed"},
      {{"--size", "100"}, "--size"},
      {{"--frame-time", "0"}, "--frame-time"},
      {{"--frames", "1", "--seconds", "2"}, "cannot be used together"},
      {{"--fly"}, "unknown option '--fly'"},
  };
  for (const Case& c : cases) {
    auto r = Parse(c.args);
    EXPECT_NE(r.error.find(c.fragment), std::string::npos) << "got: " << r.error;
  }
}

}  // namespace
}  // namespace rl
