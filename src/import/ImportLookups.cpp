#include "import/ImportLookups.h"

#include "shell/Globals.h"
#include "shell/Varie.h"

namespace {

// Opens LookupRecordset on a fresh connection with the statement and values.
void openLookup(const QString& sql, const QVariantList& values)
{
    OpenConnection(DbLocation());
    LookupRecordset = std::make_shared<ado::Recordset>();
    LookupRecordset->ActiveConnection = DbConnection;
    LookupRecordset->Source = sql;
    LookupRecordset->Parameters = values;
    LookupRecordset->CursorType = ado::adOpenStatic;
    LookupRecordset->LockType = ado::adLockPessimistic;
    LookupRecordset->Open();
}

QString exists(const QString& sql, const QVariantList& values)
{
    QString result = QStringLiteral("0");
    openLookup(sql, values);
    if (!LookupRecordset->Bof())
        result = QStringLiteral("1");
    LookupRecordset->Close();
    return result;
}

// The first non-null value of the first column: a producer listed twice may
// have its name on one row only.
QString firstName(const QString& sql, const QVariantList& values)
{
    QString result;
    openLookup(sql, values);
    if (!LookupRecordset->Bof()) {
        for (LookupRecordset->MoveFirst(); !LookupRecordset->Eof(); LookupRecordset->MoveNext()) {
            const QVariant v = LookupRecordset->Fields(0).Value();
            if (!v.isNull()) {
                result = v.toString();
                break;
            }
        }
    }
    LookupRecordset->Close();
    return result;
}

} // namespace

QString IsFamilyLoaded(const QString& producer, std::int16_t index)
{
    if (index == 1)
        return exists(QStringLiteral("SELECT * FROM FAM_STATISTICHE WHERE FAM_STATISTICHE.SIGLA_PRODUTTORE = ?"),
                      {producer});
    return exists(QStringLiteral("SELECT * FROM FAM_SCONTI WHERE FAM_SCONTI.SIGLA_PRODUTTORE = ?"), {producer});
}

QString GetProducerDescription(const QString& producer)
{
    return firstName(QStringLiteral("SELECT PRODUTTORI.DESC_PRODUTTORE FROM PRODUTTORI "
                                    "WHERE (((PRODUTTORI.Produttore) = ?)) GROUP BY PRODUTTORI.DESC_PRODUTTORE"),
                     {producer});
}

QString GetProducerDecorrenza(const QString& producer)
{
    return firstName(QStringLiteral("SELECT PRODUTTORI.DECORRENZA FROM PRODUTTORI "
                                    "WHERE (((PRODUTTORI.Produttore) = ?)) GROUP BY PRODUTTORI.DECORRENZA"),
                     {producer});
}

QString IsPriceListLoaded(const QString& producer, const QString& number, const QString& effectiveDate,
                          const QString& vat)
{
    return exists(QStringLiteral("SELECT * FROM ARTICOLI_TEMP_TES WHERE ARTICOLI_TEMP_TES.PRODUTTORE = ? "
                                 "AND ARTICOLI_TEMP_TES.P_IVA = ? AND ARTICOLI_TEMP_TES.N_LISTINO = ? "
                                 "AND ARTICOLI_TEMP_TES.DECORRENZA = ?"),
                  {producer, vat, number, effectiveDate});
}
