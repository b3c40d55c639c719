/*
 * Builds a tab control from a QTabBar child drawn over a painted tab-widget frame. Tabs are
 * numbered from 1, and the client area is given in twips. The bar keeps its natural size at the
 * top left, with the frame drawn below it. Click runs on every change of the current tab except
 * the changes made by AddTab.
 */
#include "platform/ui/TabStrip.h"

#include "platform/ui/Twips.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionTabWidgetFrame>
#include <QTabBar>

namespace ui {

namespace {
constexpr int kInset = 2; // pixels between the frame and the client area
}

TabStrip::TabStrip(QWidget* parent)
    : QWidget(parent)
    , bar_(new QTabBar(this))
{
    bar_->setDrawBase(false);
    bar_->setExpanding(false);
    connect(bar_, &QTabBar::currentChanged, this, [this](int) {
        if (Click)
            Click();
    });
}

void TabStrip::AddTab(const QString& caption)
{
    // Signals are blocked because adding the first tab makes it current, which would otherwise run
    // Click.
    const QSignalBlocker block(bar_);
    bar_->addTab(caption);
    bar_->resize(bar_->sizeHint().width(), bar_->sizeHint().height());
}

int TabStrip::TabCount() const
{
    return bar_->count();
}

QString TabStrip::TabCaption(int index) const
{
    // Callers count tabs from 1 and the bar counts from 0, so TabCaption(1) reads the bar's tab 0.
    return bar_->tabText(index - 1);
}

int TabStrip::SelectedIndex() const
{
    return bar_->currentIndex() + 1;
}

void TabStrip::Select(int index)
{
    bar_->setCurrentIndex(index - 1);
}

int TabStrip::ClientLeft() const
{
    // The client area lies kInset pixels inside the frame on each side and below the tab row,
    // converted to twips. Its width and height never go below 0.
    return twips::Left(this) + twips::fromPixelsX(kInset);
}

int TabStrip::ClientTop() const
{
    return twips::Top(this) + twips::fromPixelsY(bar_->height() + kInset);
}

int TabStrip::ClientWidth() const
{
    return std::max(0, twips::Width(this) - twips::fromPixelsX(2 * kInset));
}

int TabStrip::ClientHeight() const
{
    return std::max(0, twips::Height(this) - twips::fromPixelsY(bar_->height() + 2 * kInset));
}

int TabStrip::TabRowWidth() const
{
    return twips::fromPixelsX(bar_->sizeHint().width());
}

void TabStrip::resizeEvent(QResizeEvent*)
{
    bar_->setGeometry(0, 0, std::min(width(), bar_->sizeHint().width()), bar_->sizeHint().height());
}

void TabStrip::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QStyleOptionTabWidgetFrame frame;
    frame.initFrom(this);
    // The frame starts one pixel above the bar's bottom edge, so its top line runs under the tabs.
    frame.rect = QRect(0, bar_->height() - 1, width(), height() - bar_->height() + 1);
    frame.shape = QTabBar::RoundedNorth;
    frame.tabBarSize = bar_->size();
    frame.tabBarRect = bar_->geometry();
    frame.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this);
    style()->drawPrimitive(QStyle::PE_FrameTabWidget, &frame, &p, this);
}

} // namespace ui
