#pragma once

#include "platform/ui/Services.h"

namespace ui {

// The real services, on Qt Widgets.
class DesktopServices : public Services
{
public:
    int MsgBox(const QString& prompt, int style, const QString& title) override;
    std::optional<QString> ShowOpenDialog(const FileDialogOptions& options, QWidget* parent) override;
    void SetScreenMousePointer(int pointer) override;
    int ScreenMousePointer() const override { return screenPointer_; }
    void SetWindowMousePointer(QWidget* window, int pointer) override;
    void DoEvents() override;
    void StartProgram(const QString& path) override;
    QPixmap LoadPicture(const QString& path) override;
    double TwipsPerPixelX() const override;
    double TwipsPerPixelY() const override;
    QString AppPath() const override;
    QString ExeName() const override;

private:
    int screenPointer_ = vbDefault;
};

// Converts "Excel Files (*.xls)|*.xls" pairs to a Qt name filter.
QString toQtNameFilter(const QString& filter);

} // namespace ui
