#include "number/group_rank.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(GroupRank, FollowsTheIssuingOrder) {
  const std::array<std::array<int, 2>, 20> cases = {{
      {1, 0}, {3, 1}, {9, 4},          // odd groups below 10 first
      {10, 5}, {12, 6}, {98, 49},      // then the even groups from 10
      {2, 50}, {4, 51}, {8, 53},       // then the even groups below 10
      {11, 54}, {13, 55}, {99, 98},    // odd groups above 10 last
      {0, 49},                         // 00 falls among the even groups below 10
      {100, 50}, {101, 99}, {254, 127}, {255, 176},  // table entries above 99
      {7, 3}, {50, 25}, {51, 74},
  }};
  for (const auto& [group, rank] : cases) {
    EXPECT_EQ(group_rank(static_cast<std::int16_t>(group)), rank) << "group " << group;
  }
}

TEST(GroupRank, GivesGroups01To99EachRankFrom0To98Once) {
  std::array<int, 99> seen{};
  for (std::int16_t g = 1; g <= 99; ++g) {
    std::int16_t rank = group_rank(g);
    ASSERT_GE(rank, 0);
    ASSERT_LE(rank, 98);
    ++seen[static_cast<std::size_t>(rank)];
  }
  for (int count : seen) EXPECT_EQ(count, 1);
}

}  // namespace
