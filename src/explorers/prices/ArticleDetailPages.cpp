/*
 * Builds and fills the two detail pages of an article. The constructor creates a caption and a
 * value label for each line of page 0 and page 1, lays them out in twips, and installs itself as
 * event filter on both pages, on the picture and on every value label. A resize of a page, or a
 * move or resize of the picture, runs the layout again. Paint and tooltip events of value labels
 * draw overlong text cut with an ellipsis and show the whole text as a tooltip. Show turns an
 * ArticleDetail into label texts through the formatting helpers and loads the picture that
 * PicturePath finds.
 */
#include "explorers/prices/ArticleDetailPages.h"

#include "platform/ui/Services.h"
#include "platform/ui/Twips.h"

#include <QDir>
#include <QDirIterator>
#include <QEvent>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <utility>

namespace {

// Design geometry of the pages, in twips: captions from the left edge, values
// from where the description starts, the picture never left of 5040.
constexpr int kCaptionLeft = 120;
// Captions get the width from kCaptionLeft up to here less kGap: 2640 - 120 - 60 = 2460 twips.
constexpr int kValueLeft = 2640;
constexpr int kTop = 60;
// The smallest line height; placeLines raises it when the page's font needs more.
constexpr int kLinePitch = 225;
constexpr int kGap = 60;

// A Null value becomes an empty string, so the helpers can join texts without checking for Null
// first.
QString textOf(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// Only trailing spaces are cut, so a code padded with spaces, such as "LE  ", still matches "LE".
QString trimmedRight(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == QLatin1Char(' '))
        --n;
    return s.left(n);
}

// Keys are compared exactly and case-sensitively, in table order; the first match gives its text,
// and an unknown code gets no suffix and is shown alone.
QString suffixFor(const QVariant& code, std::initializer_list<std::pair<const char*, const char*>> table)
{
    const QString c = trimmedRight(textOf(code));
    for (const auto& [key, text] : table)
        if (c == QLatin1String(key))
            return QString::fromUtf8(text);
    return {};
}

} // namespace

// With page0 as parent, this object is destroyed together with page 0.
ArticleDetailPages::ArticleDetailPages(QWidget* page0, QWidget* page1, QLabel* lblDescArt, QLabel* pictureMy)
    : QObject(page0)
    , page0_(page0)
    , page1_(page1)
{
    // Labels passed in are used as they are; otherwise new ones are created on page 0.
    LblDescArt = lblDescArt ? lblDescArt : new QLabel(page0);
    PictureMy = pictureMy ? pictureMy : new QLabel(page0);

    // given lets an existing label (the description) serve as the value while still being
    // registered in lines0_, so it is placed and filtered like the others.
    auto line0 = [&](QLabel*& caption, const QString& text, QLabel*& value, QLabel* given = nullptr) {
        caption = addCaption(page0, text);
        value = given ? given : addValue(page0);
        lines0_.push_back({caption, value});
    };
    auto line1 = [&](QLabel*& caption, const QString& text, QLabel*& value) {
        caption = addCaption(page1, text);
        value = addValue(page1);
        lines1_.push_back({caption, value});
    };
    // The order of these calls is the top-to-bottom order on the page, because placeLines stacks
    // the lines in vector order.
    line0(Label11, QStringLiteral("Marca"), Label2);
    line0(Label4, QStringLiteral("Codice"), LabelA);
    line0(Label5, QStringLiteral("Descrizione"), LblDescArt, LblDescArt);
    line0(Label100, QStringLiteral("Qty Cartone"), LabelQty);
    line0(Label7, QStringLiteral("Pr. Grossista"), LabelPrGro);
    line0(Label8, QStringLiteral("Pr. Dettaglio"), LabelPrDet);
    line0(Label9, QStringLiteral("Valuta"), LabelValuta);
    line0(Label10, QString::fromUtf8("Unità di Misura"), LabelUniMis);
    line0(Label3, QStringLiteral("Fam Sconti"), LabelFamSconti);
    line0(Label6, QStringLiteral("Fam Statistiche"), LabelFamStat);
    line0(Label12, QStringLiteral("Codice EAN"), Label13);
    line0(Label32, QStringLiteral("Data Ultima Variazione"), Label33);

    line1(Label14, QStringLiteral("Cod. Fam. Sconto"), Label15);
    line1(Label16, QStringLiteral("Cod. Fam. Statistiche"), Label17);
    line1(Label18, QStringLiteral("Qta Multipla Ordinazione"), Label19);
    line1(Label20, QStringLiteral("Qta Minima Ordinazione"), Label21);
    line1(Label22, QStringLiteral("Qta Massima Ordinazione"), Label23);
    line1(Label24, QStringLiteral("Lead Time"), Label25);
    line1(Label26, QStringLiteral("Moltiplicatore"), Label27);
    line1(Label28, QStringLiteral("Prodotto Composto"), Label29);
    line1(Label30, QStringLiteral("Stato"), Label31);

    // A passed-in description label did not go through addValue, so it is switched to plain text
    // here as well.
    LblDescArt->setTextFormat(Qt::PlainText);
    PictureMy->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The lines are placed once now; from then on the event filter places them again on every
    // resize.
    placeLines();
    page0->installEventFilter(this);
    page1->installEventFilter(this);
    // The picture is watched so that its moves and resizes narrow the values of page 0.
    PictureMy->installEventFilter(this);
    for (const auto* lines : {&lines0_, &lines1_})
        for (const Line& l : *lines)
            l.value->installEventFilter(this);
}

