// The paged message window with its typewriter.
//
// The owner builds it with the text (or the pages), calls Move every frame and
// Draw every drawn frame, and deletes it once `closed` is set. Decide shows
// the rest of a page being typed, turns a finished page, and closes the window
// after the last page.
#pragma once

#include <string>
#include <vector>

class MessageWaku {
public:
    // One page: the text through Translate.
    explicit MessageWaku(const std::string& text);
    // Several pages, each through Translate; the first is shown first.
    explicit MessageWaku(const std::vector<std::string>& texts);

    // One typewriter step at the settings' message speed, and the reader's decide.
    void Move();
    // The window and the typed text (a speaker's portrait, drawn first, is
    // the owner's: DrawSpeakerTatie).
    void Draw();

    bool IsLastPage() const { return static_cast<std::size_t>(page) + 1 >= pages.size(); }

    int pageDone = 0;
    double shown = 0.0;
    double page = 0.0;
    std::string currentText;
    unsigned char closed = 0;
    std::vector<std::string> pages;
};
