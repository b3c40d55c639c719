#pragma once

#include "import/ExchangeImporter.h"
#include "support/Workspace.h"
#include "testkit/ExchangeFileBuilder.h"

#include <QStringList>

#include <vector>

namespace vqtest {

// Stands in for the import window: answers the overwrite question from a
// script, records the questions and every value the progress bar took.
class FakeImportWindow : public ImportQuestion, public ImportProgress, public ImportWindowState
{
public:
    struct Question {
        QString prompt;
        QString title;
    };
    bool answer = true;
    std::vector<Question> questions;
    std::vector<float> progressValues;
    std::int16_t tab = 0;
    float value = 0;

    bool AskYesNo(const QString& prompt, const QString& title) override
    {
        questions.push_back({prompt, title});
        return answer;
    }
    float Value() const override { return value; }
    void SetValue(float v) override
    {
        value = v;
        progressValues.push_back(v);
    }
    std::int16_t CurrentTab() const override { return tab; }
    QString Caption() const override { return QStringLiteral("Importazione Listini"); }
};

// Every row of the four tables the readers write, as text: two snapshots are
// equal exactly when the readers changed nothing.
QStringList DatabaseSnapshot(Workspace& ws);

// Rows of a family table as "producer|brand|code|description", sorted.
QStringList FamilyRows(Workspace& ws, const QString& table);

// Makes every insert into table fail whose column holds value: a failure the
// database raises in the middle of an import.
void FailInsertsWhere(Workspace& ws, const QString& table, const QString& column, const QString& value);

// A price-list file of n plain articles of producer.
testkit::PriceListFile PriceList(const QString& producer, int articles,
                                 const QString& vat = QStringLiteral("01234567890"));

} // namespace vqtest
