/*
 * Filters each log line by severity, then hands it to the installed sink or formats it for the
 * standard error. The sink and the detail switch are function-local statics, built on first use,
 * so both setters work before any logging.
 */
#include "runtime/Journal.h"

#include "platform/CodePage.h"

#include <cstdio>
#include <cstdlib>

namespace {

TSortieJournal& sortie()
{
    static TSortieJournal s;
    return s;
}

bool& detaille()
{
    static bool d = false;
    return d;
}

const char* libelle(NiveauJournal niveau)
{
    switch (niveau) {
    case NiveauJournal::Erreur: return "erreur";
    case NiveauJournal::Avertissement: return "avertissement";
    case NiveauJournal::Information: return "info";
    case NiveauJournal::Detail: return "detail";
    }
    return "";
}

} // namespace

void Journaliser(NiveauJournal niveau, const std::string& texte)
{
    if (niveau == NiveauJournal::Detail && !detaille())
        return;
    if (sortie()) {
        // A custom sink gets the text unconverted, still Windows-1252.
        sortie()(niveau, texte);
        return;
    }
    const std::string utf8 = platform::windows1252ToUtf8(texte);
    // Read once, at the first line the default output writes; later changes to the environment
    // have no effect.
    static const bool journalSysteme = std::getenv("JOURNAL_STREAM") != nullptr;
    if (journalSysteme)
        std::fprintf(stderr, "<%d>%s\n", static_cast<int>(niveau), utf8.c_str());
    else
        std::fprintf(stderr, "quarzel-svcw [%s] %s\n", libelle(niveau), utf8.c_str());
    std::fflush(stderr);
}

void DefinirSortieJournal(TSortieJournal s) { sortie() = std::move(s); }
void DefinirJournalDetaille(bool d) { detaille() = d; }
