#include "explorers/prices/ArticleDetailQuery.h"

#include "platform/ado/Recordset.h"
#include "shell/Globals.h"
#include "shell/Varie.h"


namespace {

// The family descriptions get names of their own: "FAM_SCONTI.DESCRIZIONE" is
// not a name either engine gives back, and a bare DESCRIZIONE would be the
// article's own.
//
// A family is looked up for the article's brand first. Where the brand has
// no family of that code (a producer selling under another brand code, whose
// family file names the producer), the family of the same code loaded for
// the producer of the article's price list stands in, as the tree groups it.
// The stand-in joins only where the brand found nothing, so it adds no rows.
const QString kSql = QStringLiteral(
    "SELECT ARTICOLI_TEMP.*, "
    "CASE WHEN FAM_SCONTI.CODICE IS NULL THEN PS.DESCRIZIONE ELSE FAM_SCONTI.DESCRIZIONE END "
    "AS FAM_SCONTI_DESCRIZIONE, "
    "CASE WHEN FAM_STATISTICHE.CODICE IS NULL THEN PT.DESCRIZIONE ELSE FAM_STATISTICHE.DESCRIZIONE END "
    "AS FAM_STATISTICHE_DESCRIZIONE "
    "FROM ((((ARTICOLI_TEMP LEFT JOIN FAM_SCONTI ON ARTICOLI_TEMP.FAM_SCONTI = FAM_SCONTI.CODICE "
    "AND ARTICOLI_TEMP.MARCHIO = FAM_SCONTI.SIGLA_PRODUTTORE) "
    "LEFT JOIN FAM_STATISTICHE ON ARTICOLI_TEMP.FAM_STATISTICHE = FAM_STATISTICHE.CODICE "
    "AND ARTICOLI_TEMP.MARCHIO = FAM_STATISTICHE.SIGLA_PRODUTTORE) "
    "LEFT JOIN ARTICOLI_TEMP_TES ON ARTICOLI_TEMP_TES.IdListino = ARTICOLI_TEMP.IdListino) "
    "LEFT JOIN FAM_SCONTI PS ON FAM_SCONTI.CODICE IS NULL AND PS.CODICE = ARTICOLI_TEMP.FAM_SCONTI "
    "AND PS.SIGLA_PRODUTTORE = ARTICOLI_TEMP_TES.PRODUTTORE) "
    "LEFT JOIN FAM_STATISTICHE PT ON FAM_STATISTICHE.CODICE IS NULL AND PT.CODICE = ARTICOLI_TEMP.FAM_STATISTICHE "
    "AND PT.SIGLA_PRODUTTORE = ARTICOLI_TEMP_TES.PRODUTTORE "
    "WHERE ARTICOLI_TEMP.IdListino = ? AND ARTICOLI_TEMP.ID = ?");

} // namespace

std::optional<ArticleDetail> ArticleDetailQuery::Find(std::int64_t idListino, std::int64_t id)
{
    OpenConnection(DbLocation());
    ado::Recordset rs;
    rs.ActiveConnection = DbConnection;
    rs.Source = kSql;
    rs.Parameters = {qlonglong(idListino), qlonglong(id)};
    rs.CursorType = ado::adOpenStatic;
    rs.LockType = ado::adLockPessimistic;
    rs.Open();
    if (rs.Eof()) {
        rs.Close();
        return std::nullopt;
    }
    // A family listed twice for one brand gives several rows: the first counts.
    ArticleDetail d;
    auto f = [&rs](const char* name) { return rs.Fields(QString::fromLatin1(name)).Value(); };
    d.IdListino = f("IdListino");
    d.ID = f("ID");
    d.MARCHIO = f("MARCHIO");
    d.PRODOTTO = f("PRODOTTO");
    d.EAN = f("EAN");
    d.DESCRIZIONE = rs.Fields(5).Value();
    d.QTY_CARTONE = f("QTY_CARTONE");
    d.QTY_MULT_ORD = f("QTY_MULT_ORD");
    d.QTY_MIN_ORD = f("QTY_MIN_ORD");
    d.QTY_MAX_ORD = f("QTY_MAX_ORD");
    d.LEAD_TIME = f("LEAD_TIME");
    d.PREZZO_GROSSISTA = f("PREZZO_GROSSISTA");
    d.PREZZO_PUBBLICO = f("PREZZO_PUBBLICO");
    d.MOLT_PREZZO = f("MOLT_PREZZO");
    d.VALUTA = f("VALUTA");
    d.UNITA_MIS = f("UNITA_MIS");
    d.PROD_COMPOSTO = f("PROD_COMPOSTO");
    d.STATO = f("STATO");
    d.VARIAZIONE = f("VARIAZIONE");
    d.FAM_SCONTI = f("FAM_SCONTI");
    d.FAM_STATISTICHE = f("FAM_STATISTICHE");
    d.DiscountFamilyDescription = f("FAM_SCONTI_DESCRIZIONE");
    d.StatisticFamilyDescription = f("FAM_STATISTICHE_DESCRIZIONE");
    rs.Close();
    return d;
}
