/*
 * Wraps QToolBar in a list of keyed buttons, numbered from 1, that buttons_ owns. Each button
 * except a separator is tied to a checkable QAction, and the action's triggered signal calls
 * onButtonClick with that button. Add looks up each button's icon in the ImageList only at the
 * moment it adds the button, so SetImageList must be called before the buttons are added. flat_ is
 * applied to each new button, and SetFlat applies it again to every existing one.
 */
#include "platform/ui/Toolbar.h"

#include <QAction>
#include <QToolButton>

namespace ui {

QPixmap ImageList::Picture(const QString& key) const
{
    // A linear scan where the first match wins on duplicate keys; an unknown key returns a null
    // pixmap, which Add treats as no icon.
    for (const Item& i : items_)
        if (i.key == key)
            return i.picture;
    return {};
}

Toolbar::Toolbar(QWidget* parent)
    : QToolBar(parent)
{
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(32, 32));
    // No button exists yet, so this only records flat_ as false and repaints.
    SetFlat(false);
}

Toolbar::Button& Toolbar::Add(const QString& key, int style, const QString& imageKey)
{
    auto b = std::make_unique<Button>();
    // Numbering starts at 1: an empty toolbar gives its first button Index 1, the same number
    // ButtonAt takes.
    b->Index = int(buttons_.size()) + 1;
    b->Key = key;
    b->Style = style;
    b->Image = imageKey;
    if (style == tbrSeparator) {
        b->action = addSeparator();
    } else {
        b->action = addAction(QString());
        b->action->setObjectName(key);
        // Checkable, so the action itself keeps the pressed state that Value reads and SetValue
        // sets.
        b->action->setCheckable(true);
        if (images_) {
            const QPixmap picture = images_->Picture(imageKey);
            if (!picture.isNull())
                b->action->setIcon(QIcon(picture));
        }
        // The Button lives on the heap under its unique_ptr, so this pointer stays valid when
        // buttons_ grows and moves its pointers.
        Button* raw = b.get();
        connect(b->action, &QAction::triggered, this, [this, raw] {
            if (onButtonClick)
                onButtonClick(*raw);
        });
    }
    buttons_.push_back(std::move(b));
    // A separator's widget is not a QToolButton, so the cast fails and only real buttons get the
    // flat look.
    if (auto* tb = qobject_cast<QToolButton*>(widgetForAction(buttons_.back()->action)))
        tb->setAutoRaise(flat_);
    return *buttons_.back();
}

Toolbar::Button& Toolbar::ButtonAt(int index)
{
    // at() throws std::out_of_range for 0 or for any index above Count().
    return *buttons_.at(size_t(index - 1));
}

Toolbar::Button* Toolbar::Find(const QString& key)
{
    for (auto& b : buttons_)
        if (b->Key == key)
            return b.get();
    return nullptr;
}

int Toolbar::Value(const Button& b) const
{
    return b.action && b.action->isChecked() ? 1 : 0;
}

void Toolbar::SetValue(Button& b, int value)
{
    if (b.action && b.Style != tbrSeparator)
        b.action->setChecked(value != 0);
}

void Toolbar::SetToolTip(Button& b, const QString& text)
{
    b.ToolTipText = text;
    if (b.action)
        b.action->setToolTip(text);
}

void Toolbar::SetVisible(Button& b, bool visible)
{
    b.Visible = visible;
    if (b.action)
        b.action->setVisible(visible);
}

void Toolbar::SetFlat(bool flat)
{
    flat_ = flat;
    for (auto& b : buttons_)
        if (auto* tb = qobject_cast<QToolButton*>(widgetForAction(b->action)))
            tb->setAutoRaise(flat);
    update();
}

void Toolbar::Click(const QString& key)
{
    // An unknown or hidden key does nothing; trigger() toggles the check state and emits
    // triggered, so onButtonClick runs as it does for a real click.
    if (Button* b = Find(key); b && b->action && b->Visible)
        b->action->trigger();
}

} // namespace ui
