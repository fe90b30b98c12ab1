// The disk model of the crash-state check.
//
// What it assumes:
// - A file's data (what was written to it, and its emptying on open) reaches the disk only once the
//   file is flushed (SyncFile: fsync of the file); the flush makes all of that file's earlier data
//   durable and nothing else.
// - A folder's entries (a file created in it, a rename within it, an unlink, a folder made or
//   removed in it) reach the disk only once that folder is flushed (SyncDirectory: fsync of the
//   folder); the flush makes all of that folder's earlier entry changes durable and nothing else.
//   In particular a flush of a folder says nothing about the folder's own entry in its parent.
// - Anything not yet flushed may be lost on its own, whatever was lost or kept before or after it.
//   A state is the durable changes plus any subset of the others, applied in the order they were
//   made; files and folders are nodes, so a kept change applies even when one it followed was lost
//   (a rename kept without the create of its file still puts that file's node at the new name).
// - A rename is atomic and stays within one folder: after a power loss the node stands at its old
//   name or at its new one.
// - One process changes the data folder, and the trace holds its calls in the order they returned.
// - The data folder itself, and everything in it when recording began, is on disk.
// What counts as a flush is exactly the SyncFile and SyncDirectory events: a close, a rename or a
// flush of some other folder makes nothing durable.

#include "replay.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <random>
#include <unordered_set>

namespace mirefold::crash {

namespace {

using Kind = TraceEvent::Kind;
constexpr std::size_t NEVER = std::numeric_limits<std::size_t>::max();

struct Node {
    bool folder = false;
    std::map<std::string, std::size_t> initial_entries;
    std::string initial_content;
    // Trace indices of this node's flushes, ascending.
    std::vector<std::size_t> flushes;
};

struct Op {
    enum class Kind : std::uint8_t { Link, Unlink, Rename, Truncate, Write };
    Kind kind = Kind::Link;
    std::size_t at = 0;
    // The folder whose entries, or the file whose data, the change touches.
    std::size_t node = 0;
    std::string name;
    std::string to;
    // Link: the node linked; Rename: the node moved.
    std::size_t child = 0;
    std::uint64_t offset = 0;
    const std::string* bytes = nullptr;
    // The first flush of `node` after the change: from there on it is durable.
    std::size_t durable_from = NEVER;
};

std::pair<std::string, std::string> split_parent(const std::string& path)
{
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return { std::string(), path };
    return { path.substr(0, slash), path.substr(slash + 1) };
}

void apply_data(std::string& content, const Op& op)
{
    if (op.kind == Op::Kind::Truncate) {
        content.resize(op.offset);
        return;
    }
    auto end = op.offset + op.bytes->size();
    if (content.size() < end)
        content.resize(end, '\0');
    std::copy(op.bytes->begin(), op.bytes->end(), content.begin() + static_cast<std::ptrdiff_t>(op.offset));
}

// The trace turned into changes of nodes, with the state that has every change applied.
class Model {
public:
    [[nodiscard]] Status build(const Trace& trace)
    {
        m_nodes.push_back(Node { true, {}, {}, {} });
        m_logical_entries.emplace_back();
        m_logical_content.emplace_back();
        for (const auto& entry : trace.initial) {
            auto [parent_path, name] = split_parent(entry.path);
            auto parent = MF_TRY(folder_at(parent_path, entry.path));
            std::size_t id = new_node(!entry.content);
            if (entry.content) {
                m_nodes[id].initial_content = *entry.content;
                m_logical_content[id] = *entry.content;
                m_put_in_place[entry.path].insert(*entry.content);
            }
            m_nodes[parent].initial_entries[name] = id;
            m_logical_entries[parent][name] = id;
        }
        for (std::size_t at = 0; at < trace.events.size(); ++at)
            MF_TRY_STATUS(follow(trace.events[at], at));
        for (auto& op : m_ops) {
            const auto& flushes = m_nodes[op.node].flushes;
            auto next = std::upper_bound(flushes.begin(), flushes.end(), op.at);
            op.durable_from = next == flushes.end() ? NEVER : *next;
        }
        return {};
    }

