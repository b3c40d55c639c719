#include "platform/ui/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ui {

namespace {

// Qt's Italian catalogue. Qt 6 asks the names of file types ("Folder",
// "Drive", ...) under the file icon provider, while the catalogue still
// holds them under the file dialog, where Qt 5 asked them: those are looked
// up there.
class QtCatalogue : public QTranslator
{
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        QString text = QTranslator::translate(context, sourceText, disambiguation, n);
        if (text.isEmpty() && qstrcmp(context, "QAbstractFileIconProvider") == 0)
            text = QTranslator::translate("QFileDialog", sourceText, disambiguation, n);
        return text;
    }
};

} // namespace

bool InstallQtTranslations()
{
    // The interface is Italian whatever the system's language.
    auto* translator = new QtCatalogue(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_it"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

detail::ItalianSystemLocale::ItalianSystemLocale()
{
    // Qt's file dialog writes dates and sizes by the system's locale, not by
    // the default one, and Qt reads the system's locale from the locale
    // variables, LC_ALL first. The C library reads it too: where the machine
    // has the Italian locale, the C library's own messages (libpq's among
    // them) are Italian, as on an Italian desk; elsewhere it keeps its
    // neutral locale, and Qt gives it UTF-8 as always.
    wasSet_ = qEnvironmentVariableIsSet("LC_ALL");
    machineSetting_ = qgetenv("LC_ALL");
    qputenv("LC_ALL", "it_IT.UTF-8");
}

void detail::ItalianSystemLocale::restoreMachineSetting() const
{
    if (wasSet_)
        qputenv("LC_ALL", machineSetting_);
    else
        qunsetenv("LC_ALL");
}

ItalianApplication::ItalianApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // Numbers and dates read the Italian way everywhere, as the lists
    // already show them.
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    InstallQtTranslations();
    // Qt reads the system's locale once, at its first use: read now, it is
    // Italian for the rest of the run, and the environment can go back to
    // the machine's for the programs started from here (which would
    // otherwise be forced into Italian, or into the C library's neutral
    // locale where the machine has no Italian one).
    QLocale::system();
    restoreMachineSetting();
}

} // namespace ui
