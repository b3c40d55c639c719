/*
 * Shrinks one shared font in half-point steps until every button caption, with & markers removed,
 * fits the twips width, then gives that font to all the buttons.
 */
#include "platform/ui/ButtonCaptions.h"

#include "platform/ui/Twips.h"

#include <QFontMetrics>
#include <QPushButton>

namespace ui {

void FitCaptions(const std::vector<QPushButton*>& buttons, int widthTwips)
{
    if (buttons.empty())
        return;
    // The button's own frame and padding take about ten pixels.
    const int room = twips::toPixelsX(widthTwips) - 10;
    QFont font = buttons.front()->font();
    // Stops at 6 points; when no size fits, the last size tried is kept.
    for (double size = font.pointSizeF(); size >= 6.0; size -= 0.5) {
        font.setPointSizeF(size);
        const QFontMetrics metrics(font);
        bool fits = true;
        for (const QPushButton* b : buttons)
            fits = fits && metrics.horizontalAdvance(QString(b->text()).remove(u'&')) <= room;
        if (fits)
            break;
    }
    for (QPushButton* b : buttons)
        b->setFont(font);
}

} // namespace ui
