#include "platform/ui/Twips.h"

#include "platform/ui/Services.h"

#include <QRect>
#include <QVariant>
#include <QWidget>

#include <cmath>

namespace ui::twips {
namespace {

constexpr const char* kProperty = "vqTwipsGeometry";

// The stored twips are trusted only while the pixels still match them;
// a widget moved by Qt itself (layouts, maximize) is read from its pixels.
QRect stored(const QWidget* w)
{
    const QRect pixels = w->geometry();
    const QVariant v = w->property(kProperty);
    if (v.isValid()) {
        const QRect t = v.toRect();
        if (toPixelsX(t.x()) == pixels.x() && toPixelsY(t.y()) == pixels.y()
            && toPixelsX(t.width()) == pixels.width() && toPixelsY(t.height()) == pixels.height())
            return t;
    }
    return QRect(fromPixelsX(pixels.x()), fromPixelsY(pixels.y()), fromPixelsX(pixels.width()),
                 fromPixelsY(pixels.height()));
}

void apply(QWidget* w, const QRect& t)
{
    w->setProperty(kProperty, t);
    w->setGeometry(toPixelsX(t.x()), toPixelsY(t.y()), std::max(0, toPixelsX(t.width())),
                   std::max(0, toPixelsY(t.height())));
}

} // namespace

int toPixelsX(double value)
{
    return int(std::lround(value / services().TwipsPerPixelX()));
}
int toPixelsY(double value)
{
    return int(std::lround(value / services().TwipsPerPixelY()));
}
int fromPixelsX(int pixels)
{
    return int(std::lround(pixels * services().TwipsPerPixelX()));
}
int fromPixelsY(int pixels)
{
    return int(std::lround(pixels * services().TwipsPerPixelY()));
}

int Left(const QWidget* w) { return stored(w).x(); }
int Top(const QWidget* w) { return stored(w).y(); }
int Width(const QWidget* w) { return stored(w).width(); }
int Height(const QWidget* w) { return stored(w).height(); }

void SetLeft(QWidget* w, int value)
{
    QRect t = stored(w);
    t.moveLeft(value);
    apply(w, t);
}
void SetTop(QWidget* w, int value)
{
    QRect t = stored(w);
    t.moveTop(value);
    apply(w, t);
}
void SetWidth(QWidget* w, int value)
{
    QRect t = stored(w);
    t.setWidth(value);
    apply(w, t);
}
void SetHeight(QWidget* w, int value)
{
    QRect t = stored(w);
    t.setHeight(value);
    apply(w, t);
}
void Move(QWidget* w, int left, int top, int width, int height)
{
    apply(w, QRect(left, top, width, height));
}
void SetMinimumSize(QWidget* w, int width, int height)
{
    w->setMinimumSize(toPixelsX(width) + 1, toPixelsY(height) + 1);
}

// Inside a control without a border is its whole size, in the twips it was
// given: a page's inner width is its width, not its width rounded to pixels
// and back, so what a layout places against the inner edge meets what it
// places against the outer one.
int ScaleWidth(const QWidget* w)
{
    if (w->contentsRect() == w->rect())
        return Width(w);
    return fromPixelsX(w->contentsRect().width());
}
int ScaleHeight(const QWidget* w)
{
    if (w->contentsRect() == w->rect())
        return Height(w);
    return fromPixelsY(w->contentsRect().height());
}

} // namespace ui::twips
