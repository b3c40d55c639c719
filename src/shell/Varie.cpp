/*
 * Shared helpers: reading and writing the settings file, placing a control inside a window from
 * offsets and limits, turning grid and database values into a Boolean or a displayed date, and
 * building and opening the global database connection. GetIni feeds BuildConnectionString, and
 * OpenConnection must run before NewRecordset, which binds to DbConnection.
 */
#include "shell/Varie.h"

#include "platform/ado/Error.h"
#include "platform/ini/ProfileFile.h"
#include "platform/ui/CoreServices.h"
#include "shell/Globals.h"

#include <QDateTime>
#include <QDir>

QString SettingsFilePath()
{
    // The executable name is compared in any letter case, and the file is chosen again on every
    // call.
    const bool special = ui::coreServices().ExeName().compare(QLatin1String("DIVIDUZA"), Qt::CaseInsensitive) == 0;
    return QDir(ui::coreServices().AppPath()).filePath(special ? QStringLiteral("LORPX.INI")
                                                           : QStringLiteral("LORP.INI"));
}

QString GetIni(const QString& section, const QString& key)
{
    // A 256-character buffer: 255 characters and the terminator.
    const QString value = ini::readProfileString(SettingsFilePath(), section, key,
                                                 QStringLiteral("NotFound"), 256);
    // "NotFound" is the default the read returns for a missing key, so a missing key and a key
    // whose value is exactly "NotFound" both give an empty string.
    return value == QLatin1String("NotFound") ? QString() : value;
}

bool WriteIniVis(const QString& section, const QString& key)
{
    return ini::writeProfileString(SettingsFilePath(), section, key, QString::number(FamilyViewMode));
}

namespace {

// One dimension of "Standard": fill the room left by the offset, capped by a
// positive limit, at least a negative limit's size.
void placeDimension(int room, std::int32_t offset, std::int32_t limit, int current, const auto& set)
{
    // Example: room 5000, offset 200 and limit 4000 give 4800, which is capped to 4000. With no
    // positive offset, or no room left, the size is kept unless it is negative, in which case it
    // becomes the offset. A negative limit then acts as a minimum: with limit -1500, a size of
    // 1000 is raised to 1500.
    int size = current;
    if (offset > 0 && room - offset > 0) {
        size = room - offset;
        if (limit > 0 && size > limit)
            size = limit;
        set(size);
    } else if (size < 0) {
        size = offset;
        set(size);
    }
    if (limit < 0 && size < -limit)
        set(-limit);
}

} // namespace

std::int16_t PlaceControl(Placeable& window, Placeable& control, std::int32_t top, std::int32_t left,
                          std::int32_t widthOffset, std::int32_t heightOffset, std::int32_t widthLimit,
                          std::int32_t heightLimit, const QString& mode)
{
    if (mode == QLatin1String("Standard") || mode == QLatin1String("Standard2")) {
        // "Standard" measures against the window's inner size (ScaleWidth/ScaleHeight),
        // "Standard2" against its outer Width/Height.
        const bool inner = mode == QLatin1String("Standard");
        control.SetTop(top);
        control.SetLeft(left);
        placeDimension(inner ? window.ScaleWidth() : window.Width(), widthOffset, widthLimit, control.Width(),
                       [&](int v) { control.SetWidth(v); });
        placeDimension(inner ? window.ScaleHeight() : window.Height(), heightOffset, heightLimit,
                       control.Height(), [&](int v) { control.SetHeight(v); });
    } else if (mode == QLatin1String("ResizeAll") || mode == QLatin1String("ResizeWidth")
               || mode == QLatin1String("ResizeHeight")) {
        if (mode != QLatin1String("ResizeHeight")) {
            // The limit works here as a margin in hundreds: with window width 6000 and left 500,
            // limit 0 gives 6000-500-100 = 5400, and limit 1 gives 5500. A combo box gets 30 more.
            int m = window.Width() - control.Left() - (1 - widthLimit) * 100;
            if (control.IsComboBox())
                m += 30;
            if (m > 0) {
                control.SetWidth(m);
                control.SetVisible(true);
            } else {
                // A width that would not be positive hides the control and leaves its width
                // unchanged.
                control.SetVisible(false);
            }
        }
        if (mode != QLatin1String("ResizeWidth")) {
            // In ResizeAll the height step runs last, so its outcome decides the final visibility.
            const int m = window.Height() - control.Top() - (1 - heightLimit) * 100;
            if (m > 0) {
                control.SetHeight(m);
                control.SetVisible(true);
            } else {
                control.SetVisible(false);
            }
        }
    } else if (mode == QLatin1String("MoveLeft")) {
        // This keeps the right edge 100 from the window's right edge: a window of 6000 and a
        // control of 1200 give left 4700.
        control.SetLeft(window.Width() - control.Width() - 100);
    }
    // The result is always 0; any other mode changes nothing.
    return 0;
}

