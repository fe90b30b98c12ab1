#pragma once

// The interface's collapsible sections, and the memory of which are open.

#include "ui/controls.hpp"
#include "ui/palette.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace mirefold::ui {

class Shell;

// Names a section or a keyed dropdown: one text, or a fixed name with an item's id so that each
// row of a list has its own.
struct SectionKey {
    std::string name;
    std::optional<std::string> item;
};

// The remembered open flags of sections, by id, kept with the interface memory of the window's
// persistence file.
class SectionMemory {
public:
    std::optional<bool> flag(std::uint32_t id) const;
    void set_flag(std::uint32_t id, bool open);

    // One "0x{id}=true" or "=false" line per flag; a line that does not read is skipped.
    std::string text() const;
    void read_line(std::string_view line);

    bool operator==(const SectionMemory&) const = default;

private:
    std::map<std::uint32_t, bool> m_flags;
};

// The memory of this run's interface, written to and read from the GUI library's settings text.
// Installed once, after the GUI context exists and before the settings are loaded.
SectionMemory& section_memory();
void install_section_memory();

// How a section the writer has never opened or closed is shown.
enum class StartsOpen : bool { No, Yes };

// The header row of a section; returns whether its body is shown in this frame.
bool section_header(Shell& shell, const Palette& palette, const SectionKey& key, std::string_view title, StartsOpen default_open);

// The section: the header, then the body under it while open. Returns the body's result (none
// when closed), or whether it ran for a body without one.
template<class Body>
auto collapsible_section(Shell& shell, const Palette& palette, const SectionKey& key, std::string_view title, StartsOpen default_open,
    Body&& body)
{
    using R = std::invoke_result_t<Body>;
    bool open = section_header(shell, palette, key, title, default_open);
    if constexpr (std::is_void_v<R>) {
        if (open)
            body();
        return open;
    } else {
        return open ? std::optional<R>(body()) : std::optional<R>();
    }
}

// The label a dropdown shows for the value: the first matching choice's, else the first choice's,
// else nothing.
std::string_view dropdown_label(std::string_view current, std::span<const Choice> choices);
// How many characters of a label `label_width` wide fit `button_width` (34 reserved for the margin
// and chevron), at least 3; the label's own count when it fits.
std::size_t dropdown_fit_chars(std::size_t label_chars, float label_width, float button_width);

// A button showing the current choice; true in the frame a choice was picked (the current one too).
bool choice_dropdown(Shell& shell, const Palette& palette, std::string_view id, std::string& current, std::span<const Choice> choices,
    float width, float height, TextFace face);
bool keyed_choice_dropdown(Shell& shell, const Palette& palette, const SectionKey& key, std::string& current,
    std::span<const Choice> choices, float width, float height, TextFace face);

// The GUI library closes an open dropdown list on a press outside it and lets nothing else see that
// press. A control drawn in AREA this frame (the window's close button) takes such a press in the
// next frame as well: the lists close before the frame's widgets run.
void let_presses_through_dropdowns(Rect area);

}
