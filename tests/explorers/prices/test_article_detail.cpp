// The article detail: its look-up by the row's own key, and how the two
// pages show what it found.
#include "explorers/prices/ArticleDetailPages.h"
#include "explorers/prices/ArticleDetailQuery.h"
#include "PriceData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QWidget>

#include <gtest/gtest.h>

using namespace vqtest;

namespace {

// Runs each look-up test against every engine; data writes headers and articles through ws.
class DetailQuery : public ::testing::TestWithParam<Engine>
{
protected:
    Workspace ws{GetParam()};
    PriceData data{ws};
};

TEST_P(DetailQuery, ProductInTwoPriceListsShowsTheSelectedRow)
{
    const auto first = data.AddHeader("ABC");
    const auto second = data.AddHeader("XYZ");
    data.AddArticle(first, {"AB1", "SAME-CODE", "8000000000001", "Primo", "F1", "S1", 10.0, 20.0});
    const auto wanted = data.AddArticle(second, {"XY1", "SAME-CODE", "8000000000002", "Secondo", "F1", "S1", 12.5, 30});

    // SAME-CODE exists in both lists; brand XY1, description Secondo and price 12.5 prove the
    // second list's row came back.
    const auto d = ArticleDetailQuery::Find(second, wanted);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->MARCHIO.toString(), "XY1");
    EXPECT_EQ(d->DESCRIZIONE.toString(), "Secondo");
    EXPECT_DOUBLE_EQ(d->PREZZO_GROSSISTA.toDouble(), 12.5);
    // The right ID under the wrong list, or the right list with an unknown ID, finds nothing.
    EXPECT_FALSE(ArticleDetailQuery::Find(first, wanted).has_value()) << "both halves of the key count";
    EXPECT_FALSE(ArticleDetailQuery::Find(second, wanted + 100).has_value());
}

TEST_P(DetailQuery, FamilyDescriptionsAreTheFamiliesOwnForTheBrand)
{
    const auto list = data.AddHeader("ABC");
    // Family rows are inserted by position as producer, brand, code and description.
    ws.Exec("INSERT INTO FAM_SCONTI VALUES (?,?,?,?)", {"AB1", "AB1", "F1", "Interruttori"});
    ws.Exec("INSERT INTO FAM_STATISTICHE VALUES (?,?,?,?)", {"AB1", "AB1", "S1", "Quadri"});
    // The same codes of another brand must not be taken.
    ws.Exec("INSERT INTO FAM_SCONTI VALUES (?,?,?,?)", {"ZZZ", "ZZZ", "F2", "Altra marca"});
    const auto known = data.AddArticle(list, {"AB1", "P1", "", "Descrizione articolo", "F1", "S1", 1, 2});
    // P2's F2 exists only under brand ZZZ and S9 exists nowhere, so both descriptions come back
    // null while the raw codes stay.
    const auto unknown = data.AddArticle(list, {"AB1", "P2", "", "Senza famiglia", "F2", "S9", 1, 2});

    const auto d = ArticleDetailQuery::Find(list, known);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->DESCRIZIONE.toString(), "Descrizione articolo");
    EXPECT_EQ(d->DiscountFamilyDescription.toString(), "Interruttori");
    EXPECT_EQ(d->StatisticFamilyDescription.toString(), "Quadri");
    EXPECT_EQ(d->FAM_SCONTI.toString(), "F1");

    const auto u = ArticleDetailQuery::Find(list, unknown);
    ASSERT_TRUE(u.has_value());
    EXPECT_TRUE(u->DiscountFamilyDescription.isNull());
    EXPECT_TRUE(u->StatisticFamilyDescription.isNull());
    EXPECT_EQ(u->FAM_SCONTI.toString(), "F2");
}

