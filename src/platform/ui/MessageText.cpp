#include "platform/ui/MessageText.h"

#include <QFontMetrics>
#include <QStringList>

#include <algorithm>
#include <climits>

namespace ui {
namespace {

// No line of a message is worth more than a few lines of the box.
constexpr qsizetype kLongestLine = 400;
const QString kCut = QStringLiteral(" …");

int heightOf(const QString& text, const QFontMetrics& metrics, int width)
{
    return metrics.boundingRect(QRect(0, 0, width, INT_MAX), Qt::TextWordWrap | Qt::TextWrapAnywhere, text).height();
}

} // namespace

QString FitMessageText(const QString& text, const QFontMetrics& metrics, QSize room)
{
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        if (line.size() > kLongestLine)
            line = line.left(kLongestLine) + kCut;
    QString fitted = lines.join(u'\n');
    const int width = std::max(room.width(), 1);
    if (heightOf(fitted, metrics, width) <= room.height())
        return fitted;
    // The longest start of the text that fits with the mark after it.
    qsizetype low = 0;
    qsizetype high = fitted.size();
    while (low < high) {
        const qsizetype mid = (low + high + 1) / 2;
        if (heightOf(fitted.left(mid) + kCut, metrics, width) <= room.height())
            low = mid;
        else
            high = mid - 1;
    }
    while (low > 0 && fitted.at(low - 1).isSpace())
        --low;
    return fitted.left(low) + kCut;
}

} // namespace ui
