/*
 * Builds the shared 16 x 16 pictures once, in one Store created by the first call to any accessor.
 * The four plain pictures come from the application style's standard icons; the two search icons
 * are painted here.
 */
#include "platform/ui/Pictures.h"

#include <QApplication>
#include <QCoreApplication>
#include <QPainter>
#include <QStyle>

#include <array>
#include <optional>

namespace ui::pictures {

namespace {

// Draws a light-blue lens with a dark rim and a thick, round-capped handle toward the lower right.
// When withinNode is set, two green rectangles are added at the lower left.
QIcon paintSearchIcon(bool withinNode)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(40, 40, 40), 1.6));
    p.setBrush(QColor(200, 225, 255));
    p.drawEllipse(QRectF(1.5, 1.5, 8.5, 8.5));
    p.setPen(QPen(QColor(40, 40, 40), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    if (withinNode) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 128, 0));
        p.drawRect(QRectF(1, 12, 4, 3.5));
        p.drawRect(QRectF(1, 12, 1.2, -4));
    }
    return QIcon(pm);
}

QPixmap standard(QStyle::StandardPixmap which)
{
    return QApplication::style()->standardIcon(which).pixmap(16, 16);
}

// Made on first use and let go with the application, so that a later
// application in the same process (as in the tests) makes its own.
struct Store {
    QPixmap folder = standard(QStyle::SP_DirIcon);
    QPixmap file = standard(QStyle::SP_FileIcon);
    QPixmap computer = standard(QStyle::SP_ComputerIcon);
    QPixmap drive = standard(QStyle::SP_DriveHDIcon);
    std::array<QIcon, 2> search{paintSearchIcon(false), paintSearchIcon(true)};
};

std::optional<Store>& storage()
{
    static std::optional<Store> store;
    return store;
}

Store& store()
{
    std::optional<Store>& s = storage();
    if (!s) {
        s.emplace();
        // The reset is registered only when a store is made, so each store is dropped once, and
        // the next call after that builds a fresh one.
        qAddPostRoutine([] { storage().reset(); });
    }
    return *s;
}

} // namespace

const QPixmap& Folder()
{
    return store().folder;
}

const QPixmap& File()
{
    return store().file;
}

const QPixmap& Computer()
{
    return store().computer;
}

const QPixmap& Drive()
{
    return store().drive;
}

const QIcon& Search(bool withinNode)
{
    // Index 0 holds the plain magnifying glass and index 1 the one with the tree mark.
    return store().search[withinNode ? 1 : 0];
}

} // namespace ui::pictures