    // The state of the first `prefix` events with the durable changes and the chosen others.
    DiskState state(std::size_t prefix, const std::vector<std::size_t>& pending, const std::vector<bool>& chosen) const
    {
        std::vector<std::map<std::string, std::size_t>> entries(m_nodes.size());
        for (std::size_t id = 0; id < m_nodes.size(); ++id)
            entries[id] = m_nodes[id].initial_entries;
        std::vector<std::vector<const Op*>> data(m_nodes.size());
        std::size_t next_pending = 0;
        for (std::size_t i = 0; i < m_ops.size() && m_ops[i].at < prefix; ++i) {
            const Op& op = m_ops[i];
            bool kept = op.durable_from < prefix;
            if (next_pending < pending.size() && pending[next_pending] == i)
                kept = chosen[next_pending++];
            if (!kept)
                continue;
            switch (op.kind) {
            case Op::Kind::Link: entries[op.node][op.name] = op.child; break;
            case Op::Kind::Unlink: entries[op.node].erase(op.name); break;
            case Op::Kind::Rename: {
                auto from = entries[op.node].find(op.name);
                if (from != entries[op.node].end() && from->second == op.child)
                    entries[op.node].erase(from);
                entries[op.node][op.to] = op.child;
                break;
            }
            case Op::Kind::Truncate:
            case Op::Kind::Write: data[op.node].push_back(&op); break;
            }
        }
        DiskState state;
        collect(0, "", entries, data, state);
        return state;
    }

    // The indices of the changes among the first `prefix` events that are not yet durable.
    std::vector<std::size_t> pending(std::size_t prefix) const
    {
        std::vector<std::size_t> indices;
        for (std::size_t i = 0; i < m_ops.size() && m_ops[i].at < prefix; ++i)
            if (m_ops[i].durable_from >= prefix)
                indices.push_back(i);
        return indices;
    }

    std::vector<StoredEntry> logical_state() const
    {
        std::vector<StoredEntry> out;
        logical_collect(0, "", out);
        return out;
    }

    const std::map<std::string, std::set<std::string>>& put_in_place() const { return m_put_in_place; }

private:
    std::size_t new_node(bool folder)
    {
        m_nodes.push_back(Node { folder, {}, {}, {} });
        m_logical_entries.emplace_back();
        m_logical_content.emplace_back();
        return m_nodes.size() - 1;
    }

    Result<std::size_t> lookup(const std::string& path) const
    {
        std::size_t at = 0;
        std::size_t start = 0;
        while (start < path.size()) {
            auto slash = path.find('/', start);
            auto name = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            auto found = m_logical_entries[at].find(name);
            if (found == m_logical_entries[at].end())
                return fail("no such entry: " + path);
            at = found->second;
            start = slash == std::string::npos ? path.size() : slash + 1;
        }
        return at;
    }

    Result<std::size_t> folder_at(const std::string& path, const std::string& for_path) const
    {
        auto id = lookup(path);
        if (!id || !m_nodes[*id].folder)
            return fail("no folder to hold " + for_path);
        return *id;
    }

    void add(Op op)
    {
        if (op.kind == Op::Kind::Truncate || op.kind == Op::Kind::Write)
            apply_data(m_logical_content[op.node], op);
        m_ops.push_back(std::move(op));
    }

