/*
 * Stores the text exactly as given for Text(), while the read-only plain-text editor shows it with
 * each CR LF turned into LF.
 */
#include "platform/ui/RichTextBox.h"

namespace ui {

RichTextBox::RichTextBox(QWidget* parent)
    : QTextEdit(parent)
{
    setReadOnly(true);
    setAcceptRichText(false);
}

void RichTextBox::SetText(const QString& text)
{
    text_ = text;
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setPlainText(shown);
}

} // namespace ui
