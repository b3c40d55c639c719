/*
 * Runs the steps of a TickedDeletion in a fixed order: take the ticked rows, ask for confirmation,
 * show the hourglass and yield, check the window, delete, rebuild, then report. Errors from the
 * deletion are thrown again with a message that says whether anything was deleted. A failure of
 * the rebuild is caught and shown after the done text, so a committed deletion is never reported
 * as failed.
 */
#include "explorers/pattern/TickedDeletion.h"

#include "platform/ado/Error.h"
#include "platform/ui/Services.h"
#include "shell/Guard.h"

QString NothingTickedMessage()
{
    return QStringLiteral("Nessuna riga selezionata da eliminare.");
}

TickedDeletionResult RunTickedDeletion(const TickedDeletion& steps)
{
    ui::Services& s = ui::services();
    // takeTicked is called exactly once, before any question, and a count of zero ends the click
    // without asking the user.
    if (steps.takeTicked() == 0) {
        s.MsgBox(NothingTickedMessage(), ui::vbExclamation);
        return TickedDeletionResult::NothingTicked;
    }
    if (s.MsgBox(QString::fromUtf8("ATTENZIONE: Si è veramente sicuri di volere eliminare i dati selezionati ?"),
                 ui::vbYesNo)
        != ui::vbYes)
        return TickedDeletionResult::NotDeleted;
    s.SetScreenMousePointer(ui::vbHourglass);
    // DoEvents lets the hourglass appear but can also run other events, including closing the
    // window, which is why windowGone is checked afterwards; an unset windowGone counts as never
    // gone.
    s.DoEvents();
    if (steps.windowGone && steps.windowGone()) {
        s.SetScreenMousePointer(ui::vbDefault);
        return TickedDeletionResult::NotDeleted;
    }
    try {
        steps.deleteTaken();
    } catch (const ado::Error& e) {
        // When the commit went unanswered, the message tells the user to reload and look, and the
        // error keeps its OutcomeUnknown mark instead of claiming that nothing was deleted.
        if (e.OutcomeUnknown())
            throw ado::Error(QString::fromUtf8("Non si sa se l'eliminazione sia stata eseguita:\n\n") + e.message()
                             + QString::fromUtf8("\n\nFare clic sull'albero per ricaricare l'albero e l'elenco e "
                                                 "vedere che cosa contiene ora il database."))
                .SetOutcomeUnknown(true);
        // The database's words alone do not tell the user that the deletion
        // was undone as a whole.
        throw ado::Error(QString::fromUtf8("Eliminazione non riuscita; nessun dato è stato eliminato:\n\n") + e.message());
    }
    QString rebuildFailure;
    try {
        steps.rebuild();
    } catch (...) {
        // catch (...) stops any kind of rebuild exception from reaching the caller once the
        // deletion is committed; its text is shown after the done message.
        rebuildFailure = CurrentExceptionText();
    }
    if (!steps.done.isEmpty())
        s.MsgBox(steps.done, ui::vbOKOnly);
    if (!rebuildFailure.isEmpty())
        s.MsgBox(QString::fromUtf8("L'eliminazione è stata eseguita, ma l'albero e l'elenco non sono stati "
                                   "ricaricati:\n\n%1\n\nFare clic sull'albero per ricaricarli.")
                     .arg(rebuildFailure),
                 ui::vbCritical);
    s.SetScreenMousePointer(ui::vbDefault);
    s.DoEvents();
    // DeletedNotRebuilt tells the caller that the rows are gone even though the tree and the list
    // still show them.
    return rebuildFailure.isEmpty() ? TickedDeletionResult::Deleted : TickedDeletionResult::DeletedNotRebuilt;
}
