// tamborel-drawn: what each of the game's forms draws, for the page's build,
// which cuts each font file to the letters its faces draw and has the first
// form's faces and pictures fetched first. Run on node at build time; the
// forms are made on the scripted platform, never shown. One line a thing:
//   FORM<TAB>face<TAB>FAMILY<TAB>CAPTION   (a caption's control characters left out)
//   FORM<TAB>picture<TAB>PATH
#include <cstdio>
#include <string>

#include "board/form1.h"
#include "host/host.h"
#include "platforms/scripted/scripted.h"
#include "splash/frmsplash.h"

namespace {

void face(const char* form, const host::Font& font, const std::string& caption) {
    std::string printable;
    for (const char c : caption)
        if (static_cast<unsigned char>(c) >= 0x20) printable += c;
    std::printf("%s\tface\t%s\t%s\n", form, font.family.c_str(), printable.c_str());
}

void picture(const char* form, const std::string& path) {
    if (!path.empty()) std::printf("%s\tpicture\t%s\n", form, path.c_str());
}

void print(const char* name, const host::Form& form) {
    picture(name, form.Picture);
    for (const host::Control* c : form.controls()) {
        switch (c->kind()) {
            case host::Kind::Label: {
                const auto& l = static_cast<const host::Label&>(*c);
                face(name, l.Font, l.Caption);
                break;
            }
            case host::Kind::CommandButton: {
                const auto& b = static_cast<const host::CommandButton&>(*c);
                face(name, b.Font, b.Caption);
                break;
            }
            case host::Kind::Image:
                picture(name, static_cast<const host::Image&>(*c).Picture);
                break;
            default:
                break;
        }
    }
}

}  // namespace

int main() {
    host::ScriptedPlatform platform;
    host::ManualClock clock;
    host::Host host{platform, clock};
    print("frmSplash", host.form<frmSplash>());
    print("Form1", host.form<Form1>());
    return 0;
}
