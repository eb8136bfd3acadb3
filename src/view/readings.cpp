#include "readings.h"

#include <string_view>

#include "host/controls.h"

namespace view {

namespace {

// One name: the control it belongs to, then the parts read in order; a part
// that reads as empty text is left out.
struct Rule {
    const char* control;
    struct {
        ReadFrom from;
        const char* what;  // a word, or a control's name (an array's, for ShownOf)
    } parts[2];
    bool readout;  // told in the live region as well
};

// The paddle's caption is empty in play: its name stays. The markers are
// painted shapes: the balls left are the ones still visible.
constexpr Rule kRules[] = {
    {"Command1", {{ReadFrom::Word, "Paddle"}, {ReadFrom::CaptionOf, "Command1"}}, false},
    {"Label2", {{ReadFrom::CaptionOf, "Label1"}, {ReadFrom::CaptionOf, "Label2"}}, true},
    {"Label3", {{ReadFrom::CaptionOf, "Label3"}, {ReadFrom::ShownOf, "Shape3"}}, true},
};

const host::Control* find(const host::Form& form, std::string_view name) {
    for (const host::Control* c : form.controls())
        if (c->name() == name) return c;
    return nullptr;
}

// The members of the control array `name`: "Shape3(0)", "Shape3(1)", ...
std::vector<const host::Control*> members(const host::Form& form, std::string_view name) {
    std::vector<const host::Control*> found;
    for (const host::Control* c : form.controls()) {
        const std::string_view n = c->name();
        if (n.size() > name.size() + 2 && n.substr(0, name.size()) == name &&
            n[name.size()] == '(' && n.back() == ')')
            found.push_back(c);
    }
    return found;
}

const std::string* captionOf(const host::Control& c) {
    switch (c.kind()) {
        case host::Kind::Label:
            return &static_cast<const host::Label&>(c).Caption.get();
        case host::Kind::CommandButton:
            return &static_cast<const host::CommandButton&>(c).Caption.get();
        default:
            return nullptr;
    }
}

}  // namespace

Readings::Readings(const host::Form& form) {
    for (const Rule& rule : kRules) {
        const host::Control* control = find(form, rule.control);
        if (!control) continue;
        Row row{control, {}, rule.readout};
        for (const auto& [from, what] : rule.parts) {
            Part part{from, {}, {}};
            if (from == ReadFrom::Word)
                part.word = what;
            else if (from == ReadFrom::ShownOf)
                part.from = members(form, what);
            else if (const host::Control* c = find(form, what); c && captionOf(*c))
                part.from.push_back(c);
            // A part of a form that has no such control leaves the row out.
            if (part.source != ReadFrom::Word && part.from.empty()) {
                row.parts.clear();
                break;
            }
            row.parts.push_back(std::move(part));
        }
        if (!row.parts.empty()) m_rows.push_back(std::move(row));
    }
}

std::string Readings::text(const Row& row) const {
    std::string out;
    for (const Part& part : row.parts) {
        std::string piece;
        switch (part.source) {
            case ReadFrom::Word:
                piece = part.word;
                break;
            case ReadFrom::CaptionOf:
                piece = *captionOf(*part.from.front());
                break;
            case ReadFrom::ShownOf: {
                int shown = 0;
                for (const host::Control* c : part.from) shown += c->shown() ? 1 : 0;
                piece = std::to_string(shown);
                break;
            }
        }
        if (piece.empty()) continue;
        if (!out.empty()) out += ' ';
        out += piece;
    }
    return out;
}

std::string Readings::nameOf(const host::Control& control) const {
    for (const Row& row : m_rows)
        if (row.control == &control) return text(row);
    return {};
}

bool Readings::changes(const host::Control& control, host::Prop prop) const {
    if (prop != host::Prop::Caption && prop != host::Prop::Visible) return false;
    for (const Row& row : m_rows)
        for (const Part& part : row.parts) {
            const bool reads =
                (part.source == ReadFrom::CaptionOf && prop == host::Prop::Caption) ||
                (part.source == ReadFrom::ShownOf && prop == host::Prop::Visible);
            if (!reads) continue;
            for (const host::Control* c : part.from)
                if (c == &control) return true;
        }
    return false;
}

std::vector<const host::Control*> Readings::named() const {
    std::vector<const host::Control*> out;
    out.reserve(m_rows.size());
    for (const Row& row : m_rows) out.push_back(row.control);
    return out;
}

std::vector<std::string> Readings::readouts() const {
    std::vector<std::string> out;
    for (const Row& row : m_rows)
        if (row.readout) out.push_back(text(row));
    return out;
}

}  // namespace view