TEST_P(DetailQuery, ABrandWithoutTheFamilyTakesTheFamilyOfItsPriceListsProducer)
{
    // Producer RBI sells brand AB; its family files name RBI.
    const auto list = data.AddHeader("RBI");
    // Inserts a family row under brand AB with the given producer, code and text.
    const auto family = [this](const char* table, const char* producer, const char* code, const char* text) {
        ws.Exec(QStringLiteral("INSERT INTO %1 VALUES (?,?,?,?)").arg(QLatin1String(table)),
                {producer, "AB", code, text});
    };
    family("FAM_SCONTI", "RBI", "F1", "Sconto produttore");
    family("FAM_STATISTICHE", "RBI", "S1", "Statistica produttore");
    family("FAM_SCONTI", "AB", "F2", "Sconto della marca");
    family("FAM_SCONTI", "RBI", "F2", "Sconto produttore F2");
    family("FAM_STATISTICHE", "XYZ", "S3", "Altro produttore");
    struct Case {
        const char* discount;
        const char* statistic;
        const char* discountText; // nullptr: no family
        const char* statisticText;
    };
    // F1 exists only for producer RBI, so RBI's text is used; F2 has a row whose producer is AB
    // itself and one under RBI, and AB's row wins; F9 does not exist and S3 belongs only to
    // producer XYZ, so both come back null.
    const Case cases[] = {
        {"F1", "S1", "Sconto produttore", "Statistica produttore"}, // only the producer's families
        {"F2", "S1", "Sconto della marca", "Statistica produttore"}, // the brand's family first
        {"F9", "S3", nullptr, nullptr},                              // none, or another producer's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.discount);
        // Each case adds its own article, with product P- followed by its discount code, so the
        // three rows stay distinct.
        const auto id = data.AddArticle(list, {"AB", QStringLiteral("P-%1").arg(QLatin1String(c.discount)), "",
                                               "Articolo", c.discount, c.statistic, 1, 2});
        const auto d = ArticleDetailQuery::Find(list, id);
        ASSERT_TRUE(d.has_value());
        // Null is shown as "(null)" so that in a failure message it differs from an empty text.
        const auto shown = [](const QVariant& v) { return v.isNull() ? QString("(null)") : v.toString(); };
        EXPECT_EQ(shown(d->DiscountFamilyDescription), c.discountText ? c.discountText : "(null)");
        EXPECT_EQ(shown(d->StatisticFamilyDescription), c.statisticText ? c.statisticText : "(null)");
        EXPECT_EQ(d->FAM_SCONTI.toString(), c.discount);
    }
}

TEST_P(DetailQuery, ApostrophesInTheRowAreJustCharacters)
{
    const auto list = data.AddHeader("O'K");
    const auto id = data.AddArticle(list, {"O'K", "L'ANGOLO", "80'1", "Presa dell'angolo", "F'1", "", 1, 2});
    const auto key = data.KeyOf(id);
    // Find receives both halves of the key the data helper reports for the row.
    const auto d = ArticleDetailQuery::Find(key.IdListino, key.ID);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->PRODOTTO.toString(), "L'ANGOLO");
}

INSTANTIATE_TEST_SUITE_P(Engines, DetailQuery, ::testing::ValuesIn(vqtest::Engines()), vqtest::EngineName);

// ---- the pages

class DetailPages : public ::testing::Test
{
protected:
    // Italian locale for the decimal comma in prices; TearDown restores the default that
    // previousLocale captured when the fixture was built, before SetUp ran.
    void SetUp() override { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }
    void TearDown() override { QLocale::setDefault(previousLocale); }

    QLocale previousLocale;

    // Only this workspace's image folder is used by the page tests.
    Workspace ws{Engine::Sqlite, false};
    QWidget window;
    // The pages and labels are children of window, which deletes them; pages gets the two pages,
    // the description label and the picture label, and its other labels sit on those two pages.
    QWidget* page0 = new QWidget(&window);
    QWidget* page1 = new QWidget(&window);
    QLabel* desc = new QLabel(page0);
    QLabel* picture = new QLabel(page0);
    ArticleDetailPages pages{page0, page1, desc, picture};

