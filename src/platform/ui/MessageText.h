#pragma once

#include <QSize>
#include <QString>

class QFontMetrics;

namespace ui {

// The text of a message box cut to what fits in room (pixels) when written in
// the font of metrics and wrapped at room's width: very long lines are cut,
// then whole lines from the end, and a cut is marked with "…". A text that
// fits comes back unchanged.
QString FitMessageText(const QString& text, const QFontMetrics& metrics, QSize room);

} // namespace ui
