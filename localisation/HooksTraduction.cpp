/*
 * Routes resource strings through the dictionary, with their built-in text as the fallback for an
 * empty answer.
 */
#include "localisation/HooksTraduction.h"

#include "localisation/Traduction.h"
#include "runtime/ChainesRessources.h"

void InitialiserModuleTraduction()
{
    InitialiserDictionnaire();
    InstallerCrochetChainesRessources([](const TChaineRessource& chaine) {
        std::string texte = TraduireRessourceEnPage(chaine.Identifiant, HInstanceProgramme, 0);
        return texte.empty() ? std::string(chaine.Texte) : texte;
    });
}

void FinaliserModuleTraduction()
{
    // Removed first, because a string loaded through it afterwards would create the dictionary
    // again.
    InstallerCrochetChainesRessources({});
    FinaliserDictionnaire();
}