    Status follow(const TraceEvent& event, std::size_t at)
    {
        auto [parent_path, name] = split_parent(event.path);
        switch (event.kind) {
        case Kind::Acknowledge: return {};
        case Kind::CreateFile: {
            auto parent = MF_TRY(folder_at(parent_path, event.path));
            auto existing = m_logical_entries[parent].find(name);
            if (existing != m_logical_entries[parent].end()) {
                if (event.truncate)
                    add(Op { Op::Kind::Truncate, at, existing->second, {}, {}, 0, 0, nullptr });
                return {};
            }
            std::size_t id = new_node(false);
            m_logical_entries[parent][name] = id;
            add(Op { Op::Kind::Link, at, parent, name, {}, id, 0, nullptr });
            return {};
        }
        case Kind::MakeDirectory: {
            auto parent = MF_TRY(folder_at(parent_path, event.path));
            std::size_t id = new_node(true);
            m_logical_entries[parent][name] = id;
            add(Op { Op::Kind::Link, at, parent, name, {}, id, 0, nullptr });
            return {};
        }
        case Kind::Write: {
            auto id = MF_TRY(lookup(event.path));
            add(Op { Op::Kind::Write, at, id, {}, {}, 0, event.offset, &event.bytes });
            return {};
        }
        case Kind::SyncFile:
        case Kind::SyncDirectory: {
            auto id = MF_TRY(lookup(event.path));
            m_nodes[id].flushes.push_back(at);
            if (event.kind == Kind::SyncFile)
                m_put_in_place[event.path].insert(m_logical_content[id]);
            return {};
        }
        case Kind::Rename: {
            auto [to_parent, to_name] = split_parent(event.to);
            if (to_parent != parent_path)
                return fail("a rename between folders: " + event.path + " to " + event.to);
            auto parent = MF_TRY(folder_at(parent_path, event.path));
            auto id = MF_TRY(lookup(event.path));
            m_logical_entries[parent].erase(name);
            m_logical_entries[parent][to_name] = id;
            m_put_in_place[event.to].insert(m_logical_content[id]);
            add(Op { Op::Kind::Rename, at, parent, name, to_name, id, 0, nullptr });
            return {};
        }
        case Kind::Remove: {
            auto parent = MF_TRY(folder_at(parent_path, event.path));
            MF_TRY(lookup(event.path));
            m_logical_entries[parent].erase(name);
            add(Op { Op::Kind::Unlink, at, parent, name, {}, 0, 0, nullptr });
            return {};
        }
        }
        return {};
    }

    void collect(std::size_t folder, const std::string& prefix, const std::vector<std::map<std::string, std::size_t>>& entries,
        const std::vector<std::vector<const Op*>>& data, DiskState& state) const
    {
        for (const auto& [name, id] : entries[folder]) {
            std::string path = prefix.empty() ? name : prefix + "/" + name;
            if (m_nodes[id].folder) {
                state.key += "D " + path + "\n";
                state.entries.push_back({ path, std::nullopt });
                collect(id, path, entries, data, state);
                continue;
            }
            // A file is told apart by its node and the writes it kept.
            state.key += "F " + path + " " + std::to_string(id);
            std::string content = m_nodes[id].initial_content;
            for (const Op* op : data[id]) {
                state.key += " " + std::to_string(op->at);
                apply_data(content, *op);
            }
            state.key += "\n";
            state.entries.push_back({ path, std::move(content) });
        }
    }

    void logical_collect(std::size_t folder, const std::string& prefix, std::vector<StoredEntry>& out) const
    {
        for (const auto& [name, id] : m_logical_entries[folder]) {
            std::string path = prefix.empty() ? name : prefix + "/" + name;
            if (m_nodes[id].folder) {
                out.push_back({ path, std::nullopt });
                logical_collect(id, path, out);
            } else {
                out.push_back({ path, m_logical_content[id] });
            }
        }
    }

