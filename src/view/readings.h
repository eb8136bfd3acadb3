#pragma once

#include <string>
#include <vector>

#include "host/form.h"

namespace view {

// Where a part of a name comes from: a word of its own, a control's caption,
// or the number of an array's members that are visible.
enum class ReadFrom : unsigned char { Word, CaptionOf, ShownOf };

// What assistive technology hears of a form beyond the texts it shows: the
// paddle by name, with its caption as its state; the score with the caption
// beside it; the balls left, which the board only draws, as a number. A
// platform's view makes one for its form when it builds it, names its
// controls by it, and asks again after a write that changes() a reading.
// Nothing of it shows on screen; a form without these controls (the splash)
// has none.
class Readings {
public:
    explicit Readings(const host::Form& form);

    // The name `control` is read by, or empty where its own text serves.
    std::string nameOf(const host::Control& control) const;
    // Whether a write of `prop` to `control` changes a name or a readout.
    bool changes(const host::Control& control, host::Prop prop) const;
    // The controls that carry a name of their own, in the table's order.
    std::vector<const host::Control*> named() const;
    // The form's state as a live region tells it, one readout a line, in
    // order: "Score 10", "Balls Remaining 2".
    std::vector<std::string> readouts() const;

private:
    struct Part {
        ReadFrom source = ReadFrom::Word;
        std::string word;                        // Word
        std::vector<const host::Control*> from;  // CaptionOf: one; ShownOf: an array
    };
    struct Row {
        const host::Control* control;
        std::vector<Part> parts;
        bool readout;
    };

    std::string text(const Row& row) const;

    std::vector<Row> m_rows;
};

}  // namespace view