QLabel* ArticleDetailPages::addCaption(QWidget* page, const QString& text)
{
    auto* label = new QLabel(text, page);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* ArticleDetailPages::addValue(QWidget* page)
{
    auto* label = new QLabel(page);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// One caption and its value per line; the line is never lower than the
// page's font, so that a larger font than the design's still reads whole.
void ArticleDetailPages::placeLines()
{
    // The font's height plus one pixel, converted to twips; if that gives 300, the pitch becomes
    // 300 instead of 225 and every line moves down accordingly.
    const int fontLine = ui::twips::fromPixelsY(QFontMetrics(page0_->font()).height() + 1);
    const int pitch = std::max(kLinePitch, fontLine);
    auto place = [&](const std::vector<Line>& lines, int valueRight) {
        int top = kTop;
        for (const Line& l : lines) {
            ui::twips::Move(l.caption, kCaptionLeft, top, kValueLeft - kCaptionLeft - kGap, pitch);
            // max(0, …) keeps the width from going negative when a page is narrower than
            // kValueLeft.
            ui::twips::Move(l.value, kValueLeft, top, std::max(0, valueRight - kValueLeft), pitch);
            top += pitch;
        }
    };
    const int width0 = ui::twips::ScaleWidth(page0_);
    const bool pictureOnPage = PictureMy->parentWidget() == page0_;
    int right0 = width0 - kGap;
    // The picture clips the values only when it sits on page 0 and starts right of kValueLeft; a
    // picture at 5040 makes the values end at 4980.
    if (pictureOnPage && ui::twips::Left(PictureMy) > kValueLeft)
        right0 = std::min(right0, ui::twips::Left(PictureMy) - kGap);
    place(lines0_, right0);
    place(lines1_, ui::twips::ScaleWidth(page1_) - kGap);
}

// Returns the whole text when it fits the label's content width, otherwise the text cut at the
// right to fit. The filter uses it both to draw and to decide on the tooltip.
QString ArticleDetailPages::ShownText(const QLabel* value)
{
    const QString text = value->text();
    const int room = value->contentsRect().width();
    const QFontMetrics metrics(value->font());
    return metrics.horizontalAdvance(text) <= room ? text : metrics.elidedText(text, Qt::ElideRight, room);
}

bool ArticleDetailPages::eventFilter(QObject* watched, QEvent* event)
{
    // A value is one line high: one longer than its room (a long description
    // in a small window) is drawn cut with "…" and its tooltip shows it
    // whole, where it would otherwise end at the edge with nothing to say so.
    if (watched != page0_ && watched != page1_ && watched != PictureMy) {
        // A label being destroyed is no longer one.
        auto* value = qobject_cast<QLabel*>(watched);
        if (!value || (event->type() != QEvent::Paint && event->type() != QEvent::ToolTip))
            return QObject::eventFilter(watched, event);
        const QString shown = ShownText(value);
        if (event->type() == QEvent::ToolTip) {
            // A tooltip appears only when the text was cut; otherwise any tooltip still showing is
            // hidden. Returning true keeps the label's own tooltip handling out.
            if (shown != value->text())
                QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), value->text(), value);
            else
                QToolTip::hideText();
            return true;
        }
        // A text that fits is painted by the label itself.
        if (shown == value->text())
            return QObject::eventFilter(watched, event);
        QPainter painter(value);
        // Word wrap is taken out of the alignment so that the cut text stays on one line.
        // Returning true stops QLabel from painting the whole text over it.
        value->style()->drawItemText(&painter, value->contentsRect(), int(value->alignment() & ~Qt::TextWordWrap),
                                     value->palette(), value->isEnabled(), shown, value->foregroundRole());
        return true;
    }
    if (event->type() == QEvent::Resize || (watched == PictureMy && event->type() == QEvent::Move))
        placeLines();
    return QObject::eventFilter(watched, event);
}

