#pragma once

#include <vector>

class QPushButton;

namespace ui {

// Buttons keep their designed size. When a caption would not fit its button
// at the font's size, the whole row is written a little smaller (not below
// 6 points), so that every caption reads whole and the row looks alike.
// widthTwips: the buttons' designed width.
void FitCaptions(const std::vector<QPushButton*>& buttons, int widthTwips);

} // namespace ui
