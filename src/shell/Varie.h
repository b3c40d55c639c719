#pragma once

#include "platform/ado/Recordset.h"

#include <QString>
#include <QVariant>

#include <cstdint>

class QWidget;

// The shared routines every window calls.

// The settings file of this executable: LORPX.INI for DIVIDUZA (any letter
// case), else LORP.INI, in the program's folder. Chosen afresh on every call.
QString SettingsFilePath();

// Value of key in section of the settings file; empty when missing or when
// the value is exactly "NotFound"; at most 255 characters.
QString GetIni(const QString& section, const QString& key);
// Writes FamilyViewMode as the value of key in section. Returns false when the
// file could not be written.
bool WriteIniVis(const QString& section, const QString& key);

// Something PlaceControl can place: a control's geometry in twips.
class Placeable
{
public:
    virtual ~Placeable() = default;
    virtual int Left() const = 0;
    virtual int Top() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void SetLeft(int) = 0;
    virtual void SetTop(int) = 0;
    virtual void SetWidth(int) = 0;
    virtual void SetHeight(int) = 0;
    virtual void SetVisible(bool) = 0;
    virtual bool IsComboBox() const { return false; }
    // Inner size, when the placeable serves as the window argument.
    virtual int ScaleWidth() const { return Width(); }
    virtual int ScaleHeight() const { return Height(); }
};

// A widget seen through its twips geometry.
class WidgetPlacement : public Placeable
{
public:
    explicit WidgetPlacement(QWidget* w)
        : w_(w)
    {
    }
    int Left() const override;
    int Top() const override;
    int Width() const override;
    int Height() const override;
    void SetLeft(int v) override;
    void SetTop(int v) override;
    void SetWidth(int v) override;
    void SetHeight(int v) override;
    void SetVisible(bool v) override;
    bool IsComboBox() const override;
    int ScaleWidth() const override;
    int ScaleHeight() const override;

private:
    QWidget* w_;
};

std::int16_t PlaceControl(Placeable& window, Placeable& control, std::int32_t top, std::int32_t left,
                          std::int32_t widthOffset, std::int32_t heightOffset, std::int32_t widthLimit,
                          std::int32_t heightLimit, const QString& mode);
std::int16_t PlaceControl(QWidget* window, QWidget* control, std::int32_t top, std::int32_t left,
                          std::int32_t widthOffset, std::int32_t heightOffset, std::int32_t widthLimit,
                          std::int32_t heightLimit, const QString& mode);

// The text of path up to and including its last backslash (or slash).
QString GetFolderPart(const QString& path);

// A date as the program shows it, DD/MM/YYYY (and the time, when there is
// one other than midnight), whatever form the database gives it in: a date
// value (PostgreSQL), ISO text YYYY-MM-DD (a SQLite DATE column) or the
// exchange files' YYYYMMDD. Any other text is shown as it is; Null is empty.
QString ShownDate(const QVariant& value);

// A grid cell read as a Boolean: "True" (any letter case) or a number other
// than 0; anything else, an empty cell included, is false.
bool CellIsTrue(const QString& text);

// The connection text for the database kind of the setting Connection.
QString BuildConnectionString(const QString& location);
// Replaces DbConnection by a new connection to location, opened. Throws ado::Error.
void OpenConnection(const QString& location);
// A new recordset on DbConnection with the SQL text, static cursor and
// pessimistic locking, not yet opened.
void NewRecordset(ado::RecordsetPtr& recordset, const QString& sql);

// The database location: DbFolder immediately followed by DbFileName.
QString DbLocation();