    // A fully filled detail: quantities keep their leading zeros, prices are numbers, and
    // VARIAZIONE is text in year, month, day order.
    static ArticleDetail article()
    {
        ArticleDetail a;
        a.MARCHIO = "AB1";
        a.PRODOTTO = "P1";
        a.EAN = "8001234567890";
        a.DESCRIZIONE = "Interruttore";
        a.QTY_CARTONE = "00010";
        a.QTY_MULT_ORD = "00005";
        a.QTY_MIN_ORD = "00001";
        a.QTY_MAX_ORD = "000100";
        a.LEAD_TIME = "2";
        a.PREZZO_GROSSISTA = 12.5;
        a.PREZZO_PUBBLICO = 1234.0;
        a.MOLT_PREZZO = "000001";
        a.VALUTA = "EUR";
        a.UNITA_MIS = "KGM";
        a.PROD_COMPOSTO = "1";
        a.STATO = "2";
        a.VARIAZIONE = "20260115";
        a.FAM_SCONTI = "F1";
        a.FAM_STATISTICHE = "S1";
        a.DiscountFamilyDescription = "Interruttori";
        a.StatisticFamilyDescription = "Quadri";
        return a;
    }

    // Writes an 8 x 8 single-colour image under the AB1 brand folder, so the shown colour tells
    // which file was loaded.
    void writePicture(const QString& name, Qt::GlobalColor colour)
    {
        QDir(ws.imageFolder()).mkpath("AB1");
        QImage image(8, 8, QImage::Format_RGB32);
        image.fill(colour);
        ASSERT_TRUE(image.save(ws.imageFolder() + "AB1/" + name));
    }
    // Samples one pixel of the shown pixmap to tell which picture file was chosen.
    QColor shownColour() const { return picture->pixmap().toImage().pixelColor(1, 1); }
};

TEST_F(DetailPages, EveryLabelOfBothPages)
{
    // The expected texts show the rules: the brand gets five leading spaces, prices get two
    // decimals, a comma and €, unit KGM gets its name, code and family description are joined by a
    // space, and 20260115 becomes 15/01/2026.
    pages.Show(article(), ws.imageFolder());
    const std::vector<std::pair<QLabel*, QString>> expected = {
        {pages.Label2, "     AB1"},
        {pages.LabelA, "P1"},
        {desc, "Interruttore"},
        {pages.LabelQty, "00010"},
        {pages.LabelPrGro, QString::fromUtf8("12,50 €")},
        {pages.LabelPrDet, QString::fromUtf8("1234,00 €")},
        {pages.LabelValuta, "EUR"},
        {pages.LabelUniMis, "KGM - Chilogrammi"},
        {pages.LabelFamSconti, "F1 Interruttori"},
        {pages.LabelFamStat, "S1 Quadri"},
        {pages.Label13, "8001234567890"},
        {pages.Label15, "F1 Interruttori"},
        {pages.Label17, "S1 Quadri"},
        {pages.Label19, "00005"},
        {pages.Label21, "00001"},
        {pages.Label23, "000100"},
        {pages.Label25, "2"},
        {pages.Label27, "000001"},
        {pages.Label29, "1 - si(kit)"},
        {pages.Label31, "2 - prodotto in esaurimento e in via di annullamento"},
        {pages.Label33, "15/01/2026"},
    };
    for (const auto& [label, text] : expected)
        EXPECT_EQ(label->text(), text);
    // The description label is the very one passed in, not a copy.
    EXPECT_EQ(pages.LblDescArt, desc);
    EXPECT_EQ(pages.Label10->text(), QString::fromUtf8("Unità di Misura"));
    EXPECT_EQ(pages.Label32->text(), "Data Ultima Variazione");
    EXPECT_EQ(pages.Label28->parentWidget(), page1);
    EXPECT_EQ(pages.Label11->parentWidget(), page0);
}

