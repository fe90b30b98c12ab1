/*
 * Gives store tests a ready session: a temporary library, a store opened over it and one saved
 * project holding a single file, on a clock the test moves by hand. SetUp goes through the real
 * create, insert and save calls, so a test begins with a project already on disk. Tests then edit
 * through type and compare file_text, which reads memory, with stored_bytes, which reads the
 * project file.
 */
#pragma once

#include "core/ids.hpp"
#include "store/autosave.hpp"
#include "store/library_session.hpp"
#include "store/stored_project.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace mirefold::test {

using namespace std::chrono_literals;

// A monotonic clock that moves only when the test says so.
class ManualClock {
public:
    store::MonotonicClock function() const
    {
        // The returned function shares ownership of the instant, so it sees later calls to advance
        // and stays valid even after the clock is gone.
        auto now = m_now;
        return [now] { return *now; };
    }
    void advance(std::chrono::nanoseconds step) { *m_now += step; }

private:
    std::shared_ptr<store::MonotonicInstant> m_now
        = std::make_shared<store::MonotonicInstant>(std::chrono::seconds(5000));
};

// A library in a temporary folder with a store over it and one open project holding one file.
class SessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = tmp.path() / "library";
        store = make_store();
        ASSERT_TRUE(store::create_and_open_project(store, "Marsh Book"));
        auto inserted = store::apply_project_command(store,
            core::InsertItem { store.project->tree.id, std::nullopt, core::ManuscriptNode(core::new_file_node("One")) });
        ASSERT_TRUE(inserted);
        file_id = std::get<core::File>(store.project->tree.children.back()).id;
        ASSERT_TRUE(store::save_project_checked(store));
        // Drops the insertion above from the undo history, so a test finds only its own edits
        // there.
        store.undo.clear();
    }

    // Locks the library at root first and moves the lock into the new store. A test that wants a
    // second session must end the first store before calling this.
    store::LibraryStore make_store()
    {
        auto lock = store::lock_library(root);
        EXPECT_TRUE(lock);
        return store::new_library_store(std::move(*lock), root, 20, 104'857'600, clock.function());
    }

    core::ReplaceDocument write_text(const std::string& text) const
    {
        return { file_id, { core::new_block("p", text) } };
    }

    // Replaces the file's text as the workspace does after a pause in typing.
    void type(const std::string& text)
    {
        ASSERT_TRUE(store::apply_project_command(store, write_text(text), "doc:" + file_id));
    }

    std::string file_text() const
    {
        for (const auto& node : store.project->tree.children)
            if (const auto* file = std::get_if<core::File>(&node); file && file->id == file_id)
                return file->blocks.empty() ? std::string() : file->blocks[0].html;
        return {};
    }

    std::string stored_bytes() const { return read_bytes(root / "projects" / (store.project->id + ".json")); }

    // Members are destroyed in reverse order, so the store goes before the clock and the folder it
    // was built on.
    TempFolder tmp;
    ManualClock clock;
    std::filesystem::path root;
    store::LibraryStore store;
    std::string file_id;
};

}
