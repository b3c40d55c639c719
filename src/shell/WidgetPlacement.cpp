/*
 * Adapts a QWidget to the placement interface that the shared PlaceControl routine works on. Each
 * getter and setter forwards to the ui::twips helpers, so positions and sizes are read and written
 * in twips. The QWidget overload wraps the window and the control in WidgetPlacement objects and
 * hands them, with its offsets, limits and mode unchanged, to the shared routine.
 */
#include "shell/Varie.h"

#include "platform/ui/Twips.h"

#include <QComboBox>
#include <QWidget>

// The widget side of PlaceControl, apart from the shared routines so that
// these link without widgets.

int WidgetPlacement::Left() const { return ui::twips::Left(w_); }
int WidgetPlacement::Top() const { return ui::twips::Top(w_); }
int WidgetPlacement::Width() const { return ui::twips::Width(w_); }
int WidgetPlacement::Height() const { return ui::twips::Height(w_); }
void WidgetPlacement::SetLeft(int v) { ui::twips::SetLeft(w_, v); }
void WidgetPlacement::SetTop(int v) { ui::twips::SetTop(w_, v); }
void WidgetPlacement::SetWidth(int v) { ui::twips::SetWidth(w_, v); }
void WidgetPlacement::SetHeight(int v) { ui::twips::SetHeight(w_, v); }
void WidgetPlacement::SetVisible(bool v) { w_->setVisible(v); }
// qobject_cast also recognises subclasses of QComboBox; any other widget gives false.
bool WidgetPlacement::IsComboBox() const { return qobject_cast<QComboBox*>(w_) != nullptr; }
int WidgetPlacement::ScaleWidth() const { return ui::twips::ScaleWidth(w_); }
int WidgetPlacement::ScaleHeight() const { return ui::twips::ScaleHeight(w_); }

std::int16_t PlaceControl(QWidget* window, QWidget* control, std::int32_t top, std::int32_t left,
                          std::int32_t widthOffset, std::int32_t heightOffset, std::int32_t widthLimit,
                          std::int32_t heightLimit, const QString& mode)
{
    WidgetPlacement w(window);
    WidgetPlacement c(control);
    return PlaceControl(w, c, top, left, widthOffset, heightOffset, widthLimit, heightLimit, mode);
}
