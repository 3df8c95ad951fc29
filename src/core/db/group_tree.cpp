#include "db/group_tree.h"

#include <algorithm>
#include <set>
#include <unordered_set>

#include "db/russian_collation.h"

namespace orv {
namespace {

// The groups the tree shows, as the tree statement chooses them.
const char* const kShownGroup = "pname<>\"Deleted\"";

void SortByName(std::vector<TreeNode>& nodes) {
    std::stable_sort(nodes.begin(), nodes.end(), [](const TreeNode& a, const TreeNode& b) {
        return RussianCompare(a.name, b.name) < 0;
    });
}

bool GroupShown(Database& db, std::int64_t groupKey) {
    Statement st = db.Prepare(std::string("select 1 from g where id = ? and ") + kShownGroup);
    st.Bind(1, -groupKey);
    return st.Step();
}

}  // namespace

std::vector<TreeNode> ReadTreeTop(Database& db, const std::string& nameColumn) {
    // The groups that have preparations: the list index holds g, so this reads no text; a
    // set here costs a third of what "distinct" costs.
    std::unordered_set<std::int64_t> filled;
    {
        Statement st = db.Prepare("select g from b where g<0");
        while (st.Step())
            filled.insert(st.ColumnInt(0));
    }
    std::vector<TreeNode> nodes;
    std::set<std::int64_t> groups;
    {
        Statement st = db.Prepare("select " + nameColumn + ", -id from g where " + kShownGroup);
        while (st.Step()) {
            const std::int64_t key = st.ColumnInt(1);
            if (!groups.insert(key).second)
                continue;  // one node a key
            nodes.push_back({st.ColumnText(0), key, filled.count(key) > 0});
        }
    }
    std::vector<std::int64_t> missing;
    for (const std::int64_t key : filled) {
        if (groups.count(key) == 0)
            missing.push_back(key);
    }
    std::sort(missing.begin(), missing.end());
    for (const std::int64_t key : missing) {  // their preparations stand at the top
        for (TreeNode& n : ReadTreeChildren(db, nameColumn, key))
            nodes.push_back(std::move(n));
    }
    SortByName(nodes);
    return nodes;
}

std::vector<TreeNode> ReadTreeChildren(Database& db, const std::string& nameColumn,
                                       std::int64_t groupKey) {
    std::vector<TreeNode> nodes;
    if (groupKey >= 0)
        return nodes;
    // The list index gives them in the tree's order (ties by id, as a stable sort keeps them).
    Statement st = db.Prepare("select " + nameColumn + ", id from b where g = ? order by " +
                              nameColumn + " collate RU, id");
    st.Bind(1, groupKey);
    while (st.Step())
        nodes.push_back({st.ColumnText(0), st.ColumnInt(1), false});
    return nodes;
}

std::optional<std::int64_t> TreeParentOf(Database& db, std::int64_t id) {
    Statement st = db.Prepare("select g from b where id = ? and g < 0");
    st.Bind(1, id);
    if (!st.Step())
        return std::nullopt;
    const std::int64_t g = st.ColumnInt(0);
    return GroupShown(db, g) ? g : 0;
}

}  // namespace orv
