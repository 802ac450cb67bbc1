// The program's log: one line per event an operator needs (start-up,
// connection, login outcome, messages that a windowed program would show).
// Texts are Windows-1252; the default sink writes them as UTF-8 to the
// standard error, with the severity prefix systemd's journal understands
// ("<3>" error, "<4>" warning, "<6>" information) when the standard error is
// the journal. Never log a secret (passwords, Authorization values, keys).
//
// Main thread only.
#pragma once

#include <functional>
#include <string>

enum class NiveauJournal { Erreur = 3, Avertissement = 4, Information = 6, Detail = 7 };

void Journaliser(NiveauJournal niveau, const std::string& texte);

// Replaces the sink (tests); an empty function restores the default.
using TSortieJournal = std::function<void(NiveauJournal, const std::string&)>;
void DefinirSortieJournal(TSortieJournal sortie);
// Lines at Detail are written only when this is set (--verbose).
void DefinirJournalDetaille(bool detaille);