// A value that is not a number is shown as it is. A number gets two decimals in the default
// locale, with no group separator, followed by the euro sign: 1234.5 becomes "1234,50 €" in an
// Italian locale.
QString ArticleDetailPages::PriceText(const QVariant& price)
{
    if (price.isNull())
        return {};
    bool ok = false;
    const double v = price.toDouble(&ok);
    if (!ok)
        return price.toString();
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(v, 'f', 2) + QStringLiteral(" \u20AC");
}

QString ArticleDetailPages::UnitText(const QVariant& unit)
{
    if (unit.isNull())
        return {};
    // The code is kept and a description is added when the code, without trailing spaces, is in
    // the table: "KGM" becomes "KGM - Chilogrammi", and an unlisted code is shown alone.
    return unit.toString() + suffixFor(unit, {{"PCE", " - Pezzi"},
                                              {"BLI", " - Blister"},
                                              {"BRD", " - Cartoni"},
                                              {"KGM", " - Chilogrammi"},
                                              {"LE", " - Litri"},
                                              {"LM", " - Metri Lineari"},
                                              {"PL", " - Pallet"}});
}

QString ArticleDetailPages::StatusText(const QVariant& status)
{
    if (status.isNull())
        return {};
    // "3" becomes "3 - prodotto gestito a magazzino"; codes missing from the table, such as "4",
    // are shown alone.
    return status.toString()
        + suffixFor(status, {{"1", " - nuovo prodotto"},
                             {"2", " - prodotto in esaurimento e in via di annullamento"},
                             {"3", " - prodotto gestito a magazzino"},
                             {"6", " - prodotto a commessa, producibile su ordine"},
                             {"7", " - articolo a commessa in via di esaurimento e in via di annullamento"},
                             {"9", " - prodotto annullato"}});
}

QString ArticleDetailPages::CompositeText(const QVariant& composite)
{
    if (composite.isNull())
        return {};
    const QString text = composite.toString();
    bool ok = false;
    // Any number other than 0 reads as a kit: "0" gives "0 - no", "1" gives "1 - si(kit)". Text
    // that is not a number is shown without a suffix.
    const double v = text.trimmed().toDouble(&ok);
    if (!ok)
        return text;
    return text + (v == 0 ? QStringLiteral(" - no") : QStringLiteral(" - si(kit)"));
}

QString ArticleDetailPages::DateText(const QVariant& yyyymmdd)
{
    const QString d = textOf(yyyymmdd);
    if (d.isEmpty())
        return {};
    // The last two characters become the day, characters five and six the month, and the first
    // four the year, joined by slashes.
    return d.right(2) + QLatin1Char('/') + d.mid(4, 2) + QLatin1Char('/') + d.left(4);
}

QString ArticleDetailPages::FamilyText(const QVariant& code, const QVariant& description)
{
    // The space is always added, so a code without a description ends in a space.
    return textOf(code) + QLatin1Char(' ') + textOf(description);
}

QString ArticleDetailPages::PicturePath(const QString& imageFolder, const QVariant& brand, const QVariant& product)
{
    // The codes come from the exchange files: one naming a parent folder or
    // holding a separator would reach pictures outside the image folder.
    const auto safe = [](const QString& code) {
        // Only separators and exactly ".." are refused; an empty code passes and means no brand
        // folder.
        return !code.contains(u'/') && !code.contains(u'\\') && code != QLatin1String("..");
    };
    const QString brandCode = textOf(brand);
    const QString productCode = textOf(product);
    if (!safe(brandCode) || !safe(productCode))
        return {};

    // The pictures come from a system that ignores letter case in names: the
    // brand folder and the file are found whatever their case, the exact
    // name first, so the usual case costs no listing.
    const auto findEntry = [](const QString& folder, const QString& name, QDir::Filters filter) {
        // imageFolder is joined to names without a separator, so it must end with one.
        if (QFileInfo(folder + name).exists())
            return name;
        // Hidden entries are included in the search; the dot entries are left out.
        QDirIterator it(folder, filter | QDir::Hidden | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            if (it.fileName().compare(name, Qt::CaseInsensitive) == 0)
                return it.fileName();
        }
        return QString();
    };
    QString brandFolder = imageFolder;
    if (!brandCode.isEmpty()) {
        const QString found = findEntry(imageFolder, brandCode, QDir::Dirs);
        if (found.isEmpty())
            return {};
        brandFolder += found + u'/';
    }
    const QString jpg = productCode + QLatin1String(".jpg");
    const QString bmp = productCode + QLatin1String(".bmp");
    // An exact ".jpg" name costs one file check and no listing.
    if (QFileInfo(brandFolder + jpg).isFile())
        return brandFolder + jpg;
    // One listing of the brand folder settles both extensions, ".jpg" first.
    QString bmpName;
    QDirIterator it(brandFolder, QDir::Files | QDir::Hidden);
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (name.compare(jpg, Qt::CaseInsensitive) == 0)
            return brandFolder + name;
        // A ".jpg" in any case returns at once, so it beats any ".bmp" whatever the listing order.
        // Among ".bmp" names an exact match wins; otherwise the first one found ignoring case is
        // kept.
        if (name == bmp || (bmpName.isEmpty() && name.compare(bmp, Qt::CaseInsensitive) == 0))
            bmpName = name;
    }
    return bmpName.isEmpty() ? QString() : brandFolder + bmpName;
}

