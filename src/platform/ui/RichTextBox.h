#pragma once

#include <QTextEdit>

namespace ui {

// A read-only text box that keeps its text exactly as set (CR LF line ends
// included), which the editor itself would normalise.
class RichTextBox : public QTextEdit
{
    Q_OBJECT
public:
    explicit RichTextBox(QWidget* parent = nullptr);
    QString Text() const { return text_; }
    void SetText(const QString& text);

private:
    QString text_;
};

} // namespace ui
