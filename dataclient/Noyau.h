// Single-instance check of the program.
#pragma once

#include <functional>
#include <string>

// True when another instance of that name is running (or the check cannot
// be made because the lock is refused). The name defaults to the file-name
// part of the application's title; one lock per planning instance, so the
// caller passes a name that includes the instance. The lock is held for the
// life of the process. `dossier`: where the lock lives (empty: the user's
// runtime folder). A later start makes the first one run
// CrochetAfficherInstance.
bool VerifierInstanceUnique(const std::string& nom, const std::string& dossier = {});
// Run in the first instance when another start asked it to show itself (the
// windowed program brings its main window to the front).
std::function<void()>& CrochetAfficherInstance();
// Releases the lock (end of the program, tests).
void LibererInstanceUnique();

void InitialiserNoyau();
