#pragma once

#include <QProgressBar>

namespace ui {

// A progress bar whose value is a single-precision number between its
// minimum and maximum; the bar shows it rounded.
class ProgressBar : public QProgressBar
{
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr);
    float Value() const { return value_; }
    void SetValue(float value);

private:
    float value_ = 0;
};

} // namespace ui
