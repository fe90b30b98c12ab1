/*
 * Runs update_app through headless ImGui frames and checks which delayed repaints it asks for. A
 * shell records those requests, and the test empties the record after each frame it judges, so one
 * frame's requests never count towards the next. A notice is aged by setting its time in the past,
 * not by waiting.
 */
#include "../support/headless_gui.hpp"

#include "app/app_state.hpp"
#include "app/frame.hpp"

#include <gtest/gtest.h>
#include <imgui.h>

#include <utility>
#include <vector>

using namespace mirefold;
using namespace mirefold::app;

namespace {

// The headless shell, keeping every delayed repaint the frame asks for.
class RepaintRecordingShell final : public ui::Shell {
public:
    RepaintRecordingShell(float width, float height) : m_inner(width, height) { }

    // Immediate requests are dropped, so an empty list of waits says nothing about them.
    void request_repaint() override { }
    void request_repaint_after(double seconds) override { m_waits.push_back(seconds); }
    void set_drag_areas(std::vector<ui::Rect>) override { }
    void set_cursor(ui::CursorIcon) override { }
    void minimize() override { }
    void set_maximized(bool) override { }
    bool maximized() const override { return false; }
    void close() override { }
    void request_close() override { }
    std::string clipboard_text() override { return {}; }
    void set_clipboard_text(const std::string&) override { }
    float inner_width() const override { return m_inner.inner_width(); }
    float inner_height() const override { return m_inner.inner_height(); }
    std::uint64_t frame_count() const override { return m_inner.frame_count(); }
    ui::FontLibrary& fonts() override { return m_inner.fonts(); }
    ui::GlyphAtlas& atlas() override { return m_inner.atlas(); }
    void* glyph_texture() override { return m_inner.glyph_texture(); }
    ui::IconCache& icons() override { return m_inner.icons(); }

    void count_frame() { m_inner.count_frame(); }
    // The exchange leaves an empty list behind, so each call returns just the waits recorded since
    // the last one.
    std::vector<double> take_waits() { return std::exchange(m_waits, {}); }

private:
    test_support::HeadlessShell m_inner;
    std::vector<double> m_waits;
};

}

// While a notice shows, each frame asks for the next one half a second later, so that the notice
// is seen to go without input; once it has gone, it asks for none.
TEST(NoticeFrames, AShownNoticeAsksForAFrameEveryHalfSecond)
{
    constexpr float W = 1320, H = 860;
    test_support::HeadlessGui gui { W, H };
    RepaintRecordingShell shell { W, H };
    AppState state;
    auto frame = [&] {
        ImGui::NewFrame();
        ui::FrameInput input;
        update_app(state, shell, input);
        ImGui::Render();
        shell.count_frame();
    };
    // What the first two frames ask for is thrown away, so the idle check judges the third alone.
    frame();
    frame();
    (void)shell.take_waits();
    frame();
    EXPECT_TRUE(shell.take_waits().empty()) << "an idle window asks for no frame";

    // At 8.9 the frame has a tenth of a second to run before the nine-second limit.
    for (double shown_for : { 0.0, 4.0, 8.9 }) {
        SCOPED_TRACE(shown_for);
        state.notice = Notice { "Kept a copy.", std::chrono::steady_clock::now() - std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(shown_for)) };
        frame();
        ASSERT_TRUE(state.notice) << "still shown";
        // Comparing whole lists also fails if a frame asks twice.
        EXPECT_EQ(shell.take_waits(), std::vector<double> { NOTICE_REPAINT_SECONDS });
    }
    // The notice from the loop's last pass is still set; moving its time to ten seconds ago puts
    // it past the limit.
    state.notice->set_at = std::chrono::steady_clock::now() - std::chrono::seconds(10);
    frame();
    EXPECT_FALSE(state.notice) << "gone after nine seconds";
    EXPECT_TRUE(shell.take_waits().empty());
}