bool CellIsTrue(const QString& text)
{
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    bool ok = false;
    // The text is trimmed first: "1" and " -2.5 " are true, while "0", "0.0", "abc" and "" are
    // false.
    const double v = t.toDouble(&ok);
    return ok && v != 0;
}

QString ShownDate(const QVariant& value)
{
    if (value.isNull())
        return {};
    const QString dayMonthYear = QStringLiteral("dd/MM/yyyy");
    const auto shown = [&](const QDateTime& dt) {
        // A time of exactly midnight shows as the date alone.
        return dt.time() == QTime(0, 0) ? dt.date().toString(dayMonthYear)
                                        : dt.toString(dayMonthYear + QStringLiteral(" HH:mm:ss"));
    };
    if (value.typeId() == QMetaType::QDate)
        return value.toDate().toString(dayMonthYear);
    if (value.typeId() == QMetaType::QDateTime)
        return shown(value.toDateTime());
    const QString text = value.toString();
    QString t = text.trimmed();
    QDate date;
    // The form is chosen by length only: 8 characters are read as YYYYMMDD and 10 as ISO. Text
    // that does not parse goes on to the date-time attempt.
    if (t.size() == 8)
        date = QDate::fromString(t, QStringLiteral("yyyyMMdd"));
    else if (t.size() == 10)
        date = QDate::fromString(t, Qt::ISODate);
    if (date.isValid())
        return date.toString(dayMonthYear);
    // A space after the date becomes 'T', so that SQL-style "YYYY-MM-DD HH:MM:SS" parses as ISO.
    if (t.size() > 10 && t[10] == u' ')
        t[10] = u'T';
    const QDateTime dt = QDateTime::fromString(t, Qt::ISODate);
    // Only dashed date-times are accepted; anything else returns the original text, not trimmed.
    return dt.isValid() && t.size() > 10 && t[4] == u'-' ? shown(dt) : text;
}

QString GetFolderPart(const QString& path)
{
    QString copy = path;
    // Characters are dropped from the end until a separator is reached: "C:\dir\prog.exe" gives
    // "C:\dir\", and a path with no separator gives an empty string.
    while (!copy.isEmpty() && copy.back() != u'\\' && copy.back() != u'/')
        copy.chop(1);
    return copy;
}

QString BuildConnectionString(const QString& location)
{
    // Each call also stores the setting in the global ConnType. "ACCESS" and "ACCESS2000" must
    // match exactly, while "SQL" matches in any letter case.
    ConnType = GetIni(QStringLiteral("QUIRA"), QStringLiteral("Connection"));
    if (ConnType == QLatin1String("ACCESS"))
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.3.51;Persist Security Info=False;Data Source=")
               + location;
    if (ConnType == QLatin1String("ACCESS2000"))
        return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Persist Security Info=False;Data Source=")
               + location;
    if (ConnType.compare(QLatin1String("SQL"), Qt::CaseInsensitive) == 0) {
        // The catalogue is the location less its four-character extension.
        if (location.size() < 4)
            throw ado::Error(QStringLiteral("Nome del database SQL non valido: \"%1\" (atteso il nome del "
                                            "catalogo seguito da un'estensione di quattro caratteri).")
                                 .arg(location));
        // The last four characters are dropped: "dati.mdf" gives the catalogue "dati".
        return QStringLiteral("Provider=SQLOLEDB.1;") + QStringLiteral("Network address=;")
               + QStringLiteral("Persist Security Info=True;") + QStringLiteral("User ID=;")
               + QStringLiteral("Password=;") + QStringLiteral("Initial Catalog=") + location.chopped(4)
               + QStringLiteral(";") + QStringLiteral("Use Procedure for Prepare=1;")
               + QStringLiteral("Auto Translate=True;") + QStringLiteral("Packet Size=4096;")
               + QStringLiteral("Language=italian;") + QStringLiteral("Use Encryption for Data=False;")
               + QStringLiteral("Tag with column collation when possible=False");
    }
    // A missing or unrecognised setting gives an empty connection string.
    return QString();
}

void OpenConnection(const QString& location)
{
    auto connection = std::make_shared<ado::Connection>();
    connection->ConnectionString = BuildConnectionString(location);
    connection->Open(QString(), QString(), -1);
    // DbConnection is replaced only after Open succeeds; if Open throws, the previous connection
    // stays in place.
    DbConnection = std::move(connection);
}

void NewRecordset(ado::RecordsetPtr& recordset, const QString& sql)
{
    recordset = std::make_shared<ado::Recordset>();
    recordset->ActiveConnection = DbConnection;
    recordset->Source = sql;
    recordset->CursorType = ado::adOpenStatic;
    recordset->LockType = ado::adLockPessimistic;
}

QString DbLocation()
{
    // No separator is added between the two, so DbFolder must end with one.
    return DbFolder + DbFileName;
}
