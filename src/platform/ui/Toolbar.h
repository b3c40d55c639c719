#pragma once

#include <QPixmap>
#include <QString>
#include <QToolBar>

#include <functional>
#include <memory>
#include <vector>

class QAction;

namespace ui {

// Pictures kept under keys, as the toolbar's image list.
class ImageList
{
public:
    void Add(const QString& key, const QPixmap& picture) { items_.push_back({key, picture}); }
    QPixmap Picture(const QString& key) const;
    int Count() const { return int(items_.size()); }
    QString Key(int index) const { return items_.at(size_t(index)).key; }

private:
    struct Item {
        QString key;
        QPixmap picture;
    };
    std::vector<Item> items_;
};

// A toolbar of keyed buttons with a value (0 unpressed, 1 pressed), on QToolBar.
class Toolbar : public QToolBar
{
    Q_OBJECT
public:
    enum ButtonStyle { tbrDefault = 0, tbrSeparator = 3 };

    struct Button {
        int Index = 0; // from 1
        QString Key;
        int Style = tbrDefault;
        QString Image;
        QString ToolTipText;
        QString Description;
        bool Visible = true;
        QAction* action = nullptr;
    };

    explicit Toolbar(QWidget* parent = nullptr);

    void SetImageList(const ImageList* images) { images_ = images; }
    Button& Add(const QString& key, int style, const QString& imageKey);
    int Count() const { return int(buttons_.size()); }
    Button& ButtonAt(int index); // from 1
    Button* Find(const QString& key);

    int Value(const Button& b) const;
    void SetValue(Button& b, int value);
    void SetToolTip(Button& b, const QString& text);
    void SetDescription(Button& b, const QString& text) { b.Description = text; }
    void SetVisible(Button& b, bool visible);

    // The flat look: buttons drawn without a raised frame until hovered.
    bool Flat() const { return flat_; }
    void SetFlat(bool flat);

    // Clicks a button as the user does.
    void Click(const QString& key);

    std::function<void(Button&)> onButtonClick;

private:
    std::vector<std::unique_ptr<Button>> buttons_;
    const ImageList* images_ = nullptr;
    bool flat_ = false;
};

} // namespace ui
