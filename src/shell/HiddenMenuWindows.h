#pragma once

#include "shell/ImportMenuAccess.h"

#include <QWidget>

class QAction;
class QMenu;

// Windows that are never shown and exist only to carry popup menus (or, for
// FormLoading, nothing at all). Each is captioned "Form1".

// The three import menus: Importa imports the files ticked in the import
// window's current list, as that window's own import button does.
class HiddenImportMenuWindow : public QWidget
{
    Q_OBJECT
public:
    HiddenImportMenuWindow(importmenu::FileKind kind, const QString& itemCaption, QWidget* parent = nullptr);

    QMenu* ImportaBase = nullptr;
    QAction* Importa = nullptr;

    void Importa_Click();

private:
    importmenu::FileKind kind_;
};

class FrmNascostaXMenuFamSconti : public HiddenImportMenuWindow
{
    Q_OBJECT
public:
    explicit FrmNascostaXMenuFamSconti(QWidget* parent = nullptr);
};

class FrmNascostaXMenuFamStatistiche : public HiddenImportMenuWindow
{
    Q_OBJECT
public:
    explicit FrmNascostaXMenuFamStatistiche(QWidget* parent = nullptr);
};

class FrmNascostaXMenuPrezzi : public HiddenImportMenuWindow
{
    Q_OBJECT
public:
    explicit FrmNascostaXMenuPrezzi(QWidget* parent = nullptr);
    QAction* Elimina = nullptr; // hidden
    void Elimina_Click() {}
};

// The two family menus; their items do nothing.
class FrmNascostaExplStatistiche : public QWidget
{
    Q_OBJECT
public:
    explicit FrmNascostaExplStatistiche(QWidget* parent = nullptr);
    QMenu* PubblicaBase = nullptr;
    QAction* PublStatistiche = nullptr;
    QAction* DelStatistiche = nullptr;
};

class FrmNascostaExplSconti : public QWidget
{
    Q_OBJECT
public:
    explicit FrmNascostaExplSconti(QWidget* parent = nullptr);
    QMenu* PubblicaBase = nullptr;
    QAction* PubSconti = nullptr;
    QAction* DelSconti = nullptr;
};

class FormLoading : public QWidget
{
    Q_OBJECT
public:
    explicit FormLoading(QWidget* parent = nullptr);
};
