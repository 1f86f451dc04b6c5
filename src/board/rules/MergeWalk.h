#pragma once
// The merge animation's walk, step by step as a scene builds it: depth first from dest
// over the group, each call's phase after those of its sub-walks.

#include <vector>

#include "board/rules/Merge.h"

namespace rules {

// Appends dest to visited; for each neighbour c of dest (stored order) that is in group and
// not yet visited, records the move c -> dest and walks on from c at once; then appends this
// call's phase (if it has moves) to phases. The phase is the melt phase when dest == target.
void mergeWalk(int dest, int target, const std::vector<int>& group, std::vector<int>& visited,
               std::vector<MergePhase>& phases);

}  // namespace rules
