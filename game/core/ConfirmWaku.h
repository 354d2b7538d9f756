// The two-choice confirmation window. The owner calls Move and Draw every
// frame and reads `result` once `done` is set: 1 when the first choice was
// taken, 0 for the second choice or cancel.
#pragma once

#include <string>

class ConfirmWaku {
public:
    ConfirmWaku(const std::string& message, const std::string& first, const std::string& second,
                unsigned char initialCursor = 0);

    void Move();
    void Draw();

    unsigned char result = 0;
    unsigned char done = 0;
    int cursor = 0;
    std::string message;
    std::string first;
    std::string second;
};