void ArticleDetailPages::Show(const ArticleDetail& a, const QString& imageFolder)
{
    // A Null tested value empties the label whatever the formatted text would be, which is how a
    // family without a description stays empty on page 0.
    auto set = [](QLabel* label, const QVariant& tested, const QString& text) {
        label->setText(tested.isNull() ? QString() : text);
    };
    set(Label2, a.MARCHIO, QStringLiteral("     ") + textOf(a.MARCHIO));
    set(LabelA, a.PRODOTTO, textOf(a.PRODOTTO));
    set(LblDescArt, a.DESCRIZIONE, textOf(a.DESCRIZIONE));
    set(LabelQty, a.QTY_CARTONE, textOf(a.QTY_CARTONE));
    set(LabelPrGro, a.PREZZO_GROSSISTA, PriceText(a.PREZZO_GROSSISTA));
    set(LabelPrDet, a.PREZZO_PUBBLICO, PriceText(a.PREZZO_PUBBLICO));
    set(LabelValuta, a.VALUTA, textOf(a.VALUTA));
    set(LabelUniMis, a.UNITA_MIS, UnitText(a.UNITA_MIS));
    // Page 0 shows a family only when its description was found (for the
    // brand, else for the price list's producer); page 1 shows the article's
    // code in any case.
    set(LabelFamSconti, a.DiscountFamilyDescription, FamilyText(a.FAM_SCONTI, a.DiscountFamilyDescription));
    set(LabelFamStat, a.StatisticFamilyDescription, FamilyText(a.FAM_STATISTICHE, a.StatisticFamilyDescription));
    set(Label13, a.EAN, textOf(a.EAN));
    set(Label15, a.FAM_SCONTI, FamilyText(a.FAM_SCONTI, a.DiscountFamilyDescription));
    set(Label17, a.FAM_STATISTICHE, FamilyText(a.FAM_STATISTICHE, a.StatisticFamilyDescription));
    set(Label19, a.QTY_MULT_ORD, textOf(a.QTY_MULT_ORD));
    set(Label21, a.QTY_MIN_ORD, textOf(a.QTY_MIN_ORD));
    set(Label23, a.QTY_MAX_ORD, textOf(a.QTY_MAX_ORD));
    set(Label25, a.LEAD_TIME, textOf(a.LEAD_TIME));
    set(Label27, a.MOLT_PREZZO, textOf(a.MOLT_PREZZO));
    set(Label29, a.PROD_COMPOSTO, CompositeText(a.PROD_COMPOSTO));
    set(Label31, a.STATO, StatusText(a.STATO));
    set(Label33, a.VARIAZIONE, DateText(a.VARIAZIONE));
    // The picture is looked up with the raw MARCHIO and PRODOTTO; a Null brand searches
    // imageFolder itself.
    showPicture(PicturePath(imageFolder, a.MARCHIO, a.PRODOTTO));
}

void ArticleDetailPages::Clear()
{
    // Only the value labels are emptied, including the description, because it is registered in
    // lines0_; the captions stay.
    for (const std::vector<Line>* lines : {&lines0_, &lines1_})
        for (const Line& l : *lines)
            l.value->clear();
    PictureMy->clear();
}

// A file that is there but is no picture shows nothing, like a missing one.
void ArticleDetailPages::showPicture(const QString& path)
{
    // Cleared first, so an empty path or a failed load leaves nothing of the previous article.
    PictureMy->clear();
    if (path.isEmpty())
        return;
    try {
        // A photograph larger than the picture box is shown whole, made smaller.
        QPixmap picture = ui::services().LoadPicture(path);
        const QSize box = PictureMy->size();
        // An empty box, such as one not yet laid out, leaves the picture unscaled; pictures are
        // only made smaller, never larger, and keep their proportions.
        if (!box.isEmpty() && (picture.width() > box.width() || picture.height() > box.height()))
            picture = picture.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        PictureMy->setPixmap(picture);
    } catch (const Failure&) {
        PictureMy->clear();
    }
}
