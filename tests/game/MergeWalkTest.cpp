// The scene builds its merge animation with the rules' walk; it must match the phases
// the rules' own resolution reports for the same groups.

#include <gtest/gtest.h>

#include "board/rules/Merge.h"

TEST(MergeWalkTest, PhasesMatchTheResolutionsOwn) {
    struct Case { const char* name; std::vector<std::pair<int, int>> tiles; std::vector<int> input; };
    const Case cases[] = {
        {"line", {{0, 2}, {1, 2}, {2, 2}}, {0}},
        {"two branches", {{18, 3}, {17, 3}, {16, 3}, {19, 3}, {20, 3}}, {18}},
        {"star of seven", {{18, 5}, {17, 5}, {19, 5}, {11, 5}, {12, 5}, {24, 5}, {25, 5}}, {18}},
        {"snake", {{15, 1}, {16, 1}, {17, 1}, {11, 1}, {6, 1}, {2, 1}, {3, 1}, {8, 1}}, {8}},
        {"eights", {{36, 8}, {35, 8}, {31, 8}, {30, 2}}, {36}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        rules::Board board{};
        for (auto [cell, num] : c.tiles) board[cell] = num;
        rules::Board after = board;
        rules::MergeStep step;
        ASSERT_TRUE(rules::resolvePass(after, c.input, 0, step));
        std::vector<int> visited;
        std::vector<rules::MergePhase> phases;
        rules::mergeWalk(step.target, step.target, step.group, visited, phases);
        ASSERT_EQ(phases.size(), step.phases.size());
        for (size_t i = 0; i < phases.size(); ++i) {
            EXPECT_EQ(phases[i].melt, step.phases[i].melt);
            ASSERT_EQ(phases[i].moves.size(), step.phases[i].moves.size());
            for (size_t k = 0; k < phases[i].moves.size(); ++k) {
                EXPECT_EQ(phases[i].moves[k].from, step.phases[i].moves[k].from);
                EXPECT_EQ(phases[i].moves[k].to, step.phases[i].moves[k].to);
                EXPECT_NEAR(phases[i].moves[k].angle, step.phases[i].moves[k].angle, 1e-3);
            }
        }
        // Every tile but the target moves exactly once, and the walk saw the whole group.
        size_t moves = 0;
        for (const auto& p : phases) moves += p.moves.size();
        EXPECT_EQ(moves, step.group.size() - 1);
        EXPECT_EQ(visited.size(), step.group.size());
        EXPECT_TRUE(phases.back().melt);
    }
}
