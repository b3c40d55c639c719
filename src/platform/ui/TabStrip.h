#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QTabBar;

namespace ui {

// A strip of tabs over a framed client area. The pages are not children of
// the strip: the window places them over its client area itself, so the
// client area is given in the parent's twips.
class TabStrip : public QWidget
{
    Q_OBJECT
public:
    explicit TabStrip(QWidget* parent = nullptr);

    void AddTab(const QString& caption);
    int TabCount() const;
    QString TabCaption(int index) const; // from 1
    int SelectedIndex() const;           // from 1
    // Selects a tab as a click does: Click runs when the selection changes.
    void Select(int index);

    int ClientLeft() const;
    int ClientTop() const;
    int ClientWidth() const;
    int ClientHeight() const;
    // The width the tabs take side by side, in twips.
    int TabRowWidth() const;

    std::function<void()> Click;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QTabBar* bar_;
};

} // namespace ui