    std::vector<Node> m_nodes;
    std::vector<std::map<std::string, std::size_t>> m_logical_entries;
    std::vector<std::string> m_logical_content;
    std::vector<Op> m_ops;
    std::map<std::string, std::set<std::string>> m_put_in_place;
};

// The subsets tried for n pending changes: all of them when they fit the limit; else none, all,
// all but one for each change, and random ones from the fixed seed.
std::vector<std::vector<bool>> subsets(std::size_t n, std::size_t limit, std::mt19937_64& random)
{
    std::vector<std::vector<bool>> out;
    if (n < 20 && (std::size_t(1) << n) <= limit) {
        for (std::size_t mask = 0; mask < (std::size_t(1) << n); ++mask) {
            std::vector<bool> chosen(n);
            for (std::size_t i = 0; i < n; ++i)
                chosen[i] = (mask >> i) & 1;
            out.push_back(std::move(chosen));
        }
        return out;
    }
    out.emplace_back(n, false);
    out.emplace_back(n, true);
    for (std::size_t skip = n; skip-- > 0 && out.size() < limit / 2;) {
        std::vector<bool> chosen(n, true);
        chosen[skip] = false;
        out.push_back(std::move(chosen));
    }
    std::bernoulli_distribution coin(0.5);
    while (out.size() < limit) {
        std::vector<bool> chosen(n);
        for (std::size_t i = 0; i < n; ++i)
            chosen[i] = coin(random);
        out.push_back(std::move(chosen));
    }
    return out;
}

bool same_entries(const std::vector<StoredEntry>& a, const std::vector<StoredEntry>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].path != b[i].path || a[i].content != b[i].content)
            return false;
    return true;
}

std::vector<StoredEntry> sorted(std::vector<StoredEntry> entries)
{
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return entries;
}

bool is_project_file(const std::string& path)
{
    return path.starts_with("library/projects/") && path.ends_with(".json");
}

}

Trace transformed(const Trace& trace, Variant variant)
{
    Trace out = trace;
    switch (variant) {
    case Variant::AsRecorded: break;
    case Variant::WithoutFlushes:
        std::erase_if(out.events, [](const TraceEvent& e) { return e.kind == Kind::SyncFile || e.kind == Kind::SyncDirectory; });
        break;
    case Variant::RewriteInPlace: {
        std::map<std::string, std::string> target_of;
        for (const auto& event : trace.events)
            if (event.kind == Kind::Rename && is_project_file(event.to))
                target_of[event.path] = event.to;
        out.events.clear();
        for (auto event : trace.events) {
            if (event.kind == Kind::Rename && target_of.contains(event.path))
                continue;
            if (auto found = target_of.find(event.path); found != target_of.end()) {
                event.path = found->second;
                if (event.kind == Kind::CreateFile)
                    event.truncate = true;
            }
            out.events.push_back(std::move(event));
        }
        break;
    }
    case Variant::WithoutFolderCreationFlushes:
        out.events.clear();
        for (std::size_t i = 0; i < trace.events.size(); ++i) {
            const auto& event = trace.events[i];
            if (event.kind == Kind::SyncDirectory && i > 0 && trace.events[i - 1].kind == Kind::MakeDirectory
                && split_parent(trace.events[i - 1].path).first == event.path)
                continue;
            out.events.push_back(event);
        }
        break;
    }
    return out;
}

std::map<std::string, std::set<std::string>> contents_put_in_place(const Trace& trace)
{
    Model model;
    if (!model.build(trace))
        return {};
    return model.put_in_place();
}

Status for_each_crash_state(const Trace& trace, const std::vector<StoredEntry>* final_folder, const ReplayLimits& limits,
    const std::function<void(const DiskState&)>& visit)
{
    if (!trace.problems.empty())
        return fail(trace.problems.front());
    Model model;
    MF_TRY_STATUS(model.build(trace));
    if (final_folder && !same_entries(sorted(model.logical_state()), sorted(*final_folder)))
        return fail("the trace does not account for the folder's final contents: a call bypassed the platform layer");
    std::size_t acks = 0;
    for (std::size_t prefix = 0; prefix <= trace.events.size(); ++prefix) {
        if (prefix > 0 && trace.events[prefix - 1].kind == Kind::Acknowledge)
            ++acks;
        std::mt19937_64 random(limits.seed * 1'000'003 + prefix);
        auto pending = model.pending(prefix);
        std::unordered_set<std::string> seen;
        for (const auto& chosen : subsets(pending.size(), limits.subsets_per_prefix, random)) {
            auto state = model.state(prefix, pending, chosen);
            if (!seen.insert(state.key).second)
                continue;
            state.acks = acks;
            visit(state);
        }
    }
    return {};
}

}
