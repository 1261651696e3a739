#include <gtest/gtest.h>

#include "probe/TrailTail.h"

namespace {

TEST(TrailTail, MergesTheProgramsLinesByTheirTimesAndKeepsTheLast) {
  const std::string PointOlder = "2026-12-17 09:00:00.000 echopoint: listening on 198.18.0.2\r\n";
  const std::string Point =
      "2026-12-17 10:00:00.500 echopoint: listening on 10.0.0.2\r\n"
      "2026-12-17 10:00:02.000 echopoint: the session ends\r\n";
  const std::string Caster =
      "2026-12-17 10:00:01.000 echocaster: the settings could not be read\r\n"
      "a line cut by a crash\n"
      "2026-12-17 10:00:02.000 echocaster: the session ends\r\n";
  const std::vector<std::string> All = {
      "2026-12-17 09:00:00.000 echopoint: listening on 198.18.0.2",
      "2026-12-17 10:00:00.500 echopoint: listening on 10.0.0.2",
      "2026-12-17 10:00:01.000 echocaster: the settings could not be read",
      "a line cut by a crash",
      "2026-12-17 10:00:02.000 echopoint: the session ends",
      "2026-12-17 10:00:02.000 echocaster: the session ends",
  };
  EXPECT_EQ(TrailTail({PointOlder, Point, Caster}, 100), All);
  EXPECT_EQ(TrailTail({PointOlder, Point, Caster}, 2), std::vector<std::string>(All.end() - 2, All.end()));
  EXPECT_EQ(TrailTail({"", ""}, 10), std::vector<std::string>{});
}

}  // namespace
