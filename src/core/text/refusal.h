// An expected refusal of a save or a deletion, as a value: the message the
// user sees and the field that then takes the focus. Failures are
// exceptions; a refusal is what the rules say no to.
#pragma once

#include <string>

namespace korvane {

struct Refusal {
    std::string message; // empty: nothing was refused
    std::string field;   // the column whose field takes the focus; empty: none

    bool refused() const { return !message.empty(); }
    bool operator==(const Refusal&) const = default;
};

// What a save gives back: its refusal, or the row as stored.
template <class Row> struct Saved : Refusal {
    Row row;

    bool stored() const { return !refused(); }
};

} // namespace korvane