// A value longer than its room (a description of the field's full length in
// a small window) is drawn cut with "…", not ended at the edge as if whole;
// in room enough it is drawn whole.
TEST_F(DetailPages, AValueLongerThanItsRoomIsDrawnCutWithAnEllipsis)
{
    ArticleDetail a = article();
    // Long enough not to fit 200 pixels wide but to fit at 1200.
    const QString full = QStringLiteral("MORSETTO MODULARE WWW MMM DIN 4 MM2 1P+N QQ");
    a.DESCRIZIONE = full;
    pages.Show(a, ws.imageFolder());
    // The window is shown so that resizing gives the labels real geometry to measure.
    window.show();
    for (const int pageWidth : {200, 1200}) {
        SCOPED_TRACE(pageWidth);
        page0->resize(pageWidth, 300);
        // ShownText returns what the label draws at its current width.
        const QString shown = ArticleDetailPages::ShownText(desc);
        const bool fits = QFontMetrics(desc->font()).horizontalAdvance(full) <= desc->contentsRect().width();
        EXPECT_EQ(fits, pageWidth == 1200);
        if (fits) {
            EXPECT_EQ(shown, full);
        } else {
            EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            // Cut text is a prefix of the full text with the ellipsis as its last character, e.g.
            // "MORSETTO MOD…".
            EXPECT_TRUE(full.startsWith(shown.chopped(1))) << shown.toStdString();
        }
        // What the label draws is that text, on one line.
        QLabel drawn(shown, page0);
        drawn.setAlignment(desc->alignment());
        drawn.setGeometry(desc->geometry());
        EXPECT_EQ(desc->grab().toImage(), drawn.grab().toImage());
    }
}

TEST_F(DetailPages, FamilyUnknownForTheBrandAndNullValues)
{
    ArticleDetail a = article();
    // Null family descriptions leave the first-page family labels empty, while the second page
    // still shows the code and a space, e.g. "F1 "; a null EAN and a null price show as empty
    // text.
    a.DiscountFamilyDescription = QVariant();
    a.StatisticFamilyDescription = QVariant();
    a.EAN = QVariant();
    a.PREZZO_GROSSISTA = QVariant();
    pages.Show(a, ws.imageFolder());
    EXPECT_EQ(pages.LabelFamSconti->text(), "");
    EXPECT_EQ(pages.Label15->text(), "F1 ");
    EXPECT_EQ(pages.LabelFamStat->text(), "");
    EXPECT_EQ(pages.Label17->text(), "S1 ");
    EXPECT_EQ(pages.Label13->text(), "");
    EXPECT_EQ(pages.LabelPrGro->text(), "");
}

