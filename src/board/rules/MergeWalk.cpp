/*
 * Collects the animation steps of one merge by recursion: visited and phases are shared by all
 * calls, while a call's own phase stays local until its neighbours are done.
 */
#include "board/rules/MergeWalk.h"

#include <algorithm>
#include <cmath>

namespace rules {
namespace {

bool contains(const std::vector<int>& list, int cell) {
    return std::find(list.begin(), list.end(), cell) != list.end();
}

}  // namespace

void mergeWalk(int dest, int target, const std::vector<int>& group, std::vector<int>& visited,
               std::vector<MergePhase>& phases) {
    visited.push_back(dest);
    MergePhase phase;
    phase.melt = dest == target;
    const Point d = cellCentre(dest);
    for (int c : neighbours(dest)) {
        // Tested afresh at each turn, as the walk from an earlier neighbour may have taken this
        // one.
        if (!contains(group, c) || contains(visited, c)) continue;
        const Point p = cellCentre(c);
        constexpr double kDegrees = 180.0 / 3.14159265358979323846;
        const float angle = static_cast<float>(std::atan2(double(d.y) - p.y, double(d.x) - p.x) * kDegrees);
        phase.moves.push_back({c, dest, angle});
        mergeWalk(c, target, group, visited, phases);
    }
    // For a chain 1-2-3 walked from 1, this puts 3 -> 2 before 2 -> 1.
    if (!phase.moves.empty()) phases.push_back(std::move(phase));
}

}  // namespace rules
