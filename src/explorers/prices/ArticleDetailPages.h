#pragma once

#include "explorers/prices/ArticleDetail.h"

#include <QObject>
#include <QString>
#include <QVariant>

#include <vector>

class QLabel;
class QWidget;

// The caption and value labels of the article detail panel, on its two pages
// (page 0 "Informazioni principali", page 1 "Altre Informazioni"), and how an
// article fills them. The description label and the picture belong to the
// window, which places them; the pages only put the description on its line
// and load the picture. No database here.
class ArticleDetailPages : public QObject
{
    Q_OBJECT
public:
    ArticleDetailPages(QWidget* page0, QWidget* page1, QLabel* lblDescArt, QLabel* pictureMy);

    // Fills every value label from the article and loads its picture from
    // imageFolder (ending with the separator): brand folder, product, ".jpg",
    // else ".bmp", else no picture at all.
    void Show(const ArticleDetail& article, const QString& imageFolder);
    // Every value label empty and no picture: no article shown.
    void Clear();

    // ---- texts, one rule each
    // "#0.00" with the locale's decimal separator, a blank and the euro sign.
    static QString PriceText(const QVariant& price);
    // The value followed by its unit or status text; any other code alone.
    static QString UnitText(const QVariant& unit);
    static QString StatusText(const QVariant& status);
    // The value followed by " - no" when it is the number 0, " - si(kit)" for
    // any other number; a value that is not a number shows alone.
    static QString CompositeText(const QVariant& composite);
    // YYYYMMDD as DD/MM/YYYY; an empty date stays empty.
    static QString DateText(const QVariant& yyyymmdd);
    // The family code, a blank and its description (nothing after the blank
    // for a Null description).
    static QString FamilyText(const QVariant& code, const QVariant& description);
    // The product's picture file: ".jpg" before ".bmp", brand folder and file
    // found whatever their letter case; empty when neither exists, or when a
    // code would lead out of its folder (a separator, or "..").
    static QString PicturePath(const QString& imageFolder, const QVariant& brand, const QVariant& product);
    // What a value label draws: its text whole on one line when it fits, else
    // cut with "…" (its tooltip then gives it whole).
    static QString ShownText(const QLabel* value);

    // ---- page 0
    QLabel* Label11 = nullptr; // "Marca"
    QLabel* Label2 = nullptr;
    QLabel* Label4 = nullptr; // "Codice"
    QLabel* LabelA = nullptr;
    QLabel* Label5 = nullptr; // "Descrizione"
    QLabel* LblDescArt = nullptr;
    QLabel* Label100 = nullptr; // "Qty Cartone"
    QLabel* LabelQty = nullptr;
    QLabel* Label7 = nullptr; // "Pr. Grossista"
    QLabel* LabelPrGro = nullptr;
    QLabel* Label8 = nullptr; // "Pr. Dettaglio"
    QLabel* LabelPrDet = nullptr;
    QLabel* Label9 = nullptr; // "Valuta"
    QLabel* LabelValuta = nullptr;
    QLabel* Label10 = nullptr; // "Unità di Misura"
    QLabel* LabelUniMis = nullptr;
    QLabel* Label3 = nullptr; // "Fam Sconti"
    QLabel* LabelFamSconti = nullptr;
    QLabel* Label6 = nullptr; // "Fam Statistiche"
    QLabel* LabelFamStat = nullptr;
    QLabel* Label12 = nullptr; // "Codice EAN"
    QLabel* Label13 = nullptr;
    QLabel* Label32 = nullptr; // "Data Ultima Variazione"
    QLabel* Label33 = nullptr;
    QLabel* PictureMy = nullptr;

    // ---- page 1
    QLabel* Label14 = nullptr; // "Cod. Fam. Sconto"
    QLabel* Label15 = nullptr;
    QLabel* Label16 = nullptr; // "Cod. Fam. Statistiche"
    QLabel* Label17 = nullptr;
    QLabel* Label18 = nullptr; // "Qta Multipla Ordinazione"
    QLabel* Label19 = nullptr;
    QLabel* Label20 = nullptr; // "Qta Minima Ordinazione"
    QLabel* Label21 = nullptr;
    QLabel* Label22 = nullptr; // "Qta Massima Ordinazione"
    QLabel* Label23 = nullptr;
    QLabel* Label24 = nullptr; // "Lead Time"
    QLabel* Label25 = nullptr;
    QLabel* Label26 = nullptr; // "Moltiplicatore"
    QLabel* Label27 = nullptr;
    QLabel* Label28 = nullptr; // "Prodotto Composto"
    QLabel* Label29 = nullptr;
    QLabel* Label30 = nullptr; // "Stato"
    QLabel* Label31 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Line {
        QLabel* caption;
        QLabel* value;
    };
    QLabel* addCaption(QWidget* page, const QString& text);
    QLabel* addValue(QWidget* page);
    void placeLines();
    void showPicture(const QString& path);

    QWidget* page0_;
    QWidget* page1_;
    std::vector<Line> lines0_;
    std::vector<Line> lines1_;
};
