/*
 * Runs long tasks and reports their progress through two replaceable globals, so callers needn't
 * know whether a window exists. Without a display object, the progress calls do nothing.
 */
#include "ui/Patience.h"

#include "ui/Journal.h"

TProcExecuterAvecPatience ProcExecuterAvecPatience = nullptr;
IAfficheurProgression* AfficheurProgression = nullptr;

void ExecuterAvecPatienceSansFenetre(const std::string& Texte, const TMethodePatience& Methode)
{
    if (!Texte.empty())
        Journaliser(NiveauJournal::Detail, Texte);
    if (Methode)
        Methode();
}

void ExecuterAvecPatience(const std::string& Texte, const TMethodePatience& Methode)
{
    // Installs the windowless version on the first call if none was set.
    if (!ProcExecuterAvecPatience)
        ProcExecuterAvecPatience = ExecuterAvecPatienceSansFenetre;
    ProcExecuterAvecPatience(Texte, Methode);
}

void DebuterProgression(const std::string& Texte)
{
    if (AfficheurProgression)
        AfficheurProgression->Debuter(Texte);
}

void AvancerProgression(const std::string& Texte, int Valeur, int Maximum, bool Creer)
{
    if (!AfficheurProgression)
        return;
    // The maximum is corrected first because it bounds the value: 12 of 10 becomes 10, and a
    // maximum of -1 gives 0 of 0.
    if (Maximum < 0)
        Maximum = 0;
    Valeur = Valeur < 0 ? 0 : (Valeur > Maximum ? Maximum : Valeur);
    AfficheurProgression->Avancer(Texte, Valeur, Maximum, Creer);
}

void TerminerProgression()
{
    if (AfficheurProgression)
        AfficheurProgression->Terminer();
}