TEST_F(DetailPages, CodeTexts)
{
    struct Case {
        // Each case pairs a static text rule with an input and its expected text.
        QString (*rule)(const QVariant&);
        QVariant value;
        QString text;
    };
    const std::vector<Case> cases = {
        {ArticleDetailPages::UnitText, "PCE", "PCE - Pezzi"},
        {ArticleDetailPages::UnitText, "BLI", "BLI - Blister"},
        {ArticleDetailPages::UnitText, "BRD", "BRD - Cartoni"},
        {ArticleDetailPages::UnitText, "LE ", "LE  - Litri"},
        {ArticleDetailPages::UnitText, "LM", "LM - Metri Lineari"},
        {ArticleDetailPages::UnitText, "PL", "PL - Pallet"},
        {ArticleDetailPages::UnitText, "kgm", "kgm"},
        {ArticleDetailPages::UnitText, "MTR", "MTR"},
        {ArticleDetailPages::StatusText, "1", "1 - nuovo prodotto"},
        {ArticleDetailPages::StatusText, "3", "3 - prodotto gestito a magazzino"},
        {ArticleDetailPages::StatusText, "6", "6 - prodotto a commessa, producibile su ordine"},
        {ArticleDetailPages::StatusText, "7",
         "7 - articolo a commessa in via di esaurimento e in via di annullamento"},
        {ArticleDetailPages::StatusText, "9", "9 - prodotto annullato"},
        {ArticleDetailPages::StatusText, "4", "4"},
        {ArticleDetailPages::CompositeText, "0", "0 - no"},
        {ArticleDetailPages::CompositeText, 0, "0 - no"},
        {ArticleDetailPages::CompositeText, "1", "1 - si(kit)"},
        {ArticleDetailPages::CompositeText, "S", "S"},
        {ArticleDetailPages::DateText, "20251231", "31/12/2025"},
        {ArticleDetailPages::DateText, "", ""},
        {ArticleDetailPages::PriceText, 0.0, QString::fromUtf8("0,00 €")},
        {ArticleDetailPages::PriceText, 0.005, QString::fromUtf8("0,01 €")},
        {ArticleDetailPages::PriceText, 1234567.891, QString::fromUtf8("1234567,89 €")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.rule(c.value), c.text) << c.value.toString().toStdString();

    // With an English default locale the decimal point appears, so PriceText follows the current
    // default locale.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(ArticleDetailPages::PriceText(12.5), QString::fromUtf8("12.50 €"));
}

TEST_F(DetailPages, JpgBeforeBmpAndNoPictureClearsThePrevious)
{
    // P1 has both a jpg and a bmp; the red jpg must be the one shown.
    writePicture("P1.jpg", Qt::red);
    writePicture("P1.bmp", Qt::blue);
    writePicture("P2.bmp", Qt::blue);

    pages.Show(article(), ws.imageFolder());
    ASSERT_FALSE(picture->pixmap().isNull());
    EXPECT_GT(shownColour().red(), 200) << "the .jpg wins";

    ArticleDetail second = article();
    second.PRODOTTO = "P2";
    pages.Show(second, ws.imageFolder());
    EXPECT_EQ(shownColour(), QColor(Qt::blue));

    // P3 has no file, so the label is cleared rather than left showing P2's picture.
    ArticleDetail none = article();
    none.PRODOTTO = "P3";
    pages.Show(none, ws.imageFolder());
    EXPECT_TRUE(picture->pixmap().isNull()) << "the previous article's picture is gone";

    // A file that is not a picture shows nothing either.
    QFile broken(ws.imageFolder() + "AB1/P4.jpg");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a picture");
    broken.close();
    // P1 is shown first so that a picture is present when the unreadable P4 file must clear it.
    pages.Show(article(), ws.imageFolder());
    none.PRODOTTO = "P4";
    pages.Show(none, ws.imageFolder());
    EXPECT_TRUE(picture->pixmap().isNull());
}

TEST_F(DetailPages, PicturesFoundWhateverTheirCaseAndNeverOutsideTheFolder)
{
    const QString folder = ws.imageFolder();
    // Empty files are enough for PicturePath, which only looks for names; "../secret.jpg" lands in
    // the folder's parent.
    for (const char* file : {"AB1/LOWER.JPG", "AB1/Mixed.Bmp", "ab2/p.jpg", "AB1/BOTH.bmp", "AB1/both.JPG",
                             "x.jpg", "../secret.jpg", "AB1/x.jpg"}) {
        const QString path = folder + QLatin1String(file);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file;
    }
    struct Case {
        const char* brand;
        const char* product;
        const char* expected; // under the image folder; "" for no picture
    };
    // Brand and product match file names in any case, and the jpg still wins over a bmp whose name
    // differs only in case; a brand or product holding "..", a slash or a backslash finds nothing,
    // even where a file such as x.jpg exists.
    const Case cases[] = {
        {"AB1", "LOWER", "AB1/LOWER.JPG"},
        {"ab1", "lower", "AB1/LOWER.JPG"},
        {"AB1", "mixed", "AB1/Mixed.Bmp"},
        {"AB2", "P", "ab2/p.jpg"},
        {"AB1", "both", "AB1/both.JPG"},
        {"AB1", "missing", ""},
        {"..", "secret", ""},
        {"AB1", "../x", ""},
        {"AB1", "..\\x", ""},
        {"AB1/..", "x", ""},
        {"AB1", "..", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.brand) + " " + c.product);
        const QString found = ArticleDetailPages::PicturePath(folder, QString::fromLatin1(c.brand),
                                                              QString::fromLatin1(c.product));
        // Expected paths use each file's stored name, so the found path keeps the file's own case,
        // not the case asked for.
        EXPECT_EQ(found, *c.expected ? folder + QLatin1String(c.expected) : QString());
    }
}

} // namespace
