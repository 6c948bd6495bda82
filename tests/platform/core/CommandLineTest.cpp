/*
 * Checks how arguments become run options, which data folders are refused, and how frame times are
 * summarised. The option tests go through Parse, whose result carries both the options and an
 * error text that is empty on success. The folder test works mostly in a scratch directory that it
 * creates and removes itself. The frame-time tests add frames in seconds and read back a summary
 * in milliseconds, together with the printed report.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/app/CommandLine.h"
#include "platform/app/FrameTimes.h"

namespace rl {
namespace {

// Puts a program name in front, as in main's argv, so the first real argument sits at index 1.
// Unlike main's argv, the array has no null pointer after the last entry, so the parser has to
// stop at the count.
ParsedCommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "redline");
  return ParseCommandLine(int(args.size()), args.data());
}

TEST(CommandLine, ReadsEveryOption) {
  auto r = Parse({"--headless", "--scene", "GameScene2", "--frames", "120", "--seed", "7", "--autopilot",
                  "--screenshot", "out.png", "--data-dir", "/tmp/x", "--size", "800x600"});
  // An ASSERT, because the option values mean little once parsing has reported an error.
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

TEST(CommandLine, BenchAndQualityTier) {
  auto r = Parse({"--bench", "--quality", "1", "--scene", "GameScene4", "--post", "off"});
  ASSERT_EQ(r.error, "");
  EXPECT_TRUE(r.options.bench);
  EXPECT_EQ(r.options.quality, 1);
  // The option is an optional, and an empty optional does not equal false, so this tells an
  // explicit "off" from an option that was not given.
  EXPECT_EQ(r.options.post, false);
  EXPECT_EQ(Parse({"--post", "on"}).options.post, true);
  // Neither is on unless asked for: a plain run keeps the 60 fps pacing and the stored tier.
  auto plain = Parse({});
  EXPECT_FALSE(plain.options.bench);
  EXPECT_FALSE(plain.options.quality.has_value());
  EXPECT_FALSE(plain.options.post.has_value());
  EXPECT_NE(UsageText().find("--bench"), std::string::npos);
  EXPECT_NE(UsageText().find("--quality N"), std::string::npos);
  EXPECT_NE(UsageText().find("--post on|off"), std::string::npos);
}

TEST(CommandLine, BadInputNamesTheProblem) {
  struct Case {
    std::vector<const char*> args;
    const char* fragment;
  };
  // Several numbers here are ones that C's strtod would accept at least in part: it reads "nan",
  // "inf" and hexadecimal "0x10", skips the blank in " 0.5" and stops at the letter in "16s". The
  // options must refuse them all.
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
      {{"--quality"}, "needs a value"},
      {{"--quality", "0"}, "--quality needs a tier from 1 to 4"},
      {{"--quality", "5"}, "--quality"},
      {{"--quality", "high"}, "--quality"},
      {{"--post", "yes"}, "--post needs on or off, not 'yes'"},
      {{"--post"}, "needs a value"},
      // 1e28 frames to reach 0.01 s: the run would never end.
      {{"--frame-time", "1e-30", "--seconds", "0.01"},
       "--frame-time needs a number of seconds from 0.0001 to 1"},
      {{"--seconds", "0x10"}, "--seconds needs a number of seconds, not '0x10'"},
      {{"--seconds", "16s"}, "--seconds"},
      {{"--seconds", "inf"}, "--seconds"},
      {{"--frame-time", " 0.5"}, "--frame-time"},
  };
  for (const Case& c : cases) {
    auto r = Parse(c.args);
    // Only a fragment is compared, so the wording around it may change as long as the message
    // still names the problem.
    EXPECT_NE(r.error.find(c.fragment), std::string::npos) << "got: " << r.error;
  }
}

TEST(CommandLine, DecimalNumbersStillRead) {
  auto r = Parse({"--seconds", "16", "--frame-time", "0.0001"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.seconds, 16.0);
  EXPECT_EQ(r.options.frameTime, 0.0001);
  EXPECT_EQ(Parse({"--seconds", "2.5e1"}).options.seconds, 25.0);
}

TEST(CommandLine, DataDirThatCannotHoldTheSaveIsRefused) {
  namespace fs = std::filesystem;
  // The process id keeps test runs going on at the same time apart. Whatever an earlier run with
  // the same id left behind is removed first.
  const fs::path scratch = fs::temp_directory_path() / ("redline-datadir-" + std::to_string(::getpid()));
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  { std::ofstream(scratch / "a-file") << "x"; }
  struct Case {
    fs::path dir;
    const char* fragment;
  };
  const Case cases[] = {
      {scratch / "a-file", "is not a folder"},
      {scratch / "a-file" / "below", "cannot create the folder"},
      {"/proc/redline-data", "cannot"},  // nothing can be made there, even by root
      {"/dev/full", "is not a folder"},
  };
  for (const Case& c : cases) {
    const std::string problem = DataDirProblem(c.dir);
    EXPECT_NE(problem.find(c.fragment), std::string::npos) << c.dir << ": " << problem;
    // Whatever the reason for the refusal, the message has to say which folder it is about.
    EXPECT_NE(problem.find(c.dir.string()), std::string::npos) << problem;
  }
  // A missing folder is made; a writable one is taken and left as it was.
  EXPECT_EQ(DataDirProblem(scratch / "new" / "save"), "");
  EXPECT_TRUE(fs::is_directory(scratch / "new" / "save"));
  // Any file made to try out writing must be gone again.
  EXPECT_TRUE(fs::is_empty(scratch / "new" / "save"));
  fs::remove_all(scratch);
}

// Frame times 1…100 ms in shuffled order after a warm-up of slow frames that must not count.
TEST(FrameTimes, SummaryLeavesOutTheWarmUpAndUsesNearestRanks) {
  FrameTimes t(200);
  for (int i = 0; i < 60; ++i) t.Add(1.0);
  // 37 and 100 have no common factor, so i * 37 % 100 hits each of 0 to 99 once: 1, 38, 75, 12 ms
  // and so on. The summary therefore has to sort before it picks ranks.
  for (int i = 0; i < 100; ++i) t.Add(double((i * 37) % 100 + 1) / 1000.0);
  const FrameTimeSummary s = t.Summarise();
  EXPECT_EQ(s.frames, 100u);
  // The nearest rank is a measured value: the 50th of 100 sorted frames, 50 ms. Interpolating
  // between the middle two would give 50.5.
  EXPECT_NEAR(s.medianMs, 50.0, 1e-9);
  EXPECT_NEAR(s.p90Ms, 90.0, 1e-9);
  EXPECT_NEAR(s.p99Ms, 99.0, 1e-9);
  EXPECT_NEAR(s.meanFps, 100.0 / 5.05, 1e-9);  // 100 frames in 5.05 s
  EXPECT_NE(t.Report().find("median 50.00 ms, p90 90.00 ms, p99 99.00 ms, mean 19.8 fps"), std::string::npos)
      << t.Report();
}

TEST(FrameTimes, RunNoLongerThanTheWarmUpSaysSo) {
  struct Case {
    int frames;
    size_t warmUp;
  };
  // A run exactly as long as the warm-up, 60 of 60, also leaves no frame to measure.
  for (const Case c : {Case{0, 60}, Case{60, 60}, Case{3, 5}}) {
    FrameTimes t;
    for (int i = 0; i < c.frames; ++i) t.Add(0.016);
    EXPECT_EQ(t.Summarise(c.warmUp).frames, 0u);
    EXPECT_NE(t.Report(c.warmUp).find("only " + std::to_string(c.frames) + " frames ran"), std::string::npos)
        << t.Report(c.warmUp);
  }
  FrameTimes one;
  // The default warm-up takes 60 of these 61 frames.
  for (int i = 0; i < 61; ++i) one.Add(0.020);
  EXPECT_NEAR(one.Summarise().p99Ms, 20.0, 1e-9);  // a single frame is every percentile
}

}  // namespace
}  // namespace rl
