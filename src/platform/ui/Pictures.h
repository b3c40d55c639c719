#pragma once

#include <QIcon>
#include <QPixmap>

// The small pictures the windows share. Each is made once per process: a
// picture made anew for every window that opens would leave entries in Qt's
// pixmap cache that nothing uses again once the window is closed.
namespace ui::pictures {

// The style's folder, page, computer and drive pictures, 16 x 16.
const QPixmap& Folder();
const QPixmap& File();
const QPixmap& Computer();
const QPixmap& Drive();

// A magnifying glass; withinNode adds a small tree mark, for a search that
// keeps to the chosen node.
const QIcon& Search(bool withinNode);

} // namespace ui::pictures
