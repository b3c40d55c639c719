#pragma once

class QWidget;

// Windows place their controls by formulas in twips. A widget's geometry in
// twips is kept with the widget, so that a value read back is the value that
// was set (no rounding drift through pixels); it is converted to pixels only
// when applied.
namespace ui::twips {

int Left(const QWidget* w);
int Top(const QWidget* w);
int Width(const QWidget* w);
int Height(const QWidget* w);
void SetLeft(QWidget* w, int value);
void SetTop(QWidget* w, int value);
void SetWidth(QWidget* w, int value);
void SetHeight(QWidget* w, int value);
void Move(QWidget* w, int left, int top, int width, int height);
// The least size a window may be given, from its layout's sums in twips: a
// pixel over their rounding, so that the window never falls short of them.
void SetMinimumSize(QWidget* w, int width, int height);

// Inner size of a container (its client area), in twips.
int ScaleWidth(const QWidget* w);
int ScaleHeight(const QWidget* w);

int toPixelsX(double twipsValue);
int toPixelsY(double twipsValue);
int fromPixelsX(int pixels);
int fromPixelsY(int pixels);

} // namespace ui::twips
