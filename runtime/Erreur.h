// Errors: results whose one published property, LeMessage, says what failed.
#pragma once

#include "runtime/Resultat.h"

class TErreur : public TResultat {
    QZ_CLASSE(TErreur)
    // A temporary error with this message.
    explicit TErreur(const std::string& message);
    explicit TErreur(TVierge v) : TResultat(v) {}

    std::string LeMessage() { return GetParametreChaine(0); }
    void SetLeMessage(const std::string& message) { SetParametreChaine(0, message); }

    std::string GetTexte() override { return LeMessage(); }
    bool EstErreur() override { return true; }

    // Attaches `erreur` (when not nullptr) as the last child of `variable`,
    // creating that one first with the message `contexte` when it is
    // nullptr. Nothing happens for a nullptr error: a caller in which
    // nothing failed returns nullptr.
    static void Rattacher(TErreur* erreur, TErreur*& variable, const std::string& contexte);

protected:
    TErreur(const TClasse* classe, const std::string& message);
};

// The error that reports a cancellation by the user or the caller.
class TErreurAnnulation : public TErreur {
    QZ_CLASSE(TErreurAnnulation)
    explicit TErreurAnnulation(const std::string& message);
    explicit TErreurAnnulation(TVierge v) : TErreur(v) {}
    bool EstAnnulation() override { return true; }
};

// Module initialisation of the unit: declares LeMessage and registers
// TErreur and TErreurAnnulation.
void InitialiserErreur();
