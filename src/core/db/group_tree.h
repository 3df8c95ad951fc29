#pragma once
// The group tree read a level at a time: the groups at once, a group's preparations when it is
// opened. The nodes are those of the tree statement (qGroups): a group of g (not "Deleted") is
// a node with key -id under no parent; a preparation of b whose g is negative is a node with key
// id under the node g. A preparation whose group is missing stands at the top.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/database.h"

namespace orv {

struct TreeNode {
    std::string name;
    std::int64_t key = 0;
    bool hasChildren = false;
};

// The top level, in the tree's order (the names as the list compares them).
std::vector<TreeNode> ReadTreeTop(Database& db, const std::string& nameColumn);
// The preparations under the group node `groupKey` (a negative key), in the tree's order.
std::vector<TreeNode> ReadTreeChildren(Database& db, const std::string& nameColumn,
                                       std::int64_t groupKey);
// The key of the node a preparation hangs under: 0 when it stands at the top, nothing when the
// tree does not hold it.
std::optional<std::int64_t> TreeParentOf(Database& db, std::int64_t id);

}  // namespace orv
