#pragma once

#include <QString>

#include <functional>

// Deleting the ticked rows of an explorer's list, the same in every explorer:
// nothing ticked is said and changes nothing; otherwise the user is asked,
// the rows go in one transaction (all or none), the tree and the list are
// built again, and what happened is said. Once the deletion is committed it
// is reported as done even when the rebuild fails; that failure is told
// apart, after it.
struct TickedDeletion {
    // Takes the rows ticked now and returns how many they are.
    std::function<qsizetype()> takeTicked;
    // Deletes the rows taken, in one transaction; throws with nothing deleted.
    std::function<void()> deleteTaken;
    // The tree and the list again from the database.
    std::function<void()> rebuild;
    // Whether the window went away while the deletion yielded.
    std::function<bool()> windowGone;
    // Said once the deletion is committed and rebuilt; empty: nothing is said.
    QString done;
};

enum class TickedDeletionResult {
    NothingTicked,
    NotDeleted,       // the user said No, or the window went away
    Deleted,
    DeletedNotRebuilt // committed, but the tree or the list could not be built again
};

// The whole click of an explorer's "Elimina". A failed deletion is thrown
// with a message that says nothing was deleted; one whose commit went
// unanswered is thrown marked OutcomeUnknown, with a message that says so.
TickedDeletionResult RunTickedDeletion(const TickedDeletion& steps);

// The message when nothing is ticked.
QString NothingTickedMessage();
