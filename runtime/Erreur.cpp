/*
 * Builds error results, declares their message property and registers their classes by name.
 */
#include "runtime/Erreur.h"

#include "runtime/GestionnaireNomsDeClasse.h"
#include "runtime/InfoTypes.h"

QZ_DEFINIR_CLASSE(TErreur, TResultat)
QZ_DEFINIR_CLASSE(TErreurAnnulation, TErreur)

namespace {

// LeMessage: the first published property, an 8-bit string.
const TClasse* classeDeclaree(const TClasse* classe)
{
    // The static initialiser runs once, whichever comes first: an error being built or
    // InitialiserErreur.
    static const bool declaree = [] {
        TInfoTypes::DeclarerProprietes(TErreur::Classe(), {{"LeMessage", "string", tkLString, nullptr, 0, true}});
        return true;
    }();
    (void)declaree;
    return classe;
}

} // namespace

TErreur::TErreur(const std::string& message) : TErreur(TErreur::Classe(), message) {}

// The declaration is made while the base's argument is evaluated, so LeMessage exists before
// TResultat is constructed and SetLeMessage writes it.
TErreur::TErreur(const TClasse* classe, const std::string& message) : TResultat(classeDeclaree(classe))
{
    SetLeMessage(message);
}

void TErreur::Rattacher(TErreur* erreur, TErreur*& variable, const std::string& contexte)
{
    if (!erreur)
        return;
    if (!variable)
        variable = new TErreur(contexte);
    // Successive calls with the same variable gather their errors under one parent.
    variable->AjouterResultat(erreur);
}

TErreurAnnulation::TErreurAnnulation(const std::string& message) : TErreur(TErreurAnnulation::Classe(), message) {}

void InitialiserErreur()
{
    classeDeclaree(nullptr);
    TGestionnaireNomsDeClasse::EnregistrerClasse(TErreur::Classe());
    TGestionnaireNomsDeClasse::EnregistrerClasse(TErreurAnnulation::Classe());
}
