/*
 * Keeps the exact float value for Value(), while the bar, ranging from 0 to 100, shows it rounded.
 */
#include "platform/ui/ProgressBar.h"

#include <cmath>

namespace ui {

ProgressBar::ProgressBar(QWidget* parent)
    : QProgressBar(parent)
{
    setRange(0, 100);
    setTextVisible(false);
}

void ProgressBar::SetValue(float value)
{
    value_ = value;
    setValue(int(std::lround(value)));
}

} // namespace ui
