#pragma once

#include <QWidget>

class QGroupBox;
class QPushButton;
class QRadioButton;

// The options dialog: how the price-list explorer groups products, by
// discount families or by statistical families (FamilyViewMode, VIS).
class frmOptions : public QWidget
{
    Q_OBJECT
public:
    explicit frmOptions(QWidget* parent = nullptr);

    QGroupBox* Frame1 = nullptr;
    QRadioButton* optFamStat = nullptr; // discount families (0)
    QRadioButton* optGrMerc = nullptr;  // statistical families (1)
    QPushButton* cmdApply = nullptr;
    QPushButton* cmdExit = nullptr;

    void Form_Load();
    void cmdApply_Click();
    void cmdExit_Click();

protected:
    void closeEvent(QCloseEvent* event) override;
};
