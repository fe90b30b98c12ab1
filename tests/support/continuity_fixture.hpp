#pragma once

#include "../store/session_fixture.hpp"

#include "continuity/memory/memory_json.hpp"
#include "assist/continuity_schedule.hpp"
#include "store/side_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <vector>

namespace mirefold::test {

// A real store with one open project, its research memory file and a worker played by the test:
// the poll hands the test both channel ends, and the test reads the requests and posts outcomes.
class ContinuitySession : public SessionTest {
protected:
    assist::ContinuityWorkerStart starter()
    {
        return [this](continuity::RequestChannel r, continuity::OutcomeChannel o) -> Status {
            if (worker_fails)
                return std::unexpected(std::string("no threads left"));
            requests = std::move(r);
            outcomes = std::move(o);
            return {};
        };
    }

    std::optional<std::chrono::nanoseconds> poll()
    {
        assist::ContinuityFrame frame { research_helper, continuity_pack, &store, editor_dirty, &pack, now };
        return assist::poll_continuity_checks(research, frame, starter());
    }

    std::filesystem::path memory_path() const { return root / "research" / (store.project->id + ".json"); }

    void save_memory(const continuity::AssistantMemory& memory)
    {
        ASSERT_TRUE(store::write_research_memory(store, store.project->id, continuity::memory_to_json(memory)));
    }

    static continuity::AssistantMemory enabled_memory()
    {
        continuity::AssistantMemory memory;
        memory.preferences.enabled = true;
        return memory;
    }

    // Every request sent since the last call.
    std::vector<continuity::ContinuityRequest> sent()
    {
        std::vector<continuity::ContinuityRequest> out;
        while (requests)
            if (auto request = requests->try_receive())
                out.push_back(std::move(*request));
            else
                break;
        return out;
    }

    void wait_out_the_pause() { now += assist::CONTINUITY_PAUSE; }

    // Opens the state with checks on and lets the first request go out; returns it.
    continuity::ContinuityRequest first_request()
    {
        save_memory(enabled_memory());
        poll();
        wait_out_the_pause();
        poll();
        auto out = sent();
        EXPECT_EQ(out.size(), 1u);
        return out.empty() ? continuity::ContinuityRequest {} : std::move(out.front());
    }

    void answer(std::uint64_t id, std::variant<continuity::ScanResult, continuity::CheckCancelled, continuity::CheckFailed> outcome)
    {
        ASSERT_TRUE(outcomes->send({ id, std::move(outcome) }));
    }

    assist::ContinuityStatus status() const { return research->status; }

    continuity::RequestChannel requests;
    continuity::OutcomeChannel outcomes;
    bool worker_fails = false;
    bool research_helper = true;
    bool continuity_pack = false;
    bool editor_dirty = false;
    models::ContinuityPackState pack;
    store::MonotonicInstant now { std::chrono::seconds(100) };
    std::optional<assist::ResearchState> research;
};

}
